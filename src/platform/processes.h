// Which processes run, as far as the files they leave behind need to know: a process named by its id and its start
// time (an id alone may already belong to another process), and whether any running process uses a file or works
// in a folder.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

struct ProcessId {
    pid_t pid = 0;
    std::uint64_t start = 0;  // clock ticks after boot, as /proc/PID/stat gives them

    bool operator==(const ProcessId&) const = default;
};

ProcessId this_process();
// The process that has this id now, or nothing when none has.
std::optional<ProcessId> running_process(pid_t pid);

// "PID START", as a file that names its writer holds it; nothing when `text` is no such pair.
std::string process_text(const ProcessId& p);
std::optional<ProcessId> parse_process_text(std::string_view text);

// The process has ended: no process has its id, or the one that has it started at another time.
bool has_ended(const ProcessId& p);

// Some running process holds `path` open (found among the descriptors this user may look at).
bool open_in_any_process(const std::string& path);

// Some running git program's working folder is `folder` or lies below it (hooks run while its locks are held and
// its lock files are closed).
bool git_program_works_in(std::string_view folder);

}  // namespace vx
