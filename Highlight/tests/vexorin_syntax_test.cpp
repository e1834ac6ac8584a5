/*
 * Compiles the shipped vexorin, Java and JSON descriptions in a real HighlightEngine and compares
 * spans, end states and compiled values with what is expected. A description has to be compiled
 * before an analyzer can be looked up by its file extension, and the compiled rule's style mapping
 * turns span ids into the names the tables use. analyzeLine learns its start state from the
 * caller, so a case of several lines hands each end state on to the next call. The identifier test
 * has no fixed answers: it runs two engines whose descriptions differ in one variable and requires
 * equal results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <random>

#include "support.h"

namespace lumatrace {
namespace {

// Each case is a run of lines analysed in order, each starting in the state the one before ended in.
struct Line {
    std::string text;
    // Covered brackets stand inside the notation's own: a span over "(" reads "punctuation(()",
    // and one over "()" reads "punctuation(())".
    std::string spans;  // style(covered text) ...
    std::int32_t endState;
};
struct Case {
    const char* name;
    std::vector<Line> lines;
};

// These must equal the ids the compiler gives the states. StylesStatesAndLooksAsDeclared checks
// the same numbers by state name, so a shifted id shows up there and not only as wrong end states
// in the table.
enum : std::int32_t {
    kDefault = 0,
    kLongComment = 1,
    kLongString = 2,
    kMultiLineEmbed = 3,
    kSingleLineEmbed = 4,
    kTypeDeclare = 5
};

TEST(VexorinSyntax, GoldenTable) {
    HighlightEngine engine({false, true});
    auto rule = engine.compileSyntaxFromJson(testing::vexorinDescription());
    const StyleMapping& names = *rule->styleMapping;
    auto analyzer = engine.createAnalyzerByExtension(".vx");
    ASSERT_TRUE(analyzer);

    // Touching spans of one style merge, and the expected text has to reflect that. In the last
    // generics line ">," is one punctuation span, while the "<" after the blank starts another.
    // Text without a style, such as the "x" in "x = 1", does not appear at all.
    const Case cases[] = {
        {"class declaration", {{"类 窗口", "keyword(类) class(窗口)", kDefault}}},
        {"class with base type",
         {{"类 窗口 : 基础窗口", "keyword(类) class(窗口) punctuation(:) class(基础窗口)", kDefault}}},
        {"variable with type and value",
         {{"变量 名称 : 文本 = \"a\"",
           "keyword(变量) variable(名称) punctuation(:) class(文本) punctuation(=) string(\"a\")", kDefault}}},
        {"variable of a generic type",
         {{"变量 表 : 列表<文本>",
           "keyword(变量) variable(表) punctuation(:) class(列表) punctuation(<) class(文本) punctuation(>)",
           kDefault}}},
        {"keyword glued to a name", {{"类名称", "", kDefault}}},
        {"keywords",
         {{"如果 真 则 返回 空", "keyword(如果) keyword(真) keyword(则) keyword(返回) keyword(空)", kDefault}}},
        {"longer keyword wins by boundary", {{"属性写 属性", "keyword(属性写) keyword(属性)", kDefault}}},
        {"object creation", {{"创建 窗口()", "keyword(创建) class(窗口) punctuation(())", kDefault}}},
        {"method head with parameters",
         {{"方法 计算(数值 : 整数, 次数 : 小数)",
           "keyword(方法) method(计算) punctuation(() variable(数值) punctuation(:) class(整数) punctuation(,) "
           "variable(次数) punctuation(:) class(小数) punctuation())",
           kDefault}}},
        {"event handler head",
         {{"事件 按钮1 : 被单击 (", "keyword(事件) variable(按钮1) punctuation(:) method(被单击) punctuation(()",
           kDefault}}},
        {"annotation", {{"@静态", "punctuation(@) annotation(静态)", kDefault}}},
        {"strings with escapes", {{R"("a\"b" + 'c\'d')", R"(string("a\"b") punctuation(+) string('c\'d'))", kDefault}}},
        {"numbers", {{"123 1.5e3f .5", "number(123) number(1.5e3f) punctuation(.) number(5)", kDefault}}},
        {"line comment", {{"x = 1 // 注释 */", "punctuation(=) number(1) comment(// 注释 */)", kDefault}}},
        {"block comment over two lines",
         {{"/* a", "comment(/* a)", kLongComment}, {"a */ b", "comment(a */)", kDefault}}},
        {"long string over lines",
         {{"[[abc", "string([[abc)", kLongString},
          {"", "", kLongString},
          {"d]] 类", "string(d]]) keyword(类)", kDefault}}},
        {"one-line embedded code",
         {{"code printf(#this)", "keyword(code) punctuation(#) keyword(this)", kDefault},
          {"printf(", "method(printf) punctuation(()", kDefault}}},
        {"embedded code block",
         {{"@code", "punctuation(@) keyword(code)", kMultiLineEmbed},
          {"x = #cls<窗口>; #ncls<表> y(",
           "punctuation(#) keyword(cls) punctuation(<) class(窗口) punctuation(>) "
           "punctuation(#) keyword(ncls) punctuation(<) class(表) punctuation(>)",
           kMultiLineEmbed},
          {"@ end", "punctuation(@) keyword(end)", kDefault}}},
        {"generics",
         {{"列表<文本,整数>", "class(列表) punctuation(<) class(文本) punctuation(,) class(整数) punctuation(>)",
           kDefault},
          {"映射<文本<整数>>", "class(映射) punctuation(<) class(文本) punctuation(<) class(整数) punctuation(>>)",
           kDefault},
          {"列表<文本, 整数>", "punctuation(<) punctuation(,) punctuation(>)", kDefault},
          {"列表<文本>, <整数>", "class(列表) punctuation(<) class(文本) punctuation(>,) punctuation(<) punctuation(>)",
           kDefault}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t state = 0;
        std::uint32_t number = 0;
        for (const Line& line : c.lines) {
            // The post-increment numbers the lines of a case from 0. The start index stays 0
            // because the expected text is cut out by columns, which count from the start of each
            // line.
            const LineAnalyzeResult result = analyzer->analyzeLine(line.text, {number++, state, 0});
            EXPECT_EQ(testing::describeText(line.text, result.highlight,
                                            [&](std::int32_t id) { return names.getStyleName(id); }),
                      line.spans)
                << line.text;
            EXPECT_EQ(result.endState, line.endState) << line.text;
            state = result.endState;
        }
    }
}

TEST(VexorinSyntax, StylesStatesAndLooksAsDeclared) {
    HighlightEngine engine({false, true});
    auto rule = engine.compileSyntaxFromJson(testing::vexorinDescription());
    EXPECT_EQ(rule->getName(), "vexorin");
    EXPECT_EQ(rule->fileExtensions, std::set<std::string>{".vx"});
    const char* styles[] = {"default", "keyword", "string",   "number",      "comment",
                            "class",   "method",  "variable", "punctuation", "annotation"};
    // Ids are positions in this list: "keyword" is 1 and "string" is 2, which the inlineStyles
    // lookups below rely on.
    for (std::int32_t id = 0; id < 10; ++id) EXPECT_EQ(rule->styleMapping->getStyleName(id), styles[id]);
    const std::map<std::string, std::int32_t> states = {
        {"default", 0},    {"longComment", 1}, {"longString", 2}, {"multiLineEmbedCode", 3}, {"singleLineEmbedCode", 4},
        {"typeDeclare", 5}};
    // Comparing the whole map makes an added state fail as well as a missing or renumbered one.
    EXPECT_EQ(rule->stateIds, states);
    EXPECT_EQ(rule->states.at(0).rules.size(), 20u);
    const InlineStyle keyword = rule->inlineStyles.at(1);
    // The alpha byte FF sets the top bit, so the colour is compared as an unsigned number.
    EXPECT_EQ(static_cast<std::uint32_t>(keyword.foreground), 0xFF569CD6u);
    EXPECT_TRUE(keyword.isBold);
    EXPECT_EQ(keyword.background, 0);
    EXPECT_FALSE(rule->inlineStyles.at(2).isBold);
    // This is the variable after the variables inside it have been expanded. The boundary sits in
    // a non-capturing group, so "#", "cls" or "ncls", "<", the name and ">" remain groups 1 to 5;
    // a capturing group there would shift the number of the closing ">".
    EXPECT_EQ(
        rule->variables.at("embedCodeRefClass"),
        "(#)(cls|ncls)(<)((?:(?<![\\p{Han}\\w_$])|(?<=\\w)(?!\\w)|(?<=end))[\\p{Han}\\w_$][\\p{Han}\\w_$0-9]*+)(>)");
}

// The identifier starts where a run of name characters starts (or where a keyword, a number or "@end" left off
// inside one), then takes one start character and the rest without giving any back. The earlier form, one or
// more start characters and then any number of the rest, tried every split of a long word at every position in
// it. Both give the same spans: held here on every fixture and on random lines in every state.
TEST(VexorinSyntax, IdentifierGivesTheSpansOfItsEarlierForm) {
    std::string earlier = testing::vexorinDescription();
    const std::string now = R"("identifier": "${identifierBoundary}${identifierStart}${identifierPart}")";
    const auto at = earlier.find(now);
    // If the declaration is worded differently in the description, stop here: replace() would
    // throw on npos, and without the replacement both engines would run the same pattern and the
    // comparison would prove nothing.
    ASSERT_NE(at, std::string::npos);
    // The raw string keeps both backslashes, as the replacement goes into JSON text; parsing the
    // JSON turns "\\p" into the "\p" of the pattern.
    earlier.replace(at, now.size(), R"("identifier": "[\\p{Han}\\w_$]+[\\p{Han}\\w_$0-9]*")");
    // Both descriptions claim .vx, so each has an engine of its own and the lookup by extension
    // cannot return the other's analyzer.
    HighlightEngine shipped({false, true}), reference({false, true});
    shipped.compileSyntaxFromJson(testing::vexorinDescription());
    reference.compileSyntaxFromJson(earlier);
    const auto ours = shipped.createAnalyzerByExtension(".vx");
    const auto theirs = reference.createAnalyzerByExtension(".vx");

    std::size_t files = 0;
    for (const char* root : testing::kVexorinFileDirs) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".vx" && entry.path().extension() != ".vxt") continue;
            SCOPED_TRACE(entry.path().string());
            const std::string text = testing::readFile(entry.path().string());
            // Analysing whole files also compares the states carried from line to line, which the
            // random single lines below do not.
            EXPECT_EQ(ours->analyzeText(text)->toJson(), theirs->analyzeText(text)->toJson());
            ++files;
        }
    }
    // Without a lower bound, directories holding no matching files would let the loop pass with
    // nothing compared.
    EXPECT_GE(files, 30u);

    // Keywords, numbers and "@end" glued to names, name characters that are no word characters ($, 〇, ⺀), and
    // the punctuation the rules look for after a name.
    const char* pieces[] = {"类", " ",  "创建", "变量", "事件", ":",     "返回", "结束",  "真",    "$",      "〇",
                            "⺀", "a",  "甲",   "1",    "1.5",  ".",     "<",    ">",     ",",     "(",      ")",
                            "@",  "\t", "_",    "x9",   "end",  "@ end", "@end", "@code", "#cls<", "#this",  "\"s\"",
                            "//", "/*", "*/",   "[[",   "]]",   "=",     "々",   "é",     "😀",     "friend", "e3"};
    // The fixed seed, with plain remainders instead of library distributions, builds the same
    // lines on every run and platform, so a reported failure can be repeated.
    std::mt19937 random(46);
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        // One to twelve pieces are joined with no separator, which is how a keyword or number ends
        // up glued to a name; blanks come only from the pieces themselves.
        for (int n = 1 + static_cast<int>(random() % 12); n > 0; --n) line += pieces[random() % std::size(pieces)];
        // Covers the six state ids 0 to 5. A state added to the description needs a larger bound
        // here to be drawn.
        const std::int32_t state = static_cast<std::int32_t>(random() % 6);
        const LineAnalyzeResult a = ours->analyzeLine(line, {0, state, 0});
        const LineAnalyzeResult b = theirs->analyzeLine(line, {0, state, 0});
        ASSERT_TRUE(a.highlight == b.highlight && a.endState == b.endState) << "state " << state << ": " << line;
    }
}

