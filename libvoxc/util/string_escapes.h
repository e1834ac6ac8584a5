#pragma once
// The escapes of the language's string literals: what the lexer keeps as written and what the texts
// stand for, for the places that write a text out of the language (layout files, project files).
#include <string>
#include <string_view>

namespace voxc {

// The string literal that stands for `text`: between double quotes, with a double quote, a backslash,
// a tab, a line feed and a carriage return written as their escapes; every other byte as it is.
std::string quoteStringLiteral(std::string_view text);
// What a string literal's value (escapes as written) stands for: the escapes quoteStringLiteral writes
// are decoded; any other backslash pair is kept as written, so the two functions undo each other.
std::string decodeStringEscapes(std::string_view value);

}  // namespace voxc
