/*
 * Resolves a file name to an existing path by trying candidates in a fixed order, the first hit
 * winning. The constructor copies the folders of four scopes out of Options, and search combines
 * that copy with the directory its caller passes in. A name that matches nowhere gives an empty
 * string, not an exception.
 */
#include "util/file_searcher.h"

#include <filesystem>

#include "util/options.h"
#include "util/trace.h"

namespace voxc {
namespace fs = std::filesystem;

namespace {

// The error_code overload turns a failed check, such as one on an unreadable parent folder, into
// false instead of an exception.
bool fileExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

}  // namespace

FileSearcher::FileSearcher(const ContextPtr& context) {
    auto options = Options::instance(context);
    for (const char* scope : {"source", "lib", "res", "assets"}) {
        auto it = options->searchPrefixes.find(scope);
        if (it != options->searchPrefixes.end()) prefixes_[scope] = it->second;
    }
}

std::shared_ptr<FileSearcher> FileSearcher::instance(const ContextPtr& context) {
    return Context::instance<FileSearcher>(context);
}

std::string FileSearcher::search(const std::string& scope, const std::string& currentDir,
                                 const std::string& fileName) const {
    traceLine("FileSearcher::search, scope: " + scope + ", currentDir: " + currentDir + ", filename: " + fileName);
    fs::path first = fs::path(currentDir) / fileName;
    if (fileExists(first)) return first.string();

    traceLine("FileSearcher::search, searchPathCompatV4: " + fileName);
    std::string second;
    if (fileName.empty() || fileName[0] == '/') {
        second = fileName;
    } else if (fileName.rfind("../", 0) == 0) {
        // The placeholder file name gives the first "../" something to drop: with currentDir
        // "/p/src", "../a.png" becomes "/p/src/a.png" and "../../a.png" becomes "/p/a.png".
        fs::path base = fs::path(currentDir + "/" + "__tmp.vx");
        std::string rest = fileName;
        bool climbed = true;
        while (rest.rfind("../", 0) == 0) {
            // No parent is left to climb to, so the name is tried unchanged below.
            if (!base.has_parent_path() || base.parent_path() == base) {
                climbed = false;
                break;
            }
            base = base.parent_path();
            rest = rest.substr(3);
        }
        second = climbed ? (base / rest).string() : fileName;
    } else {
        second = fileName;
    }
    if (!second.empty() && fileExists(second)) return second;

    auto it = prefixes_.find(scope);
    if (it != prefixes_.end()) {
        for (const auto& folder : it->second) {
            traceLine("FileSearcher::search, searchScopePrefix: " + folder);
            fs::path candidate = fs::path(folder) / fileName;
            if (fileExists(candidate)) return candidate.string();
        }
    }
    traceLine("FileSearcher::search, no any file found: " + fileName);
    return {};
}

}  // namespace voxc
