#include "git/index_refresh.h"

#include <fcntl.h>
#include <git2/sys/repository.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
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
    refresh_unchanged_files(repo, index_copy.get(), st.st_mtim);
    index_path_ = index;
    copy_path_ = std::move(copy);
    copied_bytes_ = std::move(bytes);
    copy_inode_ = made.st_ino;
}

namespace {

// Entries the refresh may judge: conflicts, assumed-unchanged, sparse and intent-to-add entries and submodules
// are the library's business.
bool judged_here(const git_index_entry& e) {
    return git_index_entry_stage(&e) == 0 && !(e.flags & GIT_INDEX_ENTRY_VALID) &&
           !(e.flags_extended & (GIT_INDEX_ENTRY_SKIP_WORKTREE | GIT_INDEX_ENTRY_INTENT_TO_ADD)) &&
           (S_ISREG(e.mode) || S_ISLNK(e.mode));
}

// Whether the library takes the entry's timestamp as proving nothing: not older than the index, to the
// second (the coarser of its two rules).
bool racy(const git_index_entry& e, const timespec& index_time) {
    return e.mtime.seconds >= static_cast<std::int32_t>(index_time.tv_sec);
}

// What one look at an entry's file found.
struct Look {
    enum Kind { Changed, Same, Refreshed } kind = Changed;
    struct stat st {};
};

// Hashes the file as the library would store it (no filter can apply here); false when it cannot be read or
// is no longer the size `st` gave. One open and one read: the file's size is known.
bool hash_file(const std::string& file, const struct stat& st, git_oid& id) {
    thread_local std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    ssize_t len = 0;
    if (S_ISLNK(st.st_mode)) {
        len = ::readlink(file.c_str(), bytes.data(), bytes.size());
    } else {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) return false;
        // Sized one past the file, so that a file that grew fills it; a read that ends at the known size is
        // taken as the end, as regular files end short reads only there.
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0) done = bytes.size() + 1;  // unreadable
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
            if (done == static_cast<std::size_t>(st.st_size)) break;
        }
        len = done > bytes.size() ? -1 : static_cast<ssize_t>(done);
        ::close(fd);
    }
    if (len < 0 || static_cast<std::size_t>(len) != static_cast<std::size_t>(st.st_size)) return false;
    if (int rc = git_odb_hash(&id, bytes.data(), static_cast<std::size_t>(len), GIT_OBJECT_BLOB); rc < 0) {
        take_last_error(rc);
        return false;
    }
    return true;
}

// Looks at the entry's file: Same when its bytes are the entry's blob and its stat data are the recorded
// ones, Refreshed when its bytes are the blob's but its stat data changed (a touch, a checkout), Changed
// otherwise (the status reports it). Files whose size or mode changed are never read; files whose stat
// data are the recorded ones are read only when those prove nothing (`verify`).
Look look_at(const git_index_entry& e, const std::string& workdir, bool verify) {
    Look look;
    const std::string file = workdir + e.path;
    if (::lstat(file.c_str(), &look.st) != 0 || canonical_mode(look.st.st_mode) != e.mode ||
        static_cast<std::uint32_t>(look.st.st_size) != e.file_size)
        return look;
    const bool same = same_stat(e, look.st);
    if (same && !verify) {
        look.kind = Look::Same;
        return look;
    }
    git_oid id;
    if (hash_file(file, look.st, id) && git_oid_equal(&id, &e.id)) look.kind = same ? Look::Same : Look::Refreshed;
    return look;
}

// Runs `work(i)` for every i below `n` on a few threads, as the git program's preload does: the files' stat
// calls and reads wait on the system, not on each other.
template <class Work>
void on_a_few_threads(std::size_t n, Work&& work) {
    constexpr std::size_t kBatch = 64;
    const std::size_t threads =
        std::min<std::size_t>({8, std::max(1u, std::thread::hardware_concurrency()), (n + kBatch - 1) / kBatch});
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t start; (start = next.fetch_add(kBatch)) < n;)
            for (std::size_t i = start; i < std::min(n, start + kBatch); ++i) work(i);
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(run);
    run();
    for (auto& t : pool) t.join();
}

}  // namespace

