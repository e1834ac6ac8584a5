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
    static long left() { return onig_get_step_budget(); }
    static void giveBack(long left) { onig_set_step_budget(left); }
};

// The code point of the well-formed multi-byte character at `p` (the line was checked), and its size.
char32_t decodeUtf8(const OnigUChar* p, std::size_t& size) {
    size = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : 2;
    char32_t c = p[0] & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) c = c << 6 | (p[i] & 0x3F);
    return c;
}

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

// The regions a line's searches fill, kept between lines: one for the fused matcher, one per rule.
struct SearchScratch {
    std::vector<std::unique_ptr<OnigRegion, RegionDeleter>> regions;
    OnigRegion* at(std::size_t slot) {
        while (regions.size() <= slot) regions.emplace_back(onig_region_new());
        return regions[slot].get();
    }
};

// The next match of a state from a start position: which rule, where, and the region holding its groups.
struct Match {
    int found = ONIG_MISMATCH;  // the match's start byte, or Oniguruma's mismatch or error code
    const TokenRule* hit = nullptr;
    const OnigRegion* region = nullptr;
    int groupBase = 0;  // region index of the rule's group 0
};

// Searches a state's rules apart and remembers what each search learnt. A rule's leftmost match from
// a start is also its leftmost match from any later start up to it; a rule that found nothing from a
// start finds nothing from a later one; and once one rule matched, a rule after it in the list only
// matters if it matches further left, so its search stops there and the range it found empty is noted.
class RulesApart {
public:
    RulesApart(SearchScratch& scratch, const OnigUChar* subject, const OnigUChar* subjectEnd)
        : scratch_(scratch), subject_(subject), subjectEnd_(subjectEnd) {
        for (const OnigUChar* p = subject; p < subjectEnd; ++p) lineBytes_.add(*p);
    }

    Match next(const SyntaxState& state, int startByte) {
        if (&state != state_) {
            // A rule whose required bytes the line lacks has nothing to find in it.
            state_ = &state;
            known_.resize(state.rules.size());
            for (std::size_t i = 0; i < state.rules.size(); ++i)
                known_[i] = {state.rules[i].mayMatchIn(lineBytes_) ? Known::Unsearched : Known::Nothing};
        }
        Match best;
        for (std::size_t i = 0; i < state.rules.size(); ++i) {
            Known& known = known_[i];
            OnigRegion* region = scratch_.at(1 + i);
            int from = startByte;
            if (known.kind == Known::Nothing) continue;
            if (known.kind == Known::MatchAt && known.at >= startByte) {
                if (!best.hit || known.at < best.found) best = Match{known.at, &state.rules[i], region, 0};
                continue;
            }
            if (known.kind == Known::FreeUntil && known.from <= startByte) {
                if (best.hit && best.found <= known.until) continue;  // cannot start further left
                from = std::max(startByte, known.until);
            }
            const int limit = best.hit ? best.found : -1;
            const int found =
                limit < 0 ? search(state.rules[i], from, region) : searchBefore(state.rules[i], from, limit, region);
            if (found == ONIG_MISMATCH) {
                known = limit < 0 ? Known{Known::Nothing} : Known{Known::FreeUntil, 0, startByte, limit};
                continue;
            }
            if (found < 0) {
                // A failed search decides nothing: report it, and search again next time.
                known = {Known::Unsearched};
                return Match{found};
            }
            known = {Known::MatchAt, found};
            best = Match{found, &state.rules[i], region, 0};
        }
        return best;
    }

private:
    struct Known {
        enum Kind { Unsearched, MatchAt, Nothing, FreeUntil } kind = Unsearched;
        int at = 0;    // MatchAt: the leftmost match's start byte
        int from = 0;  // FreeUntil: no match starts in [from, until)
        int until = 0;
    };

    // The rule's leftmost match from `from` on, like onig_search.
    int search(const TokenRule& rule, int from, OnigRegion* region) const {
        if (rule.triedAtFirstCharsOnly())
            return searchBefore(rule, from, static_cast<int>(subjectEnd_ - subject_), region);
        return onig_search(static_cast<OnigRegex>(rule.matcher.get()), subject_, subjectEnd_, subject_ + from,
                           subjectEnd_, region, ONIG_OPTION_NONE);
    }

