// git_log over a generated history of 100,000 commits (short topic branches merged into the main line, tags
// on some merges), beside `git log --graph --date-order` printing the same fields. Each side runs in a child
// process of its own, so the wall time and the peak resident memory printed are that side's alone; ours
// includes writing the reply as the command layer does.
//
//   build/native/bench/git-log/bench_git_log [commits] [runs]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "git_bench.h"
#include "git/git_commands.h"

namespace {

using namespace vx::bench;

// The child: the whole log as the page would receive it, in the frame the browser transport puts around a
// reply (the one copy of the text between the walk and the socket).
int run_ours(const std::string& repo, std::uint32_t limit) {
    auto log = vx::git::git_log(repo, limit);
    if (!log) {
        std::fprintf(stderr, "git_log failed: %s\n", log.error().c_str());
        return 1;
    }
    const std::string value = std::move(std::move(log).value().text);
    std::string frame;
    frame.reserve(value.size() + 32);
    frame += R"({"id":1,"ok":true,"value":)";
    frame += value;
    frame += '}';
    std::printf("%zu\n", frame.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--ours")
        return run_ours(argv[2], static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    const int commits = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    GitSandbox sandbox("git-log");
    const fs::path repo = sandbox.root() / "repo";
    fs::create_directories(repo);
    git(repo, {"init", "-q"});
    std::printf("generating %d commits...\n", commits);
    HistoryWriter history;
    const int tip = history.extend(0, HistoryShape{commits, 8, 7});
    history.set_ref("refs/heads/main", tip);
    history.set_ref("refs/heads/scratch", tip);
    fast_import(repo, history.stream());
    const std::string rows = git(repo, {"rev-list", "--count", "HEAD"});
    const std::string limit = std::to_string(commits * 2);

    const std::vector<std::string> peer_argv = {"git",
                                                "log",
                                                "--graph",
                                                "--date-order",
                                                "--date=format-local:%Y-%m-%d %H:%M",
                                                "--format=%H %h %an <%ae> %ct %cd %P %D%n%B"};
    std::vector<double> ours_ms, peer_ms;
    long ours_kb = 0, peer_kb = 0;
    std::string reply_bytes;
    for (int r = 0; r < runs; ++r) {
        Measured ours = run_measured({self_executable(), "--ours", repo.string(), limit}, repo, true);
        if (ours.exit_code != 0) return 1;
        reply_bytes = ours.out;
        Measured peer = run_measured(peer_argv, repo);
        if (peer.exit_code != 0) return 1;
        ours_ms.push_back(ours.ms);
        peer_ms.push_back(peer.ms);
        ours_kb = std::max(ours_kb, ours.peak_kb);
        peer_kb = std::max(peer_kb, peer.peak_kb);
    }
    const double a = median(ours_ms), b = median(peer_ms);
    std::printf("rows: %s", rows.c_str());
    std::printf("reply: %s", reply_bytes.c_str());
    std::printf("runs: %d (median time, highest peak)\n", runs);
    std::printf("ours  git_log + reply:               %8.1f ms  %8.1f MB peak\n", a, ours_kb / 1024.0);
    std::printf("peer  git log --graph --date-order:  %8.1f ms  %8.1f MB peak\n", b, peer_kb / 1024.0);
    const bool met = a / b <= 1.2 && ours_kb / 1024.0 < 200;
    std::printf("ratio ours/peer: time %.2f; peak %.1f MB\n", a / b, ours_kb / 1024.0);
    std::printf("goal: time at most 1.2x the git program's graph log (%.2fx), peak under 200 MB (%.1f MB): %s\n", a / b,
                ours_kb / 1024.0, met ? "met" : "NOT met");
    return 0;
}
