/*
 * Compiles one sample class and puts the cursor into it by a marker text and a number of code
 * points. Hover requests are compared with the complete markdown of a symbol, signature requests
 * with the signature and the parameter under the cursor. Both sets of tests read the same sample,
 * so a change to it can move the cursors of either.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ide/ide_hover_provider.h"
#include "ide/ide_service_impl.h"
#include "ide_project_support.h"

namespace voxc {
namespace {

using Project = test::IDEProject;

const char* kCounter =
    "包名 测试.悬停\n"
    "\n"
    "// 计数用的类\n"
    "@禁止继承\n"
    "@禁止创建对象\n"
    "@输出名(\"Counter\")\n"
    "类 计数器\n"
    "\t/* 当前的值 */\n"
    "\t变量 当前值 : 整数 = 0\n"
    "\t常量 上限 : 整数 = 10\n"
    "\t@隐藏\n"
    "\t@静态\n"
    "\t变量 总数 : 整数 = 0\n"
    "\t@未知注解\n"
    "\t变量 名单 : 文本[]\n"
    "\n"
    "\t//*/\n"
    "\t方法 增加(步长 : 整数, 次数 : 整数)\n"
    "\t\t当前值 = 当前值 + 步长 * 次数\n"
    "\t结束 方法\n"
    "\n"
    "\t方法 取值() : 整数\n"
    "\t\t返回 当前值\n"
    "\t结束 方法\n"
    "\n"
    "\t属性读 读数() : 整数\n"
    "\t\t返回 当前值\n"
    "\t结束 属性\n"
    "\n"
    "\t属性写 读数(新值 : 整数)\n"
    "\t\t当前值 = 新值\n"
    "\t结束 属性\n"
    "\n"
    "\t定义事件 变了(旧值 : 整数)\n"
    "\n"
    "\t// <img src=x onerror=alert(1)> **粗** [链](javascript:x) `码` &amp; a_b\n"
    "\t方法 说明(x_1 : 文本) : 文本\n"
    "\t\t返回 x_1\n"
    "\t结束 方法\n"
    "\n"
    "\t方法 加一(数 : 整数) : 整数\n"
    "\t\t返回 数 + 1\n"
    "\t结束 方法\n"
    "\n"
    "\t方法 使用()\n"
    "\t\t增加(取值(), 2)\n"
    "\t\t增加(7, 加一(5))\n"
    "\t\t说明(\"\")\n"
    "\t\t增加(1, 2, 3)\n"
    "\t结束 方法\n"
    "结束 类\n";

MarkupContent hoverAt(Project& project, const std::string& marker, uint32_t step = 0) {
    CursorParams params = project.at(marker);
    // The step moves the column only, so the cursor stays on the line where the marker begins.
    params.position.column += step;
    MarkupContent result;
    project.service->hover(params, result);
    return result;
}

