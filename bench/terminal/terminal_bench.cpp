// Output drained through a terminal to the event sink, beside a bare reader of the same bytes from a pty
// (what `cat` of the pty does), in the same run: several samples of each, the two sides in turns after one
// untimed sample of each, medians. Every sample is checked after its timing: the text that arrived must be
// the file exactly as the pty hands it on (each "\n" as "\r\n"), or the benchmark fails.
//
//   vx_bench_terminal [megabytes] [samples]      (default 100 MB, 5 samples)
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "lib/json_reader.h"
#include "platform/pty.h"
#include "terminal/terminal_commands.h"
#include "terminal/terminal_records.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps every output payload (decoded only after the timing) and notes when the exit event arrives.
class KeepingSink : public vx::EventSink {
public:
    void emit(std::string name, std::string payload) override {
        std::lock_guard lock(mutex_);
        if (name == "terminal-exit") {
            done_ = true;
            changed_.notify_all();
        } else {
            payloads_.push_back(std::move(payload));
        }
    }
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_; });
    }
    std::vector<std::string> payloads_;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
};

// Compares what arrived, piece by piece, with `size` bytes of `block` repeated, every "\n" turned to "\r\n".
class ArrivalCheck {
public:
    ArrivalCheck(const std::string& block, std::size_t size) : block_(block), size_(size) {}
    bool add(std::string_view piece) {
        for (const char c : piece) {
            if (at_ >= size_) return false;
            const char want = block_[at_ % block_.size()];
            if (want == '\n' && !carriage_) {
                if (c != '\r') return false;
                carriage_ = true;
                continue;
            }
            if (c != want) return false;
            carriage_ = false;
            ++at_;
        }
        return true;
    }
    bool complete() const { return at_ == size_ && !carriage_; }

private:
    const std::string& block_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool carriage_ = false;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 100.0;
    const int samples = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    const auto size = static_cast<std::size_t>(megabytes * 1e6);
    const std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                               "/vx-bench-terminal-" + std::to_string(::getpid());
    std::system(("mkdir -p " + folder).c_str());
    const std::string file = folder + "/output.txt";
    std::string block;
    {
        const std::string line = "类 示例 方法 输出(\"terminal output 终端输出\") 结束 0123456789\n";
        std::ofstream out(file, std::ios::binary);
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
    std::size_t events = 0;
    const auto ours = [&] {
        KeepingSink sink;
        auto state = vx::new_terminal_manager();
        const auto start = Clock::now();
        auto info = vx::terminal::create_terminal(sink, state, std::nullopt, std::nullopt);
        if (!info.ok()) fail(info.error());
        sink.wait();
        const double seconds = seconds_since(start);
        ArrivalCheck check(block, size);
        for (const std::string& payload : sink.payloads_) {
            auto output = vx::read_json_strict<vx::terminal::TerminalOutput>(payload);
            if (const auto* error = std::get_if<vx::JsonReadError>(&output)) fail(vx::format_json_error(*error));
            if (!check.add(std::get<vx::terminal::TerminalOutput>(output).data))
                fail("the terminal's output differs from the file");
        }
        if (!check.complete()) fail("the terminal's output ended early");
        events = sink.payloads_.size();
        return seconds;
    };

    // The peer: the same program on a bare pty, its master read into memory.
    std::string arrived;
    arrived.reserve(size + size / 16);
    const auto peer = [&] {
        arrived.clear();
        const auto start = Clock::now();
        auto pty = vx::platform::PtyProcess::spawn({"head", {"-c", head_args, file}, std::nullopt, {}}, {24, 80});
        if (!pty.ok()) fail(pty.error());
        static char buf[1 << 16];
        for (;;) {
            pollfd p{pty.value()->master(), POLLIN, 0};
            ::poll(&p, 1, -1);
            const ssize_t n = ::read(p.fd, buf, sizeof buf);
            if (n > 0) arrived.append(buf, static_cast<std::size_t>(n));
            else if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            else break;
        }
        pty.value()->wait();
        const double seconds = seconds_since(start);
        ArrivalCheck check(block, size);
        if (!check.add(arrived) || !check.complete()) fail("the bare reader's bytes differ from the file");
        return seconds;
    };

    ours();
    peer();
    std::vector<double> ours_s, peer_s;
    for (int s = 0; s < samples; ++s) {
        if (s % 2) {
            peer_s.push_back(peer());
            ours_s.push_back(ours());
        } else {
            ours_s.push_back(ours());
            peer_s.push_back(peer());
        }
    }
    std::system(("rm -rf '" + folder + "'").c_str());

    const double ours_mbs = static_cast<double>(size) / 1e6 / median(ours_s);
    const double peer_mbs = static_cast<double>(size) / 1e6 / median(peer_s);
    std::printf(
        "output: %.0f MB through a pty, %d samples of each side in turns (medians), every byte checked; "
        "%zu events in the last\n",
        megabytes, samples, events);
    std::printf("terminal to event sink %.0f MB/s, bare pty reader (cat) %.0f MB/s, ratio %.2f\n", ours_mbs, peer_mbs,
                ours_mbs / peer_mbs);
    return 0;
}
