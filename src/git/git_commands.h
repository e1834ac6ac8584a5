// The Git commands the page calls: each receives the project folder, opens the repository that contains
// it afresh, and returns its result or one error text. Nothing is kept between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "record.h"
#include "result.h"

namespace vx::git {

struct RepoInfo {
    bool is_repo = false;
    std::optional<std::string> branch;
    std::uint32_t ahead = 0;
    std::uint32_t behind = 0;
};

struct FileStatus {
    std::string path;
    std::string status;  // "added", "modified", "deleted", "untracked", "conflicted"
    bool staged = false;
    std::optional<std::string> old_path;
    std::uint32_t additions = 0;
    std::uint32_t deletions = 0;
};

// Repository access
Status git_init(std::string_view path);

// Summary and working-tree status
RepoInfo git_repo_info(std::string_view path);
Result<std::vector<FileStatus>> git_status(std::string_view path);

// Staging, discarding and committing
Status git_stage(std::string_view path, std::string_view file_path);
Status git_unstage(std::string_view path, std::string_view file_path);
Status git_stage_all(std::string_view path);
Status git_unstage_all(std::string_view path);
Status git_discard_file(std::string_view path, std::string_view file_path);
Status git_discard_all(std::string_view path);
Result<std::string> git_commit(std::string_view path, std::string_view message);

}  // namespace vx::git

template <>
struct vx::Record<vx::git::RepoInfo> {
    using T = vx::git::RepoInfo;
    static constexpr std::string_view name = "RepoInfo";
    static constexpr auto fields = std::make_tuple(vx::field("is_repo", &T::is_repo), vx::field("branch", &T::branch),
                                                   vx::field("ahead", &T::ahead), vx::field("behind", &T::behind));
};

template <>
struct vx::Record<vx::git::FileStatus> {
    using T = vx::git::FileStatus;
    static constexpr std::string_view name = "FileStatus";
    static constexpr auto fields =
        std::make_tuple(vx::field("path", &T::path), vx::field("status", &T::status), vx::field("staged", &T::staged),
                        vx::field("old_path", &T::old_path), vx::field("additions", &T::additions),
                        vx::field("deletions", &T::deletions));
};
