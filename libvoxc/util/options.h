/*
 * Holds the settings of a compilation as plain public fields with defaults. The context stores one
 * such object and hands it out through instance, and components read their settings from it.
 * FileSearcher copies its folders when it is created, so search prefixes have to be added before
 * it is first fetched.
 */
#pragma once
// Compilation options with their defaults.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "util/component.h"

namespace voxc {

// A forward declaration is enough for instance, whose definition sits in a .cpp that includes
// context.h.
class Context;

// Each value is the major version times ten plus the minor, so 4.6 is 46 and later versions
// compare greater.
enum class SourceVersion : int32_t { VERSION_4_0 = 40, VERSION_4_6 = 46, VERSION_4_7 = 47 };
// Values rise with severity, so levels can be compared as numbers.
enum class LogLevel : int32_t { DEBUG = 0, INFO = 1, WARNING = 2, ERROR = 3 };
// The module's own level for a fatal error; counts as an error.
inline constexpr int32_t kLevelFatal = 4;
enum class TargetPlatform : int32_t {
    UNDEFINED = 0,
    ANDROID = 1,
    HARMONY = 2,
    LINUX = 3,
    WINDOWS = 4,
    IOS = 5,
    APPLE = 6,
    HTML = 7
};
enum class FriendlyNameKind : int32_t { RANDOM = 0, PINYIN = 1, ORIGINAL = 2 };
enum class BuildProfile : int32_t { STANDARD = 0, DESIGNER = 1 };

struct AndroidAppConfig {
    std::string appName = "MyApp";
    std::string appIcon;
    uint32_t minSdk = 21;
    uint32_t targetSdk = 28;
    uint32_t versionCode = 1;
    std::string versionName = "1.0";
};

struct AndroidOptions {
    AndroidAppConfig appConfig;
    bool gradle = false;
    std::string foundationLibPath;
};

class Options : public Component {
public:
    static std::shared_ptr<Options> instance(const std::shared_ptr<Context>& context);
    std::string getName() const override { return "Options"; }

    SourceVersion sourceVersion = SourceVersion::VERSION_4_7;
    std::string packageName;  // the set-up puts kDefaultPackageName into an empty one
    std::string outputDir;
    std::string lineMapPath;
    bool debug = true;
    bool hardMode = false;
    FriendlyNameKind friendlyName = FriendlyNameKind::RANDOM;
    bool treeSources = false;
    bool embeddedCodeAllowed = true;
    bool enableTopLevelStmt = false;
    bool ideMode = false;
    BuildProfile profile = BuildProfile::STANDARD;
    int32_t optimizeLevel = 1;
    std::set<std::string> lintDisable;
    LogLevel logLevel = LogLevel::DEBUG;
    TargetPlatform platform = TargetPlatform::UNDEFINED;
    std::string emitNamesPath;
    std::string stableNamesPath;
    // Folders by scope. FileSearcher tries them in list order and reads just the scopes "source",
    // "lib", "res" and "assets".
    std::map<std::string, std::vector<std::string>> searchPrefixes;
    std::map<std::string, bool> compileSwitches;
    AndroidOptions android;

    // Appends `prefix` to the folders of `scope`; the same prefix may appear twice.
    void addSearchPrefix(const std::string& scope, const std::string& prefix) {
        searchPrefixes[scope].push_back(prefix);
    }
};

inline constexpr const char* kDefaultPackageName = "岚枢.中文";
inline constexpr const char* kSwitchDebug = "调试版";
inline constexpr const char* kSwitchRelease = "正式版";

}  // namespace voxc
