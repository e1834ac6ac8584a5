// Definitions cut out of one source file by plain line tests, per language family.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code_index/code_index_records.h"

namespace vx::code_index {

inline constexpr std::size_t kWholeFileSnippetLimit = 2000;
inline constexpr std::string_view kTruncationMarker = "\n// ... (truncated)";

// The snippets of the file at relative path `rel` with the text `text`, in the order found.
std::vector<CodeSnippet> extract_snippets(const std::string& rel, std::string_view text);

// The text's lines: split at "\n", a "\r" before it dropped; a final line end starts no further line.
std::vector<std::string_view> split_lines(std::string_view text);

// The part of the file name after its last "." (none without one, or when the only "." is the first
// character), lower-cased.
std::optional<std::string> file_extension(std::string_view name);

// The identifier run after the first occurrence of `keyword` in `t`.
std::optional<std::string> extract_name_after(std::string_view t, std::string_view keyword);

// "kind: name" for each snippet, in order.
std::vector<std::string> build_symbol_list(const std::vector<CodeSnippet>& snippets);

}  // namespace vx::code_index
