// git_log over a generated history of 100,000 commits (short topic branches merged into the main line, tags
// on some merges), beside `git log --graph --date-order` printing the same fields. Each side runs in a child
// process of its own, so the wall time and the peak resident memory printed are that side's alone; ours
// includes writing the reply as the command layer does.
//
//   build/native/bench/git-log/bench_git_log [commits] [runs]
//   build/native/bench/git-log/bench_git_log --make DIR [commits]   (only writes the history, for profiling)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "git_bench.h"
#include "git/git_commands.h"
#include "lib/long_text.h"

namespace {

using namespace vx::bench;

// The child: the whole log as the page would receive it, in the frame the browser transport puts around a
// reply (the text moves within its own room to make space for the envelope). Prints the reply's size, then the
// milliseconds of git_log and of framing it.
int run_ours(const std::string& repo, std::uint32_t limit) {
    const auto t0 = std::chrono::steady_clock::now();
    auto log = vx::git::git_log(repo, limit);
    if (!log) {
        std::fprintf(stderr, "git_log failed: %s\n", log.error().c_str());
        return 1;
    }
    const auto t1 = std::chrono::steady_clock::now();
    std::string frame = std::move(std::move(log).value().text);
    vx::wrap_long_text(frame, R"({"id":1,"ok":true,"value":)", "}");  // as the transports do
    const auto t2 = std::chrono::steady_clock::now();
    using ms = std::chrono::duration<double, std::milli>;
    std::printf("%zu %.1f %.1f\n", frame.size(), ms(t1 - t0).count(), ms(t2 - t1).count());
    return 0;
}

// The child that writes `bytes` of memory it has just taken, as the reply does: what first use of
// that memory costs on this machine.
int run_touch(std::size_t bytes) {
    const auto t0 = std::chrono::steady_clock::now();
    std::string block;
    vx::reserve_long_text(block, bytes);  // as the reply is
    block.resize(bytes, 'x');
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("%.1f\n", std::chrono::duration<double, std::milli>(t1 - t0).count() + (block[bytes / 2] == 'y'));
    return 0;
}

void make_history(const fs::path& repo, int commits) {
    fs::create_directories(repo);
    git(repo, {"init", "-q"});
    std::printf("generating %d commits...\n", commits);
    HistoryWriter history;
    const int tip = history.extend(0, HistoryShape{commits, 8, 7});
    history.set_ref("refs/heads/main", tip);
    history.set_ref("refs/heads/scratch", tip);
    fast_import(repo, history.stream());
}

Measured checked(const Measured& m, const char* side) {
    if (m.exit_code != 0) {
        std::fprintf(stderr, "%s exited with %d\n", side, m.exit_code);
        std::exit(1);
    }
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--ours")
        return run_ours(argv[2], static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    if (argc == 3 && std::string(argv[1]) == "--touch") return run_touch(std::strtoull(argv[2], nullptr, 10));
    const bool make_only = argc >= 3 && std::string(argv[1]) == "--make";
    const int arg = make_only ? 3 : 1;
    const int commits = argc > arg ? std::max(1, std::atoi(argv[arg])) : 100000;
    const int runs = argc > arg + 1 ? std::max(1, std::atoi(argv[arg + 1])) : 5;

    GitSandbox sandbox("git-log");
    const fs::path repo = make_only ? fs::absolute(argv[2]) : sandbox.root() / "repo";
    make_history(repo, commits);
    if (make_only) return 0;
    const std::string rows = git(repo, {"rev-list", "--count", "HEAD"});
    const std::string limit = std::to_string(commits * 2);

    const std::vector<std::string> ours_argv = {self_executable(), "--ours", repo.string(), limit};
    const std::vector<std::string> peer_argv = {"git",
                                                "log",
                                                "--graph",
                                                "--date-order",
                                                "--date=format-local:%Y-%m-%d %H:%M",
                                                "--format=%H %h %an <%ae> %ct %cd %P %D%n%B"};
    // One unmeasured run of each side first, so both find the repository's files in the page cache.
    checked(run_measured(ours_argv, repo, true), "ours");
    checked(run_measured(peer_argv, repo), "peer");
    std::vector<double> ours_ms, peer_ms, log_ms, copy_ms, touch_ms;
    long ours_kb = 0, peer_kb = 0;
    std::size_t reply_bytes = 0;
    for (int r = 0; r < runs; ++r) {
        const Measured ours = checked(run_measured(ours_argv, repo, true), "ours");
        double walked = 0, copied = 0;
        std::sscanf(ours.out.c_str(), "%zu %lf %lf", &reply_bytes, &walked, &copied);
        const Measured peer = checked(run_measured(peer_argv, repo), "peer");
        ours_ms.push_back(ours.ms);
        log_ms.push_back(walked);
        copy_ms.push_back(copied);
        peer_ms.push_back(peer.ms);
        ours_kb = std::max(ours_kb, ours.peak_kb);
        peer_kb = std::max(peer_kb, peer.peak_kb);
        const Measured touch =
            checked(run_measured({self_executable(), "--touch", std::to_string(reply_bytes)}, repo, true), "touch");
        touch_ms.push_back(std::atof(touch.out.c_str()));
    }
    const double a = median(ours_ms), b = median(peer_ms);
    std::printf("rows: %s", rows.c_str());
    std::printf("reply: %zu bytes\n", reply_bytes);
    std::printf("runs: %d, the sides in turns after one warm-up run each (median time, highest peak)\n", runs);
    std::printf("ours  git_log + reply:               %8.1f ms  %8.1f MB peak\n", a, ours_kb / 1024.0);
    std::printf("        of which git_log             %8.1f ms\n", median(log_ms));
    std::printf("        of which framing the reply   %8.1f ms\n", median(copy_ms));
    std::printf("peer  git log --graph --date-order:  %8.1f ms  %8.1f MB peak\n", b, peer_kb / 1024.0);
    std::printf("first use of %.1f MB of memory (the reply's size): %.1f ms\n", reply_bytes / 1048576.0,
                median(touch_ms));
    const bool met = a / b <= 1.2 && ours_kb / 1024.0 < 200;
    std::printf("ratio ours/peer: time %.2f; peak %.1f MB\n", a / b, ours_kb / 1024.0);
    if (met) {
        std::printf("goal: time at most 1.2x the git program's graph log (%.2fx), peak under 200 MB (%.1f MB): met\n",
                    a / b, ours_kb / 1024.0);
    } else {
        std::printf(
            "goal: time at most 1.2x the git program's graph log (%.2fx), peak under 200 MB (%.1f MB): NOT met; "
            "what remains: the reply's memory, first used (%.0f ms of the %.0f ms), framing it (%.0f ms), the "
            "walk and the rows (the rest of git_log)\n",
            a / b, ours_kb / 1024.0, median(touch_ms), a, median(copy_ms));
    }
    return 0;
}
