/*
 * Builds a project's search index, stores it as one JSON file in a folder of its own below the
 * user's data directory, and answers searches, status and file summaries from it. A build walks
 * the project, cuts every file it can read into snippets and replaces the stored file as a whole.
 * The readers all go through shared_index_cache and differ in how they report a failed lookup.
 * Build and reset tell that cache to forget the file before they touch it on disk, and both sides
 * must derive the same file path from the project path.
 */
#include "code_index/code_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <set>
#include <utility>
#include <variant>

#include "code_index/index_cache.h"
#include "code_index/siphash.h"
#include "code_index/snippets.h"
#include "lib/json_writer.h"
#include "platform/data_dir.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/os_error.h"
#include "platform/text.h"

namespace vx::code_index {

namespace {

constexpr std::string_view kIndexMissingForSearch = "索引不存在，请先构建索引";
constexpr std::string_view kIndexMissing = "索引不存在";
constexpr std::string_view kReadIndexFailed = "读取索引失败";
constexpr std::string_view kParseIndexFailed = "解析索引失败";
constexpr std::string_view kCreateIndexDirFailed = "创建索引目录失败";
constexpr std::string_view kWriteIndexFailed = "写入索引失败";
constexpr std::string_view kDeleteIndexFailed = "删除索引失败";

constexpr std::array<std::string_view, 33> kIndexedExtensions = {
    "ts",  "tsx", "js",  "jsx",  "rs",   "py",    "java", "kt",     "go",   "c",    "cpp",
    "h",   "hpp", "cs",  "rb",   "php",  "swift", "vue",  "svelte", "json", "toml", "yaml",
    "yml", "md",  "css", "scss", "html", "xml",   "sql",  "sh",     "bat",  "ps1",  "voxc",
};

constexpr std::array<std::string_view, 6> kSkippedDirNames = {"dist",   "build",        "target",
                                                              "vendor", "node_modules", "__pycache__"};

bool indexed(std::string_view name) {
    const auto ext = file_extension(name);
    return ext && std::find(kIndexedExtensions.begin(), kIndexedExtensions.end(), *ext) != kIndexedExtensions.end();
}

struct Collected {
    std::string rel;   // "/"-joined, as stored
    std::string full;  // the path the walk reached it by
};

using FolderId = std::pair<dev_t, ino_t>;

// The walk over the project: folder links are followed only when they stay inside the project, and never
// into a folder that is already being walked above, so it always ends.
class Walk {
public:
    // When the project path cannot be resolved, root_ stays empty and inside_project then refuses
    // every folder link.
    explicit Walk(const std::string& project_path) {
        if (auto root = canonical_path(project_path)) root_ = std::move(*root);
    }

    // Hands the collected list over by moving it out, so a Walk serves for one run.
    std::vector<Collected> run(const std::string& project_path) {
        collect(project_path, "", 0);
        return std::move(files_);
    }

private:
    // Compares resolved paths and wants a slash right after the root: with the root /w/proj,
    // /w/proj/lib is inside and /w/proj-old is not. The root "/" is the exception, since its only
    // character is already that slash.
    bool inside_project(const std::string& folder) const {
        const auto real = canonical_path(folder);
        if (!real || root_.empty()) return false;
        return *real == root_ || (real->size() > root_.size() && real->compare(0, root_.size(), root_) == 0 &&
                                  ((*real)[root_.size()] == '/' || root_ == "/"));
    }

    // Adds the files of one folder and then of those below it, depth first. A folder that cannot
    // be opened, or lies too deep, adds nothing and does not fail the walk.
    void collect(const std::string& folder, const std::string& rel, int depth) {
        if (depth > kDeepestWalkedFolder) return;
        UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir) return;
        struct stat self;
        if (::fstat(dir.get(), &self) != 0) return;
        const FolderId id{self.st_dev, self.st_ino};
        // Device and inode identify the folder, because a loop of links gives a new path on each
        // round. Only the folders above are compared, so one reached by two separate routes is
        // listed under both.
        if (std::find(walking_.begin(), walking_.end(), id) != walking_.end()) return;
        walking_.push_back(id);
        // A listing that fails half-way contributes what it read.
        std::vector<FolderEntry> entries;
        (void)list_folder(dir.get(), entries);
        // Closed before the descent, so that a deep tree does not hold one descriptor open per
        // level.
        dir.close();
        for (const FolderEntry& e : entries) {
            // The full path keeps the name's raw bytes, which opening the file needs; the relative
            // path goes into the JSON and takes the name as repaired UTF-8.
            const std::string full = join_path(folder, e.name);
            const std::string name = utf8_lossy(e.name);
            const std::string child_rel = rel.empty() ? name : rel + "/" + name;
            if (e.is_dir) {
                // A leading dot shuts out folders only; files are judged by their extension.
                if (name.starts_with('.')) continue;
                if (std::find(kSkippedDirNames.begin(), kSkippedDirNames.end(), name) != kSkippedDirNames.end())
                    continue;
                // Only links need the costly check, as a plain folder lies inside whenever its
                // parent does.
                if (e.is_link && !inside_project(full)) continue;
                collect(full, child_rel, depth + 1);
            } else if (is_write_temp(e.name)) {
                // What a killed save left behind; the walk passes every folder of the project, so it clears them.
                remove_if_stale_write_temp(folder, e.name);
            } else if (indexed(name)) {
                files_.push_back({child_rel, full});
            }
        }
        // Every early return comes before the push, so each push meets its pop.
        walking_.pop_back();
    }

