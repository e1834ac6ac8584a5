#include <gtest/gtest.h>

#include "support.h"

namespace lumatrace {
namespace {

using testing::describe;

// default: a keyword, a number with an optional unit, punctuation, a block comment, a rule styled as a whole
// whose group may capture, nested groups, an "@" that opens a one-line declaration, and a last rule that can
// match the empty string. comment: until its closer. decl: names, then back to default at the line end.
// plain: one rule only, for lines without matches.
const char* kSyntax = R"~({"name":"t","fileExtension":".t","states":{
  "default":[
    {"pattern":"\\bkw\\b","style":"keyword"},
    {"pattern":"(\\d+)(px)?","styles":[1,"number",2,"unit"]},
    {"pattern":"[;,]","style":"punct"},
    {"pattern":"[()]","style":"paren"},
    {"pattern":"/\\*","style":"comment","state":"comment"},
    {"pattern":"x(y)?","style":"ex"},
    {"pattern":"((a)b)","styles":[1,"outer",2,"inner"]},
    {"pattern":"@","style":"at","state":"decl"},
    {"pattern":"z*","style":"zed"}],
  "comment":[{"pattern":"\\*/","style":"comment","state":"default"},{"pattern":"[\\S\\s]","style":"comment"}],
  "decl":[{"pattern":"\\w+","style":"name"},{"onLineEndState":"default"}],
  "plain":[{"pattern":"kw","style":"keyword"}],
  "anchored":[{"pattern":"\\Gb","style":"bee"}]}})~";

struct Fixture {
    StyleMapping styles;
    std::shared_ptr<SyntaxRule> rule = SyntaxRuleCompiler(styles, false).compile(kSyntax);
    LineAnalyzer analyzer{rule, HighlightConfig{}};
    std::int32_t state(const char* name) const { return rule->stateIds.at(name); }
    std::string spans(const LineAnalyzeResult& result) const {
        return describe(result.highlight, [&](std::int32_t id) { return styles.getStyleName(id); });
    }
};

TEST(LineAnalysis, SpanTable) {
    Fixture f;
    const std::int32_t comment = f.state("comment"), decl = f.state("decl"), plain = f.state("plain");
    struct Case {
        std::string text;
        std::int32_t start;
        std::string spans;
        std::int32_t end;
        std::uint32_t chars;
    };
    const std::string longLine(100000, '~');
    const Case cases[] = {
        {"", 0, "", 0, 0},
        {"", decl, "", decl, 0},  // no line-end switch on an empty line
        {" ", decl, "", 0, 1},
        {"kw", 0, "keyword[0,2)", 0, 2},
        {"中文 kw", 0, "keyword[3,5)", 0, 5},              // columns count code points, not bytes
        {"\xF0\x9D\x84\x9E kw", 0, "keyword[2,4)", 0, 4},  // outside the BMP: one character
        {"中文kw", 0, "", 0, 4},                           // Han characters are word characters: no boundary
        {"12px", 0, "number[0,2) unit[2,4)", 0, 4},
        {"12", 0, "number[0,2)", 0, 2},   // a group that took no part gives no span
        {"xy", 0, "default[1,2)", 0, 2},  // a whole-match rule whose group captured: the group only
        {"x", 0, "ex[0,1)", 0, 1},
        {";;,", 0, "punct[0,3)", 0, 3},  // adjacent spans of one style merge
        {";(", 0, "punct[0,1) paren[1,2)", 0, 2},
        {"; ;", 0, "punct[0,1) punct[2,3)", 0, 3},  // not adjacent: two spans
        {"ab", 0, "outer[0,2) inner[0,1)", 0, 2},   // nested groups overlap, in group order
        {"/* a", 0, "comment[0,4)", comment, 4},
        {"a */ kw", comment, "comment[0,4) keyword[5,7)", 0, 7},
        {"@ foo bar", 0, "at[0,1) name[2,5) name[6,9)", 0, 9},
        {"kw", 42, "", 42, 2},  // an unknown state passes through
        {longLine, plain, "", plain, 100000},
        {longLine + "kw", plain, "keyword[100000,100002)", plain, 100002},
        {"~~~", decl, "", 0, 3},
        {"ab", f.state("anchored"), "bee[1,2)", f.state("anchored"), 2},  // \G: searched from every position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        const LineAnalyzeResult result = f.analyzer.analyzeLine(c.text, {0, c.start, 0});
        EXPECT_EQ(f.spans(result), c.spans);
        EXPECT_EQ(result.endState, c.end);
        EXPECT_EQ(result.charCount, c.chars);
    }
}

TEST(LineAnalysis, SpansCarryLineIndexStateAndTarget) {
    Fixture f;
    const LineAnalyzeResult result = f.analyzer.analyzeLine("中 @ foo", {7, 0, 100});
    const auto& spans = result.highlight.spans.items();
    ASSERT_EQ(spans.size(), 2u);
    for (const TokenSpan& span : spans) {
        EXPECT_EQ(span.range.start.line, 7u);
        EXPECT_EQ(span.range.end.line, 7u);
        EXPECT_EQ(span.range.start.index, 100 + span.range.start.column);
        EXPECT_EQ(span.range.end.index, 100 + span.range.end.column);
    }
    EXPECT_EQ(spans[0].state, 0);
    EXPECT_EQ(spans[0].gotoState, f.state("decl"));
    EXPECT_EQ(spans[1].state, f.state("decl"));
    EXPECT_EQ(spans[1].gotoState, -1);
    // Merging keeps the first span's state and start; only the end moves.
    const LineAnalyzeResult merged = f.analyzer.analyzeLine("/*ab", {0, 0, 10});
    ASSERT_EQ(merged.highlight.spans.size(), 1u);
    const TokenSpan& comment = merged.highlight.spans.items()[0];
    EXPECT_EQ(comment.state, 0);
    EXPECT_EQ(comment.gotoState, f.state("comment"));
    EXPECT_EQ(comment.range.end.column, 4u);
    EXPECT_EQ(comment.range.end.index, 14u);
}