// Lines of 10,000 characters that once took the matcher through every split of one long word. The spans are
// what they always were, and what follows a long word is reached well inside the line's work budget; the time
// is linear (bench/highlight/long-lines.mjs prints it).
TEST(VexorinSyntax, LongLinesKeepTheirSpans) {
    HighlightEngine engine({false, true});
    auto rule = engine.compileSyntaxFromJson(testing::vexorinDescription());
    auto analyzer = engine.createAnalyzerByExtension(".vx");
    const auto names = [&](std::int32_t id) { return rule->styleMapping->getStyleName(id); };
    const auto repeat = [](const std::string& unit, std::size_t times) {
        std::string out;
        for (std::size_t i = 0; i < times; ++i) out += unit;
        return out;
    };
    const std::string letters = repeat("a", 10000), han = repeat("汉", 10000);
    // Many short matches over the whole line: the work budget leaves every one of them its spans.
    const std::string generics = repeat("表<文本> ", 2000);
    // Eighteen characters times 555 gives 9,990. The full-width comma is no name character, so the
    // line is many runs of 17 characters rather than one long word.
    const std::string prose = repeat("这是一段很长的中文说明文字没有空格，", 555);
    const struct {
        const char* name;
        std::string text;
        // Counted after merging. Each "表<文本> " gives four spans, so 2,000 of them give 8,000; a
        // long word before " 创建 甲" gives none, leaving the keyword and the class.
        std::size_t spans;
        std::string first;
    } cases[] = {
        {"letters", letters, 0, ""},
        {"Han characters", han, 0, ""},
        {"assignment of a long word", "x = " + letters.substr(4), 1, "punctuation(=)"},
        {"a long word called", letters + "(", 2, "method(" + letters + ")"},
        {"a long word in a declaration", "类 " + han, 2, "keyword(类)"},
        {"generics all along", generics, 8000, "class(表)"},
        {"a long word, then code", letters + " 创建 甲", 2, "keyword(创建)"},
        {"Han characters, then code", han + " 创建 甲", 2, "keyword(创建)"},
        {"prose without blanks, then code", prose + " 创建 甲", 2, "keyword(创建)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LineAnalyzeResult result = analyzer->analyzeLine(c.text, {0, 0, 0});
        // Has to stop the test on a mismatch, since front() below needs at least one span.
        ASSERT_EQ(result.highlight.spans.size(), c.spans);
        if (c.spans == 0) continue;
        LineHighlight first;
        // A highlight holding just the first span lets describeText write that one alone instead
        // of all 8,000 in the generics case.
        first.spans.items().push_back(result.highlight.spans.items().front());
        EXPECT_EQ(testing::describeText(c.text, first, names), c.first);
        // The count is in code points: 10,000 Han characters and " 创建 甲" make 10,005, though the
        // text takes 30,011 bytes.
        EXPECT_EQ(result.charCount, utf8Count(c.text));
    }
}

}  // namespace
}  // namespace lumatrace

