#pragma once
// Values of literal tokens.
#include <cstdint>
#include <string>
#include <string_view>

#include "tree/token_kind.h"
#include "util/string_escapes.h"

namespace voxc {

// INT, HEX_INT and OCT_INT literals, saturating at the 32-bit bounds.
int32_t intLiteralValue(TokenKind kind, std::string_view text);
// LONG, HEX_LONG and OCT_LONG literals (the suffix is ignored), saturating at the 64-bit bounds.
int64_t longLiteralValue(TokenKind kind, std::string_view text);
float floatLiteralValue(std::string_view text);
double doubleLiteralValue(std::string_view text);

struct CharLiteral {
    bool valid = false;  // exactly one character between the quotes
    uint32_t value = 0;  // the code point after the opening quote
};
CharLiteral charLiteralValue(std::string_view text);

// Without the quotes; escapes stay as written. An unterminated string keeps all of its text.
std::string stringLiteralValue(std::string_view text);
// Without the first two and, when closed, the last two bytes.
std::string longStringLiteralValue(std::string_view text);

}  // namespace voxc
