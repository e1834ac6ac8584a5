// One command line run for the assistant: the user's shell with `-c`, in the open project's folder, without a
// terminal. Standard input is /dev/null; standard output and error go through one pipe, interleaved as a
// terminal would show them. The command, and everything it starts, ends with the shell, with the time limit
// or with a cancel, whichever comes first: its process group is killed, so no background child stays.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lib/result.h"
#include "terminal/terminal_manager.h"

namespace vx::terminal {

struct ShellRunLimits {
    std::chrono::milliseconds time_limit{std::chrono::seconds(120)};
    // Output kept; the rest is read and dropped, so the command is never held up by a full pipe.
    std::size_t output_cap = 256 * 1024;
};

// The reply's last line, followed by the shell's exit status (128 + the signal's number after a signal).
inline constexpr std::string_view kExitStatusLabel = "退出码: ";
inline constexpr std::string_view kCancelledText = "命令已取消";

// Checks that `cwd` (absolute) is the folder `project_path` or lies inside it, links followed, and starts
// `command` there. `done` is called exactly once, from another thread: with the output (valid UTF-8), any
// notes about the cap or the time limit, and the exit status line; or with the failure's text (the check,
// the start, or kCancelledText). A `run_id` names the run for cancel_shell_command while it runs; an id
// already running is refused.
void run_shell_command(const std::shared_ptr<TerminalManager>& state, const std::string& command,
                       const std::string& cwd, const std::string& project_path,
                       const std::optional<std::string>& run_id, std::function<void(Result<std::string>)> done,
                       ShellRunLimits limits = {});

// Ends the run named `run_id` at once (its whole process group); a run that has ended, or an unknown id, is no
// error: the turn that stops it may come after the command's own end.
Status cancel_shell_command(TerminalManager& state, const std::string& run_id);

// Ends every run still going; for the application's exit, so no command outlives it.
void end_shell_commands(TerminalManager& state);

}  // namespace vx::terminal
