// What a process of the IDE killed in the middle of a Git command leaves in a repository, and how the next Git
// command of that repository clears it up.
//
// Lock files. The library writes the index (and each reference) to "NAME.lock" and renames it into place; a
// process killed in between leaves the lock behind, and every later write fails on it. A lock is cleared only when
// it is known to be ours and its writer gone: every process that has a repository open keeps a mark in its git
// folder, "vexorin-git-PID" holding "PID START" (the start time tells a reused process id). A lock is cleared when
// a mark names a process that has ended, the lock was last written while that process had the repository open
// (not before its mark, and within an hour of it), no running process holds the lock open and no git program
// works in the repository (a commit's hooks run while its index lock is closed but still taken).
//
// An interrupted revert. The revert stashes the user's uncommitted work around the operation, so a kill in between
// would leave that work in the stash only. Before it stashes, the revert writes what it is about to do to
// "vexorin-revert.json" in the git folder, the time its stash will be signed with included: that tells the revert's
// stash from every other one when a kill came before the record could name it. The next Git command finds the record
// of a revert whose writer is gone: when the revert made no commit, it takes back what the revert wrote and puts the
// stashed work back on the tree (staged as it was); when it did, it clears the revert state and brings the stash back
// as the revert would have. The revert's stash then leaves the stash list, and refs/stash names the newest entry left
// (the library writes the list before the reference, so a kill between leaves them apart); the user's own stashes
// stay. Files whose content is neither what the revert wrote nor what it found (edited since) are left as they are,
// and then the stash stays. A record whose recovery needs a lock that is still taken waits for the next command, and
// what killed writers of the records left beside them (their temporary files) is removed.
#pragma once

#include <git2.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/json_writer.h"
#include "lib/record.h"
#include "lib/result.h"

namespace vx::git {

// Marks the repository as open in this process (discover_and_open calls it for every repository it opens);
// release_repository, the repository handle's deleter, takes the mark away with the last handle.
void mark_open(git_repository* repo);
void release_repository(git_repository* repo);

// Clears stale locks and finishes or undoes an interrupted revert. Never fails the command that calls it: what
// cannot be done now is tried again by the next one, and work that cannot be put back stays in the stash (a line
// on standard error says so).
void recover_interrupted_work(git_repository* repo);

// What a revert records before it stashes ("vexorin-revert.json").
struct RevertJournal {
    std::string writer;            // the reverting process, "PID START"
    std::string head;              // HEAD's commit before the revert
    std::string commit;            // the commit being reverted
    std::string stash_before;      // what refs/stash named before ("" when there was no stash)
    std::uint64_t stash_time = 0;  // the time, in seconds, the stash is signed with
    std::string stash;             // the stash saved for the revert ("" while there is none, or not named yet)
};

// What a checkout of a branch or a hard reset records before the library writes the files
// ("vexorin-worktree.json"). The library writes each file in place, so a kill leaves one cut short; the next command
// finishes the operation: a checkout's files that still hold what it found or what it was writing (or a part of that)
// get the target's content and HEAD the branch; a hard reset is done again.
struct WorktreeJournal {
    std::string writer;
    std::string kind;  // "checkout" or "reset"
    std::string from;  // HEAD's commit before
    std::string to;    // the commit checked out or reset to
    std::string ref;   // the checkout's branch ("" for a detached HEAD or a reset)
};

inline constexpr std::string_view kRevertRecord = "vexorin-revert.json";
inline constexpr std::string_view kWorktreeRecord = "vexorin-worktree.json";

// The record file of one operation in the git folder: written before each step that moves the user's work, removed
// when the operation ends in any way but a kill.
class OperationRecord {
public:
    OperationRecord(git_repository* repo, std::string_view name);
    ~OperationRecord();
    OperationRecord(const OperationRecord&) = delete;
    OperationRecord& operator=(const OperationRecord&) = delete;

    // Written through a file beside it and flushed, so a kill leaves the old record or the new one.
    template <class Journal>
    Status write(const Journal& journal) {
        return write_text(write_json_compact(journal));
    }

private:
    Status write_text(const std::string& json);

    std::string path_;
    bool written_ = false;
};

// The journal of a checkout of `ref` ("" for a detached HEAD) or a hard reset, to the commit `to`, from HEAD's commit.
WorktreeJournal worktree_journal(git_repository* repo, std::string_view kind, const git_oid& to, std::string ref);
// A checkout's progress callback: revert_step("checking out") once, halfway through the files.
void halfway_step(const char* path, std::size_t completed, std::size_t total, void* payload);

// Test seam: called with the name of each step of an operation, so a test can end its process there as a kill would.
// A revert's: "recorded", "stash saved" (before the record names it), "stashed", "reverted", "committed", "stash
// applied" (before its drop), "popped"; a checkout's or a hard reset's: "checking out", between two files.
using RevertStepHook = void (*)(std::string_view step);
void set_revert_step_hook(RevertStepHook hook);
void revert_step(std::string_view step);

}  // namespace vx::git

template <>
struct vx::Record<vx::git::WorktreeJournal> {
    using T = vx::git::WorktreeJournal;
    static constexpr std::string_view name = "WorktreeJournal";
    static constexpr auto fields =
        std::make_tuple(vx::field("writer", &T::writer), vx::field("kind", &T::kind), vx::field("from", &T::from),
                        vx::field("to", &T::to), vx::field("ref", &T::ref));
};

template <>
struct vx::Record<vx::git::RevertJournal> {
    using T = vx::git::RevertJournal;
    static constexpr std::string_view name = "RevertJournal";
    static constexpr auto fields =
        std::make_tuple(vx::field("writer", &T::writer), vx::field("head", &T::head), vx::field("commit", &T::commit),
                        vx::field("stash_before", &T::stash_before), vx::field("stash_time", &T::stash_time),
                        vx::field("stash", &T::stash));
};
