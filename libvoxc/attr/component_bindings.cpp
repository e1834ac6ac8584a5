/*
 * Turns the layout annotation on a component variable into a binding: the property values, the
 * methods that take them and one statement per property. The processor checks the variable and its
 * parent layout, gathers the written properties and passes them to the recorder. The recorder
 * finds a method for each property, tests the value against its last parameter and builds the
 * statement. The binding stays local until the last property has passed and goes to the tree table
 * under the owning class's full name, so a failure part-way leaves no partial binding there.
 */
#include "attr/component_bindings.h"

#include "annotate/annotation_manager.h"
#include "attr/attr_records.h"
#include "attr/checker.h"
#include "code/flags.h"
#include "code/super_chain.h"
#include "util/string_escapes.h"

namespace voxc {

namespace {

// The base class of components that hold others.
constexpr const char* kLayoutComponent = "布局组件";

Origin originOf(const Tree& t) { return {t.source, t.range()}; }

// Whether the class is, or has among its bases, a class of that simple name.
bool extendsClassNamed(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name) {
    // Names are compared as interned pointers, not as text, so the name passed in must come from
    // the same name table as the class names.
    return walkSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) { return c->name == name; }) != nullptr;
}

// A long string is taken as it stands; any other text has its escapes decoded. Call it for text
// values only.
std::string designerText(const WrittenProperty& p) {
    return p.longString ? p.value.text : decodeStringEscapes(p.value.text);
}

}  // namespace

// ---- recording

ComponentBindingRecorder::ComponentBindingRecorder(const ContextPtr& context)
    : context_(context), names_(NameTable::instance(context)), trees_(TreeTable::instance(context)), maker_(context) {}

// The search ends at the nearest class with a member of that name. Kind and parameter count are
// tested only afterwards, so a nearer member of another shape hides a fitting method further up.
SymbolPtr ComponentBindingRecorder::layoutMethod(const std::shared_ptr<VarSymbol>& parent, const NamePtr& name) const {
    // Without a parent layout no "$" property has a method, and record reports it like an unknown
    // one.
    if (!parent) return nullptr;
    SymbolPtr member = findInSuperClasses(componentClassOf(parent->type), [&](const std::shared_ptr<ClassSymbol>& c) {
        return c->members ? c->members->findByName(name, false) : nullptr;
    });
    // Only a method that takes the component and the value can set it.
    auto method = symbolAs<MethodSymbol>(member);
    if (!method || member->getKind() != SymbolKind::METHOD || method->parameters.size() != 2) return nullptr;
    return method;
}

