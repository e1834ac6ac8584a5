/*
 * Turns the text of literal tokens into values. The integer readers first settle the base, then
 * accumulate digits up to the first character that is no digit, so a suffix ends the number by
 * itself; floating values go to the C library; the character and string readers work on the quoted
 * text, closed or not. The functions share no state and report nothing: odd input gives a clamped,
 * partial or flagged value.
 */
#include "parse/literals.h"

#include <cstdlib>
#include <limits>

namespace voxc {
namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads an integer in `base` up to the first character that is no digit, saturating at [lo, hi].
int64_t readSaturating(std::string_view s, int base, int64_t lo, int64_t hi) {
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.remove_prefix(1);
    // Accumulate the magnitude as unsigned with an overflow stop.
    uint64_t limit = negative ? uint64_t(-(lo + 1)) + 1 : uint64_t(hi);
    uint64_t v = 0;
    bool over = false;
    for (char c : s) {
        int d = digitValue(c);
        if (d < 0 || d >= base) break;
        // Tested before multiplying, so v cannot wrap. With limit 2147483647 in base 10, v =
        // 214748364 still takes a 7, as (limit - 7) / 10 is 214748364, but for an 8 the quotient
        // is 214748363 and the loop stops as over.
        if (v > (limit - uint64_t(d)) / uint64_t(base)) {
            over = true;
            break;
        }
        v = v * base + d;
    }
    if (over) return negative ? lo : hi;
    // The magnitude of lo has no positive counterpart in the signed type, so it is answered as lo
    // instead of being negated.
    return negative ? (v == uint64_t(-(lo + 1)) + 1 ? lo : -int64_t(v)) : int64_t(v);
}

std::string_view digitsOf(TokenKind kind, std::string_view text, int& base) {
    base = 10;
    if (kind == TokenKind::HEX_INT_LITERAL || kind == TokenKind::HEX_LONG_LITERAL) {
        base = 16;
        text.remove_prefix(2);
    } else if (kind == TokenKind::OCT_INT_LITERAL || kind == TokenKind::OCT_LONG_LITERAL) {
        base = 8;
    }
    return text;
}

bool closedBy(std::string_view text, char quote) {
    if (text.size() < 2 || text.back() != quote) return false;
    size_t backslashes = 0;
    // Counts the backslashes before the last quote: an odd number escapes it. "a\" has one and
    // stays open, "a\\" has two and is closed.
    for (size_t i = text.size() - 1; i > 1 && text[i - 1] == '\\'; --i) ++backslashes;
    return backslashes % 2 == 0;
}

}  // namespace

int32_t intLiteralValue(TokenKind kind, std::string_view text) {
    int base;
    auto digits = digitsOf(kind, text, base);
    return int32_t(
        readSaturating(digits, base, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t longLiteralValue(TokenKind kind, std::string_view text) {
    int base;
    auto digits = digitsOf(kind, text, base);
    return readSaturating(digits, base, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

// The view need not end in a zero byte, hence the copy for the C function.
float floatLiteralValue(std::string_view text) { return std::strtof(std::string(text).c_str(), nullptr); }

double doubleLiteralValue(std::string_view text) { return std::strtod(std::string(text).c_str(), nullptr); }

CharLiteral charLiteralValue(std::string_view text) {
    uint32_t points[3] = {0, 0, 0};
    size_t count = 0;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        size_t j = 1;
        for (; j < size_t(len) && i + j < text.size() && (static_cast<unsigned char>(text[i + j]) & 0xC0) == 0x80; ++j)
            cp = cp << 6 | (static_cast<unsigned char>(text[i + j]) & 0x3F);
        // Only three points are kept but all are counted: 'ab' has four, so it is invalid, yet its
        // value is still a.
        if (count < 3) points[count] = cp;
        ++count;
        i += j;
    }
    CharLiteral out;
    out.valid = count == 3 && points[0] == '\'' && points[2] == '\'';
    if (count >= 2) out.value = points[1];
    return out;
}

std::string stringLiteralValue(std::string_view text) {
    if (text.empty()) return {};
    std::string_view inner = text.substr(1);
    if (closedBy(text, '"')) inner.remove_suffix(1);
    return std::string(inner);
}

std::string longStringLiteralValue(std::string_view text) {
    if (text.size() < 2) return {};
    bool closed = text.size() >= 4 && text.back() == ']' && text[text.size() - 2] != '\\' &&
                  (text[text.size() - 2] == ']' || text[text.size() - 2] == '=');
    // The shortest text "[[]]" is opener and closer only.
    std::string_view inner = text.substr(2);
    if (closed) inner.remove_suffix(std::min<size_t>(2, inner.size()));
    return std::string(inner);
}

}  // namespace voxc
