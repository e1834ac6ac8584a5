// Index build, status, search and summaries on a generated tree, beside `ctags -R` and `rg` on the same tree.
//
//   build/native/bench/code-index/bench_code_index [FILES]     (default 2000 files; 10000 on request)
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

const char* const kWords[] = {"parse", "render", "config", "user", "buffer", "token", "session",
                              "cache", "相加",   "计算",   "用户", "配置",   "渲染",  "缓存"};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

std::string word(int i) { return kWords[i % kWordCount]; }

// One source file of the family chosen by `i`, with a few definitions named from the word list.
std::pair<std::string, std::string> source_file(int i) {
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
        const int folder = i / 50;
        const std::string dir =
            root + "/pkg" + std::to_string(folder / 10) + "/mod" + std::to_string(folder % 10) + (i % 3 ? "/src" : "");
        fs::create_directories(dir);
        auto [ext, text] = source_file(i);
        std::ofstream(dir + "/file" + std::to_string(i) + "." + ext) << text;
    }
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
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
    if (std::system(command.c_str()) == -1) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// 50 queries: sizes 1, 3 and 10 in turn, Chinese words among them.
std::vector<std::vector<std::string>> make_queries() {
    std::vector<std::vector<std::string>> queries;
    for (int q = 0; q < 50; ++q) {
        const int size = q % 3 == 0 ? 1 : q % 3 == 1 ? 3 : 10;
        std::vector<std::string> terms;
        for (int t = 0; t < size; ++t) terms.push_back(word(q * 5 + t * 3));
        queries.push_back(terms);
    }
    return queries;
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 2000;
    std::string base = (fs::temp_directory_path() / "vx-bench-index-XXXXXX").string();
    if (!mkdtemp(base.data())) return 1;
    // The index goes below a data folder of the run's own, never the user's.
    ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    const std::string root = base + "/project";
    generate(root, files);
    std::printf("tree of %d files in %s\n", files, root.c_str());
    using namespace vx::code_index;
    constexpr int kRuns = 5;

    std::vector<double> build, ctags, status, summaries;
    vx::code_index::IndexMeta meta;
    for (int r = 0; r < kRuns; ++r) {
        build.push_back(timed([&] { meta = build_code_index(root).value(); }));
        ctags.push_back(timed([&] { shell("ctags -R -f '" + base + "/tags' '" + root + "'"); }));
        status.push_back(timed([&] { (void)get_index_status(root); }));
        summaries.push_back(timed([&] { (void)get_file_summaries(root); }));
    }
    std::printf("build_code_index     %8.1f ms (%llu files, %llu snippets)   ctags -R %8.1f ms   ratio %.2f\n",
                median(build), static_cast<unsigned long long>(meta.file_count),
                static_cast<unsigned long long>(meta.snippet_count), median(ctags), median(build) / median(ctags));
    std::printf("get_index_status     %8.1f ms\n", median(status));
    std::printf("get_file_summaries   %8.1f ms\n", median(summaries));

    std::vector<double> ours, rg;
    for (const auto& terms : make_queries()) {
        std::string query, patterns;
        for (const auto& t : terms) {
            query += (query.empty() ? "" : " ") + t;
            patterns += " -e '" + t + "'";
        }
        ours.push_back(timed([&] { (void)search_code_index(root, query, 10); }));
        rg.push_back(timed([&] { shell("rg -i -c" + patterns + " '" + root + "' > /dev/null"); }));
    }
    std::printf(
        "search_code_index    p50 %7.1f ms  p95 %7.1f ms   rg -i p50 %7.1f ms  p95 %7.1f ms   ratio p50 %.2f  p95 "
        "%.2f\n",
        percentile(ours, 0.5), percentile(ours, 0.95), percentile(rg, 0.5), percentile(rg, 0.95),
        percentile(ours, 0.5) / percentile(rg, 0.5), percentile(ours, 0.95) / percentile(rg, 0.95));
    fs::remove_all(base);
    return 0;
}
