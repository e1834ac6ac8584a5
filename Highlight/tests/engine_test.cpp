/*
 * Drives HighlightEngine from outside: descriptions are compiled into it, rules and analyzers are
 * looked up by name or extension, and their results are read. The engine's style registry is
 * shared by compiles without inline styles, so names registered beforehand decide the ids that
 * later results carry. Analyzers must work after the engine is gone, and line-by-line analysis
 * must agree with document analysis. The last test covers the copying and equality rules of the
 * lists that hold the results.
 */
#include <gtest/gtest.h>

#include "support.h"

namespace lumatrace {
namespace {

// The rules name "keyword" before "fresh", which decides the order in which new ids are given out.
// The doubled backslashes are JSON escapes.
const char* kKeywords = R"~({"name":"kw","fileExtensions":[".kw"],"states":{"default":[
    {"pattern":"\\bif\\b","style":"keyword"},{"pattern":"\\d+","style":"fresh"}]}})~";

TEST(Engine, RegisteredStyleNamesFixTheIdsOfLaterCompiles) {
    HighlightEngine engine({});
    EXPECT_EQ(engine.getStyleName(0), "default");
    EXPECT_EQ(engine.getStyleName(12345), "default");
    engine.registerStyleName("keyword", 7);
    engine.registerStyleName("taken", 1);
    // No rule is known before the compile, and the lookup answers with null. The extension may be
    // given without its dot.
    auto analyzer = engine.createAnalyzerByExtension("kw");
    EXPECT_EQ(analyzer, nullptr);
    engine.compileSyntaxFromJson(kKeywords);
    analyzer = engine.createAnalyzerByExtension("kw");
    ASSERT_TRUE(analyzer);
    const auto spans = analyzer->analyzeLine("if 1", {0, 0, 0}).highlight.spans.items();
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].styleId, 7);
    // 1 was taken by registration, so "fresh" gets 2.
    EXPECT_EQ(spans[1].styleId, 2);  // the lowest free id from 1 up
    // The compiled rule holds its ids as numbers, so a later registration does not change its
    // results. Both 7 and 9 name "keyword" afterwards.
    engine.registerStyleName("keyword", 9);
    EXPECT_EQ(analyzer->analyzeLine("if", {0, 0, 0}).highlight.spans.items()[0].styleId, 7);
    EXPECT_EQ(engine.getStyleName(7), "keyword");
    EXPECT_EQ(engine.getStyleName(9), "keyword");
    EXPECT_EQ(engine.getStyleName(2), "fresh");
}

// Inline compiles number styles in the rule's own mapping, so id 1 is still unknown to the engine
// and reads as "default".
TEST(Engine, InlineCompilesLeaveTheRegistryAlone) {
    HighlightEngine engine({false, true});
    engine.compileSyntaxFromJson(testing::vexorinDescription());
    EXPECT_EQ(engine.getStyleName(1), "default");
    EXPECT_EQ(engine.getStyleName(0), "default");
}

TEST(Engine, FindsRulesByNameAndExtension) {
    HighlightEngine engine({false, true});
    EXPECT_EQ(engine.getSyntaxRuleByExtension(""), nullptr);
    // Compiling the same description twice makes two rules. Which one a lookup returns is left
    // open.
    auto first = engine.compileSyntaxFromJson(testing::vexorinDescription());
    auto second = engine.compileSyntaxFromJson(testing::vexorinDescription());
    EXPECT_NE(first, second);
    auto byName = engine.getSyntaxRuleByName("vexorin");
    EXPECT_TRUE(byName == first || byName == second);
    EXPECT_EQ(engine.getSyntaxRuleByExtension("vx"), engine.getSyntaxRuleByExtension(".vx"));
    EXPECT_NE(engine.getSyntaxRuleByExtension("vx"), nullptr);
    EXPECT_EQ(engine.getSyntaxRuleByExtension("VX"), nullptr);
    EXPECT_EQ(engine.getSyntaxRuleByName("Vexorin"), nullptr);
    EXPECT_EQ(engine.createAnalyzerByName("nothing"), nullptr);
    EXPECT_NE(engine.createAnalyzerByName("vexorin"), nullptr);

    // The pattern fails to compile, and the engine must then know the description neither by name
    // nor by extension.
    EXPECT_THROW(engine.compileSyntaxFromJson(
                     R"~({"name":"broken","fileExtension":".b","states":{"default":[{"pattern":"(","style":"x"}]}})~"),
                 SyntaxRuleParseError);
    EXPECT_EQ(engine.getSyntaxRuleByName("broken"), nullptr);
    EXPECT_EQ(engine.getSyntaxRuleByExtension(".b"), nullptr);
}

TEST(Engine, ObjectsOutliveTheEngine) {
    std::shared_ptr<TextAnalyzer> text;
    std::shared_ptr<DocumentAnalyzer> document;
    {
        // The block drops the last outside reference to the engine, while the analyzers made from
        // it are kept and used below.
        auto engine = std::make_shared<HighlightEngine>(HighlightConfig{false, true});
        engine->compileSyntaxFromJson(testing::vexorinDescription());
        text = engine->createAnalyzerByName("vexorin");
        document = engine->loadDocument(std::make_shared<Document>("file:///a.vx", "类 甲"));
    }
    EXPECT_EQ(text->analyzeLine("类 甲", {0, 0, 0}).highlight.spans.size(), 2u);
    EXPECT_EQ(document->analyze()->lines.get(0).spans.size(), 2u);
}

TEST(Engine, AnalyzesAWholeTextLineAfterLine) {
    HighlightEngine engine({false, true});
    engine.compileSyntaxFromJson(testing::vexorinDescription());
    // The comment runs across a CRLF and the text ends in a break, so state, indexes and the final
    // empty line must agree on both paths.
    const std::string text = "/* a\r\nb */ 1\n";
    auto result = engine.createAnalyzerByName("vexorin")->analyzeText(text);
    auto document = engine.loadDocument(std::make_shared<Document>("file:///t.vx", text))->analyze();
    EXPECT_EQ(result->toJson(), document->toJson());
}

TEST(RecordList, CopiesInAndOutAndRemovesEveryEqualElement) {
    TokenSpanList list;
    TokenSpan a;
    a.range.end.column = 1;
    TokenSpan b = a;
    b.styleId = 2;
    list.add(a);
    list.add(b);
    list.add(a);
    EXPECT_THROW(list.get(3), std::out_of_range);
    EXPECT_THROW(list.set(3, a), std::out_of_range);

    // get returns a copy: changing it leaves the list as it was until set writes it back.
    TokenSpan copy = list.get(1);
    copy.range.start.column = 9;
    EXPECT_EQ(list.get(1).range.start.column, 0u);
    list.set(1, copy);
    EXPECT_EQ(list.get(1).range.start.column, 9u);

    TokenSpan other = a;
    // gotoState takes part in the comparison, so nothing equals other and the list keeps its 3
    // elements.
    other.gotoState = 3;
    list.remove(other);
    EXPECT_EQ(list.size(), 3u);
    TokenSpan sameButIndex = a;
    sameButIndex.range.start.index = 40;  // indexes and looks are not compared
    sameButIndex.inlineStyle.isBold = true;
    // Both copies of a, at 0 and 2, go in one call, and the changed middle element is left.
    list.remove(sameButIndex);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.get(0).range.start.column, 9u);
    list.remove(list.get(0));
    EXPECT_TRUE(list.isEmpty());
}

}  // namespace
}  // namespace lumatrace
