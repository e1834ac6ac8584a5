// The layout format: text read by the source parser, written back by the stringifier, and the JSON
// form with its reader.
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "ide/kvl_format.h"
#include "ide_test_support.h"
#include "parse_helpers.h"

namespace voxc {
namespace {

using Json = nlohmann::json;

// Takes layout text through the source parser to an entity and back through the stringifier, and
// the same entity through its JSON form. The struct keeps one parse together: its context, the
// handler that collected its reports and the root, which is null when the text holds no entity.
// Most tests rely on a fixed point: what was written must read back and be written identically.
// JSON reading needs the name table of a context, so tests without a text of their own parse an
// empty one to get it. The last test goes through the IDE service instead.
struct Layout {
    ContextPtr context;
    std::shared_ptr<MockingDiagnosticHandler> diagnostics = std::make_shared<MockingDiagnosticHandler>();
    std::shared_ptr<KVLEntity> root;

    // Gives the report keys in the order they were raised, which the table of texts compares
    // exactly.
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (const auto& d : diagnostics->diagnostics) out.push_back(d.key);
        return out;
    }
    NameTable& names() const { return *NameTable::instance(context); }
};

// Each call creates its own context and handler, so reports of one text can't mix with those of
// another. The handler is installed before the parser runs, because reports raised earlier would
// not reach it.
Layout parseLayout(const std::string& text) {
    Layout out;
    out.context = Context::create(std::make_shared<Options>());
    setUpContext(out.context);
    Messages::instance(out.context)->setHandler(out.diagnostics);
    out.root = SourceParser(out.context, defineSource("tmp:///t.kvl", text), true).parseKVLEntity();
    return out;
}

std::string kvlText(const std::shared_ptr<KVLEntity>& e) { return KVLStringifier().stringify(e); }

// One text per rule of the grammar: the keys it reports and the entity it gives, written back as text.
TEST(KVLFormat, EachTextGivesItsEntityAndReports) {
    // The expected text is the normal form: a leading line break, one item per line, a comma after
    // the class and each property, none after a child's closing brace. 名称 moves up behind the
    // class. A rejected value leaves its property in place with nothing after the equals sign.
    // Decimals get six places, so 2.5F becomes 2.500000 without its suffix, and the backslash in
    // the raw text [[原样\n]] is doubled in the quoted form.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> keys;
        std::string written;
    } cases[] = {
        {"a class alone", "{按钮}", {}, "\n{\n\t按钮,\n}"},
        {"blank lines and a comment before it", "\n\n// 布局\n  {按钮,}", {}, "\n{\n\t按钮,\n}"},
        {"a dotted class", "{岚枢.组件.按钮}", {}, "\n{\n\t岚枢.组件.按钮,\n}"},
        {"名称 right after the class, at its place among the others",
         "{按钮, 宽度=5, 名称=\"确定\", @外边距=3}",
         {},
         "\n{\n\t按钮,\n\t名称=\"确定\",\n\t宽度=5,\n\t@外边距=3,\n}"},
        {"one property per line, a trailing comma",
         "{\n按钮,\n宽度 = 5,\n高度 = 6,\n}",
         {},
         "\n{\n\t按钮,\n\t宽度=5,\n\t高度=6,\n}"},
        {"every kind of literal",
         "{甲, 子=真, 丑=假, 寅=-7, 卯=12L, 辰=1.5, 巳=2.5F, 午=[[原样\\n]]}",
         {},
         "\n{\n\t甲,\n\t子=真,\n\t丑=假,\n\t寅=-7,\n\t卯=12L,\n\t辰=1.500000,\n\t巳=2.500000,\n\t午=\"原样\\\\n\",\n}"},
        {"children with no comma after the last",
         "{线性布局, 名称=\"根\", {按钮, 名称=\"甲\"}, 宽度=1, {标签, {图片}}}",
         {},
         "\n{\n\t线性布局,\n\t名称=\"根\",\n\t宽度=1,\n\t{\n\t\t按钮,\n\t\t名称=\"甲\",\n\t},\n\t{\n\t\t标签,\n\t\t{"
         "\n\t\t\t图片,"
         "\n\t\t}\n\t}\n}"},
        {"a bare name is kept without a value",
         "{按钮, 宽度}",
         {"parse.kvl.property.invalid"},
         "\n{\n\t按钮,\n\t宽度=,\n}"},
        {"a missing value", "{按钮, 宽度=}", {"parse.kvl.property.value.missed"}, "\n{\n\t按钮,\n\t宽度=,\n}"},
        {"minus before a text",
         "{按钮, 标题=-\"文\"}",
         {"parse.kvl.property.value.invalid"},
         "\n{\n\t按钮,\n\t标题=,\n}"},
        {"an expression as the value",
         "{按钮, 宽度=1+2}",
         {"parse.kvl.property.value.invalid"},
         "\n{\n\t按钮,\n\t宽度=,\n}"},
        {"a literal without a name", "{按钮, 5}", {"parse.kvl.property.invalid"}, "\n{\n\t按钮,\n}"},
        {"no class", "{, 宽度=1}", {"parse.class.expected.name"}, "\n{\n\t宽度=1,\n}"},
        {"no opening brace", "按钮, 宽度=1}", {"parse.expected.lbrace"}, "\n{\n\t按钮,\n\t宽度=1,\n}"},
        {"no closing brace", "{按钮, 宽度=1", {"parse.expected.rbrace"}, "\n{\n\t按钮,\n\t宽度=1,\n}"},
        {"a line break instead of a comma",
         "{按钮, 宽度=1\n高度=2}",
         {"parse.expected.rbrace"},
         "\n{\n\t按钮,\n\t宽度=1,\n}"},
        {"a keyword where a property goes",
         "{按钮, 类}",
         {"parse.unexpected", "parse.expected.rbrace"},
         "\n{\n\t按钮,\n}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parseLayout(c.text);
        EXPECT_EQ(parsed.keys(), c.keys);
        // An entity is expected even from the broken texts: the parser recovers and keeps what it
        // could read.
        ASSERT_TRUE(parsed.root);
        EXPECT_EQ(kvlText(parsed.root), c.written);
        // Rows with reports stop here, since their output, such as "宽度=,", is itself not valid
        // layout text.
        if (!c.keys.empty()) continue;
        // What the stringifier writes reads back as the same entity without a report.
        auto again = parseLayout(c.written);
        EXPECT_EQ(again.keys(), std::vector<std::string>{});
        // Comparing with the expected text a second time shows that the normal form is stable:
        // writing it again changes nothing.
        EXPECT_EQ(kvlText(again.root), c.written);
    }
}

TEST(KVLFormat, NoEntityInAnEmptyText) {
    // No text, blanks alone and a comment alone count as having no layout, which is not an error,
    // unlike a brace without a class.
    for (std::string text : {"", "  \n\t\n", "// 没有布局\n"}) {
        auto parsed = parseLayout(text);
        EXPECT_FALSE(parsed.root) << text;
        EXPECT_TRUE(parsed.diagnostics->diagnostics.empty()) << text;
    }
}

TEST(KVLFormat, DiagnosticsAndNodesCarryTheirRanges) {
    auto parsed = parseLayout("{按钮,\n  宽度 = -5, 高度}");
    ASSERT_EQ(parsed.diagnostics->diagnostics.size(), 1u);
    const auto& d = parsed.diagnostics->diagnostics[0];
    EXPECT_EQ(d.message, "错误的属性表达");
    EXPECT_EQ(d.uri, Uri::fromString("tmp:///t.kvl"));
    EXPECT_EQ(d.range, (Range{{1, 11, 0}, {1, 13, 0}}));
    const auto& width = *parsed.root->properties.at(0);
    EXPECT_EQ(width.range, (Range{{1, 2, 0}, {1, 9, 0}}));
    EXPECT_EQ(width.propName->range, (Range{{1, 2, 0}, {1, 4, 0}}));
    // The value starts at its minus sign, so -5 covers columns 7 to 9, and the property's own
    // range ends at the same place.
    EXPECT_EQ(width.propValue->range, (Range{{1, 7, 0}, {1, 9, 0}}));
    EXPECT_EQ(width.propValue->value, ConstValue::ofInt(-5));
    // The entity reaches from its opening brace to just behind the closing one, which stands at
    // column 13 of the second line.
    EXPECT_EQ(parsed.root->range, (Range{{0, 0, 0}, {1, 14, 0}}));
}

// Deeper nesting than the parser allows is one report, never a crash.
TEST(KVLFormat, NestingIsBounded) {
    // Twenty levels over the limit, with no closing braces. The parser must stop by reporting,
    // because unbounded recursion would use up the stack.
    std::string deep(kMaxNesting + 20, '{');
    auto parsed = parseLayout(deep + "按钮");
    EXPECT_FALSE(parsed.diagnostics->diagnostics.empty());
    std::string json;
    // The matching JSON is closed properly, so the depth is its one defect. The reader answers
    // with an exception where the parser reports.
    for (int i = 0; i < kMaxNesting + 20; ++i) json += "{\"children\":[";
    json += "{}";
    for (int i = 0; i < kMaxNesting + 20; ++i) json += "]}";
    EXPECT_THROW(readKVLJsonText(json, parsed.names()), std::length_error);
}

// Values written out and read back: text → entity → text, and entity → JSON → entity.
TEST(KVLFormat, EveryValueSurvivesBothRoundTrips) {
    // Chosen for the edges of writing and reading. Quotes, backslashes and line breaks need
    // escapes. The text with a null character gives its length, 9 + 1 + 6 = 16 bytes, because a
    // plain C string would end at the null. The smallest int is hard in text: its digits,
    // 2147483648, fit an int only together with the minus. Five billion lies outside 32 bits and
    // must come back as a long.
    const ConstValue values[] = {
        ConstValue::ofText("他说\"好\""),
        ConstValue::ofText("C:\\路径\\文件.txt"),
        ConstValue::ofText("末尾的反斜杠\\"),
        ConstValue::ofText("\\n 不是换行"),
        ConstValue::ofText("行一\n行二\r\n\t缩进"),
        ConstValue::ofText("中文、日本語、한국어 😀"),
        ConstValue::ofText(""),
        ConstValue::ofText(std::string("空字符\0之后", 16)),
        ConstValue::ofInt(-5),
        ConstValue::ofInt(std::numeric_limits<int32_t>::min()),
        ConstValue::ofInt(std::numeric_limits<int32_t>::max()),
        ConstValue::ofLong(-5000000000LL),
        ConstValue::ofLong(5000000000LL),
        ConstValue::ofDouble(-1.25),
        ConstValue::ofBool(true),
        ConstValue::ofBool(false),
    };
    // The empty text is parsed merely to get a context that is already set up.
    auto context = parseLayout("").context;
    auto& names = *NameTable::instance(context);
    for (const auto& value : values) {
        SCOPED_TRACE(value.toString());
        auto e = std::make_shared<KVLEntity>();
        e->entityClass = std::make_shared<KVLClass>();
        e->entityClass->className = names.intern("按钮");
        auto p = std::make_shared<KVLProperty>();
        p->propName = std::make_shared<KVLPropertyName>();
        p->propName->name = names.intern("标题");
        p->propValue = std::make_shared<KVLPropertyValue>();
        p->propValue->value = value;
        e->properties.push_back(p);
        auto child = std::make_shared<KVLEntity>();
        // The child shares the class and the property object with its parent, so the value is also
        // written as a nameProp and one level deeper.
        child->entityClass = e->entityClass;
        child->nameProp = p;
        e->children.push_back(child);

        auto text = kvlText(e);
        auto parsed = parseLayout(text);
        EXPECT_EQ(parsed.keys(), std::vector<std::string>{}) << text;
        ASSERT_TRUE(parsed.root);
        // The value is compared directly, not just through the text, so that a loss in the writer
        // can't be hidden by a matching one in the reader.
        EXPECT_EQ(parsed.root->properties.at(0)->propValue->value, value) << text;
        EXPECT_EQ(kvlText(parsed.root), text);

        // Ranges are left out because these nodes were built by hand and have no place in a text.
        // The JSON is dumped and parsed again, so escaping is tested as well.
        Json json = KVLJsonEncoder(false).encode(e);
        auto read = readKVLJsonText(json.dump(), names);
        EXPECT_EQ(read->properties.at(0)->propValue->value, value) << json.dump();
        // This checks the child's name property by itself; the text round trip above covers the
        // child just through the complete text.
        EXPECT_EQ(read->children.at(0)->nameProp->propValue->value, value);
        EXPECT_EQ(KVLJsonEncoder(false).encode(read), json);
        EXPECT_EQ(kvlText(read), text);
    }
}

TEST(KVLFormat, JsonHasSortedKeysAndRangesOnlyWhenAsked) {
    auto parsed = parseLayout("{按钮, 名称=\"确定\", @外边距=3, 宽度, {标签}}");
    Json plain = KVLJsonEncoder(false).encode(parsed.root);
    // A bare property writes null for its value, an absent name property writes null as well, and
    // an entity without children or properties keeps its empty arrays.
    EXPECT_EQ(plain.dump(),
              R"({"children":[{"children":[],"class":{"className":"标签"},"nameProp":null,"properties":[]}],)"
              R"("class":{"className":"按钮"},"nameProp":{"isAt":false,"propName":{"name":"名称"},)"
              R"("propValue":{"value":"确定"}},"properties":[{"isAt":true,"propName":{"name":"外边距"},)"
              R"("propValue":{"value":3}},{"isAt":false,"propName":{"name":"宽度"},"propValue":null}]})");
    Json ranged = Json::parse(kvlJsonText(parsed.root));
    // 按钮 stands behind the brace at columns 1 and 2, so its exclusive end is 3. The key order in
    // the expected text is irrelevant, as this JSON type compares objects by content.
    EXPECT_EQ(ranged["class"]["range"], Json::parse(R"({"start":{"line":0,"column":1},"end":{"line":0,"column":3}})"));
    // The range of a text value includes its quotes: they stand at columns 8 and 11, which makes
    // the end 12.
    EXPECT_EQ(ranged["nameProp"]["propValue"]["range"]["end"]["column"], 12);
    // Read back with the ranges, the entity writes the same JSON.
    EXPECT_EQ(KVLJsonEncoder(true).encode(readKVLJson(ranged, parsed.names())), ranged);
}

TEST(KVLFormat, JsonReaderDefaultsAndTypeErrors) {
    auto context = parseLayout("").context;
    auto& table = *NameTable::instance(context);
    // Four properties with different parts missing, plus an unknown key "extra" that the reader
    // must pass over.
    auto e = readKVLJsonText(R"({"properties":[{"propName":{"name":"宽度"},"propValue":{"value":5000000000}},)"
                             R"({"propValue":{"value":0.1}},{"propValue":{"value":null}},{}],"extra":1})",
                             table);
    ASSERT_EQ(e->properties.size(), 4u);
    EXPECT_FALSE(e->entityClass);
    EXPECT_FALSE(e->nameProp);
    // 5000000000 is larger than the largest 32-bit int, 2147483647, so the reader has to choose
    // long.
    EXPECT_EQ(e->properties[0]->propValue->value, ConstValue::ofLong(5000000000LL));
    EXPECT_EQ(e->properties[1]->propValue->value, ConstValue::ofDouble(0.1)) << "no narrowing to single precision";
    // A null value still gives a value node, one that holds nothing, whereas a missing "propName"
    // leaves the pointer null.
    EXPECT_TRUE(e->properties[2]->propValue->value.isNone());
    EXPECT_FALSE(e->properties[3]->propName);
    EXPECT_FALSE(readKVLJsonText("null", table));

    // Absent keys fall back to defaults, but a key with the wrong type is refused: a number for
    // isAt instead of a boolean, an object where a list belongs, or an array as the root.
    for (const char* wrong : {R"({"class":{"className":5}})", R"({"properties":[{"isAt":1}]})",
                              R"({"properties":[{"propName":{"name":true}}]})", R"({"children":{}})",
                              R"({"properties":[{"propValue":{"value":[1]}}]})", R"([])"}) {
        EXPECT_THROW(readKVLJsonText(wrong, table), Json::type_error) << wrong;
    }
    // Broken syntax raises a different exception from a wrong type, so callers can tell the two
    // apart.
    EXPECT_THROW(readKVLJsonText("{", table), Json::parse_error);
}

TEST(KVLFormat, TheServiceCollectsTheReportsOfOneTextApart) {
    auto service = test::ideService();
    auto context = service->getContext();
    // Remembered because parsing a layout must leave the service's own handler as it was.
    auto before = Messages::instance(context)->handler();

    KVLParsingResult result;
    service->parseKVLEntity("{按钮, 宽度, 高度=}", result);
    ASSERT_TRUE(result.root);
    // The two properties fail in different ways: a name without an equals sign is an invalid
    // property, and an equals sign with nothing behind it is a missing value.
    ASSERT_EQ(result.diagnostics.size(), 2u);
    EXPECT_EQ(result.diagnostics[0].key, "parse.kvl.property.invalid");
    EXPECT_EQ(result.diagnostics[1].key, "parse.kvl.property.value.missed");
    EXPECT_EQ(result.diagnostics[0].uri.path, "/tmp.kvl");
    EXPECT_EQ(Messages::instance(context)->handler(), before);
    LintResult lint;
    service->lintAll(lint);
    // The layout's reports went into its own result; any that reached the shared list would appear
    // here.
    EXPECT_TRUE(lint.diagnostics.empty());

    auto json = Json::parse(result.toJson());
    EXPECT_EQ(json["root"]["properties"][0]["propName"]["name"], "宽度");
    EXPECT_EQ(json["diagnostics"].size(), 2u);

    KVLParsingResult empty;
    service->parseKVLEntity("", empty);
    // The second call on the same service starts with no reports, so nothing carries over from the
    // faulty text before it.
    EXPECT_FALSE(empty.root);
    EXPECT_EQ(empty.toJson(), R"({"diagnostics":[],"root":null})");
}

}  // namespace
}  // namespace voxc
