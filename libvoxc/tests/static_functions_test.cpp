/*
 * Checks the editor's text functions: re-indenting a whole text, producing the line that closes an
 * open block, and telling how much deeper the next line goes. The literal cases sit in tables, and
 * a trace line names the one that fails. The formatter also runs over the sample sources on disk,
 * where its own first result serves as the expected text, so those checks show that it is stable
 * rather than that the layout is right. One more test goes through the token kinds and ties the
 * block keywords to their closing words.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ide/static_functions.h"
#include "parse/lexer.h"
#include "tree/token_sets.h"

namespace voxc {
namespace {

struct TextCase {
    const char* name;
    std::string input, expected;
};

TEST(FormatText, ReindentsBlocksAndWritesClosersWithTheirWord) {
    // In a switch, 是 and 否则 stand one level below 假如 and their statements two below. A switch
    // nested in a branch therefore starts at level 2, puts its 是 at 3 and its statements at 4, and
    // its closer brings the outer levels back. Getters and setters both close with 结束 属性, even
    // where the input repeats the longer keyword.
    const TextCase cases[] = {
        {"class with method, if/else-if/else, getter, setter and event declaration",
         "类 甲\n"
         "  变量 a 为 整数\n"
         "    方法 乙(x 为 整数)\n"
         "如果 x > 1 则\n"
         "返回  x\n"
         "否则 x < 0\n"
         "返回 -1\n"
         "       否则\n"
         "返回 0\n"
         "结束   如果\n"
         "  结束 方法\n"
         "属性读 丙() 为 整数\n"
         "返回 1\n"
         "结束 属性读\n"
         "属性写 丙(v 为 整数)\n"
         "结束    属性写\n"
         "        定义事件 变化()\n"
         "结束 类\n",
         "类 甲\n"
         "\t变量 a 为 整数\n"
         "\t方法 乙(x 为 整数)\n"
         "\t\t如果 x > 1 则\n"
         "\t\t\t返回  x\n"
         "\t\t否则 x < 0\n"
         "\t\t\t返回 -1\n"
         "\t\t否则\n"
         "\t\t\t返回 0\n"
         "\t\t结束 如果\n"
         "\t结束 方法\n"
         "\t属性读 丙() 为 整数\n"
         "\t\t返回 1\n"
         "\t结束 属性\n"
         "\t属性写 丙(v 为 整数)\n"
         "\t结束 属性\n"
         "\t定义事件 变化()\n"
         "结束 类\n"},
        {"nested switches keep their own case levels",
         "假如 a\n是 1\n假如 b\n是 2\nc()\n否则\nd()\n结束 假如\n是 3, 4\ne()\n结束 假如\n",
         "假如 a\n\t是 1\n\t\t假如 b\n\t\t\t是 2\n\t\t\t\tc()\n\t\t\t否则\n\t\t\t\td()\n\t\t结束 假如\n"
         "\t是 3, 4\n\t\te()\n结束 假如\n"},
        {"loops and event handlers", "事件 按钮1：被单击()\n循环(i, 1, 10)\n  x()\n结束 循环\n结束 事件",
         "事件 按钮1：被单击()\n\t循环(i, 1, 10)\n\t\tx()\n\t结束 循环\n结束 事件"},
        {"embedded code is copied as it stands",
         "方法 甲()\n    @code\n    int x = 1;\n  if (x) { y(); }\n  @end\n结束 方法\n",
         "方法 甲()\n\t@code\n    int x = 1;\n  if (x) { y(); }\n  @end\n结束 方法\n"},
        {"keywords inside comments and strings change nothing; a multi-line comment keeps its lines",
         "类 甲 // 结束 类\n  变量 s = \"结束 类\"\n  /* 方法\n  */\n结束 类",
         "类 甲 // 结束 类\n\t变量 s = \"结束 类\"\n\t/* 方法\n  */\n结束 类"},
        {"stray and bare 结束 are kept and never take the level below zero",
         "结束 类\n结束\n  结束 x\n结束 // 注\n类 甲\n变量 a\n结束",
         "结束 类\n结束\n结束 x\n结束 // 注\n类 甲\n\t变量 a\n结束"},
        {"methods with an expression body and keywords used as annotation names open no block",
         "类 甲\n方法 面积() : 小数 = 宽 * 高\n方法 ==(b 为 甲) : 逻辑型 = 真\n方法 []=(i, v) = ...\n"
         "属性读 乙() : 整数 = code 42;\n@属性读\n方法 丙()\n结束 方法\n结束 类",
         "类 甲\n\t方法 面积() : 小数 = 宽 * 高\n\t方法 ==(b 为 甲) : 逻辑型 = 真\n\t方法 []=(i, v) = ...\n"
         "\t属性读 乙() : 整数 = code 42;\n\t@属性读\n\t方法 丙()\n\t结束 方法\n结束 类"},
        {"stray 是 outside a switch", "是 1\n类 甲\n结束 类", "是 1\n类 甲\n结束 类"},
        {"line breaks are kept as written", "类 甲\r\n  变量 a\r\n结束 类\r\n", "类 甲\r\n\t变量 a\r\n结束 类\r\n"},
        {"empty text", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IDEStaticFunctions::formatText(c.input), c.expected);
    }
}

