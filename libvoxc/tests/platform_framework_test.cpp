// The platform-strategy framework: the strategy each platform gets with its output paths, the order in
// which a build calls a strategy and its hooks, and output files that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "annotate/annotation_manager.h"
#include "backend/build_files.h"
#include "compiler/context_setup.h"
#include "compiler/source_compiler.h"
#include "enter/platform_strategy.h"
#include "enter/target_output.h"
#include "enter/value_output_rule.h"
#include "ide_test_support.h"
#include "platform/android/android_lib_resolver.h"
#include "platform/android/android_platform.h"
#include "platform/cxx/cxx_platform.h"
#include "platform/web/html_platform.h"

namespace voxc {
namespace {

namespace fs = std::filesystem;

// Writes the paths that are set as name=path, each followed by a blank, in the fixed order of the
// calls below. Unset paths are left out, so a path that is set unexpectedly makes the comparison
// fail too. Expected texts therefore end in a blank.
std::string pathsOf(const TargetOutput& o) {
    std::string out;
    auto add = [&](const char* name, const std::string& path) {
        if (!path.empty()) out += std::string(name) + "=" + path + " ";
    };
    add("metadata", o.metadataPath);
    add("java", o.javaSourceDir);
    add("res", o.resourceDir);
    add("assets", o.assetsDir);
    add("libs", o.libraryDir);
    add("jni", o.nativeLibraryDir);
    add("manifest", o.manifestPath);
    add("cxx", o.cxxSourceDir);
    add("cxxlib", o.cxxLibraryDir);
    add("web", o.webSourceDir);
    add("weblib", o.webLibraryDir);
    return out;
}

// Each case makes a fresh context, lets the set-up choose the strategy from the options, and
// compares its class and the derived paths.
TEST(PlatformFactory, EachPlatformGetsItsStrategyAndItsOutputPaths) {
    struct Case {
        TargetPlatform platform;
        bool gradle;
        const char* outputDir;
        bool web;  // the web strategy; Android, LINUX and WINDOWS have their own, the others the base one
        const char* paths;
    };
    // The subfolders are appended with a slash as they are, so "out/" gives out//src. An empty
    // output folder leaves all paths empty, but the platform still gets its strategy. A value
    // outside the enumeration, 99, is treated like the platforms without a strategy of their own.
    const Case cases[] = {
        {TargetPlatform::ANDROID, true, "/out", false,
         "metadata=/out/metadata.json java=/out/app/src/main/java res=/out/app/src/main/res "
         "assets=/out/app/src/main/assets libs=/out/app/libs jni=/out/app/src/main/jniLibs "
         "manifest=/out/app/src/main/AndroidManifest.xml "},
        {TargetPlatform::ANDROID, false, "/out", false,
         "metadata=/out/metadata.json java=/out/src res=/out/res assets=/out/assets libs=/out/libs "
         "jni=/out/jniLibs manifest=/out/AndroidManifest.xml "},
        {TargetPlatform::ANDROID, false, "out/", false,
         "metadata=out//metadata.json java=out//src res=out//res assets=out//assets libs=out//libs "
         "jni=out//jniLibs manifest=out//AndroidManifest.xml "},
        {TargetPlatform::LINUX, false, "/out", false, "cxx=/out/src cxxlib=/out/lib "},
        {TargetPlatform::WINDOWS, true, "/out/", false, "cxx=/out//src cxxlib=/out//lib "},
        {TargetPlatform::HTML, false, "/out", true, "web=/out/src weblib=/out/lib "},
        {TargetPlatform::HTML, false, "", true, ""},
        {TargetPlatform::ANDROID, true, "", false, ""},
        {TargetPlatform::UNDEFINED, false, "/out", false, ""},
        {TargetPlatform::HARMONY, false, "/out", false, ""},
        {TargetPlatform::IOS, false, "/out", false, ""},
        {TargetPlatform::APPLE, false, "/out", false, ""},
        {TargetPlatform(99), false, "/out", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.platform)) + (c.gradle ? " gradle " : " ") + c.outputDir);
        auto options = std::make_shared<Options>();
        // These options have to be filled in before the set-up, which reads them.
        options->platform = c.platform;
        options->android.gradle = c.gradle;
        options->outputDir = c.outputDir;
        auto context = Context::create(options);
        setUpContext(context);
        auto strategy = PlatformStrategy::find(context);
        ASSERT_TRUE(strategy);
        // Both sides are truth values, so this also fails when a platform gets the web strategy
        // without being HTML. The next two checks work in the same way.
        EXPECT_EQ(dynamic_cast<HtmlPlatformStrategy*>(strategy.get()) != nullptr, c.web);
        bool android = c.platform == TargetPlatform::ANDROID;
        EXPECT_EQ(dynamic_cast<AndroidPlatformStrategy*>(strategy.get()) != nullptr, android);
        EXPECT_EQ(dynamic_cast<CxxPlatformStrategy*>(strategy.get()) != nullptr,
                  c.platform == TargetPlatform::LINUX || c.platform == TargetPlatform::WINDOWS);
        // The name is the same in all cases, so it cannot be used to tell the strategies apart.
        EXPECT_EQ(strategy->getName(), "PlatformStrategy");
        auto output = TargetOutput::instance(context);
        EXPECT_EQ(pathsOf(*output), c.paths);
        EXPECT_EQ(output->getName(), "TargetOutput");
        EXPECT_EQ(output->appConfig.appName, "MyApp");
        EXPECT_EQ(output->appConfig.minSdk, 21u);
        EXPECT_EQ(output->appConfig.targetSdk, 28u);
        EXPECT_EQ(output->appConfig.versionName, "1.0");
        // Android builds find the AndroidX and Material libraries of the Android base library.
        const auto& resolvers = DependencyResolver::instance(context)->resolvers;
        EXPECT_EQ(resolvers.size(), android ? 1u : 0u);
        for (const auto& r : resolvers) EXPECT_TRUE(dynamic_cast<AndroidXSearchCompatV4*>(r.get()));

