// Component bindings and the layout designer: the text of "布局配置", what the two layout annotations
// record and report, the four designer requests over the Android fixture library (the class at the cursor,
// its layout as text and JSON, the edits that write a new layout and their round trip, the component classes
// with their editable properties), and the source the generator writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "code/flags.h"
#include "code/symbol_table.h"
#include "ide/kvl_format.h"
#include "ide/ui_binding_generator.h"
#include "ide_project_support.h"
#include "platform/android/layout_config.h"
#include "tree/tree_table.h"
#include "test_paths.h"

namespace voxc {
namespace {

namespace fs = std::filesystem;

// The folder of library sources that the Android projects below are compiled against.
fs::path androidLibraryFolder() { return fs::path(VOXC_FIXTURES_DIR) / "android" / "安卓基本库"; }

// ---- the text of 布局配置

std::string placed(const Position& p) { return std::to_string(p.line) + ":" + std::to_string(p.column); }

// Parses each text on its own and compares all it yields: the root mark, the parent, the
// properties and the reports. A report does not end the parse, so one row can have both properties
// and reports.
TEST(LayoutConfigText, EntriesNamesAndValues) {
    struct Case {
        std::string text;
        bool root;
        std::string parent;
        std::vector<std::string> properties;  // name=literal, "(长)" after a text written [[…]]
        std::vector<std::string> reports;     // key, token, start
    };
    // Positions are line and column, both from zero: in 宽度 = 标识 the wrong token starts at column
    // 5, after two characters, a blank, the equals sign and a blank. A key written with @ is
    // recorded under a name starting with $, and one key followed by two values gives two
    // properties.
    const Case cases[] = {
        {"", false, "", {}, {}},
        {" , ，,", false, "", {}, {}},
        // The name alone makes the root; the truth value after it is not a property.
        {"根布局 = 假", true, "", {}, {}},
        {"@外边距 = 5", false, "", {"$外边距=5"}, {}},
        {"父布局 = 根, 宽度 = -3，高度 = 2.5, 透明 = 0.5F, 大 = 7L, 可见 = 真",
         false,
         "根",
         {"宽度=-3", "高度=2.5", "透明=0.5F", "大=7L", "可见=真"},
         {}},
        {"文字 = [[C:\\目录]], 标题 = \"他说\\\"好\\\"\"",
         false,
         "",
         {"文字=\"C:\\\\目录\"(长)", "标题=\"他说\\\\\\\"好\\\\\\\"\""},
         {}},
        {"内边距 = 1 2", false, "", {"内边距=1", "内边距=2"}, {}},
        {"宽度 = 标识", false, "", {}, {"annotation.android.layout.idt-invalid 标识 0:5"}},
        {"宽度 = = 5", false, "", {"宽度=5"}, {"parse.unexpected = 0:5"}},
        {"5 = 宽度 标题",
         false,
         "",
         {},
         {"parse.unexpected 5 0:0", "parse.unexpected = 0:2", "parse.unexpected 标题 0:7"}},
        // Only blanks are skipped: a line break and a comment are tokens out of place.
        {"宽度\n= 1", false, "", {}, {"parse.unexpected \n 0:2", "parse.unexpected = 1:0", "parse.unexpected 1 1:2"}},
        {"宽度 = 1 // 说明", false, "", {"宽度=1"}, {"parse.unexpected // 说明 0:7"}},
    };
    NameTable names;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> reports;
        LayoutConfig config = parseLayoutConfig(
            c.text, Position{}, false, names, [&](const Range& range, const char* key, const std::string& text) {
                // Joins key, token and start into one text, so that a row can list its reports in
                // the order they arrive.
                reports.push_back(std::string(key) + " " + text + " " + placed(range.start));
            });
        std::vector<std::string> properties;
        // Writes each value back as a literal, which shows its kind too: 0.5F and 7L keep their
        // suffixes, and a text comes out quoted and escaped.
        for (const auto& p : config.properties)
            properties.push_back(p.name->getString() + "=" + constantLiteral(p.value) + (p.longString ? "(长)" : ""));
        EXPECT_EQ(config.root, c.root);
        EXPECT_EQ(config.parent ? config.parent->getString() : "", c.parent);
        EXPECT_EQ(properties, c.properties);
        EXPECT_EQ(reports, c.reports);
    }
}

TEST(LayoutConfigText, TokensArePlacedFromTheGivenStart) {
    NameTable names;
    std::vector<std::string> reports;
    parseLayoutConfig("宽度 = 甲,\n\t高度 = 乙", Position{4, 10, 0}, false, names,
                      [&](const Range& range, const char*, const std::string& text) {
                          reports.push_back(text + " " + placed(range.start) + "-" + placed(range.end));
                      });
    // The first line continues the start's line; a tab stops at the next multiple of four.
    EXPECT_EQ(reports, (std::vector<std::string>{"甲 4:15-4:16", "\n 4:17-4:18", "乙 5:9-5:10"}));
}

// ---- the generator

std::shared_ptr<KVLEntity> layoutOf(const std::string& text) {
    // Reads the layout through the same service the designer uses. A layout text with a mistake in
    // it fails here instead of confusing the generator test.
    auto service = test::ideService(true, TargetPlatform::ANDROID);
    KVLParsingResult parsed;
    service->parseKVLEntity(text, parsed);
    EXPECT_TRUE(parsed.diagnostics.empty()) << text;
    return parsed.root;
}

TEST(UIBindingGenerator, WritesOneAnnotatedVariablePerComponentRootFirst) {
    std::string code;
    // Checks three forms at once: the root is marked by 根布局, a child names its parent instead, and
    // a component without properties gets no braces. @外边距 is written as $外边距, and the quotes
    // inside the text are escaped again.
    ASSERT_TRUE(UIBindingGenerator(1).generate(
        layoutOf(
            "{线性布局, 名称=\"根\", 竖排=真, {标签, 名称=\"提示\", 文字=\"他说\\\"好\\\"\", @外边距=-8, 比例=0.1F},"
            " {岚枢.组件.按钮, 名称=\"确定\"}}"),
        code));
    EXPECT_EQ(code,
              "   @组件配置(根布局 = 真, {竖排 = 真})\n"
              "   变量 根: 线性布局\n"
              "   @组件配置(父布局 = 根, {文字 = \"他说\\\"好\\\"\", $外边距 = -8, 比例 = 0.1F})\n"
              "   变量 提示: 标签\n"
              "   @组件配置(父布局 = 根)\n"
              "   变量 确定: 岚枢.组件.按钮\n");
}

TEST(UIBindingGenerator, RefusesNamesThatWouldWriteOtherCode) {
    // Parses a valid layout and then overwrites the name, so the odd name reaches the generator
    // without going through the parser.
    auto named = [](const std::string& name) {
        auto e = layoutOf("{按钮, 名称=\"x\"}");
        e->nameProp->propValue->value = ConstValue::ofText(name);
        return e;
    };
    // Stays as it is through all the refusals below: a failed generate must leave the caller's
    // text alone, without half a result in it.
    std::string code = "unchanged";
    for (const std::string name : {"甲\n\t方法 乙()", "甲 乙", "如果", "", "甲)"})
        EXPECT_FALSE(UIBindingGenerator(4).generate(named(name), code)) << name;
    // A component without a text 名称 has no name to declare.
    for (const char* layout : {"{按钮}", "{按钮, 名称=5}", "{线性布局, 名称=\"根\", {按钮, 文字=\"无名\"}}"})
        EXPECT_FALSE(UIBindingGenerator(4).generate(layoutOf(layout), code)) << layout;
    NameTable names;
    auto badClass = layoutOf("{按钮}");
    // The class name is checked like the variable's name, since this one would add a second
    // variable declaration on a line of its own.
    badClass->entityClass->className = names.intern("按钮\n变量 乙: 标签");
    EXPECT_FALSE(UIBindingGenerator(4).generate(badClass, code));
    auto noValue = layoutOf("{按钮, 宽度=1}");
    // A property without a value has nothing to write after the equals sign, so the whole layout
    // is refused.
    noValue->properties[0]->propValue = nullptr;
    EXPECT_FALSE(UIBindingGenerator(4).generate(noValue, code));
    EXPECT_FALSE(UIBindingGenerator(4).generate(nullptr, code));
    EXPECT_EQ(code, "unchanged");
}

// ---- the processors and the requests over the Android library

// A window class written by the designer's rules, with a plain member between two layout variables.
const char* const kWindow =
    "包名 示例.安卓\n"
    "类 设置窗口 : 安卓窗口\n"
    "\t@组件配置(根布局 = 真, {竖排 = 真, 宽度 = 320, 高度 = -1})\n"
    "\t变量 根 : 线性布局\n"
    "\t@组件配置(父布局 = 根, {文字 = \"他说\\\"好\\\"\\t路径 C:\\\\目录\", $外边距 = 8})\n"
    "\t变量 提示 : 标签\n"
    "\t变量 次数 : 整数\n"
    "\t@布局配置(\"父布局 = 根, 文字 = [[C:\\新]], @外边距 = 4\")\n"
    "\t变量 确定 : 按钮\n"
    "\n"
    "\t方法 创建完毕()\n"
    "\t\t次数 = 1\n"
    "\t结束 方法\n"
    "结束 类\n";

// The layout expected for kWindow, whichever of the two annotations a variable carries. The long
// text [[C:\新]] of 确定 comes back as a quoted one with its backslash doubled, and the plain member
// 次数 is absent.
const char* const kWindowLayout =
    "\n{\n\t线性布局,\n\t名称=\"根\",\n\t竖排=真,\n\t宽度=320,\n\t高度=-1,"
    "\n\t{\n\t\t标签,\n\t\t名称=\"提示\",\n\t\t文字=\"他说\\\"好\\\"\\t路径 C:\\\\目录\",\n\t\t@外边距=8,\n\t},"
    "\n\t{\n\t\t按钮,\n\t\t名称=\"确定\",\n\t\t文字=\"C:\\\\新\",\n\t\t@外边距=4,\n\t}\n}";

// A project on the Android library whose requests are made at a marker text instead of a counted
// position. It builds for Android unless a test names another platform.
struct AndroidProject : test::IDEProject {
    explicit AndroidProject(const std::string& source, TargetPlatform platform = TargetPlatform::ANDROID)
        : IDEProject(test::ideService(true, platform), androidLibraryFolder(), source) {}

