/*
 * Compiles small window sources in a project, asks the service for the event actions at a text
 * marker, and checks their titles, inserted text and insertion point. The round-trip helper then
 * puts each offered edit into the source, compiles it again and compares the number of diagnostics
 * with that of the unedited text. All tests work on the one document the project holds, so a
 * helper that changes it has to put the original text back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "code/symbol_table.h"
#include "ide/event_generation.h"
#include "ide/ide_service_impl.h"
#include "ide_project_support.h"
#include "test_paths.h"

namespace voxc {
namespace {

using Project = test::IDEProject;
using test::readText;

// The cursor goes to the start of the marker's first occurrence in the project's text, so a marker
// has to be long enough to meet the intended declaration first.
CodeActionResult generate(Project& project, const std::string& marker) {
    CodeActionResult result;
    project.service->generateEvent(project.at(marker), result);
    return result;
}

// Inserts an edit's text at its (line, column) in a text written with "\n" line breaks.
std::string insert(const std::string& text, const TextEdit& edit) {
    // A byte offset, moved past one line break for each line above the target. The line has to
    // exist: when no break is found, npos + 1 wraps to 0 and the count starts again at the top.
    size_t at = 0;
    for (uint32_t line = 0; line < edit.range.start.line; ++line) at = text.find('\n', at) + 1;
    // Columns count code points, so each step passes a lead byte and then its continuation bytes
    // (10xxxxxx). In "类 空窗 : 窗口", column 9 is byte 19 of the line.
    for (uint32_t column = 0; column < edit.range.start.column; ++column) {
        ++at;
        while (at < text.size() && (uint8_t(text[at]) & 0xC0) == 0x80) ++at;
    }
    return text.substr(0, at) + edit.newText + text.substr(at);
}

// Leaves out the third field of Position, so a comparison rests on line and column alone.
std::pair<uint32_t, uint32_t> lineColumn(const Position& p) { return {p.line, p.column}; }

std::vector<std::string> titles(const CodeActionResult& result) {
    std::vector<std::string> out;
    for (const auto& a : result.actions) out.push_back(a.title);
    return out;
}

// Every action inserts a handler that compiles without a new diagnostic.
void expectCleanRoundTrips(Project& project, const CodeActionResult& result) {
    // The baseline is measured and not assumed to be zero, since a source may have diagnostics of
    // its own.
    const size_t before = project.diagnosticsOf(project.text);
    for (const auto& action : result.actions) {
        SCOPED_TRACE(action.title);
        ASSERT_EQ(action.edits.size(), 1u);
        // An empty range means that nothing is replaced; insert() relies on this, as it reads the
        // start only.
        EXPECT_EQ(lineColumn(action.edits[0].range.start), lineColumn(action.edits[0].range.end));
        std::string edited = insert(project.text, action.edits[0]);
        EXPECT_EQ(project.diagnosticsOf(edited), before) << edited;
    }
    // The loop leaves the last edited text in the service. Without this call, a later generate()
    // would place its cursor by project.text but ask about another text.
    project.diagnosticsOf(project.text);
}

TEST(GenerateEvent, OffersTheEventsAVariableDoesNotHandleYet) {
    Project project(readText(std::filesystem::path(VOXC_FIXTURES_DIR) / "events_button.vx"));
    auto ok = generate(project, "变量 确定按钮");
    // The two buttons get one title each, and different ones: the list depends on the handlers of
    // the variable asked about.
    EXPECT_EQ(titles(ok), (std::vector<std::string>{"事件 标题被改变(旧标题: 文本, 新标题: 文本)"}));
    expectCleanRoundTrips(project, ok);
    auto cancel = generate(project, "变量 取消按钮");
    EXPECT_EQ(titles(cancel), (std::vector<std::string>{"事件 被单击()"}));
    expectCleanRoundTrips(project, cancel);
    ASSERT_EQ(cancel.actions.size(), 1u);
    EXPECT_EQ(cancel.actions[0].edits[0].newText, "\n\t事件 取消按钮 : 被单击()\n\t\t\n\t结束 事件");
    // After the last member of the window class: the "结束 事件" of its last handler.
    const std::string lastEnd = "\t结束 事件";
    // rfind gives a byte offset, and positionOf turns it into a line and a column in code points,
    // the units of the edit.
    EXPECT_EQ(lineColumn(cancel.actions[0].edits[0].range.start),
              lineColumn(project.positionOf(project.text.rfind(lastEnd) + lastEnd.size())));
}

TEST(GenerateEvent, DefaultReturnsFollowTheEventsReturnType) {
    Project project(
        "包名 测试.信号\n"
        "类 信号源\n"
        "\t定义事件 甲()\n\t定义事件 乙() : 整数\n\t定义事件 丙() : 逻辑型\n\t定义事件 丁() : 字符\n"
        "\t定义事件 戊() : 文本\n\t定义事件 己() : 小数\n\t定义事件 庚() : 长整数\n\t定义事件 辛() : 字节\n"
        "\t定义事件 壬() : 单精度小数\n\t定义事件 癸() : 信号源\n\t定义事件 子() : 整数[]\n"
        "结束 类\n"
        "类 窗 : 窗口\n\t变量 源 : 信号源\n结束 类\n");
    auto result = generate(project, "变量 源");
    // Stands in the order of the declarations, as the loop compares by index. The second text is
    // the body line: for 甲, which returns nothing, it is empty and leaves two tabs, while 字节 needs
    // a conversion after its 0.
    const std::pair<const char*, const char*> expected[] = {
        {"甲()", ""},
        {"乙(): 整数", "返回 0"},
        {"丙(): 逻辑型", "返回 假"},
        {"丁(): 字符", "返回 '0'"},
        {"戊(): 文本", "返回 \"\""},
        {"己(): 小数", "返回 0"},
        {"庚(): 长整数", "返回 0"},
        {"辛(): 字节", "返回 0 为 字节"},
        {"壬(): 单精度小数", "返回 0"},
        {"癸(): 信号源", "返回 空"},
        {"子(): 整数[]", "返回 空"},
    };
    // Stops the test on a wrong count, so the index below stays valid for both lists.
    ASSERT_EQ(result.actions.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(result.actions[i].title, std::string("事件 ") + expected[i].first);
        EXPECT_EQ(result.actions[i].edits[0].newText,
                  std::string("\n\t事件 源 : ") + expected[i].first + "\n\t\t" + expected[i].second + "\n\t结束 事件");
    }
    expectCleanRoundTrips(project, result);
}

TEST(GenerateEvent, AClassOffersItsOverridableMethodsAfterItsHeader) {
    Project project("包名 测试.信号\n类 空窗 : 窗口\n结束 类\n");
    // The library marks these with annotations; mark them by hand where annotations are not processed.
    auto symbols = SymbolTable::instance(project.service->getContext());
    // The symbol comes from the table of the service's own context, so flags changed here are what
    // the next request reads, without compiling the library again.
    auto page = symbols->findClassByFullName(std::string_view("岚枢.网页.网页"));
    ASSERT_TRUE(page && page->members);
    std::shared_ptr<MethodSymbol> created;
    for (const auto& s : page->members->symbols())
        if (s->nameText() == "创建完毕") created = symbolAs<MethodSymbol>(s);
    ASSERT_TRUE(created);
    created->flags |= FLAG_VIRTUAL_METHOD | FLAG_VIRTUAL_EVENT;

    auto result = generate(project, "类 空窗");
    ASSERT_EQ(titles(result), (std::vector<std::string>{"事件 创建完毕()"}));
    EXPECT_EQ(lineColumn(result.actions[0].edits[0].range.start), (std::pair<uint32_t, uint32_t>{1, 9}))
        << "after the superclass clause";
    EXPECT_EQ(result.actions[0].edits[0].newText, "\n\t事件 本对象 : 创建完毕()\n\t\t\n\t结束 事件");
    expectCleanRoundTrips(project, result);

    // With the event flag gone and the method flag kept, the same symbol is offered as a method,
    // under an annotation line and without the 本对象 prefix.
    created->flags = (created->flags & ~FLAG_VIRTUAL_EVENT) | FLAG_VIRTUAL_METHOD;
    auto overriding = generate(project, "类 空窗");
    ASSERT_EQ(titles(overriding), (std::vector<std::string>{"方法 创建完毕()"}));
    EXPECT_EQ(overriding.actions[0].edits[0].newText, "\n\t@虚拟方法\n\t方法 创建完毕()\n\t\t\n\t结束 方法");
}

TEST(GenerateEvent, NothingOutsideAClass) {
    Project project("包名 测试.信号\n\n类 甲\n结束 类\n");
    EXPECT_TRUE(generate(project, "包名").actions.empty());
}

}  // namespace
}  // namespace voxc
