// The JSON of every IDE result record: compact, keys sorted, ranges without their index.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ide/ide_records.h"

namespace voxc {
namespace {

// Builds one filled-in instance of the IDE result records, turns each into JSON and compares the
// text with exact strings or with a parsed form. The first test pins the shared pieces byte by
// byte; the second runs a table of records through one loop that checks compactness, top-level
// keys and key order at all depths, then looks at a few single values. Ranges come from one helper
// that gives both positions a non-zero index, 7 and 9, so an index that leaked into the JSON would
// show up in the comparisons.
Range range(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return Range{{a, b, 7}, {c, d, 9}}; }

TEST(IDERecords, ExactFormsOfTheSharedPieces) {
    MarkupContent markup;
    markup.kind = MarkupKind::MARKDOWN;
    // The kind is written as its number, 1 for MARKDOWN, and an empty text still gets its key.
    EXPECT_EQ(markup.toJson(), R"({"kind":1,"text":""})");

    Diagnostic d;
    d.uri = Uri::fromString("file:///p/甲.vx");
    d.range = range(1, 2, 1, 5);
    d.key = "parse.expected.identifier";
    d.message = "此处需要'<标识符>'";
    d.level = 3;
    EXPECT_EQ(toJson(d),
              R"({"key":"parse.expected.identifier","level":3,"message":"此处需要'<标识符>'",)"
              R"("range":{"end":{"column":5,"line":1},"start":{"column":2,"line":1}},"uri":"file:///p/甲.vx"})");
    LintResult lint;
    EXPECT_EQ(lint.toJson(), R"({"diagnostics":[]})");
    lint.diagnostics.push_back(d);
    // The list holds the same bytes that the free toJson gives for a single diagnostic, so plain
    // string concatenation is enough to build the expectation.
    EXPECT_EQ(lint.toJson(), "{\"diagnostics\":[" + toJson(d) + "]}");

    // Bytes that are not UTF-8 do not make the answer fail.
    SignatureHelpResult sig;
    sig.signature = "\xff\xfe";
    // 0xFF and 0xFE can't occur in UTF-8. Each one is replaced by U+FFFD, the bytes EF BF BD, so
    // two bad bytes give two replacement characters instead of an exception from the JSON library.
    EXPECT_EQ(sig.toJson(), "{\"activeParameter\":\"\",\"signature\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}");
}

// Walks a parsed JSON value and checks that every object's keys come in sorted order.
void expectSortedKeys(const nlohmann::ordered_json& j, const std::string& where) {
    // The ordered_json type matters here: it keeps keys in the order of the text, while plain
    // nlohmann::json would sort them while parsing and the check could not fail.
    if (j.is_object()) {
        std::string previous;
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            // The first key has no predecessor. Comparing it with the empty start value would
            // wrongly fail for a key that is itself empty.
            if (!first) EXPECT_LT(previous, it.key()) << where;
            previous = it.key();
            first = false;
            // The path grows on the way down, for instance "rename.projectEdit.fileEdits[]", so a
            // failure tells which nested object is out of order.
            expectSortedKeys(it.value(), where + "." + it.key());
        }
    } else if (j.is_array()) {
        for (const auto& e : j) expectSortedKeys(e, where + "[]");
    }
}

TEST(IDERecords, EveryResultKindParsesWithSortedKeys) {
    // The new text is a tab, which JSON must escape, so the table also covers escaping inside
    // edits.
    TextEdit edit{range(0, 0, 0, 1), "\t"};
    ElementInfo info{ElementKind::CLASS, {ElementTag::STATIC, ElementTag::DEPRECATED}, "甲", "示例", range(0, 0, 9, 4),
                     range(0, 2, 0, 3)};
    Uri uri = Uri::fromString("file:///p/甲.vx");

    CompletionResult completion;
    completion.items.push_back({CompletionItemKind::METHOD, "加", "方法 加()", "0", "甲.加", "加()", {edit}});
    HighlightResult highlight;
    highlight.highlights.push_back({range(1, 1, 1, 2), ElementKind::VARIABLE, {ElementTag::STATIC}});
    FormattingResult formatting;
    formatting.edits.push_back(edit);
    SourceElementsResult elements;
    // The element holds a child of the same kind, which takes the writer one level into its
    // recursion.
    elements.elements.push_back({info, {{info, {}}}});
    WorkspaceElementsResult workspace;
    workspace.elements[uri] = {info};
    DefinitionResult definition{range(2, 0, 2, 1), {uri, range(0, 2, 0, 3)}};
    ReferenceResult references{range(2, 0, 2, 1), {{uri, range(0, 2, 0, 3)}, {uri, range(4, 1, 4, 2)}}};
    RenameSymbolInfo renameInfo{"甲", range(0, 2, 0, 3), ElementKind::CLASS};
    RenameResult rename;
    rename.projectEdit.fileEdits[uri] = {edit};
    SmartEnterResult smart{SmartEnterKind::ENUMS, range(0, 0, 0, 1), "%s", {"红", "绿"}, true};
    CodeActionResult actions;
    actions.actions.push_back({"生成事件", {edit}});
    // One result keeps its root unset and the other gets an entity, because both forms must
    // produce the "root" key.
    KVLParsingResult kvlEmpty, kvl;
    auto entity = std::make_shared<KVLEntity>();
    entity->entityClass = std::make_shared<KVLClass>();
    entity->entityClass->className = std::make_shared<StringName>("按钮");
    kvl.root = entity;
    UIBindingSupportInfo support{true, info};
    UIBindingEditResult bindingEdits;
    bindingEdits.edits.push_back(edit);
    ViewClassInfoResult views;
    views.viewClasses.push_back({"按钮", "Button", false, {{"标题", "文本", "Title"}}, {}});
    views.basicProperties.push_back({"宽度", "整数", "Width"});

    // The keys are the complete top-level list in the expected order, so a missing, additional or
    // misplaced key fails the row.
    struct Case {
        const char* name;
        std::string json;
        std::vector<std::string> keys;
    } cases[] = {
        {"completion", completion.toJson(), {"items"}},
        {"markup", MarkupContent{}.toJson(), {"kind", "text"}},
        {"signature", SignatureHelpResult{"加(甲)", "甲"}.toJson(), {"activeParameter", "signature"}},
        {"highlight", highlight.toJson(), {"highlights"}},
        {"formatting", formatting.toJson(), {"edits"}},
        {"source elements", elements.toJson(), {"elements"}},
        {"workspace elements", workspace.toJson(), {"elements"}},
        {"definition", definition.toJson(), {"identifierRange", "location"}},
        {"references", references.toJson(), {"identifierRange", "locations"}},
        {"rename info", renameInfo.toJson(), {"kind", "name", "range"}},
        {"rename", rename.toJson(), {"projectEdit"}},
        {"smart enter", smart.toJson(), {"enums", "isTrue", "kind", "range", "replaceFormat"}},
        {"code actions", actions.toJson(), {"actions"}},
        {"layout without root", kvlEmpty.toJson(), {"diagnostics", "root"}},
        {"layout", kvl.toJson(), {"diagnostics", "root"}},
        {"binding support", support.toJson(), {"element", "isSupport"}},
        {"binding edits", bindingEdits.toJson(), {"edits"}},
        {"view classes", views.toJson(), {"basicProperties", "viewClasses"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With exceptions turned off, bad JSON gives a discarded value, and the assertion can then
        // print the text that failed to parse.
        auto parsed = nlohmann::ordered_json::parse(c.json, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << c.json;
        // Dumping without an indent gives the compact form. Equality therefore rules out stray
        // blanks and also any escape or number form that differs from the library's.
        EXPECT_EQ(parsed.dump(), c.json) << "compact";
        std::vector<std::string> keys;
        for (auto it = parsed.begin(); it != parsed.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, c.keys);
        expectSortedKeys(parsed, c.name);
    }

    auto item = nlohmann::json::parse(completion.toJson())["items"][0];
    EXPECT_EQ(item["kind"], 4);
    // The whole object is compared, so an additional "index" key would make it unequal.
    EXPECT_EQ(item["extraEdits"][0]["range"]["start"], (nlohmann::json{{"column", 0}, {"line", 0}}))
        << "positions carry no index";
    // File edits are an array whose entries carry their own "uri", unlike the workspace elements
    // below, which are an object keyed by the URI.
    auto file = nlohmann::json::parse(rename.toJson())["projectEdit"]["fileEdits"][0];
    EXPECT_EQ(file["uri"], "file:///p/甲.vx");
    // Tags are written as numbers in the order they were given: STATIC is 1 and DEPRECATED is 2.
    EXPECT_EQ(nlohmann::json::parse(workspace.toJson())["elements"]["file:///p/甲.vx"][0]["tags"],
              (nlohmann::json{1, 2}));
    EXPECT_EQ(nlohmann::json::parse(kvl.toJson())["root"]["class"]["className"], "按钮");
    // A layout without an entity writes null and does not leave the key out.
    EXPECT_TRUE(nlohmann::json::parse(kvlEmpty.toJson())["root"].is_null());
    EXPECT_EQ(nlohmann::json::parse(smart.toJson())["isTrue"], true);
}

}  // namespace
}  // namespace voxc
