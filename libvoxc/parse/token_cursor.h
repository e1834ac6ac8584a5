#pragma once
// Tokens with their positions: lines from 0, columns in code points (a tab advances to the next
// multiple of 4, or by one column in IDE mode), index = code points before the token.
#include <string>
#include <string_view>

#include "parse/lexer.h"
#include "util/position.h"

namespace voxc {

struct Token {
    TokenKind kind = TokenKind::END_OF_INPUT;
    size_t offset = 0, length = 0;  // bytes
    Position start;
    // The line of the last character, the column just past it, and the index of the last character.
    Position end;
};

class TokenCursor {
public:
    TokenCursor(std::string text, bool ideMode) : lexer_(std::move(text)), ideMode_(ideMode) {}
    // For text cut out of a larger one at a token's start: its tokens are placed from `start` on.
    TokenCursor(std::string text, bool ideMode, const Position& start)
        : lexer_(std::move(text)), ideMode_(ideMode), pos_(start) {}

    // Scans the next token and places it.
    const Token& next();
    const Token& current() const { return token_; }
    std::string_view text() const { return textOf(token_); }
    std::string_view textOf(const Token& t) const {
        return std::string_view(lexer_.input()).substr(t.offset, t.length);
    }
    const std::string& input() const { return lexer_.input(); }
    // Where the next token starts.
    const Position& position() const { return pos_; }

private:
    Lexer lexer_;
    bool ideMode_;
    Token token_;
    Position pos_;
};

}  // namespace voxc
