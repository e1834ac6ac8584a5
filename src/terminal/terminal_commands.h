// The terminal commands: shells on ptys, their input, size and end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/app.h"
#include "lib/result.h"
#include "platform/pty.h"
#include "terminal/terminal_manager.h"
#include "terminal/terminal_records.h"

namespace vx::terminal {

inline constexpr const char* kLockFailure = "poisoned lock: another task failed inside";

// The program and arguments for a `shell` choice: "cmd" → /bin/sh; "wsl" → the user's shell with -l;
// "gitbash" → bash --login -i; anything else or none → the user's shell.
platform::PtyCommand shell_command(const std::optional<std::string>& shell);
// $SHELL, else the passwd entry's shell, else /bin/bash.
std::string user_shell();

Result<TerminalInfo> create_terminal(EventSink& events, const std::shared_ptr<TerminalManager>& state,
                                     const std::optional<std::string>& cwd, const std::optional<std::string>& shell);
Status write_terminal(TerminalManager& state, const std::string& id, const std::string& data);
Status resize_terminal(TerminalManager& state, const std::string& id, std::uint16_t cols, std::uint16_t rows);
Status close_terminal(TerminalManager& state, const std::string& id);
Result<std::vector<std::string>> list_terminals(TerminalManager& state);

}  // namespace vx::terminal
