/*
 * Sends sources through the service's format request, applies the returned edits to the same text
 * and compares the result with the expected layout. The table of constructs and the sample files
 * also go through the whole-text formatter and through a second request, which must return no
 * edits. The tests need no compiled project, except the last, where the indentation depends on
 * properties of the called methods' symbols.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "code/symbol_table.h"
#include "diag/messages.h"
#include "ide/formatting.h"
#include "ide/ide_service_impl.h"
#include "ide/static_functions.h"
#include "parse/parser.h"
#include "util/context.h"
#include "util/options.h"
#include "util/source.h"
#include "ide_project_support.h"
#include "test_paths.h"

namespace voxc {
namespace {

using test::applyEdits;

// The edits of one format request over `text`, as the editor gets them.
std::vector<TextEdit> formatEdits(const std::string& text) {
    // Each call builds its own options, context and service, so no document or symbol from an
    // earlier text can affect the edits.
    auto options = std::make_shared<Options>();
    options->ideMode = true;
    auto service = std::make_shared<IDEServiceImpl>(Context::create(options));
    Uri uri = Uri::fromString("file:///工程/甲.vx");
    // The document has to be registered under the URI first; a format request for an unknown URI
    // returns no edits.
    service->didCreateSource(uri, text);
    FormattingResult result;
    service->format(uri, result);
    return result.edits;
}

// The ranges of the edits refer to the unformatted text, so they are applied to the very string
// they were computed from.
std::string formatted(const std::string& text) { return applyEdits(text, formatEdits(text)); }

TEST(Format, KeepsFourSpacesAtLevelOneAndTurnsTwoIntoATab) {
    const std::string text = "类 甲\n    变量 a = 1\n  变量 b = 2\n结束 类\n";
    auto edits = formatEdits(text);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].range, (Range{{2, 0, 0}, {2, 2, 0}}));
    EXPECT_EQ(edits[0].newText, "\t");
    // Wraps the same edits to check their JSON form, which writes line and column but not the
    // third field of a position.
    FormattingResult result{edits};
    EXPECT_EQ(result.toJson(),
              R"({"edits":[{"newText":"\t","range":{"end":{"column":2,"line":2},"start":{"column":0,"line":2}}}]})");
}

TEST(Format, ReindentsEachConstructAtItsLevel) {
    struct Case {
        const char* name;
        std::string input, expected;
    };
    // 否则 takes its level from the construct it belongs to: under 如果 it stands at two tabs with the
    // 如果 itself, under 假如 at three tabs with 是, one level below the 假如. The statements of each
    // branch stand one level deeper than its head. Lines of a long string or of a @code block keep
    // the indentation they have in the input.
    const Case cases[] = {
        {"statements, if chain, switch, loops and the closers",
         "类 甲\n方法 乙(x : 整数)\n变量 y = 1\n如果 x > 1 则\ny = 2\n否则 x < 0\n   y = 3\n否则\ny = 4\n  结束 如果\n"
         "假如 x\n是 1\ny = 5\n否则\ny = 6\n结束 假如\n循环(i, 1, 10)\ny = i\n结束 循环\n  结束 方法\n"
         "事件 按钮1：被单击()\n   结束 事件\n  结束 类\n",
         "类 甲\n\t方法 乙(x : 整数)\n\t\t变量 y = 1\n\t\t如果 x > 1 则\n\t\t\ty = 2\n\t\t否则 x < 0\n\t\t\ty = 3\n"
         "\t\t否则\n\t\t\ty = 4\n\t\t结束 如果\n\t\t假如 x\n\t\t\t是 1\n\t\t\t\ty = 5\n\t\t\t否则\n\t\t\t\ty = 6\n"
         "\t\t结束 假如\n\t\t循环(i, 1, 10)\n\t\t\ty = i\n\t\t结束 循环\n\t结束 方法\n\t事件 按钮1：被单击()\n\t结束 "
         "事件\n结束 类\n"},
        {"a closer on the line of the last statement gets a line of its own",
         "类 甲\n\t方法 乙()\n\t\t乙() 结束 方法\n结束 类\n", "类 甲\n\t方法 乙()\n\t\t乙()\n\t结束 方法\n结束 类\n"},
        {"continuation lines stand with their statement; argument gaps become \", \"",
         "类 甲\n\t方法 乙()\n\t\t变量 a = 丙.\n丁(1,2 ,  3, /*注*/ 4)\n\t\t丙\n.丁(1)\n\t结束 方法\n结束 类\n",
         "类 甲\n\t方法 乙()\n\t\t变量 a = 丙.\n\t\t丁(1, 2, 3, /*注*/ 4)\n\t\t丙\n\t\t.丁(1)\n\t结束 方法\n结束 "
         "类\n"},
        {"annotations, comments and embedded code stand with the declaration or statement they belong to",
         "类 甲\n// 说明\n@静态\n@输出名(\"b\")\n方法 乙()\ncode a();\n@code\n  原样\n@end\n结束 方法\n结束 类\n",
         "类 甲\n\t// 说明\n\t@静态\n\t@输出名(\"b\")\n\t方法 乙()\n\t\tcode a();\n\t\t@code\n  原样\n@end\n\t结束 "
         "方法\n"
         "结束 类\n"},
        {"lines inside a long string are content", "类 甲\n  变量 s = [[\n  保留\n]]\n结束 类\n",
         "类 甲\n\t变量 s = [[\n  保留\n]]\n结束 类\n"},
        {"a method with an expression body has no closer to indent",
         "类 甲\n  方法 乙() : 整数 =\n1 + 2\n  方法 丙()\n结束 方法\n结束 类\n",
         "类 甲\n\t方法 乙() : 整数 =\n\t1 + 2\n\t方法 丙()\n\t结束 方法\n结束 类\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison is exact, so a lost or added line break fails a case just as a wrong tab
        // does.
        EXPECT_EQ(formatted(c.input), c.expected);
        EXPECT_EQ(formatEdits(c.expected).size(), 0u) << "the formatted text is stable";
        EXPECT_EQ(IDEStaticFunctions::formatText(c.expected), c.expected) << "the whole-text formatter agrees";
    }
}

