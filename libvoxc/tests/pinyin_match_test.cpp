#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ide/pinyin_match.h"
#include "util/pinyin_table.h"

namespace voxc {
namespace {

TEST(PinyinMatch, LettersTypedForAChineseName) {
    struct Case {
        std::string candidate, typed;
        bool matches;
    };
    const Case cases[] = {
        {"变量", "bl", true},         // initial letters
        {"变量", "bianliang", true},  // full syllables
        {"变量", "ianl", true},       // a substring may start and end inside syllables
        {"变量", "bli", false},       // one typed text is either all full or all initial forms
        {"变量", "bx", false},
        {"变量", "", false},  // an empty typed text matches nothing
        {"", "b", false},
        {"变量", "变l", true},  // typed characters take their readings as well
        {"变量", "量", true},
        {"长度", "changdu", true},  // either reading of a polyphonic character
        {"长度", "zhangdu", true},
        {"长度", "cd", true},
        {"长度", "zd", true},
        {"长度", "chd", false},  // the initial of "ch", "zh", "sh" is one letter
        {"长度", "zhd", false},
        {"行长", "xingchang", true},  // readings combine freely across characters
        {"行长", "hangzhang", true},
        {"行长", "hz", true},
        {"getName", "Name", true},  // anything outside the table stands for itself, case and all
        {"getName", "name", false},
        {"文本a", "ba", true},  // initials "wba"
        {"文本a", "bena", true},
        {"😀笑", "😀x", true},
        {"😀笑", "x😀", false},
        {"\xff变",
         "\xff"
         "b",
         true},                    // an invalid byte reads as U+FFFD on both sides
        {"变\xe5", "\xe5", true},  // a truncated sequence too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.candidate + " / " + c.typed);
        EXPECT_EQ(pinyinMatches(c.candidate, c.typed), c.matches);
        EXPECT_EQ(pinyinMatchesByEnumeration(c.candidate, c.typed, 1000), c.matches);
    }
}

TEST(PinyinMatch, AgreesWithEnumerationOnRandomShortTexts) {
    // Characters with many readings, plain ones, letters that also occur in syllables, and one the table
    // does not hold.
    std::vector<std::string> pool = {"a", "n", "g", "h", "z", "i", "x", "〇"};
    int polyphonic = 0, plain = 0;
    for (char32_t c = 0x4E00; c <= 0x9FFF && (polyphonic < 24 || plain < 8); ++c) {
        size_t readings = pinyinEntriesOf(c).size();
        if ((readings >= 3 && polyphonic < 24) || (readings == 1 && plain < 8 && c % 97 == 0)) {
            (readings >= 3 ? polyphonic : plain)++;
            std::string utf8;
            utf8 += char(0xE0 | (c >> 12));
            utf8 += char(0x80 | ((c >> 6) & 0x3F));
            utf8 += char(0x80 | (c & 0x3F));
            pool.push_back(utf8);
        }
    }
    ASSERT_EQ(polyphonic, 24);
    std::mt19937 random(20261215);
    auto below = [&](size_t n) { return size_t(random() % n); };
    int matched = 0, missed = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<std::string> pieces;
        std::string candidate, typed;
        for (size_t n = below(7); n > 0; --n) candidate += pieces.emplace_back(pool[below(pool.size())]);
        if (!pieces.empty() && below(2)) {
            // Half the typed texts come from the candidate itself: a run of its characters, some replaced by
            // one of their readings (full or initial), trimmed at either end.
            size_t from = below(pieces.size()), to = from + 1 + below(pieces.size() - from);
            bool initials = below(2);
            for (size_t i = from; i < to; ++i) {
                const PinyinForms& forms = cachedPinyinForms(pieces[i]);
                const auto& choices = initials ? forms.initialAlternatives[0] : forms.fullAlternatives[0];
                const std::u32string& pick = choices[below(choices.size())];
                if (pick[0] < 128 && below(3) != 0) typed += std::string(pick.begin(), pick.end());
                else typed += pieces[i];
            }
            auto ascii = [](char c) { return static_cast<unsigned char>(c) < 128; };
            if (typed.size() > 1 && ascii(typed.front()) && below(2)) typed.erase(0, 1);
            if (typed.size() > 1 && ascii(typed.back()) && below(2)) typed.pop_back();
        } else {
            for (size_t n = 1 + below(4); n > 0; --n) typed += pool[below(pool.size())];
        }
        auto expected = pinyinMatchesByEnumeration(candidate, typed, 1u << 20);
        ASSERT_TRUE(expected.has_value());
        ASSERT_EQ(pinyinMatches(candidate, typed), *expected) << candidate << " / " << typed;
        (*expected ? matched : missed)++;
    }
    // Both answers must be well represented for the comparison to mean something.
    EXPECT_GT(matched, 800);
    EXPECT_GT(missed, 800);
}

TEST(PinyinMatch, LongPolyphonicNameIsDecidedWithoutListingItsForms) {
    std::string name;
    for (int i = 0; i < 15; ++i) name += "长行";  // 30 characters, 2^30 forms per family
    EXPECT_FALSE(pinyinMatchesByEnumeration(name, "z", 1u << 20).has_value());
    std::string longer = name + "长行", shorter = name.substr(0, name.size() - 6);
    struct Case {
        std::string typed;
        bool matches;
    };
    const Case cases[] = {
        {"zhangxingchanghang", true}, {"hangzhang", true}, {"ngxi", true},  {"zxch", true},    {shorter, true},
        {"changchang", false},        {"xinghang", false}, {"czhx", false}, {"zhangd", false}, {longer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(pinyinMatches(name, c.typed), c.matches);
    }
}

TEST(PinyinMatch, CacheKeepsOneEntryPerText) {
    const PinyinForms& first = cachedPinyinForms("变量");
    EXPECT_EQ(&first, &cachedPinyinForms(std::string("变") + "量"));
    EXPECT_EQ(first.fullAlternatives, (std::vector<std::vector<std::u32string>>{{U"bian"}, {U"liang"}}));
    EXPECT_EQ(first.initialAlternatives, (std::vector<std::vector<std::u32string>>{{U"b"}, {U"l"}}));
}

}  // namespace
}  // namespace voxc
