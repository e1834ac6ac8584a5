// Options, context, URIs and sources as a script sees them. Options, Context and sources are shared objects
// behind shared_ptr handles; every other class is a value that is copied across the boundary.
#include <emscripten/bind.h>

#include <memory>
#include <string>

#include "bind/lists.h"
#include "bind/script_error.h"
#include "util/context.h"
#include "util/options.h"
#include "util/source.h"
#include "util/uri.h"

using namespace emscripten;

namespace voxc::bind {
namespace {

std::shared_ptr<Options> makeOptions() { return std::make_shared<Options>(); }
// The shared handle is passed on, not a copy of the options' fields.
ContextPtr makeContext(std::shared_ptr<Options> options) { return Context::create(std::move(options)); }
// The arguments are already this call's own copies, made from the script's values, so they can be
// moved into the source without another copy.
std::shared_ptr<StringSource> makeStringSource(std::string name, std::string content, Uri uri) {
    return std::make_shared<StringSource>(std::move(name), std::move(content), std::move(uri));
}
// Gives the binding a plain function that returns its own string, so the script's result doesn't
// depend on the life of the Uri.
std::string localPath(const Uri& uri) { return uri.getLocalPath(); }

}  // namespace
}  // namespace voxc::bind

EMSCRIPTEN_BINDINGS(voxc_core) {
    using namespace voxc;
    using namespace voxc::bind;

    // The numeric values matter beyond the script: TypeLower casts the chosen version to int and
    // compares it with 47.
    enum_<SourceVersion>("SourceVersion")
        .value("VERSION_4_0", SourceVersion::VERSION_4_0)
        .value("VERSION_4_6", SourceVersion::VERSION_4_6)
        .value("VERSION_4_7", SourceVersion::VERSION_4_7);
    // FATAL is the module's own level of a fatal error, which diagnostics may carry.
    enum_<LogLevel>("LogLevel")
        .value("DEBUG", LogLevel::DEBUG)
        .value("INFO", LogLevel::INFO)
        .value("WARNING", LogLevel::WARNING)
        .value("ERROR", LogLevel::ERROR)
        .value("FATAL", LogLevel(kLevelFatal));
    enum_<TargetPlatform>("TargetPlatform")
        .value("UNDEFINED", TargetPlatform::UNDEFINED)
        .value("ANDROID", TargetPlatform::ANDROID)
        .value("HARMONY", TargetPlatform::HARMONY)
        .value("LINUX", TargetPlatform::LINUX)
        .value("WINDOWS", TargetPlatform::WINDOWS)
        .value("IOS", TargetPlatform::IOS)
        .value("APPLE", TargetPlatform::APPLE)
        .value("HTML", TargetPlatform::HTML);
    enum_<FriendlyNameKind>("FriendlyNameKind")
        .value("RANDOM", FriendlyNameKind::RANDOM)
        .value("PINYIN", FriendlyNameKind::PINYIN)
        .value("ORIGINAL", FriendlyNameKind::ORIGINAL);
    enum_<BuildProfile>("BuildProfile")
        .value("STANDARD", BuildProfile::STANDARD)
        .value("DESIGNER", BuildProfile::DESIGNER);

    // There is no constructor, so a script makes a Uri through one of the two class functions.
    class_<Uri>("Uri")
        .class_function("fromString", guard<&Uri::fromString>)
        .class_function("create", guard<&Uri::create>)
        .function("getLocalPath", &localPath);

    // No constructor is bound, so a script can't make a bare Source. It holds handles to concrete
    // sources, and the methods bound here are inherited by StringSource.
    class_<Source>("Source")
        .smart_ptr<SourcePtr>("Source")
        .function("getName", guard<&Source::getName>)
        .function("lastModified", guard<&Source::lastModified>)
        .function("readContent", guard<&Source::readContent>)
        .function("getUri", guard<&Source::getUri>)
        .function("getPath", guard<&Source::getPath>);
    // Naming the base lets a StringSource be passed wherever a Source is expected, for example
    // into a SourceList.
    class_<StringSource, base<Source>>("StringSource").smart_ptr_constructor("StringSource", &makeStringSource);
    function("defineSource", guard<&defineSource>);

    // No comparator is given, so elements are compared by their own equality.
    bindList<Uri>("UriList");
    bindList<SourcePtr>("SourceList");  // shared_ptr equality: the same source object
    bindList<std::string>("StringList");
    bindStringSet("StringSet");

    // Reading a property of class type yields a copy. To change the app name, a script reads
    // options.android, then its appConfig, sets appName on that, assigns appConfig back to the
    // android copy and assigns that back to options.android. Without the two assignments the
    // change stays in the copies.
    class_<AndroidAppConfig>("AndroidAppConfig")
        .property("appName", &AndroidAppConfig::appName)
        .property("appIcon", &AndroidAppConfig::appIcon)
        .property("minSdk", &AndroidAppConfig::minSdk)
        .property("targetSdk", &AndroidAppConfig::targetSdk)
        .property("versionCode", &AndroidAppConfig::versionCode)
        .property("versionName", &AndroidAppConfig::versionName);
    class_<AndroidOptions>("AndroidOptions")
        .property("appConfig", &AndroidOptions::appConfig)
        .property("gradle", &AndroidOptions::gradle);

    // The script holds a shared handle, so setting a plain property such as debug writes straight
    // to the object that all holders of the handle see. Properties of class type, such as android,
    // are still read as copies and must be assigned back.
    class_<Options>("Options")
        .smart_ptr_constructor("Options", &makeOptions)
        .property("sourceVersion", &Options::sourceVersion)
        .property("packageName", &Options::packageName)
        .property("outputDir", &Options::outputDir)
        .property("lineMapPath", &Options::lineMapPath)
        .property("debug", &Options::debug)
        .property("hardMode", &Options::hardMode)
        .property("enableTopLevelStmt", &Options::enableTopLevelStmt)
        .property("friendlyName", &Options::friendlyName)
        .property("ideMode", &Options::ideMode)
        .property("profile", &Options::profile)
        .property("optimizeLevel", &Options::optimizeLevel)
        .property("lintDisable", &Options::lintDisable)
        .property("logLevel", &Options::logLevel)
        .property("platform", &Options::platform)
        .property("emitNamesPath", &Options::emitNamesPath)
        .property("stableNamesPath", &Options::stableNamesPath)
        .property("android", &Options::android)
        .function("addSearchPrefix", guard<&Options::addSearchPrefix>);

    // Nothing but the constructor is bound: to a script a Context is an opaque handle to pass to
    // the constructors of Compiler and IDEService, which both reject null.
    class_<Context>("Context").smart_ptr_constructor("Context", &makeContext);
}