TEST(LineAnalysis, MalformedUtf8ThrowsBeforeAnySpan) {
    Fixture f;
    const char* bad[] = {"kw \xFF", "kw \xC3", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF", "\xE4\xB8"};
    for (const char* text : bad) EXPECT_THROW(f.analyzer.analyzeLine(text, {0, 0, 0}), Utf8Error) << text;
}

TEST(LineAnalysis, InlineLooksFollowTheConfiguration) {
    StyleMapping shared;
    auto rule = SyntaxRuleCompiler(shared, true).compile(R"~({"name":"t","fileExtension":".t",
        "styles":[{"name":"kw","foreground":"#112233","tags":["bold"]}],
        "states":{"default":[{"pattern":"kw","style":"kw"},{"pattern":"q","style":"bare"}]}})~");
    const LineAnalyzeResult on = LineAnalyzer(rule, {false, true}).analyzeLine("kw q", {0, 0, 0});
    ASSERT_EQ(on.highlight.spans.size(), 2u);
    EXPECT_EQ(static_cast<std::uint32_t>(on.highlight.spans.items()[0].inlineStyle.foreground), 0xFF112233u);
    EXPECT_TRUE(on.highlight.spans.items()[0].inlineStyle.isBold);
    EXPECT_EQ(on.highlight.spans.items()[1].inlineStyle.foreground, 0);  // declared nowhere: no look
    const LineAnalyzeResult off = LineAnalyzer(rule, {false, false}).analyzeLine("kw", {0, 0, 0});
    EXPECT_EQ(off.highlight.spans.items()[0].inlineStyle.foreground, 0);
}

TEST(LineAnalysis, BackReferencesCountInTheFusedPattern) {
    StyleMapping styles;
    // Alone, (b)\1 matches "bb"; fused, \1 is the first rule's wrapping group, which never took part.
    auto rule = SyntaxRuleCompiler(styles, false).compile(R"~({"name":"t","fileExtension":".t",
        "states":{"default":[{"pattern":"a","style":"first"},{"pattern":"(b)\\1","style":"twice"}]}})~");
    EXPECT_EQ(rule->states.at(0).matcherPattern, "(a)|((b)\\1)");
    LineAnalyzer analyzer(rule, {});
    const auto name = [&](std::int32_t id) { return styles.getStyleName(id); };
    EXPECT_EQ(testing::describe(analyzer.analyzeLine("bb a", {0, 0, 0}).highlight, name), "first[3,4)");
}

TEST(LineAnalysis, AStepBudgetEndsALineWhoseSearchBacktracksWithoutEnd) {
    StyleMapping styles;
    // (?:a|aa)*c tries every split of a run of "a" before it gives up: for 80 letters, more steps than
    // there is time. Alone in a state the matcher would look for the "c" first, hence the digit rules;
    // and each line holds a "c" out of its reach, as a rule is not tried on a line that lacks its "c".
    auto rule = SyntaxRuleCompiler(styles, false).compile(R"~({"name":"t","fileExtension":".t","states":{
        "default":[{"pattern":"b","style":"bee"},{"pattern":"(?:a|aa)*c","style":"cee"},
                   {"pattern":"@","style":"at","state":"decl"}],
        "decl":[{"pattern":"(?:a|aa)*c","style":"cee"},{"pattern":"\\d","style":"digit"},
                {"onLineEndState":"default"}]}})~");
    LineAnalyzer analyzer(rule, {});
    const auto spans = [&](const std::string& text, std::int32_t state = 0) {
        return describe(analyzer.analyzeLine(text, {0, state, 0}).highlight,
                        [&](std::int32_t id) { return styles.getStyleName(id); });
    };
    const std::string run(80, 'a');
    // What came before the runaway search keeps its spans; the rest of the line gets none.
    EXPECT_EQ(spans("b" + run + "bc"), "bee[0,1)");
    EXPECT_EQ(spans("1@" + run + "1c", 0), "at[1,2)");
    // The state reached when the budget ran out goes on to its line-end switch.
    const std::int32_t decl = rule->stateIds.at("decl");
    EXPECT_EQ(analyzer.analyzeLine("@" + run + "bc", {0, 0, 0}).endState, 0);
    EXPECT_EQ(analyzer.analyzeLine("@" + run + "bc", {0, 0, 0}).highlight.spans.size(), 1u);
    // Every line has a budget of its own, and short runs match as ever.
    EXPECT_EQ(spans("b aaac b"), "bee[0,1) cee[2,6) bee[7,8)");
    EXPECT_EQ(spans("1 aac", decl), "digit[0,1) cee[2,5)");
}

}  // namespace
}  // namespace lumatrace
