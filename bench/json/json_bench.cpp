// Writer and strict-reader throughput on a generated code-index document of about 20 MB, beside the peers
// in the same run, taking turns: nlohmann/json's dump and parse, RapidJSON's Writer over the same records,
// and simdjson's on-demand parser filling the same records.
//
// Like for like: every writer goes over the same records, made as the index build makes them (each file's
// texts one after the other, among the other allocations, so that a list's texts lie scattered in memory),
// and every reader fills the same records, which are freed inside the timing on both sides. Ours hands over
// a std::string; RapidJSON's text stays in its own buffer (no copy out), and simdjson's padded input is made
// once, outside the timing, with one parser kept for every turn. RapidJSON runs as configured by default:
// its optional SSE2 string scan (RAPIDJSON_SSE2) was measured slower on this document (about 400 against
// 690 MB/s), as the texts hold a line break or a tab every few dozen bytes.
//
//   vx_bench_json [megabytes] [side [turns]]
//
// With a side (ours-write, nlohmann-write, rapidjson-write, ours-read, nlohmann-read, simdjson-read) only that
// one runs, `turns` times (200), and prints its best and median: for a profiler, or to compare two builds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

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

// RapidJSON's SAX writer over the same records, into its own string buffer, copied out only into `copy`
// (for the check before the timing).
std::size_t rapidjson_write(const Index& index, std::string* copy = nullptr) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    const auto text = [&](const std::string& s) { w.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); };
    const auto key = [&](const char* k) { w.Key(k); };
    w.StartObject();
    key("meta");
    w.StartObject();
    key("project_path");
    text(index.meta.project_path);
    key("created_at");
    text(index.meta.created_at);
    key("file_count");
    w.Uint64(index.meta.file_count);
    key("snippet_count");
    w.Uint64(index.meta.snippet_count);
    key("total_lines");
    w.Uint64(index.meta.total_lines);
    w.EndObject();
    key("snippets");
    w.StartArray();
    for (const auto& s : index.snippets) {
        w.StartObject();
        key("file_path");
        text(s.file_path);
        key("kind");
        text(s.kind);
        key("name");
        text(s.name);
        key("content");
        text(s.content);
        key("start_line");
        w.Uint64(s.start_line);
        key("end_line");
        w.Uint64(s.end_line);
        w.EndObject();
    }
    w.EndArray();
    key("file_summaries");
    w.StartObject();
    for (const auto& [path, s] : index.file_summaries) {
        text(path);
        w.StartObject();
        key("path");
        text(s.path);
        key("line_count");
        w.Uint64(s.line_count);
        key("symbols");
        w.StartArray();
        for (const auto& symbol : s.symbols) text(symbol);
        w.EndArray();
        w.EndObject();
    }
    w.EndObject();
    w.EndObject();
    if (copy) copy->assign(buffer.GetString(), buffer.GetSize());
    return buffer.GetSize();
}

// simdjson's on-demand parser filling the same records (members by name, in any order). Its input must be
// padded; the padded copy is made once, outside the timing.
namespace ondemand = simdjson::ondemand;

void assign(std::string& out, ondemand::value v) { out.assign(std::string_view(v.get_string())); }

Summary summary_of(ondemand::object o) {
    Summary s;
    for (auto member : o) {
        const std::string_view key = member.unescaped_key();
        if (key == "path") assign(s.path, member.value());
        else if (key == "line_count") s.line_count = member.value().get_uint64();
        else if (key == "symbols")
            for (auto symbol : member.value().get_array())
                s.symbols.emplace_back(std::string_view(symbol.get_string()));
    }
    return s;
}

Index simdjson_read(ondemand::parser& parser, const simdjson::padded_string& text) {
    Index index;
    ondemand::document doc = parser.iterate(text);
    for (auto member : doc.get_object()) {
        const std::string_view key = member.unescaped_key();
        if (key == "meta") {
            for (auto m : member.value().get_object()) {
                const std::string_view k = m.unescaped_key();
                if (k == "project_path") assign(index.meta.project_path, m.value());
                else if (k == "created_at") assign(index.meta.created_at, m.value());
                else if (k == "file_count") index.meta.file_count = m.value().get_uint64();
                else if (k == "snippet_count") index.meta.snippet_count = m.value().get_uint64();
                else if (k == "total_lines") index.meta.total_lines = m.value().get_uint64();
            }
        } else if (key == "snippets") {
            for (auto element : member.value().get_array()) {
                Snippet& s = index.snippets.emplace_back();
                for (auto m : element.get_object()) {
                    const std::string_view k = m.unescaped_key();
                    if (k == "file_path") assign(s.file_path, m.value());
                    else if (k == "kind") assign(s.kind, m.value());
                    else if (k == "name") assign(s.name, m.value());
                    else if (k == "content") assign(s.content, m.value());
                    else if (k == "start_line") s.start_line = m.value().get_uint64();
                    else if (k == "end_line") s.end_line = m.value().get_uint64();
                }
            }
        } else if (key == "file_summaries") {
            for (auto m : member.value().get_object()) {
                std::string path(std::string_view(m.unescaped_key()));
                index.file_summaries.insert_or_assign(std::move(path), summary_of(m.value().get_object()));
            }
        }
    }
    return index;
}

