// Index build, status, search and summaries on generated trees of 2,000 and 10,000 files, beside `ctags -R`
// and `rg` on the same tree in the same run. Each side has one untimed warm-up before it is timed, and
// the two take turns. Fails when ctags or rg is missing rather than timing a shell's complaint.
//
//   build/native/bench/code-index/bench_code_index [FILES...]     (default 2000 10000)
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

#include "code_index/code_index.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generated files and queries both draw on this list, so the search terms are words that the tree
// can contain. The entries have no quotes or regex characters, which lets them go unescaped into
// single-quoted shell arguments and rg patterns.
const char* const kWords[] = {"parse", "render", "config", "user", "buffer", "token", "session",
                              "cache", "相加",   "计算",   "用户", "配置",   "渲染",  "缓存"};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

// Wraps around the 14 words, so word(16) is entry 2, "config". The index must not be negative,
// since the remainder would be negative too.
std::string word(int i) { return kWords[i % kWordCount]; }

// One source file of the family chosen by `i`, with a few definitions named from the word list.
std::pair<std::string, std::string> source_file(int i) {
    // Because i * 7 modulo 14 is 0 or 7, b is "user" for even i and "用户" for odd i, while a runs
    // through the whole list. File 1 gets a = "render" and b = "用户".
    const std::string a = word(i), b = word(i * 7 + 3), n = std::to_string(i);
    switch (i % 7) {
        case 0:
            return {"rs", "pub struct " + a + "_" + n + " {\n    len: usize,\n}\n\nimpl " + a + "_" + n +
                              " {\n    pub fn " + b +
                              "(&self) -> usize {\n        self.len * 2\n    }\n}\n\nfn helper_" + n + "() {\n    // " +
                              a + " " + b + "\n}\n"};
        case 1:
            return {"py", "class " + a + n + ":\n    def " + b + "(self):\n        return '" + a + "'\n\n\ndef run_" +
                              n + "():\n    return " + a + n + "().\n"};
        case 2:
            return {"ts", "export interface " + a + "Props {\n  id: string;\n}\n\nexport const " + b + n +
                              " = async (x: number) => {\n  return x + 1; // " + a + "\n};\n\nexport default class " +
                              a + "Store {\n  load() {}\n}\n"};
        case 3:
            return {"java", "public class " + a + n + " {\n    private int " + b +
                                ";\n    public void run() {\n        // " + a + "\n    }\n}\n"};
        case 4:
            return {"voxc", "类 " + a + n + " ｛\n    方法 " + b + "()\n        返回 1\n｝\n\n函数 " + b + n +
                                "(甲, 乙) {\n    返回 甲 + 乙\n}\n变量 " + a + "计数 = 0\n"};
        case 5: return {"md", "# " + a + " " + b + "\n\nNotes about " + a + " and " + b + ".\n"};
        default: return {"json", "{\n  \"" + a + "\": \"" + b + "\",\n  \"id\": " + n + "\n}\n"};
    }
}

