/*
 * Translates a token kind into three kinds of name: the enumerator's, the operator's spelling in
 * source, and the overloading method's. The first comes from a table indexed by the enum value,
 * the other two from switches, and none keeps any state. The two switches cover different sets:
 * ASSIGN has a method name but no operator text, while AMP, BAR, AND and OR have text but no
 * method name. An answer from one therefore says nothing about the other, and a new kind has to be
 * considered in all three places.
 */
#include "tree/token_kind.h"

#include "util/name_table.h"

namespace voxc {

// The view points into static storage, so it stays valid for the whole run and callers need not
// copy it.
std::string_view tokenKindName(TokenKind kind) {
    // Entries must stand in the exact order of the enumerators, which start at 0 and have no gaps:
    // PACKAGE is 0 and END_OF_INPUT is 84, the last of 85. Inserting a kind in the enum without
    // inserting its name at the same place shifts every later name by one. The compiler catches
    // only a list longer than kTokenKindCount; a shorter one compiles and leaves empty views at
    // the end.
    static constexpr std::string_view names[kTokenKindCount] = {"PACKAGE",
                                                                "CLASS",
                                                                "EXTENDS",
                                                                "VAR",
                                                                "CONST",
                                                                "AS",
                                                                "THIS",
                                                                "SUPER",
                                                                "INSTANCEOF",
                                                                "NEW",
                                                                "RETURN",
                                                                "END",
                                                                "PROPERTY",
                                                                "EVENT",
                                                                "DEFINE_EVENT",
                                                                "SUBSCRIBE_EVENT",
                                                                "METHOD",
                                                                "GETTER",
                                                                "SETTER",
                                                                "SWITCH",
                                                                "CASE",
                                                                "IF",
                                                                "THEN",
                                                                "ELSE",
                                                                "AND",
                                                                "OR",
                                                                "LOOP",
                                                                "BREAK",
                                                                "CONTINUE",
                                                                "AWAIT",
                                                                "TRUE",
                                                                "FALSE",
                                                                "NULL",
                                                                "CODE",
                                                                "AT_CODE",
                                                                "AT_END",
                                                                "LPAREN",
                                                                "RPAREN",
                                                                "LBRACE",
                                                                "RBRACE",
                                                                "LBRACK",
                                                                "RBRACK",
                                                                "SEMI",
                                                                "COMMA",
                                                                "DOT",
                                                                "ELLIPSIS",
                                                                "AT",
                                                                "ASSIGN",
                                                                "GT",
                                                                "LT",
                                                                "QUESTION",
                                                                "COLON",
                                                                "EQEQ",
                                                                "LE",
                                                                "GE",
                                                                "NE",
                                                                "PLUS",
                                                                "MINUS",
                                                                "STAR",
                                                                "SLASH",
                                                                "AMP",
                                                                "BAR",
                                                                "CARET",
                                                                "PERCENT",
                                                                "ARROW",
                                                                "SPACESHIP",
                                                                "HASH",
                                                                "CHAR_LITERAL",
                                                                "INT_LITERAL",
                                                                "LONG_LITERAL",
                                                                "HEX_INT_LITERAL",
                                                                "HEX_LONG_LITERAL",
                                                                "OCT_INT_LITERAL",
                                                                "OCT_LONG_LITERAL",
                                                                "FLOAT_LITERAL",
                                                                "DOUBLE_LITERAL",
                                                                "STRING_LITERAL",
                                                                "LONG_STRING_LITERAL",
                                                                "LINE_COMMENT",
                                                                "BLOCK_COMMENT",
                                                                "WHITESPACE",
                                                                "NEWLINE",
                                                                "IDENTIFIER",
                                                                "STRAY_CHAR",
                                                                "END_OF_INPUT"};
    // A scoped enum does not convert to an index by itself. Its underlying type is int32_t, so a
    // value cast from elsewhere can be negative or too large.
    auto i = static_cast<int>(kind);
    // Both bounds are tested before the table is read. Values 0 to 84 give a name, while -1 or 85
    // gives "?" instead of reading outside the array.
    return i >= 0 && i < kTokenKindCount ? names[i] : std::string_view("?");
}

// Depends on the kind alone and not on how the token is used, so MINUS gives "-" whether it stands
// before one operand or between two. The results are literals and outlive every caller.
std::string_view operatorText(TokenKind kind) {
    switch (kind) {
        case TokenKind::PLUS: return "+";
        case TokenKind::MINUS: return "-";
        case TokenKind::STAR: return "*";
        case TokenKind::SLASH: return "/";
        case TokenKind::PERCENT: return "%";
        case TokenKind::GT: return ">";
        case TokenKind::LT: return "<";
        case TokenKind::QUESTION: return "?";
        case TokenKind::LE: return "<=";
        case TokenKind::GE: return ">=";
        case TokenKind::EQEQ: return "==";
        case TokenKind::NE: return "!=";
        case TokenKind::AMP: return "&";
        case TokenKind::BAR: return "|";
        case TokenKind::CARET: return "^";
        // The logical operators are words in the source language, so their text is not ASCII. Code
        // that measures or pads it must not take the view's size, which counts bytes, for a number
        // of characters.
        case TokenKind::AND: return "且";
        case TokenKind::OR: return "或";
        // An empty view marks a token without operator text, so callers can test empty(). ASSIGN
        // ends here too, although operatorMethodName knows it.
        default: return {};
    }
}

// Returns the name object held by the table, not a newly made one, so the result belongs to the
// name table passed in. The kinds listed here are the whole set of operators that can be
// overloaded; adding one takes a name in the table as well as a case.
NamePtr operatorMethodName(const NameTable& names, TokenKind kind) {
    switch (kind) {
        // Assignment can be overloaded although operatorText has no text for it, so that function
        // cannot serve as a test for whether a method name exists.
        case TokenKind::ASSIGN: return names.opAssign;
        case TokenKind::GT: return names.opGt;
        case TokenKind::LT: return names.opLt;
        case TokenKind::QUESTION: return names.opQuestion;
        case TokenKind::EQEQ: return names.opEqEq;
        case TokenKind::LE: return names.opLe;
        case TokenKind::GE: return names.opGe;
        case TokenKind::NE: return names.opNe;
        case TokenKind::PLUS: return names.opPlus;
        case TokenKind::MINUS: return names.opMinus;
        case TokenKind::STAR: return names.opStar;
        case TokenKind::SLASH: return names.opSlash;
        // CARET is the only one of the three symbols &, | and ^ with a method name. AMP and BAR
        // fall through to the default, as do the logical AND and OR.
        case TokenKind::CARET: return names.opCaret;
        case TokenKind::PERCENT: return names.opPercent;
        // Null is the normal answer for every other token, such as COMMA or ARROW, so the result
        // has to be checked before it is dereferenced.
        default: return nullptr;
    }
}

}  // namespace voxc
