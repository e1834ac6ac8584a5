// The terminal registry: the application's one piece of shared state, created once at start-up.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vx {

struct TerminalSession;  // terminal_session.h

struct TerminalManager {
    std::mutex mutex;  // the terminal service's one lock
    // Set when a holder of `mutex` failed; every later command answers the lock-failure text.
    bool poisoned = false;
    std::unordered_map<std::string, std::shared_ptr<TerminalSession>> sessions;
};

inline std::shared_ptr<TerminalManager> new_terminal_manager() { return std::make_shared<TerminalManager>(); }

}  // namespace vx
