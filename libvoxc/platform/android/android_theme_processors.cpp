/*
 * Handles the annotations for translated texts and themes by filling the strings, styles and
 * application theme of the shared TargetOutput, from which the project writer makes the XML files.
 * A style is built up piece by piece: a theme variable's initial value gives its name, and the
 * list annotation and the single-setting annotations on that variable all add to the entry under
 * that name. The theme of a single activity goes to the class symbol instead, from where it
 * reaches the manifest. Each process method returns 1 after reporting an error and 0 otherwise.
 */
#include "annotate/annotation_manager.h"
#include "backend/file_arguments.h"
#include "code/property_values.h"
#include "code/super_chain.h"
#include "enter/target_output.h"
#include "platform/android/android_classes.h"
#include "platform/android/android_processor.h"
#include "platform/android/android_processors.h"
#include "platform/android/android_texts.h"
#include "util/name_table.h"
#include "util/string_escapes.h"

namespace voxc {

namespace {

// The colour settings of a theme: the key a "主题配置" list uses (the suffix of its own annotation's
// name) and the Android attribute it sets.
struct ThemeColour {
    // A pointer to a member of NameTable, because the names exist only in a context's table while
    // this array is a compile-time constant. The registration at the end applies it to the actual
    // table.
    NamePtr NameTable::*annotation;
    const char* key;
    const char* attribute;
};
// Serves two purposes: ThemeConfigProcessor looks up list keys in it, and the registration creates
// one annotation per row. A new row therefore adds both spellings of a setting at once.
constexpr ThemeColour kThemeColours[] = {
    {&NameTable::themePrimary, "主题色", "colorPrimary"},
    {&NameTable::themeAccent, "强调色", "colorPrimaryDark"},
    {&NameTable::themeStatusBar, "状态栏颜色", "statusBarColor"},
    {&NameTable::themeNavigationBar, "导航栏颜色", "navigationBarColor"},
    {&NameTable::themeWindowBackground, "窗口背景色", "windowBackground"},
    {&NameTable::themeWidgetForeground, "组件前景色", "colorForeground"},
    {&NameTable::themeWidgetBackground, "组件背景色", "colorBackground"},
    {&NameTable::themeWidgetSelected, "组件选中色", "colorAccent"},
    {&NameTable::themeWidgetDefault, "组件默认色", "colorControlNormal"},
    {&NameTable::themeButtonBackground, "按钮背景色", "colorButtonNormal"},
    {&NameTable::themeTextPrimary, "文本主题色", "textColorPrimary"},
};

// The item that sets `attribute`; a theme built on a platform theme names the platform's attribute.
std::string themeItem(const TargetOutput::AndroidStyle& style, const std::string& attribute, const std::string& value) {
    // Decided by the parent the style has at this moment; a parent set later does not change items
    // already made. With the parent @android:style/Theme.Material.Light, colorPrimary becomes
    // android:colorPrimary; with an empty parent it stays colorPrimary.
    std::string prefix = style.parent.find("android:") != std::string::npos ? "android:" : "";
    return "<item name=\"" + prefix + attribute + "\">" + android::elementEscaped(value) + "</item>";
}

// The position comes from the annotation's arguments, so the message points at the annotation and
// not at the variable or class below it.
void reportAtArgument(const ContextPtr& context, const AnnotationArgumentMap& arguments, const std::string& key,
                      FormatArgs args = {}) {
    AnnotationManager::instance(context)->report(arguments.annotation->source, arguments.range, key, args);
}

// Whether the variable is of the resource class `resource` or an integer (a resource number).
bool isResourceVariable(const ContextPtr& context, const Symbol& variable, const char* resource) {
    auto symbols = SymbolTable::instance(context);
    auto cls = classOf(variable.type);
    // Compares class identity, so a class derived from the resource class does not count. If the
    // resource class is not found, the null result cannot equal cls, which is known to be set by
    // then, and only integers pass.
    return cls && (cls == android::platformClass(*symbols, resource) || cls == symbols->intClass);
}

// The style a theme variable's initial value names, or "" when it is no constant text.
std::string styleNameOf(const ContextPtr& context, const AnnotatedTree& declaration) {
    // Callers treat the empty result as an error, so a missing initial value, a value that is not
    // text and an empty text all end in the same report.
    auto variable = dynamic_cast<const VariableTree*>(&declaration);
    if (!variable || !variable->init) return {};
    auto symbol = declarationSymbol(declaration);
    auto scope = symbol ? symbolAs<ClassSymbol>(symbol->getOwner()) : nullptr;
    // Resolved in the scope of the class that owns the variable, so the initial value may also be
    // an expression naming constants visible there. An owner that is not a class gives a null
    // scope.
    ConstValue value = AnnotationManager::instance(context)->collector().resolver().resolve(variable->init, scope);
    return value.isText() ? decodeStringEscapes(value.text) : std::string();
}

// Adds a translation of one text resource: the annotated variable gives the resource name, the
// arguments give the text and the locale.
class StringI18nProcessor : public AndroidProcessor {
public:
    explicit StringI18nProcessor(const ContextPtr& context)
        : AndroidProcessor(context, PHASE_GENERATE, LEVEL_VARIABLE) {
        parameters_ = {{AnnotationArgType::TEXT, names_->arguments}, {AnnotationArgType::TEXT, names_->region}};
    }
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        auto symbol = declarationSymbol(*declaration);
        if (!symbol) return 0;
        if (!isResourceVariable(context, *symbol, android::kTextResource)) {
            reportAtArgument(context, arguments, "annotation.android.i18n.target.err");
            return 1;
        }
        // The locale names a folder of the output ("values-" + locale), so it must be a locale.
        std::string locale = arguments.text(names_->region);
        if (!android::isResourceLocale(locale)) {
            // Points at the locale argument itself where it can be found, and otherwise at the
            // whole argument list.
            const AnnotationArgument* region = arguments.find(names_->region);
            AnnotationManager::instance(context)->report(arguments.annotation->source,
                                                         region ? region->range : arguments.range,
                                                         "annotation.android.i18n.locale-invalid", {locale});
            return 1;
        }
        // Keyed by the output name, which becomes the resource name in strings.xml. A second
        // translation for the same locale and name replaces the first. The text is stored decoded,
        // because stringsText does the escaping.
        TargetOutput::instance(context)->strings[locale][symbol->outputName] =
            android::decodedText(arguments, names_->arguments);
        return 0;
    }
};

// "窗口主题" on an activity class, "全局主题" on any class: the theme of one window or of the whole app.
class ThemeProcessor : public TextArgumentProcessor {
public:
    // The flag also selects the phase. An activity's theme becomes a property of its class and has
    // to be there before recordComponent copies the class's properties into the manifest entry;
    // the global theme merely has to be set before writeAndroidProject runs.
    ThemeProcessor(const ContextPtr& context, bool activityOnly)
        : TextArgumentProcessor(context, activityOnly ? PHASE_ATTRIBUTE : PHASE_GENERATE), activityOnly_(activityOnly) {
    }
    uint64_t levels() const override { return LEVEL_CLASS; }
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        auto cls = symbolAs<ClassSymbol>(declarationSymbol(*declaration));
        if (!cls) return 0;
        std::string theme = "android:theme=\"@style/" + android::decodedText(arguments, names_->arguments) + "\"";
        if (!activityOnly_) {
            // One value for the whole application: a later annotation replaces an earlier one, and
            // having a value here keeps writeAndroidProject from adding its default theme.
            TargetOutput::instance(context)->applicationTheme = theme;
            return 0;
        }
        if (!classExtends(cls, android::platformClass(*SymbolTable::instance(context), android::kActivity))) {
            reportAtArgument(context, arguments, "annotation.android.activity-theme.err");
            return 1;
        }
        // Added to the same property that other component attributes use, so recordComponent needs
        // no special case for themes.
        addPropertyValue(*cls, names_->manifestComponentAttrs, theme);
        return 0;
    }

private:
    bool activityOnly_;
};

