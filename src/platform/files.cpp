#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/os_error.h"
#include "platform/text.h"

namespace vx {

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
    if (this != &o) {
        close();
        fd_ = o.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() { close(); }

int UniqueFd::close() {
    if (fd_ < 0) return 0;
    const int rc = ::close(fd_);
    fd_ = -1;
    // Linux always releases the descriptor, even when close reports EINTR.
    return rc == 0 || errno == EINTR ? 0 : errno;
}

std::string join_path(std::string_view a, std::string_view b) {
    std::string out(a);
    if (out.empty() || out.back() != '/') out += '/';
    out += b;
    return out;
}

bool path_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int make_directories(const std::string& path, bool last_must_be_new) {
    if (path.empty()) return ENOENT;
    // Walk the ancestors from the top; each "/" ends one of them.
    std::size_t pos = 0;
    while (true) {
        pos = path.find('/', pos + 1);
        const bool last = pos == std::string::npos || path.find_first_not_of('/', pos) == std::string::npos;
        const std::string part = last ? path : path.substr(0, pos);
        if (::mkdir(part.c_str(), 0777) != 0) {
            const int err = errno;
            if (err != EEXIST) return err;
            if (last && last_must_be_new) return EEXIST;
            // Something that is not a folder stands in the way: report it as mkdir -p does.
            if (!is_directory(part)) return last ? EEXIST : ENOTDIR;
        }
        if (last) return 0;
    }
}

std::optional<std::string> canonical_path(const std::string& path, int* err) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) {
        if (err) *err = errno;
        return std::nullopt;
    }
    std::string out(resolved);
    std::free(resolved);
    return out;
}

std::optional<std::string> resolved_target(const std::string& path, int* err) {
    // Components still to walk, front first; a link's target is put in front of what followed it.
    std::vector<std::string> pending;
    const auto push_front_components = [&pending](std::string_view text) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t slash = std::min(text.find('/', start), text.size());
            if (slash > start) parts.emplace_back(text.substr(start, slash - start));
            start = slash + 1;
        }
        pending.insert(pending.end(), parts.rbegin(), parts.rend());  // pending is used as a stack
    };
    push_front_components(path);
    std::string resolved = "/";
    bool missing = false;  // once a step does not exist, the rest is only text
    int links = 0;
    const auto drop_last = [&resolved] {
        const std::size_t slash = resolved.rfind('/');
        resolved.resize(slash == 0 ? 1 : slash);
    };
    while (!pending.empty()) {
        std::string part = std::move(pending.back());
        pending.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            drop_last();
            continue;
        }
        std::string candidate = join_path(resolved, part);
        if (missing) {
            resolved = std::move(candidate);
            continue;
        }
        struct stat st;
        if (::lstat(candidate.c_str(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) {
                if (err) *err = errno;
                return std::nullopt;
            }
            missing = true;
            resolved = std::move(candidate);
            continue;
        }
        if (!S_ISLNK(st.st_mode)) {
            resolved = std::move(candidate);
            continue;
        }
        if (++links > 40) {  // the system's own limit for one lookup
            if (err) *err = ELOOP;
            return std::nullopt;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(candidate.c_str(), target.data(), target.size());
        if (n < 0) {
            if (err) *err = errno;
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(n));
        if (!target.empty() && target[0] == '/') resolved.assign(1, '/');
        push_front_components(target);
    }
    return resolved;
}

bool is_within(std::string_view root, std::string_view path) {
    if (root == "/") return !path.empty() && path[0] == '/';
    if (!path.starts_with(root)) return false;
    return path.size() == root.size() || path[root.size()] == '/';
}

int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int read_all(int fd, std::string& out, std::size_t limit) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        out.reserve(std::min(static_cast<std::size_t>(st.st_size), limit) + 1);
    }
    const std::size_t start = out.size();
    char chunk[65536];
    while (true) {
        if (out.size() - start > limit) return EFBIG;
        // Read straight into the string when it has room, else through the chunk.
        const std::size_t room = out.capacity() - out.size();
        if (room >= 4096) {
            const std::size_t old = out.size();
            out.resize(out.capacity());
            const ssize_t n = ::read(fd, out.data() + old, room);
            if (n < 0) {
                out.resize(old);
                if (errno == EINTR) continue;
                return errno;
            }
            out.resize(old + static_cast<std::size_t>(n));
            if (n == 0) return 0;
            continue;
        }
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        out.append(chunk, static_cast<std::size_t>(n));
    }
}

