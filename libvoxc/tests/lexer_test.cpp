/*
 * Checks that source text is cut into the right tokens, that literal text turns into the right
 * values, and that token positions are right. Table tests run small inputs through a helper that
 * lexes to the end and compare the complete list of kind and text pairs, so a missing, extra or
 * wrongly split token fails. A cursor test compares line, column and index at both ends of a
 * token. The last two tests need no expected tokens: they rebuild the input from the cursor's
 * tokens, first for the fixture files, then for random mixtures of fragments and raw bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "parse/identifier_chars.h"
#include "parse/lexer.h"
#include "parse/literals.h"
#include "parse/token_cursor.h"
#include "test_paths.h"

namespace voxc {
namespace {

using K = TokenKind;
using Tok = std::pair<TokenKind, std::string>;

// Runs a fresh lexer to the end and copies out kind and text. The END_OF_INPUT token is not
// stored, so empty input gives an empty list. Blanks and comments stay in the list, so expected
// lists must name them too.
std::vector<Tok> lexAll(const std::string& text) {
    Lexer lexer(text);
    std::vector<Tok> out;
    // The assignment inside the condition makes END_OF_INPUT the sole exit: a lexer that returned
    // another kind without moving forward would keep this loop running and growing the vector.
    for (TokenKind k; (k = lexer.lex()) != K::END_OF_INPUT;) out.emplace_back(k, std::string(lexer.text()));
    return out;
}

// Makes failure messages readable by giving the kind's name, where a plain dump of the pairs would
// show the enum less clearly. The corner brackets make blanks and line breaks at a token's edge
// visible.
std::string describe(const std::vector<Tok>& toks) {
    std::string s;
    for (const auto& [k, t] : toks) s += std::string(tokenKindName(k)) + "「" + t + "」 ";
    return s;
}

struct Case {
    std::string input;
    std::vector<Tok> tokens;
};

// Uses EXPECT, not ASSERT, so one wrong case does not hide the cases after it; the trace names the
// input that failed.
void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE("input: " + c.input);
        auto got = lexAll(c.input);
        EXPECT_EQ(got, c.tokens) << describe(got);
    }
}

// The array is in the order of the enum: the keyword at index i must have the kind with value i.
// Inserting or moving a keyword in TokenKind means making the same change here, and a new keyword
// also needs the loop bound of 33 raised.
TEST(Lexer, KeywordsStandAloneAndGlueIntoIdentifiers) {
    const char* keywords[] = {
        "包名", "类",   "继承", "变量",     "常量",     "为",       "本对象",   "父对象", "属于", "创建", "返回",
        "结束", "属性", "事件", "定义事件", "订阅事件", "方法",     "属性读",   "属性写", "假如", "是",   "如果",
        "则",   "否则", "且",   "或",       "循环",     "退出循环", "跳过循环", "等待",   "真",   "假",   "空"};
    for (int i = 0; i < 33; ++i) {
        SCOPED_TRACE(keywords[i]);
        auto kind = static_cast<TokenKind>(i);
        // Index 25 is 或, the one entry whose kind is named instead of being cast from its index.
        // It shares K::OR with the || operator.
        if (i == 25) kind = K::OR;
        EXPECT_EQ(lexAll(keywords[i]), (std::vector<Tok>{{kind, keywords[i]}}));
        // Followed by an identifier character the keyword is part of one identifier.
        EXPECT_EQ(lexAll(std::string(keywords[i]) + "x"),
                  (std::vector<Tok>{{K::IDENTIFIER, std::string(keywords[i]) + "x"}}));
    }
    // The longest match wins, so keywords need a separator between them: 结束如果 is one identifier,
    // while 结束 如果 gives END, a blank and IF. The words that begin with @ behave differently and do
    // not glue: @endx splits into @end and the identifier x, whereas codes stays whole.
    check({
        {"结束如果", {{K::IDENTIFIER, "结束如果"}}},
        {"结束 如果", {{K::END, "结束"}, {K::WHITESPACE, " "}, {K::IF, "如果"}}},
        {"包名称", {{K::IDENTIFIER, "包名称"}}},
        {"包名 称", {{K::PACKAGE, "包名"}, {K::WHITESPACE, " "}, {K::IDENTIFIER, "称"}}},
        {"变量名", {{K::IDENTIFIER, "变量名"}}},
        {"属性读", {{K::GETTER, "属性读"}}},
        {"属性(", {{K::PROPERTY, "属性"}, {K::LPAREN, "("}}},
        {"code", {{K::CODE, "code"}}},
        {"codes @code @end @endx",
         {{K::IDENTIFIER, "codes"},
          {K::WHITESPACE, " "},
          {K::AT_CODE, "@code"},
          {K::WHITESPACE, " "},
          {K::AT_END, "@end"},
          {K::WHITESPACE, " "},
          {K::AT_END, "@end"},
          {K::IDENTIFIER, "x"}}},
    });
}

// Covers which code points start or continue an identifier, first through whole tokens and then
// through the two predicates directly.
TEST(Lexer, Identifiers) {
    // A combining mark continues the identifier before it, so the a followed by the bytes CC 81 is
    // one token. A NUL may continue an identifier but not start one. The inputs with a NUL pass an
    // explicit length, because a std::string built from a plain literal would end at that byte.
    check({
        {"甲乙_1 $x _ ℃ Ⅻ a\xCC\x81",
         {{K::IDENTIFIER, "甲乙_1"},
          {K::WHITESPACE, " "},
          {K::IDENTIFIER, "$x"},
          {K::WHITESPACE, " "},
          {K::IDENTIFIER, "_"},
          {K::WHITESPACE, " "},
          {K::STRAY_CHAR, "℃"},
          {K::WHITESPACE, " "},
          {K::IDENTIFIER, "Ⅻ"},
          {K::WHITESPACE, " "},
          {K::IDENTIFIER, "a\xCC\x81"}}},
        {"𠀀𪛟x", {{K::IDENTIFIER, "𠀀𪛟x"}}},  // ideographs outside the basic plane
        {"1abc", {{K::INT_LITERAL, "1"}, {K::IDENTIFIER, "abc"}}},
        {"€5", {{K::IDENTIFIER, "€5"}}},  // currency symbols start identifiers
        {std::string("a\0b", 3), {{K::IDENTIFIER, std::string("a\0b", 3)}}},
        {std::string("\0", 1), {{K::STRAY_CHAR, std::string("\0", 1)}}},
    });
    // The two predicates differ on purpose: 1 may continue an identifier but not start one. That
    // is why 1abc becomes the number 1 and the identifier abc, while 甲乙_1 stays whole.
    EXPECT_TRUE(isIdentifierStart(U'岚'));
    EXPECT_TRUE(isIdentifierStart(U'$'));
    EXPECT_FALSE(isIdentifierStart(U'1'));
    EXPECT_TRUE(isIdentifierPart(U'1'));
    EXPECT_TRUE(isIdentifierPart(0x00AD));
    EXPECT_FALSE(isIdentifierPart(U'！'));
    EXPECT_TRUE(isIdentifierStart(0x1FAF8) == false);
}

// Number kinds follow from the longest prefix that forms a valid literal; what remains is lexed as
// a new token, with no error token in between.
TEST(Lexer, Numbers) {
    // A leading zero makes an octal literal that stops at the first digit above 7, so 0128 gives
    // 012 and 8, yet 08f is one float. A hex int takes eight digits after its leading zeros:
    // 0x123456789 leaves the 9 behind, but with an L suffix all nine digits fit. The minus belongs
    // to the number just for -2147483648, whose magnitude is one above the largest int; x-1 keeps
    // MINUS as its own token.
    check({
        {"0 7 123",
         {{K::INT_LITERAL, "0"},
          {K::WHITESPACE, " "},
          {K::INT_LITERAL, "7"},
          {K::WHITESPACE, " "},
          {K::INT_LITERAL, "123"}}},
        {"00", {{K::OCT_INT_LITERAL, "00"}}},
        {"017", {{K::OCT_INT_LITERAL, "017"}}},
        {"08", {{K::INT_LITERAL, "0"}, {K::INT_LITERAL, "8"}}},
        {"0128", {{K::OCT_INT_LITERAL, "012"}, {K::INT_LITERAL, "8"}}},
        {"017L 0l", {{K::OCT_LONG_LITERAL, "017L"}, {K::WHITESPACE, " "}, {K::LONG_LITERAL, "0l"}}},
        {"12L", {{K::LONG_LITERAL, "12L"}}},
        {"0x1F 0X00ffffffff",
         {{K::HEX_INT_LITERAL, "0x1F"}, {K::WHITESPACE, " "}, {K::HEX_INT_LITERAL, "0X00ffffffff"}}},
        {"0x123456789", {{K::HEX_INT_LITERAL, "0x12345678"}, {K::INT_LITERAL, "9"}}},
        {"0x123456789L", {{K::HEX_LONG_LITERAL, "0x123456789L"}}},
        {"0x", {{K::INT_LITERAL, "0"}, {K::IDENTIFIER, "x"}}},
        {"1. .5 1.5e3 2e-2 3E+4",
         {{K::DOUBLE_LITERAL, "1."},
          {K::WHITESPACE, " "},
          {K::DOUBLE_LITERAL, ".5"},
          {K::WHITESPACE, " "},
          {K::DOUBLE_LITERAL, "1.5e3"},
          {K::WHITESPACE, " "},
          {K::DOUBLE_LITERAL, "2e-2"},
          {K::WHITESPACE, " "},
          {K::DOUBLE_LITERAL, "3E+4"}}},
        {"1f 2.5F 08f 3d 4D",
         {{K::FLOAT_LITERAL, "1f"},
          {K::WHITESPACE, " "},
          {K::FLOAT_LITERAL, "2.5F"},
          {K::WHITESPACE, " "},
          {K::FLOAT_LITERAL, "08f"},
          {K::WHITESPACE, " "},
          {K::DOUBLE_LITERAL, "3d"},
          {K::WHITESPACE, " "},
          {K::DOUBLE_LITERAL, "4D"}}},
        {"x-2147483648", {{K::IDENTIFIER, "x"}, {K::INT_LITERAL, "-2147483648"}}},
        {"x-1", {{K::IDENTIFIER, "x"}, {K::MINUS, "-"}, {K::INT_LITERAL, "1"}}},
        {"1..2", {{K::DOUBLE_LITERAL, "1."}, {K::DOUBLE_LITERAL, ".2"}}},
        {"a...", {{K::IDENTIFIER, "a"}, {K::ELLIPSIS, "..."}}},
    });
}

// Literal values that do not fit are clamped to the largest value of the type instead of wrapping
// or failing. Thus 2147483648 gives 2147483647, and 0xFFFFFFFF gives 2147483647 and not -1. Octal
// 017 is 1 * 8 + 7 = 15.
TEST(Lexer, LiteralValues) {
    struct IntCase {
        std::string text;
        int64_t value;
    } ints[] = {
        {"0", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999", 2147483647},
        {"-2147483648", -2147483648LL},
        {"0x7fffffff", 2147483647},
        {"0xFFFFFFFF", 2147483647},
        {"017", 15},
        {"0777777777777", 2147483647},
    };
    // The kind comes from lexing the text, so the lexer and the conversion are tested as a pair.
    // The ASSERT on the size guards the access to toks[0] and ends the test when a text splits
    // into several tokens.
    for (const auto& c : ints) {
        SCOPED_TRACE(c.text);
        auto toks = lexAll(c.text);
        ASSERT_EQ(toks.size(), 1u);
        EXPECT_EQ(intLiteralValue(toks[0].first, c.text), c.value);
    }
    // The same clamping holds for longs: 9223372036854775808L is one above INT64_MAX and yields
    // INT64_MAX. The L suffix is part of the text passed in and does not affect the value.
    EXPECT_EQ(longLiteralValue(K::LONG_LITERAL, "9223372036854775807L"), INT64_MAX);
    EXPECT_EQ(longLiteralValue(K::LONG_LITERAL, "9223372036854775808L"), INT64_MAX);
    EXPECT_EQ(longLiteralValue(K::HEX_LONG_LITERAL, "0xFFFFFFFFFFFFFFFFL"), INT64_MAX);
    EXPECT_EQ(longLiteralValue(K::HEX_LONG_LITERAL, "0x10L"), 16);
    EXPECT_EQ(longLiteralValue(K::OCT_LONG_LITERAL, "010L"), 8);
    EXPECT_FLOAT_EQ(floatLiteralValue("2.5F"), 2.5f);
    EXPECT_DOUBLE_EQ(doubleLiteralValue("1.5e3"), 1500.0);
    EXPECT_DOUBLE_EQ(doubleLiteralValue("4D"), 4.0);

    // The value is the code point right after the opening quote even when the literal is not
    // valid, so 'ab' still reports a, and a lone quote with nothing behind it reports 0. Escapes
    // are not decoded: a backslash and an n count as two characters, which makes that literal
    // invalid.
    struct CharCase {
        std::string text;
        bool valid;
        uint32_t value;
    } chars[] = {{"'a'", true, 'a'},  {"'字'", true, U'字'}, {"'\\n'", false, '\\'},
                 {"''", false, '\''}, {"'ab'", false, 'a'},  {"'", false, 0}};
    for (const auto& c : chars) {
        SCOPED_TRACE(c.text);
        auto v = charLiteralValue(c.text);
        EXPECT_EQ(v.valid, c.valid);
        EXPECT_EQ(v.value, c.value);
    }

    // A string's value is its raw text without the quotes, so a backslash before an inner quote is
    // kept. In the last case the final quote is escaped and therefore content, not a terminator:
    // nothing is cut from the end.
    struct StrCase {
        std::string text, value;
    } strs[] = {
        {"\"abc\"", "abc"},
        {"\"a\\\"b\"", "a\\\"b"},
        {"\"\"", ""},
        // Unterminated strings keep every character, so a value never ends inside a UTF-8 sequence.
        {"\"你好", "你好"},
        {"\"", ""},
        {"\"ab\\\"", "ab\\\""},
    };
    for (const auto& c : strs) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stringLiteralValue(c.text), c.value);
    }
    // Two characters come off at each end, whatever they are, so [=[abc]=] keeps its inner
    // brackets and gives [abc]. Without a terminator just the opening pair is removed.
    EXPECT_EQ(longStringLiteralValue("[[abc]]"), "abc");
    EXPECT_EQ(longStringLiteralValue("[=[abc]=]"), "[abc]");
    EXPECT_EQ(longStringLiteralValue("[[]]"), "");
    EXPECT_EQ(longStringLiteralValue("[[未完"), "未完");
}

// Covers where quoted text and comments end, both when they are closed and when the input or the
// line runs out first.
TEST(Lexer, StringsCommentsAndLongStrings) {
    // An unclosed string or character literal stops before the line break, which then becomes its
    // own NEWLINE token, so the damage stays on one line. Long strings and block comments do run
    // across lines and, when unclosed, take the rest of the input. The number of equals signs need
    // not match in a long string: one opened by [[ is closed by ]=] here. A single bracket, as in
    // a[1], is LBRACK.
    check({
        {"\"a b\"c", {{K::STRING_LITERAL, "\"a b\""}, {K::IDENTIFIER, "c"}}},
        {"\"abc\n", {{K::STRING_LITERAL, "\"abc"}, {K::NEWLINE, "\n"}}},
        {"\"a\\\"b\"", {{K::STRING_LITERAL, "\"a\\\"b\""}}},
        {"\"a\\\nb\"", {{K::STRING_LITERAL, "\"a\\\nb\""}}},  // an escaped line break stays inside
        {"\"你好\r\n", {{K::STRING_LITERAL, "\"你好"}, {K::NEWLINE, "\r\n"}}},
        {"\"", {{K::STRING_LITERAL, "\""}}},
        {"'a' 'ab' '\\n'",
         {{K::CHAR_LITERAL, "'a'"},
          {K::WHITESPACE, " "},
          {K::CHAR_LITERAL, "'ab'"},
          {K::WHITESPACE, " "},
          {K::CHAR_LITERAL, "'\\n'"}}},
        {"'x\ny", {{K::CHAR_LITERAL, "'x"}, {K::NEWLINE, "\n"}, {K::IDENTIFIER, "y"}}},
        {"[[a]b]]", {{K::LONG_STRING_LITERAL, "[[a]b]]"}}},
        {"[[多\n行]=]x", {{K::LONG_STRING_LITERAL, "[[多\n行]=]"}, {K::IDENTIFIER, "x"}}},
        {"[==[a\\]]", {{K::LONG_STRING_LITERAL, "[==[a\\]]"}}},
        {"[[open\nto end", {{K::LONG_STRING_LITERAL, "[[open\nto end"}}},
        {"a[1]", {{K::IDENTIFIER, "a"}, {K::LBRACK, "["}, {K::INT_LITERAL, "1"}, {K::RBRACK, "]"}}},
        {"// 注释 */\nx", {{K::LINE_COMMENT, "// 注释 */"}, {K::NEWLINE, "\n"}, {K::IDENTIFIER, "x"}}},
        {"/* a */ /* b **/x",
         {{K::BLOCK_COMMENT, "/* a */"}, {K::WHITESPACE, " "}, {K::BLOCK_COMMENT, "/* b **/"}, {K::IDENTIFIER, "x"}}},
        {"/* never\nclosed", {{K::BLOCK_COMMENT, "/* never\nclosed"}}},
        {"/*/", {{K::BLOCK_COMMENT, "/*/"}}},
    });
}

