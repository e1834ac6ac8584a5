#pragma once
// The read-only file tree the compiler carries with it (libvoxc/assets, embedded at build time): the
// templates of the project files a target writes around its sources, found by their path in the tree
// ("assets/template/windows/msvc.bat").
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "util/context.h"

namespace voxc {

struct EmbeddedFile {
    std::string_view path;
    std::string_view bytes;
};

// Every file of the tree, in path order.
std::span<const EmbeddedFile> embeddedFiles();
// The bytes of the file at `path`, or nothing when the tree has no such file.
std::optional<std::string_view> embeddedFile(std::string_view path);

// The template at `path` with every occurrence of each placeholder replaced by its value (replacements
// are not searched again); a binary file (one holding a NUL byte) comes back unchanged. Nothing when
// the tree has no such file.
std::optional<std::string> fillTemplate(std::string_view path, const std::map<std::string, std::string>& placeholders);

// Writes the filled template as the output file `target`. A template the tree does not hold is skipped
// without a word (false); a write that fails is the build's error, as for every output file.
bool copyTemplate(const ContextPtr& context, std::string_view path,
                  const std::map<std::string, std::string>& placeholders, const std::string& target);

}  // namespace voxc