std::string not_regular_text(mode_t mode) {
    const char* kind = S_ISFIFO(mode)   ? "a named pipe"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISDIR(mode)  ? "a folder"
                                        : "of an unknown kind";
    return std::string("not a regular file: ") + kind;
}

namespace {

// `size`: the file's size, or nothing when it grew past the bound while it was read.
std::string too_large_text(std::optional<std::uint64_t> size, std::size_t max_bytes) {
    if (!size) return "file too large: more than " + std::to_string(max_bytes) + " bytes";
    return "file too large: " + std::to_string(*size) + " bytes (at most " + std::to_string(max_bytes) + ")";
}

// Opened without blocking (a pipe's open would wait for a writer), then looked at before anything is read.
Result<std::string> read_text(UniqueFd fd, std::size_t max_bytes) {
    if (!fd) return error(os_error_text(errno));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return error(os_error_text(errno));
    if (!S_ISREG(st.st_mode)) return error(not_regular_text(st.st_mode));
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes)
        return error(too_large_text(static_cast<std::uint64_t>(st.st_size), max_bytes));
    std::string text;
    if (int err = read_all(fd.get(), text, max_bytes)) {
        // A file that grew while it was read, or one whose size the system does not know (under /proc).
        if (err == EFBIG) return error(too_large_text(std::nullopt, max_bytes));
        return error(os_error_text(err));
    }
    if (!is_valid_utf8(text)) return error(std::string(kInvalidUtf8Text));
    return text;
}

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

}  // namespace

Result<std::string> read_text_file(const std::string& path, std::size_t max_bytes) {
    return read_text(UniqueFd(::open(path.c_str(), kReadFlags)), max_bytes);
}

Result<std::string> read_text_file_at(int dirfd, const char* name, std::size_t max_bytes) {
    return read_text(UniqueFd(::openat(dirfd, name, kReadFlags)), max_bytes);
}

namespace {

constexpr std::string_view kTempMarker = ".vexorin-tmp-";
constexpr std::string_view kOldTempMarker = ".tmp-";
constexpr std::size_t kRandomDigits = 12;
constexpr std::size_t kNameMax = 255;

// File times come from the kernel's coarse clock: read the same clock, so that a file this process writes is
// never older than the process.
timespec coarse_now() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return t;
}
const timespec kProcessStart = coarse_now();

bool older_than_process(const struct stat& st) {
    return st.st_mtim.tv_sec < kProcessStart.tv_sec ||
           (st.st_mtim.tv_sec == kProcessStart.tv_sec && st.st_mtim.tv_nsec < kProcessStart.tv_nsec);
}

bool all_of_chars(std::string_view s, bool (*ok)(char)) { return !s.empty() && std::all_of(s.begin(), s.end(), ok); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

std::string_view last_component(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// What a temporary file's name says: its target's name (perhaps cut short) and the process that wrote it.
struct TempName {
    std::string_view target;
    pid_t writer = 0;  // 0: a name of the older form, which does not say
};

std::optional<TempName> parse_temp_name(std::string_view name) {
    if (name.size() < 2 || name[0] != '.') return std::nullopt;
    if (name.size() < kRandomDigits || !all_of_chars(name.substr(name.size() - kRandomDigits), is_hex))
        return std::nullopt;
    const std::string_view rest = name.substr(0, name.size() - kRandomDigits);
    if (rest.ends_with('-')) {
        const std::string_view head = rest.substr(0, rest.size() - 1);
        const std::size_t marker = head.rfind(kTempMarker);
        if (marker != std::string_view::npos && marker > 1) {
            const std::string_view pid = head.substr(marker + kTempMarker.size());
            if (all_of_chars(pid, is_digit) && pid.size() <= 9 && pid[0] != '0')
                return TempName{name.substr(1, marker - 1), static_cast<pid_t>(std::stol(std::string(pid)))};
        }
    }
    if (rest.ends_with(kOldTempMarker) && rest.size() > kOldTempMarker.size() + 1)
        return TempName{rest.substr(1, rest.size() - kOldTempMarker.size() - 1), 0};
    return std::nullopt;
}

// Whether the temporary file `name` belongs to the target named `target_name`. A name at the length limit had
// its target's name cut short.
bool temp_belongs_to(const TempName& temp, std::string_view name, std::string_view target_name) {
    if (temp.target == target_name) return true;
    return name.size() + 4 > kNameMax && target_name.starts_with(temp.target);
}

bool writer_is_gone(pid_t writer) {
    if (writer == 0 || writer == ::getpid()) return true;  // this process's own are never older than it
    return ::kill(writer, 0) != 0 && errno == ESRCH;
}

bool remove_if_left_by_ended_writer(int dirfd, const char* name, pid_t writer) {
    struct stat st;
    if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
    if (!older_than_process(st) || !writer_is_gone(writer)) return false;
    return ::unlinkat(dirfd, name, 0) == 0;
}

// Removes what killed writers of `path` left beside it.
void sweep_stale_temps_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string_view target_name = last_component(path);
    remove_leftovers_once(path, dir, [target_name](std::string_view name) -> std::optional<pid_t> {
        const auto temp = parse_temp_name(name);
        if (!temp || !temp_belongs_to(*temp, name, target_name)) return std::nullopt;
        return temp->writer;
    });
}

// ".NAME.vexorin-tmp-PID-RANDOM" beside `path`, with NAME cut short (at a character's start) when the whole
// name would be longer than a file name can be.
std::string temp_name_beside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    unsigned char random[kRandomDigits / 2];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        const auto seed = static_cast<unsigned long long>(::getpid()) ^ reinterpret_cast<std::uintptr_t>(&random);
        for (unsigned k = 0; k < sizeof random; ++k) random[k] = static_cast<unsigned char>(seed >> (8 * k));
    }
    static const char hex[] = "0123456789abcdef";
    std::string suffix(kTempMarker);
    suffix += std::to_string(::getpid());
    suffix += '-';
    for (unsigned char b : random) {
        suffix += hex[b >> 4];
        suffix += hex[b & 15];
    }
    if (1 + base.size() + suffix.size() > kNameMax) {
        std::size_t keep = kNameMax - 1 - suffix.size();
        while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
        base.resize(keep);
    }
    return dir + "." + base + suffix;
}

