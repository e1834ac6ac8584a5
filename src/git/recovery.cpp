#include "git/recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "git/errors.h"
#include "git/handles.h"
#include "lib/json_reader.h"
#include "lib/json_writer.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/text.h"

namespace vx::git {

namespace {

constexpr std::string_view kMarkPrefix = "vexorin-git-";
constexpr std::string_view kStashMessage = "auto-stash before revert";
// How long after its mark a lock can have been written by the process that made the mark.
constexpr time_t kLongestCommandSeconds = 3600;
// File times and the mark's time come from clocks of different coarseness.
constexpr time_t kClockSlackSeconds = 2;

// ---- marks of open repositories ---------------------------------------------------------------------------------

struct Marks {
    std::mutex mutex;
    std::map<std::string, int> open;                            // git folder → handles open in this process
    std::unordered_map<const git_repository*, std::string> of;  // handle → its git folder
};

Marks& marks() {
    static Marks m;
    return m;
}

std::string mark_name() { return std::string(kMarkPrefix) + std::to_string(this_process().pid); }

void log_line(const std::string& text) { std::fprintf(stderr, "vexorin-ide: %s\n", text.c_str()); }

// ---- stale locks ---------------------------------------------------------------------------------------------

struct StaleMark {
    std::string path;
    time_t written = 0;
};

std::vector<StaleMark> stale_marks(const std::string& git_dir) {
    std::vector<StaleMark> out;
    UniqueFd dir(::open(git_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return out;
    std::vector<FolderEntry> entries;
    (void)list_folder(dir.get(), entries);
    for (const FolderEntry& e : entries) {
        if (!e.name.starts_with(kMarkPrefix) || e.is_dir || e.is_link) continue;
        const std::string path = git_dir + e.name;
        auto text = read_text_file(path, 256);
        const auto writer = text ? parse_process_text(text.value()) : std::nullopt;
        if (writer && (*writer == this_process() || !has_ended(*writer))) continue;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        // A mark that cannot be read names no live writer either: it was cut short as it was written.
        out.push_back({path, st.st_mtim.tv_sec});
    }
    return out;
}

// The ".lock" files of the git folder itself and of its refs and logs folders.
void collect_locks(const std::string& folder, int depth, std::vector<std::string>& out) {
    if (depth > 12) return;
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return;
    std::vector<FolderEntry> entries;
    (void)list_folder(dir.get(), entries);
    for (const FolderEntry& e : entries) {
        if (e.is_link) continue;
        const std::string path = folder + e.name;
        if (e.is_dir) {
            if (depth > 0 || e.name == "refs" || e.name == "logs") collect_locks(path + "/", depth + 1, out);
        } else if (e.name.ends_with(".lock")) {
            out.push_back(path);
        }
    }
}

std::string without_trailing_slash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

void clear_stale_locks(git_repository* repo, const std::string& git_dir) {
    const std::vector<StaleMark> stale = stale_marks(git_dir);
    if (stale.empty()) return;
    std::vector<std::string> locks;
    collect_locks(git_dir, 0, locks);
    bool kept = false;
    std::optional<bool> git_at_work;
    for (const std::string& lock : locks) {
        struct stat st {};
        if (::lstat(lock.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const time_t written = st.st_mtim.tv_sec;
        bool ours = false;
        for (const StaleMark& m : stale)
            ours |= written + kClockSlackSeconds >= m.written && written <= m.written + kLongestCommandSeconds;
        if (!ours) continue;
        if (!git_at_work) {
            const char* workdir = git_repository_workdir(repo);
            git_at_work = git_program_works_in(without_trailing_slash(git_dir)) ||
                          (workdir && git_program_works_in(without_trailing_slash(workdir)));
        }
        if (*git_at_work || open_in_any_process(lock)) {
            kept = true;
            continue;
        }
        if (::unlink(lock.c_str()) == 0) log_line("removed " + lock + ", left by a process that was killed");
    }
    // A lock that a live program may still need is looked at again by the next command.
    if (kept) return;
    for (const StaleMark& m : stale) ::unlink(m.path.c_str());
}

// ---- the state of files ----------------------------------------------------------------------------------------

// The blob id of a working-tree file as it would be staged, or nothing when there is no such file.
std::optional<git_oid> worktree_blob(git_repository* repo, const std::string& workdir, const std::string& rel) {
    const std::string full = workdir + rel;
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0) return std::nullopt;
    git_oid id;
    if (S_ISLNK(st.st_mode)) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(full.c_str(), target, sizeof target);
        if (n < 0 || git_odb_hash(&id, target, static_cast<std::size_t>(n), GIT_OBJECT_BLOB) < 0) {
            git_error_clear();
            return git_oid{};  // something there that matches no blob
        }
        return id;
    }
    if (!S_ISREG(st.st_mode)) return git_oid{};
    if (int rc = git_repository_hashfile(&id, repo, full.c_str(), GIT_OBJECT_BLOB, rel.c_str()); rc < 0) {
        take_last_error(rc);
        return git_oid{};
    }
    return id;
}

std::optional<git_oid> tree_blob(git_tree* tree, const std::string& rel) {
    if (!tree) return std::nullopt;
    git_tree_entry* entry = nullptr;
    if (git_tree_entry_bypath(&entry, tree, rel.c_str()) < 0) {
        git_error_clear();
        return std::nullopt;
    }
    std::optional<git_oid> id;
    if (git_tree_entry_type(entry) == GIT_OBJECT_BLOB) id = *git_tree_entry_id(entry);
    git_tree_entry_free(entry);
    return id;
}

std::optional<git_oid> index_blob(git_index* index, const std::string& rel) {
    const git_index_entry* e = git_index_get_bypath(index, rel.c_str(), 0);
    if (!e) return std::nullopt;
    return e->id;
}

bool same(const std::optional<git_oid>& a, const std::optional<git_oid>& b) {
    if (!a || !b) return !a && !b;
    return git_oid_equal(&*a, &*b);
}

// Whether the working-tree file holds the beginning of one of `blobs` and no more: what the library leaves of a file
// it was writing in place when it was killed (an empty file, most often).
bool cut_short(git_repository* repo, const std::string& workdir, const std::string& rel,
               std::initializer_list<std::optional<git_oid>> blobs) {
    struct stat st {};
    if (::lstat((workdir + rel).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::string now;
    if (st.st_size > 0) {
        auto text = read_text_file(workdir + rel, kMaxReadBytes);
        if (!text) return false;
        now = std::move(text).value();
    }
    for (const auto& id : blobs) {
        if (!id) continue;
        BlobPtr blob;
        if (git_blob_lookup(out(blob), repo, &*id) < 0) {
            git_error_clear();
            continue;
        }
        const std::string_view whole(static_cast<const char*>(git_blob_rawcontent(blob.get())),
                                     static_cast<std::size_t>(git_blob_rawsize(blob.get())));
        if (now.size() < whole.size() && whole.starts_with(now)) return true;
    }
    return false;
}

// The paths a diff between two trees touches (either tree may be null: the empty tree).
std::set<std::string> changed_paths(git_repository* repo, git_tree* from, git_tree* to) {
    std::set<std::string> paths;
    DiffPtr diff;
    if (int rc = git_diff_tree_to_tree(out(diff), repo, from, to, nullptr); rc < 0) {
        take_last_error(rc);
        return paths;
    }
    const std::size_t n = git_diff_num_deltas(diff.get());
    for (std::size_t i = 0; i < n; ++i) {
        const git_diff_delta* d = git_diff_get_delta(diff.get(), i);
        if (d->old_file.path) paths.insert(d->old_file.path);
        if (d->new_file.path) paths.insert(d->new_file.path);
    }
    return paths;
}

TreePtr tree_of(const git_commit* commit) {
    TreePtr tree;
    if (commit && git_commit_tree(out(tree), commit) < 0) git_error_clear();
    return tree;
}

CommitPtr commit_by_id(git_repository* repo, const std::string& hex) {
    git_oid id;
    CommitPtr commit;
    if (hex.size() != GIT_OID_HEXSZ || git_oid_fromstr(&id, hex.c_str()) < 0 ||
        git_commit_lookup(out(commit), repo, &id) < 0) {
        git_error_clear();
        return nullptr;
    }
    return commit;
}

// Writes the files `paths` as `tree` has them, removing what it lacks.
bool write_files(git_repository* repo, git_tree* tree, const std::set<std::string>& paths, const std::string& workdir) {
    if (paths.empty()) return true;
    {
        IndexPtr index;
        if (git_repository_index(out(index), repo) < 0) return git_error_clear(), false;
        for (const std::string& p : paths)
            if (git_index_conflict_remove(index.get(), p.c_str()) < 0) git_error_clear();
        if (int rc = git_index_write(index.get()); rc < 0) return take_last_error(rc), false;
    }
    StrArray list({paths.begin(), paths.end()});
    git_checkout_options options;
    git_checkout_options_init(&options, GIT_CHECKOUT_OPTIONS_VERSION);
    options.checkout_strategy = GIT_CHECKOUT_FORCE | GIT_CHECKOUT_DISABLE_PATHSPEC_MATCH;
    options.paths = *list.get();
    if (int rc = git_checkout_tree(repo, reinterpret_cast<const git_object*>(tree), &options); rc < 0)
        return take_last_error(rc), false;
    // What the tree lacks but the checkout left behind (a file the index did not track) goes too.
    for (const std::string& p : paths)
        if (!tree_blob(tree, p)) ::unlink((workdir + p).c_str());
    return true;
}

// Sets the index entries of `paths` as `source` has them (an entry it lacks is removed).
bool reset_index(git_repository* repo, const git_commit* source, const std::set<std::string>& paths) {
    if (paths.empty()) return true;
    StrArray pathspec({paths.begin(), paths.end()});
    if (int rc = git_reset_default(repo, reinterpret_cast<const git_object*>(source), pathspec.get()); rc < 0)
        return take_last_error(rc), false;
    return true;
}

// ---- the stash list ---------------------------------------------------------------------------------------------

constexpr const char* kStashRef = "refs/stash";

// The position of `stash` in the stash list (refs/stash's log, newest first).
std::optional<std::size_t> position_in(git_reflog* list, const git_oid& stash) {
    const std::size_t n = git_reflog_entrycount(list);
    for (std::size_t i = 0; i < n; ++i)
        if (git_oid_equal(git_reflog_entry_id_new(git_reflog_entry_byindex(list, i)), &stash)) return i;
    return std::nullopt;
}

// The stash list; nothing where there is none (reading a list that does not exist would make an empty one). Answers
// false when it cannot be read.
bool read_stash_list(git_repository* repo, ReflogPtr& list) {
    list.reset();
    const int has = git_reference_has_log(repo, kStashRef);
    if (has < 0) return take_last_error(has), false;
    if (has == 0) return true;
    if (int rc = git_reflog_read(out(list), repo, kStashRef); rc < 0) return take_last_error(rc), false;
    return true;
}

std::optional<std::size_t> stash_position(git_repository* repo, const git_oid& stash) {
    ReflogPtr list;
    if (!read_stash_list(repo, list) || !list) return std::nullopt;
    return position_in(list.get(), stash);
}

// Takes the stash `ours` out of the stash list when `drop`, and points refs/stash at the newest entry of the list (no
// entry: no refs/stash) where it names `ours` or lags behind an entry of `ours`. The library writes the list before
// the reference, both as it saves a stash and as it drops one: a kill between leaves them apart, and every tool that
// pops "the newest stash" then takes a different one. The other entries, the user's own stashes, stay as they are.
// Answers whether the list is set right.
bool settle_stash_list(git_repository* repo, const git_oid& ours, bool drop) {
    TransactionPtr tx;
    if (int rc = git_transaction_new(out(tx), repo); rc < 0) return take_last_error(rc), false;
    if (int rc = git_transaction_lock_ref(tx.get(), kStashRef); rc < 0) return take_last_error(rc), false;
    ReflogPtr list;
    if (!read_stash_list(repo, list)) return false;
    const auto at = list ? position_in(list.get(), ours) : std::nullopt;
    bool changed = false;
    if (drop && at) {
        if (int rc = git_reflog_drop(list.get(), *at, 1); rc < 0) return take_last_error(rc), false;
        changed = true;
    }
    const git_oid* newest = list && git_reflog_entrycount(list.get()) > 0
                                ? git_reflog_entry_id_new(git_reflog_entry_byindex(list.get(), 0))
                                : nullptr;
    git_oid named;
    const bool has_ref = git_reference_name_to_id(&named, repo, kStashRef) == 0;
    if (!has_ref) git_error_clear();
    const bool ours_named = (has_ref && git_oid_equal(&named, &ours)) || (newest && git_oid_equal(newest, &ours));
    const bool apart = newest ? !has_ref || !git_oid_equal(&named, newest) : has_ref;
    const bool move = ours_named && apart;
    // The list goes with the change, so that moving the reference adds no entry of its own.
    if (list && (changed || move)) {
        if (int rc = git_transaction_set_reflog(tx.get(), kStashRef, list.get()); rc < 0)
            return take_last_error(rc), false;
    }
    if (move) {
        const int rc = newest ? git_transaction_set_target(tx.get(), kStashRef, newest, nullptr, nullptr)
                              : git_transaction_remove(tx.get(), kStashRef);
        if (rc < 0) return take_last_error(rc), false;
    }
    if (int rc = git_transaction_commit(tx.get()); rc < 0) return take_last_error(rc), false;
    return true;
}

// ---- the interrupted revert -----------------------------------------------------------------------------------

// Whether the stash `id` is the one the revert of `j` saved: its message, the commit it was saved on and the time it
// is signed with are the revert's, written down before the stash was made.
bool is_revert_stash(git_repository* repo, const git_oid& id, const RevertJournal& j, const git_commit* head_before) {
    CommitPtr stash;
    if (!head_before || git_commit_lookup(out(stash), repo, &id) < 0) return git_error_clear(), false;
    const char* message = git_commit_message(stash.get());
    const git_signature* signer = git_commit_committer(stash.get());
    return message && trim_white_space(message).ends_with(kStashMessage) && signer && signer->when.time >= 0 &&
           static_cast<std::uint64_t>(signer->when.time) == j.stash_time && git_commit_parentcount(stash.get()) >= 2 &&
           git_oid_equal(git_commit_parent_id(stash.get(), 0), git_commit_id(head_before));
}

// The stash the revert saved: the one its record names, or else the revert's own among the entries the stash list
// gained since the record was written (the kill came before the record named it, perhaps before refs/stash did).
std::optional<git_oid> revert_stash(git_repository* repo, const RevertJournal& j, const git_commit* head_before) {
    git_oid id;
    if (!j.stash.empty()) {
        if (git_oid_fromstr(&id, j.stash.c_str()) == 0) return id;
        git_error_clear();
        return std::nullopt;
    }
    ReflogPtr list;
    if (!read_stash_list(repo, list) || !list) return std::nullopt;
    const std::size_t n = git_reflog_entrycount(list.get());
    for (std::size_t i = 0; i < n; ++i) {
        const git_oid* entry = git_reflog_entry_id_new(git_reflog_entry_byindex(list.get(), i));
        if (object_id_to_string(*entry) == j.stash_before) break;  // it and what is older were there before
        if (is_revert_stash(repo, *entry, j, head_before)) return *entry;
    }
    return std::nullopt;
}

// Takes back what the revert of `reverted` onto `head` wrote to the tree and the index, file by file: a file is put
// back only while it holds what the revert made of it (or its conflict), never one edited since.
void undo_revert(git_repository* repo, const git_commit* head, const git_commit* reverted, const std::string& workdir) {
    CommitPtr parent;
    if (git_commit_parentcount(reverted) > 0 && git_commit_parent(out(parent), reverted, 0) < 0) git_error_clear();
    const TreePtr parent_tree = tree_of(parent.get()), reverted_tree = tree_of(reverted), head_tree = tree_of(head);
    IndexPtr result;  // what the revert makes of each file, computed again in memory
    if (int rc = ::git_revert_commit(out(result), repo, const_cast<git_commit*>(reverted),
                                     const_cast<git_commit*>(head), 0, nullptr);
        rc < 0)
        take_last_error(rc);
    IndexPtr index;
    if (git_repository_index(out(index), repo) < 0) return git_error_clear();
    std::set<std::string> files, entries;
    for (const std::string& p : changed_paths(repo, parent_tree.get(), reverted_tree.get())) {
        const auto now = worktree_blob(repo, workdir, p);
        const auto before = tree_blob(head_tree.get(), p);
        if (!same(now, before)) {
            const bool conflicted =
                git_index_get_bypath(index.get(), p.c_str(), 2) || git_index_get_bypath(index.get(), p.c_str(), 3);
            const auto made = result ? index_blob(result.get(), p) : std::nullopt;
            if (!conflicted && !same(now, made) && !cut_short(repo, workdir, p, {made, before})) continue;  // edited
            files.insert(p);
        }
        entries.insert(p);
    }
    index.reset();
    if (!write_files(repo, head_tree.get(), files, workdir) || !reset_index(repo, head, entries))
        log_line("could not take back all of an interrupted revert");
}

// Puts the stash's work back onto the commit it was saved on: exactly the stashed files and index entries, since
// nothing lies between. Answers whether the stash's work is back (and the stash may go).
bool restore_stash_exactly(git_repository* repo, const git_commit* stash, const git_commit* base,
                           const std::string& workdir) {
    CommitPtr index_commit;
    if (git_commit_parent(out(index_commit), stash, 1) < 0) return git_error_clear(), false;
    const TreePtr work_tree = tree_of(stash), index_tree = tree_of(index_commit.get()), base_tree = tree_of(base);
    std::set<std::string> paths = changed_paths(repo, base_tree.get(), work_tree.get());
    paths.merge(changed_paths(repo, base_tree.get(), index_tree.get()));
    std::set<std::string> files;
    for (const std::string& p : paths) {
        const auto now = worktree_blob(repo, workdir, p);
        const auto stashed = tree_blob(work_tree.get(), p), base_blob = tree_blob(base_tree.get(), p);
        if (same(now, stashed)) continue;
        // Edited since: the stash stays. (A file the stash or its pop was writing when killed is not.)
        if (!same(now, base_blob) && !cut_short(repo, workdir, p, {stashed, base_blob})) return false;
        files.insert(p);
    }
    return write_files(repo, work_tree.get(), files, workdir) && reset_index(repo, index_commit.get(), paths);
}

// Brings the stash back onto the revert's commit, as the revert's last step does; a pop that the kill cut short is
// first taken back to the commit's files, which the stash still holds.
bool reapply_stash(git_repository* repo, const git_commit* stash, const git_commit* base, const git_commit* head,
                   const git_oid& stash_id, const std::string& workdir) {
    const TreePtr work_tree = tree_of(stash), base_tree = tree_of(base), head_tree = tree_of(head);
    std::set<std::string> half_done;
    for (const std::string& p : changed_paths(repo, base_tree.get(), work_tree.get())) {
        const auto now = worktree_blob(repo, workdir, p);
        const auto at_head = tree_blob(head_tree.get(), p), stashed = tree_blob(work_tree.get(), p);
        if (same(now, at_head)) continue;
        if (!same(now, stashed) && !cut_short(repo, workdir, p, {at_head, stashed})) return false;
        half_done.insert(p);
    }
    if (!write_files(repo, head_tree.get(), half_done, workdir) || !reset_index(repo, head, half_done)) return false;
    const auto at = stash_position(repo, stash_id);
    if (!at) return false;
    git_stash_apply_options options;
    git_stash_apply_options_init(&options, GIT_STASH_APPLY_OPTIONS_VERSION);
    if (int rc = git_stash_apply(repo, *at, &options); rc < 0) return take_last_error(rc), false;
    return true;
}

// The record at `path` of an operation whose writer has ended; nothing while there is none or its writer is at work.
// A record that cannot be read is removed: it was cut short as it was first written, before the operation began.
template <class Journal>
std::optional<Journal> record_of_ended_writer(const std::string& path) {
    if (!path_exists(path)) return std::nullopt;
    auto text = read_text_file(path, 64 * 1024);
    JsonRead<Journal> read =
        text ? read_json_strict<Journal>(text.value()) : JsonRead<Journal>(JsonReadError{text.error()});
    auto* j = std::get_if<Journal>(&read);
    if (!j) {
        ::unlink(path.c_str());
        return std::nullopt;
    }
    const auto writer = parse_process_text(j->writer);
    if (writer && (*writer == this_process() || !has_ended(*writer))) return std::nullopt;
    return std::move(*j);
}

// Whether one of the locks an operation's recovery takes is still there, kept by a writer at work (or by a program
// that is not ours): the recovery then waits for the next command instead of stopping halfway.
bool lock_taken(const std::string& git_dir, std::string_view operation, std::initializer_list<std::string_view> locks) {
    for (std::string_view lock : locks) {
        const std::string path = git_dir + std::string(lock);
        if (!path_exists(path)) continue;
        log_line("an interrupted " + std::string(operation) + " is cleared up once " + path + " is released");
        return true;
    }
    return false;
}

void recover_revert(git_repository* repo, const std::string& git_dir, const std::string& workdir) {
    const std::string record = git_dir + std::string(kRevertRecord);
    const auto journal = record_of_ended_writer<RevertJournal>(record);
    if (!journal || lock_taken(git_dir, "revert", {"index.lock", "refs/stash.lock", "logs/refs/stash.lock"})) return;
    const RevertJournal* j = &*journal;

    const CommitPtr before = commit_by_id(repo, j->head), reverted = commit_by_id(repo, j->commit);
    const std::optional<git_oid> stash_id = revert_stash(repo, *j, before.get());
    // The stash while it is in the stash list: its work has not been given back yet. (Once its drop has begun the
    // pop's work is on the tree.)
    CommitPtr stash;
    if (stash_id && stash_position(repo, *stash_id) && git_commit_lookup(out(stash), repo, &*stash_id) < 0)
        git_error_clear();
    git_oid head_id{};
    const bool has_head = git_reference_name_to_id(&head_id, repo, "HEAD") == 0;
    if (!has_head) git_error_clear();
    CommitPtr head;
    if (has_head && git_commit_lookup(out(head), repo, &head_id) < 0) git_error_clear();

    bool work_back = !stash;
    if (before && head && git_oid_equal(&head_id, git_commit_id(before.get()))) {
        // No commit was made: the revert is taken back and the stash goes back where it came from.
        if (reverted) undo_revert(repo, before.get(), reverted.get(), workdir);
        if (int rc = git_repository_state_cleanup(repo); rc < 0) take_last_error(rc);
        if (stash) work_back = restore_stash_exactly(repo, stash.get(), before.get(), workdir);
    } else if (before && head && git_commit_parentcount(head.get()) == 1 &&
               git_oid_equal(git_commit_parent_id(head.get(), 0), git_commit_id(before.get()))) {
        // The revert's commit was made: what is left is its last step.
        if (int rc = git_repository_state_cleanup(repo); rc < 0) take_last_error(rc);
        if (stash) work_back = reapply_stash(repo, stash.get(), before.get(), head.get(), *stash_id, workdir);
    }
    if (stash && !work_back)
        log_line("the work stashed by an interrupted revert stays in the stash " + object_id_to_string(*stash_id));
    // A stash that is back on the tree but still listed would be applied twice: the record stays for the next
    // command until the list is set right.
    if (stash_id && !settle_stash_list(repo, *stash_id, stash && work_back)) {
        log_line("could not take the stash of an interrupted revert out of the stash list yet");
        return;
    }
    ::unlink(record.c_str());
}

// A checkout of a branch or a hard reset that a kill cut short is finished.
void recover_worktree(git_repository* repo, const std::string& git_dir, const std::string& workdir) {
    const std::string record = git_dir + std::string(kWorktreeRecord);
    const auto j = record_of_ended_writer<WorktreeJournal>(record);
    if (!j || lock_taken(git_dir, j->kind, {"index.lock", "HEAD.lock"})) return;
    const CommitPtr from = commit_by_id(repo, j->from), to = commit_by_id(repo, j->to);
    git_oid head_id{};
    const bool has_head = git_reference_name_to_id(&head_id, repo, "HEAD") == 0;
    if (!has_head) git_error_clear();
    const auto head_is = [&](const git_commit* c) {
        return c && has_head && git_oid_equal(&head_id, git_commit_id(c));
    };
    // HEAD moved on since (another program committed or checked out): nothing of ours is left to finish.
    if (from && to && (head_is(from.get()) || head_is(to.get()))) {
        if (j->kind == "reset") {
            git_checkout_options options;
            git_checkout_options_init(&options, GIT_CHECKOUT_OPTIONS_VERSION);
            options.checkout_strategy = GIT_CHECKOUT_FORCE;
            if (int rc = git_reset(repo, reinterpret_cast<const git_object*>(to.get()), GIT_RESET_HARD, &options);
                rc < 0) {
                take_last_error(rc);
                log_line("could not finish an interrupted reset");
            }
        } else {
            const TreePtr from_tree = tree_of(from.get()), to_tree = tree_of(to.get());
            std::set<std::string> files, entries;
            for (const std::string& p : changed_paths(repo, from_tree.get(), to_tree.get())) {
                const auto now = worktree_blob(repo, workdir, p);
                const auto before = tree_blob(from_tree.get(), p), after = tree_blob(to_tree.get(), p);
                if (!same(now, after)) {
                    if (!same(now, before) && !cut_short(repo, workdir, p, {before, after})) continue;  // edited
                    files.insert(p);
                }
                entries.insert(p);
            }
            bool done = write_files(repo, to_tree.get(), files, workdir) && reset_index(repo, to.get(), entries);
            if (done) {
                const int rc = j->ref.empty() ? git_repository_set_head_detached(repo, git_commit_id(to.get()))
                                              : git_repository_set_head(repo, j->ref.c_str());
                if (rc < 0) done = (take_last_error(rc), false);
            }
            if (!done) log_line("could not finish an interrupted checkout");
        }
    }
    ::unlink(record.c_str());
}

RevertStepHook g_revert_step_hook = nullptr;

}  // namespace

void mark_open(git_repository* repo) {
    const char* git_dir = git_repository_path(repo);
    if (!git_dir) return;
    Marks& m = marks();
    std::lock_guard lock(m.mutex);
    m.of[repo] = git_dir;
    if (m.open[git_dir]++ > 0) return;
    // Rewritten at each first opening, so its time says when this process began to work on the repository.
    UniqueFd fd(::open((std::string(git_dir) + mark_name()).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd) (void)write_all(fd.get(), process_text(this_process()) + "\n");
}

void release_repository(git_repository* repo) {
    if (!repo) return;
    {
        Marks& m = marks();
        std::lock_guard lock(m.mutex);
        if (auto it = m.of.find(repo); it != m.of.end()) {
            if (--m.open[it->second] == 0) {
                ::unlink((it->second + mark_name()).c_str());
                m.open.erase(it->second);
            }
            m.of.erase(it);
        }
    }
    git_repository_free(repo);
}

void recover_interrupted_work(git_repository* repo) {
    const char* git_dir = git_repository_path(repo);
    const char* workdir = git_repository_workdir(repo);
    if (!git_dir || !workdir || git_repository_is_bare(repo)) return;
    clear_stale_locks(repo, git_dir);
    recover_worktree(repo, git_dir, workdir);
    recover_revert(repo, git_dir, workdir);
    for (std::string_view record : {kWorktreeRecord, kRevertRecord})
        remove_stale_write_temps_of(git_dir + std::string(record));
}

OperationRecord::OperationRecord(git_repository* repo, std::string_view name) {
    if (const char* git_dir = git_repository_path(repo)) path_ = std::string(git_dir) + std::string(name);
}

OperationRecord::~OperationRecord() {
    if (written_) ::unlink(path_.c_str());
}

Status OperationRecord::write_text(const std::string& json) {
    if (path_.empty()) return error("no git folder");
    Status s = replace_file_with(path_, 0644, /*durable=*/true, [&](int fd) { return write_all(fd, json); });
    if (s) written_ = true;
    return s;
}

WorktreeJournal worktree_journal(git_repository* repo, std::string_view kind, const git_oid& to, std::string ref) {
    WorktreeJournal j{process_text(this_process()), std::string(kind), {}, object_id_to_string(to), std::move(ref)};
    if (git_oid head; git_reference_name_to_id(&head, repo, "HEAD") == 0) j.from = object_id_to_string(head);
    else git_error_clear();
    return j;
}

void halfway_step(const char*, std::size_t completed, std::size_t total, void*) {
    if (total > 1 && completed == total / 2) revert_step("checking out");
}

void set_revert_step_hook(RevertStepHook hook) { g_revert_step_hook = hook; }

void revert_step(std::string_view step) {
    if (g_revert_step_hook) g_revert_step_hook(step);
}

}  // namespace vx::git