        // The context keeps its strategy: a later set-up with another platform changes nothing.
        options->platform = TargetPlatform::HTML;
        // The two HTML cases keep their platform here; it is the other cases that would reveal a
        // replaced strategy.
        setUpContext(context);
        EXPECT_EQ(PlatformStrategy::find(context), strategy);
    }
}

// Every slot of the strategy, every hook and a value output rule, writing what is called into one log.
struct CallLog {
    std::vector<std::string> calls;
    void add(const std::string& call) {
        // Only neighbours are merged: A, A, B, A is logged as A, B, A. The expected order thus
        // does not depend on how many classes or variables the library has, while a call that
        // comes in between still shows.
        if (calls.empty() || calls.back() != call) calls.push_back(call);  // a run of one call counts once
    }
};

// Converts no value and only logs when its resources are emitted. The log is held by reference and
// must outlive the rule.
struct RecordingRule : ValueOutputRule {
    RecordingRule(CallLog& log, std::string name) : log(log), name(std::move(name)) {}
    ExprPtr convertValue(const ConstValue&, const ValueRuleContext&) override { return nullptr; }
    void emitResources(const ContextPtr&) override { log.add("emitResources " + name); }
    CallLog& log;
    std::string name;
};

// Logs the classes it is given and writes one file at the end if a web folder is set.
struct RecordingGenerator : PlatformCodeGenerator {
    RecordingGenerator(std::shared_ptr<TargetOutput> output, CallLog& log, ContextPtr context)
        : PlatformCodeGenerator(std::move(output)), log(log), context(std::move(context)) {}
    void generateClass(const std::shared_ptr<ClassTree>& cls) override {
        auto symbol = symbolAs<ClassSymbol>(cls->symbol);
        // rfind with position 0 can match only at the start, which makes this a prefix test for
        // the package of kProgram. Everything else, also a class without a symbol, goes under one
        // label that the log can merge.
        if (symbol && symbol->fullName->getString().rfind("测试.", 0) == 0)
            log.add("generateClass " + symbol->nameText());
        else log.add("generateClass (library)");
    }
    void finishOutput() override {
        log.add("finishOutput");
        // The call is logged before the write, so the entry is there even if writing fails. The
        // test of the unwritable file sets the folder to get here.
        if (!output_->webSourceDir.empty()) writeOutputFile(context, output_->webSourceDir + "/index.txt", "generated");
    }
    CallLog& log;
    ContextPtr context;
};