// The temporary file until it is renamed into place: removed whenever the write stops short, however it does.
class PendingTemp {
public:
    explicit PendingTemp(std::string path) : path_(std::move(path)) {}
    PendingTemp(const PendingTemp&) = delete;
    PendingTemp& operator=(const PendingTemp&) = delete;
    ~PendingTemp() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }
    void renamed() { path_.clear(); }

private:
    std::string path_;
};

Status fill_in_place(const std::string& path, const std::function<int(int fd)>& fill) {
    // Opened without waiting: a pipe that nobody reads answers ENXIO at once instead of holding the writer up for
    // good. Once open, the writes wait as usual.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
    if (!fd) return error(os_error_text(errno));
    if (const int flags = ::fcntl(fd.get(), F_GETFL); flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) < 0)
        return error(os_error_text(errno));
    if (int err = fill(fd.get())) return error(os_error_text(err));
    if (int err = fd.close()) return error(os_error_text(err));
    return {};
}

}  // namespace

Status replace_file_with(const std::string& path, std::optional<mode_t> mode, bool durable,
                         const std::function<int(int fd)>& fill) {
    struct stat old;
    const bool existed = ::stat(path.c_str(), &old) == 0;
    // Devices, pipes and the like are written as they are; a rename would put a plain file in their place.
    if (existed && !S_ISREG(old.st_mode)) return fill_in_place(path, fill);
    if (!mode && existed) mode = old.st_mode & 07777;
    // The rename would replace a file that its permission bits keep from being written.
    if (existed && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
        return error(os_error_text(EACCES));
    }
    sweep_stale_temps_of(path);
    std::optional<PendingTemp> temp;
    UniqueFd fd;
    for (int attempt = 0; attempt < 16 && !fd; ++attempt) {
        std::string name = temp_name_beside(path);
        fd = UniqueFd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd) temp.emplace(std::move(name));
        else if (errno != EEXIST) break;
    }
    if (!fd) {
        const int err = errno;
        if ((err == EACCES || err == EPERM) && existed) return fill_in_place(path, fill);
        return error(os_error_text(err));
    }
    // The new file keeps the old one's owner where the system allows it (it always does for the owner's group
    // and for root); a refusal leaves the writer as the owner.
    if (existed) (void)::fchown(fd.get(), old.st_uid, old.st_gid);
    if (mode && ::fchmod(fd.get(), *mode) != 0) return error(os_error_text(errno));
    if (int err = fill(fd.get())) return error(os_error_text(err));
    // Flushed before the rename, so a crash never leaves an empty file in place of the old one.
    if (durable && ::fsync(fd.get()) != 0) return error(os_error_text(errno));
    if (int err = fd.close()) return error(os_error_text(err));
    if (::rename(temp->path().c_str(), path.c_str()) != 0) return error(os_error_text(errno));
    temp->renamed();
    return {};
}

