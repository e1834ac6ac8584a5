/*
 * Asks the IDE service for completions at chosen places of one sample program and compares the
 * items offered. A cursor is given as a piece of the program's text, which is searched for and
 * turned into a position, so most cases need no line numbers. The items are then flattened to
 * strings for a table of contexts, while separate tests check the annotation list, the exact
 * ranges that edits replace, and requests after an edit or for an unknown file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotate/annotation_manager.h"
#include "ide/ide_service_impl.h"
#include "ide_project_support.h"

namespace voxc {
namespace {

using Project = test::IDEProject;

// One project for every context: a class with static members, a class with private and public
// members of every form, and a class that reaches the second from outside.
const char* const kSource =
    "包名 示例.补全\n"
    "\n"
    "类 工具\n"
    "\t@静态\n"
    "\t方法 求和(甲 : 整数, 乙 : 整数) : 整数\n"
    "\t\t秘方\n"
    "\t\t返回 甲 + 乙\n"
    "\t结束 方法\n"
    "\n"
    "\t方法 说明()\n"
    "\t结束 方法\n"
    "\n"
    "\t@静态\n"
    "\t@隐藏\n"
    "\t方法 秘方()\n"
    "\t结束 方法\n"
    "\n"
    "\t@静态\n"
    "\t变量 次数 : 整数 = 0\n"
    "结束 类\n"
    "\n"
    "类 账户\n"
    "\t@隐藏\n"
    "\t变量 存款 : 小数 = 0.0\n"
    "\t变量 流水 : 整数[]\n"
    "\n"
    "\t定义事件 存款变动(旧值 : 小数, 新值 : 小数)\n"
    "\n"
    "\t属性写 存款额(值 : 小数)\n"
    "\t\t存款 = 值\n"
    "\t结束 属性\n"
    "\n"
    "\t属性读 存款额() : 小数\n"
    "\t\t返回 存款\n"
    "\t结束 属性\n"
    "\n"
    "\t方法 存入(金额 : 小数)\n"
    "\t\t变量 本次金额 = 金额\n"
    "\t\t存款额 = 本次金额\n"
    "\t\t存入(金额)\n"
    "\t\t调试输出(流水.长度)\n"
    "\t\t存\n"
    "\t\tbl \n"
    "\t\t流水.\n"
    "\t结束 方法\n"
    "结束 类\n"
    "\n"
    "类 柜台\n"
    "\t变量 账 : 账户 = 创建 账户()\n"
    "\n"
    "\t方法 办理()\n"
    "\t\t账.存\n"
    "\t\t工具.求和(1, 2)\n"
    "\t\t工具.说明()\n"
    "\t\t次\n"
    "\t\t账.\n"
    "\t\t秘方\n"
    "\t结束 方法\n"
    "\n"
    "\t@静\n"
    "\t事件 账 : 存款变动(旧值 : 小数, 新值 : 小数)\n"
    "\t结束 事件\n"
    "\n"
    "\t事件 账 :\n"
    "\t结束 事件\n"
    "结束 类\n";

// The cursor right after the `n`-th occurrence (from 0) of `marker`, before its final line break if it
// has one.
CompletionParams after(const Project& project, const std::string& marker, int n = 0, const std::string& trigger = "") {
    size_t offset = project.text.find(marker);
    // Each search starts one byte after the previous hit. With "\t\t秘方\n", n = 0 gives the line in
    // 工具 and n = 1 the one in 柜台.
    for (int i = 0; i < n && offset != std::string::npos; ++i) offset = project.text.find(marker, offset + 1);
    // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns
    // a value.
    EXPECT_NE(offset, std::string::npos) << marker;
    CompletionParams params;
    params.uri = project.uri;
    // A line break in the marker pins the match to the end of a line without moving the cursor to
    // the next: "流水.\n" puts it right after the dot. Offsets here are bytes, and positionOf()
    // turns them into line and column.
    size_t end = offset + marker.size() - (marker.back() == '\n' ? 1 : 0);
    params.position = project.positionOf(end);
    params.triggerChar = trigger;
    return params;
}

CompletionResult complete(Project& project, const CompletionParams& params) {
    // A fresh result for each request, so no items carry over from an earlier one.
    CompletionResult result;
    project.service->complete(params, result);
    return result;
}

// "kind label -> text", the text being the inserted text or the one edit's new text.
std::vector<std::string> summary(const CompletionResult& result) {
    std::vector<std::string> out;
    for (const auto& item : result.items) {
        // The prefix "insert:" keeps the two ways of delivering text apart in the expectations. An
        // item without inserted text that has no edit, or more than one, also takes this branch
        // and shows up as a bare "insert:", so it can't pass for a single edit.
        std::string text = item.insertText.empty() && item.extraEdits.size() == 1 ? item.extraEdits[0].newText
                                                                                  : "insert:" + item.insertText;
        out.push_back(std::to_string(int(item.kind)) + " " + item.label + " | " + item.detail + " -> " + text);
    }
    return out;
}

// One row: where the cursor goes and what must be offered there. The expected items are compared
// as a whole vector, so their order counts as well as their content.
struct Case {
    const char* what;
    const char* marker;
    int occurrence;
    const char* trigger;
    std::vector<std::string> expected;
};

TEST(Completion, OffersWhatEachCursorContextAllows) {
    Project project(kSource);
    // The leading number is the item's kind. In these rows 0 goes with keywords, 2 with classes
    // and annotations, 3 with variables and fields, 4 with methods, 5 with property getters, 6
    // with setters and with the names in event headers, and 7 with events after a dot or in a
    // body. Matching goes by initial letters anywhere in the name, not by the typed character: 存
    // and 次 both begin with c, so both find 常量, and also 取时间戳, whose last character has that
    // initial.
    const std::vector<Case> cases = {
        {"locals of the method body, innermost scope first",
         "\t\t存入(金额",
         0,
         "",
         {"3 本次金额 | [局] 本次金额 : 小数 -> 本次金额", "3 金额 | [局] 金额 : 小数 -> 金额"}},
        {"initial letters find a keyword and a class",
         "\t\tbl",
         0,
         "",
         {"0 变量 |  关键字 : 变量 -> 变量", "2 遍历器 | 类型: 遍历器 -> 遍历器"}},
        {"an array's member after the dot is only its length", "流水.长度", 0, "", {"3 长度 | 长度 : 整数 -> 长度"}},
        {"right after the dot too", "流水.\n", 0, "", {"3 长度 | 长度 : 整数 -> 长度"}},
        // The next line's first word is read as the member, yet the cursor's line ends with the dot.
        {"right after an object's dot, every member it shows (the hidden one is its own class's)",
         "账.\n",
         0,
         ".",
         {"3 流水 | [成员] 流水 : 整数[] -> 流水", "7 存款变动 | 存款变动(旧值 : 小数, 新值 : 小数) -> 存款变动(",
          "6 存款额 | 存款额 : 小数 -> 存款额 = ", "5 存款额 | 存款额 : 小数 -> 存款额",
          "4 存入 | 存入(金额 : 小数) -> 存入("}},
        {"the left side of an assignment takes a setter without \" = \"",
         "\t\t存款额",
         0,
         "",
         {"6 存款额 | 存款额 : 小数 -> 存款额", "5 存款额 | 存款额 : 小数 -> 存款额"}},
        {"the callee of a call takes a method without \"(\"",
         "\t\t存入",
         0,
         "",
         {"4 存入 | 存入(金额 : 小数) -> 存入"}},
        {"locals, keywords, own members (private ones too), statics of every class, class names",
         "\t\t存\n",
         0,
         "",
         {"3 本次金额 | [局] 本次金额 : 小数 -> 本次金额", "0 常量 |  关键字 : 常量 -> 常量",
          "0 创建 |  关键字 : 创建 -> 创建", "0 退出循环 |  关键字 : 退出循环 -> 退出循环",
          "3 存款 | [成员] 存款 : 小数 -> 存款", "7 存款变动 | 存款变动(旧值 : 小数, 新值 : 小数) -> 存款变动(",
          "6 存款额 | 存款额 : 小数 -> 存款额 = ", "5 存款额 | 存款额 : 小数 -> 存款额",
          "4 存入 | 存入(金额 : 小数) -> 存入(",
          "4 创建单线程调度器 | 创建单线程调度器() : 异步调度器 -> 创建单线程调度器(",
          "4 调试输出 | 调试输出(内容 : 变体型) -> 调试输出(", "4 取时间戳 | 取时间戳() : 长整数 -> 取时间戳(",
          "3 次数 | [成员] 次数 : 整数 -> 次数", "2 长整数 | 类型: 长整数 -> 长整数",
          "2 单精度小数 | 类型: 单精度小数 -> 单精度小数", "2 窗口 | 类型: 窗口 -> 窗口"}},
        {"another class's private member is not offered",
         "账.存",
         0,
         "",
         {"7 存款变动 | 存款变动(旧值 : 小数, 新值 : 小数) -> 存款变动(", "6 存款额 | 存款额 : 小数 -> 存款额 = ",
          "5 存款额 | 存款额 : 小数 -> 存款额", "4 存入 | 存入(金额 : 小数) -> 存入("}},
        {"a class name as qualifier reaches static members",
         "工具.求和",
         0,
         "",
         {"4 求和 | 求和(甲 : 整数, 乙 : 整数) : 整数 -> 求和"}},
        {"and no others", "工具.说明", 0, "", {}},
        {"static members of other classes everywhere",
         "\t\t次\n",
         0,
         "",
         {"0 常量 |  关键字 : 常量 -> 常量", "0 创建 |  关键字 : 创建 -> 创建",
          "0 退出循环 |  关键字 : 退出循环 -> 退出循环",
          "4 创建单线程调度器 | 创建单线程调度器() : 异步调度器 -> 创建单线程调度器(",
          "4 调试输出 | 调试输出(内容 : 变体型) -> 调试输出(", "4 取时间戳 | 取时间戳() : 长整数 -> 取时间戳(",
          "3 次数 | [成员] 次数 : 整数 -> 次数", "2 长整数 | 类型: 长整数 -> 长整数",
          "2 单精度小数 | 类型: 单精度小数 -> 单精度小数", "2 窗口 | 类型: 窗口 -> 窗口"}},
        {"a private static member inside its class", "\t\t秘方\n", 0, "", {"4 秘方 | 秘方() -> 秘方("}},
        {"a private static member nowhere else", "\t\t秘方\n", 1, "", {}},
        {"an annotation's name", "\t@静态", 0, "", {"2 静态 | 注解属性 -> 静态"}},
        {"an event's name being typed",
         "事件 账 : 存款变动",
         0,
         "",
         {"6 存款变动 | 存款变动(旧值 : 小数, 新值 : 小数) -> 存款变动",
          "6 存款变动 | 存款变动(旧值 : 小数, 新值 : 小数) -> 存款变动(旧值 : 小数, 新值 : 小数)"}},
        {"after \":\" every event of the target, inserted",
         "事件 账 : 存款变动",
         0,
         ":",
         {"6 存款变动 | 存款变动(旧值 : 小数, 新值 : 小数) -> insert:存款变动",
          "6 存款变动 | 存款变动(旧值 : 小数, 新值 : 小数) -> insert:存款变动(旧值 : 小数, 新值 : 小数)"}},
        {"after \":\" of a header that names no event yet",
         "事件 账 :\n",
         0,
         ":",
         {"6 存款变动 | 存款变动(旧值 : 小数, 新值 : 小数) -> insert:存款变动",
          "6 存款变动 | 存款变动(旧值 : 小数, 新值 : 小数) -> insert:存款变动(旧值 : 小数, 新值 : 小数)"}},
        {"the name of a declaration is no place to complete", "方法 存入", 0, "", {}},
    };
    // All rows run against one project and service, so a request must not disturb the ones after
    // it. The trace names the row in a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = complete(project, after(project, c.marker, c.occurrence, c.trigger));
        EXPECT_EQ(summary(result), c.expected);
        for (const auto& item : result.items) {
            // These two fields don't appear in the summary, so they are checked here for every
            // item; an item whose text carries "(" or " = " still sorts by its plain label.
            EXPECT_EQ(item.sortKey, item.label);
            EXPECT_EQ(item.symbolName, item.label);
        }
    }
}

TEST(Completion, AtTriggerListsEveryAnnotationInRegistryOrder) {
    Project project(kSource);
    std::vector<std::string> registered;
    // The expected list is read from the registry itself, so a newly registered annotation needs
    // no change here, and its iteration order is the order the labels must have.
    for (const auto& [name, processor] : AnnotationManager::instance(project.service->getContext())->processors())
        registered.push_back(name->getString());
    // Guards the comparison at the end: with an empty registry, an empty result would pass.
    ASSERT_GT(registered.size(), 10u);
    // In the middle of a statement, where nothing would match "调试输出".
    auto result = complete(project, after(project, "调试输", 0, "@"));
    std::vector<std::string> labels;
    for (const auto& item : result.items) {
        labels.push_back(item.label);
        EXPECT_EQ(item.kind, CompletionItemKind::CLASS);
        EXPECT_EQ(item.detail, "注解属性");
        EXPECT_EQ(item.insertText, item.label);
        EXPECT_TRUE(item.extraEdits.empty());
    }
    EXPECT_EQ(labels, registered);
}

// The single edit's range as start line, start column, end line, end column. Without an edit the
// result is empty, so the caller's comparison fails instead of reading past the end of the list.
std::vector<uint32_t> range(const CompletionItem& item) {
    EXPECT_EQ(item.extraEdits.size(), 1u);
    if (item.extraEdits.empty()) return {};
    const Range& r = item.extraEdits[0].range;
    return {r.start.line, r.start.column, r.end.line, r.end.column};
}

TEST(Completion, EditsReplaceOnlyWhatWasTyped) {
    // In the ranges below, lines and columns count from 0, columns count characters rather than
    // bytes, and the end column is exclusive.
    Project project(kSource);
    // "\t\t存入(金额)": the identifier 金额.
    auto local = complete(project, after(project, "\t\t存入(金"));
    ASSERT_FALSE(local.items.empty());
    // Two tabs, 存入 and the bracket fill columns 0 to 4, so 金额 covers 5 and 6. The cursor stands
    // after 金, yet the whole identifier is replaced.
    EXPECT_EQ(range(local.items[0]), (std::vector<uint32_t>{39, 5, 39, 7}));
    // "\t\t调试输出(流水.长度)": the member name, the qualifier stays.
    auto length = complete(project, after(project, "流水.长"));
    ASSERT_EQ(length.items.size(), 1u);
    // 流水 and its dot end at column 9, so the edit starts at 10, at the member name.
    EXPECT_EQ(range(length.items[0]), (std::vector<uint32_t>{40, 10, 40, 12}));
    // "\t@静态": from the "@" to the end of the name.
    auto annotation = complete(project, after(project, "\t@静"));
    ASSERT_FALSE(annotation.items.empty());
    // After one tab, "@静态" covers columns 1 to 3; the edit takes in the "@" as well as the
    // character after the cursor.
    EXPECT_EQ(range(annotation.items[0]), (std::vector<uint32_t>{3, 1, 3, 4}));
}

TEST(Completion, FollowsTheEditedDocumentAndFailsQuietly) {
    Project project(kSource);
    // The request recompiles the document as it is now: a new local is offered at once.
    std::string edited = project.text;
    edited.replace(edited.find("\t\t存\n"), 4, "\t\t变量 存单 = 1\n\t\t存单\n");
    // The cursor helper searches project.text, so it has to hold the same text as the service, or
    // positions would be taken from the old document.
    project.text = edited;
    project.service->didChangeSource(project.uri, edited);
    auto result = complete(project, after(project, "\t\t存单\n"));
    ASSERT_FALSE(result.items.empty());
    // Locals come first, so the new one leads the list; its type 整数 is inferred from the initial
    // value 1.
    EXPECT_EQ(summary(result)[0], "3 存单 | [局] 存单 : 整数 -> 存单");

    CompletionParams missing = after(project, "\t\t存单\n");
    // The position stays valid and only the file is unknown, so the empty result is due to the
    // file alone.
    missing.uri = project.folder.uri("没有.vx");
    EXPECT_TRUE(complete(project, missing).items.empty());
    // A blank line holds no tree.
    EXPECT_TRUE(complete(project, after(project, "\t变量 流水 : 整数[]\n\n")).items.empty());
}

}  // namespace
}  // namespace voxc
