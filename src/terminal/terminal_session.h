// One open terminal: its shell on a pty, the queue of input not yet taken by the pty, and the loop its
// own thread runs to read the output and hand the queued input on.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "lib/app.h"
#include "lib/result.h"
#include "platform/pty.h"

namespace vx::terminal {

// Input waiting for the pty beyond this is refused rather than held without bound.
inline constexpr std::size_t kInputQueueLimit = 1 << 20;

class Terminal {
public:
    static Result<std::shared_ptr<Terminal>> make(std::string id, std::unique_ptr<platform::PtyProcess> pty);

    const std::string& id() const { return id_; }
    pid_t pid() const { return pty_->pid(); }

    // Hands `data` to the shell without blocking: what the pty does not take at once is queued, in order.
    Status write(std::string_view data);
    Status resize(platform::PtySize size);
    // Hangs up the shell's process group and stops the loop; the loop then reaps the shell.
    void close();

    // Reads the output until it ends or close() is called, emitting "terminal-output" chunks of at most
    // 8192 bytes; then reaps the shell and returns its exit status. Run by the terminal's own thread.
    int run(EventSink& events);

    Terminal(std::string id, std::unique_ptr<platform::PtyProcess> pty, UniqueFd wake)
        : id_(std::move(id)), pty_(std::move(pty)), wake_(std::move(wake)) {}

private:
    void wake();
    bool has_pending();
    void flush_pending();
    int finish(bool hung_up);
    bool wait_exit(int milliseconds);

    const std::string id_;
    const std::unique_ptr<platform::PtyProcess> pty_;
    const UniqueFd wake_;  // an eventfd that interrupts the loop's poll
    std::atomic<bool> closing_{false};

    std::mutex input_mutex_;
    std::string pending_;  // queued input; bytes before pending_start_ are written already
    std::size_t pending_start_ = 0;
    std::string write_error_;  // set once a write failed; every later write answers it
};

}  // namespace vx::terminal

namespace vx {

// The registry's value for one terminal; destroying it (close, or the end of output) ends the terminal.
struct TerminalSession {
    std::shared_ptr<terminal::Terminal> terminal;
    explicit TerminalSession(std::shared_ptr<terminal::Terminal> t) : terminal(std::move(t)) {}
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    ~TerminalSession() {
        if (terminal) terminal->close();
    }
};

}  // namespace vx