// Binary mode keeps carriage returns as they are, so the comparisons see the line breaks of the
// file itself.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts 结束 as the lexer sees it, not as a text match. Adding the comparison adds 0 or 1 for each
// token.
size_t countEnds(const std::string& text) {
    Lexer lexer(text);
    size_t n = 0;
    for (TokenKind k; (k = lexer.lex()) != TokenKind::END_OF_INPUT;) n += k == TokenKind::END;
    return n;
}

// Strips the indentation of every line outside block comments, so that the formatter has to
// rebuild all of it.
std::string flatten(const std::string& text) {
    std::string out;
    bool lineStart = true, inComment = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // The flag for the line start stays set after a skipped blank, so a whole run of tabs and
        // spaces goes: two tabs and x become x. Blanks after the first other character are kept.
        if (lineStart && !inComment && (c == '\t' || c == ' ')) continue;
        if (text.compare(i, 2, "/*") == 0) inComment = true;
        if (text.compare(i, 2, "*/") == 0) inComment = false;
        lineStart = c == '\n';
        out += c;
    }
    return out;
}

TEST(FormatText, RestoresTheSampleSourcesFromFlattenedText) {
    for (const auto& entry : std::filesystem::directory_iterator(VOXC_FIXTURES_DIR)) {
        if (entry.path().extension() != ".vx") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::string original = readFile(entry.path());
        std::string formatted = IDEStaticFunctions::formatText(original);
        EXPECT_EQ(IDEStaticFunctions::formatText(formatted), formatted) << "formatting twice changes the text";
        // The formatter may rewrite the word after 结束, but it must not add or drop a closer.
        EXPECT_EQ(countEnds(formatted), countEnds(original));
        // Embedded code keeps its own indentation, so only files without it can be rebuilt from nothing.
        if (original.find("@code") == std::string::npos) {
            // The comparison is with the formatted text, since the original may be laid out in
            // another way than the formatter would choose.
            EXPECT_EQ(IDEStaticFunctions::formatText(flatten(original)), formatted);
        }
    }
}