    // Asks for the layout of the class in which the marker stands; the format is the designer's
    // own text unless JSON is asked for.
    std::string layout(const std::string& marker, KVLSerializeFormat format = KVLSerializeFormat::KVL_FORMAT) {
        return service->getUIBindings(at(marker), format);
    }
    // Sends a new layout and returns the edits without applying them, so a test can check them
    // first. No edits at all means that the request was refused.
    UIBindingEditResult edit(const std::string& marker, const std::string& layout,
                             KVLSerializeFormat format = KVLSerializeFormat::KVL_FORMAT) {
        UIBindingEditResult result;
        service->editUIBindings(at(marker), layout, format, result);
        return result;
    }
    // The document after the edits, compiled again.
    void apply(const UIBindingEditResult& result) {
        // The text held here is changed first and then given to the service, so both work on the
        // same document in the next request.
        text = test::applyEdits(text, result.edits);
        service->didChangeSource(uri, text);
    }
    // One line for each diagnostic of the file: the line counted from zero, the key and the
    // message.
    std::vector<std::string> reports() {
        std::vector<std::string> out;
        for (const auto& d : test::lintFile(*service, uri).diagnostics)
            out.push_back(std::to_string(d.range.start.line) + " " + d.key + " " + d.message);
        return out;
    }
};

TEST(ComponentBindings, TheProcessorsRecordEachVariableInOrderWithItsMethodsAndStatements) {
    AndroidProject project(kWindow);
    // The source must compile without a report first; a failed annotation records nothing and
    // would upset the counts below.
    EXPECT_EQ(project.reports(), std::vector<std::string>{});
    auto context = project.service->getContext();
    const auto& bindings = TreeTable::instance(context)->bindingsOf("示例.安卓.设置窗口");
    // Four variables but three bindings: 次数 has no layout annotation.
    ASSERT_EQ(bindings.size(), 3u);
    std::vector<std::string> seen;
    // Puts each binding on one line. The class in brackets is the one that declares the setter: 宽度
    // of 根 is found in 可视化组件, while $外边距 of 提示 comes from 线性布局, the class of its parent.
    for (const auto& b : bindings) {
        std::string line =
            b.variable->nameText() + (b.root ? " 根布局" : "") + (b.parent ? " 在 " + b.parent->nameText() : "") + ":";
        for (const auto& p : b.properties)
            line += " " + std::string(p.layoutProperty ? "$" : "") + p.name->getString() + "(" +
                    p.method->getOwner()->nameText() + ")=" + constantLiteral(p.value);
        seen.push_back(line);
        // Each property is turned into one statement, so the two lists must have the same length.
        EXPECT_EQ(b.statements.size(), b.properties.size());
        EXPECT_TRUE(b.variable->hasFlag(FLAG_VIEW_PROPERTY) && b.variable->forceOutput) << line;
    }
    // Texts are held as they read; a setter is found in the base classes too.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "根 根布局: 竖排(线性布局)=真 宽度(可视化组件)=320 高度(可视化组件)=-1",
                        "提示 在 根: 文字(标签)=\"他说\\\"好\\\"\\t路径 C:\\\\目录\" $外边距(线性布局)=8",
                        "确定 在 根: 文字(标签)=\"C:\\\\新\" $外边距(线性布局)=4",
                    }));
}