void IndexRefresh::refresh_unchanged_files(git_repository* repo, git_index* index, const timespec& index_time) {
    const char* workdir = git_repository_workdir(repo);
    if (!workdir) return;
    const std::size_t n = git_index_entrycount(index);
    // Racy entries make the library read their files in every status and again whenever it writes the index,
    // one by one through its attribute look-ups; read here once, in parallel, they need neither.
    std::vector<std::size_t> candidates;
    bool racy_elsewhere = false;  // a racy entry this refresh cannot judge: the library keeps judging it
    for (std::size_t i = 0; i < n; ++i) {
        const git_index_entry& e = *git_index_get_byindex(index, i);
        if (!racy(e, index_time)) continue;
        if (judged_here(e)) candidates.push_back(i);
        else if (e.mode != GIT_FILEMODE_COMMIT) racy_elsewhere = true;
    }
    const bool touched = looks_touched(index, workdir);
    if ((!touched && candidates.empty()) || contents_may_be_filtered(repo, index)) return;
    if (touched) {
        candidates.clear();
        for (std::size_t i = 0; i < n; ++i)
            if (judged_here(*git_index_get_byindex(index, i))) candidates.push_back(i);
    }

    std::vector<Look> looks(candidates.size());
    on_a_few_threads(candidates.size(), [&](std::size_t k) {
        const git_index_entry& e = *git_index_get_byindex(index, candidates[k]);
        looks[k] = look_at(e, workdir, racy(e, index_time));
    });

    // The entries whose files were read and found equal.
    std::vector<std::size_t> verified;
    std::int32_t latest = static_cast<std::int32_t>(index_time.tv_sec);
    bool all_racy_verified = !racy_elsewhere;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const git_index_entry& e = *git_index_get_byindex(index, candidates[k]);
        const Look& look = looks[k];
        const bool was_racy = racy(e, index_time);
        if (look.kind == Look::Changed) {
            // A racy entry whose stat data still look recorded but whose bytes differ is left to the library.
            if (was_racy && same_stat(e, look.st)) all_racy_verified = false;
            continue;
        }
        if (look.kind == Look::Same && !was_racy) continue;
        if (look.kind == Look::Refreshed) {
            // Only stat data change: the entry keeps its path, id, mode and size, so it is updated where it
            // stands (adding it again would look for its place and its folders' conflicts, one by one).
            auto& updated = const_cast<git_index_entry&>(e);
            const struct stat& st = look.st;
            updated.mtime = {static_cast<std::int32_t>(st.st_mtim.tv_sec),
                             static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
            updated.ctime = {static_cast<std::int32_t>(st.st_ctim.tv_sec),
                             static_cast<std::uint32_t>(st.st_ctim.tv_nsec)};
            updated.dev = static_cast<std::uint32_t>(st.st_dev);
            updated.ino = static_cast<std::uint32_t>(st.st_ino);
            updated.uid = st.st_uid;
            updated.gid = st.st_gid;
        }
        verified.push_back(candidates[k]);
        latest = std::max({latest, static_cast<std::int32_t>(look.st.st_mtim.tv_sec), e.mtime.seconds});
    }
    if (verified.empty()) return;
    // Entries just read need no second look when the copy is written (the library's "up to date" mark, which
    // is never stored).
    for (const std::size_t i : verified)
        const_cast<git_index_entry*>(git_index_get_byindex(index, i))->flags_extended |= GIT_INDEX_ENTRY_UPTODATE;
    struct stat written {};
    if (int rc = git_index_write(index); rc < 0) {
        take_last_error(rc);
        return;
    }
    // When every racy entry was read and found equal, none is racy for this status: the copy is dated after
    // the latest of their timestamps (even one in the future) and read again, so the status compares stat
    // data only. publish() dates the index it puts in place at the time it does so, so the git program and the
    // next status see the usual dates.
    const char* copy = git_index_path(index);
    if (!all_racy_verified || !copy || ::stat(copy, &written) != 0) return;
    const timespec later[2] = {{latest + 1, 0}, {latest + 1, 0}};
    if (::utimensat(AT_FDCWD, copy, later, 0) != 0) return;
    dated_ahead_ = {written.st_mtim, later[0]};
    if (int rc = git_index_read(index, 1); rc < 0) take_last_error(rc);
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
    // Still dated ahead (the library did not write it again): back to the time it was written.
    if (dated_ahead_ && now.st_mtim.tv_sec == dated_ahead_->second.tv_sec &&
        now.st_mtim.tv_nsec == dated_ahead_->second.tv_nsec) {
        const timespec times[2] = {dated_ahead_->first, dated_ahead_->first};
        if (::utimensat(AT_FDCWD, copy_path_.c_str(), times, 0) != 0) return false;
    }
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
