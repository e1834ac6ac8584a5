// git_status on a generated repository of 20,000 tracked files with 1,000 changed ones, timed beside
// `git status --porcelain=v2` plus `git diff --numstat` and `git diff --cached --numstat` in the same run.
//
//   build/native/bench/git-status/bench_git_status [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "git/git_commands.h"
#include "git/process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kDirs = 200;
constexpr int kFilesPerDir = 100;  // 20,000 tracked files
constexpr int kChanged = 1000;

std::vector<std::pair<std::string, std::string>> g_env;

void git(const fs::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), "git");
    auto r = vx::git::run_process({args, dir.string(), g_env});
    if (!r || r->exit_code != 0) {
        std::fprintf(stderr, "git %s failed: %s\n", args[1].c_str(), r ? r->err.c_str() : r.error().c_str());
        std::exit(1);
    }
}

std::string file_name(int i) { return "d" + std::to_string(i / kFilesPerDir) + "/f" + std::to_string(i) + ".txt"; }

void write(const fs::path& file, int seed, int lines) {
    std::ofstream out(file, std::ios::trunc);
    for (int l = 0; l < lines; ++l) out << "line " << l << " of file " << seed << "\n";
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path root = fs::temp_directory_path() / ("vx-bench-git-status-" + std::to_string(::getpid()));
    const fs::path repo = root / "repo";
    fs::create_directories(repo);
    // Neither the git program nor the library sees the user's configuration.
    fs::create_directories(root / "home");
    std::ofstream(root / "home" / ".gitconfig") << "[init]\n\tdefaultBranch = main\n";
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "home").c_str(), 1);
    setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    g_env = {{"GIT_AUTHOR_NAME", "Bench"},
             {"GIT_AUTHOR_EMAIL", "bench@example.com"},
             {"GIT_COMMITTER_NAME", "Bench"},
             {"GIT_COMMITTER_EMAIL", "bench@example.com"}};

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
    std::vector<double> ours, peer;
    for (int r = 0; r < runs; ++r) {
        auto t0 = Clock::now();
        auto status = vx::git::git_status(repo.string());
        auto t1 = Clock::now();
        if (!status) {
            std::fprintf(stderr, "git_status failed: %s\n", status.error().c_str());
            return 1;
        }
        records = status->size();
        ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());

        t0 = Clock::now();
        git(repo, {"status", "--porcelain=v2"});
        git(repo, {"diff", "--numstat"});
        git(repo, {"diff", "--cached", "--numstat"});
        t1 = Clock::now();
        peer.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }

    const double a = median(ours), b = median(peer);
    std::printf("records: %zu, runs: %d (medians)\n", records, runs);
    std::printf("ours  git_status:                                     %8.1f ms\n", a);
    std::printf("peer  git status --porcelain=v2 + diff --numstat x2:  %8.1f ms\n", b);
    std::printf("ratio ours/peer: %.2f (goal: at most 1.00)\n", a / b);
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
