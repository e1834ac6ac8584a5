// The repository summary and the working-tree status with per-file line counts.
#include <algorithm>
#include <string>
#include <vector>

#include "git/ahead_behind.h"
#include "git/change_lines.h"
#include "git/git_commands.h"
#include "git/index_refresh.h"
#include "git/repo.h"
#include "git/worktree_files.h"
#include "platform/files.h"
#include "platform/text.h"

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

// Tracked, untracked (recursing into new folders) and staged changes; ignored files left out.
int status_list(StatusListPtr& list, git_repository* repo, bool update_index) {
    git_status_options options;
    git_status_options_init(&options, GIT_STATUS_OPTIONS_VERSION);
    options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
    options.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS;
    if (update_index) options.flags |= GIT_STATUS_OPT_UPDATE_INDEX;
    return git_status_list_new(out(list), repo, &options);
}

// The project path without its last `depth` folders, or nothing when the path holds "." or ".." steps (cutting
// those lexically could name another folder).
std::optional<std::string> parent_spelling(std::string_view project, std::size_t depth) {
    std::string spelled(project);
    while (spelled.size() > 1 && spelled.back() == '/') spelled.pop_back();
    for (std::size_t from = 0; from < spelled.size();) {
        const std::size_t end = std::min(spelled.find('/', from), spelled.size());
        const std::string_view step = std::string_view(spelled).substr(from, end - from);
        if (step == "." || step == "..") return std::nullopt;
        from = end + 1;
    }
    for (; depth > 0; --depth) {
        const std::size_t slash = spelled.rfind('/');
        if (slash == std::string::npos) return std::nullopt;
        spelled.erase(slash == 0 ? 1 : slash);
    }
    return spelled;
}

// The library names the working folder by its canonical path. Where the project path reaches the project
// through a link, the page could not tell which of its files a Git path names, so the root is spelled the way
// the project path spells it whenever both name the same folder.
std::optional<std::string> working_root(git_repository* repo, std::string_view project) {
    const char* workdir = git_repository_workdir(repo);
    if (!workdir || !is_valid_utf8(workdir)) return std::nullopt;
    std::string root(workdir);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    const auto real_root = canonical_path(root);
    const auto real_project = canonical_path(std::string(project));
    if (!real_root || !real_project || !is_within(*real_root, *real_project)) return root;
    std::size_t depth = 0;
    const std::string_view below = std::string_view(*real_project).substr(real_root->size());
    for (std::size_t i = 0; i < below.size(); ++i)
        if (below[i] != '/' && (i == 0 || below[i - 1] == '/')) ++depth;
    const auto spelled = parent_spelling(project, depth);
    if (spelled && canonical_path(*spelled) == real_root) return spelled;
    return root;
}

// `path` as the library has it: bytes that are not UTF-8 would make the whole reply unreadable.
FileStatus record(const std::string& path, const char* status, bool staged, LineCount counts = {0, 0}) {
    if (!is_valid_utf8(path))
        return FileStatus{utf8_lossy(path), status, staged, std::nullopt, counts.first, counts.second, true};
    return FileStatus{path, status, staged, std::nullopt, counts.first, counts.second, std::nullopt};
}

}  // namespace

RepoInfo git_repo_info(std::string_view path) {
    auto repo = discover_and_open(path);
    if (!repo) return RepoInfo{};
    RepoInfo info;
    info.is_repo = true;
    info.branch = head_shorthand(repo->get());
    std::tie(info.ahead, info.behind) = ahead_behind_origin(repo->get());
    info.root = working_root(repo->get(), path);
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

    bool contents_plain = false;
    if (IndexPtr index; git_repository_index(out(index), repo->get()) >= 0)
        contents_plain = !contents_may_be_filtered(repo->get(), index.get());
    else git_error_clear();
    ChangeLines lines(repo->get(), contents_plain);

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
        if (flags & GIT_STATUS_INDEX_NEW) records.push_back(record(file, "added", true, lines.staged(*e, file)));
        else if (flags & (GIT_STATUS_INDEX_MODIFIED | GIT_STATUS_INDEX_TYPECHANGE))
            records.push_back(record(file, "modified", true, lines.staged(*e, file)));
        else if (flags & GIT_STATUS_INDEX_DELETED)
            records.push_back(record(file, "deleted", true, lines.staged(*e, file)));

        if (flags & GIT_STATUS_WT_NEW) records.push_back(record(file, "untracked", false));
        else if (flags & (GIT_STATUS_WT_MODIFIED | GIT_STATUS_WT_TYPECHANGE))
            records.push_back(record(file, "modified", false, lines.working(*e, file)));
        else if (flags & GIT_STATUS_WT_DELETED)
            records.push_back(record(file, "deleted", false, lines.working(*e, file)));

        if (flags & GIT_STATUS_CONFLICTED) records.push_back(record(file, "conflicted", false));
    }
    refresh.publish();
    return records;
}

}  // namespace vx::git
