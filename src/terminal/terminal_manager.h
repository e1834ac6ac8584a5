// The terminal registry: the application's one piece of shared state, created once at start-up.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vx {

struct TerminalSession;  // terminal_session.h
namespace terminal {
class ShellRun;  // shell_command.cpp
}

struct TerminalManager {
    std::mutex mutex;  // the terminal service's one lock
    // Set when a holder of `mutex` failed; every later command answers the lock-failure text.
    bool poisoned = false;
    std::unordered_map<std::string, std::shared_ptr<TerminalSession>> sessions;

    // The assistant's commands that have not ended yet (shell_command.h), under a lock of their own.
    std::mutex runs_mutex;
    std::vector<std::shared_ptr<terminal::ShellRun>> shell_runs;
};

inline std::shared_ptr<TerminalManager> new_terminal_manager() { return std::make_shared<TerminalManager>(); }

}  // namespace vx
