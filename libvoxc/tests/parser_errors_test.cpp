/*
 * Feeds malformed source to the parser and checks what it reports: the key, the range, the level,
 * and whether parsing goes on afterwards. Each input gets a fresh context whose handler collects
 * the diagnostics, and the checks read that list once the parse is done, so no input sees the
 * reports of another. body() wraps statements in a class and a method, and show() turns a range
 * into the text the table holds. The test for refused embedded code sets up its context by hand,
 * since parse() offers no such option.
 */
#include <gtest/gtest.h>

#include "parse_helpers.h"

namespace voxc {
namespace {
using test::parse;

// One malformed input per parse error: the first diagnostic with the key, and its range as
// "line:column-line:column" (one-based, like the editor shows it).
struct ErrorCase {
    std::string source;
    // May be empty: the second 包名 is reported without a key, and its row looks for exactly that.
    std::string key;
    // The end is exclusive and columns count characters, not UTF-8 bytes: in x = 'ab' the literal
    // fills columns 5 to 8, which gives 3:5-3:9.
    std::string range;
    bool topLevel = false;
};

// No indentation is added, so a column within s is also the column in the expected range. The
// class is left open on purpose of brevity only as far as the parser allows it: a missing 结束 类
// draws no diagnostic, which the tests that count diagnostics rely on.
std::string body(const std::string& s) { return "类 甲\n方法 乙()\n" + s + "\n结束 方法\n"; }
// Line 3 of body() holds the statement.

std::string show(const Range& r) {
    return std::to_string(r.start.line + 1) + ":" + std::to_string(r.start.column + 1) + "-" +
           std::to_string(r.end.line + 1) + ":" + std::to_string(r.end.column + 1);
}

TEST(ParserErrors, EachKeyWithItsRange) {
    const ErrorCase cases[] = {
        {"类 甲\n方法 (a)\n结束 方法\n", "parse.method.expected.name", "2:4-2:5"},
        {"包名 x.\n", "parse.expected.identifier", "1:6-1:7"},
        {body("如果 a 则\nf()"), "parse.expected.end", "5:4-5:6"},
        {"类 甲\n结束 方法\n", "parse.expected.class", "2:4-2:6"},
        {"类 甲\n方法 f()\n结束 类\n", "parse.expected.method", "3:4-3:5"},
        {body("事件 a : b()\n结束 方法"), "parse.expected.event", "4:4-4:6"},
        {body("如果 a 则\n结束 方法"), "parse.expected.if", "4:4-4:6"},
        {body("循环(a)\n结束 如果"), "parse.expected.loop", "4:4-4:6"},
        {body("假如 a\n是 1\n结束 如果"), "parse.expected.switch", "5:4-5:6"},
        {body("事件 a b()\n结束 事件"), "parse.expected.colon", "3:6-3:7"},
        {body("循环(i, 1 2)\n结束 循环"), "parse.expected.comma", "3:9-3:10"},
        {body("x = a[1"), "parse.expected.rbrack", "4:1-4:3"},
        {"类 甲\n方法 f\n", "parse.expected.lparen", "2:5-2:6"},
        {body("f(1"), "parse.expected.rparen", "4:1-4:3"},
        {"类 甲<T\n", "parse.expected.gt", "1:6-1:7"},
        {body("x = {1, 2"), "parse.expected.rbrace", "4:1-4:3"},
        {"类 甲 继承 乙 丙\n", "parse.expected.newline", "1:10-1:11"},
        {body("@code\nx"), "parse.expected.at-end", "6:1-6:1"},
        {"类 甲\n属性 x\n", "parse.unexpected", "2:1-2:3"},
        {"包名 a\n包名 b\n", "", "2:1-2:5"},
        {"类 甲\n变量 x :\n", "parse.type.expected", "3:1-3:1"},
        {"类 123\n", "parse.class.expected.name", "1:3-1:6"},
        {"类 甲\n变量 x = code 1\n", "parse.var.code.must-explicit-type", "2:1-2:14"},
        {"类 甲\n方法 f(a : 整数 = code 1)\n结束 方法\n", "parse.parameter.code.unsupported", "2:15-2:22"},
        {"类 甲\n方法 [x]()\n结束 方法\n", "parse.method.overload.brackets", "2:4-2:5"},
        {"类 甲\n方法 123()\n结束 方法\n", "parse.method.name.invalid", "2:4-2:7"},
        {"类 甲\n方法 [](a : 整数, b : 整数) : 整数\n结束 方法\n", "parse.method.op.param.err", "2:1-2:23"},
        {"类 甲\n方法 []=(a : 整数)\n结束 方法\n", "parse.method.op.array.param.err", "2:1-2:15"},
        {"类 甲\n方法 f() :\n结束 方法\n", "parse.method.expected.return", "2:8-3:1"},
        {"类 甲\n属性读 x() : 整数\n结束 类\n", "parse.method.expected.property-end", "3:4-3:6"},
        {"类 甲\n属性读 x(a : 整数) : 整数\n结束 属性\n", "parse.getter.param.err", "2:1-2:15"},
        {"类 甲\n属性读 x()\n结束 属性\n", "parse.getter.return.err", "2:1-2:8"},
        {"类 甲\n属性写 x()\n结束 属性\n", "parse.setter.param.err", "2:1-2:8"},
        {"类 甲\n属性写 x(a : 整数) : 整数\n结束 属性\n", "parse.setter.return.err", "2:1-2:19"},
        {body("事件\n结束 事件"), "parse.event.expected.target", "4:1-4:3"},
        {body("事件 a : ()\n结束 事件"), "parse.event.expected.name", "3:8-3:9"},
        {body("事件 a : b() :\n结束 事件"), "parse.event.expected.return", "3:12-4:1"},
        {body("假如\n是 1\n结束 假如"), "parse.switch.expected.condition", "4:1-4:2"},
        {body("假如 a\nf()\n是 1\n结束 假如"), "parse.switch.case-only", "4:1-5:1"},
        {body("假如 a\n是 ,\n结束 假如"), "parse.case.expected.condition", "4:3-4:4"},
        {body("如果\n结束 如果"), "parse.if.expected.condition", "3:1-4:1"},
        {body("循环(a.b, 1, 2)\n结束 循环"), "parse.loop.target.not-idt", "3:4-3:7"},
        {body("循环(i, 1, , 2)\n结束 循环"), "parse.loop.end.null", "3:10-3:11"},
        {body("循环(a -> , x)\n结束 循环"), "parse.loop.var1.null", "3:9-3:10"},
        {body("循环(a -> x, ,)\n结束 循环"), "parse.loop.var2.null", "3:12-3:13"},
        {body("循环(a -> x.y)\n结束 循环"), "parse.loop.var.must-idt", "3:9-3:12"},
        {body("x = 'ab'"), "parse.expr.literal.char.invalid", "3:5-3:9"},
        {"类 甲\n方法 f() = 结束\n", "parse.expr.err", "2:10-2:12"},
        {body("a"), "parse.expr.unwell-formed", "3:1-3:2"},
        {"@注解(1, ,2)\n类 甲\n", "parse.expr.array.element.null", "1:8-1:9"},
        {body("x = {1, }"), "parse.expr.array.element.null", "3:8-3:9"},
        {body("x = a[]"), "parse.expr.array-access.index.err", "3:7-3:8"},
        {body("x = a +"), "parse.expr.binary.right.null", "3:7-4:1"},
        {body("a <=> 结束"), "parse.expr.exchange.right.null", "3:7-3:9"},
        {body("a = 结束"), "parse.expr.assign.right.null", "3:5-3:7"},
        {body("code #(x)"), "parse.ref.target.err", "3:6-3:7"},
        {body("code #cls<>"), "parse.ref.target.err", "3:11-3:12"},
        {body("@code(1)\n@end"), "parse.code.tag.invalid", "3:7-3:8"},
        {body("code #mem x"), "parse.code.ref.expr.invalid", "3:10-3:11"},
        {body("code #[键]"), "parse.code.ref-compiler.format.deprecated", "3:6-3:9"},
        {body("code #<甲>"), "parse.code.ref-class.format.deprecated", "3:6-3:9"},
        {body("code #<@甲>"), "parse.code.ref-nclass.format.deprecated", "3:6-3:10"},
        {body("code #<甲.乙>"), "parse.code.ref-member.format.deprecated", "3:6-3:11"},
        {"方法 f()\n结束 方法\n", "parse.top-level.statements.unsupported", "1:1-2:6"},
        {"类 甲\n@属性需求.读\n属性写 x(v : 整数)\n结束 属性\n", "parse.annotation.require-setter.compat", "2:2-2:8"},
        {body("x = 创建 甲(1)"), "parse.expected.rparen", "3:10-3:11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " in " + testing::PrintToString(c.source));
        auto parsed = parse(c.source, c.topLevel);
        const Diagnostic* hit = nullptr;
        for (const auto& d : parsed.diagnostics->diagnostics)
            if (d.key == c.key) {
                // Later reports with the same key are ignored, and so are those with other keys: a
                // row does not claim that its error is the only one.
                hit = &d;
                break;
            }
        // Lists what was reported instead and goes on, so one wrong row does not hide the results
        // of the others.
        if (!hit) {
            std::string all;
            for (const auto& d : parsed.diagnostics->diagnostics) all += d.key + "@" + show(d.range) + " ";
            ADD_FAILURE() << "not reported; got: " << all;
            continue;
        }
        EXPECT_EQ(show(hit->range), c.range);
        // The report without a key and the require-setter one are exempt from the check for a
        // message text.
        if (!c.key.empty() && c.key != "parse.annotation.require-setter.compat")
            EXPECT_FALSE(hit->message.empty()) << "the catalogue has a text for " << c.key;
    }
}

// Both inputs also have a row in the table above, which checks key and range but not the level.
TEST(ParserErrors, WarningsAreWarnings) {
    for (const char* src :
         {"类 甲\n方法 乙()\n循环(a -> x, ,)\n结束 循环\n结束 方法\n", "类 甲\n方法 乙()\ncode #<甲>\n结束 方法\n"}) {
        auto parsed = parse(src);
        ASSERT_FALSE(parsed.diagnostics->diagnostics.empty());
        EXPECT_EQ(parsed.diagnostics->diagnostics[0].level, int32_t(LogLevel::WARNING)) << src;
    }
}

TEST(ParserErrors, EmbeddedCodeCanBeRefused) {
    auto options = std::make_shared<Options>();
    options->embeddedCodeAllowed = false;
    auto context = Context::create(options);
    setUpContext(context);
    auto seen = std::make_shared<MockingDiagnosticHandler>();
    // The handler has to be in place before the parser runs, or the diagnostics would not reach
    // the list.
    Messages::instance(context)->setHandler(seen);
    SourceParser(context, defineSource("file:///a.vx", body("code x"))).parseCompilationUnit();
    // Exactly one: the refused line must not cause follow-up errors. ASSERT also protects the
    // access to the first element below.
    ASSERT_EQ(seen->diagnostics.size(), 1u);
    EXPECT_EQ(seen->diagnostics[0].key, "parse.code.unsupported");
}

TEST(ParserErrors, RecoveryGoesOnAfterStrayTokens) {
    // The comma and the brace are each reported once, and the assignment on the next line must
    // still reach the tree, so the parser may not skip the rest of the method.
    auto parsed = parse(body(", }\nx = 1"));
    std::vector<std::string> keys;
    for (const auto& d : parsed.diagnostics->diagnostics) keys.push_back(d.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"parse.unexpected", "parse.unexpected"}));
    EXPECT_NE(parsed.sexp().find("(= x 1)"), std::string::npos) << parsed.sexp();
}

}  // namespace
}  // namespace voxc
