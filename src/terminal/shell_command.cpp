#include "terminal/shell_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/os_error.h"
#include "platform/text.h"
#include "terminal/terminal_commands.h"

namespace vx::terminal {

namespace {

using Clock = std::chrono::steady_clock;

// After the group is killed, what it wrote is read to the end; only a process that left the group (setsid)
// could hold the pipe open longer, and it is not waited for beyond this.
constexpr int kDrainMs = 1000;

std::string size_text(std::size_t bytes) {
    if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
    return std::to_string(bytes) + " 字节";
}

std::string duration_text(std::chrono::milliseconds ms) {
    if (ms.count() % 1000 == 0) return std::to_string(ms.count() / 1000) + " 秒";
    return std::to_string(ms.count()) + " 毫秒";
}

Result<std::string> checked_cwd(const std::string& cwd, const std::string& project_path) {
    for (const std::string* p : {&project_path, &cwd}) {
        if (p->empty() || (*p)[0] != '/') return error("路径必须是绝对路径: " + *p);
    }
    int err = 0;
    const auto root = canonical_path(project_path, &err);
    if (!root) return error("项目路径无效: " + project_path + " (" + os_error_text(err) + ")");
    const auto dir = canonical_path(cwd, &err);
    if (!dir) return error("工作目录无效: " + cwd + " (" + os_error_text(err) + ")");
    if (!is_within(*root, *dir)) return error("工作目录不在项目之内: " + cwd);
    if (!is_directory(*dir)) return error("工作目录不是文件夹: " + cwd);
    return *dir;
}

}  // namespace

class ShellRun {
public:
    ShellRun(std::optional<std::string> id, std::unique_ptr<platform::ChildGroup> child, UniqueFd output, UniqueFd wake,
             std::size_t cap)
        : id_(std::move(id)), child_(std::move(child)), output_(std::move(output)), wake_(std::move(wake)), cap_(cap) {}

    const std::optional<std::string>& id() const { return id_; }

    // Kills the whole group at once (from any thread) and lets collect() know it was cancelled.
    void cancel() {
        cancelled_ = true;
        child_->signal_group(SIGKILL);
        const std::uint64_t one = 1;
        (void)!::write(wake_.get(), &one, sizeof one);
    }

    // Reads the output until the shell ends, the time runs out or a cancel comes; then ends the group, reads
    // what it wrote and reaps the shell. Run by the command's own thread.
    Result<std::string> collect(const ShellRunLimits& limits) {
        const auto deadline = Clock::now() + limits.time_limit;
        bool timed_out = false;
        bool output_open = true;
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                timed_out = true;
                break;
            }
            pollfd fds[3] = {{wake_.get(), POLLIN, 0}, {child_->exit_fd(), POLLIN, 0}, {output_.get(), POLLIN, 0}};
            // Without a pidfd the shell's end is looked for every 50 ms.
            const bool has_exit_fd = child_->exit_fd() >= 0;
            const int wait_ms = static_cast<int>(has_exit_fd ? std::min<long long>(left.count(), 60'000)
                                                             : std::min<long long>(left.count(), 50));
            if (!output_open) fds[2].fd = -1;
            if (!has_exit_fd) fds[1].fd = -1;
            const int ready = ::poll(fds, 3, wait_ms);
            if (ready < 0 && errno != EINTR) break;
            if (cancelled_ || fds[0].revents) break;
            if (fds[2].revents) output_open = read_some();
            if (has_exit_fd ? fds[1].revents != 0 : child_->has_exited()) break;
        }
        // Whatever the command left running (a `&` child) ends with it.
        child_->signal_group(SIGKILL);
        while (output_open) {
            pollfd p{output_.get(), POLLIN, 0};
            const int ready = ::poll(&p, 1, kDrainMs);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            output_open = read_some();
        }
        const int status = child_->wait();
        if (cancelled_) return error(std::string(kCancelledText));
        return reply_text(status, timed_out, limits);
    }

private:
    // Keeps what fits under the cap and counts the rest; false once the output has ended.
    bool read_some() {
        char buf[65536];
        const ssize_t n = ::read(output_.get(), buf, sizeof buf);
        if (n < 0) return errno == EAGAIN || errno == EINTR;
        if (n == 0) return false;
        total_ += static_cast<std::size_t>(n);
        if (kept_.size() < cap_) kept_.append(buf, std::min(static_cast<std::size_t>(n), cap_ - kept_.size()));
        return true;
    }