TEST(ComponentBindings, TargetParentPropertyAndValueFailuresAreReportedAndRecordNothing) {
    AndroidProject project(
        "包名 示例.安卓\n"
        "类 窗 : 安卓窗口\n"
        "\t变量 盒 : 线性布局\n"
        "\t变量 字 : 标签\n"
        "\t@组件配置(根布局 = 真)\n\t变量 数 : 整数\n"
        "\t@组件配置(父布局 = 字)\n\t变量 甲 : 标签\n"
        "\t@组件配置(父布局 = 盒, {颜色 = 1})\n\t变量 乙 : 标签\n"
        "\t@组件配置(父布局 = 盒, {宽度 = \"宽\"})\n\t变量 丙 : 标签\n"
        "\t@组件配置({$外边距 = 1})\n\t变量 丁 : 标签\n"
        "\t@布局配置(\"根布局\")\n\t变量 戊 : 整数\n"
        "\t@布局配置(\"父布局 = 字\")\n\t变量 己 : 标签\n"
        "\t@布局配置(\"父布局 = 盒, 宽度 = 名字, 宽度 = = 2\")\n\t变量 庚 : 标签\n"
        "\t变量 窄 : 窄布局\n"
        "\t@组件配置(父布局 = 窄, {$间距 = 1})\n\t变量 辛 : 标签\n"
        "结束 类\n"
        "类 窄布局 : 线性布局\n\t@布局属性\n\t方法 间距(组件 : 按钮, 像素 : 整数) = code ;\n结束 类\n");
    // 丁 names no parent, so there is no layout class in which to look up $外边距 and the property
    // counts as unknown. 辛 does have a parent with a setter for $间距, but that setter takes a 按钮 as
    // its component and 辛 is a 标签.
    EXPECT_EQ(project.reports(),
              (std::vector<std::string>{
                  "4 annotation.view-properties.target.err \"组件配置\" 只能应用在窗口组件类型的变量上",
                  "6 annotation.view-properties.parent.err \"组件配置\" 中父布局必须为布局组件成员变量",
                  "8 annotation.view-properties.prop.err 类\"标签\"中找不到属性\"颜色\"",
                  "10 attr.setter-assign.type.not-match 右值类型不匹配属性写方法\"宽度\"的参数类型",
                  "12 annotation.view-properties.prop.err 类\"标签\"中找不到属性\"$外边距\"",
                  "14 annotation.android.layout-config.target.err \"布局配置\" 只能应用在窗口组件类型的变量上",
                  "16 annotation.android.layout-config.parent.err \"布局配置\" 中父布局必须为布局组件成员变量",
                  "18 annotation.android.layout.idt-invalid 只有指定父布局时可使用标识符",
                  "18 parse.unexpected 此处不应该出现 '='",
                  "21 attr.method-invoke.arg.type-err 调用方法\"间距\"的第1个参数类型不匹配",
              }));
    const auto& bindings = TreeTable::instance(project.service->getContext())->bindingsOf("示例.安卓.窗");
    ASSERT_EQ(bindings.size(), 1u) << "only 庚, whose text errors drop the offending tokens alone";
    EXPECT_EQ(bindings[0].variable->nameText(), "庚");
    // Of its two entries for 宽度, the one with an identifier as its value is dropped, and the one
    // with the doubled equals sign loses only that sign and is kept.
    EXPECT_EQ(bindings[0].properties.size(), 1u);
    auto cls = SymbolTable::instance(project.service->getContext())->findClassByFullName("示例.安卓.窗");
    // The class is looked up to show the other side: a variable whose binding failed is not marked
    // as a layout variable either.
    ASSERT_TRUE(cls);
    EXPECT_FALSE(cls->members->findByName(NameTable::instance(project.service->getContext())->intern("乙"), false)
                     ->hasFlag(FLAG_VIEW_PROPERTY));
}