// Unlike layoutMethod, this tests kind and parameter count inside the search, so a variable or
// getter of the same name is passed over and the search goes on to the base classes.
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
    // The owner's full name is the key of the binding, so a variable outside a named class cannot
    // have one. These early exits report nothing.
    if (!owner || !owner->fullName || !component) return false;
    auto context = context_.lock();
    if (!context) return false;
    auto checker = Checker::instance(context);
    auto annotations = AnnotationManager::instance(context);
    // The generated nodes all carry the variable's position; a value that does not fit is reported
    // at its own range instead.
    Origin at = originOf(variable);
    ComponentBinding binding;
    binding.root = root;
    binding.variable = symbol;
    binding.parent = parent;
    for (const auto& written : properties) {
        const std::string& text = written.name ? written.name->getString() : std::string();
        const bool layout = text.starts_with("$");
        // For example "$top" looks for a method "top" of the parent, while "top" looks for a
        // setter of the component. Messages keep the text with its "$".
        NamePtr name = layout ? names_->intern(text.substr(1)) : written.name;
        SymbolPtr found = layout ? layoutMethod(parent, name) : setter(component, name);
        auto method = symbolAs<MethodSymbol>(found);
        if (!method) {
            annotations->report(annotation, "annotation.view-properties.prop.err", {component->nameText(), text});
            return false;
        }
        // The last parameter takes the value in both cases: it is the only one of a setter and the
        // second of a layout method, whose first takes the component.
        auto parameter = method->parameters.back();
        TypePtr parameterType = parameter ? parameter->type : nullptr;
        // The designer's JSON tells no float from a double: a double that a float holds exactly is one.
        ConstValue constant = written.value;
        // For example 0.5 comes back unchanged from float and becomes a float constant for a float
        // parameter, while 0.1 comes back as about 0.1000000015 and stays a double.
        if (constant.kind == ConstKind::DOUBLE && double(float(constant.real)) == constant.real &&
            checker->isClassType(parameterType, SymbolTable::instance(context)->floatClass))
            constant = ConstValue::ofFloat(float(constant.real));
        // A value its method does not take would only fail in the generated code.
        auto value = maker_.makeLiteral(constant, at);
        auto [fits, conversion] = checker->fitValue(value, parameterType);
        // A layout-property method must also take the component itself.
        if (layout && method->parameters[0] && !checker->isAssignable(method->parameters[0]->type, symbol->type)) {
            // The number in these messages is the argument's position: 1 is the component, 2 the
            // value. The component is tested first, so when both are wrong only position 1 is
            // reported.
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
        // The mark is set as each property passes, before the binding as a whole is accepted.
        method->forceOutput = true;
        ComponentBinding::Property property{name, layout, method, constant};
        // The literal was made from the constant before this step, so the statement keeps the text
        // as the source has it and only the binding's property list holds the decoded form.
        if (property.value.isText()) property.value.text = designerText(written);
        binding.properties.push_back(std::move(property));

        ExprPtr statement;
        if (layout) {
            // Builds parent.method(component, value).
            auto call = maker_.makeInvoke(maker_.makeIdentifier(parent, at), method,
                                          {maker_.makeIdentifier(symbol, at), value}, at);
            if (conversion.kind != CONVERSION_NONE) {
                auto record = std::make_shared<InvocationRecord>();
                // Conversions are matched to arguments by position, so the component gets an empty
                // one ahead of the value's.
                record->arguments = {Conversion{}, conversion};
                call->conversions = record;
            }
            statement = call;
        } else {
            // Builds component.setter = value. The member select points straight at the setter's
            // symbol, so no name has to be resolved again.
            auto assign =
                maker_.makeAssign(maker_.makeMemberSelect(maker_.makeIdentifier(symbol, at), method, at), value, at);
            // The record is attached even when no conversion is needed, because it also names the
            // setter as the writer.
            auto record = std::make_shared<AssignRecord>();
            record->writer = method;
            record->conversion = conversion;
            assign->semantic = record;
            statement = assign;
        }
        // Statements keep the written order. A property written twice gives two statements, the
        // later one last.
        binding.statements.push_back(maker_.makeExpressionStatement(statement, at));
    }
    // The variable and its parent are marked only after the table has taken the binding, so a
    // refused one leaves both untouched.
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

// Checks run in the order target, parent, properties, and the first failure ends the work, so
// later ones are not reported with it. The answer is 0 on each path, whether or not a binding was
// recorded.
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
        // The cast is tested before the kind is read, so a parent argument that names no variable
        // ends in the report below.
        if (!parent || named->member->getKind() != SymbolKind::VAR ||
            !extendsClassNamed(componentClassOf(parent->type), names_->intern(kLayoutComponent))) {
            manager->report(*arguments.annotation, "annotation.view-properties.parent.err");
            return 0;
        }
    }
    std::vector<WrittenProperty> properties;
    if (const AnnotationArgument* list = arguments.find(names_->arguments))
        for (const auto& p : list->properties) {
            // A value that is no constant was reported as the arguments were read.
            if (!p.value) return 0;
            // Only a literal node knows that it was written as a long string. A constant that
            // comes from any other expression counts as ordinary text, and its escapes are
            // decoded.
            auto literal = treeAs<LiteralTree>(p.expression);
            properties.push_back({p.name, *p.value, literal && literal->longString, p.range});
        }
    // A root argument that is absent or no truth value counts as false.
    recorder_.record(*variable, *arguments.annotation, component,
                     root && root->constant.isBool() && root->constant.asBool(), parent, properties);
    return 0;
}

void registerViewPropertiesProcessor(AnnotationManager& manager, const ContextPtr& context) {
    manager.registerProcessor(NameTable::instance(context)->componentConfig,
                              std::make_shared<ViewPropertiesProcessor>(context));
}

}  // namespace voxc
