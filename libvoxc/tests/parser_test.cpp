/*
 * Parses source text with the shared helper and checks the tree, its positions and the collected
 * diagnostics. Whole fixtures are compared with golden S-expressions, while short sources are
 * checked by looking for a fragment in the printed unit. Other tests read lines, columns and code
 * segments straight from the tree nodes. The last one feeds extremely deep nesting and expects a
 * unit and a small number of reports. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "parse_helpers.h"
#include "tree/tree_visitor.h"
#include "test_paths.h"

namespace voxc {
namespace {
namespace fs = std::filesystem;
using test::methodBody;
using test::parse;

// A missing golden reads as an empty string, so the fixture fails in the comparison and not with
// an exception.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each fixture parses without a diagnostic into the reviewed tree of golden/NAME.sexp.
// VOXC_UPDATE_GOLDENS=1 rewrites the goldens (review the diff before committing).
TEST(Parser, FixtureCorpusMatchesGoldens) {
    // Only the presence of the variable counts: setting it to 0 switches rewriting on as well.
    bool update = std::getenv("VOXC_UPDATE_GOLDENS") != nullptr;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(VOXC_FIXTURES_DIR)) {
        // This also passes over the golden folder, which lies inside the fixtures folder.
        if (entry.path().extension() != ".vx") continue;
        SCOPED_TRACE(entry.path().filename().string());
        auto parsed = parse(readFile(entry.path()), false, "file:///fixtures/" + entry.path().filename().string());
        // Any diagnostic fails the fixture, whatever its level. Stored lines and columns count
        // from 0, hence the + 1 for the printed position.
        for (const auto& d : parsed.diagnostics->diagnostics)
            ADD_FAILURE() << d.key << " " << d.message << " at " << d.range.start.line + 1 << ":"
                          << d.range.start.column + 1;
        fs::path golden = fs::path(VOXC_FIXTURES_DIR) / "golden" / (entry.path().stem().string() + ".sexp");
        std::string got = parsed.sexp();
        // The temporary stream is closed at the end of this statement, so the comparison below
        // already reads the new content. Binary mode keeps the line ends equal to those of the
        // printed tree.
        if (update) std::ofstream(golden, std::ios::binary) << got;
        EXPECT_EQ(got, readFile(golden));
        ++files;
    }
    // Without this bound, a wrong or empty folder would pass with nothing compared.
    EXPECT_GE(files, 12u);
}

// Each expected text is only a part of the printed unit, but its blanks count, which checks the
// nesting too. A statement in a method body stands eight blanks deep (unit, class, method, block),
// so the second line of "a = 1; b = 2" is expected as eight blanks and (= b 2).
TEST(Parser, Structures) {
    struct Case {
        std::string name, source, expected;
        // Off unless a case sets it, as the one with statements outside a class does.
        bool topLevel = false;
    } cases[] = {
        {"empty source", "", "(unit level=2)\n"},
        {"second package line is ignored", "包名 甲.乙\n包名 丙\n", "(unit level=2 package=(. 甲 乙))\n"},
        {"members after 结束 类 stay in the class", "类 甲\n结束 类\n方法 乙()\n结束 方法\n类 丙\n",
         "(unit level=0\n  (class 甲\n    (method 乙 ()\n      (block)))\n  (class 丙))\n"},
        {"assignment groups to the left", methodBody("a = b = c"), "(= (= a b) c)"},
        {"a line starting with an operator continues", methodBody("x = y\n-1"), "(= x (- y 1))"},
        {"arguments across lines", methodBody("f(1,\n 2,\n\t3)"), "(call f 1 2 3)"},
        {"return takes the next line", methodBody("返回\n x + 1"), "(return (+ x 1))"},
        {"return before 结束 has no value", methodBody("返回"), "(return)"},
        {"two statements on one line", methodBody("a = 1; b = 2"), "(= a 1)\n        (= b 2)"},
        {"two statements without separator", methodBody("a = 1 b = 2"), "(= a 1)\n        (= b 2)"},
        {"else-if chain", methodBody("如果 a 则\nx()\n否则 b\ny()\n否则 c\nz()\n否则\nw()\n结束 如果"),
         "(if a\n          (block\n            (call x))\n          else (if b\n            (block\n              "
         "(call y))\n"
         "            else (if c\n              (block\n                (call z))\n              else (block\n"
         "                (call w)))))"},
        {"the later default case wins", methodBody("假如 x\n是 1\na()\n否则\nb()\n否则\nc()\n结束 假如"),
         "default (case\n            (block\n              (call c))))"},
        {"expression body becomes a return statement", "类 甲\n方法 乙() : 整数 = 1 + 2\n",
         "(method 乙 () : 整数\n      (block\n        (return (+ 1 2))))"},
        {"elided body", "类 甲\n方法 乙() = ...\n", "(method 乙 () mods=0x100\n      (block))"},
        {"operators and precedence", methodBody("x = -a * (b + c) % 2 == d 且 e 或 f"),
         "(= x (或 (且 (== (% (* (- a) (parens (+ b c))) 2) d) e) f))"},
        {"postfix chain", methodBody("a.b(1)[2].c = 创建 列表<文本>()"),
         "(= (. (index (call (. a b) 1) 2) c) (new 列表<文本>))"},
        {"casts and tests", methodBody("x = a 为 整数\ny = b : 文本\nz = c 属于 甲.乙"),
         "(= x (cast a 整数))\n        (= y (cast b 文本))\n        (= z (instanceof c (. 甲 乙)))"},
        {"array literal with an empty pair", methodBody("x = {}"), "(= x (array _))"},
        {"multi expression and exchange", methodBody("(a, b) <=> (c, d)"), "(<=> (multi a b) (multi c d))"},
        {"subscribe and await", methodBody("订阅事件 甲, 乙\nx = 等待 取()"),
         "(subscribe 甲 乙)\n        (= x (await (call 取)))"},
        {"operator method names",
         "类 甲\n@运算符重载\n方法 [](i : 整数) : 整数 = i\n方法 []=(i : 整数, v : 整数)\n结束 方法\n",
         "(method [] ((param i : 整数)) : 整数 mods=0x4000 (@运算符重载)"},
        {"nullable typed variable", "类 甲\n变量 x : 文本? = 空\n", "(var x : 文本 = 空 mods=0x2000)"},
        {"constant", "类 甲\n常量 x = 1\n", "(var x = 1 mods=0x8)"},
        {"top-level method with the option on", "方法 甲()\n结束 方法\nx = 1\n",
         "(unit level=1\n  (method 甲 ()\n    (block))\n  (= x 1))\n", true},
        {"doc comment and annotations attach", "/* 说明 */\n@全局类\n类 甲\n// 成员说明\n变量 x\n",
         "(class 甲 mods=0x200 (@全局类) doc=\"/* 说明 */\"\n    (var x doc=\"// 成员说明\"))"},
        {"property requirement annotation is rewritten", "类 甲\n@属性需求.读\n属性写 x(v : 整数)\n结束 属性\n",
         "(setter x ((param v : 整数)) (@属性需求 读)"},
        {"embedded code with references",
         "类 甲\n方法 乙()\n\t@code(java)\n\tf(#x, #cls<甲>, #mem<a.b>);\n\n\t  g(#this);\n\t@end\n结束 方法\n",
         "(@code tag=java\n          (line 0 \"f(\" (#name x) \", \" (#cls 甲) \", \" (#mem (. a b)) \");\")\n"
         "          (line 2 \"g(\" (#this this) \");\"))"},
        {"one-line code as an initial value", "类 甲\n变量 x : 整数 = code 1 + #y\n",
         "(var x : 整数 = (code-expr (line 0 \"1 + \" (#name y))))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse(c.source, c.topLevel);
        std::string got = parsed.sexp();
        EXPECT_NE(got.find(c.expected), std::string::npos) << got;
        // Reports below level 3 are tolerated here, unlike in the fixture test. The exemption goes
        // by the case's name, so renaming that case means changing this line too.
        for (const auto& d : parsed.diagnostics->diagnostics)
            if (d.level >= 3 && c.name != "second package line is ignored") ADD_FAILURE() << d.key << " " << d.message;
    }
}