// Full-width punctuation shares the kind of its ASCII form, and 且 shares AND with &&, so later
// stages need not tell the spellings apart, though the token text keeps the original character.
TEST(Lexer, OperatorsPunctuationAndBlanks) {
    // Longer operators win over their prefixes: <=> is one SPACESHIP, not <= and >. A lone ! is a
    // stray character although != is an operator. Blanks are not merged, so a tab, a form feed and
    // a space give three WHITESPACE tokens. CR LF is one NEWLINE, but LF CR is two.
    check({
        {"()[]{};,，.@=><?？:：",
         {{K::LPAREN, "("},
          {K::RPAREN, ")"},
          {K::LBRACK, "["},
          {K::RBRACK, "]"},
          {K::LBRACE, "{"},
          {K::RBRACE, "}"},
          {K::SEMI, ";"},
          {K::COMMA, ","},
          {K::COMMA, "，"},
          {K::DOT, "."},
          {K::AT, "@"},
          {K::ASSIGN, "="},
          {K::GT, ">"},
          {K::LT, "<"},
          {K::QUESTION, "?"},
          {K::QUESTION, "？"},
          {K::COLON, ":"},
          {K::COLON, "："}}},
        {"== <= >= != <=> -> +-*/&|^%#",
         {{K::EQEQ, "=="},      {K::WHITESPACE, " "}, {K::LE, "<="},        {K::WHITESPACE, " "},  {K::GE, ">="},
          {K::WHITESPACE, " "}, {K::NE, "!="},        {K::WHITESPACE, " "}, {K::SPACESHIP, "<=>"}, {K::WHITESPACE, " "},
          {K::ARROW, "->"},     {K::WHITESPACE, " "}, {K::PLUS, "+"},       {K::MINUS, "-"},       {K::STAR, "*"},
          {K::SLASH, "/"},      {K::AMP, "&"},        {K::BAR, "|"},        {K::CARET, "^"},       {K::PERCENT, "%"},
          {K::HASH, "#"}}},
        {"a&&b", {{K::IDENTIFIER, "a"}, {K::AND, "&&"}, {K::IDENTIFIER, "b"}}},
        {"a 且 b||c",
         {{K::IDENTIFIER, "a"},
          {K::WHITESPACE, " "},
          {K::AND, "且"},
          {K::WHITESPACE, " "},
          {K::IDENTIFIER, "b"},
          {K::OR, "||"},
          {K::IDENTIFIER, "c"}}},
        {"!x ~ ！",
         {{K::STRAY_CHAR, "!"},
          {K::IDENTIFIER, "x"},
          {K::WHITESPACE, " "},
          {K::STRAY_CHAR, "~"},
          {K::WHITESPACE, " "},
          {K::STRAY_CHAR, "！"}}},
        {"\t\f \r\n\n\r",
         {{K::WHITESPACE, "\t"},
          {K::WHITESPACE, "\f"},
          {K::WHITESPACE, " "},
          {K::NEWLINE, "\r\n"},
          {K::NEWLINE, "\n"},
          {K::NEWLINE, "\r"}}},
        {"\n\r", {{K::NEWLINE, "\n"}, {K::NEWLINE, "\r"}}},
        // Bytes that are no valid UTF-8: one lead byte with its continuation bytes per token.
        {"\x80\xC3\xA9\xA9\xFF", {{K::STRAY_CHAR, "\x80"}, {K::STRAY_CHAR, "\xC3\xA9\xA9"}, {K::STRAY_CHAR, "\xFF"}}},
        // Embedded code is plain tokens to the lexer.
        {"@code #cls<甲> @end",
         {{K::AT_CODE, "@code"},
          {K::WHITESPACE, " "},
          {K::HASH, "#"},
          {K::IDENTIFIER, "cls"},
          {K::LT, "<"},
          {K::IDENTIFIER, "甲"},
          {K::GT, ">"},
          {K::WHITESPACE, " "},
          {K::AT_END, "@end"}}},
    });
    // The end must be repeatable: a second call after END_OF_INPUT returns it again. The table
    // helper stops at the first one and so cannot show this.
    Lexer lexer("");
    EXPECT_EQ(lexer.lex(), K::END_OF_INPUT);
    EXPECT_EQ(lexer.lex(), K::END_OF_INPUT);
}

