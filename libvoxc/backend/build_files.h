#pragma once
// Reading and writing the files of a build. Output files are written whole or not at all: the bytes go
// to a file beside the target, which then replaces it, so a failed write never leaves half a file.
#include <optional>
#include <string>
#include <string_view>

#include "util/context.h"

namespace voxc {

// The file's whole content, or nothing when it cannot be read.
std::optional<std::string> readFileBytes(const std::string& path);

// Makes the folder with its missing parents. Answers why it failed, or the empty text.
std::string makeFolder(const std::string& folder);

// Writes `bytes` as the file at `path`, making its missing parent folders and replacing an old file.
// Answers why it failed, or the empty text.
std::string replaceFile(const std::string& path, std::string_view bytes);

// The same for the output of a build: a failure is an error diagnostic of the context, so the build
// fails rather than answering success without its output.
bool makeOutputFolder(const ContextPtr& context, const std::string& folder);
bool writeOutputFile(const ContextPtr& context, const std::string& path, std::string_view bytes);

}  // namespace voxc
