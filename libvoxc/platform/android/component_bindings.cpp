#include "platform/android/component_bindings.h"

#include "annotate/annotation_manager.h"
#include "code/attribution_records.h"
#include "attr/checker.h"
#include "code/flags.h"
#include "code/super_chain.h"
#include "parse/literals.h"
#include "platform/android/android_classes.h"
#include "platform/android/layout_config.h"
#include "util/options.h"

namespace voxc {

namespace {

Origin originOf(const Tree& t) { return {t.source, t.range()}; }

// The class of a plain or template class type.
std::shared_ptr<ClassSymbol> componentClassOf(const TypePtr& type) {
    return typeAs<ClassType>(type) ? classOf(type) : nullptr;
}

// Whether the class is, or has among its bases, a class of that simple name.
bool extendsClassNamed(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name) {
    return walkSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) { return c->name == name; }) != nullptr;
}

std::string designerText(const WrittenProperty& p) {
    return p.longString ? p.value.text : decodeStringEscapes(p.value.text);
}

}  // namespace

// ---- recording

ComponentBindingRecorder::ComponentBindingRecorder(const ContextPtr& context)
    : context_(context), names_(NameTable::instance(context)), trees_(TreeTable::instance(context)), maker_(context) {}

SymbolPtr ComponentBindingRecorder::layoutMethod(const std::shared_ptr<VarSymbol>& parent, const NamePtr& name) const {
    if (!parent) return nullptr;
    SymbolPtr member = findInSuperClasses(componentClassOf(parent->type), [&](const std::shared_ptr<ClassSymbol>& c) {
        return c->members ? c->members->findByName(name, false) : nullptr;
    });
    // Only a method that takes the component and the value can set it.
    auto method = symbolAs<MethodSymbol>(member);
    if (!method || member->getKind() != SymbolKind::METHOD || method->parameters.size() != 2) return nullptr;
    return method;
}

SymbolPtr ComponentBindingRecorder::setter(const std::shared_ptr<ClassSymbol>& component, const NamePtr& name) const {
    return findInSuperClasses(component, [&](const std::shared_ptr<ClassSymbol>& c) -> SymbolPtr {
        if (!c->members) return nullptr;
        return c->members->firstByName(name, [](const SymbolPtr& s) {
            auto m = symbolAs<MethodSymbol>(s);
            return m && s->getKind() == SymbolKind::METHOD && m->methodKind == METHOD_SETTER &&
                   m->parameters.size() == 1;
        });
    });
}

