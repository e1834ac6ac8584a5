#include "line_analyzer.h"

#include <oniguruma.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "utf8.h"

// The matcher's step budget (onig/step_budget.patch): the searches of this thread stop with
// kStepBudgetOver once the budget set here is spent; a negative budget is no limit.
extern "C" void onig_set_step_budget(long steps);
extern "C" long onig_get_step_budget(void);

namespace lumatrace {

namespace {

constexpr int kStepBudgetOver = -16;

// What one line may cost the matcher: far above what real code needs (about 60 steps a character,
// a few hundred at most on a short line), yet small enough that a pattern which backtracks over a
// long word costs a bounded, linear time. Once spent, the rest of the line stays unstyled.
constexpr std::int64_t kStepsPerLine = 1'000'000;
constexpr std::int64_t kStepsPerCharacter = 1'000;

// Gives the line its budget and takes it back, so that other searches on the thread are not limited.
class LineBudget {
public:
    explicit LineBudget(std::uint32_t characters) {
        // `long` has 32 bits in the WebAssembly build: a line of millions of characters gets the most it holds.
        const std::int64_t steps = kStepsPerLine + kStepsPerCharacter * std::int64_t{characters};
        onig_set_step_budget(static_cast<long>(std::min<std::int64_t>(steps, std::numeric_limits<long>::max())));
    }
    ~LineBudget() { onig_set_step_budget(-1); }
    LineBudget(const LineBudget&) = delete;
    LineBudget& operator=(const LineBudget&) = delete;

    // Work the matcher does not count: a search from a later start scans the rest of the line again.
    static void charge(long steps) {
        const long left = onig_get_step_budget();
        onig_set_step_budget(left > steps ? left - steps : 0);
    }
};

struct RegionDeleter {
    void operator()(OnigRegion* region) const { onig_region_free(region, 1); }
};

// Code-point and byte positions of one line. An ASCII line needs no tables: both counts agree.
class LineIndex {
public:
    explicit LineIndex(std::string_view text) {
        std::size_t at = 0;
        bool ascii = true;
        for (unsigned char c : text)
            if (c >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii) {
            count_ = static_cast<std::uint32_t>(text.size());
            return;
        }
        byteToChar_.assign(text.size() + 1, 0);
        while (at < text.size()) {
            byteToChar_[at] = count_;
            charToByte_.push_back(static_cast<std::uint32_t>(at));
            at += utf8CharLength(text, at);
            ++count_;
        }
        byteToChar_[at] = count_;
        charToByte_.push_back(static_cast<std::uint32_t>(at));
    }
    std::uint32_t count() const { return count_; }
    std::uint32_t byteOf(std::uint32_t character) const {
        return charToByte_.empty() ? character : charToByte_[character];
    }
    // Match and group boundaries always fall on character starts in a UTF-8 search.
    std::uint32_t charOf(int byte) const {
        return byteToChar_.empty() ? static_cast<std::uint32_t>(byte) : byteToChar_[static_cast<std::size_t>(byte)];
    }

private:
    std::uint32_t count_ = 0;
    std::vector<std::uint32_t> charToByte_;
    std::vector<std::uint32_t> byteToChar_;
};

}  // namespace

LineAnalyzeResult LineAnalyzer::analyzeLine(std::string_view text, const TextLineInfo& info) const {
    LineAnalyzeResult result;
    std::int32_t state = info.startState;
    result.endState = state;
    if (text.empty()) return result;

    const LineIndex index(text);
    const std::uint32_t n = index.count();
    auto& spans = result.highlight.spans.items();
    const SyntaxRule& rule = *rule_;

    auto emit = [&](std::uint32_t start, std::uint32_t end, std::int32_t styleId, std::int32_t gotoState) {
        if (!spans.empty() && spans.back().range.end.column == start && spans.back().styleId == styleId) {
            spans.back().range.end.column = end;
            spans.back().range.end.index = end + info.startCharOffset;
            return;
        }
        TokenSpan span;
        span.range.start = {info.line, start, start + info.startCharOffset};
        span.range.end = {info.line, end, end + info.startCharOffset};
        span.styleId = styleId;
        span.state = state;
        span.gotoState = gotoState;
        if (config_.inlineStyle) {
            if (auto look = rule.inlineStyles.find(styleId); look != rule.inlineStyles.end())
                span.inlineStyle = look->second;
        }
        spans.push_back(span);
    };

    std::unique_ptr<OnigRegion, RegionDeleter> region(onig_region_new());
    const auto* subject = reinterpret_cast<const OnigUChar*>(text.data());
    const auto* subjectEnd = subject + text.size();
    const LineBudget budget(n);
    std::uint32_t pos = 0;
    while (pos < n) {
        const SyntaxState* current = rule.findState(state);
        // Without a state, or without rules, every further step would only move one character on.
        if (!current || current->rules.empty()) break;
        const int found = onig_search(static_cast<OnigRegex>(current->matcher.get()), subject, subjectEnd,
                                      subject + index.byteOf(pos), subjectEnd, region.get(), ONIG_OPTION_NONE);
        if (found < 0) {
            // The line's budget is spent: what is left of it keeps no spans.
            if (found == kStepBudgetOver) break;
            // A search covers every later start too, so after a miss nothing further can match;
            // unless \G ties the match to the start, or the search failed rather than missed.
            if (found == ONIG_MISMATCH && !current->anchorsAtSearchStart) break;
            if (current->anchorsAtSearchStart) LineBudget::charge(n - pos);
            ++pos;
            continue;
        }
        const int matchBegin = region->beg[0];
        const int matchEnd = region->end[0];
        if (matchEnd <= matchBegin) {
            // Retrying from pos + 1 up to the empty match finds that same match again.
            if (current->anchorsAtSearchStart) LineBudget::charge(index.charOf(matchBegin) - pos);
            pos = current->anchorsAtSearchStart ? pos + 1 : index.charOf(matchBegin) + 1;
            continue;
        }

        const TokenRule* hit = nullptr;
        for (const TokenRule& candidate : current->rules) {
            if (region->beg[candidate.groupOffset] == matchBegin && region->end[candidate.groupOffset] == matchEnd) {
                hit = &candidate;
                break;
            }
        }
        const std::uint32_t start = index.charOf(matchBegin);
        const std::uint32_t end = index.charOf(matchEnd);
        if (!hit) {
            emit(start, end, 0, -1);
        } else {
            bool captured = false;
            for (std::int32_t k = 1; k <= hit->groupCount; ++k) {
                const int group = hit->groupOffset + k;
                const int groupBegin = region->beg[group];
                const int groupEnd = region->end[group];
                if (groupBegin == ONIG_REGION_NOTPOS || groupBegin < matchBegin || groupEnd > matchEnd) continue;
                emit(index.charOf(groupBegin), index.charOf(groupEnd), hit->styleOfGroup[static_cast<std::size_t>(k)],
                     hit->gotoState);
                captured = true;
            }
            if (!captured) emit(start, end, hit->styleOfGroup[0], hit->gotoState);
            if (hit->gotoState >= 0) state = hit->gotoState;
        }
        pos = end;
    }

    if (const SyntaxState* last = rule.findState(state); last && last->onLineEndState >= 0)
        state = last->onLineEndState;
    result.endState = state;
    result.charCount = n;
    return result;
}

}  // namespace lumatrace