// Logs every slot the build asks for and hands out hooks that log in turn, so that one list shows
// the strategy's calls and the hooks' calls in their true order.
class RecordingStrategy : public PlatformStrategy {
public:
    explicit RecordingStrategy(CallLog& log) : log_(log) {}
    void registerAnnotationProcessors(const ContextPtr& context) override {
        log_.add("registerAnnotationProcessors");
        auto manager = AnnotationManager::instance(context);
        // The build test expects the resources of the two rules in this order, 乙 before 甲.
        manager->registerValueOutputRule("乙规则", std::make_shared<RecordingRule>(log_, "乙"));
        manager->registerValueOutputRule("甲规则", std::make_shared<RecordingRule>(log_, "甲"));
    }
    std::unique_ptr<PlatformEnter> createEnter(const ContextPtr& context) override {
        log_.add("createEnter");
        struct Hook : PlatformEnter {
            Hook(ContextPtr c, CallLog& log) : PlatformEnter(std::move(c)), log(log) {}
            void enterPlatform() override { log.add("enterPlatform"); }
            CallLog& log;
        };
        return std::make_unique<Hook>(context, log_);
    }
    std::unique_ptr<PlatformAttributor> createAttributor(const ContextPtr& context) override {
        log_.add("createAttributor");
        struct Hook : PlatformAttributor {
            Hook(ContextPtr c, CallLog& log) : PlatformAttributor(std::move(c)), log(log) {}
            // Replaces the attribution of the platform by a log entry and changes nothing in the
            // tree.
            void attributeVariable(const std::shared_ptr<VariableTree>&, const EnvNode&) override {
                log.add("attributeVariable");
            }
            CallLog& log;
        };
        return std::make_unique<Hook>(context, log_);
    }
    std::unique_ptr<PlatformReferenceAnalyzer> createReferenceAnalyzer(const ContextPtr&) override {
        log_.add("createReferenceAnalyzer");
        // A plain base object is enough, as only the moment of creation is logged. The same goes
        // for the lowering below.
        return std::make_unique<PlatformReferenceAnalyzer>();
    }
    std::unique_ptr<PlatformLower> createLower(const ContextPtr&) override {
        log_.add("createLower");
        return std::make_unique<PlatformLower>();
    }
    std::unique_ptr<PlatformCodeGenerator> createCodeGenerator(const ContextPtr& context) override {
        log_.add("createCodeGenerator");
        // The generator gets the output object of the context, the same one a test obtains through
        // TargetOutput::instance, so a folder changed there takes effect here.
        return std::make_unique<RecordingGenerator>(TargetOutput::instance(context), log_, context);
    }
    SymbolPtr findEntryClass(const ContextPtr&) override {
        log_.add("findEntryClass");
        // A build without an entry class still succeeds, as the next test expects.
        return nullptr;
    }

private:
    // The context shares ownership of the strategy, so the tests declare the log before the
    // context to have it destroyed later.
    CallLog& log_;
};

// The package name is the prefix RecordingGenerator looks for; with another name the two classes
// would be logged as library classes.
const char* kProgram = "包名 测试\n类 甲\n\t变量 乙 : 整数\n结束 类\n\n类 丙\n结束 类\n";

TEST(PlatformStrategy, ABuildCallsTheStrategyAndItsHooksInTheirOrder) {
    test::TempProject project;
    CallLog log;
    auto options = std::make_shared<Options>();
    // The uri of x serves only to find the project's folder; no such file is written.
    options->outputDir = (fs::path(project.uri("x").getLocalPath()).parent_path() / "out").string();
    auto context = Context::create(options);
    // Put in before the compiler gets the context, because a context that already has a strategy
    // keeps it.
    context->put<PlatformStrategy>(std::make_shared<RecordingStrategy>(log));
    SourceCompiler compiler(context);
    auto sources = test::withLibrary(project, {project.write("程序.vx", kProgram)});
    // Keeps what the build prints out of the test output. Each capture has to be ended before
    // another starts, since googletest allows one at a time.
    testing::internal::CaptureStdout();
    bool ok = compiler.compileSources(sources);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    // The library's classes come first in the tree table, then the program's in written order.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"registerAnnotationProcessors", "createEnter", "enterPlatform",
                                                   "createAttributor", "attributeVariable", "createReferenceAnalyzer",
                                                   "findEntryClass", "createLower", "emitResources 乙",
                                                   "emitResources 甲", "createCodeGenerator", "generateClass (library)",
                                                   "generateClass 甲", "generateClass 丙", "finishOutput"}));
    // The test does not create this folder itself, so it must come from the build.
    EXPECT_TRUE(fs::is_directory(options->outputDir));
}

TEST(PlatformStrategy, AFileTheGeneratorCannotWriteFailsTheBuild) {
    test::TempProject project;
    fs::path root = fs::path(project.uri("x").getLocalPath()).parent_path();
    CallLog log;
    auto options = std::make_shared<Options>();
    options->outputDir = (root / "out").string();
    auto context = Context::create(options);
    context->put<PlatformStrategy>(std::make_shared<RecordingStrategy>(log));
    // This is the object the generator will receive, so the folder set below reaches finishOutput.
    auto output = TargetOutput::instance(context);
    // The generator writes below the web folder, where a plain file stands.
    output->webSourceDir = (root / "out" / "taken").string();
    fs::create_directories(root / "out");
    // The stream closes at the end of the statement, so the file exists before the build. A path
    // below a plain file cannot be opened for writing.
    std::ofstream(root / "out" / "taken") << "not a folder";
    SourceCompiler compiler(context);
    auto handler = std::make_shared<MockingDiagnosticHandler>();
    compiler.setDiagnosticHandler(handler);
    testing::internal::CaptureStdout();
    bool ok = compiler.compileSources(test::withLibrary(project, {project.write("程序.vx", kProgram)}));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    // Exactly one report is expected, and the size is asserted before the list is indexed.
    ASSERT_EQ(handler->diagnostics.size(), 1u);
    EXPECT_EQ(handler->diagnostics[0].key, "output.file.write-failed");
    // The path is put together as in finishOutput, so the message has to name the complete file
    // and not just its folder.
    EXPECT_NE(handler->diagnostics[0].message.find(output->webSourceDir + "/index.txt"), std::string::npos);
}

}  // namespace
}  // namespace voxc