// Lines and columns count from 0, a tab advances four columns and a Chinese character one. In the
// second line the tab fills columns 0 to 3, 方法 starts at 4, 乙 is at 7, the bracket at 8 and the
// parameter at 9. Ends are exclusive: 整数 takes columns 13 and 14, so the parameter ends at 15.
TEST(Parser, PositionsOfTrees) {
    auto parsed = parse("类 甲\n\t方法 乙(a : 整数)\n\t\t返回 a\n\t结束 方法\n");
    auto cls = treeAs<ClassTree>(parsed.unit->definitions.at(0));
    ASSERT_TRUE(cls);
    auto m = treeAs<MethodTree>(cls->members.at(0));
    // A failed assertion leaves the test here, before the null pointer would be used below.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->start.line, 1u);
    EXPECT_EQ(m->start.column, 4u);
    EXPECT_EQ(m->end.line, 3u);
    EXPECT_EQ(m->end.column, 9u) << "the end of the closing 方法";
    auto param = m->parameters.at(0);
    EXPECT_EQ(param->start.column, 9u);
    EXPECT_EQ(param->end.column, 15u) << "the end of its type";
    auto ret = treeAs<ExpressionStatementTree>(m->body->statements.at(0));
    ASSERT_TRUE(ret);
    EXPECT_EQ(ret->start.line, 2u);
    EXPECT_EQ(ret->start.column, 8u);
    EXPECT_EQ(ret->end.column, 12u);
    // The index counts characters and takes a tab as one, unlike the column: the four lines have
    // 4, 14, 7 and 7 characters with their line ends, 32 in all.
    EXPECT_EQ(parsed.unit->end.index, 32u);
    EXPECT_EQ(m->name->name->toString(), "乙");
    EXPECT_EQ(m->source, 0u);
}