bool ComponentBindingRecorder::record(const VariableTree& variable, const AnnotationTree& annotation,
                                      const std::shared_ptr<ClassSymbol>& component, bool root,
                                      const std::shared_ptr<VarSymbol>& parent,
                                      const std::vector<WrittenProperty>& properties) {
    auto symbol = variable.symbol;
    auto owner = symbol ? symbolAs<ClassSymbol>(symbol->getOwner()) : nullptr;
    if (!owner || !owner->fullName || !component) return false;
    auto context = context_.lock();
    if (!context) return false;
    auto checker = Checker::instance(context);
    auto annotations = AnnotationManager::instance(context);
    Origin at = originOf(variable);
    ComponentBinding binding;
    binding.root = root;
    binding.variable = symbol;
    binding.parent = parent;
    for (const auto& written : properties) {
        const std::string& text = written.name ? written.name->getString() : std::string();
        const bool layout = text.starts_with("$");
        NamePtr name = layout ? names_->intern(text.substr(1)) : written.name;
        SymbolPtr found = layout ? layoutMethod(parent, name) : setter(component, name);
        auto method = symbolAs<MethodSymbol>(found);
        if (!method) {
            annotations->report(annotation, "annotation.view-properties.prop.err", {component->nameText(), text});
            return false;
        }
        auto parameter = method->parameters.back();
        TypePtr parameterType = parameter ? parameter->type : nullptr;
        // The designer's JSON tells no float from a double: a double that a float holds exactly is one.
        ConstValue constant = written.value;
        if (constant.kind == ConstKind::DOUBLE && double(float(constant.real)) == constant.real &&
            checker->isClassType(parameterType, SymbolTable::instance(context)->floatClass))
            constant = ConstValue::ofFloat(float(constant.real));
        // A value its method does not take would only fail in the generated code.
        auto value = maker_.makeLiteral(constant, at);
        auto [fits, conversion] = checker->fitValue(value, parameterType);
        // A layout-property method must also take the component itself.
        if (layout && method->parameters[0] && !checker->isAssignable(method->parameters[0]->type, symbol->type)) {
            annotations->report(annotation.source, written.range, "attr.method-invoke.arg.type-err",
                                {method->nameText(), 1});
            return false;
        }
        if (!fits) {
            if (layout)
                annotations->report(annotation.source, written.range, "attr.method-invoke.arg.type-err",
                                    {method->nameText(), 2});
            else
                annotations->report(annotation.source, written.range, "attr.setter-assign.type.not-match",
                                    {method->nameText()});
            return false;
        }
        method->forceOutput = true;
        ComponentBinding::Property property{name, layout, method, constant};
        if (property.value.isText()) property.value.text = designerText(written);
        binding.properties.push_back(std::move(property));

        ExprPtr statement;
        if (layout) {
            auto call = maker_.makeInvoke(maker_.makeIdentifier(parent, at), method,
                                          {maker_.makeIdentifier(symbol, at), value}, at);
            if (conversion.kind != CONVERSION_NONE) {
                auto record = std::make_shared<InvocationRecord>();
                record->arguments = {Conversion{}, conversion};
                call->conversions = record;
            }
            statement = call;
        } else {
            auto assign =
                maker_.makeAssign(maker_.makeMemberSelect(maker_.makeIdentifier(symbol, at), method, at), value, at);
            auto record = std::make_shared<AssignRecord>();
            record->writer = method;
            record->conversion = conversion;
            assign->record = record;
            statement = assign;
        }
        binding.statements.push_back(maker_.makeExpressionStatement(statement, at));
    }
    if (!trees_->addBinding(owner->fullName->getString(), std::move(binding))) return false;
    symbol->flags |= FLAG_VIEW_PROPERTY;
    symbol->forceOutput = true;
    // The parent is created by the window too, so that the component has a layout to be put into.
    if (parent) parent->forceOutput = true;
    return true;
}

LayoutAnnotationProcessor::LayoutAnnotationProcessor(const ContextPtr& context,
                                                     std::vector<AnnotationParameter> parameters)
    : names_(NameTable::instance(context)), recorder_(context), parameters_(std::move(parameters)) {}

// ---- 组件配置

ViewPropertiesProcessor::ViewPropertiesProcessor(const ContextPtr& context)
    : LayoutAnnotationProcessor(context,
                                {{AnnotationArgType::BOOL, NameTable::instance(context)->rootLayout, true},
                                 {AnnotationArgType::MEMBER_NAME, NameTable::instance(context)->parentLayout, true},
                                 {AnnotationArgType::PROPERTY_LIST, NameTable::instance(context)->arguments, true}}) {}

int32_t ViewPropertiesProcessor::process(const std::shared_ptr<AnnotatedTree>& declaration,
                                         AnnotationArgumentMap& arguments, const ContextPtr& context) {
    auto variable = treeAs<VariableTree>(declaration);
    auto manager = AnnotationManager::instance(context);
    if (!variable || !variable->symbol) return 0;
    auto component = componentClassOf(variable->symbol->type);
    if (!extendsClassNamed(component, names_->intern("可视化组件"))) {
        manager->report(*arguments.annotation, "annotation.view-properties.target.err");
        return 0;
    }
    const AnnotationArgument* root = arguments.find(names_->rootLayout);
    std::shared_ptr<VarSymbol> parent;
    if (const AnnotationArgument* named = arguments.find(names_->parentLayout)) {
        parent = symbolAs<VarSymbol>(named->member);
        if (!parent || named->member->getKind() != SymbolKind::VAR ||
            !extendsClassNamed(componentClassOf(parent->type), names_->intern(android::kLayoutComponent))) {
            manager->report(*arguments.annotation, "annotation.view-properties.parent.err");
            return 0;
        }
    }
    std::vector<WrittenProperty> properties;
    if (const AnnotationArgument* list = arguments.find(names_->arguments))
        for (const auto& p : list->properties) {
            // A value that is no constant was reported as the arguments were read.
            if (!p.value) return 0;
            auto literal = treeAs<LiteralTree>(p.expression);
            properties.push_back({p.name, *p.value, literal && literal->longString, p.range});
        }
    recorder_.record(*variable, *arguments.annotation, component,
                     root && root->constant.isBool() && root->constant.asBool(), parent, properties);
    return 0;
}

