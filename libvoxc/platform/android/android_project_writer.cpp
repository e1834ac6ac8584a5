/*
 * Turns what TargetOutput has gathered into the text of the manifest, the styles, the strings and
 * metadata.json, and into a Gradle project made from templates. The text functions read the output
 * and return strings without changing it, while writeAndroidProject first fills in its missing
 * parts and then writes their results. writeGradleProject relies on the app configuration and
 * application id that writeAndroidProject stores in the same shared output, so it has to run
 * second. Entries gathered as finished XML are copied as they stand; names and plain texts are
 * escaped here.
 */
#include "platform/android/android_project_writer.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "backend/build_files.h"
#include "backend/embedded_files.h"
#include "backend/file_arguments.h"
#include "code/name_mangler.h"
#include "diag/messages.h"
#include "platform/android/android_texts.h"
#include "util/options.h"
#include "util/string_escapes.h"

namespace fs = std::filesystem;

namespace voxc {

namespace {

// Shared by the three XML texts, which have to start with it: XML allows nothing, not even a
// space, before the declaration.
constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// The depth must not be negative, because the cast to an unsigned size would turn it into a huge
// length.
std::string tabs(int depth) { return std::string(size_t(depth), '\t'); }

}  // namespace

// Permissions, attributes and children are inserted as they are, so whoever adds them has to
// supply complete, already escaped XML. The application id is plain text and is escaped here.
std::string manifestText(const TargetOutput& output, bool gradle) {
    std::string out = kXmlDeclaration;
    out += "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\"";
    // With Gradle the package is the namespace of app/build.gradle.
    out += gradle ? ">\n" : "\n\tpackage=\"" + android::attributeEscaped(output.applicationId) + "\">\n";
    for (const auto& permission : output.permissions) out += tabs(1) + permission + "\n";
    // The start tag stays open so that attributes can follow one to a line; the lone bracket after
    // the theme closes it.
    out += tabs(1) + "<application\n";
    for (const auto& attribute : output.applicationAttributes) out += tabs(2) + attribute + "\n";
    // The theme is one string apart from the attribute set, so a newer theme replaces the older
    // one. Two android:theme attributes on one element would make the manifest malformed.
    if (!output.applicationTheme.empty()) out += tabs(2) + output.applicationTheme + "\n";
    out += tabs(2) + ">\n";
    // The map's key is not written. The android:name attribute comes from the component's own
    // attribute list, where AndroidSourceGenerator::recordComponent puts it first.
    for (const auto& [name, component] : output.components) {
        out += tabs(2) + "<" + component.tag + "\n";
        for (const auto& attribute : component.attributes) out += tabs(3) + attribute + "\n";
        out += tabs(3) + ">\n";
        for (const auto& child : component.children) out += tabs(3) + child + "\n";
        out += tabs(2) + "</" + component.tag + ">\n";
    }
    for (const auto& child : output.applicationChildren) out += tabs(2) + child + "\n";
    out += tabs(1) + "</application>\n";
    for (const auto& child : output.manifestChildren) out += tabs(1) + child + "\n";
    return out + "</manifest>\n";
}

// Style names and parents are plain text and are escaped here, while the items are complete
// elements already, as themeItem builds them. An empty parent is still written, as parent="",
// which declares a style without a parent.
std::string stylesText(const TargetOutput& output) {
    std::string out = kXmlDeclaration;
    out += "<resources xmlns:tools=\"http://schemas.android.com/tools\">\n";
    for (const auto& [name, style] : output.styles) {
        out += tabs(1) + "<style name=\"" + android::attributeEscaped(name) + "\" parent=\"" +
               android::attributeEscaped(style.parent) + "\">\n";
        for (const auto& item : style.items) out += tabs(2) + item + "\n";
        out += tabs(1) + "</style>\n";
    }
    return out + "</resources>\n";
}

// The map holds decoded text, so the escaping for aapt happens here and must not be done by the
// caller as well. The text it's comes out as it\'s.
std::string stringsText(const std::map<std::string, std::string>& strings) {
    std::string out = kXmlDeclaration;
    out += "<resources>\n";
    for (const auto& [name, text] : strings)
        out += tabs(1) + "<string name=\"" + android::attributeEscaped(name) + "\">" +
               android::stringResourceEscaped(text) + "</string>\n";
    return out + "</resources>\n";
}

std::string metadataText(const TargetOutput& output) {
    using Json = nlohmann::json;  // members come out ordered by name
    const auto& config = output.appConfig;
    // Created as an array explicitly, so that a project without libraries gets [] and not null.
    Json libraries = Json::array();
    for (const auto& [file, compileOnly] : output.libraries)
        libraries.push_back({{"compileOnly", compileOnly}, {"file", file}});
    // The JSON library reads a braced list as an object when each element is a pair starting with
    // a string, and as an array otherwise. An entry added here has to keep the pair form, or the
    // whole level turns into an array.
    Json metadata = {
        {"appConfig",
         {{"appIcon", config.appIcon},
          {"appName", config.appName},
          {"minSdk", config.minSdk},
          {"targetSdk", config.targetSdk},
          {"versionCode", config.versionCode},
          {"versionName", config.versionName}}},
        {"libs", libraries},
        {"platform", "Android"},
        {"productInfo",
         {{"assetsDir", output.assetsDir},
          {"extraResDirs", Json(output.extraResourceDirs)},
          {"jniLibsDir", output.nativeLibraryDir},
          {"libsDir", output.libraryDir},
          {"manifest", output.manifestPath},
          {"resDir", output.resourceDir},
          {"srcDir", output.javaSourceDir}}},
    };
    return metadata.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

namespace {
// A path inside single quotes of a Gradle (Groovy) script.
std::string groovyQuoted(const std::string& path) {
    std::string out = "'";
    for (char c : path) {
        // The backslash is escaped along with the apostrophe because Groovy treats it as an escape
        // in single quotes too: C:\libs\a.jar becomes 'C:\\libs\\a.jar'.
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}
// A text inside double quotes of a Gradle (Groovy) script: escaped as the language's own string
// literals, and "$", which would start an expression there, too.
std::string groovyText(const std::string& text) {
    // quoteStringLiteral adds the surrounding quotes, which are cut off again below because the
    // template supplies its own. A version name 1.0$b ends up as 1.0\$b.
    std::string literal = quoteStringLiteral(text);
    std::string out;
    // The view points into the local literal, which has to outlive the loop; a view of the call's
    // temporary result would dangle.
    for (char c : std::string_view(literal).substr(1, literal.size() - 2)) {
        if (c == '$') out += '\\';
        out += c;
    }
    return out;
}
}  // namespace

// The result is a piece of the dependencies block: either one line for the whole folder or a line
// per library. For a.jar and a compile-only b.jar the second form gives implementation
// files('a.jar') and compileOnly files('b.jar'), each preceded by a line break and a tab.
std::string gradleLibraries(const TargetOutput& output, bool hardMode) {
    // Copied libraries, and a project that names none, take what the libs folder holds.
    if (hardMode || output.libraries.empty())
        return "implementation fileTree(dir: 'libs', include: ['*.aar', '*.jar'])";
    std::string out;
    for (const auto& [file, compileOnly] : output.libraries)
        out += std::string("\n\t") + (compileOnly ? "compileOnly" : "implementation") + " files(" + groovyQuoted(file) +
               ")";
    return out;
}

// Works in two stages: the shared collections are completed first, then the files are written from
// them. Anything that adds to the collections has to happen before the first write, since a file
// is not rewritten afterwards.
void writeAndroidProject(const ContextPtr& context) {
    auto options = Options::instance(context);
    auto output = TargetOutput::instance(context);
    // Stored in the output because metadataText and writeGradleProject read the configuration from
    // there and not from the options.
    output->appConfig = options->android.appConfig;
    output->applicationId = pinyinPackageInitials(options->packageName);

    if (options->debug) output->applicationAttributes.insert("android:debuggable=\"true\"");
    for (const char* attribute :
         {"android:label=\"@string/app_name\"", "android:supportsRtl=\"true\"", "android:usesCleartextTraffic=\"true\"",
          "android:requestLegacyExternalStorage=\"true\""})
        output->applicationAttributes.insert(attribute);
    // An empty icon leaves the application without an icon attribute. Otherwise the file is copied
    // under a fixed name, so that @drawable/icon fits whatever the source file is called.
    const std::string& icon = output->appConfig.appIcon;
    if (!icon.empty()) {
        if (!output->resourceDir.empty())
            copyInto(context, icon, fs::path(output->resourceDir) / "drawable" / "icon.png");
        output->applicationAttributes.insert("android:icon=\"@drawable/icon\"");
    }

    // The default applies when no annotation has set an application theme. A style called AppTheme
    // that the project configured itself keeps its items and its parent; the parent is filled in
    // only if it is still empty.
    if (output->applicationTheme.empty()) {
        auto& theme = output->styles["AppTheme"];
        if (theme.parent.empty()) theme.parent = "@android:style/Theme.Material.Light";
        output->applicationTheme = "android:theme=\"@style/AppTheme\"";
    }
    // The empty locale stands for the default values folder. The android:label attribute added
    // above refers to this entry, so it must exist before the strings are written, and it replaces
    // a default text of the same name.
    output->strings[""]["app_name"] = output->appConfig.appName;

    // Checked after the collections are complete, so a run that writes no manifest still leaves
    // the output filled in.
    if (output->manifestPath.empty()) return;
    writeOutputFile(context, output->manifestPath, manifestText(*output, options->android.gradle));
    fs::path resources(output->resourceDir);
    writeOutputFile(context, (resources / "values" / "styles.xml").string(), stylesText(*output));
    // Gives one strings.xml per locale: "" goes to values and "zh-rCN" to values-zh-rCN.
    for (const auto& [locale, strings] : output->strings) {
        // The locales were checked when they were given, so none leaves the resource folder.
        std::string folder = locale.empty() ? "values" : "values-" + locale;
        writeOutputFile(context, (resources / folder / "strings.xml").string(), stringsText(strings));
    }
    writeOutputFile(context, output->metadataPath, metadataText(*output));
}

namespace {
// Adds the three execute bits to the permissions the file already has; without the add option they
// would replace them and make the script unreadable. A failure is reported without a source
// position, as no line of the program caused it, and does not throw.
bool makeExecutable(const ContextPtr& context, const std::string& path) {
    std::error_code error;
    fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add,
                    error);
    if (!error) return true;
    reportAt(*Messages::instance(context), Uri{}, Range{}, int32_t(LogLevel::ERROR), "output.file.mode-failed",
             {path, error.message()});
    return false;
}
}  // namespace

// Call it after writeAndroidProject, which stores the application id and app configuration used
// here. Without an output folder it does nothing.
void writeGradleProject(const ContextPtr& context) {
    auto options = Options::instance(context);
    auto output = TargetOutput::instance(context);
    if (options->outputDir.empty()) return;
    const auto& config = output->appConfig;
    // The application id and version name pass through groovyText because they are free text going
    // into double-quoted Groovy strings; the SDK levels and version code are plain numbers. The
    // libraries are a ready piece of script and must not be escaped again.
    const std::map<std::string, std::string> placeholders = {
        {"%projectName%", "MyApp"},
        {"%namespace%", output->androidNamespace},
        {"%applicationId%", groovyText(output->applicationId)},
        {"%minSdk%", std::to_string(config.minSdk)},
        {"%targetSdk%", std::to_string(config.targetSdk)},
        {"%versionCode%", std::to_string(config.versionCode)},
        {"%versionName%", groovyText(config.versionName)},
        {"%libs%", gradleLibraries(*output, options->hardMode)},
    };
    struct Template {
        const char* path;  // below the templates' folder and below the output folder
        bool executable;
    };
    // The relative path serves for both source and target, so a new template needs just one line
    // here and a file at the same place below the templates' folder.
    static const Template templates[] = {
        {"app/build.gradle", false},
        {"app/proguard-rules.pro", false},
        {"build.gradle", false},
        {"gradle.properties", false},
        {"gradlew", true},
        {"gradlew.bat", false},
        {"settings.gradle", false},
        {"gradle/wrapper/gradle-wrapper.jar", false},
        {"gradle/wrapper/gradle-wrapper.properties", false},
    };
    // The execute bits are set only after a successful copy, so a failed copy does not bring a
    // second report about a file that is not there.
    for (const auto& t : templates) {
        std::string target = options->outputDir + "/" + t.path;
        if (copyTemplate(context, std::string("assets/template/android/") + t.path, placeholders, target) &&
            t.executable)
            makeExecutable(context, target);
    }
}

}  // namespace voxc
