/*
 * Asks the IDE service what it would offer at a cursor and compares the kind of offer, the format
 * for the new text and the range to replace. Each test builds a project from the same program and
 * a class of constants, marks those constants static, and only then sends requests. A position is
 * found by a piece of the program's text, so edits to that text must keep the markers used in the
 * tests.
 */
#include <gtest/gtest.h>

#include "code/symbol_table.h"
#include "ide/ide_service_impl.h"
#include "ide/smart_enter.h"
#include "ide_project_support.h"

namespace voxc {
namespace {

using Project = test::IDEProject;

// A class of constants in a file of its own. The library's annotations are not processed in this
// build, so the test marks the constants static itself after the full compilation.
const std::pair<std::string, std::string> kColours = {
    "颜色.vx",
    "包名 测试.界面\n类 颜色\n\t@静态\n\t常量 红 : 整数 = 1\n\t@静态\n\t常量 绿 : 整数 = 2\n"
    "\t变量 普通 : 整数\n\t@静态\n\t方法 取()\n\t结束 方法\n结束 类\n"};

// Must run before the first request, which otherwise finds no static constants to offer. A failed
// ASSERT leaves only this function, not the calling test.
void markStatic(Project& project) {
    auto cls =
        SymbolTable::instance(project.service->getContext())->findClassByFullName(std::string_view("测试.界面.颜色"));
    ASSERT_TRUE(cls && cls->members);
    // The method 取 gets the flag too, yet the expected list names only 红 and 绿: being static is
    // not enough to be offered.
    for (const auto& s : cls->members->symbols())
        if (s->nameText() != "普通") s->flags |= FLAG_STATIC;
}

const char* kProgram =
    "包名 测试.界面\n"
    "@外部依赖库\n"
    "@外部源文件(\"a.js\", 参数 = \"b.js\")\n"
    "类 窗 : 窗口\n"
    "\t变量 开 : 逻辑型 = 真\n"
    "\t变量 关 : 逻辑型\n"
    "\t变量 色 : 颜色 = 颜色.红\n"
    "\t变量 数 : 整数 = 1\n"
    "\t方法 设色(c : 颜色)\n"
    "\t结束 方法\n"
    "\t方法 试()\n"
    "\t\t开 = 假\n"
    "\t\t设色(颜色.绿)\n"
    "\t\t设色()\n"
    "\t结束 方法\n"
    "结束 类\n";

// The result starts from its defaults, so fields that a request leaves alone compare equal to
// those of an empty result.
SmartEnterResult smartEnterAt(Project& project, CursorParams params) {
    SmartEnterResult result;
    project.service->smartEnter(params, result);
    return result;
}

TEST(SmartEnter, OffersSwitchesConstantsAndFilesWhereTheyFit) {
    Project project(kProgram, {kColours});
    markStatic(project);
    // The cursor and the range's ends count code points from the start of the marker.
    struct Case {
        const char* name;
        std::string marker;
        uint32_t cursor;
        SmartEnterKind kind;
        std::string replaceFormat;
        uint32_t from, to;
        bool isTrue = false;
    };
    // An equal from and to means insertion. 关 : 逻辑型 is seven code points long, so 7 to 7 appends
    // the value at its end. In 设色() the range 2 to 4 covers the parentheses, which is why the
    // format brings its own. For 参数 = "b.js" the range 5 to 11 takes in both quotes.
    const Case cases[] = {
        {"a 逻辑型 initialised with 真", "= 真", 2, SmartEnterKind::SWITCH, "%s", 2, 3, true},
        {"a 逻辑型 without a value", "关 : 逻辑型", 0, SmartEnterKind::SWITCH, " = %s", 7, 7},
        {"a class with static constants", "颜色.红", 0, SmartEnterKind::ENUMS, "%s", 0, 4},
        {"an assignment of a truth value", "开 = 假", 4, SmartEnterKind::SWITCH, "%s", 4, 5},
        {"the argument of a one-parameter method", "颜色.绿", 1, SmartEnterKind::ENUMS, "%s", 0, 4},
        {"a call without its argument", "设色()", 3, SmartEnterKind::ENUMS, "(%s)", 2, 4},
        {"a file annotation without parentheses", "@外部依赖库", 2, SmartEnterKind::FILE, "(\"%s\")", 6, 6},
        {"a plain file argument", "\"a.js\"", 1, SmartEnterKind::FILE, "%s", 0, 6},
        {"a named file argument", "参数 = \"b.js\"", 1, SmartEnterKind::FILE, "%s", 5, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CursorParams params = project.at(c.marker);
        // Copied before the cursor is moved, because the expected range counts from the start of
        // the marker and not from the cursor.
        const Position base = params.position;
        params.position.column += c.cursor;
        SmartEnterResult result = smartEnterAt(project, params);
        EXPECT_EQ(result.kind, c.kind) << result.toJson();
        EXPECT_EQ(result.replaceFormat, c.replaceFormat);
        EXPECT_EQ(result.isTrue, c.isTrue);
        Range expected{{base.line, base.column + c.from, 0}, {base.line, base.column + c.to, 0}};
        EXPECT_EQ(result.range, expected) << result.toJson();
        if (c.kind == SmartEnterKind::ENUMS) EXPECT_EQ(result.enums, (std::vector<std::string>{"颜色.红", "颜色.绿"}));
    }
}

TEST(SmartEnter, NothingWhereNoValueIsOffered) {
    Project project(kProgram, {kColours});
    markStatic(project);
    for (const char* marker : {"变量 数", "方法 试", "包名"}) {
        SCOPED_TRACE(marker);
        SmartEnterResult result = smartEnterAt(project, project.at(marker));
        EXPECT_EQ(result.kind, SmartEnterKind::UNDEFINED);
        // Comparing the whole JSON text also catches a field that was filled in although the kind
        // stayed UNDEFINED.
        EXPECT_EQ(result.toJson(), SmartEnterResult{}.toJson());
    }
}

}  // namespace
}  // namespace voxc