// Every contender `runs` times, in an order that turns each round, after one untimed call each; the medians
// in MB/s over `bytes`.
std::vector<double> race(std::size_t bytes, int runs, const std::vector<std::function<void()>>& sides) {
    for (const auto& side : sides) side();
    std::vector<std::vector<double>> times(sides.size());
    for (int r = 0; r < runs; ++r) {
        for (std::size_t k = 0; k < sides.size(); ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(r)) % sides.size();
            const auto t0 = std::chrono::steady_clock::now();
            sides[i]();
            times[i].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    std::vector<double> rates;
    for (auto& t : times) {
        std::sort(t.begin(), t.end());
        rates.push_back(static_cast<double>(bytes) / 1e6 / t[t.size() / 2]);
    }
    return rates;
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

    std::string rapidjson_text;
    rapidjson_write(index, &rapidjson_text);
    if (rapidjson_text != text) {
        std::fprintf(stderr, "RapidJSON's text differs from ours\n");
        return 1;
    }
    const simdjson::padded_string padded(text);
    ondemand::parser parser;
    if (!(simdjson_read(parser, padded) == std::get<0>(check))) {
        std::fprintf(stderr, "simdjson's records differ from ours\n");
        return 1;
    }

    const std::vector<std::pair<std::string, std::function<void()>>> sides = {
        {"ours-write", [&] { sink = vx::write_json_compact(index).size(); }},
        {"nlohmann-write", [&] { sink = document.dump().size(); }},
        {"rapidjson-write", [&] { sink = rapidjson_write(index); }},
        {"ours-read", [&] { sink = std::get<0>(vx::read_json_strict<Index>(text)).snippets.size(); }},
        {"nlohmann-read", [&] { sink = nlohmann::json::parse(text).size(); }},
        {"simdjson-read", [&] { sink = simdjson_read(parser, padded).snippets.size(); }},
    };
    const auto side = [&](std::string_view name) {
        return std::find_if(sides.begin(), sides.end(), [&](const auto& s) { return s.first == name; })->second;
    };
    if (argc > 2) {
        if (std::none_of(sides.begin(), sides.end(), [&](const auto& s) { return s.first == argv[2]; })) {
            std::fprintf(stderr, "no side %s\n", argv[2]);
            return 1;
        }
        const auto run = side(argv[2]);
        const int turns = argc > 3 ? std::max(1, std::atoi(argv[3])) : 200;
        std::vector<double> times;
        for (int i = 0; i < turns; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            run();
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(times.begin(), times.end());
        const double mb = static_cast<double>(text.size()) / 1e6;
        std::printf("%s alone, %d turns: best %.0f MB/s, median %.0f MB/s\n", argv[2], turns, mb / times[0],
                    mb / times[times.size() / 2]);
        return 0;
    }

    const int runs = 9;
    const auto write = race(text.size(), runs, {side("ours-write"), side("nlohmann-write"), side("rapidjson-write")});
    const auto read = race(text.size(), runs, {side("ours-read"), side("nlohmann-read"), side("simdjson-read")});

    std::printf("medians of %d turns each, after one warm-up each\n", runs);
    std::printf(
        "write: ours %.0f MB/s; nlohmann dump %.0f MB/s (ratio %.2f); RapidJSON Writer %.0f MB/s (ratio %.2f)\n",
        write[0], write[1], write[0] / write[1], write[2], write[0] / write[2]);
    std::printf(
        "read:  ours %.0f MB/s; nlohmann parse %.0f MB/s (ratio %.2f); simdjson on-demand into the records "
        "%.0f MB/s (ratio %.2f)\n",
        read[0], read[1], read[0] / read[1], read[2], read[0] / read[2]);
    const double write_ratio = write[0] / write[2];
    const double read_ratio = read[0] / read[2];
    std::printf("goal: write >= 2x RapidJSON's Writer (%.2fx): %s; strict read >= 1x simdjson on-demand (%.2fx): %s\n",
                write_ratio, write_ratio >= 2 ? "met" : "NOT met", read_ratio, read_ratio >= 1 ? "met" : "NOT met");
    return 0;
}
