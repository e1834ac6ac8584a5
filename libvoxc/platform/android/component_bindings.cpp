/*
 * Takes the single text argument of a layout annotation apart and passes the settings to the
 * recorder shared with the other layout annotation. The text is parsed before the types are
 * checked, so mistakes in its syntax are reported even when the variable turns out to be
 * unsuitable. Nothing is recorded unless both the variable and a named parent pass their checks.
 */
#include "platform/android/component_bindings.h"

#include "annotate/annotation_manager.h"
#include "attr/checker.h"
#include "code/flags.h"
#include "parse/literals.h"
#include "platform/android/android_classes.h"
#include "platform/android/layout_config.h"
#include "util/options.h"

namespace voxc {

// Declares one text argument; process() looks it up under the same name, so the two must agree.
LayoutConfigProcessor::LayoutConfigProcessor(const ContextPtr& context)
    : LayoutAnnotationProcessor(context, {{AnnotationArgType::TEXT, NameTable::instance(context)->arguments}}) {}

int32_t LayoutConfigProcessor::process(const std::shared_ptr<AnnotatedTree>& declaration,
                                       AnnotationArgumentMap& arguments, const ContextPtr& context) {
    auto variable = treeAs<VariableTree>(declaration);
    auto manager = AnnotationManager::instance(context);
    const AnnotationArgument* argument = arguments.find(names_->arguments);
    // A declaration that is no variable, or an annotation without the argument, is passed over
    // without a message.
    if (!variable || !variable->symbol || !argument) return 0;

    // The settings are the text the literal stands for, so a string value inside may hold escaped quotes.
    // Its tokens are reported from the literal's opening quote (or its two brackets) on; past an escape
    // that is a few columns short.
    auto literal = treeAs<LiteralTree>(argument->expression);
    // The opening is two characters for a long string and one otherwise: a literal at column 10
    // has its text at column 12 or 11. Column and index move together.
    const bool longString = literal && literal->longString;
    Position start = argument->range.start;
    const uint32_t opening = longString ? 2 : 1;
    start.column += opening;
    start.index += opening;
    const SourceId source = arguments.annotation->source;
    const std::string& written = argument->constant.text;
    // A long string is taken as written, while in an ordinary one the escapes are decoded first.
    LayoutConfig config = parseLayoutConfig(longString ? written : decodeStringEscapes(written), start,
                                            Options::instance(context)->ideMode, *names_,
                                            [&](const Range& range, const char* key, const std::string& text) {
                                                manager->report(source, range, key, {text});
                                            });

    auto symbols = SymbolTable::instance(context);
    auto checker = Checker::instance(context);
    // False also when the platform class is not found or the type is no class type. The platform
    // type is the target of the assignment and the variable's type the source.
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
        // The parent is looked for among the members of the class that owns the variable. A
        // variable that no class owns therefore has no possible parent, and naming one ends in the
        // error below. The filter passes over methods of the same name.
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
    // The parsed settings are carried over in their order, each with its range. `parent` is still
    // null here when the text names none.
    std::vector<WrittenProperty> properties;
    for (const auto& p : config.properties) properties.push_back({p.name, p.value, p.longString, p.range});
    recorder_.record(*variable, *arguments.annotation, componentClassOf(variable->symbol->type), config.root, parent,
                     properties);
    return 0;
}

void registerLayoutConfigProcessor(AnnotationManager& manager, const ContextPtr& context) {
    manager.registerProcessor(NameTable::instance(context)->layoutConfig,
                              std::make_shared<LayoutConfigProcessor>(context));
}

}  // namespace voxc
