/*
 * Answers questions about running processes by reading /proc. A process is identified by its pid
 * together with the start time in its stat file, so a reused pid is not mistaken for the process
 * that had it before. start_of supplies that time wherever an identity is built or compared, while
 * any_process walks /proc for the searches over open descriptors and working folders. Apart from
 * this process's own identity nothing is cached, so an answer describes the moment of the call.
 */
#include "platform/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/files.h"

namespace vx {

namespace {

// The start time of a running process, or nothing when no process has that id.
std::optional<std::uint64_t> start_of(pid_t pid) {
    UniqueFd fd(::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    std::string stat;
    if (read_all(fd.get(), stat, 4096) != 0) return std::nullopt;
    // "PID (COMM) STATE …": the name may hold any byte, so the fields are counted from its last ")".
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::size_t at = close + 1;
    // `at` starts on the space before field 3, the state, and each turn moves it to the space
    // before the next field. After 19 turns it stands before field 22, the start time.
    for (int field = 3; field < 22; ++field) {
        at = stat.find(' ', at + 1);
        if (at == std::string::npos) return std::nullopt;
    }
    return std::strtoull(stat.c_str() + at + 1, nullptr, 10);
}

std::string link_target(const std::string& link) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    // readlink cuts a long target without an error, so a result that fills the whole buffer may be
    // incomplete and gives an empty string, as a failure does.
    return n > 0 && static_cast<std::size_t>(n) < sizeof target ? std::string(target, static_cast<std::size_t>(n))
                                                                : std::string();
}

// Calls `f` with the id of every running process (as /proc lists them) until it answers true.
template <class F>
bool any_process(F&& f) {
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), &::closedir);
    if (!proc) return false;
    while (const dirent* e = ::readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        // Skips entries that are no process, such as "self" or "meminfo", where strtol finds no
        // number.
        if (pid <= 0 || *end != '\0') continue;
        if (f(std::string("/proc/") + e->d_name)) return true;
    }
    return false;
}

}  // namespace

ProcessId this_process() {
    // Looked up again after a fork: the child is a process of its own.
    static std::mutex mutex;
    static ProcessId self;
    std::lock_guard lock(mutex);
    if (self.pid != ::getpid()) self = {::getpid(), start_of(::getpid()).value_or(0)};
    return self;
}

std::optional<ProcessId> running_process(pid_t pid) {
    const auto start = start_of(pid);
    if (!start) return std::nullopt;
    return ProcessId{pid, *start};
}

std::string process_text(const ProcessId& p) { return std::to_string(p.pid) + " " + std::to_string(p.start); }

std::optional<ProcessId> parse_process_text(std::string_view text) {
    const std::string s(text);
    char* end = nullptr;
    const long pid = std::strtol(s.c_str(), &end, 10);
    if (pid <= 0 || *end != ' ') return std::nullopt;
    char* start_end = nullptr;
    const unsigned long long start = std::strtoull(end + 1, &start_end, 10);
    // At least one digit must follow the space, and one newline may end the pair: "4711 98765\n"
    // is accepted, "4711 " is not.
    if (start_end == end + 1 || (*start_end != '\0' && *start_end != '\n')) return std::nullopt;
    return ProcessId{static_cast<pid_t>(pid), start};
}

bool has_ended(const ProcessId& p) {
    const auto start = start_of(p.pid);
    return !start || *start != p.start;
}

bool open_in_any_process(const std::string& path) {
    struct stat wanted {};
    if (::stat(path.c_str(), &wanted) != 0) return false;
    return any_process([&](const std::string& proc) {
        const std::string fds = proc + "/fd";
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(fds.c_str()), &::closedir);
        if (!dir) return false;
        while (const dirent* e = ::readdir(dir.get())) {
            if (e->d_name[0] == '.') continue;
            struct stat st {};
            // stat follows the descriptor's link to the open file, and device and inode identify
            // it, so a file opened under another name or hard link is found too.
            if (::stat((fds + "/" + e->d_name).c_str(), &st) == 0 && st.st_dev == wanted.st_dev &&
                st.st_ino == wanted.st_ino)
                return true;
        }
        return false;
    });
}

bool git_program_works_in(std::string_view folder) {
    return any_process([&](const std::string& proc) {
        const std::string exe = link_target(proc + "/exe");
        // For an empty link target rfind gives npos, and npos + 1 wraps to 0, so the name is empty
        // and fails the prefix test.
        const std::string_view name = std::string_view(exe).substr(exe.rfind('/') + 1);
        if (!name.starts_with("git")) return false;
        return is_within(folder, link_target(proc + "/cwd"));
    });
}

}  // namespace vx