    std::string root_;
    std::vector<FolderId> walking_;
    std::vector<Collected> files_;
};

std::string index_file_for_project(const std::string& project_path) {
    return join_path(index_dir_for_project(project_path), "index.json");
}

// The failure text of a read for the search or the summaries.
Error read_failure(const IndexLookup& r, std::string_view missing_text) {
    // Callers rule out Failure::None first; here it would fall into the default and be reported as
    // a parse failure.
    switch (r.failure) {
        case IndexLookup::Failure::Missing: return error(std::string(missing_text));
        case IndexLookup::Failure::Unreadable: return prefixed(kReadIndexFailed, r.cause);
        default: return prefixed(kParseIndexFailed, r.cause);
    }
}

// Counts matches that do not overlap, so "aa" occurs twice in "aaaa". The needle must not be
// empty, or the position would never advance; query_terms yields no empty terms.
std::size_t count_occurrences(std::string_view haystack, std::string_view needle) {
    std::size_t n = 0;
    for (std::size_t pos = haystack.find(needle); pos != std::string_view::npos;
         pos = haystack.find(needle, pos + needle.size())) {
        ++n;
    }
    return n;
}

double kind_factor(std::string_view kind) {
    if (kind == "function" || kind == "method") return 1.2;
    if (kind == "class" || kind == "struct" || kind == "interface") return 1.1;
    if (kind == "file") return 0.8;
    return 1.0;
}

}  // namespace

// The path is hashed as given, so /p and /p/ name different folders. The hash is written as 16 hex
// digits, highest first and with leading zeros: 0x2a ends in 2a after fourteen zeros.
std::string index_folder_name(const std::string& project_path) {
    std::string bytes = project_path;
    // This byte is part of the hashed input; without it the folder names would change and indexes
    // already stored would no longer be found.
    bytes += '\xFF';
    const std::uint64_t h = siphash13(bytes, 0, 0);
    static const char hex[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 0; i < 16; ++i) out[15 - i] = hex[(h >> (4 * i)) & 15];
    return out;
}

std::string index_dir_for_project(const std::string& project_path) {
    return join_path(join_path(user_data_dir(), "code_index"), index_folder_name(project_path));
}

Result<IndexMeta> build_code_index(const std::string& project_path) {
    const std::vector<Collected> files = Walk(project_path).run(project_path);
    CodeIndex index;
    for (const Collected& f : files) {
        auto text = read_text_file(f.full, kMaxSourceBytes);
        if (!text) continue;  // unreadable files only count in file_count
        const std::uint64_t lines = split_lines(text.value()).size();
        std::vector<CodeSnippet> snippets = extract_snippets(f.rel, text.value());
        // The symbol list has to be built before the next statement moves the snippets away.
        index.file_summaries[f.rel] = FileSummary{f.rel, lines, build_symbol_list(snippets)};
        std::move(snippets.begin(), snippets.end(), std::back_inserter(index.snippets));
        index.meta.total_lines += lines;
    }
    index.meta.project_path = project_path;
    index.meta.created_at = local_time_now();
    index.meta.file_count = files.size();
    index.meta.snippet_count = index.snippets.size();

    const std::string dir = index_dir_for_project(project_path);
    if (int err = make_directories(dir)) return prefixed(kCreateIndexDirFailed, os_error_text(err));
    // Through a temporary file and a rename: an interrupted build keeps the previous index readable.
    const std::string file = join_path(dir, "index.json");
    shared_index_cache().forget(file);
    if (Status s = replace_file_content(file, write_json_compact(index)); !s) {
        return prefixed(kWriteIndexFailed, s.error());
    }
    return index.meta;
}

// Splits the lower-cased query at white space; leading and repeated spaces leave no empty terms,
// so "  Foo bar" gives "foo" and "bar". A repeated word stays in the list and scores again. A
// blank query gives no terms and therefore no hits.
std::vector<std::string> query_terms(const std::string& query) {
    const std::string lowered = lower_case(query);
    std::vector<std::string> terms;
    std::size_t pos = 0, start = 0;
    while (pos < lowered.size()) {
        std::size_t next = pos;
        if (is_white_space(next_code_point(lowered, &next))) {
            if (pos > start) terms.push_back(lowered.substr(start, pos - start));
            start = next;
        }
        // Steps by whole code points, so a white space character of several bytes is recognised
        // and dropped complete.
        pos = next;
    }
    if (lowered.size() > start) terms.push_back(lowered.substr(start));
    return terms;
}

