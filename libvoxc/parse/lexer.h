#pragma once
// The 岚枢 lexer: every byte sequence becomes some token; whitespace, line breaks and comments too.
#include <cstddef>
#include <string>
#include <string_view>

#include "tree/token_kind.h"

namespace voxc {

class Lexer {
public:
    explicit Lexer(std::string text) : text_(std::move(text)) {}

    // Scans the next token; after the end it keeps answering END_OF_INPUT.
    TokenKind lex();
    // Byte offset and length of the last token, and its text.
    size_t offset() const { return start_; }
    size_t length() const { return end_ - start_; }
    std::string_view text() const { return std::string_view(text_).substr(start_, end_ - start_); }
    const std::string& input() const { return text_; }

private:
    std::string text_;  // its terminating zero is the scanner's sentinel
    size_t start_ = 0, end_ = 0;
};

}  // namespace voxc