    // The rule's leftmost match starting in [from, limit), tried at each character it can begin with.
    int searchBefore(const TokenRule& rule, int from, int limit, OnigRegion* region) const {
        const auto regex = static_cast<OnigRegex>(rule.matcher.get());
        for (int at = from; at < limit;) {
            std::size_t size = 1;
            const char32_t c = subject_[at] < 0x80 ? subject_[at] : decodeUtf8(subject_ + at, size);
            if (rule.firstChars.admits(c)) {
                const int matched = onig_match(regex, subject_, subjectEnd_, subject_ + at, region, ONIG_OPTION_NONE);
                if (matched >= 0) return at;
                if (matched != ONIG_MISMATCH) return matched;
            }
            at += static_cast<int>(size);
        }
        return ONIG_MISMATCH;
    }

    SearchScratch& scratch_;
    const OnigUChar* subject_;
    const OnigUChar* subjectEnd_;
    ByteSet lineBytes_;
    const SyntaxState* state_ = nullptr;
    std::vector<Known> known_;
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

    thread_local SearchScratch scratch;
    const auto* subject = reinterpret_cast<const OnigUChar*>(text.data());
    const auto* subjectEnd = subject + text.size();
    const LineBudget budget(n);
    RulesApart apart(scratch, subject, subjectEnd);
    // The fused alternation: the first rule whose wrapping group spans the whole match is the one that hit.
    auto fused = [&](const SyntaxState& current, int startByte) {
        OnigRegion* region = scratch.at(0);
        Match match{onig_search(static_cast<OnigRegex>(current.matcher.get()), subject, subjectEnd, subject + startByte,
                                subjectEnd, region, ONIG_OPTION_NONE)};
        if (match.found < 0) return match;
        match.region = region;
        for (const TokenRule& candidate : current.rules) {
            if (region->beg[candidate.groupOffset] == region->beg[0] &&
                region->end[candidate.groupOffset] == region->end[0]) {
                match.hit = &candidate;
                match.groupBase = candidate.groupOffset;
                break;
            }
        }
        return match;
    };

    // Set once the rules searched apart spent the budget: the rest of the line goes position by position.
    bool apartSpent = false;
    std::uint32_t pos = 0;
    while (pos < n) {
        const SyntaxState* current = rule.findState(state);
        // Without a state, or without rules, every further step would only move one character on.
        if (!current || current->rules.empty()) break;
        const int startByte = static_cast<int>(index.byteOf(pos));
        Match match;
        if (current->searchRulesApart && !apartSpent) {
            const long left = LineBudget::left();
            match = apart.next(*current, startByte);
            if (match.found == kStepBudgetOver) {
                // One rule's search ran on past where another matches and spent the budget there. A single
                // search would have stopped at that earlier match: give the budget back once, and go on
                // with the fused matcher, which tries every rule at one position before the next.
                LineBudget::giveBack(left);
                apartSpent = true;
                match = fused(*current, startByte);
            }
        } else {
            match = fused(*current, startByte);
        }
        if (match.found < 0) {
            // The line's budget is spent: what is left of it keeps no spans.
            if (match.found == kStepBudgetOver) break;
            // A search covers every later start too, so after a miss nothing further can match;
            // unless \G ties the match to the start, or the search failed rather than missed.
            if (match.found == ONIG_MISMATCH && !current->anchorsAtSearchStart) break;
            if (current->anchorsAtSearchStart) LineBudget::charge(n - pos);
            ++pos;
            continue;
        }
        const OnigRegion& region = *match.region;
        const int matchBegin = region.beg[0];
        const int matchEnd = region.end[0];
        if (matchEnd <= matchBegin) {
            // Retrying from pos + 1 up to the empty match finds that same match again.
            if (current->anchorsAtSearchStart) LineBudget::charge(index.charOf(matchBegin) - pos);
            pos = current->anchorsAtSearchStart ? pos + 1 : index.charOf(matchBegin) + 1;
            continue;
        }

        const TokenRule* hit = match.hit;
        const std::uint32_t start = index.charOf(matchBegin);
        const std::uint32_t end = index.charOf(matchEnd);
        if (!hit) {
            emit(start, end, 0, -1);
        } else {
            bool captured = false;
            for (std::int32_t k = 1; k <= hit->groupCount; ++k) {
                const int group = match.groupBase + k;
                const int groupBegin = region.beg[group];
                const int groupEnd = region.end[group];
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
