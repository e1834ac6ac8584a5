#include "git/index_refresh.h"

#include <fcntl.h>
#include <git2/sys/repository.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "git/errors.h"
#include "git/handles.h"

namespace vx::git {

namespace {

// The file's bytes and its status, both of the one file opened.
bool read_whole_file(const std::string& path, std::string& out, struct stat& st) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (ok && done < out.size()) {
            const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n > 0) done += static_cast<std::size_t>(n);
            else ok = false;  // an index that shrinks while being read is one being rewritten
        }
        char extra;
        ok = ok && ::read(fd, &extra, 1) == 0;
    }
    ::close(fd);
    return ok;
}

bool write_whole(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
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

    std::string copy = index + ".vx-refresh-XXXXXX";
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
    index_path_ = index;
    copy_path_ = std::move(copy);
    copied_bytes_ = std::move(bytes);
    copy_inode_ = made.st_ino;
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
