// Staging, unstaging, discarding and committing.
#include <filesystem>
#include <system_error>

#include "git/git_commands.h"
#include "git/repo.h"
#include "platform/files.h"

namespace vx::git {

namespace {

namespace fs = std::filesystem;

// Used only when the configuration names no user; a domain reserved for examples, never a real mailbox.
constexpr const char* kFallbackName = "User";
constexpr const char* kFallbackEmail = "user@example.com";

Status write_index(git_index* index) {
    if (int rc = git_index_write(index); rc < 0) return lib_error(rc);
    return {};
}

// A folder that holds its own repository (or a worktree's ".git" file) belongs to that repository.
bool holds_repository(const fs::path& dir) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(dir / ".git", ec));
}

}  // namespace

// One call covers new, changed and deleted files: what is on disk decides whether the entry is
// added or removed. Staging "a.txt" after it was deleted stages the deletion.
Status git_stage(std::string_view path, std::string_view file_path) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    auto index = repo_index(repo->get());
    if (!index) return std::move(index).take_error();
    const char* workdir = git_repository_workdir(repo->get());
    if (!workdir) return error(std::string(text::kNoWorkdir));

    // A link counts as present even when its target is missing: it is the link that gets staged.
    std::error_code ec;
    const bool on_disk = fs::exists(fs::symlink_status(fs::path(workdir) / fs::path(file_path), ec));
    auto entry = index_path(file_path);
    if (!entry) return std::move(entry).take_error();
    // Adding by path also takes a file that the ignore rules match, and either call drops the
    // path's conflict entries, so staging a conflicted file marks it resolved.
    int rc = on_disk ? git_index_add_bypath(index->get(), entry->c_str())
                     : git_index_remove_bypath(index->get(), entry->c_str());
    if (rc < 0) return lib_error(rc);
    return write_index(index->get());
}

Status git_unstage(std::string_view path, std::string_view file_path) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    // HEAD supplies the entries to go back to, so before the first commit this fails;
    // git_unstage_all handles that case itself.
    auto commit = head_commit(repo->get());
    if (!commit) return std::move(commit).take_error();
    auto paths = path_list({file_path});
    if (!paths) return std::move(paths).take_error();
    StrArray pathspec(std::move(paths.value()));
    // The path's entry is copied back from HEAD's tree, or removed when HEAD has none, and the
    // library writes the index itself; the working file is not touched.
    if (int rc = git_reset_default(repo->get(), reinterpret_cast<git_object*>(commit->get()), pathspec.get()); rc < 0)
        return lib_error(rc);
    return {};
}

Status git_stage_all(std::string_view path) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    auto index = repo_index(repo->get());
    if (!index) return std::move(index).take_error();
    StrArray everything({"*"});
    // An interrupted save's temporary file is never staged along, unless it is tracked already.
    const git_index_matched_path_cb skip_write_temps = [](const char* file, const char*, void* idx) {
        return is_write_temp(file) && !git_index_get_bypath(static_cast<git_index*>(idx), file, 0) ? 1 : 0;
    };
    // This also stages deletions of tracked files, and leaves out untracked ones that are ignored.
    // The result is in memory only until write_index.
    if (int rc =
            git_index_add_all(index->get(), everything.get(), GIT_INDEX_ADD_DEFAULT, skip_write_temps, index->get());
        rc < 0)
        return lib_error(rc);
    return write_index(index->get());
}

Status git_unstage_all(std::string_view path) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    ReferencePtr head;
    if (int rc = git_repository_head(out(head), repo->get()); rc < 0) {
        if (rc != GIT_EUNBORNBRANCH) return lib_error(rc);
        take_last_error(rc);
        // No commit yet: unstaging everything means an empty index.
        auto index = repo_index(repo->get());
        if (!index) return std::move(index).take_error();
        if (int clear = git_index_clear(index->get()); clear < 0) return lib_error(clear);
        return write_index(index->get());
    }
    ObjectPtr commit;
    if (int rc = git_reference_peel(out(commit), head.get(), GIT_OBJECT_COMMIT); rc < 0) return lib_error(rc);
    if (int rc = git_reset(repo->get(), commit.get(), GIT_RESET_MIXED, nullptr); rc < 0) return lib_error(rc);
    return {};
}

