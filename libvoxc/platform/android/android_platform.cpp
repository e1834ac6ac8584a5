/*
 * Plugs the Android target into the compiler's general stages: it finds and checks the library
 * classes, tests component variables during attribution, and hands out the Android reference
 * analyzer, lowering and code generator. The stages share state through the context rather than
 * calling each other. The attributor looks its classes up in the symbol table once, when it is
 * built, so they have to be entered before that. Looking up the entry class also has effects: it
 * sets the namespace in TargetOutput and attaches the launcher settings to the class symbol.
 */
#include "platform/android/android_platform.h"

#include <string_view>

#include "annotate/annotation_manager.h"
#include "attr/attr_diagnostics.h"
#include "code/property_values.h"
#include "code/symbol_table.h"
#include "diag/messages.h"
#include "enter/platform_classes.h"
#include "enter/target_output.h"
#include "platform/android/android_classes.h"
#include "platform/android/android_processors.h"
#include "platform/android/android_reference_analyzer.h"
#include "platform/android/android_source_generator.h"
#include "platform/android/android_tree_lower.h"
#include "platform/android/component_bindings.h"
#include "util/name_table.h"
#include "util/options.h"

namespace voxc {

void AndroidPlatformEnter::enterPlatform() {
    static const PlatformClassSlot slots[] = {
        {"岚枢.安卓", android::kEnvironment},     {"岚枢.组件", android::kWindowComponent},
        {"岚枢.组件", android::kLayoutComponent}, {"岚枢.组件", android::kCustomComponent},
        {"岚枢.安卓", android::kApplication},     {"岚枢.安卓", android::kContainer},
        {"岚枢.安卓", android::kActivity},        {"岚枢.安卓", android::kService},
        {"岚枢.安卓", android::kReceiver},        {"岚枢.安卓", android::kTextResource},
        {"岚枢.安卓", android::kThemeResource},   {"岚枢.安卓", android::kImageResource},
        {"岚枢.安卓", android::kWindow},
    };
    // Without the environment class only the context argument of generated code is lost; without any other
    // class the library is not an Android library, and the rest is not looked for.
    if (!enterPlatformClasses(context_, slots, android::kEnvironment)) return;

    auto names = NameTable::instance(context_);
    // Built anew on each call, unlike the slots above, because the names belong to this context's
    // name table; a static array would keep those of the first context.
    const RequiredPlatformMethod methods[] = {
        {android::kWindow, names->created, false},
        {android::kWindowComponent, names->created, false},
        {android::kWindowComponent, names->intern(android::kGetEnvironment), true},
        {android::kLayoutComponent, names->intern(android::kAddComponent), true}};
    checkPlatformMethods(context_, methods);
}

// Either type stays null when its class is not found. Without the component type attributeVariable
// checks nothing; without the activity type only components count as valid owners.
AndroidPlatformAttributor::AndroidPlatformAttributor(const ContextPtr& context) : PlatformAttributor(context) {
    auto symbols = SymbolTable::instance(context);
    if (auto cls = android::platformClass(*symbols, android::kWindowComponent)) componentType_ = cls->type;
    if (auto cls = android::platformClass(*symbols, android::kActivity)) activityType_ = cls->type;
    if (Options::instance(context)->ideMode) types_ = std::make_unique<IDETypeComparator>(symbols->defaultBaseType());
    else types_ = std::make_unique<TypeComparator>(symbols->defaultBaseType());
}

// Leaves early for each case that needs no report, so the order matters: the null test of
// componentType_ has to come before the first isAssignable call that uses it.
void AndroidPlatformAttributor::attributeVariable(const std::shared_ptr<VariableTree>& variable,
                                                  const EnvNode& environment) {
    auto symbol = symbolAs<VarSymbol>(variable->symbol);
    // Parameters receive their value from the caller.
    if (!symbol || variable->init || variable->isParameter || symbol->isParameter || !componentType_) return;
    // The mark may sit on the symbol or only on the tree's modifiers, so both are tested; either
    // one exempts the variable.
    if (symbol->hasFlag(FLAG_NULLABLE_MARK) || (variable->modifiers & FLAG_NULLABLE_MARK)) return;
    // The comparator takes the target type first: this asks whether the variable's type is a
    // component, and the tests below ask the same of the enclosing class.
    if (!typeAs<ClassType>(symbol->type) || !types_->isAssignable(componentType_, symbol->type)) return;
    auto cls = environment.classSymbol();
    if (!cls) return;
    // Only activityType_ needs a null test here; componentType_ was tested at the top.
    if ((activityType_ && types_->isAssignable(activityType_, cls->type)) ||
        types_->isAssignable(componentType_, cls->type))
        return;
    // The report points at the name when there is one, otherwise at the whole declaration.
    AttrDiagnostics(context_).report(variable->name ? TreePtr(variable->name) : TreePtr(variable),
                                     "attr.android.component-var.context");
}

void AndroidPlatformStrategy::registerAnnotationProcessors(const ContextPtr& context) {
    registerAndroidProcessors(*AnnotationManager::instance(context), context);
    // "组件配置" is every target's; only this one's lowering turns the bindings into code.
    registerLayoutConfigProcessor(*AnnotationManager::instance(context), context);
}

std::unique_ptr<PlatformReferenceAnalyzer> AndroidPlatformStrategy::createReferenceAnalyzer(const ContextPtr& context) {
    return std::make_unique<AndroidReferenceAnalyzer>(context);
}

std::unique_ptr<PlatformLower> AndroidPlatformStrategy::createLower(const ContextPtr& context) {
    return std::make_unique<AndroidTreeLower>(context);
}

std::unique_ptr<PlatformCodeGenerator> AndroidPlatformStrategy::createCodeGenerator(const ContextPtr& context) {
    return std::make_unique<AndroidSourceGenerator>(context);
}

namespace {
// The launcher settings of the entry activity: its label, that other applications may start it, and
// the intent filter that puts it on the launcher.
struct LauncherSettings {
    std::string label = "android:label=\"@string/app_name\"";
    std::string exported = "android:exported=\"true\"";
    std::string intentFilter =
        "<intent-filter>\n"
        "\t\t\t\t<action android:name=\"android.intent.action.MAIN\" />\n"
        "\t\t\t\t<category android:name=\"android.intent.category.LAUNCHER\" />\n"
        "\t\t\t</intent-filter>";
};
// Built on the first call and shared afterwards, hence handed out as const.
const LauncherSettings& launcherSettings() {
    static const LauncherSettings settings;
    return settings;
}
}  // namespace

// Not a pure lookup: on success it also prepares the output, and on failure it reports the missing
// class and returns null with neither the namespace nor the class changed.
SymbolPtr AndroidPlatformStrategy::findEntryClass(const ContextPtr& context) {
    auto names = NameTable::instance(context);
    const char* entryName = "启动窗口";
    auto package = names->intern(Options::instance(context)->packageName);
    auto symbols = SymbolTable::instance(context);
    auto entry = symbols->findClass(package, names->intern(entryName));
    if (!entry) {
        // There is no declaration to point at, so the message carries an empty Uri and Range.
        reportAt(*Messages::instance(context), Uri{}, Range{}, int32_t(LogLevel::ERROR), "output.entry.class.not-found",
                 {entryName});
        return nullptr;
    }
    // The namespace comes from the output name of the class's owner, not from the package option
    // used for the lookup; without an owner it keeps its former value.
    if (auto owner = entry->getOwner()) TargetOutput::instance(context)->androidNamespace = owner->outputName;
    const auto& launcher = launcherSettings();
    // Label and exported are attributes of the activity element, while the intent filter is a
    // child element, so they go under different keys. These are the same keys the manifest
    // annotations write to, so an annotated entry class collects both.
    addPropertyValue(*entry, names->manifestComponentAttrs, launcher.label);
    addPropertyValue(*entry, names->manifestComponentAttrs, launcher.exported);
    addPropertyValue(*entry, names->manifestComponentConfig, launcher.intentFilter);
    return entry;
}

}  // namespace voxc
