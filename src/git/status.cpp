// The repository summary and the working-tree status with per-file line counts.
#include <string>
#include <unordered_map>
#include <vector>

#include "git/ahead_behind.h"
#include "git/git_commands.h"
#include "git/index_refresh.h"
#include "git/repo.h"
#include "platform/files.h"

namespace vx::git {

namespace {

// Commits between HEAD and "refs/remotes/origin/<branch>", as last fetched; 0 and 0 whenever a step fails.
std::pair<std::uint32_t, std::uint32_t> ahead_behind_origin(git_repository* repo) {
    ReferencePtr head;
    if (int rc = git_repository_head(out(head), repo); rc < 0) {
        take_last_error(rc);
        return {0, 0};
    }
    const git_oid* local = git_reference_target(head.get());
    const char* shorthand = git_reference_shorthand(head.get());
    if (!local || !shorthand) return {0, 0};
    const std::string upstream_name = std::string("refs/remotes/origin/") + shorthand;
    ReferencePtr upstream;
    if (int rc = git_reference_lookup(out(upstream), repo, upstream_name.c_str()); rc < 0) {
        take_last_error(rc);
        return {0, 0};
    }
    const git_oid* remote = git_reference_target(upstream.get());
    if (!remote) return {0, 0};
    return count_ahead_behind(repo, *local, *remote).value_or(std::pair<std::uint32_t, std::uint32_t>{0, 0});
}

// Finds the line counts of a path in one diff. The deltas of each new-file path are indexed once, so a
// status with many changed files does not rescan the whole diff per record.
class LineCounts {
public:
    explicit LineCounts(DiffPtr diff) : diff_(std::move(diff)) {
        if (!diff_) return;
        const std::size_t n = git_diff_num_deltas(diff_.get());
        by_path_.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const git_diff_delta* d = git_diff_get_delta(diff_.get(), i);
            if (d && d->new_file.path) by_path_[d->new_file.path].push_back(i);
        }
    }

    // The counts of every delta of the path added up: a path has one delta, except a file whose type changed
    // (a file replaced by a link), which the library splits into the old file's removal and the new one's
    // addition, and which the git program counts the same way.
    std::pair<std::uint32_t, std::uint32_t> of(const std::string& path) const {
        auto it = by_path_.find(path);
        if (it == by_path_.end()) return {0, 0};
        std::uint32_t additions = 0, deletions = 0;
        for (std::size_t i : it->second) {
            PatchPtr patch;
            if (int rc = git_patch_from_diff(out(patch), diff_.get(), i); rc < 0) {
                take_last_error(rc);
                continue;
            }
            if (!patch) continue;
            std::size_t context = 0, added = 0, deleted = 0;
            if (int rc = git_patch_line_stats(&context, &added, &deleted, patch.get()); rc < 0) {
                take_last_error(rc);
                return {0, 0};
            }
            additions += static_cast<std::uint32_t>(added);
            deletions += static_cast<std::uint32_t>(deleted);
        }
        return {additions, deletions};
    }

private:
    DiffPtr diff_;
    std::unordered_map<std::string, std::vector<std::size_t>> by_path_;
};

DiffPtr staged_diff(git_repository* repo) {
    TreePtr baseline;
    {
        ReferencePtr head;
        ObjectPtr tree;
        int rc = git_repository_head(out(head), repo);
        if (rc >= 0) rc = git_reference_peel(out(tree), head.get(), GIT_OBJECT_TREE);
        if (rc < 0) take_last_error(rc);
        else baseline.reset(reinterpret_cast<git_tree*>(tree.release()));
    }
    DiffPtr diff;
    if (int rc = git_diff_tree_to_index(out(diff), repo, baseline.get(), nullptr, nullptr); rc < 0) {
        take_last_error(rc);
        return nullptr;
    }
    return diff;
}

DiffPtr working_diff(git_repository* repo) {
    DiffPtr diff;
    if (int rc = git_diff_index_to_workdir(out(diff), repo, nullptr, nullptr); rc < 0) {
        take_last_error(rc);
        return nullptr;
    }
    return diff;
}

// Tracked, untracked (recursing into new folders) and staged changes; ignored files left out.
int status_list(StatusListPtr& list, git_repository* repo, bool update_index) {
    git_status_options options;
    git_status_options_init(&options, GIT_STATUS_OPTIONS_VERSION);
    options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
    options.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS;
    if (update_index) options.flags |= GIT_STATUS_OPT_UPDATE_INDEX;
    return git_status_list_new(out(list), repo, &options);
}

FileStatus record(const std::string& path, const char* status, bool staged,
                  std::pair<std::uint32_t, std::uint32_t> counts = {0, 0}) {
    return FileStatus{path, status, staged, std::nullopt, counts.first, counts.second};
}

}  // namespace

RepoInfo git_repo_info(std::string_view path) {
    auto repo = discover_and_open(path);
    if (!repo) return RepoInfo{};
    RepoInfo info;
    info.is_repo = true;
    info.branch = head_shorthand(repo->get());
    std::tie(info.ahead, info.behind) = ahead_behind_origin(repo->get());
    return info;
}

Result<std::vector<FileStatus>> git_status(std::string_view path) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();

    // Stat data the status refreshes is written back, so that after a checkout or a build that touched
    // files only the first status reads their contents.
    IndexRefresh refresh(repo->get());
    StatusListPtr list;
    int rc = status_list(list, repo->get(), refresh.active());
    if (rc < 0 && refresh.active()) {
        take_last_error(rc);  // writing the private copy failed (a full disk): the status itself can still be had
        rc = status_list(list, repo->get(), false);
    }
    if (rc < 0) return lib_error(rc);

    const LineCounts staged(staged_diff(repo->get()));
    const LineCounts working(working_diff(repo->get()));

    std::vector<FileStatus> records;
    const std::size_t n = git_status_list_entrycount(list.get());
    for (std::size_t i = 0; i < n; ++i) {
        const git_status_entry* e = git_status_byindex(list.get(), i);
        if (!e) continue;
        const unsigned flags = e->status;
        std::string file;
        if (e->head_to_index && e->head_to_index->old_file.path) file = e->head_to_index->old_file.path;
        else if (e->index_to_workdir && e->index_to_workdir->old_file.path) file = e->index_to_workdir->old_file.path;

        // An interrupted save's temporary file is no change of the user's.
        if (flags == GIT_STATUS_WT_NEW && is_write_temp(file)) continue;

        // A type change (a file replaced by a link, or back) is a modification of that side: it can be seen,
        // staged and committed like any other change.
        if (flags & GIT_STATUS_INDEX_NEW) records.push_back(record(file, "added", true, staged.of(file)));
        else if (flags & (GIT_STATUS_INDEX_MODIFIED | GIT_STATUS_INDEX_TYPECHANGE))
            records.push_back(record(file, "modified", true, staged.of(file)));
        else if (flags & GIT_STATUS_INDEX_DELETED) records.push_back(record(file, "deleted", true, staged.of(file)));

        if (flags & GIT_STATUS_WT_NEW) records.push_back(record(file, "untracked", false));
        else if (flags & (GIT_STATUS_WT_MODIFIED | GIT_STATUS_WT_TYPECHANGE))
            records.push_back(record(file, "modified", false, working.of(file)));
        else if (flags & GIT_STATUS_WT_DELETED) records.push_back(record(file, "deleted", false, working.of(file)));

        if (flags & GIT_STATUS_CONFLICTED) records.push_back(record(file, "conflicted", false));
    }
    refresh.publish();
    return records;
}

}  // namespace vx::git