TEST(Format, BrokenTextNeverThrowsAndEditsStayInsideTheDocument) {
    const std::string texts[] = {
        "结束 类\n结束 方法\n  变量 a\n",     "类\n  方法 (\n如果 则\n 否则\n", "  类 甲\n\t\t方法 乙()\n  结束\n", "",
        "事件 ：(\n  结束 事件\n结束 事件\n",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        std::vector<TextEdit> edits;
        // The assignment stands inside the macro, so the edits are there for the checks below and
        // an exception fails this text.
        ASSERT_NO_THROW(edits = formatEdits(text));
        size_t lines = Document(text).lines().size();
        // The empty text has no lines, so for it this check fails on any edit at all.
        for (const auto& e : edits) EXPECT_LT(e.range.start.line, lines);
        applyEdits(text, edits);
    }
}

TEST(Format, MissingDocumentGivesNoEdits) {
    auto service = std::make_shared<IDEServiceImpl>(Context::create(std::make_shared<Options>()));
    // Capturing starts before the request and ends before the first expectation, so the log holds
    // what the request printed and no test output.
    testing::internal::CaptureStdout();
    FormattingResult result;
    service->format(Uri::fromString("file:///无.vx"), result);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(result.edits.empty());
    EXPECT_NE(log.find("IDEWorkspace::getDocument, document == nullptr : file:///无.vx"), std::string::npos) << log;
    EXPECT_EQ(log.find("recompile"), std::string::npos) << "nothing is compiled for it: " << log;
}

std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps the line breaks as they are in the file, which matters because whole texts
    // are compared.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The samples with every line's indentation taken away: one request puts back what the whole-text
