// Writing back the stat data a status refreshed, as the git program does, so that the next status after a
// checkout or a build that touched files compares timestamps again instead of reading every file.
//
// The library writes a refreshed index without the index lock's rules: it takes the lock only for its own
// write and never checks whether another program changed the index meanwhile, so a `git add` run in a
// terminal during a long status would be lost. Here the status works on a private copy of the index; the
// copy replaces the index only while we hold "index.lock" ourselves and only when the index still has the
// bytes that were copied. Whenever another program holds the lock, nothing is written. The copy is named after
// this process ("index.vx-refresh-PID-XXXXXX"), so that the first status of a later process can remove one that a
// killed status left behind.
#pragma once

#include <git2.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>

namespace vx::git {

class IndexRefresh {
public:
    // Makes a private copy of the repository's index the repository's index, so that a status with
    // GIT_STATUS_OPT_UPDATE_INDEX refreshes and writes the copy. Stays inactive (the repository keeps its
    // own index) when there is no index file yet, another program holds its lock, or no copy can be made.
    explicit IndexRefresh(git_repository* repo);
    ~IndexRefresh();
    IndexRefresh(const IndexRefresh&) = delete;
    IndexRefresh& operator=(const IndexRefresh&) = delete;

    bool active() const { return !copy_path_.empty(); }

    // Puts the refreshed copy in place of the index when the library rewrote it, the lock is free and the
    // index is unchanged since it was copied. Returns whether it did; a refresh that is not written only
    // costs the next status the same reading again.
    bool publish();

private:
    // Refreshes, in the copy, tracked files whose timestamps changed but whose bytes did not, and settles
    // racy entries (timestamps not older than the index, even in the future) whose bytes are their blobs',
    // when no attribute or setting can filter contents (then a blob id is the hash of the file's bytes). The
    // library would load the attributes of every such file one by one, which makes the first status after a
    // checkout several times slower than the git program's, and every status after a touch into the future.
    // `index_time`: the modification time of the index that was copied.
    void refresh_unchanged_files(git_repository* repo, git_index* index, const timespec& index_time);

    std::string index_path_;
    std::string copy_path_;
    std::string copied_bytes_;      // the index as copied, to see whether someone changed it since
    unsigned long copy_inode_ = 0;  // the copy as made; the library's write replaces the file
    // When the copy was dated ahead so that no entry is racy: the date it was written at and the date it was
    // given. Still carrying the second, it takes the first back before it replaces the index, so no index is
    // put in place dated ahead.
    std::optional<std::pair<timespec, timespec>> dated_ahead_;
};

}  // namespace vx::git
