/*
 * Carries the annotations of reached members to the places that need them. For a variable or
 * method, receive sends imports to the class that will contain the code, manifest texts to the
 * shared TargetOutput, and component settings up the trace to the components found on it. For a
 * class, visitClass marks the created methods that generated code calls. The settings end up as
 * property values on class symbols, which AndroidSourceGenerator reads later, so this analysis has
 * to be finished before classes are generated.
 */
#include "platform/android/android_reference_analyzer.h"

#include "code/property_values.h"
#include "code/scope.h"
#include "code/symbol_table.h"
#include "enter/target_output.h"
#include "platform/android/android_classes.h"

namespace voxc {

// Looks up the platform classes once, so that the visits compare types without searching by name.
// A class that is not found is left out of its list and then matches nothing.
AndroidReferenceAnalyzer::AndroidReferenceAnalyzer(const ContextPtr& context)
    : names_(NameTable::instance(context)), output_(TargetOutput::instance(context)),
      types_(SymbolTable::instance(context)->defaultBaseType()) {
    auto symbols = SymbolTable::instance(context);
    for (const char* name : {android::kActivity, android::kService, android::kReceiver})
        if (auto cls = android::platformClass(*symbols, name)) componentTypes_.push_back(cls->type);
    for (const char* name : {android::kWindow, android::kWindowComponent})
        if (auto cls = android::platformClass(*symbols, name)) createdCallers_.push_back(cls->type);
}

void AndroidReferenceAnalyzer::visitClass(const std::shared_ptr<ClassSymbol>& s, TraceNode&) {
    if (!s->members) return;
    bool calls = false;
    // The platform type comes first as the target, and the visited class is what would be assigned
    // to it; swapping them would test for base classes instead of derived ones.
    for (const auto& type : createdCallers_) calls = calls || types_.isAssignable(type, s->type);
    if (!calls) return;
    // Goes through all symbols of that name, so overloads are marked together, while a variable of
    // the same name is passed over.
    for (const auto& member : s->members->symbolsByName(names_->created))
        if (member && member->getKind() == SymbolKind::METHOD) member->forceOutput = true;
}

bool AndroidReferenceAnalyzer::isManifestComponent(const SymbolPtr& symbol) {
    auto cls = symbolAs<ClassSymbol>(symbol);
    if (!cls) return false;
    for (const auto& type : componentTypes_)
        if (types_.isAssignable(type, cls->type)) return true;
    return false;
}

void AndroidReferenceAnalyzer::receive(const SymbolPtr& member, const TraceNode& trace) {
    // Code inlined from an embedded-code member is written into the class whose code uses it.
    SymbolPtr receiver = codeReceiver(member, trace);
    // Imports are dropped when there is no receiver or it lies outside a class, as there is then
    // no Java file to hold them.
    if (auto cls = receiver ? receiver->enclosingClass() : nullptr)
        for (const auto& value : propertyValues(*member, names_->importJava))
            addPropertyValue(*cls, names_->importJava, value);

    for (const auto& value : propertyValues(*member, names_->manifestGlobalAttrs))
        output_->applicationAttributes.insert(value);
    for (const auto& value : propertyValues(*member, names_->extraManifest)) output_->applicationChildren.insert(value);
    for (const auto& value : propertyValues(*member, names_->manifestCustomData))
        output_->manifestChildren.insert(value);

    // Both lists are read before the walk, so a member without component settings ends here and
    // the trace is not climbed.
    auto attributes = propertyValues(*member, names_->manifestComponentAttrs);
    auto children = propertyValues(*member, names_->manifestComponentConfig);
    if (attributes.empty() && children.empty()) return;
    // Starts at the member's own node and goes on to the root without stopping at the first match.
    // If an activity leads to a service whose code reaches the member, the service and the
    // activity both receive the settings.
    for (const TraceNode* step = &trace; step; step = step->parent) {
        if (!isManifestComponent(step->symbol)) continue;
        for (const auto& value : attributes) addPropertyValue(*step->symbol, names_->manifestComponentAttrs, value);
        for (const auto& value : children) addPropertyValue(*step->symbol, names_->manifestComponentConfig, value);
    }
}

}  // namespace voxc
