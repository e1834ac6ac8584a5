/*
 * Turns a candidate and the typed text into letter graphs and decides whether a form of the one
 * occurs inside a form of the other. UTF-8 is decoded to code points, each code point gets a list
 * of full spellings and a list of initials, and each list family becomes a graph that
 * containsFormOf walks. pinyinMatches takes both texts' graphs from a mutex-guarded cache, while
 * the enumerating variant builds its own forms and compares plain strings.
 */
#include "ide/pinyin_match.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "util/pinyin_table.h"

namespace voxc {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// A malformed sequence yields one replacement character and advances a single byte, so the loop
// always progresses and resumes at the next byte. For example, the truncated pair E4 BD gives two
// replacements: E4 lacks its third byte, and BD cannot be a lead.
std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80             ? 1
                     : (lead & 0xE0) == 0xC0 ? 2
                     : (lead & 0xF0) == 0xE0 ? 3
                     : (lead & 0xF8) == 0xF0 ? 4
                                             : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool ok = length > 0 && i + length <= text.size();
        for (int k = 1; ok && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by sequence length and rejects overlong encodings: C0 80 decodes to
        // 0, below the 0x80 a two-byte sequence must reach. Surrogates and values above 0x10FFFF
        // are refused too.
        if (ok && (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        out.push_back(ok ? c : kReplacement);
        i += ok ? length : 1;
    }
    return out;
}

void addOnce(std::vector<std::u32string>& list, std::u32string item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

// Copies byte by byte, so each char becomes one code point; this holds only for ASCII input.
std::u32string widen(std::string_view ascii) { return std::u32string(ascii.begin(), ascii.end()); }

// Every combination of the alternatives in order; nullopt past `limit`.
std::optional<std::vector<std::u32string>> enumerate(const std::vector<std::vector<std::u32string>>& alternatives,
                                                     size_t limit) {
    size_t count = 1;
    for (const auto& choices : alternatives) {
        // Dividing the limit instead of multiplying the count avoids overflow: with limit 1000,
        // count 400 and 3 choices, 400 exceeds 333 and the listing stops. The size test also keeps
        // an empty list from dividing by zero.
        if (choices.size() > 1 && count > limit / choices.size()) return std::nullopt;
        count *= choices.size();
    }
    if (count > limit) return std::nullopt;
    // Starting from one empty form lets the first character extend something, and gives an empty
    // text exactly one form.
    std::vector<std::u32string> forms{std::u32string()};
    for (const auto& choices : alternatives) {
        std::vector<std::u32string> longer;
        longer.reserve(forms.size() * choices.size());
        for (const auto& form : forms)
            for (const auto& choice : choices) longer.push_back(form + choice);
        forms = std::move(longer);
    }
    return forms;
}

}  // namespace

// Boundaries take the first node numbers and letters inside a spelling get nodes appended after
// them. One character with "ab" and "ac" has boundaries 0 and 1 and inner nodes 2 and 3: 0-a-2-b-1
// and 0-a-3-c-1. Common prefixes are not merged, so a node may have several edges with the same
// letter.
PinyinFormGraph::PinyinFormGraph(const std::vector<std::vector<std::u32string>>& alternatives) {
    const uint32_t boundaries = uint32_t(alternatives.size() + 1);
    end_ = boundaries - 1;
    std::vector<std::vector<Edge>> out(boundaries);
    for (uint32_t i = 0; i < alternatives.size(); ++i) {
        size_t fewest = SIZE_MAX, most = 0;
        for (const std::u32string& spelling : alternatives[i]) {
            fewest = std::min(fewest, spelling.size());
            most = std::max(most, spelling.size());
            uint32_t from = i;
            for (size_t k = 0; k < spelling.size(); ++k) {
                uint32_t to = i + 1;
                if (k + 1 < spelling.size()) {
                    to = uint32_t(out.size());
                    // Growing the vector may move its elements, which is why nodes are held as
                    // indices and looked up again for each edge.
                    out.emplace_back();
                }
                out[from].push_back({spelling[k], to});
                from = to;
            }
        }
        shortest_ += alternatives[i].empty() ? 0 : fewest;
        longest_ += most;
    }
    firstEdge_.reserve(out.size() + 1);
    for (const auto& edges : out) {
        firstEdge_.push_back(uint32_t(edges_.size()));
        edges_.insert(edges_.end(), edges.begin(), edges.end());
    }
    // The closing offset gives the last node an end for its edge range; nodeCount subtracts it
    // again.
    firstEdge_.push_back(uint32_t(edges_.size()));
}

bool PinyinFormGraph::containsFormOf(const PinyinFormGraph& pattern) const {
    if (pattern.end() == 0) return true;
    // Cheap rejection: even the pattern's shortest form is longer than anything this graph can
    // spell.
    if (pattern.shortest() > longest_) return false;
    const uint32_t width = pattern.nodeCount();
    // A state pairs a node of this graph with a node of the pattern, both reached by the same letters;
    // the pattern may start at any node of this graph, since every node lies on some form.
    thread_local std::vector<uint8_t> seen;
    thread_local std::vector<size_t> pending;
    // A state is numbered node * width + pattern node, so with width 4 state 14 means node 3 and
    // pattern node 2. The buffers are per thread and keep their capacity between calls, but must
    // be reset each time.
    seen.assign(size_t(nodeCount()) * width, 0);
    pending.clear();
    for (uint32_t node = 0; node < nodeCount(); ++node) {
        seen[size_t(node) * width] = 1;
        pending.push_back(size_t(node) * width);
    }
    while (!pending.empty()) {
        const size_t state = pending.back();
        pending.pop_back();
        const uint32_t node = uint32_t(state / width), at = uint32_t(state % width);
        for (const Edge* want = pattern.edgesBegin(at); want != pattern.edgesEnd(at); ++want) {
            for (const Edge* have = edgesBegin(node); have != edgesEnd(node); ++have) {
                if (have->symbol != want->symbol) continue;
                // Reaching the pattern's end suffices; the candidate may still be in the middle of
                // a spelling. Equality is needed because inner nodes have higher numbers than the
                // end boundary.
                if (want->to == pattern.end()) return true;
                const size_t next = size_t(have->to) * width + want->to;
                // Marking a state when it is pushed keeps it from being queued twice, which bounds
                // the work.
                if (!seen[next]) {
                    seen[next] = 1;
                    pending.push_back(next);
                }
            }
        }
    }
    return false;
}

// The graphs are built from the members, since the parameters have been moved from by then. This
// relies on the alternatives being declared before the graphs.
PinyinForms::PinyinForms(std::vector<std::vector<std::u32string>> full,
                         std::vector<std::vector<std::u32string>> initials)
    : fullAlternatives(std::move(full)), initialAlternatives(std::move(initials)), full(fullAlternatives),
      initials(initialAlternatives) {}

PinyinForms makePinyinForms(std::string_view text) {
    std::vector<std::vector<std::u32string>> full, initials;
    for (char32_t c : decodeUtf8(text)) {
        auto& fullChoices = full.emplace_back();
        auto& initialChoices = initials.emplace_back();
        const PinyinEntry* table = pinyinTable().data();
        for (uint16_t entry : pinyinEntriesOf(c)) {
            addOnce(fullChoices, widen(table[entry].syllable));
            addOnce(initialChoices, widen(table[entry].initial));
        }
        // A character without table entries stands for itself in both families, so no list stays
        // empty and the graph has no gap between boundaries.
        if (fullChoices.empty()) {
            fullChoices.emplace_back(1, c);
            initialChoices.emplace_back(1, c);
        }
    }
    return PinyinForms(std::move(full), std::move(initials));
}

const PinyinForms& cachedPinyinForms(std::string_view text) {
    static std::mutex lock;
    static std::unordered_map<std::string, std::unique_ptr<const PinyinForms>> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = cache[std::string(text)];
    // Built under the lock, so threads asking for the same new text build it once. If building
    // throws, the slot stays null and the next call tries again.
    if (!slot) slot = std::make_unique<const PinyinForms>(makePinyinForms(text));
    return *slot;
}

bool pinyinMatches(std::string_view candidate, std::string_view typed) {
    if (typed.empty()) return false;
    const PinyinForms& have = cachedPinyinForms(candidate);
    const PinyinForms& want = cachedPinyinForms(typed);
    // The families are never mixed within one match. For a candidate spelled "zhongguo" with
    // initials "zg", typing "ongg" or "zg" matches, but "zguo" does not.
    return have.full.containsFormOf(want.full) || have.initials.containsFormOf(want.initials);
}

std::optional<bool> pinyinMatchesByEnumeration(std::string_view candidate, std::string_view typed, size_t limit) {
    if (typed.empty()) return false;
    const PinyinForms have = makePinyinForms(candidate), want = makePinyinForms(typed);
    auto family = [&](const auto& haveAlternatives, const auto& wantAlternatives) -> std::optional<bool> {
        auto haystacks = enumerate(haveAlternatives, limit);
        auto needles = enumerate(wantAlternatives, limit);
        if (!haystacks || !needles) return std::nullopt;
        for (const auto& haystack : *haystacks)
            for (const auto& needle : *needles)
                if (haystack.find(needle) != std::u32string::npos) return true;
        return false;
    };
    auto full = family(have.fullAlternatives, want.fullAlternatives);
    // Too many full forms leave the answer undecided at once, without trying the initials.
    if (!full) return std::nullopt;
    if (*full) return true;
    return family(have.initialAlternatives, want.initialAlternatives);
}

}  // namespace voxc
