// The per-project code index: build, search, status, reset and file summaries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "code_index/code_index_records.h"
#include "code_index/index_cache.h"
#include "lib/result.h"

namespace vx::code_index {

// Folders the walk never enters besides those whose name begins with ".".
inline constexpr int kDeepestWalkedFolder = 8;
inline constexpr std::uint64_t kDefaultMaxResults = 10;

Result<IndexMeta> build_code_index(const std::string& project_path);
Result<std::vector<SearchResult>> search_code_index(const std::string& project_path, const std::string& query,
                                                    std::optional<std::uint64_t> max_results);
// The search over an index already read: best first, equal scores in the index's order.
std::vector<SearchResult> search_index(const LoadedIndex& index, const std::string& query,
                                       std::optional<std::uint64_t> max_results);
IndexStatus get_index_status(const std::string& project_path);
Status reset_code_index(const std::string& project_path);
Result<std::vector<FileSummary>> get_file_summaries(const std::string& project_path);

// The project's index folder: the data folder, "code_index", and the 16 hex digits of SipHash-1-3 (keys 0)
// over the path's bytes and one 0xFF byte. The path is hashed exactly as given.
std::string index_dir_for_project(const std::string& project_path);
std::string index_folder_name(const std::string& project_path);

// The score of one snippet for the lower-cased query terms; 0 when nothing matches.
double score_snippet(const CodeSnippet& snippet, const std::vector<std::string>& terms);
// The lower-cased query split at white space, empty pieces dropped.
std::vector<std::string> query_terms(const std::string& query);

}  // namespace vx::code_index
