#pragma once
// What a token means to the code that reads token streams ahead of any tree: the parser, where an
// expression, a type or a block cannot go on and where recovery of a broken line stops, and the IDE's text
// functions, where a block opens and which word closes it after "结束". One table, so that the parser and
// the editor agree on every block keyword.
#include <array>
#include <cstdint>
#include <string_view>

#include "tree/token_kind.h"

namespace voxc {

enum TokenSet : uint8_t {
    // A keyword that opens a block closed by "结束" and the token's closing word ("方法 …" … "结束 方法").
    OPENS_BLOCK = 1 << 0,
    // A keyword that starts the next part of the open block ("否则", "是").
    CONTINUES_BLOCK = 1 << 1,
    // Where the recovery of a broken line stops: a keyword that begins a statement or a member.
    STATEMENT_KEYWORD = 1 << 2,
    // Where a statement list ends: its block's end, the next member or the next part of the block.
    ENDS_BLOCK = 1 << 3,
    // Where an expression cannot start: a primary finds nothing there and consumes nothing.
    ENDS_EXPRESSION = 1 << 4,
    // Where a type cannot start: a type finds nothing there and consumes nothing.
    ENDS_TYPE = 1 << 5,
};

namespace token_sets_detail {

struct TokenRow {
    TokenKind kind;
    uint8_t sets;
    // The word that follows "结束" when the token's block is closed; empty for other tokens.
    std::string_view closingWord;
};

// clang-format off
inline constexpr TokenRow kRows[] = {
    {TokenKind::CLASS,        OPENS_BLOCK | ENDS_BLOCK | ENDS_EXPRESSION | ENDS_TYPE, "类"},
    {TokenKind::EVENT,        OPENS_BLOCK | STATEMENT_KEYWORD | ENDS_EXPRESSION | ENDS_TYPE, "事件"},
    {TokenKind::METHOD,       OPENS_BLOCK | STATEMENT_KEYWORD | ENDS_BLOCK | ENDS_EXPRESSION | ENDS_TYPE, "方法"},
    {TokenKind::GETTER,       OPENS_BLOCK | STATEMENT_KEYWORD | ENDS_BLOCK | ENDS_EXPRESSION | ENDS_TYPE, "属性"},
    {TokenKind::SETTER,       OPENS_BLOCK | STATEMENT_KEYWORD | ENDS_BLOCK | ENDS_EXPRESSION | ENDS_TYPE, "属性"},
    {TokenKind::SWITCH,       OPENS_BLOCK | STATEMENT_KEYWORD | ENDS_EXPRESSION | ENDS_TYPE, "假如"},
    {TokenKind::IF,           OPENS_BLOCK | STATEMENT_KEYWORD | ENDS_EXPRESSION | ENDS_TYPE, "如果"},
    {TokenKind::LOOP,         OPENS_BLOCK | STATEMENT_KEYWORD | ENDS_EXPRESSION | ENDS_TYPE, "循环"},
    {TokenKind::CASE,         CONTINUES_BLOCK | STATEMENT_KEYWORD | ENDS_BLOCK | ENDS_EXPRESSION | ENDS_TYPE, {}},
    {TokenKind::ELSE,         CONTINUES_BLOCK | STATEMENT_KEYWORD | ENDS_BLOCK | ENDS_EXPRESSION | ENDS_TYPE, {}},
    {TokenKind::THEN,         ENDS_BLOCK, {}},
    {TokenKind::DEFINE_EVENT, STATEMENT_KEYWORD | ENDS_BLOCK | ENDS_EXPRESSION | ENDS_TYPE, {}},
    // "结束 属性" closes the getter or setter that "属性读" or "属性写" opened.
    {TokenKind::PROPERTY,     0, "属性"},
    {TokenKind::END,          ENDS_BLOCK | ENDS_EXPRESSION | ENDS_TYPE, {}},
    {TokenKind::VAR,          ENDS_EXPRESSION | ENDS_TYPE, {}},
    {TokenKind::CONST,        ENDS_EXPRESSION | ENDS_TYPE, {}},
    {TokenKind::CODE,         ENDS_EXPRESSION | ENDS_TYPE, {}},
    {TokenKind::AT_CODE,      ENDS_EXPRESSION | ENDS_TYPE, {}},
    {TokenKind::RBRACE,       ENDS_EXPRESSION | ENDS_TYPE, {}},
    // A comma ends an expression; where a type is due, one found there is reported as a broken type.
    {TokenKind::COMMA,        ENDS_EXPRESSION, {}},
    // The ends of a type argument list and of an array's element type.
    {TokenKind::RBRACK,       ENDS_TYPE, {}},
    {TokenKind::GT,           ENDS_TYPE, {}},
    {TokenKind::END_OF_INPUT, ENDS_BLOCK | ENDS_TYPE, {}},
};
// clang-format on

constexpr std::array<TokenRow, kTokenKindCount> byKind() {
    std::array<TokenRow, kTokenKindCount> rows{};
    for (int k = 0; k < kTokenKindCount; ++k) rows[size_t(k)] = {TokenKind(k), 0, {}};
    for (const TokenRow& row : kRows) rows[size_t(row.kind)] = row;
    return rows;
}

inline constexpr std::array<TokenRow, kTokenKindCount> kByKind = byKind();

}  // namespace token_sets_detail

constexpr bool inTokenSet(TokenKind kind, uint8_t sets) {
    return (token_sets_detail::kByKind[size_t(kind)].sets & sets) != 0;
}

// The word that follows "结束" when a block of this kind is closed ("类", "方法", "属性" …); empty for
// other tokens.
constexpr std::string_view closingWord(TokenKind kind) { return token_sets_detail::kByKind[size_t(kind)].closingWord; }

}  // namespace voxc
