#pragma once
// Pinyin-aware matching of completion candidates: Latin letters typed for a Chinese name find it.
//
// Each text has two families of forms, built character by character: a character of the pinyin table
// stands for any one of its syllables (full forms) or of their initial letters (initial forms); any other
// character stands for itself in both. A candidate matches the typed text when some full form of the
// typed text is a substring of some full form of the candidate, or likewise for initial forms.
//
// A text of n polyphonic characters has up to k^n forms, so the matcher never lists them: it walks the
// candidate's and the typed text's form graphs together (a product automaton), which costs
// (form letters of the candidate) x (form letters of the typed text) steps at most.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voxc {

// The forms of one family as a graph: node i < boundaries is the boundary before character i (the last
// boundary ends the text); a path from a boundary to the next spells one alternative of that character.
class PinyinFormGraph {
public:
    struct Edge {
        char32_t symbol;
        uint32_t to;
    };

    // `alternatives[i]` lists what character i may stand for; every alternative is non-empty.
    explicit PinyinFormGraph(const std::vector<std::vector<std::u32string>>& alternatives);

    uint32_t nodeCount() const { return uint32_t(firstEdge_.size() - 1); }
    uint32_t end() const { return end_; }
    // Letters of the shortest and of the longest form.
    size_t shortest() const { return shortest_; }
    size_t longest() const { return longest_; }
    const Edge* edgesBegin(uint32_t node) const { return edges_.data() + firstEdge_[node]; }
    const Edge* edgesEnd(uint32_t node) const { return edges_.data() + firstEdge_[node + 1]; }

    // Whether a whole form of `pattern` (start boundary to end) occurs inside some form of this graph.
    bool containsFormOf(const PinyinFormGraph& pattern) const;

private:
    std::vector<uint32_t> firstEdge_;
    std::vector<Edge> edges_;
    uint32_t end_ = 0;
    size_t shortest_ = 0, longest_ = 0;
};

struct PinyinForms {
    PinyinForms(std::vector<std::vector<std::u32string>> full, std::vector<std::vector<std::u32string>> initials);

    // Per character, without repeats: its syllables, resp. their initial letters, or the character itself.
    std::vector<std::vector<std::u32string>> fullAlternatives;
    std::vector<std::vector<std::u32string>> initialAlternatives;
    PinyinFormGraph full;
    PinyinFormGraph initials;
};

// The forms of a UTF-8 text (an invalid byte reads as U+FFFD).
PinyinForms makePinyinForms(std::string_view text);

// The forms of `text` from the process-wide cache, filled on first use and never cleared; the reference
// stays valid for the life of the process.
const PinyinForms& cachedPinyinForms(std::string_view text);

// The match of a candidate against the typed text; an empty typed text matches nothing.
bool pinyinMatches(std::string_view candidate, std::string_view typed);

// The same decision by listing every form of both texts, as the rule reads; nullopt when either text has
// more than `limit` forms in a family. The reference the matcher is checked and measured against.
std::optional<bool> pinyinMatchesByEnumeration(std::string_view candidate, std::string_view typed, size_t limit);

}  // namespace voxc
