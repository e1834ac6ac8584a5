/*
 * Checks the built-in pinyin table and the lookups on top of it. The first test covers the form
 * and order of the syllable entries, the second the totals over all characters, and the third the
 * way from a character back to its entries. The order of entries matters throughout, because the
 * initial and the syllable of a character with several readings depend on it.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "util/pinyin_table.h"

namespace voxc {
namespace {

TEST(PinyinTable, HoldsTheStandardSyllablesGroupedByLetter) {
    // The counts add up to the 411 entries expected below. The letters i, u and v are absent
    // because no syllable starts with them.
    const std::map<char, int> perLetter = {{'a', 5},  {'b', 16}, {'c', 35}, {'d', 23}, {'e', 5},  {'f', 9},
                                           {'g', 19}, {'h', 19}, {'j', 14}, {'k', 18}, {'l', 26}, {'m', 20},
                                           {'n', 26}, {'o', 2},  {'p', 17}, {'q', 14}, {'r', 14}, {'s', 35},
                                           {'t', 19}, {'w', 9},  {'x', 14}, {'y', 15}, {'z', 37}};
    auto table = pinyinTable();
    ASSERT_EQ(table.size(), 411u);
    std::map<char, int> counted;
    std::set<std::string_view> seen;
    char previous = 0;
    for (const PinyinEntry& entry : table) {
        SCOPED_TRACE(std::string(entry.syllable));
        // Asserted first, since the lines below index the initial.
        ASSERT_EQ(entry.initial.size(), 1u);
        EXPECT_EQ(entry.initial[0], entry.syllable[0]);
        // Only the first letters have to ascend. Inside a letter the order is free, as the a group
        // at the end shows: a, ao, ang, ai, an.
        EXPECT_GE(entry.initial[0], previous) << "letters stand in alphabetical groups";
        previous = entry.initial[0];
        for (char c : entry.syllable) EXPECT_TRUE(c >= 'a' && c <= 'z');
        EXPECT_TRUE(seen.insert(entry.syllable).second) << "repeated syllable";
        EXPECT_FALSE(entry.characters.empty());
        // A set drops duplicates, so equal sizes mean that no character is listed twice under one
        // syllable.
        EXPECT_EQ(std::set<char32_t>(entry.characters.begin(), entry.characters.end()).size(), entry.characters.size());
        ++counted[entry.initial[0]];
    }
    EXPECT_EQ(counted, perLetter);
    for (std::string_view syllable : {"m", "ng", "lv", "lve", "nv", "nve", "zhei", "dia"})
        EXPECT_TRUE(seen.count(syllable)) << syllable;
    std::vector<std::string_view> aGroup;
    for (size_t i = 0; i < 5; ++i) aGroup.push_back(table[i].syllable);
    EXPECT_EQ(aGroup, (std::vector<std::string_view>{"a", "ao", "ang", "ai", "an"}));
}

// Generated from the Unihan readings of the basic ideograph block (see tools/gen_pinyin.py); a change
// of these figures means the data or the generator changed.
TEST(PinyinTable, CharacterCountsOfTheGeneratedData) {
    // A character has one entry per syllable it can be read as. The 21689 places for 20899
    // characters leave 790 additional readings, shared by the 749 characters with several, so some
    // have three or more.
    std::map<char32_t, int> entriesPerCharacter;
    size_t total = 0;
    for (const PinyinEntry& entry : pinyinTable()) {
        total += entry.characters.size();
        for (char32_t c : entry.characters) ++entriesPerCharacter[c];
    }
    size_t several = 0;
    // The comparison adds 1 for a character with more than one entry and 0 otherwise.
    for (auto [c, n] : entriesPerCharacter) several += n > 1;
    EXPECT_EQ(total, 21689u);
    EXPECT_EQ(entriesPerCharacter.size(), 20899u);
    EXPECT_EQ(several, 749u);
    EXPECT_EQ(entriesPerCharacter.begin()->first, U'\u4E00');
}

// For 长 the entries are chang and zhang in that order, so its initial is c while its syllable is
// zhang: the two answers may come from different readings. A character outside the table gives no
// entries and two empty texts.
TEST(PinyinTable, ReadingsOfACharacterInTableOrder) {
    struct Case {
        char32_t c;
        std::vector<std::string_view> syllables;
        std::string_view initial, syllable;  // the naming rule: first entry's initial, last entry's syllable
    };
    const Case cases[] = {
        {U'变', {"bian"}, "b", "bian"},
        {U'按', {"an"}, "a", "an"},
        {U'枢', {"shu"}, "s", "shu"},
        {U'长', {"chang", "zhang"}, "c", "zhang"},
        {U'行', {"hang", "xing"}, "h", "xing"},
        {U'和', {"he", "hu", "huo"}, "h", "huo"},
        {U'得', {"de", "dei"}, "d", "dei"},
        {U'嗯', {"ng"}, "n", "ng"},
        {U'a', {}, "", ""},
        {U'〇', {}, "", ""},
        {U'😀', {}, "", ""},
    };
    auto table = pinyinTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, char(c.c < 128 ? c.c : '?')) + " U+" + std::to_string(uint32_t(c.c)));
        std::vector<std::string_view> syllables;
        // The entries are indexes into the table, and each must list the character it was found
        // for.
        for (uint16_t e : pinyinEntriesOf(c.c)) {
            syllables.push_back(table[e].syllable);
            EXPECT_NE(table[e].characters.find(c.c), std::u32string_view::npos);
        }
        EXPECT_EQ(syllables, c.syllables);
        EXPECT_EQ(pinyinInitialOf(c.c), c.initial);
        EXPECT_EQ(pinyinSyllableOf(c.c), c.syllable);
    }
}

}  // namespace
}  // namespace voxc
