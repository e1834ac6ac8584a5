// The Git commands the page calls: each receives the project folder, opens the repository that contains
// it afresh, and returns its result or one error text. Nothing is kept between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "lib/json_writer.h"
#include "lib/record.h"
#include "lib/result.h"

namespace vx::git {

// git_repo_info returns this without a Result, so it has no error text to give: a folder without a
// repository shows as `is_repo` false.
struct RepoInfo {
    bool is_repo = false;
    std::optional<std::string> branch;
    std::uint32_t ahead = 0;
    std::uint32_t behind = 0;
    // The working folder, which Git's file paths are relative to: the project folder or one of its parents,
    // spelled as the project path was given where that names the same folder; null for no repository or a
    // bare one.
    std::optional<std::string> root;
};

// One entry of the list git_status returns.
struct FileStatus {
    std::string path;
    std::string status;  // "added", "modified", "deleted", "untracked", "conflicted"
    bool staged = false;
    std::optional<std::string> old_path;
    std::uint32_t additions = 0;
    std::uint32_t deletions = 0;
    // Set (and only then written) when the file's name is not UTF-8: `path` has U+FFFD in place of those bytes,
    // so it names no file, or another one, and the page offers no action on the record.
    std::optional<bool> inexact_path;
};

struct BranchInfo {
    std::string name;
    bool is_current = false;
    bool is_remote = false;
    // Null is kept apart from an empty name.
    std::optional<std::string> upstream;
};

struct RemoteInfo {
    std::string name;
    std::string url;
};

// One segment of a log row, leading from a column in this row to a column in the next. LaneGraph
// makes a straight one for each other lane passing by and one from the node to each parent. For a
// first row with two parents these are {0, 0, 0} and {0, 1, 1}: the first parent keeps the child's
// column and colour, the second takes new ones.
struct GraphLine {
    std::uint32_t from_col = 0;
    std::uint32_t to_col = 0;
    // LaneGraph counts colours modulo 8, so its values run from 0 to 7 and repeat after that.
    std::uint32_t color_idx = 0;
};

// One row of the log. The graph fields depend on the rows before it, as LaneGraph carries its
// lanes from commit to commit, so a row cannot be computed alone or out of order.
struct CommitInfo {
    std::string id;
    std::string short_id;
    std::string message;
    std::string author;
    std::string email;
    std::int64_t timestamp = 0;
    std::string date;
    // The order carries meaning: the graph lets the first parent continue the commit's lane and
    // treats the others as merged branches.
    std::vector<std::string> parents;
    std::uint32_t graph_col = 0;
    // Empty for a root commit when no other lane is open.
    std::vector<GraphLine> graph_lines;
    std::vector<std::string> refs;
};

// The log's reply: the JSON array of its CommitInfo rows, written while the history was walked.
struct CommitLog : JsonText {
    // A view and not a copy, so the log object must outlive its use.
    std::string_view json() const { return text; }
};

// Filled by git_commit_detail, one for each file that differs from the first parent.
struct CommitFile {
    std::string path;
    // Any change that is neither an addition nor a deletion is reported as "modified".
    std::string status;  // "added", "deleted", "modified"
    // git_commit_detail does not set this, so it is null there.
    std::optional<std::string> old_path;
    // Zero can also mean that the file's patch could not be made or counted, not just that no line
    // was added.
    std::uint32_t additions = 0;
    std::uint32_t deletions = 0;
};

struct CommitDetail {
    std::string id;
    std::string short_id;
    std::string message;
    std::string author;
    std::string email;
    // Local text of the committer's time, which can differ from when the author wrote the change,
    // for instance after a rebase.
    std::string date;
    std::vector<CommitFile> files;
};

// Context lines have both numbers, added lines only the new one and deleted lines only the old
// one.
struct DiffLine {
    std::string origin;  // "+", "-" or " "
    // Without the leading origin sign, but with the line ending when the line has one.
    std::string content;
    std::optional<std::uint32_t> old_lineno;
    std::optional<std::uint32_t> new_lineno;
};

struct DiffHunk {
    // The "@@ ... @@" line with surrounding white space trimmed. collect_line also uses it to tell
    // whether a line still belongs to the last hunk.
    std::string header;
    std::vector<DiffLine> lines;
};

struct FileDiff {
    std::string file_path;
    // Empty when the file has no text hunks, as with a binary file; the file itself is still
    // listed.
    std::vector<DiffHunk> hunks;
};

// Repository access
Status git_init(std::string_view path);

// Summary and working-tree status
RepoInfo git_repo_info(std::string_view path);
// A failure comes back as an error text, so it cannot be mistaken for an empty list.
Result<std::vector<FileStatus>> git_status(std::string_view path);

// Staging, discarding and committing
Status git_stage(std::string_view path, std::string_view file_path);
Status git_unstage(std::string_view path, std::string_view file_path);
Status git_stage_all(std::string_view path);
Status git_unstage_all(std::string_view path);
Status git_discard_file(std::string_view path, std::string_view file_path);
Status git_discard_all(std::string_view path);
Result<std::string> git_commit(std::string_view path, std::string_view message);

// Branches and remotes
Result<std::vector<BranchInfo>> git_branches(std::string_view path);
Status git_create_branch(std::string_view path, std::string_view branch_name);
Status git_delete_branch(std::string_view path, std::string_view branch_name);
Status git_checkout_branch(std::string_view path, std::string_view branch_name);
Result<std::vector<RemoteInfo>> git_list_remotes(std::string_view path);
Status git_add_remote(std::string_view path, std::string_view name, std::string_view url);
Status git_remove_remote(std::string_view path, std::string_view name);

// Push and pull through the git program
Result<std::string> git_push(std::string_view path, const std::optional<std::string>& remote,
                             const std::optional<std::string>& branch, std::optional<bool> set_upstream);
Result<std::string> git_pull(std::string_view path, const std::optional<std::string>& remote);

// History
Result<CommitLog> git_log(std::string_view path, std::optional<std::uint32_t> limit);
// Gives line counts per file but no lines; git_commit_diff supplies those for the same commit.
Result<CommitDetail> git_commit_detail(std::string_view path, std::string_view commit_id);
// A null `file_path` means all files of the commit. A given one is relative to the repository's
// root, not to `path`.
Result<std::vector<FileDiff>> git_commit_diff(std::string_view path, std::string_view commit_id,
                                              const std::optional<std::string>& file_path);
// A null `staged` counts as false, which compares the index with the working folder.
Result<std::vector<FileDiff>> git_diff(std::string_view path, const std::optional<std::string>& file_path,
                                       std::optional<bool> staged);
Result<std::string> git_revert_commit(std::string_view path, std::string_view commit_id);
Status git_reset_to_commit(std::string_view path, std::string_view commit_id, std::string_view mode);

}  // namespace vx::git

