/*
 * Answers the readings of a character from a table stored the other way round, by syllable. On
 * first use the table is inverted into two parallel arrays sorted by character. Each lookup is
 * then a binary search that gives a run of entry indices, from which the initial takes the first
 * and the syllable the last.
 */
#include "util/pinyin_table.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace voxc {
namespace {

const PinyinEntry kEntries[] = {
#include "util/pinyin_table.inc"
};

// (character, entry) pairs sorted by character and then by entry, so one character's entries are
// adjacent and in table order.
struct Index {
    std::vector<char32_t> characters;
    std::vector<uint16_t> entries;

    Index() {
        std::vector<std::pair<char32_t, uint16_t>> pairs;
        for (size_t e = 0; e < std::size(kEntries); ++e)
            for (char32_t c : kEntries[e].characters) pairs.emplace_back(c, uint16_t(e));
        std::sort(pairs.begin(), pairs.end());
        characters.reserve(pairs.size());
        entries.reserve(pairs.size());
        for (auto [c, e] : pairs) {
            characters.push_back(c);
            entries.push_back(e);
        }
    }
};

const Index& index() {
    // Built once, on the first call; the language makes this initialization thread-safe.
    static const Index built;
    return built;
}

}  // namespace

std::span<const PinyinEntry> pinyinTable() { return kEntries; }

std::span<const uint16_t> pinyinEntriesOf(char32_t c) {
    const Index& ix = index();
    auto [first, last] = std::equal_range(ix.characters.begin(), ix.characters.end(), c);
    // A character at positions 5 and 6 of characters gives offset 5 and length 2; an unknown one
    // gives length 0.
    return {ix.entries.data() + (first - ix.characters.begin()), size_t(last - first)};
}

std::string_view pinyinInitialOf(char32_t c) {
    auto found = pinyinEntriesOf(c);
    return found.empty() ? std::string_view() : kEntries[found.front()].initial;
}

std::string_view pinyinSyllableOf(char32_t c) {
    auto found = pinyinEntriesOf(c);
    return found.empty() ? std::string_view() : kEntries[found.back()].syllable;
}

}  // namespace voxc
