// The command-line compiler, run as a program on a project on disk.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "backend/build_files.h"
#include "backend/stable_names.h"
#include "driver_run.h"
#include "ide_test_support.h"

namespace voxc {
namespace {

namespace fs = std::filesystem;

// The first run builds with every option spelled out and writes the name table to names.vnm. The
// second run reads that table back, so the order of the two runs matters.
TEST(VoxcDriver, BuildsAProjectFolderToAnOutputFolder) {
    test::TempProject project;
    test::withLibrary(project,
                      {project.write("src/程序.vx", "包名 测试\n类 启动页 : 网页\n\t变量 乙 : 整数\n结束 类\n")});
    // The file x is never written. Its address only serves to find the project's root folder,
    // which is then passed to the compiler as the source.
    fs::path root = fs::path(project.uri("x").getLocalPath()).parent_path();
    const std::string out = (root / "out").string(), names = (root / "names.vnm").string();

    DriverRun run =
        runDriver({"--platform", "html", "--output", out, "--names", "pinyin", "--optimize", "0", "--search-prefix",
                   "stdlib=" + (root / "基本库").string(), "--emit-names", names, "--package", "测试", root.string()});
    EXPECT_EQ(run.status, 0) << run.output;
    // The trace lines in the output show which steps ran: code output must appear, and the
    // optimizer must not at level 0.
    EXPECT_NE(run.output.find("Trace: SourceCompiler::outputPlatformCode()"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Trace: SourceCompiler::optimizeTrees()"), std::string::npos) << "level 0";
    EXPECT_TRUE(fs::is_directory(out));
    auto written = readFileBytes(names);
    ASSERT_TRUE(written);
    auto decoded = decodeStableNames(*written);
    ASSERT_TRUE(decoded);
    EXPECT_GT(decoded->counter, 1);

    // The next build keeps those names.
    run = runDriver({"--stable-names", names, root.string()});
    // This run passes no platform, output folder or name scheme, so it also depends on the
    // driver's defaults.
    EXPECT_EQ(run.status, 0) << run.output;
}

// Exit status 1 means the sources have errors, and 2 means the command line was refused, which
// also prints the usage text.
TEST(VoxcDriver, ErrorsAndWrongCommandLines) {
    test::TempProject project;
    // The variable has no name before its colon, so the source cannot be parsed. The missing
    // enterSymbols trace below shows that the build stops before that step.
    test::withLibrary(project, {project.write("坏.vx", "类 甲\n\t变量 : 整数\n结束 类\n")});
    fs::path root = fs::path(project.uri("x").getLocalPath()).parent_path();
    DriverRun run = runDriver({root.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("坏.vx"), std::string::npos) << "the diagnostic names its file: " << run.output;
    EXPECT_EQ(run.output.find("enterSymbols"), std::string::npos);

    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each row pairs the arguments with a fragment of the expected message. In the row with only
    // "--output", the option comes last and so has no value to take.
    const Case cases[] = {
        {{}, "no sources given"},
        {{"--platform", "vax", root.string()}, "unknown platform: vax"},
        {{"--names", "latin", root.string()}, "unknown name scheme: latin"},
        {{"--optimize", "9", root.string()}, "not 9"},
        {{"--search-prefix", "stdlib", root.string()}, "SCOPE=FOLDER"},
        {{"--output"}, "--output needs a value"},
        {{"--colour", "yes", root.string()}, "unknown option: --colour"},
        {{(root / "missing").string()}, "no such file or folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        run = runDriver(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("usage: voxc"), std::string::npos);
    }
}

}  // namespace
}  // namespace voxc