// The specialisations stand outside vx::git because C++ allows them only in a namespace that
// encloses vx::Record. They also need the complete structs above for their member pointers. Each
// pairs a written name with a member: a new struct member stays out of the record until it is
// added here, and renaming a member leaves the written name alone.
template <>
struct vx::Record<vx::git::RepoInfo> {
    using T = vx::git::RepoInfo;
    static constexpr std::string_view name = "RepoInfo";
    static constexpr auto fields =
        std::make_tuple(vx::field("is_repo", &T::is_repo), vx::field("branch", &T::branch),
                        vx::field("ahead", &T::ahead), vx::field("behind", &T::behind), vx::field("root", &T::root));
};

// `inexact_path` is the one field that disappears when absent; `old_path` uses the plain form and
// is there as null.
template <>
struct vx::Record<vx::git::FileStatus> {
    using T = vx::git::FileStatus;
    static constexpr std::string_view name = "FileStatus";
    static constexpr auto fields = std::make_tuple(
        vx::field("path", &T::path), vx::field("status", &T::status), vx::field("staged", &T::staged),
        vx::field("old_path", &T::old_path), vx::field("additions", &T::additions),
        vx::field("deletions", &T::deletions), vx::field_omitted_when_absent("inexact_path", &T::inexact_path));
};