// Layout JSON has one kind of fraction: a double that a float holds exactly sets a float property as one.
TEST(ComponentBindings, AFloatPropertyTakesADoubleItHoldsExactly) {
    // 0.5 is a power of two and fits a float exactly, so it is converted without a report. 0.1 has
    // no exact binary form, so the float would hold another value than the double.
    AndroidProject project(
        "包名 示例.安卓\n类 花标签 : 标签\n\t属性写 比例(r : 单精度小数) = code ;\n结束 类\n"
        "类 窗 : 安卓窗口\n\t@组件配置(根布局 = 真)\n\t变量 盒 : 线性布局\n"
        "\t@组件配置(父布局 = 盒, {比例 = 0.5})\n\t变量 甲 : 花标签\n"
        "\t@组件配置(父布局 = 盒, {比例 = 0.1})\n\t变量 乙 : 花标签\n结束 类\n");
    // Any other double is narrowed with the warning an assignment of it gets.
    EXPECT_EQ(project.reports(),
              std::vector<std::string>{
                  "10 attr.implicit.type-cast.unsafe 类型自动强制转换为\"单精度小数\"，运行时不一定安全"});
    const auto& bindings = TreeTable::instance(project.service->getContext())->bindingsOf("示例.安卓.窗");
    ASSERT_EQ(bindings.size(), 3u);
    // Index 0 is the root 盒. The exact value is already stored as a float, while the other stays a
    // double in the record.
    EXPECT_EQ(bindings[1].properties[0].value, ConstValue::ofFloat(0.5f));
    EXPECT_EQ(bindings[2].properties[0].value, ConstValue::ofDouble(0.1));
}