namespace lumatrace {
namespace {

TEST(ShippedDescriptions, CompileWithAndWithoutInlineStyles) {
    const std::pair<const char*, const char*> files[] = {
        {"vexorin-inlineStyle.json", ".vx"}, {"java-syntax.json", ".java"}, {"json-syntax.json", ".json"}};
    for (const bool inlineStyle : {false, true}) {
        // One engine takes all three descriptions, so each lookup also shows that they can be
        // loaded side by side.
        HighlightEngine engine({false, inlineStyle});
        for (const auto& [file, extension] : files) {
            SCOPED_TRACE(file);
            ASSERT_NO_THROW(engine.compileSyntaxFromFile(std::string(testing::kSettingsDir) + "/" + file));
            EXPECT_NE(engine.createAnalyzerByExtension(extension), nullptr);
        }
        // The extension is given without its dot here and with it in the table above; both forms
        // must find the analyzer.
        const auto spans = engine.createAnalyzerByExtension("json")->analyzeLine(R"~({"a": [1, true]})~", {0, 0, 0});
        // The closing "]}" counts once, because its two characters touch and share a style.
        EXPECT_EQ(spans.highlight.spans.size(), 8u);  // { key : [ 1 , true ]}
    }
}

}  // namespace
}  // namespace lumatrace