TEST(Hover, DescribesEachKindOfSymbol) {
    Project project(kCounter);
    // The step leads over the keyword and the blank to the name: 3 for "变量 当前值", 2 for "类 计数器",
    // and 1 over the "@" of an annotation. The expected texts also fix what is left out: 公开 gives
    // way to 隐藏, @输出名 and the unknown annotation are not among the attributes, and a constant's
    // value is not shown.
    const struct {
        const char* marker;
        uint32_t step;  // code points from the marker's start to the cursor
        std::string text;
    } cases[] = {
        {"@禁止继承", 1, "**注解属性**\n```vexorin\n@禁止继承\n无参数\n```"},
        {"@输出名", 1, "**注解属性**\n```vexorin\n@输出名\n**参数**\n`参数`: 文本\n```"},
        {"类 计数器", 2, "**类**\n`类名`: 计数器\n`属性`: `公开`|`禁止继承`|`禁止创建对象`\n`备注`: 计数用的类"},
        {"变量 当前值", 3, "**变量**\n`名称`: 当前值\n`属性`: `公开`\n`类型`: 整数\n`备注`: 当前的值 "},
        {"常量 上限", 3, "**常量**\n`名称`: 上限\n`属性`: `公开`\n`类型`: 整数"},
        {"变量 总数", 3, "**变量**\n`名称`: 总数\n`属性`: `隐藏`|`静态`\n`类型`: 整数"},
        {"变量 名单", 3, "**变量**\n`名称`: 名单\n`属性`: `公开`\n`类型`: 文本\\[\\]"},
        {"方法 增加", 3,
         "**方法**\n`名称`: 增加\n`属性`: `公开`\n```vexorin\n方法 增加(步长: 整数, 次数: 整数)\n```\n`备注`:"},
        {"方法 取值", 3, "**方法**\n`名称`: 取值\n`属性`: `公开`\n```vexorin\n方法 取值(): 整数\n```"},
        {"属性读 读数", 4, "**属性读**\n`名称`: 读数\n`属性`: `公开`\n```vexorin\n属性读 读数(): 整数\n```"},
        {"属性写 读数", 4, "**属性写**\n`名称`: 读数\n`属性`: `公开`\n```vexorin\n属性写 读数(新值: 整数)\n```"},
        {"定义事件 变了", 5, "**定义事件**\n`名称`: 变了\n`属性`: `公开`\n```vexorin\n定义事件 变了(旧值: 整数)\n```"},
        // A use finds the same text as the declaration.
        {"增加(取值", 0,
         "**方法**\n`名称`: 增加\n`属性`: `公开`\n```vexorin\n方法 增加(步长: 整数, 次数: 整数)\n```\n`备注`:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        MarkupContent result = hoverAt(project, c.marker, c.step);
        // The kind is checked apart from the text, because a result can be markdown and still have
        // no text.
        EXPECT_EQ(result.kind, MarkupKind::MARKDOWN);
        EXPECT_EQ(result.text, c.text);
    }
}

// Project text outside the code block is escaped, so a comment or a name never turns into markup or
// HTML; inside the code block it stays as written.
TEST(Hover, EscapesProjectTextOutsideTheCodeBlock) {
    Project project(kCounter);
    MarkupContent result = hoverAt(project, "方法 说明", 3);
    // The parameter x_1 stays as written inside the code block, while a_b in the remark gets a
    // backslash. Single characters such as "=", ";" and ":" are escaped too, not just complete
    // tags or links.
    EXPECT_EQ(result.text,
              "**方法**\n`名称`: 说明\n`属性`: `公开`\n```vexorin\n方法 说明(x_1: 文本): 文本\n```\n"
              "`备注`: \\<img src\\=x onerror\\=alert\\(1\\)\\> \\*\\*粗\\*\\* \\[链\\]\\(javascript\\:x\\) "
              "\\`码\\` \\&amp\\; a\\_b");
    // The name of a variable stands outside any code block, so here the same underscore is
    // escaped.
    EXPECT_EQ(hoverAt(project, "x_1 :").text, "**变量**\n`名称`: x\\_1\n`属性`: `公开`\n`类型`: 文本");
    // Digits and line breaks pass unchanged, so "1." becomes "1\.". The last input character is
    // one backslash and comes back as two.
    EXPECT_EQ(escapeMarkdown("# 标题\n---\n1. 项\n\\"), "\\# 标题\n\\-\\-\\-\n1\\. 项\n\\\\");
}

TEST(Hover, NothingToDescribe) {
    Project project(kCounter);
    // A keyword: the cursor finds no tree, so the kind is not set either.
    MarkupContent keyword = hoverAt(project, "结束 类");
    EXPECT_EQ(keyword.kind, MarkupKind::PLAIN_TEXT);
    EXPECT_EQ(keyword.text, "");
    // A literal is found but stands for no symbol.
    MarkupContent literal = hoverAt(project, "10");
    EXPECT_EQ(literal.kind, MarkupKind::MARKDOWN);
    EXPECT_EQ(literal.text, "");
    // The kind is written as a number, 1 for markdown, and the empty text is still present as a
    // field.
    EXPECT_EQ(literal.toJson(), R"({"kind":1,"text":""})");
    // An annotation no processor is registered for.
    EXPECT_EQ(hoverAt(project, "@未知注解", 1).text, "");

    // A URI without a document.
    CursorParams elsewhere = project.at("类 计数器");
    // Only the URI changes. The position is valid in the sample, so the empty answer comes from
    // the missing document.
    elsewhere.uri = Uri::fromString("file:///无此文件.vx");
    MarkupContent missing;
    project.service->hover(elsewhere, missing);
    EXPECT_EQ(missing.text, "");
}

SignatureHelpResult signatureAt(Project& project, const std::string& marker, uint32_t step) {
    SignatureHelpParams params;
    // at() returns the base type, so only that part is assigned; the fields SignatureHelpParams
    // may add keep their defaults.
    static_cast<CursorParams&>(params) = project.at(marker);
    params.position.column += step;
    SignatureHelpResult result;
    project.service->signatureHelp(params, result);
    return result;
}

TEST(SignatureHelp, FollowsTheArgumentUnderTheCursor) {
    Project project(kCounter);
    const std::string adding = "增加(步长: 整数, 次数: 整数)";
    // In "增加(7, 加一(5))" step 3 is the 7, step 6 the start of 加一 and step 9 the 5, so the innermost
    // call around the cursor decides. It decides even with nothing to show: on 取值() the result is
    // empty and does not fall back to 增加.
    const struct {
        const char* marker;
        uint32_t step;
        std::string signature, active;
    } cases[] = {
        {"增加(7, 加一(5))", 3, adding, "步长: 整数"},                // the first argument
        {"增加(取值(), 2)", 9, adding, "次数: 整数"},                 // the second argument
        {"增加(7, 加一(5))", 9, "加一(数: 整数): 整数", "数: 整数"},  // inside a nested call
        {"增加(7, 加一(5))", 6, "加一(数: 整数): 整数", "数: 整数"},  // on the nested callee
        {"增加(取值(), 2)", 3, "", ""},                               // a nested call without parameters
        {"说明(\"\")", 3, "说明(x_1: 文本): 文本", "x_1: 文本"},
        {"增加(1, 2, 3)", 9, "", ""},           // one argument too many
        {"当前值 = 当前值 + 步长", 2, "", ""},  // no call at all
    };
    for (const auto& c : cases) {
        // The step is part of the trace because several rows share a marker.
        SCOPED_TRACE(std::string(c.marker) + " +" + std::to_string(c.step));
        SignatureHelpResult result = signatureAt(project, c.marker, c.step);
        EXPECT_EQ(result.signature, c.signature);
        EXPECT_EQ(result.activeParameter, c.active);
    }
    // The call with three arguments still gives help at step 6, on its second argument; only the
    // third, at step 9, has no parameter to show.
    EXPECT_EQ(signatureAt(project, "增加(1, 2, 3)", 6).toJson(),
              R"({"activeParameter":"次数: 整数","signature":")" + adding + R"("})");
}

}  // namespace
}  // namespace voxc
