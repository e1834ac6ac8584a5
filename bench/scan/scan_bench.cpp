// The project tree and the source scan on a generated tree, beside `find` and `cat` over the same files.
//
//   build/native/bench/scan/bench_scan [FILES]     (default 10000 files)
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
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

double median_ms(int runs, const std::function<void()>& step) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const auto start = Clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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
    const double tree = median_ms(kRuns, [&] {
        auto r = vx::project::read_directory(root);
        bytes = vx::write_json_compact(r.value()).size();
    });
    const double find = median_ms(kRuns, [&] { shell("find '" + root + "' > /dev/null"); });
    std::printf("read_directory        %8.1f ms (reply %zu bytes)   find            %8.1f ms   ratio %.2f\n", tree,
                bytes, find, tree / find);

    std::size_t sources = 0;
    const double scan = median_ms(kRuns, [&] {
        auto r = vx::project::scan_vexorin_sources(root);
        sources = r.value().size();
        bytes = vx::write_json_compact(r.value()).size();
    });
    const double cat = median_ms(kRuns, [&] { shell("find '" + root + "' -name '*.vx' -exec cat {} + > /dev/null"); });
    std::printf("scan_vexorin_sources  %8.1f ms (%zu files, %zu bytes)   find + cat %8.1f ms   ratio %.2f\n", scan,
                sources, bytes, cat, scan / cat);

    fs::remove_all(root);
    return 0;
}
