// Reverting a commit (with local work stashed around it) and resetting the branch.
#include "git/git_commands.h"
#include "git/recovery.h"
#include "git/repo.h"
#include "platform/processes.h"
#include "platform/text.h"

namespace vx::git {

namespace {

constexpr const char* kStashMessage = "auto-stash before revert";

// The library's pop, in its two steps, so that a test can end the process between them.
void pop_stash(git_repository* repo) {
    git_stash_apply_options options;
    git_stash_apply_options_init(&options, GIT_STASH_APPLY_OPTIONS_VERSION);
    if (int rc = git_stash_apply(repo, 0, &options); rc < 0) {
        take_last_error(rc);
        return;
    }
    revert_step("stash applied");
    if (int rc = git_stash_drop(repo, 0); rc < 0) take_last_error(rc);
}

}  // namespace

Result<std::string> git_revert_commit(std::string_view path, std::string_view commit_id) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    git_repository* r = repo->get();
    std::string message;
    {
        auto commit = lookup_commit(r, commit_id);
        if (!commit) return std::move(commit).take_error();
        message = std::string(trim_white_space(utf8_or_empty(git_commit_message(commit->get()))));
    }
    SignaturePtr signature;
    if (int rc = git_signature_default(out(signature), r); rc < 0) return lib_error(rc);

    // Recorded before the user's work moves into the stash, so that a revert killed from here on is finished or
    // taken back by the next Git command (recovery.h); the stash's time tells its stash apart before it is named.
    OperationRecord record(r, kRevertRecord);
    RevertJournal journal{
        process_text(this_process()), {}, {}, {}, static_cast<std::uint64_t>(signature->when.time), {}};
    if (git_oid id; git_reference_name_to_id(&id, r, "HEAD") == 0) journal.head = object_id_to_string(id);
    else git_error_clear();
    if (git_oid id; git_reference_name_to_id(&id, r, "refs/stash") == 0) journal.stash_before = object_id_to_string(id);
    else git_error_clear();
    {
        auto commit = lookup_commit(r, commit_id);
        if (!commit) return std::move(commit).take_error();
        journal.commit = object_id_to_string(*git_commit_id(commit->get()));
    }
    if (Status s = record.write(journal); !s) return prefixed(text::kRecordFailed, s.error());
    revert_step("recorded");

    git_oid stash_id;
    const bool stashed = [&] {
        int rc = git_stash_save(&stash_id, r, signature.get(), kStashMessage, GIT_STASH_DEFAULT);
        if (rc < 0) take_last_error(rc);
        return rc >= 0;
    }();
    if (stashed) {
        revert_step("stash saved");
        journal.stash = object_id_to_string(stash_id);
        if (Status s = record.write(journal); !s) {
            pop_stash(r);
            return prefixed(text::kRecordFailed, s.error());
        }
        revert_step("stashed");
    }

    auto commit = lookup_commit(r, commit_id);
    if (!commit) return std::move(commit).take_error();
    if (int rc = git_revert(r, commit->get(), nullptr); rc < 0) {
        Error failed = lib_error(rc);
        if (stashed) pop_stash(r);
        return failed;
    }
    revert_step("reverted");

    // From here a failure leaves the reverted changes (conflicts included) in place and the stash saved.
    auto index = repo_index(r);
    if (!index) return std::move(index).take_error();
    git_oid tree_id;
    if (int rc = git_index_write_tree(&tree_id, index->get()); rc < 0) return lib_error(rc);
    TreePtr tree;
    if (int rc = git_tree_lookup(out(tree), r, &tree_id); rc < 0) return lib_error(rc);
    auto head = head_commit(r);
    if (!head) return std::move(head).take_error();
    const ::git_commit* parents[] = {head->get()};
    const std::string text = "Revert \"" + message + "\"";
    git_oid id;
    if (int rc = git_commit_create(&id, r, "HEAD", signature.get(), signature.get(), nullptr, text.c_str(), tree.get(),
                                   1, parents);
        rc < 0)
        return lib_error(rc);
    revert_step("committed");

    if (int rc = git_repository_state_cleanup(r); rc < 0) take_last_error(rc);
    if (stashed) pop_stash(r);
    revert_step("popped");
    return object_id_to_string(id).substr(0, 7);
}

Status git_reset_to_commit(std::string_view path, std::string_view commit_id, std::string_view mode) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    auto commit = lookup_commit(repo->get(), commit_id);
    if (!commit) return std::move(commit).take_error();
    const git_reset_t kind = mode == "soft" ? GIT_RESET_SOFT : mode == "hard" ? GIT_RESET_HARD : GIT_RESET_MIXED;
    // A hard reset writes the files in place: killed on the way, it is done again by the next command.
    OperationRecord record(repo->get(), kWorktreeRecord);
    if (kind == GIT_RESET_HARD) {
        if (Status s = record.write(worktree_journal(repo->get(), "reset", *git_commit_id(commit->get()), "")); !s)
            return prefixed(text::kRecordFailed, s.error());
    }
    git_checkout_options options;
    git_checkout_options_init(&options, GIT_CHECKOUT_OPTIONS_VERSION);
    options.checkout_strategy = GIT_CHECKOUT_FORCE;
    options.progress_cb = halfway_step;
    if (int rc = git_reset(repo->get(), reinterpret_cast<git_object*>(commit->get()), kind, &options); rc < 0)
        return lib_error(rc);
    return {};
}

}  // namespace vx::git
