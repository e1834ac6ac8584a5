#pragma once
#include <cstdint>
#include <string_view>

#include "util/name.h"

namespace voxc {

class NameTable;

enum class TokenKind : int32_t {
    PACKAGE,
    CLASS,
    EXTENDS,
    VAR,
    CONST,
    AS,
    THIS,
    SUPER,
    INSTANCEOF,
    NEW,
    RETURN,
    END,
    PROPERTY,
    EVENT,
    DEFINE_EVENT,
    SUBSCRIBE_EVENT,
    METHOD,
    GETTER,
    SETTER,
    SWITCH,
    CASE,
    IF,
    THEN,
    ELSE,
    AND,
    OR,
    LOOP,
    BREAK,
    CONTINUE,
    AWAIT,
    TRUE,
    FALSE,
    NULL_,
    CODE,
    AT_CODE,
    AT_END,
    LPAREN,
    RPAREN,
    LBRACE,
    RBRACE,
    LBRACK,
    RBRACK,
    SEMI,
    COMMA,
    DOT,
    ELLIPSIS,
    AT,
    ASSIGN,
    GT,
    LT,
    QUESTION,
    COLON,
    EQEQ,
    LE,
    GE,
    NE,
    PLUS,
    MINUS,
    STAR,
    SLASH,
    AMP,
    BAR,
    CARET,
    PERCENT,
    ARROW,
    SPACESHIP,
    HASH,
    CHAR_LITERAL,
    INT_LITERAL,
    LONG_LITERAL,
    HEX_INT_LITERAL,
    HEX_LONG_LITERAL,
    OCT_INT_LITERAL,
    OCT_LONG_LITERAL,
    FLOAT_LITERAL,
    DOUBLE_LITERAL,
    STRING_LITERAL,
    LONG_STRING_LITERAL,
    LINE_COMMENT,
    BLOCK_COMMENT,
    WHITESPACE,
    NEWLINE,
    IDENTIFIER,
    STRAY_CHAR,
    END_OF_INPUT,
};

inline constexpr int kTokenKindCount = 85;

// The enumerator's name ("PACKAGE", …, "NULL" for NULL_).
std::string_view tokenKindName(TokenKind kind);

// The operator as the source writes it ("+", "<=", "且", …); empty for a token that is no operator of
// an expression.
std::string_view operatorText(TokenKind kind);

// The name of the method that overloads the operator ("+", "==", "=", …), as the parser names an
// operator method and attribution looks one up; empty for a token that is no overloadable operator.
NamePtr operatorMethodName(const NameTable& names, TokenKind kind);

}  // namespace voxc
