#include "project/file_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/os_error.h"
#include "project/project_errors.h"

namespace vx::project {

namespace {

using namespace texts;

Error failed(std::string_view action, int err) { return prefixed(action, os_error_text(err)); }

// The parent folder of `path` as a text, or "" when it has none worth creating (a bare name or the root).
std::string parent_of(const std::string& path) {
    std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return {};
    const std::size_t slash = path.rfind('/', end);
    if (slash == std::string::npos) return {};
    const std::size_t parent_end = path.find_last_not_of('/', slash);
    if (parent_end == std::string::npos) return {};  // directly below the root
    return path.substr(0, parent_end + 1);
}

using FileId = std::pair<dev_t, ino_t>;

FileId id_of(const struct stat& st) { return {st.st_dev, st.st_ino}; }

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && id_of(sa) == id_of(sb);
}

// Copies one file's contents and permission bits over `dest`, through a temporary file and a rename. An
// existing `dest` that is a link is written through to its target, as a plain open would.
Status copy_file(const std::string& src, const std::string& dest) {
    if (same_file(src, dest)) return {};  // copying a file onto itself keeps it as it is
    // Opened without blocking and looked at first: a pipe would hold the copy up, a device never end it.
    UniqueFd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!in) return failed(kCopyFileFailed, errno);
    struct stat st;
    if (::fstat(in.get(), &st) != 0) return failed(kCopyFileFailed, errno);
    if (!S_ISREG(st.st_mode)) return prefixed(kCopyFileFailed, not_regular_text(st.st_mode));
    std::string target = dest;
    if (path_exists(dest)) {
        if (auto resolved = canonical_path(dest)) target = std::move(*resolved);
    }
    Status s = replace_file_with(target, st.st_mode & 07777, /*durable=*/false,
                                 [&](int out) { return copy_all(in.get(), out); });
    if (!s) return prefixed(kCopyFileFailed, s.error());
    return {};
}

// One recursive folder copy. Folders this copy creates are never read as sources, and a folder link that
// leads back to a folder being copied is recreated as a link instead of being descended into, so the copy
// always ends.
class FolderCopy {
public:
    Status run(const std::string& src, const std::string& dest) {
        std::vector<FileId> ancestors;
        return copy(src, dest, ancestors);
    }

private:
    Status copy(const std::string& src, const std::string& dest, std::vector<FileId>& ancestors) {
        if (int err = make_directories(dest)) return failed(kCreateDirectoryFailed, err);
        struct stat st;
        if (::stat(dest.c_str(), &st) == 0) created_.insert(id_of(st));
        if (::stat(src.c_str(), &st) != 0) return error(os_error_text(errno));
        ancestors.push_back(id_of(st));

        UniqueFd dir(::open(src.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir) return error(os_error_text(errno));
        std::vector<FolderEntry> entries;
        if (int err = list_folder(dir.get(), entries)) return error(os_error_text(err));
        dir.close();
        for (const FolderEntry& e : entries) {
            const std::string child_src = join_path(src, e.name);
            const std::string child_dest = join_path(dest, e.name);
            struct stat child;
            if (e.is_dir && ::stat(child_src.c_str(), &child) == 0 && S_ISDIR(child.st_mode)) {
                const FileId id = id_of(child);
                if (created_.count(id)) continue;  // the copy's own output, seen through the listing
                if (std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end()) {
                    if (Status s = copy_link(child_src, child_dest); !s) return s;
                    continue;
                }
                if (Status s = copy(child_src, child_dest, ancestors); !s) return s;
            } else if (Status s = copy_file(child_src, child_dest); !s) {
                return s;
            }
        }
        ancestors.pop_back();
        return {};
    }

    static Status copy_link(const std::string& src, const std::string& dest) {
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(src.c_str(), target.data(), target.size());
        if (n < 0) return failed(kCopyFileFailed, errno);
        target.resize(static_cast<std::size_t>(n));
        if (::symlink(target.c_str(), dest.c_str()) != 0 && errno != EEXIST) return failed(kCopyFileFailed, errno);
        return {};
    }

    std::set<FileId> created_;
};

}  // namespace

Status create_file(const std::string& path) {
    if (path_exists(path)) return error(std::string(kFileExists));
    if (const std::string parent = parent_of(path); !parent.empty()) {
        if (int err = make_directories(parent)) return failed(kCreateDirectoryFailed, err);
    }
    // Exclusive: a file that appeared since the check is never truncated.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd) return failed(kCreateFileFailed, errno);
    if (int err = fd.close()) return failed(kCreateFileFailed, err);
    return {};
}

