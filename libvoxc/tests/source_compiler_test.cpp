// The source compiler: phase order, where it stops, and what each compilation counts.
#include <gtest/gtest.h>

#include "compiler/source_compiler.h"
#include "ide_test_support.h"
#include "tree/tree_table.h"

namespace voxc {
namespace {

const char* kGood = "类 甲\n\t变量 乙 : 整数\n结束 类\n";
const char* kBroken = "类 甲\n\t变量 : 整数\n结束 类\n";

struct Compiled {
    bool ok;
    std::string trace;
};

Compiled compile(SourceCompiler& compiler, const SourceList& sources) {
    testing::internal::CaptureStdout();
    bool ok = compiler.compileSources(sources);
    return {ok, testing::internal::GetCapturedStdout()};
}

TEST(SourceCompiler, SyntaxErrorStopsBeforeEnter) {
    test::TempProject project;
    SourceCompiler compiler(Context::create(nullptr));
    compiler.setDiagnosticHandler(std::make_shared<MockingDiagnosticHandler>());
    Compiled run = compile(compiler, {project.write("a.vx", kBroken)});
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.trace, "Trace: SourceCompiler::parseSources()\nTrace: SourceCompiler::parseSources() end\n");
}

TEST(SourceCompiler, CleanSourcesRunTheFrontPhasesInOrder) {
    test::TempProject project;
    SourceCompiler compiler(Context::create(nullptr));
    Compiled run = compile(compiler, test::withLibrary(project, {project.write("a.vx", kGood)}));
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.trace,
              "Trace: SourceCompiler::parseSources()\nTrace: SourceCompiler::parseSources() end\n"
              "Trace: SourceCompiler::enterSymbols()\nTrace: SourceCompiler::enterSymbols() end\n"
              "Trace: SourceCompiler::attributeTrees()\nTrace: SourceCompiler::attributeTrees() end\n");
}

TEST(SourceCompiler, LaterCallsParseEverySourceAndCountAfresh) {
    test::TempProject project;
    auto context = Context::create(nullptr);
    SourceCompiler compiler(context);
    auto handler = std::make_shared<MockingDiagnosticHandler>();
    compiler.setDiagnosticHandler(handler);
    auto library = test::withLibrary(project, {});
    EXPECT_FALSE(compile(compiler, test::withLibrary(project, {project.write("a.vx", kBroken)})).ok);

    // The file is fixed on disk and a second file comes: both are parsed, and the old error no longer
    // fails the compilation.
    project.write("a.vx", kGood);
    handler->diagnostics.clear();
    EXPECT_TRUE(compile(compiler, {project.write("b.vx", "类 乙\n\t变量 丙 : 整数\n结束 类\n")}).ok);
    EXPECT_TRUE(handler->diagnostics.empty());
    auto table = TreeTable::instance(context);
    EXPECT_EQ(table->units().size(), library.size() + 2);
    EXPECT_TRUE(table->unitOf(project.uri("a.vx")));
    EXPECT_TRUE(table->unitOf(project.uri("b.vx")));
}

TEST(SourceCompiler, TaskListenersAreKeptOnce) {
    struct Counting : TaskListener {
        int begun = 0;
        void onTaskBegin(TaskKind) override { ++begun; }
        void onTaskEnd(TaskKind) override {}
    };
    auto listener = std::make_shared<Counting>();
    TaskListenerSet set;
    set.add(listener);
    set.add(listener);
    set.add(nullptr);
    set.onTaskBegin(TaskKind::PARSE);
    EXPECT_EQ(listener->begun, 1);
    set.remove(listener);
    set.onTaskBegin(TaskKind::PARSE);
    EXPECT_EQ(listener->begun, 1);
}

}  // namespace
}  // namespace voxc
