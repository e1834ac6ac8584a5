#include "parse/token_cursor.h"

namespace voxc {

const Token& TokenCursor::next() {
    token_.kind = lexer_.lex();
    token_.offset = lexer_.offset();
    token_.length = lexer_.length();
    token_.start = pos_;
    token_.end = pos_;
    const std::string& in = lexer_.input();
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    size_t end = token_.offset + token_.length;
    // Most tokens hold neither a tab nor a line break: their characters are counted, not placed one by one.
    uint32_t characters = 0;
    bool plain = true;
    for (size_t i = token_.offset; i < end && plain; ++i) {
        unsigned char c = p[i];
        plain = c != '\t' && c != '\n' && c != '\r';
        characters += (c & 0xC0) != 0x80;
    }
    if (plain) {
        if (characters > 0) {
            token_.end = Position{pos_.line, pos_.column + characters, pos_.index + characters - 1};
            pos_.column += characters;
            pos_.index += characters;
        }
        return token_;
    }
    for (size_t i = token_.offset; i < end; ++i) {
        unsigned char c = p[i];
        if ((c & 0xC0) == 0x80) continue;  // continuation bytes belong to the character before
        Position before = pos_;
        ++pos_.index;
        uint32_t after;
        if (c == '\t') after = ideMode_ ? before.column + 1 : (before.column / 4 + 1) * 4;
        else after = before.column + 1;
        token_.end = Position{before.line, after, before.index};
        // A CR directly followed by LF ends its line at the LF, even when the two are separate tokens.
        bool lineBreak = c == '\n' || (c == '\r' && !(i + 1 < in.size() && p[i + 1] == '\n'));
        if (lineBreak) {
            ++pos_.line;
            pos_.column = 0;
        } else {
            pos_.column = after;
        }
    }
    return token_;
}

}  // namespace voxc