TEST(NewLine, ClosesTheLastOpenedBlockAtItsLevel) {
    struct Case {
        const char* name;
        std::string text;
        Position position;
        std::string expected;
    };
    const std::string ifInMethod = "方法 甲()\n\t如果 x 则";
    // Lines and columns start at zero, and columns count characters, not bytes. In the first case
    // the second line is a tab, 如果, a space, x, a space and 则, seven characters, so column 7 is
    // its end and a closer comes back; column 3 gives nothing. Just the innermost open block is
    // closed, at the indentation of its opener, although the method is open as well.
    const Case cases[] = {
        {"if in a method, at the end of its line", ifInMethod, {1, 7, 0}, "\t结束 如果"},
        {"if in a method, in the middle of its line", ifInMethod, {1, 3, 0}, ""},
        {"line past the text", ifInMethod, {2, 0, 0}, ""},
        {"empty text has no lines", "", {0, 0, 0}, ""},
        {"closed blocks before it lower the level",
         "类 甲\n\t方法 乙()\n\t结束 方法\n\t方法 丙()\n\t\t如果 x 则",
         {4, 8, 0},
         "\t\t结束 如果"},
        {"getter and setter close with 结束 属性",
         "类 甲\n\t属性读 乙() 为 整数\n\t结束 属性\n\t属性写 乙(v 为 整数)",
         {3, 14, 0},
         "\t结束 属性"},
        {"every block already closed", "如果 x 则\n结束 如果", {0, 6, 0}, ""},
        {"last opener after the cursor's line", "方法 甲()\n\n方法 乙()", {1, 0, 0}, ""},
        {"switch", "假如 a", {0, 4, 0}, "结束 假如"},
        {"loop in an event handler", "事件 按钮1：被单击()\n\t循环(i, 1, 10)", {1, 13, 0}, "\t结束 循环"},
        {"carriage return is not part of the line", "类 甲\r\n", {0, 3, 0}, "结束 类"},
        {"a method with an expression body needs no closer", "类 甲\n\t方法 乙() = 1\n结束 类", {1, 11, 0}, ""},
        {"a stray 结束 at the top does not go below zero", "结束\n类 甲", {1, 3, 0}, "结束 类"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IDEStaticFunctions::newLine(c.text, c.position), c.expected);
    }
}

// The parser and the text functions read block keywords from one table: each keyword that opens a block is
// closed by "结束" and a word the lexer reads as that keyword again ("属性" for getters and setters alike).
TEST(TokenSets, EveryBlockKeywordClosesWithAWordTheLexerReadsAsIt) {
    int openers = 0;
    for (int k = 0; k < kTokenKindCount; ++k) {
        const auto kind = TokenKind(k);
        if (!inTokenSet(kind, OPENS_BLOCK)) continue;
        ++openers;
        // The closing word is lexed by itself. The end of input has to follow its first token, so
        // a word that splits into two tokens fails.
        Lexer lexer{std::string(closingWord(kind))};
        const bool accessor = kind == TokenKind::GETTER || kind == TokenKind::SETTER;
        EXPECT_EQ(lexer.lex(), accessor ? TokenKind::PROPERTY : kind) << tokenKindName(kind);
        EXPECT_EQ(lexer.lex(), TokenKind::END_OF_INPUT) << tokenKindName(kind);
    }
    // Keeps the loop from passing on an empty or shrunken set. The number has to change when a
    // block keyword is added or removed.
    EXPECT_EQ(openers, 8);
}

TEST(IndentAdvance, OpensOnlyForAKeywordTypedBeforeTheColumn) {
    struct Case {
        std::string line;
        int column, expected;
    };
    // The column must lie beyond the end of the keyword: 方法 has two characters, so column 2 gives
    // 0 and column 3 gives 4. An open brace gives 4 even at column 0, and a line that starts with
    // 结束 gives 0 although 方法 follows. The column may also lie past the end of the line, as with 否则
    // at 3.
    const Case cases[] = {
        {"方法 甲()", 2, 0}, {"方法 甲()", 3, 4}, {"属性读 乙()", 3, 0}, {"属性写 乙()", 4, 4}, {"类 甲", 1, 0},
        {"类 甲", 2, 4},     {"是 1", 2, 4},      {"如果 x 则", 2, 0},   {"否则", 3, 4},        {"\t假如 a", 9, 4},
        {"{", 0, 4},         {"a = { 1", 9, 4},   {"结束 方法", 10, 0},  {"}", 5, 0},           {"变量 a", 10, 0},
        {"// 方法", 9, 0},   {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line + " @" + std::to_string(c.column));
        EXPECT_EQ(IDEStaticFunctions::indentAdvance(c.line, c.column), c.expected);
    }
}

}  // namespace
}  // namespace voxc
