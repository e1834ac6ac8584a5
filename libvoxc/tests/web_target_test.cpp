// The web target: the shared printer's statement and expression forms with the JavaScript tokens, number
// and character literals, and a whole build of the web fixture (modules, pages, style sheet, names).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backend/target_printer.h"
#include "compiler/context_setup.h"
#include "driver_run.h"
#include "hand_trees.h"
#include "ide_test_support.h"
#include "platform/web/js_file_generator.h"
#include "platform/web/web_source_generator.h"
#include "util/name_table.h"
#include "util/options.h"

namespace voxc {
namespace {

namespace fs = std::filesystem;

// Each tree is built by hand and printed through JsFileGenerator, so neither the parser nor the
// lowering steps can affect the result.
TEST(TargetPrinter, JavaScriptFormsOfExpressions) {
    Trees t;
    auto unary = [&](TokenKind op, ExprPtr e) {
        auto u = t.make<UnaryTree>();
        u->op = int32_t(op);
        u->operand = std::move(e);
        return u;
    };
    auto access = t.make<ArrayAccessTree>();
    access->array = t.id("表");
    access->index = t.lit(ConstValue::ofInt(2));
    auto assign = t.make<AssignTree>();
    assign->target = t.id("甲");
    // The constant's text already contains its backslashes, as \"已转义\". The printer therefore adds
    // only the outer quotes; escaping again would double the backslashes.
    assign->value = t.lit(ConstValue::ofText("\\\"已转义\\\""));
    auto parens = t.make<ParensTree>();
    parens->expression = t.binary(TokenKind::OR, t.id("甲"), t.id("乙"));
    auto elements = t.make<NewArrayTree>();
    elements->elements = {t.lit(ConstValue::ofInt(1)), t.lit(ConstValue::ofInt(2))};
    // JavaScript has no casts, so the target type 狗 disappears and only 值 is printed.
    auto cast = t.make<TypeCastTree>();
    cast->expression = t.id("值");
    cast->targetType = t.id("狗");
    auto multi = t.make<MultiExprTree>();
    multi->expressions = {t.id("甲"), t.id("乙")};
    auto field = t.make<FieldAccessTree>();
    // The identifier 本对象 is printed as this, and 空 further down as undefined. That differs from
    // the constant none, which prints as null.
    field->target = t.id("本对象");
    field->member = std::static_pointer_cast<IdentifierTree>(t.id("名字"));
    auto ret = t.make<ReturnTree>();
    ret->expression = t.id("空");

    // The space in "- -1" is essential, because "--1" would be read as a decrement. Long constants
    // carry the suffix n, which makes them BigInt literals. No parentheses are added to 甲 && 乙 %
    // 丙, since % binds tighter than &&; the ones around 甲 || 乙 come from their own tree node.
    const std::pair<ExprPtr, const char*> cases[] = {
        {t.lit(ConstValue::none()), "null"},
        {t.lit(ConstValue::ofBool(true)), "true"},
        {t.lit(ConstValue::ofLong(9000000000LL)), "9000000000n"},
        {t.lit(ConstValue::ofDouble(3.14159265)), "3.14159265"},
        {t.lit(ConstValue::ofChar(U'岚')), "'岚'"},
        {t.lit(ConstValue::ofChar('\'')), "'\\''"},
        {t.binary(TokenKind::AND, t.id("甲"), t.binary(TokenKind::PERCENT, t.id("乙"), t.id("丙"))), "甲 && 乙 % 丙"},
        {unary(TokenKind::MINUS, t.lit(ConstValue::ofInt(-1))), "- -1"},
        {unary(TokenKind::MINUS, unary(TokenKind::MINUS, t.id("甲"))), "- -甲"},
        {parens, "(甲 || 乙)"},
        {access, "表[2]"},
        {assign, "甲 = \"\\\"已转义\\\"\""},
        {elements, "[1, 2]"},
        {cast, "值"},
        {multi, "甲, 乙"},
        {field, "this.名字"},
        {t.call("做", {t.id("甲"), t.lit(ConstValue::ofInt(0))}), "做(甲, 0)"},
        {ret, "return undefined"},
    };
    for (const auto& [tree, expected] : cases) EXPECT_EQ(t.print<JsFileGenerator>(tree), expected);
}

// The expected texts include line breaks and indentation, so a change to the printer's layout
// fails here as well as a change of tokens.
TEST(TargetPrinter, JavaScriptFormsOfStatements) {
    Trees t;
    auto chain = t.elseIfChain();
    auto loop = t.countedLoop(t.lit(ConstValue::ofInt(0)), t.id("n"), t.lit(ConstValue::ofInt(1)),
                              {t.stmt(t.make<ContinueTree>())});

    // A negative step counts down: the loop runs while the counter is above the end.
    auto minusOne = t.make<UnaryTree>();
    // The step -1 is a minus applied to the constant 1, while downLiteral below holds -2 as a
    // single constant. Both must be recognised as negative, or the condition would be i < n's end
    // value and the loop would not run downwards.
    minusOne->op = int32_t(TokenKind::MINUS);
    minusOne->operand = t.lit(ConstValue::ofInt(1));
    auto down = t.countedLoop(t.id("n"), t.lit(ConstValue::ofInt(0)), minusOne, {t.stmt(t.make<ContinueTree>())});
    auto downLiteral = t.countedLoop(t.id("n"), t.lit(ConstValue::ofInt(0)), t.lit(ConstValue::ofInt(-2)), {});

    auto each = t.make<ForEachTree>();
    each->first = t.id("项");
    each->iterated = t.id("表");
    each->body = t.block({});

    // One case with two conditions becomes two labels over one body, "case 1:" and "case 2:". The
    // tree has no break of its own; the printer adds it so that control does not fall into the
    // default, which comes last and needs none.
    auto first = t.make<CaseTree>();
    first->conditions = {t.lit(ConstValue::ofInt(1)), t.lit(ConstValue::ofInt(2))};
    first->body = t.block({t.stmt(t.call("小"))});
    auto otherwise = t.make<CaseTree>();
    otherwise->body = t.block({t.stmt(t.call("大"))});
    auto choice = t.make<SwitchTree>();
    choice->selector = t.id("数");
    choice->cases = {first};
    choice->defaultCase = otherwise;

    // The number in each segment is extra indentation on top of the block's. Inside the loop body,
    // indented by 2, a(); starts at column 2 and b(); at 2 + 4 = 6.
    auto code = t.code({{0, "a();"}, {4, "b();"}});
    auto self = t.make<CodeRefTree>();
    self->refKind = 0;
    // The reference is appended to the second segment, so it is printed directly after b(); on the
    // same line. Kind 0 prints as __this_obj.
    code->segments[1]->parts.push_back(self);
    auto loopWhile = t.make<WhileLoopTree>();
    loopWhile->condition = t.id("还有");
    loopWhile->body = t.block({code});

    const std::pair<StmtPtr, const char*> cases[] = {
        {chain, "if (甲) {\n  一();\n} else if (乙) {\n  二();\n} else {\n  break;\n}"},
        {loop, "for (let i = 0;i < n;i+=1) {\n  continue;\n}"},
        {down, "for (let i = n;i > 0;i+=-1) {\n  continue;\n}"},
        {downLiteral, "for (let i = n;i > 0;i+=-2) {\n}"},
        {each, "for (let 项 of 表) {\n}"},
        {choice, "switch (数) {\n  case 1:\n  case 2:\n    小();\n    break;\n  default:\n    大();\n}"},
        {loopWhile, "while (还有) {\n  a();\n      b();__this_obj\n}"},
    };
    for (const auto& [tree, expected] : cases) EXPECT_EQ(t.print<JsFileGenerator>(tree), expected);
}

// The text must be short but lose nothing: 0.1 stays "0.1", while 0.30000000000000004 keeps all
// its digits because "0.3" would read back as a different double.
TEST(TargetPrinter, FloatingConstantsReadBackAsTheSameValue) {
    const std::pair<ConstValue, const char*> cases[] = {
        {ConstValue::ofDouble(0.1), "0.1"},
        {ConstValue::ofDouble(100.0), "100"},
        {ConstValue::ofDouble(1e21), "1e+21"},
        {ConstValue::ofDouble(1e20), "1e+20"},
        {ConstValue::ofDouble(2.5e-7), "2.5e-07"},
        {ConstValue::ofDouble(1200.0), "1200"},
        {ConstValue::ofDouble(0.30000000000000004), "0.30000000000000004"},
        {ConstValue::ofDouble(123456789.125), "123456789.125"},
        {ConstValue::ofFloat(0.1f), "0.1"},
        {ConstValue::ofInt(-2147483647 - 1), "-2147483648"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(formatNumber(value), expected);
        // The comparison is exact on purpose. The float is left out, since "0.1" read as a double
        // is not the value of 0.1f widened to a double.
        if (value.kind == ConstKind::DOUBLE) EXPECT_EQ(std::stod(formatNumber(value)), value.real);
    }
    EXPECT_EQ(escapeCharacter('\\'), "\\\\");
    EXPECT_EQ(escapeCharacter('\n'), "\\n");
    // U+2028 is a line separator, which older JavaScript engines treat as the end of the line even
    // inside a string literal, so it is written as an escape.
    EXPECT_EQ(escapeCharacter(0x2028), "\\u2028");
}

// ---- whole builds of the web fixture

struct WebBuild {
    test::TempProject project;
    fs::path root, out;
    // The constructor does not check the outcome. Each test must look at run.status itself, since
    // some of them expect the build to fail.
    DriverRun run;

    // The web fixture's files, the library and `extra` files, built with original names.
    explicit WebBuild(const Files& extra, bool fixture = true) {
        // Collects the fixture's files first and the extra ones after them, so that withLibrary
        // receives the complete list. Tests that bring their own 启动页, or need it to be absent,
        // turn the fixture off.
        SourceList own;
        if (fixture)
            for (const auto& e : fs::directory_iterator(fs::path(VOXC_FIXTURES_DIR) / "web"))
                if (e.path().extension() == ".vx")
                    own.push_back(project.write(e.path().filename().string(), readText(e.path())));
        for (const auto& [name, text] : extra) own.push_back(project.write(name, text));
        test::withLibrary(project, own);
        root = fs::path(project.uri("x").getLocalPath()).parent_path();
        // copy_file does not create missing folders, so res has to exist first. The picture is
        // copied even without the fixture, because the command line always names this folder as a
        // search prefix.
        fs::create_directories(root / "res");
        fs::copy_file(fs::path(VOXC_FIXTURES_DIR) / "web" / "res" / "标志.png", root / "res" / "标志.png");
        out = root / "out";
        // Original names keep the identifiers of the sources, which lets the tests look for files
        // such as 演示.js and for fields by name.
        run = runDriver({"--platform", "html", "--output", out.string(), "--names", "original", "--package",
                         "示例.网页", "--search-prefix", "res=" + (root / "res").string(), root.string()});
    }
    std::string file(const std::string& name) const { return readText(out / "src" / name); }
};

// Builds the whole fixture plus one extra page, then checks the generated modules, pages, style
// sheet and copied resource against each other.
TEST(WebTarget, BuildsModulesPagesAndOneStyleRulePerStyleText) {
    WebBuild build(Files{{"关于.vx", "包名 示例.网页\n@强制输出\n类 关于页 : 网页\n结束 类\n"}});
    ASSERT_EQ(build.run.status, 0) << build.run.output;
    EXPECT_FALSE(fs::exists(build.out / "src" / "启动页.js")) << "the launch page is written as index";
    std::string index = build.file("index.js");
    EXPECT_TRUE(index.starts_with("// Generated by vexorin development platform\n")) << index;
    EXPECT_NE(index.find("export class index extends 网页 {"), std::string::npos) << index;

    // The page's script must import the class by the same name that index.js exports, create it
    // and then call onInit, which is where a page sets up its fields.
    std::string page = build.file("index.html");
    EXPECT_NE(page.find("    <title>岚枢网页</title>\n\n</head>"), std::string::npos) << page;
    EXPECT_NE(page.find("    import {index} from './index.js';\n    let window = new index();\n    window.onInit();"),
              std::string::npos)
        << page;
    // The first check compares the whole page with what htmlPage returns. The next one spells out
    // the head, so a change in htmlPage itself is noticed too.
    EXPECT_EQ(build.file("关于页.html"), htmlPage("关于页", ""));
    EXPECT_NE(build.file("关于页.html")
                  .find("<head>\n    <meta charset=\"UTF-8\">\n    <meta name=\"viewport\" "
                        "content=\"width=device-width, initial-scale=1.0\">\n    \n</head>"),
              std::string::npos)
        << "a page without metadata has an empty head line";

    // The whole sheet is compared, so a second rule for the repeated text would fail. The field
    // 同样红字 is accordingly given the existing rule's name, 红字.
    EXPECT_EQ(build.file("vox_user.css"), ".红字 {color: rgb(255, 0, 0);}\n")
        << "the same style text twice is one rule";
    EXPECT_NE(index.find("同样红字 = \"红字\";"), std::string::npos) << index;
    EXPECT_NE(index.find("粗体 = \"bold\";"), std::string::npos) << index;
    // The path is relative to the page in src, so the picture must also have been copied to
    // src/res, as the next check confirms.
    EXPECT_NE(index.find("标志 = \"./res/标志.png\";"), std::string::npos) << index;
    EXPECT_TRUE(fs::exists(build.out / "src" / "res" / "标志.png"));

    std::string demo = build.file("演示.js");
    // In JavaScript, new Array(5) alone has five empty slots that read as undefined. The fill
    // gives the elements their starting value, 0 for numbers and an empty string for text.
    EXPECT_NE(demo.find("new Array(5).fill(0)"), std::string::npos) << "a sized array is a valid expression:\n" << demo;
    EXPECT_NE(demo.find("new Array(2).fill(\"\")"), std::string::npos) << demo;
    EXPECT_NE(build.file("圆形.js").find("import {形状} from './形状.js';"), std::string::npos);
}

// The component calls 创建完毕 through this at the end of its constructor, after super(), because
// JavaScript forbids using this before that call. The page instead creates its component in
// onInit.
TEST(WebTarget, CustomComponentsRunTheirCreatedMethodAsAMethodOfTheObject) {
    WebBuild build(Files{{"组件.vx",
                          "包名 示例.网页\n类 启动页 : 网页\n\t@强制输出\n\t变量 面板 : 我的面板\n结束 类\n"
                          "类 我的面板 : 自定义组件\n\t方法 创建完毕()\n\t\t调试输出(\"好\")\n\t结束 方法\n结束 类\n"}},
                   false);
    ASSERT_EQ(build.run.status, 0) << build.run.output;
    std::string panel = build.file("我的面板.js");
    EXPECT_NE(panel.find("constructor() {\n    super();\n    this.创建完毕();\n  }"), std::string::npos) << panel;
    std::string index = build.file("index.js");
    EXPECT_NE(index.find("onInit() {\n    this.面板 = new 我的面板();\n  }"), std::string::npos) << index;
}

// The loop over key and value brings in the map's entry class while the page is being processed.
// The page must still end up with its onInit, which the generated HTML calls by name.
TEST(WebTarget, APageThatWalksAMapKeepsItsInitialisation) {
    // The map's entry class is lowered after the page, whose own lowering is still under way.
    WebBuild build(Files{{"表.vx",
                          "包名 示例.网页\n类 启动页 : 网页\n\t@强制输出\n\t方法 走(表 : 键值表<整数, 文本>)\n"
                          "\t\t循环(表 -> 键, 值)\n\t\t\t调试输出(值)\n\t\t结束 循环\n\t结束 方法\n结束 类\n"}},
                   false);
    ASSERT_EQ(build.run.status, 0) << build.run.output;
    EXPECT_NE(build.file("index.js").find("onInit() {"), std::string::npos) << build.file("index.js");
}

// The launch page is written as index.js, and so would be a class named index. Packages do not
// keep them apart, because all modules go into the one folder src. 用它 calls index.做() so that the
// second class is in use.
TEST(WebTarget, TwoClassesOfOneOutputFileNameAreAnError) {
    WebBuild build(Files{{"重名.vx", "包名 示例.网页\n类 启动页 : 网页\n结束 类\n"},
                         {"另一个.vx",
                          "包名 示例.别处\n类 index\n\t@静态\n\t方法 做()\n\t结束 方法\n结束 类\n"
                          "@强制输出\n类 用它\n\t@强制输出\n\t方法 用()\n\t\tindex.做()\n\t结束 方法\n结束 类\n"}},
                   false);
    EXPECT_NE(build.run.status, 0) << build.run.output;
    // The message names the class that already wrote the file, here 示例.别处.index, so the check also
    // depends on that class being written before the page.
    EXPECT_NE(build.run.output.find("index.js\"：类\"示例.别处.index\"已写入同名文件"), std::string::npos)
        << build.run.output;
}

// The only class, 甲, is not a page, so the build has nothing to write as index. It must fail with
// a message that mentions 启动页, the name it looked for.
TEST(WebTarget, AMissingLaunchPageIsReported) {
    WebBuild build(Files{{"无入口.vx", "包名 示例.网页\n类 甲\n结束 类\n"}}, false);
    EXPECT_NE(build.run.status, 0);
    EXPECT_NE(build.run.output.find("启动页"), std::string::npos) << build.run.output;
}

}  // namespace
}  // namespace voxc
