// Branches and remotes of the local repository.
#include "git/git_commands.h"
#include "git/recovery.h"
#include "git/repo.h"
#include "platform/text.h"

namespace vx::git {

namespace {

// A branch's short name; empty text when the library's name is not UTF-8.
Result<std::string> branch_name(git_reference* ref) {
    // The name belongs to the library and lives as long as the reference, so it is turned into
    // text of its own before returning.
    const char* name = nullptr;
    if (int rc = git_branch_name(&name, ref); rc < 0) return lib_error(rc);
    return utf8_or_empty(name);
}

// Having no upstream is an ordinary state for a branch, so a failed lookup gives an empty result
// and does not fail the whole listing. An upstream name that is not UTF-8 is dropped the same way.
std::optional<std::string> upstream_name(git_reference* branch) {
    ReferencePtr upstream;
    if (int rc = git_branch_upstream(out(upstream), branch); rc < 0) {
        take_last_error(rc);
        return std::nullopt;
    }
    const char* name = nullptr;
    if (int rc = git_branch_name(&name, upstream.get()); rc < 0) {
        take_last_error(rc);
        return std::nullopt;
    }
    if (!name || !is_valid_utf8(name)) return std::nullopt;
    return std::string(name);
}

// Calls `each` for every branch of one kind, in the library's order; stops at the first failure.
template <class F>
Status for_each_branch(git_repository* repo, git_branch_t kind, F&& each) {
    BranchIteratorPtr it;
    if (int rc = git_branch_iterator_new(out(it), repo, kind); rc < 0) return lib_error(rc);
    for (;;) {
        // Declared inside the loop, so each reference is freed once its callback returns; a
        // callback must copy what it wants to keep.
        ReferencePtr ref;
        git_branch_t type;
        int rc = git_branch_next(out(ref), &type, it.get());
        // The end of the iteration is a negative code too, so it has to be tested before the
        // general failure check.
        if (rc == GIT_ITEROVER) {
            git_error_clear();
            return {};
        }
        if (rc < 0) return lib_error(rc);
        auto name = branch_name(ref.get());
        if (!name) return std::move(name).take_error();
        each(ref.get(), std::move(name.value()));
    }
}

}  // namespace

// Local branches come first, then remote ones, each group in the library's order. A failure in
// either pass drops the whole list.
Result<std::vector<BranchInfo>> git_branches(std::string_view path) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    const std::optional<std::string> current = head_shorthand(repo->get());

    std::vector<BranchInfo> branches;
    Status local = for_each_branch(repo->get(), GIT_BRANCH_LOCAL, [&](git_reference* ref, std::string name) {
        // Compared before the name is moved into the new entry; after the move its text could no
        // longer be relied on.
        const bool is_current = current && *current == name;
        branches.push_back(BranchInfo{std::move(name), is_current, false, upstream_name(ref)});
    });
    if (!local) return std::move(local).take_error();
    Status remote = for_each_branch(repo->get(), GIT_BRANCH_REMOTE, [&](git_reference*, std::string name) {
        if (name.find("/HEAD") != std::string::npos) return;  // a remote's symbolic HEAD, not a branch
        branches.push_back(BranchInfo{std::move(name), false, true, std::nullopt});
    });
    if (!remote) return std::move(remote).take_error();
    return branches;
}

Status git_create_branch(std::string_view path, std::string_view branch_name) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    auto commit = head_commit(repo->get());
    if (!commit) return std::move(commit).take_error();
    // The library wants NUL-terminated text, which a string_view does not promise.
    const std::string name(branch_name);
    ReferencePtr created;
    // The final 0 means no overwriting: a name already in use is an error and the existing branch
    // stays where it was. The new branch is not checked out.
    if (int rc = git_branch_create(out(created), repo->get(), name.c_str(), commit->get(), 0); rc < 0)
        return lib_error(text::kCreateBranch, rc);
    return {};
}