    std::string reply_text(int status, bool timed_out, const ShellRunLimits& limits) const {
        std::string text;
        const bool cut = total_ > kept_.size();
        // A character cut by the cap is dropped with the rest, not replaced.
        const std::size_t shown = decode_utf8_chunk(kept_, text, !cut);
        if (!text.empty() && text.back() != '\n') text += '\n';
        if (cut) {
            text += "…（输出超过 " + size_text(limits.output_cap) + "，其余 " + std::to_string(total_ - shown) +
                    " 字节已省略）\n";
        }
        if (timed_out) text += "（命令运行超过 " + duration_text(limits.time_limit) + "，已被终止）\n";
        text += kExitStatusLabel;
        text += std::to_string(status);
        return text;
    }

    const std::optional<std::string> id_;
    const std::unique_ptr<platform::ChildGroup> child_;
    const UniqueFd output_;  // the read end of the pipe behind standard output and error; non-blocking
    const UniqueFd wake_;    // an eventfd that interrupts collect()'s poll
    std::atomic<bool> cancelled_{false};
    const std::size_t cap_;
    std::string kept_;
    std::size_t total_ = 0;
};

namespace {

void unregister(const std::weak_ptr<TerminalManager>& weak, const std::shared_ptr<ShellRun>& run) {
    const auto state = weak.lock();
    if (!state) return;
    std::lock_guard lock(state->runs_mutex);
    std::erase(state->shell_runs, run);
}

Result<std::shared_ptr<ShellRun>> start(const std::string& command, const std::string& dir,
                                        const std::optional<std::string>& run_id, std::size_t cap) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return error(os_error_text(errno));
    UniqueFd read_end(fds[0]), write_end(fds[1]);
    UniqueFd null_input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!null_input) return error(os_error_text(errno));
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake) return error(os_error_text(errno));

    platform::ChildSpec spec{user_shell(), {"-c", command}, dir, platform::child_environment("dumb")};
    spec.stdin_fd = null_input.get();
    spec.stdout_fd = spec.stderr_fd = write_end.get();
    auto child = platform::ChildGroup::spawn(spec);
    if (!child) return error("无法启动命令: " + child.error());
    write_end = UniqueFd();  // else the output would never end
    ::fcntl(read_end.get(), F_SETFL, ::fcntl(read_end.get(), F_GETFL) | O_NONBLOCK);
    return std::make_shared<ShellRun>(run_id, std::move(child.value()), std::move(read_end), std::move(wake), cap);
}

}  // namespace

void run_shell_command(const std::shared_ptr<TerminalManager>& state, const std::string& command,
                       const std::string& cwd, const std::string& project_path,
                       const std::optional<std::string>& run_id, std::function<void(Result<std::string>)> done,
                       ShellRunLimits limits) {
    auto dir = checked_cwd(cwd, project_path);
    if (!dir) return done(std::move(dir).take_error());

    std::shared_ptr<ShellRun> run;
    {
        // Held while the shell starts, so two runs can never take the same id.
        std::lock_guard lock(state->runs_mutex);
        if (run_id && std::any_of(state->shell_runs.begin(), state->shell_runs.end(),
                                  [&](const auto& r) { return r->id() == run_id; }))
            return done(error("命令 " + *run_id + " 已在运行"));
        auto started = start(command, dir.value(), run_id, limits.output_cap);
        if (!started) return done(std::move(started).take_error());
        run = std::move(started.value());
        state->shell_runs.push_back(run);
    }
    const std::weak_ptr<TerminalManager> weak = state;
    try {
        std::thread([run, weak, done, limits] {
            auto result = run->collect(limits);
            unregister(weak, run);
            done(std::move(result));
        }).detach();
    } catch (const std::system_error& e) {
        // Nobody would read the command: it is ended here, and reaped as `run` goes.
        run->cancel();
        unregister(weak, run);
        done(error(std::string("无法启动命令读取线程: ") + e.what()));
    }
}

Status cancel_shell_command(TerminalManager& state, const std::string& run_id) {
    std::lock_guard lock(state.runs_mutex);
    for (const auto& run : state.shell_runs)
        if (run->id() == run_id) run->cancel();
    return {};
}

void end_shell_commands(TerminalManager& state) {
    std::lock_guard lock(state.runs_mutex);
    for (const auto& run : state.shell_runs) run->cancel();
}

}  // namespace vx::terminal
