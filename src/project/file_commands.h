// File and folder commands: plain blocking functions on whatever path they are given.
#pragma once

#include <string>

#include "lib/result.h"

namespace vx::project {

Status create_file(const std::string& path);
Status create_directory(const std::string& path);
Status delete_path(const std::string& path);
Status rename_path(const std::string& old_path, const std::string& new_path);
Status copy_path(const std::string& src, const std::string& dest);
// The folder half of copy_path; merges into an existing `dest`.
Status copy_dir_recursive(const std::string& src, const std::string& dest);
Result<std::string> read_file_content(const std::string& path);
Status write_file_content(const std::string& path, const std::string& content);
// The last normal component of `path` ("/" and "\" both separate), or `path` itself when it has none.
std::string get_project_name(const std::string& path);

}  // namespace vx::project
