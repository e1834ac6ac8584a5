/*
 * Implements file-backed sources and the factory for in-memory ones. A file source keeps no
 * content or time but goes to disk at each call, so two calls can differ if the file changes
 * between them.
 */
#include "util/source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace voxc {
namespace {

// Accepts both slash styles; a path that ends in a slash gives an empty name.
std::string lastComponent(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FileSource::FileSource(std::string path) : path_(std::move(path)) {}

std::string FileSource::getName() const { return lastComponent(path_); }

uint64_t FileSource::lastModified() const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0)
        throw std::filesystem::filesystem_error("last_write_time", path_,
                                                std::error_code(errno, std::generic_category()));
    // Whole milliseconds, with the rest cut off: 2 s and 345678901 ns give 2345.
    return uint64_t(st.st_mtim.tv_sec) * 1000 + uint64_t(st.st_mtim.tv_nsec) / 1000000;
}

std::string FileSource::readContent() const {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

Uri FileSource::getUri() const {
    std::string p = path_;
    std::replace(p.begin(), p.end(), '\\', '/');
    bool drive = p.size() >= 2 && p[1] == ':' && ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'));
    // A drive path needs a leading slash in a file URI: "C:\a.vx" becomes "/C:/a.vx".
    if (drive) p.insert(p.begin(), '/');
    return Uri::create("file", p);
}

SourcePtr defineSource(const std::string& uri, const std::string& content) {
    return std::make_shared<StringSource>(lastComponent(uri), content, Uri::fromString(uri));
}

}  // namespace voxc
