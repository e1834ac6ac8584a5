// Strict UTF-8 decoding: every count, column and index of the engine is in code points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace lumatrace {

// Raised for a cut-off sequence, an invalid byte sequence (overlong forms included) or a code point
// beyond U+10FFFF or in the surrogate range.
class Utf8Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Length in bytes of the well-formed character starting at `at`; throws Utf8Error otherwise.
std::size_t utf8CharLength(std::string_view text, std::size_t at);

// Number of code points of the whole text.
std::uint32_t utf8Count(std::string_view text);

// Byte offset reached after stepping over `column` characters; the text's end when it has fewer.
// A malformed byte counts as one character here, so that an edit can still remove it.
std::size_t utf8ByteOffset(std::string_view text, std::uint32_t column);

}  // namespace lumatrace
