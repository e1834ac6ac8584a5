/*
 * Reads files in one consistent piece and decides whether their bytes can stand for their blobs.
 * The decision leans one way: a setting, attribute file or lookup error that leaves doubt gives
 * true, and false needs every check to come up empty. Settings are checked first, then attribute
 * files outside the tree, then the index and the folders it names.
 */
#include "git/worktree_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "git/errors.h"
#include "git/handles.h"

namespace vx::git {

namespace {

// lstat does not follow links, so a link counts as present even when its target is gone.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The attribute files the library reads beside the tree's own, in the folders of a search path.
bool search_path_has(int level, const char* file) {
    Buffer dirs;
    // An unreadable search path is treated as if the file were there.
    if (git_libgit2_opts(GIT_OPT_GET_SEARCH_PATH, level, &dirs.buf) < 0) {
        git_error_clear();
        return true;
    }
    const std::string all = dirs.str();
    // For "/x:/y" this tries "/x", then "/y", and stops once start passes the end; empty parts are
    // skipped.
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t end = std::min(all.find(GIT_PATH_LIST_SEPARATOR, start), all.size());
        if (end > start && exists(all.substr(start, end - start) + "/" + file)) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool read_whole_file(const std::string& path, std::string& out, struct stat& st, bool follow_link) {
    // Never waits on a FIFO put in a file's place.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow_link ? 0 : O_NOFOLLOW));
    if (fd < 0) return false;
    // Asking the open descriptor ties the status to the very file being read, even if the path is
    // replaced meanwhile.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (ok && done < out.size()) {
            const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n > 0) done += static_cast<std::size_t>(n);
            else ok = false;  // a file that shrinks while being read is one being rewritten
        }
        char extra;
        // One more read must hit the end of the file. If it grew from 10 to 12 bytes after fstat,
        // this returns 1 and the read fails. On failure `out` may hold partial data.
        ok = ok && ::read(fd, &extra, 1) == 0;
    }
    ::close(fd);
    return ok;
}


bool contents_may_be_filtered(git_repository* repo, git_index* index) {
    ConfigPtr config;
    if (int rc = git_repository_config_snapshot(out(config), repo); rc < 0) {
        take_last_error(rc);
        return true;
    }
    int autocrlf = 0;
    if (int rc = git_config_get_bool(&autocrlf, config.get(), "core.autocrlf"); rc < 0) {
        if (rc != GIT_ENOTFOUND) autocrlf = 1;  // "input", or a value we cannot read
        take_last_error(rc);
    }
    if (autocrlf) return true;
    for (const char* name : {"core.eol", "core.attributesFile"}) {
        git_config_entry* entry = nullptr;
        const int rc = git_config_get_entry(&entry, config.get(), name);
        git_config_entry_free(entry);
        // Being set at all is enough, whatever the value; only a missing entry lets the check go
        // on.
        if (rc != GIT_ENOTFOUND) return true;
        git_error_clear();
    }
    if (exists(std::string(git_repository_commondir(repo)) + "info/attributes") ||
        search_path_has(GIT_CONFIG_LEVEL_XDG, "attributes") ||
        search_path_has(GIT_CONFIG_LEVEL_SYSTEM, "gitattributes"))
        return true;
    // The empty name is the root folder. The views point into the index's own paths, so the index
    // must not change while they are in use.
    std::set<std::string_view> folders = {""};
    const std::size_t n = git_index_entrycount(index);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view path = git_index_get_byindex(index, i)->path;
        const std::size_t slash = path.rfind('/');
        const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (name == ".gitattributes") return true;
        // "a/b/c.txt" adds "a/" and "a/b/"; the set keeps each folder once, so it is looked up on
        // disk once.
        for (std::size_t at = path.find('/'); at != std::string_view::npos; at = path.find('/', at + 1))
            folders.insert(path.substr(0, at + 1));
    }
    const std::string workdir = git_repository_workdir(repo);
    for (std::string_view folder : folders)
        if (exists(workdir + std::string(folder) + ".gitattributes")) return true;
    return false;
}


}  // namespace vx::git