// Lines, columns and indexes start at 0 and count code points, not bytes. The end column is
// exclusive while the end index is that of the token's last code point: 甲乙 at column 2, index 2
// ends at column 4, index 3.
TEST(TokenCursor, PositionsAndColumns) {
    struct Expect {
        TokenKind kind;
        Position start, end;
    };
    // With ide false a tab moves to the next multiple of four, so after ab it goes from column 2
    // to 4 and spans two columns. With ide true it counts as one column. The index grows by one in
    // both modes. A NEWLINE token ends on the line it closes; the token after it starts the next
    // line.
    struct Case {
        std::string input;
        bool ide;
        std::vector<Expect> tokens;
    } cases[] = {
        {"\tx", false, {{K::WHITESPACE, {0, 0, 0}, {0, 4, 0}}, {K::IDENTIFIER, {0, 4, 1}, {0, 5, 1}}}},
        {"\tx", true, {{K::WHITESPACE, {0, 0, 0}, {0, 1, 0}}, {K::IDENTIFIER, {0, 1, 1}, {0, 2, 1}}}},
        {"ab\tc",
         false,
         {{K::IDENTIFIER, {0, 0, 0}, {0, 2, 1}},
          {K::WHITESPACE, {0, 2, 2}, {0, 4, 2}},
          {K::IDENTIFIER, {0, 4, 3}, {0, 5, 3}}}},
        {"类 甲乙\r\n变量",
         false,
         {{K::CLASS, {0, 0, 0}, {0, 1, 0}},
          {K::WHITESPACE, {0, 1, 1}, {0, 2, 1}},
          {K::IDENTIFIER, {0, 2, 2}, {0, 4, 3}},
          {K::NEWLINE, {0, 4, 4}, {0, 6, 5}},
          {K::VAR, {1, 0, 6}, {1, 2, 7}}}},
        {"/*a\nbc*/d", false, {{K::BLOCK_COMMENT, {0, 0, 0}, {1, 4, 7}}, {K::IDENTIFIER, {1, 4, 8}, {1, 5, 8}}}},
        // A CR LF split between a string and its line break still ends one line.
        {"\"a\\\r\nb",
         false,
         {{K::STRING_LITERAL, {0, 0, 0}, {0, 4, 3}},
          {K::NEWLINE, {0, 4, 4}, {0, 5, 4}},
          {K::IDENTIFIER, {1, 0, 5}, {1, 1, 5}}}},
        {"\r\r", false, {{K::NEWLINE, {0, 0, 0}, {0, 1, 0}}, {K::NEWLINE, {1, 0, 1}, {1, 1, 1}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        TokenCursor cursor(c.input, c.ide);
        for (const auto& e : c.tokens) {
            const Token& t = cursor.next();
            EXPECT_EQ(t.kind, e.kind) << tokenKindName(t.kind);
            EXPECT_EQ(std::tie(t.start.line, t.start.column, t.start.index),
                      std::tie(e.start.line, e.start.column, e.start.index))
                << tokenKindName(t.kind) << " start";
            EXPECT_EQ(std::tie(t.end.line, t.end.column, t.end.index), std::tie(e.end.line, e.end.column, e.end.index))
                << tokenKindName(t.kind) << " end";
        }
        // The end token has no length, which lets a caller add up token lengths without treating
        // it specially.
        const Token& eof = cursor.next();
        EXPECT_EQ(eof.kind, K::END_OF_INPUT);
        EXPECT_EQ(eof.length, 0u);
    }
}

// Tokens and the text between them rebuild the input, and the cursor's index counts its code points.
void expectLossless(const std::string& text) {
    TokenCursor cursor(text, false);
    std::string rebuilt;
    size_t expectedOffset = 0, count = 0;
    for (;;) {
        const Token& t = cursor.next();
        // The offset must equal the sum of the lengths so far, so tokens neither overlap nor leave
        // gaps. The check comes before the break so that the end token's offset is compared with
        // the full length as well.
        ASSERT_EQ(t.offset, expectedOffset);
        if (t.kind == K::END_OF_INPUT) break;
        ASSERT_GT(t.length, 0u) << "a token that consumes nothing would loop";
        rebuilt += cursor.text();
        expectedOffset += t.length;
        ++count;
    }
    EXPECT_EQ(rebuilt, text);
    size_t points = 0;
    // Counts the bytes that are not UTF-8 continuation bytes: 类 has three bytes but adds one. On
    // malformed input a stray 0x80 adds nothing and 0xFF adds one, and the cursor has to count the
    // same way.
    for (unsigned char c : text) points += (c & 0xC0) != 0x80;
    EXPECT_EQ(cursor.position().index, points);
}

TEST(Lexer, LosslessOverTheFixtureCorpus) {
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VOXC_FIXTURES_DIR)) {
        if (entry.path().extension() != ".vx") continue;
        SCOPED_TRACE(entry.path().string());
        // Binary mode keeps CR LF as it is on disk, so the lexer sees the real bytes on platforms
        // that would otherwise translate line breaks.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        expectLossless(ss.str());
        // No fixture should contain a character the lexer cannot place.
        for (const auto& [k, t] : lexAll(ss.str())) EXPECT_NE(k, K::STRAY_CHAR) << t;
        ++files;
    }
    // Without a lower bound, a wrong or empty fixture folder would let the test pass having
    // checked nothing. The iterator does not enter subfolders, so fixtures there do not count.
    EXPECT_GE(files, 12u);
}

TEST(Lexer, LosslessOverRandomInput) {
    // The fixed seed gives the same inputs on each run, so a failure can be repeated. Changing the
    // order of the pieces or of the rng calls changes the inputs.
    std::mt19937 rng(20261215);
    const std::vector<std::string> pieces = {"类",
                                             "结束",
                                             "如果",
                                             "\"",
                                             "'",
                                             "[",
                                             "[[",
                                             "]]",
                                             "]",
                                             "=",
                                             "/*",
                                             "*/",
                                             "//",
                                             "\n",
                                             "\r",
                                             "\r\n",
                                             "\t",
                                             " ",
                                             "0",
                                             "08",
                                             "0x",
                                             "1.",
                                             "e",
                                             "L",
                                             "\\",
                                             "甲",
                                             "@code",
                                             "@end",
                                             "#",
                                             "-",
                                             "2147483648",
                                             "，",
                                             "\xE4",
                                             "\xB8",
                                             "\x80",
                                             "\xFF",
                                             std::string("\0", 1),
                                             "a",
                                             "?"};
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        int n = rng() % 40;
        for (int i = 0; i < n; ++i) {
            // About one piece in four is a raw byte. The others are fragments chosen to collide:
            // openers without closers, number prefixes, and single bytes of a multi-byte
            // character, which may land next to each other or apart.
            if (rng() % 4 == 0) text += static_cast<char>(rng() % 256);
            else text += pieces[rng() % pieces.size()];
        }
        SCOPED_TRACE(testing::PrintToString(text));
        expectLossless(text);
        // A failed ASSERT returns just from the helper, not from this test. Without this check the
        // remaining rounds would go on and bury the first failing input.
        if (testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace voxc
