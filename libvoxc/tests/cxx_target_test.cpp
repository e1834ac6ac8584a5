// The C++ target: the shared printer's forms with the C++ tokens, the layout of headers and implementation
// files, the project files, the C++ annotations, and the fixture program compiled by g++ (with the g++
// line and, under the address and undefined-behaviour sanitizers, with CMake), run and checked line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "backend/embedded_files.h"
#include "backend/source_mapping.h"
#include "driver_run.h"
#include "hand_trees.h"
#include "ide_test_support.h"
#include "platform/cxx/cxx_code_printer.h"
#include "platform/cxx/cxx_source_generator.h"

namespace voxc {
namespace {

namespace fs = std::filesystem;

TEST(TargetPrinter, CxxFormsOfExpressions) {
    Trees t;
    auto access = t.make<ArrayAccessTree>();
    access->array = t.id("表");
    access->index = t.lit(ConstValue::ofInt(2));
    auto own = t.make<FieldAccessTree>();
    own->target = t.id("本对象");
    own->member = std::static_pointer_cast<IdentifierTree>(t.id("名字"));
    auto other = t.make<FieldAccessTree>();
    other->target = t.id("甲");
    other->member = std::static_pointer_cast<IdentifierTree>(t.id("名字"));
    auto ret = t.make<ReturnTree>();
    ret->expression = t.id("空");

    const std::pair<ExprPtr, const char*> cases[] = {
        {t.lit(ConstValue::none()), "NULL"},
        {t.lit(ConstValue::ofBool(false)), "false"},
        {t.lit(ConstValue::ofInt(7)), "7"},
        {t.lit(ConstValue::ofLong(9000000000LL)), "9000000000LL"},
        {t.lit(ConstValue::ofDouble(3.0)), "3.0"},
        {t.lit(ConstValue::ofFloat(0.5f)), "0.5f"},
        {t.lit(ConstValue::ofChar(U'岚')), "L'岚'"},
        {t.lit(ConstValue::ofText("岚枢")), "_TSTR(\"岚枢\")"},
        {t.id("本对象"), "shared_from_this()"},
        {own, "this->名字"},
        {other, "甲->名字"},
        {access, "表->operator[](2)"},
        {t.call("做", {t.id("甲"), t.lit(ConstValue::ofInt(0))}), "做(甲, 0)"},
        {ret, "return nullptr"},
    };
    for (const auto& [tree, expected] : cases) EXPECT_EQ(t.print<CxxCodePrinter>(tree), expected);
}

TEST(TargetPrinter, CxxFormsOfStatements) {
    Trees t;
    auto chain = t.elseIfChain();
    auto loop = t.countedLoop(t.lit(ConstValue::ofInt(0)), t.id("n"), t.lit(ConstValue::ofInt(2)),
                              {t.stmt(t.make<ContinueTree>())});
    // Embedded code: the first line continues the statement's line, later ones start at the current
    // indentation without their own indent.
    auto code = t.code({{0, "a();"}, {4, "b();"}});
    auto loopWhile = t.make<WhileLoopTree>();
    loopWhile->condition = t.id("还有");
    loopWhile->body = t.block({code});

    const std::pair<StmtPtr, const char*> cases[] = {
        {chain, "if (甲) {\n  一();\n} else if (乙) {\n  二();\n} else {\n  break;\n}"},
        {loop, "for (CVoxInt i = 0;i < n;i+=2) {\n  continue;\n}"},
        {loopWhile, "while (还有) {\n  a();\n  b();\n}"},
    };
    for (const auto& [tree, expected] : cases) EXPECT_EQ(t.print<CxxCodePrinter>(tree), expected);
}

TEST(TargetPrinter, CxxNumbersKeepTheirKind) {
    const std::pair<ConstValue, const char*> cases[] = {
        {ConstValue::ofDouble(0.1), "0.1"},
        {ConstValue::ofDouble(100.0), "100.0"},
        {ConstValue::ofDouble(-2.0), "-2.0"},
        {ConstValue::ofDouble(1e20), "1e+20"},
        {ConstValue::ofDouble(0.30000000000000004), "0.30000000000000004"},
        {ConstValue::ofFloat(0.1f), "0.1f"},
        {ConstValue::ofFloat(2.0f), "2.0f"},
        {ConstValue::ofDouble(std::numeric_limits<double>::infinity()), "std::numeric_limits<double>::infinity()"},
        {ConstValue::ofFloat(-std::numeric_limits<float>::infinity()), "-std::numeric_limits<float>::infinity()"},
        {ConstValue::ofDouble(std::nan("")), "std::numeric_limits<double>::quiet_NaN()"},
        {ConstValue::ofLong(5), "5LL"},
        {ConstValue::ofInt(-2147483647 - 1), "-2147483648"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(cxxNumber(value), expected);
}

TEST(CxxTarget, BuildFilesListTheClassesInGenerationOrder) {
    EXPECT_EQ(cxxGppCommand({"A", "B"}),
              "g++ A.cpp B.cpp main.cpp vox_cxx_foundation.cpp -Wno-deprecated-declarations -o main.exe");
    EXPECT_EQ(cxxCMakeLists({"A", "B"}),
              "cmake_minimum_required(VERSION 3.16...4.0)\n"
              "project(main)\n"
              "set(CMAKE_CXX_STANDARD 17)\n"
              "add_executable(main  A.h A.cpp B.h B.cpp main.cpp vox_cxx_foundation.h vox_cxx_foundation.cpp)\n");
    // The batch file is kept byte for byte with its Windows line ends; only the source list is filled in.
    auto batch = fillTemplate("assets/template/windows/msvc.bat", {{"${SOURCE_FILES}", cxxMsvcSources({"A", "B"})}});
    ASSERT_TRUE(batch);
    EXPECT_NE(batch->find("set \"CPP_FILES= A.cpp B.cpp main.cpp vox_cxx_foundation.cpp\"\r\n"), std::string::npos);
    EXPECT_NE(batch->find("cl %COMPILE_FLAGS% %ACTUAL_FILES% /Fe\"%OUTPUT_FILE%\" /link %LINK_LIBS%\r\n"),
              std::string::npos);
    EXPECT_EQ(batch->find("${SOURCE_FILES}"), std::string::npos);
    size_t lines = 0;
    for (size_t i = 0; i < batch->size(); ++i) {
        if ((*batch)[i] != '\n') continue;
        ++lines;
        EXPECT_TRUE(i > 0 && (*batch)[i - 1] == '\r') << "a bare line feed after byte " << i;
    }
    EXPECT_GT(lines, 100u);
    EXPECT_FALSE(fillTemplate("assets/template/windows/none.bat", {}));
}

// ---- whole builds with the C++ library of the fixtures

const fs::path kCxxFixtures = fs::path(VOXC_FIXTURES_DIR) / "cxx";

// A project of the C++ library, the files of a fixture program folder (if any) and `extra` files, built to
// the C++ target with original names; "%ROOT%" in an option stands for the project's folder.
struct CxxBuild {
    test::TempProject project;
    fs::path root, out;
    DriverRun run;

    explicit CxxBuild(const Files& extra, const std::string& program = "", std::vector<std::string> options = {}) {
        root = fs::path(project.uri("x").getLocalPath()).parent_path();
        fs::copy(kCxxFixtures / "基本库", root / "基本库", fs::copy_options::recursive);
        if (!program.empty()) fs::copy(kCxxFixtures / program, root / "src", fs::copy_options::recursive);
        for (const auto& [name, text] : extra) project.write(name, text);
        out = root / "out";
        std::vector<std::string> args{"--platform", "linux", "--output", out.string(), "--names", "original"};
        for (auto& option : options)
            if (auto at = option.find("%ROOT%"); at != std::string::npos) option.replace(at, 6, root.string());
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(root.string());
        run = runDriver(args);
    }
    std::string file(const std::string& name) const { return readText(out / "src" / name); }
};

// A launch class that uses what a test declares, so that it reaches the output.
std::string launching(const std::string& body) {
    return "包名 示例.金样\n类 启动类\n\t方法 启动方法()\n" + body + "\t结束 方法\n结束 类\n";
}

TEST(CxxTarget, HeaderSectionsIncludesAndMembers) {
    CxxBuild build(
        Files{{"甲.vx",
               "包名 示例.金样\n"
               "@导入头文件(\"<cmath>\")\n"
               "@导入头文件(\"本地.h\")\n"
               "类 甲\n"
               "\t变量 公开一 : 整数 = 1\n"
               "\t@隐藏\n\t变量 内部 : 整数 = 2\n"
               "\t变量 公开二 : 文本\n"
               "\t变量 不用 : 整数 = 4\n"
               "\t@静态\n\t变量 个数 : 整数 = 5\n"
               "\t方法 到文本() : 文本\n\t\t返回 \"甲\" + 内部\n\t结束 方法\n"
               "结束 类\n"
               "类 乙\n\t@虚拟方法\n\t方法 做(次数 : 整数)\n\t\t次数 = 次数 + 1\n\t结束 方法\n结束 类\n"
               "类 丙 : 乙\n\t@虚拟方法\n\t方法 做(次数 : 整数)\n\t\t父对象.做(次数)\n\t结束 方法\n结束 类\n"},
              {"启动.vx", launching("\t\t变量 一 : 甲\n\t\t调试输出(一.公开二 + 一.公开一 + 一.到文本() + 甲.个数)\n"
                                    "\t\t变量 二 : 乙 = 创建 丙()\n\t\t二.做(1)\n")}});
    ASSERT_EQ(build.run.status, 0) << build.run.output;
    // A hidden member between two public ones switches to "protected:" and back; "不用" never reaches the
    // output; a class with its own "到文本" gets no ToString.
    EXPECT_EQ(build.file("甲.h"),
              "#ifndef 示例_金样_甲_H\n"
              "#define 示例_金样_甲_H\n"
              "\n"
              "#include \"vox_cxx_foundation.h\"\n"
              "#include <cmath>\n"
              "#include \"本地.h\"\n"
              "using namespace vox;\n"
              "\n"
              "namespace 示例_金样 {\n"
              "class 甲 : public std::enable_shared_from_this<甲> {\n"
              "public:\n"
              "  甲();\n"
              "  virtual ~甲() = default;\n"
              "  CVoxInt 公开一;\n"
              "protected:\n"
              "  CVoxInt 内部;\n"
              "public:\n"
              "  CVoxString 公开二;\n"
              "  static CVoxInt 个数;\n"
              "  CVoxString 到文本();\n"
              "}; // 甲\n"
              "} // 示例_金样\n"
              "\n"
              "#endif // 示例_金样_甲_H\n");
    std::string implementation = build.file("甲.cpp");
    EXPECT_NE(implementation.find("甲::甲(): 公开一(1), 内部(2), 公开二(_TSTR(\"\")) { }\n"
                                  "CVoxInt 甲::个数 = 5;\n"),
              std::string::npos)
        << implementation;
    EXPECT_NE(implementation.find("return vox::CVoxConcat(_TSTR(\"甲\"), CVoxIntBox(内部));"), std::string::npos)
        << implementation;

    // Without a "到文本" of its own a class answers its name. A virtual method takes its parameters by value,
    // so that an override that assigns one keeps the base's signature; 父对象 calls the base's method.
    std::string second = build.file("乙.h");
    EXPECT_NE(second.find("  virtual void 做(CVoxInt 次数);\n  CVoxString ToString();\n"), std::string::npos) << second;
    EXPECT_NE(build.file("丙.h").find("class 丙 : public 乙 {\npublic:\n  丙();\n  void 做(CVoxInt 次数) override;\n"),
              std::string::npos)
        << build.file("丙.h");
    EXPECT_NE(build.file("丙.cpp").find("void 丙::做(CVoxInt 次数) {\n  乙::做(次数);\n}"), std::string::npos)
        << build.file("丙.cpp");
    std::string secondImplementation = build.file("乙.cpp");
    EXPECT_NE(secondImplementation.find("CVoxString 乙::ToString() {\n  return _TSTR(\"乙\");\n}"), std::string::npos)
        << secondImplementation;
    EXPECT_NE(secondImplementation.find("乙::乙() { }"), std::string::npos) << secondImplementation;

    // The launch class includes what it uses in its implementation file and declares it ahead in its header.
    std::string launch = build.file("启动类.h");
    EXPECT_NE(launch.find("using namespace vox;\nnamespace vox {\nclass 系统;\n}\nnamespace 示例_金样 {\nclass "
                          "甲;\nclass 乙;\nclass 丙;\n}\n"),
              std::string::npos)
        << launch;
    EXPECT_EQ(launch.find("#include \"甲.h\""), std::string::npos) << launch;
    EXPECT_TRUE(build.file("启动类.cpp")
                    .starts_with("#include \"启动类.h\"\n#include \"系统.h\"\n#include \"甲.h\"\n#include \"乙.h\"\n"));
    EXPECT_EQ(build.file("main.cpp"),
              "#include \"启动类.h\"\n"
              "\n"
              "int main() {\n"
              "  std::shared_ptr<示例_金样::启动类> entry;\n"
              "  GetMainLooper().PreScheduleMessage(0, [&entry]{\n"
              "   entry = std::make_shared<示例_金样::启动类>();\n"
              "   entry->启动方法();\n"
              "  });\n"
              "  GetMainLooper().Run();\n"
              "  return 0;\n"
              "}\n");
    const std::vector<std::string> generated{"启动类", "系统", "甲", "乙", "丙"};  // in the tree table's order
    EXPECT_EQ(build.file("commands-g++.sh"), cxxGppCommand(generated) + "\n");
    EXPECT_EQ(build.file("CMakeLists.txt"), cxxCMakeLists(generated));
    EXPECT_TRUE(build.file("msvc.bat") ==
                *fillTemplate("assets/template/windows/msvc.bat", {{"${SOURCE_FILES}", cxxMsvcSources(generated)}}));

    // The same program for Windows: the same files.
    CxxBuild windows(Files{{"甲.vx", readText(build.root / "甲.vx")}, {"启动.vx", readText(build.root / "启动.vx")}},
                     "", {"--platform", "windows"});
    ASSERT_EQ(windows.run.status, 0) << windows.run.output;
    for (const auto& entry : fs::directory_iterator(build.out / "src"))
        EXPECT_EQ(windows.file(entry.path().filename().string()), readText(entry.path())) << entry.path();
}

TEST(CxxTarget, EntryClassAndMethodMustExist) {
    const std::pair<const char*, const char*> cases[] = {
        {"包名 示例.金样\n类 别的\n结束 类\n", "当前环境中找不到入口类 \"启动类\""},
        {"包名 示例.金样\n类 启动类\n\t方法 开始()\n\t结束 方法\n结束 类\n", "当前环境中找不到入口方法 \"启动方法\""},
    };
    for (const auto& [program, message] : cases) {
        CxxBuild build(Files{{"程序.vx", program}});
        EXPECT_NE(build.run.status, 0);
        EXPECT_NE(build.run.output.find(message), std::string::npos) << build.run.output;
    }
}

TEST(CxxTarget, LibraryAndSourceAnnotationsCheckTheirFiles) {
    struct Case {
        const char* annotation;
        const char* message;  // empty: accepted
    };
    const Case cases[] = {
        {"@外部依赖库(\"库\")", "目录下文件\"%ROOT%/库/说明.txt\"文件格式不匹配\"*.dll|*.lib|*.a|*.dylib|*.so\""},
        {"@外部依赖库(\"只有库\")", ""},
        {"@外部依赖库(\"库/说明.txt\")", "文件格式不匹配\"*.dll|*.lib|*.a|*.dylib|*.so\""},
        {"@外部依赖库(\"没有\")", "未找到文件(夹)\"没有\""},
        {"@外部源文件(\"库/说明.txt\")", "文件格式不匹配\"*.h|*.hpp|*.c|*.cpp|*.cxx|*.cc\""},
        {"@外部源文件(\"源码\")", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.annotation);
        CxxBuild build(
            Files{{"库/libm1.a", "!<arch>\n"},
                  {"库/说明.txt", "不是库"},
                  {"只有库/libm2.so", ""},
                  {"源码/工具.h", "#pragma once\n"},
                  {"程序.vx", launching("") + std::string(c.annotation) + "\n@强制输出\n类 用库\n结束 类\n"}});
        std::string message = c.message;
        if (auto at = message.find("%ROOT%"); at != std::string::npos) message.replace(at, 6, build.root.string());
        if (message.empty()) {
            EXPECT_EQ(build.run.status, 0) << build.run.output;
        } else {
            EXPECT_NE(build.run.status, 0);
            EXPECT_NE(build.run.output.find(message), std::string::npos) << build.run.output;
        }
    }
    CxxBuild copied(Files{{"源码/工具.h", "#pragma once\n"},
                          {"程序.vx", launching("") + "@外部源文件(\"源码\")\n@强制输出\n类 用源码\n结束 类\n"}});
    ASSERT_EQ(copied.run.status, 0) << copied.run.output;
    EXPECT_EQ(copied.file("源码/工具.h"), "#pragma once\n");
}

// ---- the fixture program, compiled and run

const char* const kFixtureLines[] = {
    "形状的面积是6.75",
    "形状的面积是4",
    "共创建2个",
    "半径1.5",
    "16",
    "5",
    "计数变成1",
    "计数变成2",
    "假",
    "0.30000000000000004",
    "1",
    "二",
    "三",
    "真",
    "1e+21",
    "3",
    "3.5",
    "引号\"和\\反斜杠",
    "还有进步空间",
    "需要努力",
    "12",
    "点名：共7个",
    "点名：甲",
    "点名：丙",
    "点名：丁",
    "点名：戊",
    "隔二：6",
    "隔二：4",
    "隔二：2",
    "已开始",
    // the asynchronous task, after the launch method has returned
    "数到：第0次，计数1",
    "数到：第2次，计数2",
    "数到：第3次，计数3",
    "数到：停在3，计数3",
    "长跑：1000",
};

std::string expectedOutput() {
    std::string text;
    for (const char* line : kFixtureLines) text += std::string(line) + "\n";
    return text;
}

bool haveCompilers() { return runCommand("command -v g++ && command -v cmake").status == 0; }

// Built once for the suite: the compiler's run, then g++ on the generated sources.
class CxxFixtureProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() { build_ = new CxxBuild({}, "程序", {"--line-map", "%ROOT%/LINE_MAP"}); }
    static void TearDownTestSuite() {
        delete build_;
        build_ = nullptr;
    }
    static CxxBuild* build_;
};
CxxBuild* CxxFixtureProgram::build_ = nullptr;

TEST_F(CxxFixtureProgram, GeneratesClassesAcrossPackagesWithBoxesAndHandlers) {
    ASSERT_EQ(build_->run.status, 0) << build_->run.output;
    // A class of another package is qualified, one of the runtime's namespace never.
    EXPECT_NE(build_->file("圆形.h").find("class 圆形 : public 示例_形状::形状 {\n"), std::string::npos);
    EXPECT_NE(build_->file("圆形.h").find("  CVoxDouble 面积() override;\n"), std::string::npos);
    std::string launch = build_->file("启动类.cpp");
    for (const char* line : {
             // boxing into a variant and reading back through the wrapper class
             "  std::any 盒子 = CVoxDoubleBox(0.1);\n",
             "  CVoxDouble 取回 = CVoxDoubleBox(盒子);\n",
             "std::make_shared<CVoxArray<std::any>>(std::initializer_list<std::any>{CVoxIntBox(1), "
             "CVoxStringBox(_TSTR(\"二\")), CVoxCharBox(L'三'), CVoxBoolBox(true)});\n",
             // a handler keeps copies of what it uses
             "  计数->bind_变化了([=] (const CVoxInt& 新值) mutable -> void {\n",
             "  std::shared_ptr<CVoxArray<CVoxInt>> 平方 = std::make_shared<CVoxArray<CVoxInt>>(5, 0);\n",
             "  for (const std::shared_ptr<示例_形状::形状>& 一个 : *图形) {\n",
             // a test and a cast of a class of the chain, checked at run time
             "    if (std::dynamic_pointer_cast<圆形>(一个) != nullptr) {\n",
             "      std::shared_ptr<圆形> 圆 = std::dynamic_pointer_cast<圆形>(一个);\n",
             // a switch on a text compares case by case
             "    const auto& vox_selected = 等级;\n"
             "    if (vox_selected == _TSTR(\"优秀\")) {\n",
             "    } else if (vox_selected == _TSTR(\"良好\") || vox_selected == _TSTR(\"及格\")) {\n",
         })
        EXPECT_NE(launch.find(line), std::string::npos) << line << "\n" << launch;
    // A library list is a class of its own; a for-each over it asks its iterator, an array keeps its
    // range-based for.
    for (const char* line : {
             "  std::shared_ptr<列表__文本__> 名字们 = std::make_shared<列表__文本__>();\n",
             " = 名字们->取遍历器(); ",
             "->还有下一个();) {\n    CVoxString 名字 = ",
             "  for (const CVoxString& 一个 : *来的) {\n",
         })
        EXPECT_NE(launch.find(line), std::string::npos) << line << "\n" << launch;
    std::string list = build_->file("列表__文本__.h");
    EXPECT_NE(list.find("  std::shared_ptr<遍历器__文本__> 取遍历器();\n"), std::string::npos) << list;
    // A parameter the body assigns is taken by value (a reference to a constant could not take the
    // assignment); the other one stays a constant reference.
    EXPECT_NE(build_->file("启动类.h").find("  CVoxInt 翻倍(CVoxInt 值, const CVoxInt& 次数);\n"), std::string::npos)
        << build_->file("启动类.h");
    EXPECT_NE(launch.find("CVoxInt 启动类::翻倍(CVoxInt 值, const CVoxInt& 次数) {\n"), std::string::npos) << launch;
    // A counted loop whose step is written negated counts down.
    EXPECT_NE(launch.find("  for (CVoxInt m = 6;m > 0;m+=vox::CVoxNegate<CVoxInt>(步)) {\n"), std::string::npos)
        << launch;
    // An asynchronous method: its context keeps the object, its segments go to the schedulers and the loop.
    std::string task = build_->file("异步任务.cpp");
    for (const char* line :
         {"  rn_2->vox_owner = shared_from_this();\n", "      vox::GetGlobalScheduler().Submit([=]() mutable {\n",
          "      vox::GetMainLooper().PostMessage([=]() mutable {\n"})
        EXPECT_NE(task.find(line), std::string::npos) << line << "\n" << task;
    EXPECT_NE(build_->file("异步任务_数到_异步上下文.h").find("  std::any vox_owner;\n"), std::string::npos);
}

TEST_F(CxxFixtureProgram, LineMapLeadsBackToTheSources) {
    ASSERT_EQ(build_->run.status, 0) << build_->run.output;
    SourceMapping mapping((build_->root / "LINE_MAP").string());
    std::string launch = build_->file("启动类.cpp");
    // The output line of the first statement of 启动方法, 0-based as the map counts.
    size_t at = launch.find("  std::shared_ptr<CVoxArray<std::shared_ptr<示例_形状::形状>>> 图形");
    ASSERT_NE(at, std::string::npos);
    uint32_t line = uint32_t(std::count(launch.begin(), launch.begin() + long(at), '\n'));
    SourceLine source = mapping.getSourceLine("启动类.cpp", line);
    EXPECT_TRUE(source.path.ends_with("启动类.vx")) << source.path;
    EXPECT_EQ(source.line, 13u);
}

TEST_F(CxxFixtureProgram, RunsAsCompiledByTheGppLine) {
    if (!haveCompilers()) GTEST_SKIP() << "g++ and cmake are not installed";
    ASSERT_EQ(build_->run.status, 0) << build_->run.output;
    fs::path src = build_->out / "src";
    auto compiled = runCommand("cd " + quoted(src.string()) + " && sh commands-g++.sh");
    ASSERT_EQ(compiled.status, 0) << compiled.output;
    auto ran = runCommand("(cd " + quoted(src.string()) + " && ./main.exe 2>stderr.txt)");
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.output, expectedOutput());
    EXPECT_EQ(readText(src / "stderr.txt"), "");
}

TEST_F(CxxFixtureProgram, RunsCleanUnderSanitizersAsBuiltByCMake) {
    if (!haveCompilers()) GTEST_SKIP() << "g++ and cmake are not installed";
    ASSERT_EQ(build_->run.status, 0) << build_->run.output;
    fs::path src = build_->out / "src", binary = build_->root / "cmake-build";
    auto configured = runCommand("cmake -S " + quoted(src.string()) + " -B " + quoted(binary.string()) +
                                 " '-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=all -g'");
    ASSERT_EQ(configured.status, 0) << configured.output;
    auto compiled = runCommand("cmake --build " + quoted(binary.string()) + " -j2");
    ASSERT_EQ(compiled.status, 0) << compiled.output;
    auto ran = runCommand("(cd " + quoted(binary.string()) + " && ./main 2>stderr.txt)");
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.output, expectedOutput());
    EXPECT_EQ(readText(binary / "stderr.txt"), "");
}

}  // namespace
}  // namespace voxc