// formatter writes (one rule for both), and a second one finds nothing to do.
TEST(Format, FormattingTwiceIsFormattingOnceAndAgreesWithTheWholeTextFormatter) {
    for (const auto& entry : std::filesystem::directory_iterator(VOXC_FIXTURES_DIR)) {
        if (entry.path().extension() != ".vx") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string original = readFile(entry.path());
        std::string flat;
        // There is no step in the loop head: begin moves to the end of the piece just handled, at
        // the bottom of the body.
        for (size_t begin = 0; begin < original.size();) {
            size_t end = original.find('\n', begin);
            // A piece includes its line break, so joining the pieces loses none. The last line may
            // lack one and then ends at the end of the text.
            end = end == std::string::npos ? original.size() : end + 1;
            std::string line = original.substr(begin, end - begin);
            // In "\t\n" the first character that is no blank is the line break, so "\n" remains.
            // If a last line holds only blanks, the search gives npos; min cuts it to the length,
            // and substr returns an empty string where npos would make it throw.
            flat += line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
            begin = end;
        }
        const std::string once = formatted(flat);
        EXPECT_EQ(formatEdits(once).size(), 0u) << once;
        // The expected text comes from the flattened input and not from the original, because
        // lines inside long strings or embedded code would have lost their blanks too.
        EXPECT_EQ(once, IDEStaticFunctions::formatText(flat));
        // The sample with its own indentation must settle after one request as well, not just the
        // flattened one.
        EXPECT_EQ(formatEdits(formatted(original)).size(), 0u);
    }
}

}  // namespace
}  // namespace voxc

namespace voxc {
namespace {

// A call to a "start" method keeps its own level and puts the following lines one deeper. A
// "middle" call steps back for its own line and opens the level again, and an "end" call closes
// it: the body lines stand at 2, 3, 2, 3, 2 and 2 tabs.
TEST(Format, EmbeddedCodeBlockCallsOpenAndCloseALevel) {
    const std::pair<std::string, std::string> pen = {
        "画笔.vx",
        "包名 测试.绘\n类 画笔\n\t方法 开始绘制() = ...\n\t方法 结束绘制() = ...\n\t方法 换色() = ...\n"
        "\t方法 画线() = ...\n结束 类\n"};
    const std::string text =
        "包名 测试.绘\n类 图\n\t变量 笔 : 画笔\n\t方法 画()\n笔.开始绘制()\n笔.画线()\n笔.换色()\n笔.画线()\n"
        "笔.结束绘制()\n笔.画线()\n\t结束 方法\n结束 类\n";
    // 画笔 is a file of its own, which is not compiled again, so properties set on its symbols by
    // hand are still there when the request runs.
    test::IDEProject project(text, {pen});
    // What the embedded-code annotation records on the methods ("@嵌入式代码(语句块类型 = …)").
    auto context = project.service->getContext();
    auto names = NameTable::instance(context);
    auto cls = SymbolTable::instance(context)->findClassByFullName(std::string_view("测试.绘.画笔"));
    ASSERT_TRUE(cls && cls->members);
    for (const auto& s : cls->members->symbols()) {
        // Has to happen after compiling, when the symbols exist, and before format, which reads
        // the block type through them.
        if (s->nameText() == "开始绘制") s->setProperty(names->blockType, "start");
        if (s->nameText() == "结束绘制") s->setProperty(names->blockType, "end");
        if (s->nameText() == "换色") s->setProperty(names->blockType, "middle");
    }
    FormattingResult result;
    project.service->format(project.uri, result);
    EXPECT_EQ(applyEdits(text, result.edits),
              "包名 测试.绘\n类 图\n\t变量 笔 : 画笔\n\t方法 画()\n\t\t笔.开始绘制()\n\t\t\t笔.画线()\n\t\t笔.换色()\n"
              "\t\t\t笔.画线()\n\t\t笔.结束绘制()\n\t\t笔.画线()\n\t结束 方法\n结束 类\n");
}

}  // namespace
}  // namespace voxc
