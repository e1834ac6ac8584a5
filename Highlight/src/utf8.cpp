/*
 * Walks UTF-8 text one code point at a time, checking it strictly on the way. utf8CharLength does
 * the checking and the other two functions step with it: counting lets its Utf8Error through,
 * while finding a byte offset absorbs it.
 */
#include "utf8.h"

#include <string>

namespace lumatrace {

namespace {

[[noreturn]] void fail(const char* what, std::size_t at) {
    throw Utf8Error(std::string(what) + " at byte " + std::to_string(at));
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// `at` must lie inside the text, since its byte is read unchecked.
std::size_t utf8CharLength(std::string_view text, std::size_t at) {
    const auto b0 = static_cast<unsigned char>(text[at]);
    if (b0 < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;   // overlong
        if (b0 == 0xED) high = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;   // overlong
        if (b0 == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        fail(b0 >= 0xF5 ? "invalid UTF-8 code point" : "invalid UTF-8 sequence", at);
    }
    // At the end of the text, E4 B8 is incomplete, but E4 41 is invalid because 41 could never
    // continue it.
    if (text.size() - at < length) {
        for (std::size_t i = 1; at + i < text.size(); ++i)
            if (!continuation(static_cast<unsigned char>(text[at + i]))) fail("invalid UTF-8 sequence", at);
        fail("incomplete UTF-8 sequence", at);
    }
    const auto b1 = static_cast<unsigned char>(text[at + 1]);
    // ED A0 80 fails here as a code point: A0 is a continuation byte but exceeds 9F.
    if (b1 < low || b1 > high) {
        fail(continuation(b1) ? "invalid UTF-8 code point" : "invalid UTF-8 sequence", at);
    }
    for (std::size_t i = 2; i < length; ++i)
        if (!continuation(static_cast<unsigned char>(text[at + i]))) fail("invalid UTF-8 sequence", at);
    return length;
}

std::uint32_t utf8Count(std::string_view text) {
    std::uint32_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) at += utf8CharLength(text, at);
    return count;
}

std::size_t utf8ByteOffset(std::string_view text, std::uint32_t column) {
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < column && at < text.size(); ++i) {
        try {
            at += utf8CharLength(text, at);
        } catch (const Utf8Error&) {
            // A malformed byte counts as one column, so the walk always advances; a column past
            // the end yields the text's size.
            ++at;
        }
    }
    return at;
}

}  // namespace lumatrace