// The lookup covers local branches alone, so a remote-tracking name such as origin/main is
// reported as not found. Nothing here asks whether the branch was merged; the library itself
// refuses to delete the branch HEAD is on.
Status git_delete_branch(std::string_view path, std::string_view branch_name) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    const std::string name(branch_name);
    ReferencePtr branch;
    if (int rc = git_branch_lookup(out(branch), repo->get(), name.c_str(), GIT_BRANCH_LOCAL); rc < 0)
        return lib_error(text::branch_not_found(branch_name), rc);
    if (int rc = git_branch_delete(branch.get()); rc < 0) return lib_error(rc);
    return {};
}

// Accepts whatever revision syntax the library resolves, not just branch names. A local branch
// becomes the current one; a plain commit id or an expression such as HEAD~1 yields no reference,
// and HEAD is then detached at that object.
Status git_checkout_branch(std::string_view path, std::string_view branch_name) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    const std::string revision(branch_name);
    ObjectPtr target;
    ReferencePtr ref;
    if (int rc = git_revparse_ext(out(target), out(ref), repo->get(), revision.c_str()); rc < 0)
        return lib_error(text::branch_not_found(branch_name), rc);
    // The library writes the files in place: killed on the way, the checkout is finished by the next command.
    ObjectPtr target_commit;
    // An annotated tag is followed to its commit here. A revision that leads to no commit fails at
    // this point, before the record is written or a file is touched.
    if (int rc = git_object_peel(out(target_commit), target.get(), GIT_OBJECT_COMMIT); rc < 0) return lib_error(rc);
    OperationRecord record(repo->get(), kWorktreeRecord);
    // The record must be on disk before the first file changes, so a failed write stops the
    // checkout. An empty reference name in it stands for the detached case.
    if (Status s = record.write(worktree_journal(repo->get(), "checkout", *git_object_id(target_commit.get()),
                                                 ref ? git_reference_name(ref.get()) : ""));
        !s)
        return prefixed(text::kRecordFailed, s.error());
    git_checkout_options options;
    git_checkout_options_init(&options, GIT_CHECKOUT_OPTIONS_VERSION);
    options.progress_cb = halfway_step;
    // Files first, HEAD second: when the checkout fails, HEAD still names the old branch.
    if (int rc = git_checkout_tree(repo->get(), target.get(), &options); rc < 0) return lib_error(rc);
    int rc = ref ? git_repository_set_head(repo->get(), git_reference_name(ref.get()))
                 : git_repository_set_head_detached(repo->get(), git_object_id(target.get()));
    if (rc < 0) return lib_error(rc);
    return {};
}

// Gives the remotes that can be read: one with a name that is not UTF-8, or whose lookup fails, is
// left out without failing the call.
Result<std::vector<RemoteInfo>> git_list_remotes(std::string_view path) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    LibraryStrArray list;
    if (int rc = git_remote_list(&list.array, repo->get()); rc < 0) return lib_error(rc);
    const git_strarray& names = list.array;
    std::vector<RemoteInfo> remotes;
    for (std::size_t i = 0; i < names.count; ++i) {
        if (!is_valid_utf8(names.strings[i])) continue;
        RemotePtr remote;
        if (int rc = git_remote_lookup(out(remote), repo->get(), names.strings[i]); rc < 0) {
            take_last_error(rc);
            continue;
        }
        remotes.push_back(RemoteInfo{names.strings[i], utf8_or_empty(git_remote_url(remote.get()))});
    }
    return remotes;
}

Status git_add_remote(std::string_view path, std::string_view name, std::string_view url) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    const std::string n(name), u(url);
    RemotePtr remote;
    // Writes the remote into the repository's configuration and contacts no server; a name already
    // taken is an error.
    if (int rc = git_remote_create(out(remote), repo->get(), n.c_str(), u.c_str()); rc < 0)
        return lib_error(text::kAddRemote, rc);
    return {};
}

Status git_remove_remote(std::string_view path, std::string_view name) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    const std::string n(name);
    // Besides the configuration entries, the library also removes the remote-tracking branches of
    // this remote.
    if (int rc = git_remote_delete(repo->get(), n.c_str()); rc < 0) return lib_error(text::kRemoveRemote, rc);
    return {};
}

}  // namespace vx::git
