/*
 * These tests put three queries to the IDE service in-process: the highlights of one file, its
 * outline, and a name search over the whole project. Each test builds its own Project from source
 * text, sends a request through a small wrapper and turns the result into plain text. The expected
 * value is then one string or map, so a mismatch prints as a readable difference. Highlights and
 * the outline are asked about a single file, while the search reads what earlier compilations
 * left, so the order of edits and requests matters there.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "code/symbol_table.h"
#include "ide/element_builders.h"
#include "ide/ide_service_impl.h"
#include "ide_project_support.h"
#include "util/options.h"
#include "test_paths.h"

namespace voxc {
namespace {

using Project = test::IDEProject;

// Sources and their golden lists lie side by side in one folder and are both read through here.
std::string fixture(const std::string& name) {
    return test::readText(std::filesystem::path(VOXC_FIXTURES_DIR) / "elements" / name);
}

// The kind's number is the index, so the names must stand in the order of ElementKind's values; a
// new kind needs its name at the same position here.
const char* kindName(ElementKind kind) {
    static const char* names[] = {"UNDEFINED", "CLASS",         "VARIABLE", "COMMON_METHOD", "GETTER",
                                  "SETTER",    "EVENT_DECLARE", "EVENT",    "PARAMETER",     "ANNOTATION"};
    return names[int(kind)];
}

// Each tag brings its own leading space, so a caller appends the result directly and an element
// without tags adds nothing. A tag with no name here shows as " ?" and makes the comparison fail
// visibly.
std::string tagsText(const std::vector<ElementTag>& tags) {
    std::string out;
    for (auto tag : tags)
        out += tag == ElementTag::STATIC ? " STATIC" : tag == ElementTag::DEPRECATED ? " DEPRECATED" : " ?";
    return out;
}

// The text a one-line range covers, columns counted in code points.
std::string textAt(const std::string& source, const Range& range) {
    std::vector<std::string> lines{""};
    for (char c : source) {
        if (c == '\n') lines.emplace_back();
        else lines.back().push_back(c);
    }
    // A range that spans lines or lies past the end yields a marker text, which then shows up in
    // the compared output instead of stopping the test.
    if (range.start.line != range.end.line || range.start.line >= lines.size()) return "<several lines>";
    const std::string& line = lines[range.start.line];
    std::string out;
    uint32_t column = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and do not advance the column, so all
        // bytes of a character share one. In "类 甲" the seven bytes get columns 0, 0, 0, 1, 2, 2,
        // 2, and the range 2 to 3 returns the three bytes of 甲.
        if ((uint8_t(line[i]) & 0xC0) != 0x80 && i > 0) ++column;
        if (column >= range.start.column && column < range.end.column) out.push_back(line[i]);
    }
    return out;
}

// Lines and columns are printed as the range holds them, counted from zero: "4:2-4:6" lies on the
// fifth line.
std::string rangeText(const Range& r) {
    return std::to_string(r.start.line) + ":" + std::to_string(r.start.column) + "-" + std::to_string(r.end.line) +
           ":" + std::to_string(r.end.column);
}

// The URI is passed separately so that a test can ask one project's service about another
// project's file.
HighlightResult highlightOf(Project& project, const Uri& uri) {
    HighlightResult result;
    project.service->highlight(uri, result);
    return result;
}

// The request also brings the file up to date after an edit, and the last test calls it for that
// effect alone.
SourceElementsResult outlineOf(Project& project) {
    SourceElementsResult result;
    project.service->sourceElements(project.uri, result);
    return result;
}

WorkspaceElementsResult search(Project& project, const std::string& keyword) {
    WorkspaceElementsResult result;
    project.service->workspaceElements(keyword, result);
    return result;
}

// Each highlight as "range kind tags text", one per line, in the order the request gives them.
TEST(Highlight, MatchesTheGoldenListOfTheFixture) {
    const std::string source = fixture("计数窗口.vx");
    Project project(source);
    std::string actual;
    for (const auto& h : highlightOf(project, project.uri).highlights)
        actual += rangeText(h.range) + " " + kindName(h.kind) + tagsText(h.tags) + " " + textAt(source, h.range) + "\n";
    // Both fixture files must change together: the golden list holds line and column numbers, so a
    // line inserted in the source shifts each entry below it.
    EXPECT_EQ(actual, fixture("计数窗口.highlights"));
}

TEST(Highlight, AFileWithoutDocumentGivesNothing) {
    Project project("类 甲\n结束 类\n");
    // The first query shows that this text does have highlights, so the empty answer below comes
    // from the service not knowing the other project's URI.
    EXPECT_FALSE(highlightOf(project, project.uri).highlights.empty());
    Project other("类 甲\n结束 类\n");
    EXPECT_TRUE(highlightOf(project, other.uri).highlights.empty());
}

// Marked 废弃使用, a symbol carries the deprecated flag besides the recorded text.
TEST(Highlight, DeprecatedAnnotationSetsTheFlag) {
    Project project("包名 测试\n类 甲\n\t@废弃使用(\"别用\")\n\t变量 旧 : 整数\n\t变量 新 : 整数\n结束 类\n");
    auto cls = SymbolTable::instance(project.service->getContext())->findClassByFullName(std::string_view("测试.甲"));
    ASSERT_TRUE(cls && cls->members);
    // Comparing the flag with the name test checks both directions: 旧 must carry it and the
    // unmarked 新 must not.
    for (const auto& s : cls->members->symbols())
        EXPECT_EQ(s->hasFlag(FLAG_DEPRECATED), s->nameText() == "旧") << s->nameText();
}

// An outline row: "kind name | detail | tags" and the children indented below.
void printOutline(const std::vector<SourceElement>& elements, const std::string& indent, std::string& out) {
    // Rows are appended depth first, each parent before its children, with two more spaces per
    // level.
    for (const auto& e : elements) {
        out += indent + kindName(e.element.kind) + " " + e.element.name + " | " + e.element.detail + " |" +
               tagsText(e.element.tags) + "\n";
        printOutline(e.children, indent + "  ", out);
    }
}

TEST(SourceElements, ListsClassesWithTheirMembersInSourceOrder) {
    const std::string source = fixture("计数窗口.vx");
    Project project(source);
    auto result = outlineOf(project);
    std::string actual;
    printOutline(result.elements, "", actual);
    EXPECT_EQ(actual,
              "CLASS 计数按钮 | 示例.高亮 |\n"
              "  COMMON_METHOD 创建计数按钮 | 创建计数按钮(起始: 整数): 计数按钮 | STATIC DEPRECATED\n"
              "  COMMON_METHOD 复制 | 复制(): 计数按钮 |\n"
              "  VARIABLE 次数 | 次数: 整数 |\n"
              "  EVENT_DECLARE 被单击 | 被单击() |\n"
              "  GETTER 标题 | 标题(): 文本 |\n"
              "  SETTER 标题 | 标题(新标题: 文本) |\n"
              "CLASS 主窗口 | 示例.高亮 |\n"
              "  VARIABLE 按钮1 | 按钮1: 计数按钮 |\n"
              "  EVENT 按钮1:被单击 | 按钮1:被单击() |\n");

    // The whole declaration and its name.
    ASSERT_EQ(result.elements.size(), 2u);
    const ElementInfo& cls = result.elements[0].element;
    EXPECT_EQ(textAt(source, cls.identifierRange), "计数按钮");
    EXPECT_EQ(cls.range.start.line, 4u);
    // The handler is the second child, after 按钮1. Its identifier range covers just the event's
    // name, although the outline lists it as target and event; its whole range runs over three
    // lines, 33 to 35.
    const ElementInfo& handler = result.elements[1].children[1].element;
    EXPECT_EQ(textAt(source, handler.identifierRange), "被单击");
    EXPECT_EQ(handler.range.start.line, 33u);
    EXPECT_EQ(handler.range.end.line, 35u);
}

TEST(SourceElements, AFileWithoutClassesGivesNoneAndTopLevelMembersShowUnderTheFileClass) {
    for (const std::string source : {"包名 测试\n// 还没有内容。\n", ""}) {
        Project project(source);
        EXPECT_TRUE(outlineOf(project).elements.empty()) << source;
    }

    // Where top-level members are allowed they belong to a class named after the file.
    Project project("");
    // The option must be on before didChangeSource hands over the members, because the outline
    // request below compiles the new text under the options it finds then.
    Options::instance(project.service->getContext())->enableTopLevelStmt = true;
    project.service->didChangeSource(project.uri, "包名 测试\n变量 计数 : 整数\n方法 主程序()\n结束 方法\n");
    std::string actual;
    printOutline(outlineOf(project).elements, "", actual);
    EXPECT_EQ(actual, "CLASS 程序 | 测试 |\n  VARIABLE 计数 | 计数: 整数 |\n  COMMON_METHOD 主程序 | 主程序() |\n");
}

// The names found per file, each as "kind name", in the file's order.
std::map<std::string, std::vector<std::string>> byFile(const WorkspaceElementsResult& result) {
    std::map<std::string, std::vector<std::string>> out;
    // Keys are cut down to the file name, so the expected maps need no folder path.
    for (const auto& [uri, infos] : result.elements) {
        // The entry is created before the names are added, so a file reported with an empty list
        // would still show and fail the comparison.
        auto& names = out[sourceNameOf(uri)];
        for (const auto& info : infos) names.push_back(std::string(kindName(info.kind)) + " " + info.name);
    }
    return out;
}

// Here 计数 stands at the end of 最大计数, which a prefix search would miss, and at the start of the
// local 计数值, which must not be found.
const std::pair<std::string, std::string> kOther = {
    "记录.vx",
    "包名 示例.高亮\n类 计数记录\n\t变量 最大计数 : 整数\n\t方法 清空()\n\t\t变量 计数值 = 0\n\t结束 方法\n结束 类\n"};

TEST(WorkspaceElements, FindsDeclarationsByPlainSubstringInEveryFile) {
    Project project(fixture("计数窗口.vx"), {kOther});
    using Files = std::map<std::string, std::vector<std::string>>;
    // Locals are not searched; a handler is found by its target's name as well as by its event's.
    EXPECT_EQ(byFile(search(project, "计数")), (Files{{"程序.vx", {"CLASS 计数按钮", "COMMON_METHOD 创建计数按钮"}},
                                                      {"记录.vx", {"CLASS 计数记录", "VARIABLE 最大计数"}}}));
    EXPECT_EQ(byFile(search(project, "按钮1")), (Files{{"程序.vx", {"VARIABLE 按钮1", "EVENT 按钮1:被单击"}}}));
    EXPECT_EQ(byFile(search(project, "单击")), (Files{{"程序.vx", {"EVENT_DECLARE 被单击", "EVENT 按钮1:被单击"}}}));
    for (const std::string keyword : {"没有这个名字", ""}) {
        auto result = search(project, keyword);
        EXPECT_TRUE(result.elements.empty()) << keyword;
        EXPECT_EQ(result.toJson(), "{\"elements\":{}}");
    }

    // The JSON groups the element infos under the URI's text.
    auto json = nlohmann::json::parse(search(project, "清空").toJson());
    // In the JSON the key is the full URI text, not the short file name that byFile uses.
    auto list = json.at("elements").at(project.folder.uri("记录.vx").toString());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].at("name"), "清空");
    EXPECT_EQ(list[0].at("detail"), "清空()");
    // The kind is written as the enumerator's number, so renumbering ElementKind changes the JSON.
    EXPECT_EQ(list[0].at("kind"), int(ElementKind::COMMON_METHOD));
}

// The search reads what the last compilation of each file left; an edit counts once recompiled.
TEST(WorkspaceElements, SeesAnEditOnlyAfterTheFileIsRecompiled) {
    Project project("包名 测试\n类 旧名\n结束 类\n");
    project.service->didChangeSource(project.uri, "包名 测试\n类 新名\n结束 类\n");
    // The old name is still found after the edit, so building the Project has already compiled the
    // first text. A file absent from the map makes at() throw, which fails the test.
    EXPECT_EQ(byFile(search(project, "名")).at("程序.vx"), std::vector<std::string>{"CLASS 旧名"});
    outlineOf(project);
    EXPECT_EQ(byFile(search(project, "名")).at("程序.vx"), std::vector<std::string>{"CLASS 新名"});
}

}  // namespace
}  // namespace voxc
