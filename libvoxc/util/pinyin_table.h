#pragma once
// The pinyin reading table: one entry per toneless syllable with the characters that read so.
#include <cstdint>
#include <span>
#include <string_view>

namespace voxc {

struct PinyinEntry {
    std::string_view initial;   // one letter; "zh", "ch" and "sh" syllables have "z", "c", "s"
    std::string_view syllable;  // without tone, ü written v
    std::u32string_view characters;
};

// The 411 entries, grouped by initial letter; the order within a letter is fixed and matters (below).
std::span<const PinyinEntry> pinyinTable();

// Indices into pinyinTable() of the entries holding `c`, in table order; empty for a character
// the table does not hold.
std::span<const uint16_t> pinyinEntriesOf(char32_t c);

// A character with several readings is named by the first of its entries for the initial letter and
// by the last one for the syllable. Both are empty for a character the table does not hold.
std::string_view pinyinInitialOf(char32_t c);
std::string_view pinyinSyllableOf(char32_t c);

}  // namespace voxc