// A code line's segment spans its parts, also a line comment at its end (the code's own text) and a line
// that is nothing but one: it never ends before it starts.
TEST(Parser, ACodeLineCoversItsTextUpToALineComment) {
    // Collects the code segments in the order of the walk. The base call keeps the walk going into
    // the parts of a segment.
    struct Segments : TreeWalker<int> {
        std::vector<std::shared_ptr<CodeSegmentTree>> found;
        void visitCodeSegment(const std::shared_ptr<CodeSegmentTree>& t, int p) override {
            found.push_back(t);
            TreeWalker<int>::visitCodeSegment(t, p);
        }
    };
    // The text after "code " starts at column 5. In the first case f(1) takes columns 5 to 8, the
    // comment starts at 10 and its last character is at 14, so the exclusive end is 15.
    const struct {
        const char* text;
        uint32_t start, end;
    } cases[] = {
        {"code f(1) // 注释", 5, 15},
        {"code //", 5, 7},
        {"code f(1)", 5, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Top-level statements are switched on because the code line stands outside any class.
        auto parsed = parse(c.text, true);
        Segments segments;
        segments.visitTree(parsed.unit, 0);
        ASSERT_EQ(segments.found.size(), 1u);
        const auto& seg = *segments.found[0];
        EXPECT_EQ(seg.start.column, c.start);
        EXPECT_EQ(seg.end.line, 0u);
        EXPECT_EQ(seg.end.column, c.end);
        for (const auto& part : seg.parts) EXPECT_LE(part->end.column, seg.end.column);
    }
}

// The blanks between the rejected tokens are kept as tokens of their own, and 结束x stays one word
// instead of being split at the keyword 结束.
TEST(Parser, ErroneousTreeKeepsItsTokens) {
    auto parsed = parse(methodBody("x = ) 1 结束x"));
    std::string got = parsed.sexp();
    EXPECT_NE(got.find("(= x (error \"错误的表达式语句\" \")\" \" \" \"1\" \" \" \"结束x\"))"), std::string::npos)
        << got;
    // Must hold before the first diagnostic is indexed below.
    ASSERT_FALSE(parsed.diagnostics->diagnostics.empty());
    EXPECT_EQ(parsed.diagnostics->diagnostics[0].key, "") << "an erroneous tree is reported without its key";
    EXPECT_EQ(parsed.diagnostics->diagnostics[0].message, "错误的表达式语句");
}

// Nesting deeper than the bound gives a diagnostic, never a stack overflow.
TEST(Parser, DeepNestingIsBounded) {
    // The bodies are balanced, so the expected reports stem from the depth and not from a missing
    // closer. They cover nesting by brackets and blocks as well as chains that get deep without
    // any bracket.
    struct Case {
        std::string name, body;
    } cases[] = {
        {"parentheses", "x = " + std::string(100000, '(') + "1" + std::string(100000, ')')},
        {"unary minus", "x = " + std::string(100000, '-') + "1"},
        {"operator chain",
         [] {
             // Each further +1 takes everything before it as its left operand, so a flat line of
             // text asks for a tree 100000 levels deep.
             std::string s = "x = 1";
             for (int i = 0; i < 100000; ++i) s += "+1";
             return s;
         }()},
        {"call chain", "f" +
                           [] {
                               // Each pair of brackets calls the result of the call before it, so
                               // this chain also deepens to the left.
                               std::string s;
                               for (int i = 0; i < 100000; ++i) s += "()";
                               return s;
                           }()},
        {"array literals", "x = " + std::string(100000, '{') + std::string(100000, '}')},
        {"nested ifs",
         [] {
             // The openers all come first and the closers after them, which puts every 如果 inside
             // the one before it.
             std::string s;
             for (int i = 0; i < 20000; ++i) s += "如果 a 则\n";
             for (int i = 0; i < 20000; ++i) s += "结束 如果\n";
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse(methodBody(c.body));
        // A unit has to come back even when the nesting was cut off.
        ASSERT_TRUE(parsed.unit);
        EXPECT_FALSE(parsed.diagnostics->diagnostics.empty());
        EXPECT_LT(parsed.diagnostics->diagnostics.size(), 50u) << "one overflow, not one report per level";
    }
}

}  // namespace
}  // namespace voxc