TEST(ComponentBindings, AReportInALayoutConfigurationLandsOnItsToken) {
    AndroidProject project(
        "包名 示例.安卓\n类 窗 : 安卓窗口\n\t变量 盒 : 线性布局\n"
        "\t@布局配置(\"父布局 = 盒, 宽度 = 名字\")\n\t变量 甲 : 标签\n结束 类\n");
    auto lint = test::lintFile(*project.service, project.uri);
    // The annotation's text is a string inside the source, yet the report must carry a position in
    // the file, so that an editor underlines the identifier and not the whole annotation.
    ASSERT_EQ(lint.diagnostics.size(), 1u);
    EXPECT_EQ(lint.diagnostics[0].range.start.line, 3u);
    EXPECT_EQ(lint.diagnostics[0].range.start.column, project.at("名字\"").position.column);
}

TEST(LayoutDesigner, TheClassAtTheCursorIsDesignableBelowAWindowOrAComponent) {
    AndroidProject project(
        "包名 示例.安卓\n"
        "类 窗 : 安卓窗口\n结束 类\n"
        "类 容器 : 组件容器\n结束 类\n"
        "类 件 : 自定义组件\n结束 类\n"
        "类 孙 : 件\n结束 类\n"
        "类 签 : 标签\n结束 类\n"
        "类 平常\n结束 类\n");
    // Inheritance counts at any depth: 孙 is designable through 件. A class below an ordinary
    // component such as 标签 is not, and neither is one without a base.
    const std::pair<const char*, bool> cases[] = {{"窗 :", true}, {"容器 :", true}, {"件 :", true},
                                                  {"孙 :", true}, {"签 :", false},  {"平常", false}};
    for (const auto& [marker, designable] : cases) {
        UIBindingSupportInfo info;
        project.service->supportUIBinding(project.at(marker), info);
        EXPECT_EQ(info.isSupport, designable) << marker;
        // Cuts the marker at its first blank to get the class name, so 窗 : gives 窗. Where the
        // class is not designable, the name must stay empty.
        EXPECT_EQ(info.element.name, designable ? std::string(marker).substr(0, std::string(marker).find(' ')) : "");
    }
    // The library's own window class is not below itself.
    UIBindingSupportInfo own;
    // The cursor goes into a library file here, not into the project's own source, so the position
    // has to be worked out by hand.
    CursorParams library;
    library.uri = project.folder.uri("基本库/安卓.vx");
    std::string source = test::readText(androidLibraryFolder() / "安卓.vx");
    size_t offset = source.find("类 安卓窗口");
    ASSERT_NE(offset, std::string::npos);
    // The number of line breaks before the match is the line counted from zero. Column 2 is the
    // first character of the class name, after 类 and a blank.
    library.position.line = uint32_t(std::count(source.begin(), source.begin() + offset, '\n'));
    library.position.column = 2;
    project.service->supportUIBinding(library, own);
    EXPECT_FALSE(own.isSupport);
}