// Restores both sides from HEAD: the index entry is overwritten along with the file, so staged
// changes to it are lost too.
Status git_discard_file(std::string_view path, std::string_view file_path) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    auto paths = path_list({file_path});
    if (!paths) return std::move(paths).take_error();
    StrArray only(std::move(paths.value()));
    git_checkout_options options;
    git_checkout_options_init(&options, GIT_CHECKOUT_OPTIONS_VERSION);
    // The path is a file name, not a pattern: "a[1].txt" must not also restore "a1.txt".
    options.checkout_strategy = GIT_CHECKOUT_FORCE | GIT_CHECKOUT_DISABLE_PATHSPEC_MATCH;
    options.paths = *only.get();
    if (int rc = git_checkout_head(repo->get(), &options); rc < 0) return lib_error(rc);
    return {};
}

// Works in two passes, since a forced checkout restores tracked files but leaves untracked ones:
// the status is taken after it and lists those still to be deleted.
Status git_discard_all(std::string_view path) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    git_checkout_options options;
    git_checkout_options_init(&options, GIT_CHECKOUT_OPTIONS_VERSION);
    options.checkout_strategy = GIT_CHECKOUT_FORCE;
    if (int rc = git_checkout_head(repo->get(), &options); rc < 0) return lib_error(rc);

    StatusListPtr list;
    if (int rc = git_status_list_new(out(list), repo->get(), nullptr); rc < 0) return lib_error(rc);
    const char* workdir = git_repository_workdir(repo->get());
    if (!workdir) return {};
    const std::size_t n = git_status_list_entrycount(list.get());
    for (std::size_t i = 0; i < n; ++i) {
        const git_status_entry* e = git_status_byindex(list.get(), i);
        // Default options list ignored files too, but with a flag of their own, so this test keeps
        // them from being deleted.
        if (!e || !(e->status & GIT_STATUS_WT_NEW) || !e->index_to_workdir) continue;
        const char* rel = e->index_to_workdir->old_file.path;
        if (!rel) continue;
        const fs::path target = fs::path(workdir) / rel;
        std::error_code ec;
        // New folders are listed file by file, while a nested repository comes as one folder
        // entry. The link itself is examined, so a link to a folder goes to the other branch and
        // its target survives.
        if (fs::is_directory(fs::symlink_status(target, ec))) {
            // An untracked nested repository carries its own history; discarding here must not erase it.
            if (holds_repository(target)) continue;
            fs::remove_all(target, ec);
        } else {
            fs::remove(target, ec);
        }
    }
    return {};
}

Result<std::string> git_commit(std::string_view path, std::string_view message) {
    auto repo = open_repo(path);
    if (!repo) return std::move(repo).take_error();
    auto index = repo_index(repo->get());
    if (!index) return std::move(index).take_error();
    git_oid tree_id;
    // The tree comes from the index alone, so unstaged edits stay out, and an index with conflicts
    // cannot be written as a tree and ends the commit here.
    if (int rc = git_index_write_tree(&tree_id, index->get()); rc < 0) return lib_error(rc);
    TreePtr tree;
    if (int rc = git_tree_lookup(out(tree), repo->get(), &tree_id); rc < 0) return lib_error(rc);

    SignaturePtr signature;
    if (int rc = git_signature_default(out(signature), repo->get()); rc < 0) {
        take_last_error(rc);
        if (int now = git_signature_now(out(signature), kFallbackName, kFallbackEmail); now < 0) return lib_error(now);
    }

    CommitPtr parent;
    // Before the first commit head_commit fails and the parent stays null; the count passed below
    // is then 0, which makes a root commit. With a parent, the library refuses the commit unless
    // that parent is still the branch's tip.
    if (auto head = head_commit(repo->get())) parent = std::move(head.value());
    const ::git_commit* parents[] = {parent.get()};

    const std::string text(message);
    git_oid id;
    if (int rc = git_commit_create(&id, repo->get(), "HEAD", signature.get(), signature.get(), nullptr, text.c_str(),
                                   tree.get(), parent ? 1 : 0, parents);
        rc < 0)
        return lib_error(rc);
    // Seven digits are for display: lookup_commit would pad them with 33 zeros instead of finding
    // this commit.
    return object_id_to_string(id).substr(0, 7);
}

}  // namespace vx::git
