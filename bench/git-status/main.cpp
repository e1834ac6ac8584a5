// The repository summary and the status on generated repositories, each beside the git program doing the
// same work in the same run:
//   - git_status on 32,000 tracked files with 1,000 changed ones, against `git status --porcelain=v2` plus
//     `git diff --numstat` and `git diff --cached --numstat` (the line counts the status carries), after one
//     untimed run of each, in turns; and against `git status --porcelain=v2` alone, with core.preloadIndex
//     as configured (on by default), on and off;
//   - git_status right after every file's timestamps changed (a checkout, a build), against `git status`
//     after the same touch; then the call after that, which must read no file again;
//   - git_status on 3,000 files dated a day ahead (racy whatever the index's date), against `git status`;
//   - git_repo_info with the branch 10,000 commits behind origin, against `git rev-list --left-right --count`,
//     as fast-import leaves the repository and again with a commit-graph written.
//
//   build/native/bench/git-status/bench_git_status [runs]
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "git/git_commands.h"
#include "git_bench.h"

namespace {

using namespace vx::bench;
using Clock = std::chrono::steady_clock;

constexpr int kDirs = 320;
constexpr int kFilesPerDir = 100;  // 32,000 tracked files
constexpr int kChanged = 1000;

std::string file_name(int i) { return "d" + std::to_string(i / kFilesPerDir) + "/f" + std::to_string(i) + ".txt"; }

void write(const fs::path& file, int seed, int lines) {
    std::ofstream out(file, std::ios::trunc);
    for (int l = 0; l < lines; ++l) out << "line " << l << " of file " << seed << "\n";
}

double ms_of(const std::function<void()>& step) {
    const auto t0 = Clock::now();
    step();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void status_or_exit(const fs::path& repo, std::size_t* records = nullptr) {
    auto status = vx::git::git_status(repo.string());
    if (!status) {
        std::fprintf(stderr, "git_status failed: %s\n", status.error().c_str());
        std::exit(1);
    }
    if (records) *records = status->size();
}

// New timestamps on every tracked file, contents unchanged; each round's differ from the last.
void touch_every_file(const fs::path& repo, int round) {
    const timespec when[2] = {{1600000000 + round, 0}, {1600000000 + round, 0}};
    for (int i = 0; i < kDirs * kFilesPerDir; ++i) ::utimensat(AT_FDCWD, (repo / file_name(i)).c_str(), when, 0);
}

// Whether each goal was met, in the order printed.
std::vector<bool> goals;

void print_ratio(const char* what, double ours, double peer, double goal) {
    std::printf("ratio %-36s %.2f (goal: at most %.2f)\n", what, ours / peer, goal);
}

void bench_status(const fs::path& root, int runs) {
    const fs::path repo = root / "status";
    fs::create_directories(repo);
    std::printf("generating %d files...\n", kDirs * kFilesPerDir);
    git(repo, {"init", "-q"});
    for (int d = 0; d < kDirs; ++d) fs::create_directories(repo / ("d" + std::to_string(d)));
    for (int i = 0; i < kDirs * kFilesPerDir; ++i) write(repo / file_name(i), i, 20);
    git(repo, {"add", "-A"});
    git(repo, {"commit", "-q", "-m", "base"});
    // Let the index stop being racy, so both sides compare stat data, not contents, for unchanged files.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    git(repo, {"update-index", "-q", "--refresh"});

    // 1,000 changes spread over the tree: 600 edited, 200 of them staged, 200 deleted, 200 new.
    const int step = kDirs * kFilesPerDir / kChanged;
    std::vector<std::string> staged;
    for (int k = 0; k < kChanged; ++k) {
        const int i = k * step;
        if (k % 5 < 3) {
            write(repo / file_name(i), i + 7, 22);
            if (k % 5 == 0) staged.push_back(file_name(i));
        } else if (k % 5 == 3) {
            fs::remove(repo / file_name(i));
        } else {
            write(repo / ("d" + std::to_string(i / kFilesPerDir)) / ("new" + std::to_string(i) + ".txt"), i, 5);
        }
    }
    for (std::size_t s = 0; s < staged.size(); s += 100) {
        std::vector<std::string> args = {"add", "--"};
        for (std::size_t j = s; j < std::min(staged.size(), s + 100); ++j) args.push_back(staged[j]);
        git(repo, args);
    }

    std::size_t records = 0;
    const auto numstats = [&] {
        git(repo, {"diff", "--numstat"});
        git(repo, {"diff", "--cached", "--numstat"});
    };
    // One untimed run of each side first, so that both find the index and the objects in the page cache.
    status_or_exit(repo, &records);
    git(repo, {"status", "--porcelain=v2"});
    numstats();
    std::vector<double> ours, peer, peer_status, peer_preload, peer_serial, ours_touched, peer_touched, ours_after;
    for (int r = 0; r < runs; ++r) {
        // The sides take turns at going first, so that a change of load falls on both alike.
        const auto ours_turn = [&] { ours.push_back(ms_of([&] { status_or_exit(repo, &records); })); };
        const auto peer_turn = [&] {
            const double status = ms_of([&] { git(repo, {"status", "--porcelain=v2"}); });
            peer_status.push_back(status);
            peer.push_back(status + ms_of(numstats));
            peer_preload.push_back(ms_of([&] {
                git(repo, {"-c", "core.preloadIndex=true", "status", "--porcelain=v2"});
            }));
            peer_serial.push_back(ms_of([&] {
                git(repo, {"-c", "core.preloadIndex=false", "status", "--porcelain=v2"});
            }));
        };
        if (r % 2) {
            peer_turn();
            ours_turn();
        } else {
            ours_turn();
            peer_turn();
        }
        // After a touch both sides read every file; whoever goes second finds them in the page cache, so the
        // sides take turns here too.
        const auto ours_after_touch = [&] {
            touch_every_file(repo, 2 * r);
            ours_touched.push_back(ms_of([&] { status_or_exit(repo); }));
            ours_after.push_back(ms_of([&] { status_or_exit(repo); }));
        };
        const auto peer_after_touch = [&] {
            touch_every_file(repo, 2 * r + 1);
            peer_touched.push_back(ms_of([&] { git(repo, {"status", "--porcelain=v2"}); }));
        };
        if (r % 2) {
            peer_after_touch();
            ours_after_touch();
        } else {
            ours_after_touch();
            peer_after_touch();
        }
    }
    std::printf("records: %zu, runs: %d (medians, after one warm-up of each side)\n", records, runs);
    std::printf("ours  git_status:                                     %8.1f ms\n", median(ours));
    std::printf("peer  git status --porcelain=v2 + diff --numstat x2:  %8.1f ms\n", median(peer));
    std::printf("peer  git status --porcelain=v2 alone:                %8.1f ms\n", median(peer_status));
    std::printf("peer  the same, core.preloadIndex on:                 %8.1f ms\n", median(peer_preload));
    std::printf("peer  the same, core.preloadIndex off:                %8.1f ms\n", median(peer_serial));
    std::printf("ours  git_status after a touch of every file:         %8.1f ms\n", median(ours_touched));
    std::printf("peer  git status after a touch of every file:         %8.1f ms\n", median(peer_touched));
    std::printf("ours  git_status, the call after that:                %8.1f ms\n", median(ours_after));
    print_ratio("status ours/peer:", median(ours), median(peer), 1.0);
    std::printf("ratio %-36s %.2f\n", "status ours/git status alone:", median(ours) / median(peer_status));
    std::printf("ratio %-36s %.2f / %.2f\n", "status ours/preload on / off:", median(ours) / median(peer_preload),
                median(ours) / median(peer_serial));
    print_ratio("status after touch ours/peer:", median(ours_touched), median(peer_touched), 1.0);
    goals.push_back(median(ours) <= median(peer));
    goals.push_back(median(ours_touched) <= median(peer_touched));
}

// Files dated in the future stay racy: every status compares them by content, the git program's as ours.
void bench_future_dates(const fs::path& root, int runs) {
    const fs::path repo = root / "future";
    fs::create_directories(repo);
    git(repo, {"init", "-q"});
    constexpr int kFiles = 3000;
    for (int d = 0; d < kFiles / 100; ++d) fs::create_directories(repo / ("d" + std::to_string(d)));
    for (int i = 0; i < kFiles; ++i) write(repo / file_name(i), i, 20);
    git(repo, {"add", "-A"});
    git(repo, {"commit", "-q", "-m", "base"});
    const timespec ahead[2] = {{::time(nullptr) + 86400, 0}, {::time(nullptr) + 86400, 0}};
    for (int i = 0; i < kFiles; ++i) ::utimensat(AT_FDCWD, (repo / file_name(i)).c_str(), ahead, 0);
    git(repo, {"update-index", "-q", "--refresh"});
    status_or_exit(repo);
    git(repo, {"status", "--porcelain=v2"});
    std::vector<double> ours, peer;
    for (int r = 0; r < runs; ++r) {
        ours.push_back(ms_of([&] { status_or_exit(repo); }));
        peer.push_back(ms_of([&] { git(repo, {"status", "--porcelain=v2"}); }));
    }
    std::printf("%d files dated a day ahead, runs: %d\n", kFiles, runs);
    std::printf("ours  git_status:                                     %8.1f ms\n", median(ours));
    std::printf("peer  git status --porcelain=v2:                      %8.1f ms\n", median(peer));
    print_ratio("future dates ours/peer:", median(ours), median(peer), 1.0);
    goals.push_back(median(ours) <= median(peer));
}

void bench_ahead_behind(const fs::path& root, int runs) {
    const fs::path repo = root / "behind";
    fs::create_directories(repo);
    git(repo, {"init", "-q"});
    HistoryWriter history;
    const int base = history.extend(0, HistoryShape{2000, 8, 3});
    const int upstream = history.extend(base, HistoryShape{10000, 8, 5});
    const int local = history.extend(base, HistoryShape{2, 0, 9});
    history.set_ref("refs/heads/main", local);
    history.set_ref("refs/remotes/origin/main", upstream);
    history.set_ref("refs/heads/scratch", local);
    fast_import(repo, history.stream());

    for (const bool with_graph : {false, true}) {
        if (with_graph) git(repo, {"commit-graph", "write", "--reachable"});
        std::vector<double> ours, peer;
        vx::git::RepoInfo info;
        std::string counted;
        for (int r = 0; r < runs; ++r) {
            ours.push_back(ms_of([&] { info = vx::git::git_repo_info(repo.string()); }));
            Measured m = run_measured({"git", "rev-list", "--left-right", "--count", "main...origin/main"}, repo, true);
            peer.push_back(m.ms);
            counted = m.out;
        }
        if (!counted.empty() && counted.back() == '\n') counted.pop_back();
        std::printf("%s: ahead %u behind %u (git: %s)\n", with_graph ? "with a commit-graph" : "as fast-import left it",
                    info.ahead, info.behind, counted.c_str());
        std::printf("ours  git_repo_info:                                  %8.1f ms\n", median(ours));
        std::printf("peer  git rev-list --left-right --count:              %8.1f ms\n", median(peer));
        print_ratio("ahead/behind ours/peer:", median(ours), median(peer), 1.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    GitSandbox sandbox("git-status");
    bench_status(sandbox.root(), runs);
    bench_future_dates(sandbox.root(), runs * 2 + 1);
    bench_ahead_behind(sandbox.root(), runs * 2 + 1);
    const bool met = std::all_of(goals.begin(), goals.end(), [](bool g) { return g; });
    std::printf("goal: status, status after a touch and with files dated ahead at most the git program's time: %s\n",
                met ? "met" : "NOT met");
    return 0;
}