Status create_directory(const std::string& path) {
    if (path_exists(path)) return error(std::string(kDirectoryExists));
    if (int err = make_directories(path, /*last_must_be_new=*/true)) {
        if (err == EEXIST) return error(std::string(kDirectoryExists));
        return failed(kCreateDirectoryFailed, err);
    }
    return {};
}

Status delete_path(const std::string& path) {
    if (!path_exists(path)) return error(std::string(kPathMissing));
    const bool is_dir = is_directory(path);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return failed(is_dir ? kDeleteDirectoryFailed : kDeleteFileFailed, errno);
    if (S_ISLNK(st.st_mode)) {
        // A link is removed itself, whatever it points to.
        if (::unlink(path.c_str()) != 0) return failed(is_dir ? kDeleteDirectoryFailed : kDeleteFileFailed, errno);
        return {};
    }
    if (S_ISDIR(st.st_mode)) {
        if (int err = remove_tree(path)) return failed(kDeleteDirectoryFailed, err);
        return {};
    }
    if (::unlink(path.c_str()) != 0) return failed(kDeleteFileFailed, errno);
    return {};
}

Status rename_path(const std::string& old_path, const std::string& new_path) {
    if (!path_exists(old_path)) return error(std::string(kPathMissing));
    if (path_exists(new_path)) return error(std::string(kTargetExists));
    // No-replace: a target that appeared since the check is never overwritten.
    if (::renameat2(AT_FDCWD, old_path.c_str(), AT_FDCWD, new_path.c_str(), RENAME_NOREPLACE) == 0) return {};
    int err = errno;
    if (err == EEXIST) return error(std::string(kTargetExists));
    if (err == EINVAL || err == ENOSYS) {
        // File systems without no-replace renames: the plain rename after the check above.
        if (::rename(old_path.c_str(), new_path.c_str()) == 0) return {};
        err = errno;
    }
    return failed(kRenameFailed, err);
}

Status copy_path(const std::string& src, const std::string& dest) {
    if (!path_exists(src)) return error(std::string(kSourceMissing));
    if (is_directory(src)) return copy_dir_recursive(src, dest);
    if (const std::string parent = parent_of(dest); !parent.empty()) {
        if (int err = make_directories(parent)) return failed(kCreateDirectoryFailed, err);
    }
    return copy_file(src, dest);
}

Status copy_dir_recursive(const std::string& src, const std::string& dest) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path from = fs::canonical(src, ec);
    if (!ec) {
        const fs::path to = fs::weakly_canonical(dest, ec);
        if (!ec) {
            if (to == from) return {};  // onto itself: every file is already in place
            const std::string f = from.native(), t = to.native();
            if (t.size() > f.size() && t.compare(0, f.size(), f) == 0 && (t[f.size()] == '/' || f == "/")) {
                return error(std::string(kCopyIntoItself));
            }
        }
    }
    return FolderCopy().run(src, dest);
}

Result<std::string> read_file_content(const std::string& path) {
    std::string in_use = path;
    if (auto resolved = canonical_path(path)) {
        in_use = std::move(*resolved);
    } else if (!path_exists(path)) {
        return prefixed(kFileMissing, path);
    }
    if (is_directory(in_use)) return prefixed(kIsDirectory, in_use);
    auto text = read_text_file(in_use, kMaxReadBytes);
    if (!text) return prefixed(kReadFileFailed, text.error());
    return text;
}

Status write_file_content(const std::string& path, const std::string& content) {
    std::string in_use = path;
    if (path_exists(path)) {
        if (auto resolved = canonical_path(path)) in_use = std::move(*resolved);
    }
    if (is_directory(in_use)) return prefixed(kIsDirectory, in_use);
    Status s = replace_file_content(in_use, content);
    if (!s) return prefixed(kWriteFileFailed, s.error());
    return {};
}

std::string get_project_name(const std::string& path) {
    std::string_view last;
    std::size_t i = 0;
    while (i < path.size()) {
        const std::size_t end = path.find_first_of("/\\", i);
        const std::string_view part =
            std::string_view(path).substr(i, end == std::string::npos ? std::string::npos : end - i);
        if (!part.empty() && part != ".") last = part;
        if (end == std::string::npos) break;
        i = end + 1;
    }
    if (last.empty() || last == "..") return path;
    return std::string(last);
}

}  // namespace vx::project
