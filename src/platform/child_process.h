// A program started in a session and process group of its own (its pid is the group's id), so that it and
// everything it starts can be signalled together, and reaped exactly once: the shells on ptys and the
// commands run through a pipe share this.
//
// Every descriptor made here is close-on-exec; the child sees only the three standard streams it is given.
#pragma once

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"
#include "platform/files.h"

namespace vx::platform {

// The value of NAME in NAME=value entries; empty when it has none.
std::string_view environment_value(const std::vector<std::string>& env, std::string_view name);
// Our environment with TERM set to `term`, and LANG=C.UTF-8 when no UTF-8 locale is set.
std::vector<std::string> child_environment(std::string_view term);

struct ChildSpec {
    std::string program;  // a path, or a name looked up in the PATH of `env`
    std::vector<std::string> args;
    std::string cwd;               // empty: our own working folder
    std::vector<std::string> env;  // NAME=value entries
    // The child's standard input, output and error (the same descriptor may stand for several).
    int stdin_fd = -1;
    int stdout_fd = -1;
    int stderr_fd = -1;
    // Make the standard input (a pty's slave end) the new session's controlling terminal.
    bool controlling_terminal = false;
};

class ChildGroup {
public:
    // Starts the program and returns once it runs. A program that cannot be found or executed, or a working
    // folder that cannot be entered, fails here with the system's text and nothing left behind.
    static Result<std::unique_ptr<ChildGroup>> spawn(const ChildSpec& spec);

    ChildGroup(const ChildGroup&) = delete;
    ChildGroup& operator=(const ChildGroup&) = delete;
    // Kills the whole group and reaps the child when that has not happened yet.
    ~ChildGroup();

    pid_t pid() const { return pid_; }
    // Readable once the child has exited (a pidfd), or -1 where the system has none.
    int exit_fd() const { return pidfd_.get(); }

    // Sends `signal` to the child's process group, unless the child has been reaped already.
    void signal_group(int signal);
    // Reaps the child and returns its status: the exit code, 128 + the signal's number when a signal ended
    // it, 0 when it is unknown. Blocks until the child has ended.
    int wait();
    // The same without blocking; nothing while the child still runs.
    std::optional<int> try_wait();
    // The child has ended, without reaping it: its group can still be signalled safely.
    bool has_exited();

private:
    ChildGroup(pid_t pid, UniqueFd pidfd) : pid_(pid), pidfd_(std::move(pidfd)) {}
    int reap(int options, bool& done);

    pid_t pid_;
    UniqueFd pidfd_;
    std::mutex mutex_;  // guards reaped_: no signal may reach a pid that was reaped and reused
    bool reaped_ = false;
    int status_ = 0;
};

}  // namespace vx::platform
