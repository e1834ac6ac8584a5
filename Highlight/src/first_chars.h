// Which characters can begin a match of a pattern, read from the pattern's text. A search may then skip
// every position whose character is not one of them: no match can start there.
#pragma once

#include <bitset>
#include <string_view>
#include <utility>
#include <vector>

namespace lumatrace {

struct FirstChars {
    // False when a match may begin with any character, or with none (a pattern that can match the empty
    // text, a construct the reading does not follow): then every position has to be tried.
    bool known = false;
    std::bitset<128> ascii;
    bool anyNonAscii = false;                             // every character from U+0080 on
    std::vector<std::pair<char32_t, char32_t>> nonAscii;  // else these ranges, sorted, inclusive

    bool admits(char32_t c) const {
        if (!known) return true;
        if (c < 0x80) return ascii[c];
        if (anyNonAscii) return true;
        for (const auto& [low, high] : nonAscii)
            if (c >= low && c <= high) return true;
        return false;
    }
};

// The first characters of an Oniguruma pattern in its Ruby syntax, as compiled without options. The
// reading is conservative: whatever it cannot follow (case folding, back-references, properties other
// than Han, POSIX brackets, byte escapes) makes the answer unknown, never too narrow.
FirstChars firstCharsOf(std::string_view pattern);

}  // namespace lumatrace
