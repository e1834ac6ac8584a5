/*
 * Compiles small projects from disk and checks which findings the entering of declarations gives
 * and how far the classes get. A helper writes the files and returns them as the list to compile,
 * a mocking handler collects the diagnostics, and these are mostly compared by key alone. The same
 * program also goes through the IDE service, where one file is linted repeatedly.
 */
#include <gtest/gtest.h>

#include "compiler/source_compiler.h"
#include "enter_support.h"
#include "ide_test_support.h"

namespace voxc {
namespace {

// The standard library and a program, written as files of a temp project.
SourceList writeProject(test::TempProject& dir, bool withStdlib, const std::string& program) {
    SourceList out;
    // Library files come before the program in the list; each is named by the part of its URI
    // after the last slash.
    if (withStdlib)
        for (auto& f : test::stdlibFiles())
            out.push_back(dir.write("基本库/" + f.uri.substr(f.uri.rfind('/') + 1), f.text));
    out.push_back(dir.write("src/仓库.vx", program));
    return out;
}

// 数量 is declared twice, with different types, which gives the one finding the tests expect; the
// type of 名单 comes from the library.
const char* kProgram =
    "包名 测试\n类 仓库\n\t变量 数量 : 整数\n\t变量 数量 : 文本\n\t变量 名单 : 列表<文本>\n结束 类\n";

std::vector<std::string> keys(const std::vector<Diagnostic>& ds) {
    std::vector<std::string> out;
    for (auto& d : ds) out.push_back(d.key);
    return out;
}

TEST(SourceCompiler, EntersEverySourceAndRecompilesTheSame) {
    test::TempProject dir;
    auto sources = writeProject(dir, true, kProgram);
    auto context = Context::create(std::make_shared<Options>());
    SourceCompiler compiler(context);
    auto handler = std::make_shared<MockingDiagnosticHandler>();
    compiler.setDiagnosticHandler(handler);
    EXPECT_FALSE(compiler.compileSources(sources));
    ASSERT_EQ(keys(handler->diagnostics), std::vector<std::string>{"enter.var.name.duplicate"});
    auto first = handler->diagnostics;
    handler->diagnostics.clear();
    // An empty list compiles the earlier sources again. The handler was cleared before, so
    // equality with the first run shows that no finding is lost or doubled.
    EXPECT_FALSE(compiler.compileSources({}));
    EXPECT_EQ(handler->diagnostics, first);
    auto cls = SymbolTable::instance(context)->findClassByFullName("测试.仓库");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->state, STATE_COMPLETED);
}

TEST(SourceCompiler, StopsAtTheMissingLibrary) {
    test::TempProject dir;
    auto context = Context::create(std::make_shared<Options>());
    SourceCompiler compiler(context);
    auto handler = std::make_shared<MockingDiagnosticHandler>();
    compiler.setDiagnosticHandler(handler);
    EXPECT_FALSE(
        compiler.compileSources(writeProject(dir, false, "包名 测试\n类 仓库\n\t变量 名单 : 列表<文本>\n结束 类\n")));
    // Every finding is about a basic type and none about 列表: the compiler stops before it enters
    // the program's class, as the state below confirms.
    ASSERT_EQ(handler->diagnostics.size(), 10u);
    for (auto& d : handler->diagnostics) EXPECT_EQ(d.key, "enter.basic-type.missed");
    EXPECT_EQ(SymbolTable::instance(context)->findClassByFullName("测试.仓库")->state, STATE_NOT_ENTERED);
}

// The IDE enters a changed file again in place of its earlier classes.
TEST(IDEService, LintingAFileTwiceReportsItsEnterFindingsOnce) {
    test::TempProject dir;
    auto service = test::ideService();
    service->compileSources(writeProject(dir, true, kProgram));
    auto uri = dir.uri("src/仓库.vx");
    // If the classes of the first round still counted in the second, the file's own declarations
    // could clash with them and add findings.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(keys(test::lintFile(*service, uri).diagnostics),
                  std::vector<std::string>{"enter.var.name.duplicate"});
    }
    auto cls = SymbolTable::instance(service->getContext())->findClassByFullName("测试.仓库");
    ASSERT_NE(cls, nullptr);
    EXPECT_GE(cls->state, STATE_COMPLETED);  // attribution moves it on to attributed
}

}  // namespace
}  // namespace voxc
