// The records of the code index: the stored file and the command replies.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "lib/record.h"

namespace vx::code_index {

// The totals are fixed at build time. file_count may exceed the number of summaries, because a
// file that cannot be read as text is still counted; its lines and snippets add nothing.
struct IndexMeta {
    std::string project_path;  // exactly as given to the build
    std::string created_at;    // RFC 3339 local time
    std::uint64_t file_count = 0;
    std::uint64_t snippet_count = 0;
    std::uint64_t total_lines = 0;

    // Compares member by member, so the same project built twice differs as soon as created_at
    // does.
    bool operator==(const IndexMeta&) const = default;
};

// Built by position in snippets.cpp. The first four members are strings, so swapping two of them
// would still compile and silently mix up the stored fields.
struct CodeSnippet {
    std::string file_path;
    // Compared exactly when scoring: "function" raises the score, "Function" does not.
    std::string kind;
    std::string name;
    // Lines joined with "\n"; the text of a long whole-file snippet ends in the truncation marker.
    std::string content;
    std::uint64_t start_line = 0;  // from 1
    std::uint64_t end_line = 0;    // inclusive

    bool operator==(const CodeSnippet&) const = default;
};

// An empty file still has a summary, with line_count 0 and no symbols.
struct FileSummary {
    std::string path;
    std::uint64_t line_count = 0;
    std::vector<std::string> symbols;  // "kind: name", one per snippet of the file

    bool operator==(const FileSummary&) const = default;
};

// The content of index.json.
struct CodeIndex {
    IndexMeta meta;
    std::vector<CodeSnippet> snippets;
    // The map's byte order is also the order of the summaries reply: "B.rs" comes before "a.rs".
    std::map<std::string, FileSummary> file_summaries;  // by relative path

    bool operator==(const CodeIndex&) const = default;
};

struct SearchResult {
    CodeSnippet snippet;
    double score = 0;
};

// An index that cannot be read or parsed is reported like an absent one: exists is false and meta
// is written as null.
struct IndexStatus {
    bool exists = false;
    std::optional<IndexMeta> meta;
};

}  // namespace vx::code_index

// The strings are the JSON keys and the tuple's order is the order written, also the order
// expected in the array form. Renaming a key makes stored indexes fail with a missing field.
template <>
struct vx::Record<vx::code_index::IndexMeta> {
    using T = vx::code_index::IndexMeta;
    static constexpr std::string_view name = "IndexMeta";
    static constexpr auto fields =
        std::make_tuple(vx::field("project_path", &T::project_path), vx::field("created_at", &T::created_at),
                        vx::field("file_count", &T::file_count), vx::field("snippet_count", &T::snippet_count),
                        vx::field("total_lines", &T::total_lines));
};

template <>
struct vx::Record<vx::code_index::CodeSnippet> {
    using T = vx::code_index::CodeSnippet;
    static constexpr std::string_view name = "CodeSnippet";
    static constexpr auto fields =
        std::make_tuple(vx::field("file_path", &T::file_path), vx::field("kind", &T::kind), vx::field("name", &T::name),
                        vx::field("content", &T::content), vx::field("start_line", &T::start_line),
                        vx::field("end_line", &T::end_line));
};

template <>
struct vx::Record<vx::code_index::FileSummary> {
    using T = vx::code_index::FileSummary;
    static constexpr std::string_view name = "FileSummary";
    static constexpr auto fields = std::make_tuple(vx::field("path", &T::path), vx::field("line_count", &T::line_count),
                                                   vx::field("symbols", &T::symbols));
};

// The name shows up in parse errors, as in "expected struct CodeIndex with 3 elements".
template <>
struct vx::Record<vx::code_index::CodeIndex> {
    using T = vx::code_index::CodeIndex;
    static constexpr std::string_view name = "CodeIndex";
    static constexpr auto fields = std::make_tuple(vx::field("meta", &T::meta), vx::field("snippets", &T::snippets),
                                                   vx::field("file_summaries", &T::file_summaries));
};

template <>
struct vx::Record<vx::code_index::SearchResult> {
    using T = vx::code_index::SearchResult;
    static constexpr std::string_view name = "SearchResult";
    static constexpr auto fields = std::make_tuple(vx::field("snippet", &T::snippet), vx::field("score", &T::score));
};

template <>
struct vx::Record<vx::code_index::IndexStatus> {
    using T = vx::code_index::IndexStatus;
    static constexpr std::string_view name = "IndexStatus";
    static constexpr auto fields = std::make_tuple(vx::field("exists", &T::exists), vx::field("meta", &T::meta));
};
