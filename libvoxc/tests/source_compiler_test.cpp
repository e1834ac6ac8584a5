// The source compiler: phase order with its trace lines, where it stops, what each compilation counts,
// the task events, the output folder and the designer build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "code/symbol_table.h"
#include "compiler/source_compiler.h"
#include "ide_test_support.h"
#include "tree/tree_table.h"
#include "util/name_table.h"

namespace voxc {
namespace {

namespace fs = std::filesystem;

const char* kGood = "类 甲\n\t变量 乙 : 整数\n结束 类\n";
// The name between 变量 and the colon is left out, which is a syntax error, so the build ends after
// parsing.
const char* kBroken = "类 甲\n\t变量 : 整数\n结束 类\n";

struct Compiled {
    bool ok;
    std::string trace;
};

// The capture encloses just the one call, so the trace holds what that compilation printed and
// nothing from the test. Google Test allows a single stdout capture at a time, so calls must not
// be nested in another one.
Compiled compile(SourceCompiler& compiler, const SourceList& sources) {
    testing::internal::CaptureStdout();
    bool ok = compiler.compileSources(sources);
    return {ok, testing::internal::GetCapturedStdout()};
}

// Takes a plain function pointer, so the lambdas in the case tables must capture nothing; null
// leaves the default options.
std::shared_ptr<Options> optionsWith(void (*configure)(Options&)) {
    auto options = std::make_shared<Options>();
    if (configure) configure(*options);
    return options;
}

std::string traceOf(std::initializer_list<const char*> steps) {
    std::string out;
    for (const char* step : steps) out += std::string("Trace: ") + step + "\n";
    return out;
}

// The type deduced here is std::initializer_list, which only refers to its elements. At namespace
// scope the array behind it lives as long as the program; a list made inside a function and
// returned would dangle.
const auto kFrontPhases = {"SourceCompiler::parseSources()",   "SourceCompiler::parseSources() end",
                           "SourceCompiler::enterSymbols()",   "SourceCompiler::enterSymbols() end",
                           "SourceCompiler::attributeTrees()", "SourceCompiler::attributeTrees() end"};

// Output analysis comes before the optimiser, and the designer step sits between attribution and
// that analysis. The last step prints no end line, so none is expected for it.
std::string fullTrace(bool optimise, bool designer) {
    std::string out = traceOf(kFrontPhases);
    if (designer) out += traceOf({"BuildProfileProvider::processForDesigner"});
    out += traceOf({"SourceCompiler::analyzeOutput()", "SourceCompiler::analyzeOutput() end"});
    if (optimise) out += traceOf({"SourceCompiler::optimizeTrees()", "SourceCompiler::optimizeTrees() end"});
    out += traceOf(
        {"SourceCompiler::lowerTrees()", "SourceCompiler::lowerTrees() end", "SourceCompiler::outputPlatformCode()"});
    return out;
}

TEST(SourceCompiler, TraceShowsThePhasesRunAndWhereABuildStops) {
    struct Case {
        const char* name;
        const char* text;
        void (*configure)(Options&);
        bool ok;
        std::string trace;
    };
    // The traces are compared as whole strings, so an extra, missing or reordered line fails a
    // case. The default options are expected to optimise: the second case sets nothing and still
    // has the optimiser's two lines.
    const Case cases[] = {
        {"syntax error: no enter line", kBroken, nullptr, false,
         traceOf({"SourceCompiler::parseSources()", "SourceCompiler::parseSources() end"})},
        {"a clean build runs every phase", kGood, nullptr, true, fullTrace(true, false)},
        {"optimise level 0 skips the optimiser", kGood, [](Options& o) { o.optimizeLevel = 0; }, true,
         fullTrace(false, false)},
        {"the designer build after attribution", kGood, [](Options& o) { o.profile = BuildProfile::DESIGNER; }, true,
         fullTrace(true, true)},
        {"a target without a strategy of its own", kGood, [](Options& o) { o.platform = TargetPlatform::IOS; }, true,
         fullTrace(true, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Project, context and compiler are new for every case, so neither a source nor an error
        // from the case before can change the trace.
        test::TempProject project;
        SourceCompiler compiler(Context::create(optionsWith(c.configure)));
        compiler.setDiagnosticHandler(std::make_shared<MockingDiagnosticHandler>());
        Compiled run = compile(compiler, test::withLibrary(project, {project.write("a.vx", c.text)}));
        EXPECT_EQ(run.ok, c.ok);
        EXPECT_EQ(run.trace, c.trace);
    }
}

TEST(SourceCompiler, LaterCallsParseEverySourceAndCountAfresh) {
    test::TempProject project;
    // Kept in a variable because the tree table is fetched from it after the second compilation.
    auto context = Context::create(nullptr);
    SourceCompiler compiler(context);
    auto handler = std::make_shared<MockingDiagnosticHandler>();
    compiler.setDiagnosticHandler(handler);
    // Holds the library's sources alone, so that the count of units further down does not depend
    // on how many there are.
    auto library = test::withLibrary(project, {});
    EXPECT_FALSE(compile(compiler, test::withLibrary(project, {project.write("a.vx", kBroken)})).ok);

    // The file is fixed on disk and a second file comes: both are parsed, and the old error no longer
    // fails the compilation.
    project.write("a.vx", kGood);
    // The handler still holds the errors of the first call; without clearing it the check for an
    // empty list would fail.
    handler->diagnostics.clear();
    EXPECT_TRUE(compile(compiler, {project.write("b.vx", "类 乙\n\t变量 丙 : 整数\n结束 类\n")}).ok);
    EXPECT_TRUE(handler->diagnostics.empty());
    auto table = TreeTable::instance(context);
    // The second call names b.vx only, yet the table must hold the library, a.vx and b.vx: sources
    // from the first call stay registered.
    EXPECT_EQ(table->units().size(), library.size() + 2);
    EXPECT_TRUE(table->unitOf(project.uri("a.vx")));
    EXPECT_TRUE(table->unitOf(project.uri("b.vx")));
    // The text has no 包名 line, so the class is looked up in the package 岚枢.中文.
    EXPECT_TRUE(table->findClass("岚枢.中文.甲")) << "the first call's source parsed again, now clean";
}

TEST(SourceCompiler, ListenersHearEachStageThatRuns) {
    // Writes a plus for a begin and a minus for an end, each with the number of the stage, so
    // +0-0+1-1 means that stage 0 ended before stage 1 began.
    struct Recording : TaskListener {
        std::string heard;
        void onTaskBegin(TaskKind kind) override { heard += "+" + std::to_string(int(kind)); }
        void onTaskEnd(TaskKind kind) override { heard += "-" + std::to_string(int(kind)); }
    };
    for (auto [text, expected] : {std::pair{kGood, "+0-0+1-1+2-2+3-3+4-4"}, std::pair{kBroken, "+0-0"}}) {
        test::TempProject project;
        SourceCompiler compiler(Context::create(nullptr));
        compiler.setDiagnosticHandler(std::make_shared<MockingDiagnosticHandler>());
        auto listener = std::make_shared<Recording>();
        compiler.addTaskListener(listener);
        compile(compiler, test::withLibrary(project, {project.write("a.vx", text)}));
        EXPECT_EQ(listener->heard, expected);
        compiler.removeTaskListener(listener);
        // An empty list still compiles, since the sources of the first call are parsed again; a
        // listener that was still attached would therefore hear at least +0-0.
        compile(compiler, {});
        EXPECT_EQ(listener->heard, expected) << "a removed listener hears nothing";
    }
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
    // Null has to be dropped on entry, since the notifications below would otherwise call through
    // it.
    set.add(nullptr);
    set.onTaskBegin(TaskKind::PARSE);
    // Two additions of the same listener give one call, and further down a single removal is
    // enough to silence it.
    EXPECT_EQ(listener->begun, 1);
    set.remove(listener);
    set.onTaskBegin(TaskKind::PARSE);
    EXPECT_EQ(listener->begun, 1);
}

// A target without code of its own makes the output folder and writes nothing into it; without an
// output folder nothing is made. A folder that cannot be made fails the build with an output error.
TEST(SourceCompiler, OutputFolderOfABuildWithoutGeneratedCode) {
    test::TempProject project;
    fs::path root = fs::path(project.uri("a.vx").getLocalPath()).parent_path();
    // A regular file whose path later serves as a parent folder, so creating a folder below it
    // must fail. The temporary stream is closed at the end of the statement, which leaves the file
    // complete on disk.
    std::ofstream(root / "a file") << "x";
    struct Case {
        const char* name;
        std::string outputDir;
        bool ok;
        const char* key;  // of the one error, when the build fails
    };
    const Case cases[] = {
        {"made with its parents", (root / "out" / "web").string(), true, nullptr},
        {"already there", root.string(), true, nullptr},
        {"no output folder", "", true, nullptr},
        {"a file in the way", (root / "a file" / "out").string(), false, "output.dir.create-failed"},
    };
    // Written once and shared by the cases, which differ only in the output folder; each has a
    // context and compiler of its own.
    auto sources = test::withLibrary(project, {project.write("a.vx", kGood)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto options = std::make_shared<Options>();
        options->outputDir = c.outputDir;
        SourceCompiler compiler(Context::create(options));
        auto handler = std::make_shared<MockingDiagnosticHandler>();
        compiler.setDiagnosticHandler(handler);
        EXPECT_EQ(compile(compiler, sources).ok, c.ok);
        // Exactly one error is allowed, so a failure reported twice would be caught, and its
        // message must name the folder that could not be made.
        if (c.key) {
            ASSERT_EQ(handler->diagnostics.size(), 1u);
            EXPECT_EQ(handler->diagnostics[0].key, c.key);
            EXPECT_EQ(handler->diagnostics[0].level, int32_t(LogLevel::ERROR));
            EXPECT_NE(handler->diagnostics[0].message.find(c.outputDir), std::string::npos)
                << handler->diagnostics[0].message;
            continue;
        }
        EXPECT_TRUE(handler->diagnostics.empty());
        // An empty path is no directory, so the checks below apply only when a folder was asked
        // for.
        if (c.outputDir.empty()) continue;
        ASSERT_TRUE(fs::is_directory(c.outputDir));
        // The root holds a.vx and the blocking file already, so emptiness can be asked only of a
        // folder the build made itself.
        if (c.outputDir != root.string()) EXPECT_TRUE(fs::is_empty(c.outputDir));
    }
}

TEST(SourceCompiler, DesignerBuildKeepsTheNamesOfComponentsAndForcesWhatTheDesignerSets) {
    test::TempProject project;
    auto options = std::make_shared<Options>();
    // The names and forced flags checked below are those a designer build leaves behind; symbols
    // are read from the context after the compilation, which must therefore succeed first.
    options->profile = BuildProfile::DESIGNER;
    auto context = Context::create(options);
    SourceCompiler compiler(context);
    ASSERT_TRUE(compile(compiler, test::withLibrary(project, {project.write("按钮.vx", R"(包名 测试.界面
类 按钮 : 可视化组件
	定义事件 被单击()

	@布局属性
	属性读 标题() : 文本
		返回 ""
	结束 属性

	属性读 次数() : 整数
		返回 0
	结束 属性

	属性写 标题(新标题 : 文本)
	结束 属性

	方法 刷新()
	结束 方法

	事件 本对象 : 创建完毕()
	结束 事件
结束 类

类 普通
	方法 刷新()
	结束 方法
结束 类
)")}))
                    .ok);
    auto names = NameTable::instance(context);
    auto symbols = SymbolTable::instance(context);
    auto button = symbols->findClass(names->intern("测试.界面"), names->intern("按钮"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->outputName, "按钮");
    EXPECT_EQ(button->getOwner()->outputName, "测试.界面");

    std::vector<std::string> seen;
    // Turns each method into one line of kind, name, output name and an optional mark. Of a
    // generated name only rn_ is kept, so the comparison does not depend on what follows the
    // prefix. A search backwards from position 0 can match nowhere but at the start, so this is a
    // test for the prefix.
    for (const auto& m : button->members->symbols()) {
        auto method = symbolAs<MethodSymbol>(m);
        // Members that are not methods are passed over.
        if (!method) continue;
        seen.push_back(std::to_string(method->methodKind) + " " + m->nameText() + " → " +
                       (m->outputName.rfind("rn_", 0) == 0 ? "rn_" : m->outputName) +
                       (m->forceOutput ? " forced" : ""));
    }
    // Both accessors of 标题 are forced, although 布局属性 stands on the reader alone, while 次数 has no
    // such annotation and is not. The event is put out as 按钮_被单击, with its class in front, and the
    // handler keeps its name, the object and the event joined by a dollar sign. 刷新 is renamed like
    // any ordinary method.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"3 被单击 → 按钮_被单击", "1 标题 → rn_ forced", "1 次数 → rn_",
                                        "2 标题 → rn_ forced", "0 刷新 → rn_", "0 本对象$创建完毕 → 本对象$创建完毕"}));

    auto layout = symbols->findClass(names->intern("岚枢.组件"), names->intern("布局组件"));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->outputName, "布局组件") << "a library class derived from the component class";
    auto base = symbols->findClass(names->intern("岚枢.组件"), names->intern("可视化组件"));
    EXPECT_EQ(base->outputName.rfind("rn_", 0), 0u) << "the component class itself is not one of them";
    // The counterpart: 普通 has no component class above it, so the class itself is renamed, and its
    // 刷新 is not forced.
    auto plain = symbols->findClass(names->intern("测试.界面"), names->intern("普通"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->outputName.rfind("rn_", 0), 0u);
    EXPECT_FALSE(symbolAs<MethodSymbol>(plain->members->symbols()[0])->forceOutput);
}

}  // namespace
}  // namespace voxc
