// Writer and strict-reader throughput on a generated code-index document of about 20 MB, beside
// nlohmann/json's dump and parse of the same document in the same run, the two taking turns.
//
//   vx_bench_json [megabytes]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "code_index/code_index_records.h"
#include "lib/json_reader.h"
#include "lib/json_writer.h"

namespace {

// The document is the code index's own stored record.
using Meta = vx::code_index::IndexMeta;
using Snippet = vx::code_index::CodeSnippet;
using Summary = vx::code_index::FileSummary;
using Index = vx::code_index::CodeIndex;

// Source-like text: keywords, identifiers, quotes, tabs and line breaks (which the writer escapes).
std::string code_lines(std::mt19937& rng, int lines) {
    static const char* words[] = {"类",
                                  "方法",
                                  "变量",
                                  "如果",
                                  "循环",
                                  "结束",
                                  "返回",
                                  "整数",
                                  "文本",
                                  "count",
                                  "index",
                                  "value",
                                  "print(\"你好\")",
                                  "= 0",
                                  "+ 1",
                                  "{",
                                  "}",
                                  "//注释"};
    std::string s;
    for (int l = 0; l < lines; ++l) {
        s += "\t";
        const int n = 3 + static_cast<int>(rng() % 6);
        for (int w = 0; w < n; ++w) {
            s += words[rng() % std::size(words)];
            s += ' ';
        }
        s += '\n';
    }
    return s;
}

Index make_index(std::size_t target_bytes) {
    std::mt19937 rng(42);
    Index index;
    index.meta = {"/home/user/项目/演示", "2026-12-15T20:00:00+08:00", 0, 0, 0};
    std::size_t bytes = 0;
    int file = 0;
    while (bytes < target_bytes) {
        const std::string path = "src/模块" + std::to_string(file / 20) + "/文件" + std::to_string(file) + ".vx";
        Summary summary{path, 0, {}};
        std::uint64_t line = 1;
        const int snippets = 5 + static_cast<int>(rng() % 10);
        for (int k = 0; k < snippets; ++k) {
            const int lines = 2 + static_cast<int>(rng() % 12);
            Snippet s{path,
                      k % 3 ? "方法" : "类",
                      "名称_" + std::to_string(file) + "_" + std::to_string(k),
                      code_lines(rng, lines),
                      line,
                      line + static_cast<std::uint64_t>(lines) - 1};
            line += static_cast<std::uint64_t>(lines) + 1;
            summary.symbols.push_back(s.kind + ": " + s.name);
            bytes += s.content.size() + s.file_path.size() + s.name.size() + 90;
            index.snippets.push_back(std::move(s));
        }
        summary.line_count = line;
        index.meta.total_lines += line;
        bytes += path.size() * 2 + 60;
        index.file_summaries.emplace(path, std::move(summary));
        ++file;
    }
    index.meta.file_count = static_cast<std::uint64_t>(file);
    index.meta.snippet_count = index.snippets.size();
    return index;
}

nlohmann::ordered_json as_document(const Index& index) {
    using oj = nlohmann::ordered_json;
    oj snippets = oj::array();
    for (const auto& s : index.snippets)
        snippets.push_back(oj{{"file_path", s.file_path},
                              {"kind", s.kind},
                              {"name", s.name},
                              {"content", s.content},
                              {"start_line", s.start_line},
                              {"end_line", s.end_line}});
    oj summaries = oj::object();
    for (const auto& [path, s] : index.file_summaries)
        summaries[path] = oj{{"path", s.path}, {"line_count", s.line_count}, {"symbols", s.symbols}};
    const Meta& m = index.meta;
    return oj{{"meta",
               {{"project_path", m.project_path},
                {"created_at", m.created_at},
                {"file_count", m.file_count},
                {"snippet_count", m.snippet_count},
                {"total_lines", m.total_lines}}},
              {"snippets", snippets},
              {"file_summaries", summaries}};
}

// Both sides `runs` times in turns after one untimed call each; the medians in MB/s over `bytes`.
template <class Ours, class Peer>
std::pair<double, double> race(std::size_t bytes, int runs, Ours&& ours, Peer&& peer) {
    ours();
    peer();
    std::vector<double> a, b;
    const auto seconds = [](auto&& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    for (int i = 0; i < runs; ++i) {
        if (i % 2) {
            b.push_back(seconds(peer));
            a.push_back(seconds(ours));
        } else {
            a.push_back(seconds(ours));
            b.push_back(seconds(peer));
        }
    }
    const auto median_rate = [&](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return static_cast<double>(bytes) / 1e6 / v[v.size() / 2];
    };
    return {median_rate(a), median_rate(b)};
}

volatile std::size_t sink;

}  // namespace

int main(int argc, char** argv) {
    // Keep freed memory in the process for both contenders: on this kind of virtual machine a first touch
    // of a page costs more than writing it, and would otherwise decide the race for whoever runs later.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 20.0;
    const Index index = make_index(static_cast<std::size_t>(megabytes * 1e6));
    const std::string text = vx::write_json_compact(index);
    const auto document = as_document(index);
    if (document.dump() != text) {
        std::fprintf(stderr, "the two writers disagree on the document\n");
        return 1;
    }
    auto check = vx::read_json_strict<Index>(text);
    if (check.index() != 0) {
        std::fprintf(stderr, "%s\n", vx::format_json_error(std::get<1>(check)).c_str());
        return 1;
    }
    std::printf("document: %.1f MB, %zu snippets, %zu files\n", static_cast<double>(text.size()) / 1e6,
                index.snippets.size(), index.file_summaries.size());

    const int runs = 9;
    const auto [ours_write, peer_write] = race(
        text.size(), runs, [&] { sink = vx::write_json_compact(index).size(); },
        [&] { sink = document.dump().size(); });
    const auto [ours_read, peer_read] = race(
        text.size(), runs,
        [&] {
            auto r = vx::read_json_strict<Index>(text);
            sink = std::get<0>(r).snippets.size();
        },
        [&] { sink = nlohmann::json::parse(text).size(); });

    std::printf("medians of %d turns each, after one warm-up each\n", runs);
    std::printf("write: ours %.0f MB/s, nlohmann dump %.0f MB/s, ratio %.2f\n", ours_write, peer_write,
                ours_write / peer_write);
    std::printf("read:  ours %.0f MB/s, nlohmann parse %.0f MB/s, ratio %.2f\n", ours_read, peer_read,
                ours_read / peer_read);
    const double worst = std::min(ours_write / peer_write, ours_read / peer_read);
    std::printf("goal: JSON write and read >= 5x nlohmann: write %.2fx, read %.2fx  %s\n", ours_write / peer_write,
                ours_read / peer_read, worst >= 5 ? "met" : "NOT met");
    return 0;
}
