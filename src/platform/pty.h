// Pseudo terminals: a shell started on a pty, its master end, resizing, hangup and reaping.
//
// Every descriptor made here is close-on-exec, so no shell inherits another terminal's master and no
// other child (git, the file chooser) inherits any of them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/result.h"
#include "platform/child_process.h"
#include "platform/files.h"

namespace vx::platform {

struct PtySize {
    std::uint16_t rows = 24;
    std::uint16_t cols = 80;
};

struct PtyCommand {
    std::string program;  // a path, or a name looked up in PATH
    std::vector<std::string> args;
    // Used when it names an existing folder; else $HOME when that is one; else our own working folder.
    std::optional<std::string> cwd;
    // The child's environment as NAME=value entries; empty: pty_environment().
    std::vector<std::string> env;
};

// Our environment with TERM=xterm-256color, and LANG=C.UTF-8 when no UTF-8 locale is set.
std::vector<std::string> pty_environment();

// A shell running on its own pty, in its own session and process group (its pid is the group's id).
class PtyProcess {
public:
    // Opens a pty of `size`, starts the command on it and returns once the program is running. A program
    // that cannot be found or executed fails here, with nothing left behind.
    static Result<std::unique_ptr<PtyProcess>> spawn(const PtyCommand& command, PtySize size);

    int master() const { return master_.get(); }  // non-blocking
    // Readable once the child has exited (a pidfd), or -1 where the system has none.
    int exit_fd() const { return child_->exit_fd(); }
    pid_t pid() const { return child_->pid(); }

    Status resize(PtySize size);
    // Sends `signal` to the child's process group, unless the child has been reaped already.
    void signal_group(int signal) { child_->signal_group(signal); }
    // Reaps the child and returns its status (see ChildGroup::wait). Blocks until the child has ended.
    int wait() { return child_->wait(); }
    // The same without blocking; nothing while the child still runs.
    std::optional<int> try_wait() { return child_->try_wait(); }

private:
    PtyProcess(UniqueFd master, std::unique_ptr<ChildGroup> child)
        : master_(std::move(master)), child_(std::move(child)) {}

    UniqueFd master_;
    // Kills and reaps a child that is still unreaped when the pty goes (normally the owner has done so).
    std::unique_ptr<ChildGroup> child_;
};

}  // namespace vx::platform