// A theme resource variable whose initial value names the style, with its parent ("类型") and its
// settings as a list ("主题色" = "#3F51B5", …).
class ThemeConfigProcessor : public AndroidProcessor {
public:
    explicit ThemeConfigProcessor(const ContextPtr& context)
        : AndroidProcessor(context, PHASE_ATTRIBUTE, LEVEL_VARIABLE) {
        // The parent is marked as optional, which is why process looks for it before reading it.
        parameters_ = {{AnnotationArgType::PROPERTY_LIST, names_->arguments},
                       {AnnotationArgType::TEXT, names_->kind, true}};
    }
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        auto symbol = declarationSymbol(*declaration);
        if (!symbol) return 0;
        if (!isResourceVariable(context, *symbol, android::kThemeResource)) {
            reportAtArgument(context, arguments, "annotation.android.theme.target.err");
            return 1;
        }
        std::string name = styleNameOf(context, *declaration);
        if (name.empty()) {
            reportAtArgument(context, arguments, "annotation.android.theme.name.err");
            return 1;
        }
        // The style is referred to through this variable, so it is output even if no code reaches
        // it.
        symbol->forceOutput = true;
        // Creates the style on first use and otherwise continues the existing one, so several
        // annotations, or several variables with the same initial value, contribute to one style.
        auto& style = TargetOutput::instance(context)->styles[name];
        // Has to come before the items, since themeItem takes the attribute prefix from the
        // parent. Without the argument, a parent set by another annotation is kept.
        if (arguments.find(names_->kind)) style.parent = android::decodedText(arguments, names_->kind);
        const AnnotationArgument* list = arguments.find(names_->arguments);
        // Not an error: the style then exists with just its name and parent.
        if (!list) return 0;
        for (const auto& property : list->properties) {
            // An entry lacking a name or a value cannot form an item and is passed over without a
            // report.
            if (!property.name || !property.value) continue;
            std::string key = property.name->getString();
            // A key outside the colour table names its attribute itself.
            std::string attribute = key;
            // For example, 强调色 becomes colorPrimaryDark, while a key such as colorEdgeEffect
            // matches no row and is used unchanged.
            for (const auto& colour : kThemeColours)
                if (key == colour.key) attribute = colour.attribute;
            const ConstValue& value = *property.value;
            // Text constants still carry the language's escapes and are decoded first; other
            // constants, such as numbers, use their printed form. themeItem then escapes the
            // result for XML.
            style.items.insert(
                themeItem(style, attribute, value.isText() ? decodeStringEscapes(value.text) : value.toString()));
        }
        return 0;
    }
};