template <>
struct vx::Record<vx::git::BranchInfo> {
    using T = vx::git::BranchInfo;
    static constexpr std::string_view name = "BranchInfo";
    static constexpr auto fields =
        std::make_tuple(vx::field("name", &T::name), vx::field("is_current", &T::is_current),
                        vx::field("is_remote", &T::is_remote), vx::field("upstream", &T::upstream));
};

template <>
struct vx::Record<vx::git::RemoteInfo> {
    using T = vx::git::RemoteInfo;
    static constexpr std::string_view name = "RemoteInfo";
    static constexpr auto fields = std::make_tuple(vx::field("name", &T::name), vx::field("url", &T::url));
};

// CommitInfo holds a list of these in `graph_lines`, so both records are needed to write a log
// row.
template <>
struct vx::Record<vx::git::GraphLine> {
    using T = vx::git::GraphLine;
    static constexpr std::string_view name = "GraphLine";
    static constexpr auto fields = std::make_tuple(vx::field("from_col", &T::from_col), vx::field("to_col", &T::to_col),
                                                   vx::field("color_idx", &T::color_idx));
};

// The written names must match what the reader of the log's rows expects, as the log is handed
// over as finished JSON text.
template <>
struct vx::Record<vx::git::CommitInfo> {
    using T = vx::git::CommitInfo;
    static constexpr std::string_view name = "CommitInfo";
    static constexpr auto fields = std::make_tuple(
        vx::field("id", &T::id), vx::field("short_id", &T::short_id), vx::field("message", &T::message),
        vx::field("author", &T::author), vx::field("email", &T::email), vx::field("timestamp", &T::timestamp),
        vx::field("date", &T::date), vx::field("parents", &T::parents), vx::field("graph_col", &T::graph_col),
        vx::field("graph_lines", &T::graph_lines), vx::field("refs", &T::refs));
};

template <>
struct vx::Record<vx::git::CommitFile> {
    using T = vx::git::CommitFile;
    static constexpr std::string_view name = "CommitFile";
    static constexpr auto fields = std::make_tuple(
        vx::field("path", &T::path), vx::field("status", &T::status), vx::field("old_path", &T::old_path),
        vx::field("additions", &T::additions), vx::field("deletions", &T::deletions));
};

// `files` nests CommitFile, whose record is defined just above.
template <>
struct vx::Record<vx::git::CommitDetail> {
    using T = vx::git::CommitDetail;
    static constexpr std::string_view name = "CommitDetail";
    static constexpr auto fields =
        std::make_tuple(vx::field("id", &T::id), vx::field("short_id", &T::short_id), vx::field("message", &T::message),
                        vx::field("author", &T::author), vx::field("email", &T::email), vx::field("date", &T::date),
                        vx::field("files", &T::files));
};

// For an added or deleted line, the number of the side it is not on is null.
template <>
struct vx::Record<vx::git::DiffLine> {
    using T = vx::git::DiffLine;
    static constexpr std::string_view name = "DiffLine";
    static constexpr auto fields =
        std::make_tuple(vx::field("origin", &T::origin), vx::field("content", &T::content),
                        vx::field("old_lineno", &T::old_lineno), vx::field("new_lineno", &T::new_lineno));
};

// Hunks nest DiffLine records and are themselves nested in FileDiff, so a diff reply is a list of
// files, each with hunks, each with lines.
template <>
struct vx::Record<vx::git::DiffHunk> {
    using T = vx::git::DiffHunk;
    static constexpr std::string_view name = "DiffHunk";
    static constexpr auto fields = std::make_tuple(vx::field("header", &T::header), vx::field("lines", &T::lines));
};

template <>
struct vx::Record<vx::git::FileDiff> {
    using T = vx::git::FileDiff;
    static constexpr std::string_view name = "FileDiff";
    static constexpr auto fields =
        std::make_tuple(vx::field("file_path", &T::file_path), vx::field("hunks", &T::hunks));
};
