/*
 * Indexes the library files of the Android base library by a key that leaves out the version, then
 * answers a request by looking up the key of the requested path. The constructor fills the index
 * and later calls only read it. Stored and requested paths both go through keyOf, so a change to
 * the pattern changes both sides together.
 */
#include "platform/android/android_lib_resolver.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace voxc {

namespace fs = std::filesystem;

AndroidXSearchCompatV4::AndroidXSearchCompatV4(const std::string& foundationLibPath)
    : pattern_(
          std::string("(?:.*[/\\\\])?") + kAndroidBaseLibraryFolder +
          "[/\\\\]依赖库[/\\\\](?:androidx|material)[/\\\\]([^/\\\\]+?)[-_.]+(\\d+(?:\\.\\d+)*)(\\.[A-Za-z0-9]+)") {
    if (foundationLibPath.empty()) return;
    // The library files lie in the folders the keys are made for; a file directly in 依赖库 is its own key.
    const fs::path libraries = fs::path(foundationLibPath) / "依赖库";
    std::vector<std::string> files;
    for (const fs::path& folder : {libraries, libraries / "androidx", libraries / "material"}) {
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file(error)) files.push_back(it->path().string());
    }
    // Directory order is unspecified, so sorting makes the outcome repeatable: when two files
    // share a key, the later assignment wins and the last path in string order is kept.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) libraries_[keyOf(file)] = file;
}

std::string AndroidXSearchCompatV4::keyOf(const std::string& path) const {
    std::smatch match;
    // The whole path must match, folders included: "安卓基本库/依赖库/androidx/appcompat-1.6.1.aar" yields
    // "appcompat" and ".aar", while a bare "appcompat-1.6.1.aar" is returned unchanged.
    if (!std::regex_match(path, match, pattern_)) return path;
    return match[1].str() + match[3].str();
}

std::set<std::string> AndroidXSearchCompatV4::resolve(const std::string& path) {
    auto it = libraries_.find(keyOf(path));
    if (it == libraries_.end()) return {};
    std::printf("Resolved: %s\n", it->second.c_str());
    return {it->second};
}

}  // namespace voxc
