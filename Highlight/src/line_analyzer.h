// One line of text in, its styled spans and the state the next line starts in out.
#pragma once

#include <memory>
#include <string_view>

#include "records.h"
#include "syntax_rule.h"

namespace lumatrace {

class LineAnalyzer {
public:
    LineAnalyzer(std::shared_ptr<const SyntaxRule> rule, HighlightConfig config)
        : rule_(std::move(rule)), config_(config) {}

    // `text` is one line without its break; throws Utf8Error for malformed text, before any search.
    // The matcher may read the byte just past `text` (never using it), so `text` must be followed by one
    // readable byte: a std::string's terminator, or the rest of a longer buffer.
    LineAnalyzeResult analyzeLine(std::string_view text, const TextLineInfo& info) const;

    const std::shared_ptr<const SyntaxRule>& rule() const { return rule_; }
    const HighlightConfig& config() const { return config_; }

private:
    std::shared_ptr<const SyntaxRule> rule_;
    HighlightConfig config_;
};

}  // namespace lumatrace