namespace {

// The score of a snippet whose name, content and path are given lower-cased.
double score_folded(const LoadedIndex::Folded& folded, std::string_view kind, const std::vector<std::string>& terms) {
    // Adds up the points of all terms, and a snippet need not match every one. For the term
    // "parse", a function parseUri in src/parser.cpp with seven occurrences in its content gets 5
    // for the name, 2 for the path and 3.5 for the content; 10.5 times 1.2 is 12.6.
    const std::string& name = folded.name;
    const std::string& content = folded.content;
    const std::string& path = folded.path;
    double score = 0;
    for (const std::string& term : terms) {
        if (name == term) score += 10;
        else if (name.find(term) != std::string::npos) score += 5;
        if (path.find(term) != std::string::npos) score += 2;
        // Occurrences count up to five, so a long snippet cannot win by repetition alone.
        if (const std::size_t n = count_occurrences(content, term); n > 0) {
            score += static_cast<double>(std::min<std::size_t>(n, 5)) * 0.5 + 1;
        }
    }
    return score * kind_factor(kind);
}

}  // namespace

// Folds the three texts on each call, whereas search_index uses the copies held with the loaded
// index. Both must fold in the same way for the scores to agree.
double score_snippet(const CodeSnippet& snippet, const std::vector<std::string>& terms) {
    return score_folded({lower_case(snippet.name), lower_case(snippet.content), lower_case(snippet.file_path)},
                        snippet.kind, terms);
}

std::vector<SearchResult> search_index(const LoadedIndex& index, const std::string& query,
                                       std::optional<std::uint64_t> max_results) {
    const std::vector<std::string> terms = query_terms(query);
    const auto& snippets = index.index.snippets;
    struct Hit {
        double score;
        std::size_t snippet;
    };
    std::vector<Hit> hits;
    for (std::size_t i = 0; i < snippets.size(); ++i) {
        // The folded texts run parallel to the snippets: entry i of one belongs to entry i of the
        // other.
        const double score = score_folded(index.folded[i], snippets[i].kind, terms);
        if (score > 0) hits.push_back({score, i});
    }
    // Only the snippets that are answered are copied.
    const auto limit = static_cast<std::size_t>(
        std::min<std::uint64_t>(max_results.value_or(kDefaultMaxResults), static_cast<std::uint64_t>(hits.size())));
    // Equal scores fall back to the order in the index, because partial_sort is not stable and the
    // answer could otherwise vary.
    const auto better = [](const Hit& a, const Hit& b) {
        return a.score > b.score || (a.score == b.score && a.snippet < b.snippet);
    };
    // The limit never exceeds the number of hits, which keeps the middle iterator in range; only
    // that many leading places are put in order.
    std::partial_sort(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(limit), hits.end(), better);
    std::vector<SearchResult> out;
    out.reserve(limit);
    for (std::size_t k = 0; k < limit; ++k) out.push_back({snippets[hits[k].snippet], hits[k].score});
    return out;
}

Result<std::vector<SearchResult>> search_code_index(const std::string& project_path, const std::string& query,
                                                    std::optional<std::uint64_t> max_results) {
    const IndexLookup r = shared_index_cache().lookup(index_file_for_project(project_path));
    if (r.failure != IndexLookup::Failure::None) return read_failure(r, kIndexMissingForSearch);
    return search_index(*r.index, query, max_results);
}

IndexStatus get_index_status(const std::string& project_path) {
    const IndexLookup r = shared_index_cache().lookup(index_file_for_project(project_path));
    // An index that is missing, unreadable or not parseable is reported alike, as not existing and
    // without details.
    if (r.failure != IndexLookup::Failure::None) return {false, std::nullopt};
    return {true, r.index->index.meta};
}

Status reset_code_index(const std::string& project_path) {
    const std::string dir = index_dir_for_project(project_path);
    shared_index_cache().forget(index_file_for_project(project_path));
    struct stat st;
    // With no folder to delete the reset has succeeded, so it can be repeated.
    if (::stat(dir.c_str(), &st) != 0) return {};
    if (int err = remove_tree(dir)) return prefixed(kDeleteIndexFailed, os_error_text(err));
    return {};
}

Result<std::vector<FileSummary>> get_file_summaries(const std::string& project_path) {
    const IndexLookup r = shared_index_cache().lookup(index_file_for_project(project_path));
    if (r.failure != IndexLookup::Failure::None) return read_failure(r, kIndexMissing);
    std::vector<FileSummary> summaries;
    summaries.reserve(r.index->index.file_summaries.size());
    for (const auto& [key, summary] : r.index->index.file_summaries) summaries.push_back(summary);
    // Sorted by the bytes of the path, so Zebra.ts comes before app.ts.
    std::stable_sort(summaries.begin(), summaries.end(),
                     [](const FileSummary& a, const FileSummary& b) { return a.path < b.path; });
    return summaries;
}

}  // namespace vx::code_index