// One setting of the style a theme variable names: its parent, an item as written, or one colour.
class ThemeSettingProcessor : public TextArgumentProcessor {
public:
    // The attribute name passed to the constructor matters for COLOUR alone; the other two
    // settings leave it empty.
    enum class Setting { PARENT, ITEM, COLOUR };
    ThemeSettingProcessor(const ContextPtr& context, Setting setting, const char* attribute = "")
        : TextArgumentProcessor(context, PHASE_ATTRIBUTE), setting_(setting), attribute_(attribute) {}
    uint64_t levels() const override { return LEVEL_VARIABLE; }
    int32_t process(const std::shared_ptr<AnnotatedTree>& declaration, AnnotationArgumentMap& arguments,
                    const ContextPtr& context) override {
        auto symbol = declarationSymbol(*declaration);
        if (!symbol) return 0;
        std::string name = styleNameOf(context, *declaration);
        if (name.empty()) {
            reportAtArgument(context, arguments, "annotation.android.theme.name-invalid");
            return 1;
        }
        symbol->forceOutput = true;
        // The same entry that ThemeConfigProcessor fills for this style name, so both kinds of
        // annotation can be combined on one variable.
        auto& style = TargetOutput::instance(context)->styles[name];
        std::string value = android::decodedText(arguments, names_->arguments);
        // A parent replaces the previous one, while items accumulate. ITEM takes the text as a
        // finished XML element and so does not escape it; COLOUR gives a bare value that themeItem
        // wraps and escapes.
        switch (setting_) {
            case Setting::PARENT: style.parent = value; break;
            case Setting::ITEM: style.items.insert(value); break;
            case Setting::COLOUR: style.items.insert(themeItem(style, attribute_, value)); break;
        }
        return 0;
    }

private:
    Setting setting_;
    std::string attribute_;
};

}  // namespace

// Several annotations share a processor class and differ in the constructor arguments, so the name
// an object is registered under and the setting it is given have to match.
void registerAndroidThemeProcessors(AnnotationManager& manager, const ContextPtr& context) {
    auto names = NameTable::instance(context);
    using Setting = ThemeSettingProcessor::Setting;
    manager.registerProcessor(names->i18n, std::make_shared<StringI18nProcessor>(context));
    manager.registerProcessor(names->windowTheme, std::make_shared<ThemeProcessor>(context, true));
    manager.registerProcessor(names->globalTheme, std::make_shared<ThemeProcessor>(context, false));
    manager.registerProcessor(names->themeConfig, std::make_shared<ThemeConfigProcessor>(context));
    manager.registerProcessor(names->themeKind, std::make_shared<ThemeSettingProcessor>(context, Setting::PARENT));
    manager.registerProcessor(names->themeExtra, std::make_shared<ThemeSettingProcessor>(context, Setting::ITEM));
    // Registers one annotation per row of the colour table, with the row's member pointer giving
    // the annotation's name and its attribute the item to set. For the first row, the themePrimary
    // annotation sets colorPrimary.
    for (const auto& colour : kThemeColours)
        manager.registerProcessor((*names).*colour.annotation,
                                  std::make_shared<ThemeSettingProcessor>(context, Setting::COLOUR, colour.attribute));
}

}  // namespace voxc
