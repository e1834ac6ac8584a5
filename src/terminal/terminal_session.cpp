#include "terminal/terminal_session.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "lib/json_writer.h"
#include "platform/os_error.h"
#include "platform/text.h"
#include "terminal/terminal_records.h"

namespace vx::terminal {

namespace {

constexpr std::size_t kChunk = 8192;
// How long a hung-up shell may take to end before its group is killed.
constexpr int kHangupGraceMs = 1000;

void emit_quietly(EventSink& events, const char* name, std::string payload) {
    try {
        events.emit(name, std::move(payload));
    } catch (...) {
        // The page may be gone; the output keeps being read either way.
    }
}

}  // namespace

Result<std::shared_ptr<Terminal>> Terminal::make(std::string id, std::unique_ptr<platform::PtyProcess> pty) {
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake) return error(os_error_text(errno));
    return std::make_shared<Terminal>(std::move(id), std::move(pty), std::move(wake));
}

void Terminal::wake() {
    const std::uint64_t one = 1;
    (void)!::write(wake_.get(), &one, sizeof one);
}

Status Terminal::write(std::string_view data) {
    std::lock_guard lock(input_mutex_);
    if (!write_error_.empty()) return error(write_error_);
    if (data.empty()) return {};
    const std::size_t queued = pending_.size() - pending_start_;
    if (queued + data.size() > kInputQueueLimit) return error("终端 " + id_ + " 的输入积压超过 1 MiB，本次写入未执行");
    if (queued == 0) {
        // Nothing waits: give the pty what it takes now, queue the rest.
        const ssize_t n = ::write(pty_->master(), data.data(), data.size());
        if (n < 0 && errno != EAGAIN && errno != EINTR) return error(os_error_text(errno));
        if (n > 0) data.remove_prefix(static_cast<std::size_t>(n));
        if (data.empty()) return {};
        pending_.clear();
        pending_start_ = 0;
    }
    pending_.append(data);
    wake();
    return {};
}

bool Terminal::has_pending() {
    std::lock_guard lock(input_mutex_);
    return pending_start_ < pending_.size();
}

void Terminal::flush_pending() {
    std::lock_guard lock(input_mutex_);
    while (pending_start_ < pending_.size()) {
        const ssize_t n = ::write(pty_->master(), pending_.data() + pending_start_, pending_.size() - pending_start_);
        if (n > 0) {
            pending_start_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            write_error_ = os_error_text(errno);
            pending_.clear();
            pending_start_ = 0;
        }
        return;
    }
    pending_.clear();
    pending_start_ = 0;
}

Status Terminal::resize(platform::PtySize size) { return pty_->resize(size); }

void Terminal::close() {
    if (closing_.exchange(true)) return;
    pty_->signal_group(SIGHUP);
    wake();
}

bool Terminal::wait_exit(int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!pty_->try_wait()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (pty_->exit_fd() >= 0) {
            pollfd p{pty_->exit_fd(), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return true;
}

// The output has ended or the terminal was closed: the shell is given a moment to go, then its group is
// hung up (if not yet) and finally killed, so it is always reaped.
int Terminal::finish(bool hung_up) {
    if (!wait_exit(hung_up ? kHangupGraceMs : kHangupGraceMs / 2)) {
        if (!hung_up) {
            pty_->signal_group(SIGHUP);
            if (wait_exit(kHangupGraceMs)) return pty_->wait();
        }
        pty_->signal_group(SIGKILL);
    }
    return pty_->wait();
}

int Terminal::run(EventSink& events) {
    char buf[kChunk];
    std::size_t carried = 0;  // bytes of a character cut off at the end of the last read, at buf's start
    std::string text;
    const int master = pty_->master();

    // Decodes buf[0, carried + n) and emits what is complete; returns false when the output has ended.
    auto read_once = [&]() -> int {
        const ssize_t n = ::read(master, buf + carried, kChunk - carried);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
        if (n <= 0) return -1;  // end of output (EIO once the shell side is closed) or a read error
        const std::size_t total = carried + static_cast<std::size_t>(n);
        text.clear();
        const std::size_t used = decode_utf8_chunk(std::string_view(buf, total), text, false);
        carried = total - used;
        std::memmove(buf, buf + used, carried);
        if (!text.empty()) emit_quietly(events, kOutputEvent, write_json_compact(TerminalOutput{id_, text}));
        return 1;
    };

    bool hung_up = false;
    bool shell_gone = false;  // the shell has ended; what it wrote may still be on its way through the pty
    for (;;) {
        pollfd fds[3];
        nfds_t count = 2;
        fds[0] = {master, static_cast<short>(POLLIN | (has_pending() ? POLLOUT : 0)), 0};
        fds[1] = {wake_.get(), POLLIN, 0};
        if (!shell_gone && pty_->exit_fd() >= 0) fds[count++] = {pty_->exit_fd(), POLLIN, 0};
        const int ready = ::poll(fds, count, shell_gone ? 200 : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Quiet after the shell's end: a child still holding the terminal does not keep it open.
        if (ready == 0) break;
        if (fds[1].revents) {
            std::uint64_t counter;
            (void)!::read(wake_.get(), &counter, sizeof counter);
            if (closing_) {
                hung_up = true;
                break;
            }
        }
        if (fds[0].revents & POLLOUT) flush_pending();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (read_once() < 0) break;
        }
        if (count == 3 && fds[2].revents) shell_gone = true;
    }
    if (carried > 0) {
        text.clear();
        decode_utf8_chunk(std::string_view(buf, carried), text, true);
        emit_quietly(events, kOutputEvent, write_json_compact(TerminalOutput{id_, text}));
    }
    return finish(hung_up || closing_);
}

}  // namespace vx::terminal