Result<std::string> rename_aside(const std::string& path, std::string_view tag) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + "." + std::string(tag) + "-" + stamp;
    for (int n = 1; n <= 1000; ++n) {
        const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) return candidate;
        int err = errno;
        if (err == EEXIST) continue;
        if (err == EINVAL || err == ENOSYS) {
            // A file system that cannot refuse to replace: look first, then rename.
            struct stat st {};
            if (::lstat(candidate.c_str(), &st) == 0) continue;
            if (::rename(path.c_str(), candidate.c_str()) == 0) return candidate;
            err = errno;
        }
        return error(os_error_text(err));
    }
    return error(os_error_text(EEXIST));
}

void remove_leftovers_once(const std::string& key, const std::string& folder, const LeftoverWriter& writer_of) {
    static std::mutex mutex;
    static std::unordered_set<std::string> swept;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(key).second) return;
    }
    UniqueFd dirfd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirfd) return;
    std::vector<FolderEntry> entries;
    (void)list_folder(dirfd.get(), entries);
    for (const FolderEntry& e : entries) {
        if (e.is_dir || e.is_link) continue;
        if (const auto writer = writer_of(e.name)) remove_if_left_by_ended_writer(dirfd.get(), e.name.c_str(), *writer);
    }
}

void remove_stale_write_temps_of(const std::string& path) { sweep_stale_temps_of(path); }

bool is_write_temp(std::string_view path) { return parse_temp_name(last_component(path)).has_value(); }

bool remove_if_stale_write_temp(const std::string& folder, std::string_view name) {
    const auto temp = parse_temp_name(name);
    if (!temp) return false;
    UniqueFd dirfd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dirfd && remove_if_left_by_ended_writer(dirfd.get(), std::string(name).c_str(), temp->writer);
}

Status replace_file_content(const std::string& path, std::string_view bytes) {
    return replace_file_with(path, std::nullopt, /*durable=*/true, [&](int fd) { return write_all(fd, bytes); });
}

int copy_all(int in, int out) {
    // copy_file_range lets the kernel (or the file system) do the copy; fall back to read and write.
    while (true) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0) return 0;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) break;
        return errno;
    }
    char chunk[65536];
    while (true) {
        const ssize_t n = ::read(in, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        if (int err = write_all(out, std::string_view(chunk, static_cast<std::size_t>(n)))) return err;
    }
}

int list_folder(int dirfd, std::vector<FolderEntry>& out) {
    // A descriptor of its own: closedir closes it, the caller keeps `dirfd`.
    const int listing_fd = ::dup(dirfd);
    if (listing_fd < 0) return errno;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing_fd), &::closedir);
    if (!dir) {
        const int err = errno;
        ::close(listing_fd);
        return err;
    }
    ::rewinddir(dir.get());  // the duplicate shares the offset of an earlier listing
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) return errno;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry e{std::string(name), entry->d_type == DT_DIR, entry->d_type == DT_LNK};
        struct stat st;
        if (entry->d_type == DT_UNKNOWN && ::fstatat(dirfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            e.is_dir = S_ISDIR(st.st_mode);
            e.is_link = S_ISLNK(st.st_mode);
        }
        if (e.is_link) e.is_dir = ::fstatat(dirfd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        out.push_back(std::move(e));
    }
}

namespace {

// Removes everything inside the open folder `dirfd`. Links are removed, never followed.
int remove_contents(int dirfd) {
    // Names first, removal after: the listing is not disturbed by the removals.
    std::vector<FolderEntry> entries;
    if (int err = list_folder(dirfd, entries)) return err;
    for (const FolderEntry& e : entries) {
        if (e.is_dir && !e.is_link) {
            UniqueFd child(::openat(dirfd, e.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child) return errno;
            if (int err = remove_contents(child.get())) return err;
            child.close();
            if (::unlinkat(dirfd, e.name.c_str(), AT_REMOVEDIR) != 0) return errno;
        } else if (::unlinkat(dirfd, e.name.c_str(), 0) != 0) {
            return errno;
        }
    }
    return 0;
}

}  // namespace

int remove_tree(const std::string& path) {
    UniqueFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) return errno;
    if (int err = remove_contents(dir.get())) return err;
    dir.close();
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace vx