TEST(LayoutDesigner, TheLayoutReadsAsTextAndAsJson) {
    AndroidProject project(kWindow);
    EXPECT_EQ(project.layout("次数"), kWindowLayout);
    // An edit inside a method body recompiles that method alone; the layout stays.
    project.text.replace(project.text.find("次数 = 1"), std::string("次数 = 1").size(), "次数 = 2");
    // The service must see the changed text before the next request, or the marker would point
    // into an older document.
    project.service->didChangeSource(project.uri, project.text);
    EXPECT_EQ(project.layout("次数 = 2"), kWindowLayout);
    auto json = nlohmann::json::parse(project.layout("次数", KVLSerializeFormat::JSON_FORMAT));
    EXPECT_EQ(json["nameProp"]["propValue"]["value"], "根");
    // JSON carries the text as it reads, with a real tab and single backslashes, where the layout
    // text shows escapes.
    EXPECT_EQ(json["children"][0]["properties"][0]["propValue"]["value"], "他说\"好\"\t路径 C:\\目录");
    // The second child is 确定 and its second property the margin. isAt keeps apart the properties
    // that belong to the parent layout, which the text form marks with @.
    EXPECT_EQ(json["children"][1]["properties"][1]["isAt"], true);
    EXPECT_TRUE(json.contains("range"));
}

TEST(LayoutDesigner, NewLayoutsReplaceTheLayoutVariablesAndRoundTrip) {
    AndroidProject project(kWindow);
    // Sends back the layout that was just read, so the edits should change the form of the
    // declarations but not their meaning.
    auto result = project.edit("次数", kWindowLayout);
    // 根 and 提示 stand on consecutive lines and go as one, with their lines; 次数 stays; 确定 goes on its own.
    ASSERT_EQ(result.edits.size(), 3u);
    // Writes a range as start and end, each as line and column from zero.
    auto range = [](const TextEdit& e) { return placed(e.range.start) + "-" + placed(e.range.end); };
    EXPECT_EQ(range(result.edits[0]), "2:0-6:0");
    EXPECT_EQ(range(result.edits[1]), "7:0-9:0");
    EXPECT_EQ(range(result.edits[2]), "2:0-2:0");
    EXPECT_EQ(
        result.edits[2].newText.rfind("            @组件配置(根布局 = 真, {竖排 = 真, 宽度 = 320, 高度 = -1})\n", 0),
        0u)
        << result.edits[2].newText;
    // All three ranges refer to the document before the edits, so they are applied together and
    // not one after another.
    project.apply(result);
    EXPECT_EQ(project.reports(), std::vector<std::string>{}) << project.text;
    EXPECT_EQ(project.layout("次数"), kWindowLayout) << project.text;

    // Through JSON, with a changed value and a new child; texts need no escapes there.
    auto json = nlohmann::json::parse(project.layout("次数", KVLSerializeFormat::JSON_FORMAT));
    // A quote, a backslash and a line break: each has to be escaped in the generated source and
    // must read back unchanged.
    json["children"][0]["properties"][0]["propValue"]["value"] = "引号\" 反斜杠\\ 换行\n";
    // The new child has only the fields a designer must supply: class, name, and two empty lists.
    // It has no range, unlike what the service itself writes.
    json["children"].push_back({{"class", {{"className", "标签"}}},
                                {"nameProp", {{"propName", {{"name", "新"}}}, {"propValue", {{"value", "新"}}}}},
                                {"properties", nlohmann::json::array()},
                                {"children", nlohmann::json::array()}});
    project.apply(project.edit("次数", json.dump(), KVLSerializeFormat::JSON_FORMAT));
    EXPECT_EQ(project.reports(), std::vector<std::string>{}) << project.text;
    auto again = nlohmann::json::parse(project.layout("次数", KVLSerializeFormat::JSON_FORMAT));
    EXPECT_EQ(again["children"][0]["properties"][0]["propValue"]["value"], "引号\" 反斜杠\\ 换行\n");
    // The new child comes third, after 提示 and 确定, so the order of the children survives the trip
    // through the source.
    EXPECT_EQ(again["children"][2]["nameProp"]["propValue"]["value"], "新");
    // Replaced twice, the class holds the layout variables, the plain member and nothing more.
    EXPECT_EQ(project.text.substr(0, project.text.find("\t方法")),
              "包名 示例.安卓\n类 设置窗口 : 安卓窗口\n"
              "            @组件配置(根布局 = 真, {竖排 = 真, 宽度 = 320, 高度 = -1})\n"
              "            变量 根: 线性布局\n"
              "            @组件配置(父布局 = 根, {文字 = \"引号\\\" 反斜杠\\\\ 换行\\n\", $外边距 = 8})\n"
              "            变量 提示: 标签\n"
              "            @组件配置(父布局 = 根, {文字 = \"C:\\\\新\", $外边距 = 4})\n"
              "            变量 确定: 按钮\n"
              "            @组件配置(父布局 = 根)\n"
              "            变量 新: 标签\n"
              "\t变量 次数 : 整数\n\n");
}

