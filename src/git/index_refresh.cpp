#include "git/index_refresh.h"

#include <fcntl.h>
#include <git2/sys/repository.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "git/errors.h"
#include "git/handles.h"
#include "git/worktree_files.h"
#include "platform/files.h"

namespace vx::git {

namespace {

bool write_whole(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::uint32_t canonical_mode(mode_t mode) {
    if (S_ISLNK(mode)) return GIT_FILEMODE_LINK;
    if (S_ISREG(mode)) return (mode & S_IXUSR) ? GIT_FILEMODE_BLOB_EXECUTABLE : GIT_FILEMODE_BLOB;
    return 0;
}

bool same_stat(const git_index_entry& e, const struct stat& st) {
    return e.mtime.seconds == static_cast<std::int32_t>(st.st_mtim.tv_sec) &&
           e.mtime.nanoseconds == static_cast<std::uint32_t>(st.st_mtim.tv_nsec) &&
           e.ctime.seconds == static_cast<std::int32_t>(st.st_ctim.tv_sec) &&
           e.ctime.nanoseconds == static_cast<std::uint32_t>(st.st_ctim.tv_nsec) &&
           e.ino == static_cast<std::uint32_t>(st.st_ino) && e.uid == st.st_uid && e.gid == st.st_gid;
}

// A pass over every file costs a second look at each; it pays only when timestamps changed wholesale (a
// checkout, a build). A spread of entries tells: when none of them looks touched, the library refreshes the
// odd touched file itself.
bool looks_touched(git_index* index, const std::string& workdir) {
    const std::size_t n = git_index_entrycount(index);
    const std::size_t step = std::max<std::size_t>(1, n / 64);
    for (std::size_t i = 0; i < n; i += step) {
        const git_index_entry& e = *git_index_get_byindex(index, i);
        struct stat st {};
        if (::lstat((workdir + e.path).c_str(), &st) == 0 && canonical_mode(st.st_mode) == e.mode &&
            static_cast<std::uint32_t>(st.st_size) == e.file_size && !same_stat(e, st))
            return true;
    }
    return false;
}

constexpr std::string_view kCopyPrefix = "index.vx-refresh-";

// The writer a copy's name tells ("index.vx-refresh-PID-XXXXXX", perhaps with the library's ".lock" beside it
// while it rewrote the copy), 0 for the older name without one; nothing when the name is no copy's.
std::optional<pid_t> copy_writer(std::string_view name) {
    if (!name.starts_with(kCopyPrefix)) return std::nullopt;
    name.remove_prefix(kCopyPrefix.size());
    if (name.ends_with(".lock")) name.remove_suffix(5);
    constexpr std::size_t kRandom = 6;  // mkostemp's letters
    if (name.size() == kRandom) return 0;
    if (name.size() < kRandom + 2 || name[name.size() - kRandom - 1] != '-') return std::nullopt;
    const std::string_view pid = name.substr(0, name.size() - kRandom - 1);
    if (pid.size() > 9 || pid[0] == '0' ||
        !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

}  // namespace

IndexRefresh::IndexRefresh(git_repository* repo) {
    const char* git_dir = git_repository_path(repo);
    if (git_repository_is_bare(repo) || !git_dir) return;
    const std::string index = std::string(git_dir) + "index";
    struct stat st {};
    if (::lstat((index + ".lock").c_str(), &st) == 0) return;  // another program is writing the index
    std::string bytes;
    if (!read_whole_file(index, bytes, st)) return;  // no index yet: nothing to refresh

    // What statuses of killed processes left, each copy as large as the index.
    remove_leftovers_once(git_dir, git_dir, copy_writer);
    // Named after this process, so that a later one can tell a copy whose writer was killed.
    std::string copy = git_dir + std::string(kCopyPrefix) + std::to_string(::getpid()) + "-XXXXXX";
    const int fd = ::mkostemp(copy.data(), O_CLOEXEC);
    if (fd < 0) return;
    // The copy keeps the index's modification time: the library recognises entries written in the same
    // instant as the index ("racily clean", whose timestamps prove nothing) by comparing with it.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    struct stat made {};
    bool ok = write_whole(fd, bytes) && ::futimens(fd, times) == 0 && ::fstat(fd, &made) == 0;
    ::close(fd);
    // The repository hands the copy to every diff and status from now on; its case, file-mode and link rules
    // come from the repository's configuration, as for the index the repository would have opened itself.
    IndexPtr index_copy;
    int rc = ok ? git_index_open(out(index_copy), copy.c_str()) : 0;
    if (ok && rc >= 0) rc = git_repository_set_index(repo, index_copy.get());
    if (ok && rc >= 0 && (rc = git_index_set_caps(index_copy.get(), GIT_INDEX_CAPABILITY_FROM_OWNER)) < 0)
        git_repository_set_index(repo, nullptr);  // the repository opens its own index again when asked
    if (rc < 0) {
        take_last_error(rc);
        ok = false;
    }
    if (!ok) {
        ::unlink(copy.c_str());
        return;
    }
    refresh_unchanged_files(repo, index_copy.get());
    index_path_ = index;
    copy_path_ = std::move(copy);
    copied_bytes_ = std::move(bytes);
    copy_inode_ = made.st_ino;
}

void IndexRefresh::refresh_unchanged_files(git_repository* repo, git_index* index) {
    const char* workdir = git_repository_workdir(repo);
    if (!workdir || !looks_touched(index, workdir) || contents_may_be_filtered(repo, index)) return;
    std::vector<git_index_entry> refreshed;
    const std::size_t n = git_index_entrycount(index);
    for (std::size_t i = 0; i < n; ++i) {
        const git_index_entry& e = *git_index_get_byindex(index, i);
        // Conflicts, assumed-unchanged, sparse and intent-to-add entries are the library's business.
        if (git_index_entry_stage(&e) != 0 || (e.flags & GIT_INDEX_ENTRY_VALID) ||
            (e.flags_extended & (GIT_INDEX_ENTRY_SKIP_WORKTREE | GIT_INDEX_ENTRY_INTENT_TO_ADD)))
            continue;
        const std::string file = workdir + std::string(e.path);
        struct stat st {};
        // A changed size or mode is a change the status reports; only equal-looking files are read.
        if (::lstat(file.c_str(), &st) != 0 || canonical_mode(st.st_mode) != e.mode ||
            static_cast<std::uint32_t>(st.st_size) != e.file_size || same_stat(e, st))
            continue;
        git_oid id;
        int rc = 0;
        if (S_ISLNK(st.st_mode)) {
            std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
            const ssize_t len = ::readlink(file.c_str(), target.data(), target.size());
            if (len < 0 || static_cast<std::size_t>(len) != static_cast<std::size_t>(st.st_size)) continue;
            rc = git_odb_hash(&id, target.data(), static_cast<std::size_t>(len), GIT_OBJECT_BLOB);
        } else {
            rc = git_odb_hashfile(&id, file.c_str(), GIT_OBJECT_BLOB);
        }
        if (rc < 0) {
            take_last_error(rc);
            continue;
        }
        if (!git_oid_equal(&id, &e.id)) continue;
        git_index_entry updated = e;
        updated.mtime = {static_cast<std::int32_t>(st.st_mtim.tv_sec), static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
        updated.ctime = {static_cast<std::int32_t>(st.st_ctim.tv_sec), static_cast<std::uint32_t>(st.st_ctim.tv_nsec)};
        updated.dev = static_cast<std::uint32_t>(st.st_dev);
        updated.ino = static_cast<std::uint32_t>(st.st_ino);
        updated.uid = st.st_uid;
        updated.gid = st.st_gid;
        refreshed.push_back(updated);
    }
    if (refreshed.empty()) return;
    // The paths stay owned by the index: entries are replaced in place, never removed.
    for (const git_index_entry& e : refreshed) {
        if (int rc = git_index_add(index, &e); rc < 0) {
            take_last_error(rc);
            return;
        }
    }
    if (int rc = git_index_write(index); rc < 0) take_last_error(rc);
}

IndexRefresh::~IndexRefresh() {
    if (active()) ::unlink(copy_path_.c_str());
}

bool IndexRefresh::publish() {
    if (!active()) return false;
    struct stat now {};
    // The library writes an index to a new file and renames it over the old one: the same inode means it
    // refreshed nothing.
    if (::stat(copy_path_.c_str(), &now) != 0 || now.st_ino == copy_inode_) return false;
    const std::string lock = index_path_ + ".lock";
    const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;  // held by another program: its index wins
    std::string current;
    struct stat st {};
    // Renaming the copy onto the lock keeps the lock taken until the final rename puts the new index in
    // place, the way every git program replaces an index.
    bool done = read_whole_file(index_path_, current, st) && current == copied_bytes_ &&
                ::rename(copy_path_.c_str(), lock.c_str()) == 0;
    ::close(fd);
    if (done) done = ::rename(lock.c_str(), index_path_.c_str()) == 0;
    if (!done) ::unlink(lock.c_str());
    return done;
}

}  // namespace vx::git
