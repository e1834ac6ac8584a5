// Opening the repository and preparing the texts handed to the library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/errors.h"
#include "git/handles.h"
#include "lib/result.h"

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

// HEAD peeled to its commit; the bare library error text on failure (unborn branch, for example).
Result<CommitPtr> head_commit(git_repository* repo);
Result<IndexPtr> repo_index(git_repository* repo);
// HEAD's short name ("HEAD" when detached); nothing when HEAD cannot be read or the name is not UTF-8.
std::optional<std::string> head_shorthand(git_repository* repo);

// A full 40-digit id parsed and looked up; shorter texts read as zero-padded ids.
Result<CommitPtr> lookup_commit(git_repository* repo, std::string_view commit_id);

// The fields that commit listings share: trimmed message, author, e-mail (empty when not UTF-8).
std::string utf8_or_empty(const char* text);
// The commit time as the machine's local time, "%Y-%m-%d %H:%M".
std::string local_date_text(std::int64_t seconds);

}  // namespace vx::git