TEST(LayoutDesigner, ALayoutThatCannotBeReadOrWrittenGivesNoEdits) {
    AndroidProject project(kWindow);
    // Covers both formats: text that breaks off, a minus sign before a text, an empty layout, a
    // name holding a line break, a class of the wrong JSON type, JSON without its last brace, and
    // a JSON null.
    const std::pair<std::string, KVLSerializeFormat> bad[] = {
        {"{线性布局, 名称=\"根\", 宽度", KVLSerializeFormat::KVL_FORMAT},
        {"{线性布局, 名称=\"根\", 宽度=-\"文\"}", KVLSerializeFormat::KVL_FORMAT},
        {"", KVLSerializeFormat::KVL_FORMAT},
        {"{线性布局, 名称=\"根 \\n 方法\"}", KVLSerializeFormat::KVL_FORMAT},
        {"{\"class\": 5}", KVLSerializeFormat::JSON_FORMAT},
        {"{\"class\": {\"className\": \"线性布局\"}", KVLSerializeFormat::JSON_FORMAT},
        {"null", KVLSerializeFormat::JSON_FORMAT},
    };
    // Each failure must end in an empty list of edits and not in an exception, so the source is
    // never partly rewritten.
    for (const auto& [text, format] : bad) EXPECT_TRUE(project.edit("次数", text, format).edits.empty()) << text;
}

TEST(LayoutDesigner, AClassWithoutARootOrWithAnUnknownParentHasNoLayout) {
    // 盒 is a plain member without an annotation. It can be named as a parent, but it is no layout
    // variable, so 甲 hangs below something the layout does not have.
    AndroidProject project(
        "包名 示例.安卓\n类 窗 : 安卓窗口\n\t变量 盒 : 线性布局\n"
        "\t@组件配置(父布局 = 盒)\n\t变量 甲 : 标签\n结束 类\n"
        "类 空窗 : 安卓窗口\n结束 类\n");
    EXPECT_EQ(project.layout("甲"), "");
    EXPECT_EQ(project.layout("空窗"), "");
    // The designer was shown no 甲, so a new layout may not delete it; a class without layout variables
    // takes one.
    EXPECT_TRUE(project.edit("甲", kWindowLayout).edits.empty());
    // One edit is enough: there is nothing to delete, only the new declarations to insert.
    EXPECT_EQ(project.edit("空窗", kWindowLayout).edits.size(), 1u);
}

