// Opening the repository and preparing the texts handed to the library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "handles.h"
#include "result.h"

namespace vx::git {

// Discovers the repository containing `path` (upwards, across file systems) and opens it. The error is
// the bare library error text; `open_repo` adds the command prefix.
Result<RepoPtr> discover_and_open(std::string_view path);

// The repository of every command that works on an existing one: "无法打开 Git 仓库: " on failure.
Result<RepoPtr> open_repo(std::string_view path);

// `path` as the library takes it: valid UTF-8 without NUL characters.
Result<std::string> library_path(std::string_view path);

// A path relative to the working directory, checked before it reaches the index, "\" turned into "/".
Result<std::string> index_path(std::string_view file_path);

// Paths for a checkout, an index reset or a diff: "\" turned into "/", read by the library as pathspecs.
Result<std::vector<std::string>> path_list(std::vector<std::string_view> paths);

}  // namespace vx::git