// ---- 布局配置

LayoutConfigProcessor::LayoutConfigProcessor(const ContextPtr& context)
    : LayoutAnnotationProcessor(context, {{AnnotationArgType::TEXT, NameTable::instance(context)->arguments}}) {}

int32_t LayoutConfigProcessor::process(const std::shared_ptr<AnnotatedTree>& declaration,
                                       AnnotationArgumentMap& arguments, const ContextPtr& context) {
    auto variable = treeAs<VariableTree>(declaration);
    auto manager = AnnotationManager::instance(context);
    const AnnotationArgument* argument = arguments.find(names_->arguments);
    if (!variable || !variable->symbol || !argument) return 0;

    // The settings are the text the literal stands for, so a string value inside may hold escaped quotes.
    // Its tokens are reported from the literal's opening quote (or its two brackets) on; past an escape
    // that is a few columns short.
    auto literal = treeAs<LiteralTree>(argument->expression);
    const bool longString = literal && literal->longString;
    Position start = argument->range.start;
    const uint32_t opening = longString ? 2 : 1;
    start.column += opening;
    start.index += opening;
    const SourceId source = arguments.annotation->source;
    const std::string& written = argument->constant.text;
    LayoutConfig config = parseLayoutConfig(longString ? written : decodeStringEscapes(written), start,
                                            Options::instance(context)->ideMode, *names_,
                                            [&](const Range& range, const char* key, const std::string& text) {
                                                manager->report(source, range, key, {text});
                                            });

    auto symbols = SymbolTable::instance(context);
    auto checker = Checker::instance(context);
    auto assignableTo = [&](const char* platformClass, const TypePtr& type) {
        auto cls = android::platformClass(*symbols, platformClass);
        return cls && typeAs<ClassType>(type) && checker->isAssignable(cls->type, type);
    };
    if (!assignableTo(android::kWindowComponent, variable->symbol->type)) {
        manager->report(*arguments.annotation, "annotation.android.layout-config.target.err");
        return 0;
    }
    std::shared_ptr<VarSymbol> parent;
    if (config.parent) {
        auto owner = symbolAs<ClassSymbol>(variable->symbol->getOwner());
        SymbolPtr member = owner && owner->members
                               ? owner->members->firstByName(
                                     config.parent, [](const SymbolPtr& s) { return s->getKind() == SymbolKind::VAR; })
                               : nullptr;
        parent = symbolAs<VarSymbol>(member);
        if (!parent || !assignableTo(android::kLayoutComponent, parent->type)) {
            manager->report(*arguments.annotation, "annotation.android.layout-config.parent.err");
            return 0;
        }
    }
    std::vector<WrittenProperty> properties;
    for (const auto& p : config.properties) properties.push_back({p.name, p.value, p.longString, p.range});
    recorder_.record(*variable, *arguments.annotation, componentClassOf(variable->symbol->type), config.root, parent,
                     properties);
    return 0;
}

void registerComponentBindingProcessors(AnnotationManager& manager, const ContextPtr& context) {
    auto names = NameTable::instance(context);
    manager.registerProcessor(names->componentConfig, std::make_shared<ViewPropertiesProcessor>(context));
    manager.registerProcessor(names->layoutConfig, std::make_shared<LayoutConfigProcessor>(context));
}

}  // namespace voxc
