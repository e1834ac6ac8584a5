// File-system helpers shared by the services: path tests that follow links, folder creation and listing,
// whole-file reading as UTF-8 text and whole-file replacement through a temporary file.
//
// Failures carry the bare cause ("No such file or directory (os error 2)", or for text that is not UTF-8
// "stream did not contain valid UTF-8"); each service puts its own prefix in front.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace vx {

inline constexpr std::string_view kInvalidUtf8Text = "stream did not contain valid UTF-8";

// a + "/" + b, without doubling a separator that `a` already ends with.
std::string join_path(std::string_view a, std::string_view b);

// The path's attributes can be read, links followed; any failure counts as absence.
bool path_exists(const std::string& path);
// The path's attributes can be read, links followed, and describe a folder.
bool is_directory(const std::string& path);

// Creates `path` and every missing ancestor. Folders that exist already are fine, except the last one when
// `last_must_be_new` is set (then an existing path gives EEXIST). Answers 0 or the errno of the failing step.
int make_directories(const std::string& path, bool last_must_be_new = false);

// The canonical absolute path (links resolved), or nothing with `*err` set to the errno.
std::optional<std::string> canonical_path(const std::string& path, int* err = nullptr);

// Where `path` (absolute) leads as the system would follow it: every link on the way resolved, a dangling
// link through its target, and the part that does not exist yet appended as written with "." and ".."
// applied to what came before. Nothing with `*err` set to the errno for a loop of links or an unreadable
// step. Unlike canonical_path, a target that does not exist yet still has an answer.
std::optional<std::string> resolved_target(const std::string& path, int* err = nullptr);

// `path` is `root` or lies below it; both are taken as written (resolve them first).
bool is_within(std::string_view root, std::string_view path);

// The most a file command reads into memory (a file the editor opens), and the less a source scan or the code
// index reads per file. Above them a read is refused with the file's size, instead of growing a string until
// memory runs out (a sparse file of 2 GB, /dev/zero).
inline constexpr std::size_t kMaxReadBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMaxSourceBytes = std::size_t{16} << 20;

// Why a read or write refuses what is no regular file: "not a regular file: a named pipe" and the like.
std::string not_regular_text(mode_t mode);

// The whole file, which must be valid UTF-8 (a byte-order mark and CR LF are kept) and a regular file of at most
// `max_bytes`. What is no regular file (a pipe, a device, a socket) is refused without waiting on it: a pipe
// nobody writes to would hold the reader up for good.
Result<std::string> read_text_file(const std::string& path, std::size_t max_bytes);
// The same for `name` inside the open folder `dirfd` (links followed).
Result<std::string> read_text_file_at(int dirfd, const char* name, std::size_t max_bytes);

// Replaces the file's content with `bytes` through a temporary file in the same folder and a rename, so a
// failed or interrupted write leaves the old content in place. The temporary file is removed on every failure;
// only a writer that is killed leaves it behind, and the first write of the same target in a later process
// removes it (see remove_if_stale_write_temp). The file keeps its permission bits; a new file
// gets 0666 less the umask, and the old owner is kept where the system allows it. When the folder refuses new
// files but the file itself is writable, or the path is not a regular file (a device, a pipe), it is written
// in place instead. Links are not followed at `path`: callers pass the resolved path.
Status replace_file_content(const std::string& path, std::string_view bytes);

// The general form: `fill` writes the new content to the descriptor it is given and answers 0 or an errno.
// `mode`: the permission bits of the result (nothing: keep the old file's, or 0666 less the umask).
// `durable`: flush the data to disk before the rename.
Status replace_file_with(const std::string& path, std::optional<mode_t> mode, bool durable,
                         const std::function<int(int fd)>& fill);

// Moves the file (or whatever is at `path`, links not followed) to a free name beside it,
// `path` + "." + `tag` + "-" + the local time as YYYYMMDD-HHMMSS (then "-2", "-3" … when taken), never
// replacing anything. Answers the new path, or the bare system error text.
Result<std::string> rename_aside(const std::string& path, std::string_view tag);

// Whether the last component of `path` is the name of a temporary file of replace_file_with:
// ".NAME.vexorin-tmp-PID-RANDOM" beside its target NAME (NAME cut short when the whole would be too long), or the
// ".NAME.tmp-RANDOM" of earlier versions. Such files are never shown or staged as the user's own.
bool is_write_temp(std::string_view path);

// Removes the temporary files of replace_file_with that killed writers of `path` left beside it, as the first write
// of `path` in a process does: for a file that is written seldom (a record of work in progress).
void remove_stale_write_temps_of(const std::string& path);

// Removes `name` in `folder` when it is a temporary file of replace_file_with whose writer is gone: it is older
// than this process and the process that wrote it no longer runs. Answers whether it removed it.
bool remove_if_stale_write_temp(const std::string& folder, std::string_view name);

// The process that wrote the file `name` (0: not known), or nothing when `name` is not a file it looks after.
using LeftoverWriter = std::function<std::optional<pid_t>(std::string_view name)>;

// Removes the regular files of `folder` that `writer_of` names a writer for, when that writer left them behind and
// can no longer be at work on them: the file is older than this process and the writer no longer runs. Done once
// per `key` and process, which is enough: what a writer leaves later is younger than this process.
void remove_leftovers_once(const std::string& key, const std::string& folder, const LeftoverWriter& writer_of);

// Copies all bytes from `in` to `out` from their current offsets. Answers 0 or the errno.
int copy_all(int in, int out);

struct FolderEntry {
    std::string name;  // as the file system has it
    bool is_dir;       // a folder, or a link to one
    bool is_link;      // a symbolic link, to anything or nothing
};

// Appends the entries of the open folder `dirfd` ("." and ".." left out) in the order the system lists them.
// Answers 0 or the errno of a failed listing; what was read before the failure stays in `out`.
int list_folder(int dirfd, std::vector<FolderEntry>& out);

// Removes the folder `path` with everything below it; links inside are removed, never followed, and a link
// at `path` itself is refused (ENOTDIR or ELOOP). Answers 0 or the errno of the first failure; what was
// removed before it stays removed.
int remove_tree(const std::string& path);

// Owns one file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now; answers 0 or the errno of close().
    int close();

private:
    int fd_ = -1;
};

// Writes all of `bytes`, retrying short writes and EINTR. Answers 0 or the errno.
int write_all(int fd, std::string_view bytes);
// Reads everything up to the end, or EFBIG after more than `limit` bytes. Answers 0 or the errno.
int read_all(int fd, std::string& out, std::size_t limit = SIZE_MAX);

}  // namespace vx