// A layout variable that the class's layout leaves out would be deleted unseen, so no edits come.
TEST(LayoutDesigner, ALayoutVariableOutsideTheLayoutStopsTheEdit) {
    // Changes one passage of kWindow. The passage must occur there: replace throws when find gives
    // no position.
    auto window = [](const std::string& from, const std::string& to) {
        std::string text = kWindow;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::pair<std::string, std::string> cases[] = {
        // Its property names no setter: the binding fails and the layout holds 根 and 确定 alone.
        {window("{文字 = \"他说", "{颜色 = 1, 文字 = \"他说"),
         "\n{\n\t线性布局,\n\t名称=\"根\",\n\t竖排=真,\n\t宽度=320,\n\t高度=-1,"
         "\n\t{\n\t\t按钮,\n\t\t名称=\"确定\",\n\t\t文字=\"C:\\\\新\",\n\t\t@外边距=4,\n\t}\n}"},
        // A second root is the layout, and the first with its children is left out.
        {window("\t变量 确定 : 按钮\n", "\t变量 确定 : 按钮\n\t@组件配置(根布局 = 真)\n\t变量 另 : 线性布局\n"),
         "\n{\n\t线性布局,\n\t名称=\"另\",\n}"},
    };
    // The layout can still be read in both cases, but it lacks a variable that the class declares.
    // Writing over it must therefore be refused, even though the new layout itself is valid.
    for (const auto& [source, layout] : cases) {
        AndroidProject project(source);
        EXPECT_EQ(project.layout("次数"), layout) << source;
        EXPECT_TRUE(project.edit("次数", kWindowLayout).edits.empty()) << source;
    }
}

TEST(LayoutDesigner, OtherTargetsAnswerEveryRequestEmpty) {
    // The same window and library as above, built for the web: only the target platform differs,
    // so it alone must make the answers empty.
    AndroidProject project(kWindow, TargetPlatform::HTML);
    UIBindingSupportInfo info;
    project.service->supportUIBinding(project.at("设置窗口"), info);
    EXPECT_FALSE(info.isSupport);
    EXPECT_EQ(project.layout("次数"), "");
    EXPECT_TRUE(project.edit("次数", kWindowLayout).edits.empty());
    ViewClassInfoResult classes;
    project.service->scanUIClasses(classes);
    // Both lists must be empty, although the component classes are part of the compiled library.
    EXPECT_TRUE(classes.viewClasses.empty() && classes.basicProperties.empty());
}

TEST(LayoutDesigner, ComponentClassesWithThePropertiesTheDesignerEdits) {
    // The setters of 花标签 each test whether the designer lists them. 支持拖动, 横坐标, 字体 and 底色 are left
    // out, as is the plain method 普通. The type alone does not decide: 底色 and 外边距 both take a 颜色,
    // yet only 外边距 is listed.
    AndroidProject project(
        "包名 示例.安卓\n"
        "类 颜色\n结束 类\n"
        "@输出名(\"FancyLabel\")\n"
        "类 花标签 : 标签\n"
        "\t属性写 支持拖动(可 : 逻辑型) = code ;\n"
        "\t属性写 支持次数(次 : 整数) = code ;\n"
        "\t属性写 横坐标(x : 整数) = code ;\n"
        "\t属性写 字体(名 : 文本) = code ;\n"
        "\t属性写 底色(c : 颜色) = code ;\n"
        "\t属性写 外边距(c : 颜色) = code ;\n"
        "\t@输出名(\"setRatio\")\n"
        "\t属性写 比例(r : 单精度小数) = code ;\n"
        "\t属性写 图标(图 : 图片资源) = code ;\n"
        "\t方法 普通(x : 整数) = code ;\n"
        "结束 类\n");
    ViewClassInfoResult result;
    project.service->scanUIClasses(result);
    // Writes each property as name, type and output name. The last differs from the first only
    // where an output name is given, as for 比例 with setRatio.
    auto text = [](const std::vector<ViewEditableProperty>& properties) {
        std::string out;
        for (const auto& p : properties) out += p.name + ":" + p.type + ":" + p.mangledName + " ";
        return out;
    };
    // Width and height are listed once for all components and are not repeated in the lists of the
    // single classes.
    EXPECT_EQ(text(result.basicProperties), "宽度:整数:宽度 高度:整数:高度 ");
    // Holds pointers into result, so result must neither change nor go away while the map is used.
    std::map<std::string, const ViewClassInfo*> byName;
    for (const auto& c : result.viewClasses) byName[c.name] = &c;
    EXPECT_FALSE(byName.count("岚枢.组件.可视化组件"));
    // Checked before the lookups below: indexing the map with a missing name would add a null
    // pointer, which would then be dereferenced.
    ASSERT_TRUE(byName.count("示例.安卓.花标签") && byName.count("岚枢.组件.线性布局") &&
                byName.count("岚枢.组件.窗口组件"));
    const ViewClassInfo& fancy = *byName["示例.安卓.花标签"];
    EXPECT_EQ(fancy.mangledName, "FancyLabel");
    EXPECT_FALSE(fancy.isContainer);
    // Only the setters declared in the class itself appear; 文字, which it inherits from 标签, is not
    // repeated here.
    EXPECT_EQ(text(fancy.viewProperties),
              "支持次数:整数:支持次数 外边距:颜色:外边距 比例:单精度小数:setRatio 图标:图片资源:图标 ");
    EXPECT_TRUE(fancy.containerProperties.empty());
    const ViewClassInfo& linear = *byName["岚枢.组件.线性布局"];
    EXPECT_TRUE(linear.isContainer);
    EXPECT_EQ(text(linear.viewProperties), "竖排:逻辑型:竖排 ");
    // These are the properties that the children of a 线性布局 set with @, kept apart from 竖排, which
    // the layout sets on itself.
    EXPECT_EQ(text(linear.containerProperties), "外边距:整数:外边距 ");
    // Being a container depends on the class: the general 布局组件 is one, while its fellow library
    // class 窗口组件 is not.
    EXPECT_TRUE(byName["岚枢.组件.布局组件"]->isContainer);
    EXPECT_FALSE(byName["岚枢.组件.窗口组件"]->isContainer);
}

}  // namespace
}  // namespace voxc