void generate(const std::string& root, int files) {
    for (int i = 0; i < files; ++i) {
        // Fifty files share a folder number and ten folder numbers share a pkg. File 1234 has
        // folder 24 and 1234 % 3 = 1, so it becomes pkg2/mod4/src/file1234.ts; multiples of 3 sit
        // directly in the mod directory.
        const int folder = i / 50;
        const std::string dir =
            root + "/pkg" + std::to_string(folder / 10) + "/mod" + std::to_string(folder % 10) + (i % 3 ? "/src" : "");
        fs::create_directories(dir);
        auto [ext, text] = source_file(i);
        // The stream is a temporary, so each file is flushed and closed before the next one is
        // made.
        std::ofstream(dir + "/file" + std::to_string(i) + "." + ext) << text;
    }
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, leaving the caller's samples in order. The list must not be empty; an even
// count gives the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
// Truncates p times the count to an index. With 50 samples, 0.5 picks index 25 and 0.95 picks 47
// (from 47.5); the cap keeps p = 1 inside the list, which must not be empty.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

double timed(const std::function<void()>& step) {
    const auto start = Clock::now();
    step();
    return ms_since(start);
}

void shell(const std::string& command) {
    const int status = std::system(command.c_str());
    // Exit status 1 is accepted because rg returns it when nothing matches. Anything higher, such
    // as the shell's 127 for an unknown command, or death by a signal ends the whole benchmark.
    if (status == -1 || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
        std::fprintf(stderr, "failed (%d): %s\n", status, command.c_str());
        std::exit(1);
    }
}

bool on_path(const char* program) {
    // The name goes into the command unquoted, so pass only plain program names.
    return std::system(("command -v " + std::string(program) + " > /dev/null 2>&1").c_str()) == 0;
}

// 50 queries: sizes 1, 3 and 10 in turn, Chinese words among them.
std::vector<std::vector<std::string>> make_queries() {
    std::vector<std::vector<std::string>> queries;
    for (int q = 0; q < 50; ++q) {
        const int size = q % 3 == 0 ? 1 : q % 3 == 1 ? 3 : 10;
        std::vector<std::string> terms;
        // The step of 3 shares no factor with 14, so even the ten terms of a long query are
        // distinct. Query 1 takes words 5, 8 and 11: "token", "相加" and "配置".
        for (int t = 0; t < size; ++t) terms.push_back(word(q * 5 + t * 3));
        queries.push_back(terms);
    }
    return queries;
}

// One tree: returns the search ratio ours/rg at p50.
double run(int files) {
    std::string base = (fs::temp_directory_path() / "vx-bench-index-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so base must be writable and holds the real directory
    // name only from here on.
    if (!mkdtemp(base.data())) std::exit(1);
    // The index goes below a data folder of the run's own, never the user's.
    ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    // The project sits beside the data folder and the tags file, not above them, so neither side
    // scans the other's output.
    const std::string root = base + "/project";
    generate(root, files);
    std::printf("tree of %d files\n", files);
    using namespace vx::code_index;
    constexpr int kRuns = 5;

    std::vector<double> build, ctags, status, summaries;
    vx::code_index::IndexMeta meta;
    const std::string ctags_command = "ctags -R -f '" + base + "/tags' '" + root + "'";
    meta = build_code_index(root).value();  // warm-ups
    shell(ctags_command);
    // Status and summaries come after the build in each round, so they read an index that already
    // exists.
    for (int r = 0; r < kRuns; ++r) {
        build.push_back(timed([&] { meta = build_code_index(root).value(); }));
        ctags.push_back(timed([&] { shell(ctags_command); }));
        status.push_back(timed([&] { (void)get_index_status(root); }));
        summaries.push_back(timed([&] { (void)get_file_summaries(root); }));
    }
    std::printf("  build_code_index     %8.1f ms (%llu files, %llu snippets)   ctags -R %8.1f ms   ratio %.2f\n",
                median(build), static_cast<unsigned long long>(meta.file_count),
                static_cast<unsigned long long>(meta.snippet_count), median(ctags), median(build) / median(ctags));
    std::printf("  get_index_status     %8.3f ms\n", median(status));
    std::printf("  get_file_summaries   %8.1f ms\n", median(summaries));

    std::vector<double> ours, rg;
    const auto queries = make_queries();
    const auto rg_command = [&](const std::vector<std::string>& terms) {
        std::string patterns;
        // Each term is its own -e pattern, so rg counts lines holding any one of them. The time
        // measured for rg includes starting the shell and the process.
        for (const auto& t : terms) patterns += " -e '" + t + "'";
        return "rg -i -c" + patterns + " '" + root + "' > /dev/null";
    };
    const auto query_text = [](const std::vector<std::string>& terms) {
        std::string query;
        for (const auto& t : terms) query += (query.empty() ? "" : " ") + t;
        return query;
    };
    (void)search_code_index(root, query_text(queries[0]), 10);  // warm-ups
    shell(rg_command(queries[0]));
    for (std::size_t q = 0; q < queries.size(); ++q) {
        const std::string query = query_text(queries[q]);
        const std::string command = rg_command(queries[q]);
        const auto ours_step = [&] { ours.push_back(timed([&] { (void)search_code_index(root, query, 10); })); };
        const auto rg_step = [&] { rg.push_back(timed([&] { shell(command); })); };
        // Odd queries run rg first and even ones ours, so neither side always gets the position
        // after the other. Both command texts are built beforehand, outside the timed steps.
        if (q % 2) {
            rg_step();
            ours_step();
        } else {
            ours_step();
            rg_step();
        }
    }
    // This divides the two medians; it is not the median of the per-query ratios.
    const double ratio = percentile(ours, 0.5) / percentile(rg, 0.5);
    std::printf(
        "  search_code_index    p50 %7.2f ms  p95 %7.2f ms   rg -i p50 %7.1f ms  p95 %7.1f ms   time ratio p50 %.3f  "
        "p95 %.3f\n",
        percentile(ours, 0.5), percentile(ours, 0.95), percentile(rg, 0.5), percentile(rg, 0.95), ratio,
        percentile(ours, 0.95) / percentile(rg, 0.95));
    // Also removes the data folder and the tags file, as both lie below base.
    fs::remove_all(base);
    return ratio;
}

}  // namespace

int main(int argc, char** argv) {
    for (const char* program : {"ctags", "rg"}) {
        if (!on_path(program)) {
            std::fprintf(stderr, "%s is missing: the peer cannot run (scripts/setup.sh installs it)\n", program);
            return 1;
        }
    }
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {2000, 10000};
    // A negative value means that no tree of 10,000 files was run, in which case the goal line is
    // left out. The goal is only reported: the exit code stays 0 when it is not met.
    double at_10000 = -1;
    for (const int files : sizes) {
        const double ratio = run(files);
        if (files == 10000) at_10000 = ratio;
    }
    if (at_10000 >= 0)
        std::printf("goal: search <= 0.2x rg at 10,000 files: %.3fx  %s\n", at_10000,
                    at_10000 <= 0.2 ? "met" : "NOT met");
    return 0;
}
