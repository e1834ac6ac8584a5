#pragma once
// Finds the AndroidX and Material library files of the Android base library for a project written against
// another version of them: a requested "appcompat-1.6.1.aar" is answered with the base library's
// appcompat of whatever version it holds.
#include <map>
#include <regex>
#include <set>
#include <string>

#include "enter/target_output.h"

namespace voxc {

// The folder name of the Android base library. Its library files lie in 依赖库/androidx and 依赖库/material.
inline constexpr const char* kAndroidBaseLibraryFolder = "安卓基本库";

class AndroidXSearchCompatV4 : public AndroidLibResolver {
public:
    // Lists the library files of the base library at `foundationLibPath`; none when the path is empty or
    // names no folder.
    explicit AndroidXSearchCompatV4(const std::string& foundationLibPath);

    // The base library's file of the same key, printing "Resolved: " and its path; empty when it has none.
    std::set<std::string> resolve(const std::string& path) override;
    // The library name without its version, with its extension ("appcompat.aar"), for a file in the
    // androidx or material folder of the base library; any other path is its own key.
    std::string keyOf(const std::string& path) const;

private:
    std::regex pattern_;
    std::map<std::string, std::string> libraries_;  // key → path
};

}  // namespace voxc
