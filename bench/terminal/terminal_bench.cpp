// 100 MB of output drained through a terminal to the event sink, beside a bare reader of the same bytes
// from a pty (what `cat` of the pty does) in the same run.
//
//   vx_bench_terminal [megabytes]
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/pty.h"
#include "terminal/terminal_commands.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts the output and notes when the exit event arrives.
class CountingSink : public vx::EventSink {
public:
    void emit(std::string name, std::string payload) override {
        std::lock_guard lock(mutex_);
        if (name == "terminal-exit") {
            done_ = true;
            changed_.notify_all();
        } else {
            bytes_ += payload.size();
            ++events_;
        }
    }
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_; });
    }
    std::size_t bytes_ = 0, events_ = 0;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 100.0;
    const auto size = static_cast<std::size_t>(megabytes * 1e6);
    const std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                               "/vx-bench-terminal-" + std::to_string(::getpid());
    std::system(("mkdir -p " + folder).c_str());
    const std::string file = folder + "/output.txt";
    {
        std::string line = "类 示例 方法 输出(\"terminal output 终端输出\") 结束 0123456789\n";
        std::ofstream out(file, std::ios::binary);
        std::string block;
        while (block.size() < (1 << 20)) block += line;
        for (std::size_t written = 0; written < size; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
    }
    const std::string head_args = std::to_string(size);

    // Ours: a terminal whose "shell" prints the file, every chunk made into an event.
    const std::string script = folder + "/print.sh";
    std::ofstream(script) << "#!/bin/sh\nexec head -c " << head_args << " '" << file << "'\n";
    std::system(("chmod +x '" + script + "'").c_str());
    ::setenv("SHELL", script.c_str(), 1);
    CountingSink sink;
    auto state = vx::new_terminal_manager();
    const auto t0 = Clock::now();
    auto info = vx::terminal::create_terminal(sink, state, std::nullopt, std::nullopt);
    if (!info.ok()) {
        std::fprintf(stderr, "%s\n", info.error().c_str());
        return 1;
    }
    sink.wait();
    const std::chrono::duration<double> ours = Clock::now() - t0;

    // The peer: the same program on a bare pty, its master read and thrown away.
    const auto t1 = Clock::now();
    auto pty = vx::platform::PtyProcess::spawn({"head", {"-c", head_args, file}, std::nullopt, {}}, {24, 80});
    if (!pty.ok()) {
        std::fprintf(stderr, "%s\n", pty.error().c_str());
        return 1;
    }
    std::size_t peer_bytes = 0;
    static char buf[1 << 16];
    for (;;) {
        pollfd p{pty.value()->master(), POLLIN, 0};
        ::poll(&p, 1, -1);
        const ssize_t n = ::read(p.fd, buf, sizeof buf);
        if (n > 0) peer_bytes += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EAGAIN) continue;
        else break;
    }
    pty.value()->wait();
    const std::chrono::duration<double> peer = Clock::now() - t1;
    std::system(("rm -rf '" + folder + "'").c_str());

    const double ours_mbs = static_cast<double>(size) / 1e6 / ours.count();
    const double peer_mbs = static_cast<double>(size) / 1e6 / peer.count();
    std::printf("output: %.0f MB through a pty (%zu bytes read by the bare reader, %zu events)\n", megabytes,
                peer_bytes, sink.events_);
    std::printf("terminal to event sink %.0f MB/s, bare pty reader (cat) %.0f MB/s, ratio %.2f\n", ours_mbs, peer_mbs,
                ours_mbs / peer_mbs);
    return 0;
}
