// The project tree and the source scan on a generated tree, each beside its floor in the same run: `find` over
// the tree, and one process that walks the tree and reads every source into memory (no parsing, no reply).
// One untimed run of each side first, then the sides take turns; medians.
//
//   build/native/bench/scan/bench_scan [FILES]     (default 10000 files)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lib/json_writer.h"
#include "project/project_tree.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// FILES files, 100 per folder, folders three levels deep; nine in ten are .vx sources of about 1 KiB.
void generate(const std::string& root, int files) {
    std::string body;
    for (int line = 0; body.size() < 1000; ++line) {
        body += "方法 计算" + std::to_string(line) + "(甲 为 整数) 为 整数\n    返回 甲 * 2\n结束 方法\n";
    }
    for (int i = 0; i < files; ++i) {
        const int folder = i / 100;
        const std::string dir = root + "/模块" + std::to_string(folder / 25) + "/子" + std::to_string(folder / 5 % 5) +
                                "/包" + std::to_string(folder % 5);
        if (i % 100 == 0) fs::create_directories(dir);
        const bool source = i % 10 != 9;
        std::ofstream(dir + "/文件" + std::to_string(i) + (source ? ".vx" : ".txt")) << body;
    }
}

double ms_of(const std::function<void()>& step) {
    const auto start = Clock::now();
    step();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Medians of `runs` turns of both sides after one untimed run of each; who goes first alternates.
std::pair<double, double> medians_in_turns(int runs, const std::function<void()>& ours,
                                           const std::function<void()>& peer) {
    ours();
    peer();
    std::vector<double> a, b;
    for (int r = 0; r < runs; ++r) {
        if (r % 2) {
            b.push_back(ms_of(peer));
            a.push_back(ms_of(ours));
        } else {
            a.push_back(ms_of(ours));
            b.push_back(ms_of(peer));
        }
    }
    return {median(a), median(b)};
}

// The floor of a source scan: every .vx file under `root` read into one buffer, in this process.
std::size_t read_every_source(const std::string& root) {
    static std::vector<char> buffer(1 << 16);
    std::size_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".vx") continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            std::perror(entry.path().c_str());
            std::exit(1);
        }
        for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<std::size_t>(got);
        ::close(fd);
    }
    return total;
}

void shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    std::string root = (fs::temp_directory_path() / "vx-bench-scan-XXXXXX").string();
    if (!mkdtemp(root.data())) return 1;
    generate(root, files);
    std::printf("tree of %d files in %s\n", files, root.c_str());
    constexpr int kRuns = 7;

    std::size_t bytes = 0;
    const auto [tree, find] = medians_in_turns(
        kRuns,
        [&] {
            auto r = vx::project::read_directory(root);
            bytes = vx::write_json_compact(r.value()).size();
        },
        [&] { shell("find '" + root + "' > /dev/null"); });
    std::printf("read_directory        %8.1f ms (reply %zu bytes)   find            %8.1f ms   ratio %.2f\n", tree,
                bytes, find, tree / find);

    std::size_t sources = 0, read = 0;
    const auto [scan, floor] = medians_in_turns(
        kRuns,
        [&] {
            auto r = vx::project::scan_vexorin_sources(root);
            sources = r.value().size();
            bytes = vx::write_json_compact(r.value()).size();
        },
        [&] { read = read_every_source(root); });
    std::printf(
        "scan_vexorin_sources  %8.1f ms (%zu files, %zu bytes)   read every source %8.1f ms (%zu bytes)   ratio %.2f\n",
        scan, sources, bytes, floor, read, scan / floor);

    fs::remove_all(root);
    return 0;
}
