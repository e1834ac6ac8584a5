// The Android target: the Java column of the shared printer, the platform classes of the Android library,
// the component-variable check, what lowering adds and how the Java files print it, events as listener
// interfaces, the AndroidX library resolver, and the fixture app compiled by javac against the API stubs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "android_build.h"
#include "attr_helpers.h"
#include "backend/source_mapping.h"
#include "code/type.h"
#include "compiler/source_compiler.h"
#include "driver_run.h"
#include "enter/target_output.h"
#include "hand_trees.h"
#include "ide_test_support.h"
#include "platform/android/android_lib_resolver.h"
#include "platform/android/android_tree_lower.h"
#include "platform/android/java_class_generator.h"
#include "platform/android/java_type_printer.h"
#include "tree/tree_maker.h"
#include "tree/tree_table.h"

namespace voxc {
namespace {

namespace fs = std::filesystem;


// ---- the Java column of the shared printer

struct JavaTrees : Trees {
    // Symbols made by type(), typed() and method() are appended here, so they live as long as the
    // JavaTrees object. A symbol kept in a local alone would be gone once its helper returns, and
    // the tree would be printed with a dead reference.
    std::vector<SymbolPtr> symbols;  // the types and trees below hold their symbols weakly
    // Two calls with the same name make two distinct classes. A test that needs one class in
    // several places, such as the iterator type in the statement test, has to keep the returned
    // pointer and pass it on.
    TypePtr type(const std::string& name, const std::string& alias = "") {
        auto c = std::make_shared<ClassSymbol>();
        c->name = names->intern(name);
        c->outputName = name;
        c->type = std::make_shared<ClassType>(c);
        if (!alias.empty()) {
            // The flag and the property are set together or not at all. With them, type("整数",
            // "int") prints as int; without them, type("狗") prints under its own output name, 狗.
            c->flags |= FLAG_ALIAS_CLASS;
            c->setProperty(names->referenceClass, alias);
        }
        symbols.push_back(c);
        return c->type;
    }
    // An identifier bound to the class of a type, or to a variable of that type.
    std::shared_ptr<IdentifierTree> typed(const std::string& name, const TypePtr& t, bool variable = false) {
        auto i = make<IdentifierTree>();
        i->name = names->intern(name);
        // The two branches differ in what the identifier stands for: a variable gets a fresh
        // symbol of its own, while a class name shares the symbol of its type. An array type is
        // passed with variable = true, since the other branch takes the symbol from the class of
        // the type.
        if (variable) {
            auto v = std::make_shared<VarSymbol>();
            v->name = i->name;
            v->outputName = name;
            v->type = t;
            i->symbol = v;
            symbols.push_back(v);
        } else {
            i->symbol = classOf(t);
        }
        // No attribution pass runs over these hand-made trees, so the type it would leave on the
        // identifier is written here, beside the one on the symbol.
        i->type = t;
        return i;
    }
    // A method of that class answering `result`.
    void method(const TypePtr& owner, const std::string& name, const TypePtr& result) {
        auto cls = classOf(owner);
        // type() leaves a class without a member scope, so the first method added creates it and
        // later ones join it.
        if (!cls->members) cls->members = std::make_shared<MutableScope>();
        auto m = std::make_shared<MethodSymbol>();
        m->name = names->intern(name);
        m->outputName = name;
        // The symbol carries the result type directly and takes no parameters. That is enough for
        // the iterator methods, which are called without arguments and whose result type names the
        // loop variable.
        m->type = result;
        cls->members->add(m);
        symbols.push_back(m);
    }
    // This member hides the base class template of the same name, so the call has to name Trees
    // explicitly. It fixes the generator to the Java one for the tests below.
    std::string print(const TreePtr& tree) { return Trees::print<JavaClassGenerator>(tree); }
};

// The trees are put together by hand, without parser or attribution, so each row tests the printer
// alone. The printed text is compared whole, including spaces and brackets.
TEST(TargetPrinter, JavaFormsOfExpressions) {
    JavaTrees t;
    TypePtr integer = t.type("整数", "int"), text = t.type("文本", "String"), dog = t.type("狗");
    auto minus = t.make<UnaryTree>();
    minus->op = int32_t(TokenKind::MINUS);
    // A minus applied to the literal -1 is expected as "- -1". Without the space the two signs
    // would join into "--", which Java reads as a decrement operator.
    minus->operand = t.lit(ConstValue::ofInt(-1));
    auto parens = t.make<ParensTree>();
    parens->expression = t.binary(TokenKind::OR, t.id("甲"), t.id("乙"));
    auto access = t.make<ArrayAccessTree>();
    access->array = t.id("表");
    access->index = t.lit(ConstValue::ofInt(2));
    auto assign = t.make<AssignTree>();
    assign->target = t.id("甲");
    // The value already holds its backslashes: it is \"已转义\" before printing. The expected text
    // only gains the surrounding quotes, so a printer that escaped the value again would fail
    // here.
    assign->value = t.lit(ConstValue::ofText("\\\"已转义\\\""));
    auto elements = t.make<NewArrayTree>();
    elements->elements = {t.lit(ConstValue::ofInt(1)), t.lit(ConstValue::ofInt(2))};
    // The element type is not among the children of the tree; "int" in new int[]{1, 2} can come
    // only from this array type.
    elements->type = std::make_shared<ArrayType>(integer);
    // An array of a given length is a creation whose class is an array type tree. That tree holds
    // just the size, and the element type comes from the type of the creation. With int[] as the
    // element and 3 as the size the result is new int[3][]: Java wants the known length in the
    // first pair of brackets, so the size can't simply follow the printed element type.
    auto sized = [&](TypePtr element, int size) {
        auto array = t.make<ArrayTypeTree>();
        array->size = t.lit(ConstValue::ofInt(size));
        auto creation = t.make<NewClassTree>();
        creation->classType = array;
        creation->type = std::make_shared<ArrayType>(element);
        return creation;
    };
    // A cast binds tighter than a binary operator in Java, so the operand needs brackets when it
    // is one: (狗)(甲 + 乙), but plain (狗)值 for a single name.
    auto cast = [&](ExprPtr value) {
        auto c = t.make<TypeCastTree>();
        c->expression = std::move(value);
        c->targetType = t.typed("狗", dog);
        return c;
    };
    // Member access binds tighter than a cast, so here the whole cast is bracketed. Written as
    // (狗)值.名字, the cast would apply to the member instead of to 值.
    auto field = t.make<FieldAccessTree>();
    field->target = cast(t.id("值"));
    field->member = std::static_pointer_cast<IdentifierTree>(t.id("名字"));
    auto length = t.make<FieldAccessTree>();
    // On a target of array type the member 长度 is expected as Java's own length field. The type on
    // the variable is what tells this case from an ordinary member, which keeps its name as 名字
    // does above.
    length->target = t.typed("表", std::make_shared<ArrayType>(text), true);
    length->member = std::static_pointer_cast<IdentifierTree>(t.id("长度"));
    auto test = t.make<InstanceOfTree>();
    test->expression = t.id("值");
    test->testedType = t.typed("狗", dog);
    auto creation = t.make<NewClassTree>();
    creation->classType = t.typed("狗", dog);
    creation->arguments = {t.lit(ConstValue::ofInt(1))};
    auto ret = t.make<ReturnTree>();
    // The identifier 空 is the null value of the language, and it prints as null both alone and
    // inside a statement.
    ret->expression = t.id("空");

    // The number rows cover what Java demands of literals: 9000000000 doesn't fit an int and needs
    // its L, a float needs its F, and NaN and the infinities have no literal form and become
    // constants of Double or Float. The float 0.1f must print as 0.1F, not with the longer digits
    // it has when widened to a double.
    const std::pair<ExprPtr, const char*> cases[] = {
        {t.lit(ConstValue::none()), "null"},
        {t.lit(ConstValue::ofBool(false)), "false"},
        {t.lit(ConstValue::ofLong(9000000000LL)), "9000000000L"},
        {t.lit(ConstValue::ofDouble(3.14159265)), "3.14159265D"},
        {t.lit(ConstValue::ofDouble(1e20)), "1e+20D"},
        {t.lit(ConstValue::ofFloat(0.1f)), "0.1F"},
        {t.lit(ConstValue::ofDouble(std::nan(""))), "Double.NaN"},
        {t.lit(ConstValue::ofFloat(-std::numeric_limits<float>::infinity())), "Float.NEGATIVE_INFINITY"},
        {t.lit(ConstValue::ofChar(U'岚')), "'岚'"},
        {t.lit(ConstValue::ofChar('\'')), "'\\''"},
        {t.lit(ConstValue::ofChar('\n')), "'\\n'"},
        {t.id("空"), "null"},
        {t.binary(TokenKind::NE, t.id("甲"), t.binary(TokenKind::CARET, t.id("乙"), t.id("丙"))), "甲 != 乙 ^ 丙"},
        {minus, "- -1"},
        {parens, "(甲 || 乙)"},
        {access, "表[2]"},
        {assign, "甲 = \"\\\"已转义\\\"\""},
        {t.call("做", {t.id("甲"), t.lit(ConstValue::ofInt(0))}), "做(甲, 0)"},
        {elements, "new int[]{1, 2}"},
        {sized(text, 3), "new String[3]"},
        {sized(std::make_shared<ArrayType>(integer), 3), "new int[3][]"},
        {creation, "new 狗(1)"},
        {cast(t.id("值")), "(狗)值"},
        {cast(t.binary(TokenKind::PLUS, t.id("甲"), t.id("乙"))), "(狗)(甲 + 乙)"},
        {field, "((狗)值).名字"},
        {length, "表.length"},
        {test, "值 instanceof 狗"},
        {ret, "return null"},
    };
    for (const auto& [tree, expected] : cases) EXPECT_EQ(t.print(tree), expected);
}

TEST(TargetPrinter, JavaFormsOfStatements) {
    JavaTrees t;
    auto each = t.make<ForEachTree>();
    // The declared type in the loop head, int, comes from the alias of the variable's type, not
    // from its name 整数.
    each->first = t.typed("项", t.type("整数", "int"), true);
    each->iterated = t.id("表");
    each->body = t.block({});

    // A list of the program or library, and a class of the Java runtime with the same methods.
    TypePtr text = t.type("文本", "String"), list = t.type("列表__文本__"), iterator = t.type("遍历器__文本__");
    // Both classes answer 取遍历器, so the presence of that method can't decide the loop form. What
    // separates them is the alias to java.util.List, which Java can walk with an enhanced for.
    TypePtr runtimeList = t.type("名单", "java.util.List");
    for (const auto& owner : {list, runtimeList}) t.method(owner, "取遍历器", iterator);
    // These two methods supply the names used in the explicit loop: the first becomes its
    // condition, the second the first statement of its body. Their owner is the very type that
    // 取遍历器 answers above.
    t.method(iterator, "还有下一个", t.type("逻辑型", "boolean"));
    t.method(iterator, "下一个", text);
    // The element variable is a text and the iterated variable has the type given, so one helper
    // serves both the list of the program and the Java list.
    auto walk = [&](const TypePtr& source, std::vector<StmtPtr> body) {
        auto loop = t.make<ForEachTree>();
        loop->first = t.typed("名字", text, true);
        loop->iterated = t.typed("名字们", source, true);
        loop->body = t.block(std::move(body));
        return loop;
    };

    auto loopWhile = t.make<WhileLoopTree>();
    loopWhile->condition = t.id("还有");
    // The number before each text is its own indent, added to the two spaces of the block. An
    // indent of 4 gives 2 more, so b(); stands at column 4; an indent of 3 gives 1 more, so c();
    // stands at column 3.
    loopWhile->body = t.block({t.code({{0, "a();"}, {4, "b();"}, {3, "c();"}})});

    // The nested if of an else branch gets a block of its own instead of being joined to the else.
    // The counted loop shows the step written as i+=2 in the loop head, where a continue still
    // reaches it.
    const std::pair<StmtPtr, const char*> cases[] = {
        {t.elseIfChain(), "if (甲) {\n  一();\n} else {\n  if (乙) {\n    二();\n  } else {\n    break;\n  }\n}"},
        {t.countedLoop(t.lit(ConstValue::ofInt(0)), t.id("n"), t.lit(ConstValue::ofInt(2)),
                       {t.stmt(t.make<ContinueTree>())}),
         "for (int i = 0;i < n;i+=2) {\n  continue;\n}"},
        {each, "for (int 项 : 表) {\n}"},
        // An object that is no java.lang.Iterable asks the iterator it answers before every iteration, so a
        // continue goes on to the next element.
        {walk(list, {t.stmt(t.make<ContinueTree>()), t.stmt(t.make<BreakTree>())}),
         "for (var rn_1 = 名字们.取遍历器(); rn_1.还有下一个();) {\n"
         "  String 名字 = rn_1.下一个();\n  continue;\n  break;\n}"},
        {walk(runtimeList, {}), "for (String 名字 : 名字们) {\n}"},
        // Embedded code keeps half of each line's own indent, rounded down.
        {loopWhile, "while (还有) {\n  a();\n    b();\n   c();\n}"},
    };
    for (const auto& [tree, expected] : cases) EXPECT_EQ(t.print(tree), expected);
}

TEST(TargetPrinter, JavaTypes) {
    JavaTrees t;
    TypePtr list = t.type("列表");
    // Two instances of templates are set against each other. The one aliased to java.util.List is
    // a Java generic and prints its arguments, giving java.util.List<String>. The one named 盒_rn_3
    // is a class of its own in the output, so its name alone is expected although it also holds a
    // type argument.
    auto instance = std::make_shared<TemplateType>(classOf(t.type("列表<文本>", "java.util.List")));
    instance->typeArguments = {t.type("文本", "String")};
    auto own = std::make_shared<TemplateType>(classOf(t.type("盒_rn_3")));
    own->typeArguments = {t.type("文本", "String")};
    JavaTypePrinter printer(t.names);
    // A variant has no closer Java type than Object. The null type shares void with the type of a
    // method without a result.
    const std::pair<TypePtr, const char*> cases[] = {
        {list, "列表"},
        {t.type("文本", "String"), "String"},
        {std::make_shared<ArrayType>(std::make_shared<ArrayType>(t.type("字节", "byte"))), "byte[][]"},
        {instance, "java.util.List<String>"},
        {own, "盒_rn_3"},
        {std::make_shared<VariantType>(), "Object"},
        {std::make_shared<VoidType>(), "void"},
        {std::make_shared<NullType>(), "void"},
    };
    for (const auto& [type, expected] : cases) EXPECT_EQ(printer.print(type), expected);
    // The listener name is the event name with a letter raised and the ending added. 被单击 has no
    // letter with case and stays as it is, while 变化b becomes 变化B: the letter is raised even when
    // it isn't the first character.
    EXPECT_EQ(listenerName("changed"), "ChangedListener");
    EXPECT_EQ(listenerName("被单击"), "被单击Listener");
    EXPECT_EQ(listenerName("变化b"), "变化BListener");
}

// ---- enter and attribution against the Android library

// The Android library's files as a project's 基本库 folder, with each (old, new) text replacement applied.
std::vector<attrtest::FileText> libraryFiles(const std::vector<std::pair<std::string, std::string>>& edits = {}) {
    // The edits let a test break the library in one place without keeping a second copy of it.
    // They are applied in the order given, so a later edit sees the text left by an earlier one.
    // Text that isn't found changes nothing and raises no error, so a wording change in the
    // library can make an edit silently idle.
    std::vector<attrtest::FileText> out;
    for (const auto& e : fs::directory_iterator(androidLibrary())) {
        if (e.path().extension() != ".vx") continue;
        std::string text = readText(e.path());
        // The search goes on after the inserted text, so a replacement that contains the text it
        // replaces isn't replaced again. The text to look for must not be empty, since an empty
        // one matches at each position and the loop would not end.
        for (const auto& [from, to] : edits)
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        out.push_back({"file:///基本库/" + e.path().filename().string(), text});
    }
    // A directory is listed in no fixed order. Sorting by address gives the compiler the same
    // sequence of files on each run, and with it a stable order of diagnostics.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.uri < b.uri; });
    return out;
}

attrtest::Compiled compileAndroid(const std::string& program,
                                  const std::vector<std::pair<std::string, std::string>>& edits = {},
                                  bool ideMode = false) {
    auto files = libraryFiles(edits);
    // The program goes last, after the sorted library files, and lies in a different folder from
    // them.
    files.push_back({"file:///测试/程序.vx", program});
    // The two lambdas have different types, so both sides of the conditional are converted to the
    // setter type by hand; without that it would not compile.
    auto configure = ideMode ? attrtest::OptionsSetter([](Options& o) {
        o.platform = TargetPlatform::ANDROID;
        o.ideMode = true;
    })
                             : attrtest::OptionsSetter([](Options& o) { o.platform = TargetPlatform::ANDROID; });
    // As a compiler sets up: with the Android processors and value rules.
    auto registerProcessors = [](const ContextPtr& context) {
        PlatformStrategy::find(context)->registerAnnotationProcessors(context);
    };
    return attrtest::compileProject(files, configure, false, registerProcessors);
}

std::vector<std::string> keysAndArguments(const attrtest::Compiled& compiled, const std::string& prefix) {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match at the start only, which makes this a test for
    // the prefix. The matches keep the order in which they were reported.
    for (const auto& d : compiled.diagnostics->diagnostics)
        if (d.key.rfind(prefix, 0) == 0) out.push_back(d.key + " " + d.message);
    return out;
}

TEST(AndroidPlatform, TheLibraryChecksCleanAndFillsEveryPlatformSlot) {
    // The program is an empty class, so a diagnostic in this compilation would have to come from
    // the library or from the set-up of the platform. The listing takes in the whole project for
    // that reason, not just the program.
    auto compiled = compileAndroid("类 甲\n结束 类\n");
    EXPECT_EQ(compiled.listing(compiled.diagnostics->diagnostics), "");
    EXPECT_EQ(SymbolTable::instance(compiled.context)->platformClasses.size(), 13u);
}

TEST(AndroidPlatform, AMissingEnvironmentIsReportedAndTheLookUpsGoOnAnyOtherMissingClassEndsThem) {
    // The message is rebuilt from the class name, so the rows below state just what differs
    // between them.
    const auto missed = [](const char* name) {
        return std::string("enter.basic-type.missed 当前编译环境中缺少编译器必要类型定义类 \"") + name +
               "\"，此为致命错误";
    };
    struct Case {
        std::string from, to;
        std::vector<std::string> reports;
        size_t slots;  // platform classes found
    };
    // The first row loses one of the 13 classes and still finds the other 12, so the search went
    // on. The second stops at the missing class with 2 found. In the third all 13 classes are
    // there and one of them lacks a method, which is reported as a missing member. The line break
    // in the first edit limits it to the declaration, where the name ends the line.
    const Case cases[] = {
        {"类 安卓环境\n", "类 别的环境\n", {missed("安卓环境")}, 12},
        {"类 布局组件 : 窗口组件\n", "类 别的组件 : 窗口组件\n", {missed("布局组件")}, 2},
        {"方法 取安卓环境()",
         "方法 取环境()",
         {"enter.basic-type.method.missed 类\"窗口组件\"中缺少成员\"取安卓环境\"，编译环境缺失，此为致命错误"},
         13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        auto compiled = compileAndroid("类 甲\n结束 类\n", {{c.from, c.to}});
        // A renamed class or method can cause further errors where the library still uses the old
        // name. The prefix keeps those out of the comparison.
        EXPECT_EQ(keysAndArguments(compiled, "enter.basic-type"), c.reports);
        EXPECT_EQ(SymbolTable::instance(compiled.context)->platformClasses.size(), c.slots);
    }
}

TEST(AndroidPlatform, ComponentVariablesOutsideWindowsAndComponentsMustBeReferenceVariables) {
    const char* program =
        "包名 测试\n"
        "类 普通\n"
        "\t变量 甲 : 按钮\n"
        "\t变量 乙 : 按钮?\n"
        "\t变量 丙 : 按钮 = 空\n"
        "\t方法 做(参 : 标签)\n"
        "\t\t变量 丁 : 标签\n"
        "\t结束 方法\n"
        "结束 类\n"
        "类 窗 : 安卓窗口\n"
        "\t变量 甲 : 按钮\n"
        "结束 类\n"
        "类 件 : 自定义组件\n"
        "\t变量 甲 : 按钮\n"
        "结束 类\n";
    // The check has to give the same reports when the compiler serves an editor as when it builds.
    for (bool ideMode : {false, true}) {
        auto compiled = compileAndroid(program, {}, ideMode);
        std::vector<std::string> reports;
        for (const auto& d : compiled.own())
            reports.push_back(std::to_string(d.range.start.line) + " " + d.key + " " + d.message);
        const std::string text =
            " attr.android.component-var.context "
            "当前类不是窗口类，也不是窗口组件类，窗口组件相关的变量必须定义为参考变量，编译器无法自动创建";
        EXPECT_EQ(reports, (std::vector<std::string>{"2" + text, "6" + text})) << "ide mode " << ideMode;
    }
}

// ---- whole builds


TEST(AndroidTarget, VariablesWithoutInitialiserGetTheValueTheLanguagePromises) {
    // The window has one variable for each kind of default. 小件 is a component and not a window,
    // and a local made there with an explicit creation shows where its environment comes from.
    AndroidBuild build(Files{{"启动窗口.vx",
                              "包名 示例.安卓\n"
                              "类 启动窗口 : 安卓窗口\n"
                              "\t变量 次数 : 整数\n\t变量 空表 : 整数[]\n\t变量 三个 : 文本[3]\n\t变量 名字 : 文本\n"
                              "\t变量 开关 : 逻辑型\n\t变量 字 : 字符\n\t变量 长 : 长整数\n\t变量 单 : 单精度小数\n"
                              "\t变量 双 : 小数\n\t变量 标题 : 标签\n\t变量 备用 : 标签?\n\t变量 工具 : 帮手\n"
                              "\t方法 创建完毕()\n"
                              "\t\t变量 临时 : 标签\n"
                              "\t\t调试输出(名字 + 次数 + 空表[0] + 三个[0] + 开关 + 字 + 长 + 单 + 双)\n"
                              "\t\t调试输出(标题.文字 + 备用.文字 + 临时.文字 + 工具)\n"
                              "\t结束 方法\n"
                              "结束 类\n"
                              "类 帮手\n结束 类\n"
                              "@强制输出\n类 小件 : 标签\n"
                              "\t@强制输出\n"
                              "\t方法 做()\n"
                              "\t\t变量 别的 = 创建 按钮()\n"
                              "\t\t调试输出(别的)\n"
                              "\t结束 方法\n"
                              "结束 类\n"}});
    ASSERT_TRUE(build.ok) << build.errors();
    std::string window = build.file("启动窗口.java");
    // Java would fill a new String[3] with nulls, so the text array is built from three copies of
    // the empty text. The member 标题 has no initialiser because onInit creates it. 备用 has none
    // because a reference variable starts as null. 帮手 is an ordinary class, so its object is made
    // on the spot.
    for (const char* member : {"public int 次数 = 0;", "public int[] 空表 = new int[0];",
                               "public String[] 三个 = java.util.Collections.nCopies(3, \"\").toArray(new String[0]);",
                               "public String 名字 = \"\";", "public boolean 开关 = false;", "public char 字 = '\\0';",
                               "public long 长 = 0L;", "public float 单 = 0F;", "public double 双 = 0D;",
                               "public 标签 标题;", "public 标签 备用;", "public 帮手 工具 = new 帮手();"})
        EXPECT_TRUE(contains(window, member)) << member << "\n" << window;
    // A local component is created at its declaration. The window is itself the environment, and
    // the qualified this still names the window when the code sits inside an anonymous listener
    // class.
    EXPECT_TRUE(contains(window, "标签 临时 = new 标签(启动窗口.this);")) << window;
    // Only the component members are created by the window, in order; a reference variable is not.
    EXPECT_TRUE(contains(window, "  public void onInit() {\n    标题 = new 标签(启动窗口.this);\n  }")) << window;
    // A component isn't an environment itself, so it asks its own method for the one it lives in.
    // The creation in the source has no arguments; this one is put in by lowering.
    EXPECT_TRUE(contains(build.file("小件.java"), "按钮 别的 = new 按钮(小件.this.取安卓环境());"))
        << build.file("小件.java");
}

TEST(AndroidTarget, AComponentCreatedWithArgumentsKeepsThem) {
    auto compiled = compileAndroid("类 甲\n结束 类\n");
    // The lowering step is called directly on hand-made creations, so the class of the component
    // has to be fetched from a compiled project by package and name. The assertion below stops the
    // test before a missing class is dereferenced.
    auto symbols = SymbolTable::instance(compiled.context);
    auto label = symbols->findClass(NameTable::instance(compiled.context)->intern("岚枢.组件"),
                                    NameTable::instance(compiled.context)->intern("标签"));
    ASSERT_TRUE(label);
    TreeMaker maker(compiled.context);
    AndroidTreeLower lower(compiled.context);
    LowerNode node;
    auto own = maker.makeNewClass(label->type, {});
    // One argument, a null literal, is present before lowering. The count must stay at 1; lowering
    // that put the environment in regardless would make it 2.
    own->arguments.push_back(maker.makeLiteral(ConstValue::none(), {}));
    lower.lowerNewClass(own, node);
    EXPECT_EQ(own->arguments.size(), 1u);
    auto bare = maker.makeNewClass(label->type, {});
    lower.lowerNewClass(bare, node);
    EXPECT_EQ(bare->arguments.size(), 1u) << "a component made without arguments gets its environment";
}

TEST(AndroidTarget, ComponentsWithoutOwnCodeGetAConstructorThatRunsTheirCreatedMethod) {
    // Three cases are compared: a custom component without a constructor, one that brings its
    // constructor as embedded code, and a plain component derived from a label. The classes are
    // marked with @强制输出, as the window doesn't use them.
    AndroidBuild build(
        Files{{"组件.vx",
               "包名 示例.安卓\n"
               "@强制输出\n类 面板甲 : 自定义组件\n"
               "\t变量 里面 : 标签\n"
               "\t方法 创建完毕()\n\t\t添加组件(里面)\n\t结束 方法\n"
               "结束 类\n"
               "@强制输出\n类 面板乙 : 自定义组件\n"
               "\t@code\n\tpublic #cls<面板乙>(android.content.Context c) {\n\t  super(c);\n\t}\n\t@end\n"
               "结束 类\n"
               "@强制输出\n类 小标签 : 标签\n"
               "\t变量 角标 : 标签\n"
               "\t方法 创建完毕()\n\t\t角标.文字 = \"新\"\n\t结束 方法\n"
               "结束 类\n"
               "类 启动窗口 : 安卓窗口\n结束 类\n"}});
    ASSERT_TRUE(build.ok) << build.errors();
    std::string first = build.file("面板甲.java");
    // The constructor passes the context to its base class first, as Java requires, and then runs
    // the created method. The member 里面 is created in onCreateComponent with the context given
    // there. That method returns null because no variable is bound as the root layout; with one
    // bound, it returns that variable.
    EXPECT_TRUE(contains(first,
                         "  public 布局组件 onCreateComponent(android.content.Context context) {\n"
                         "    里面 = new 标签(context);\n"
                         "    return null;\n"
                         "  }\n\n"
                         "  public 面板甲(android.content.Context context) {\n"
                         "    super(context);\n"
                         "    创建完毕();\n"
                         "  }\n}\n"))
        << first;
    std::string second = build.file("面板乙.java");
    // The embedded constructor calls its parameter c and a generated one calls it context, so the
    // parameter name shows which of them was written. Two constructors with the same parameter
    // type would not compile in Java.
    EXPECT_FALSE(contains(second, "面板乙(android.content.Context context)")) << second;
    EXPECT_TRUE(contains(second, "public 面板乙(android.content.Context c) {")) << second;
    // A plain component creates its component members at the start of its created method.
    std::string label = build.file("小标签.java");
    // The creations stand in a block of their own ahead of the first statement of the method, so
    // 角标 exists when its text is set. The assignment to the property 文字 turns into a call with the
    // new value.
    EXPECT_TRUE(contains(label,
                         "  public void 创建完毕() {\n    {\n      角标 = new 标签(小标签.this.取安卓环境());\n    }\n"
                         "    角标.文字(\"新\");\n  }"))
        << label;
}

// The bindings come in the order they were recorded: a parent named by a child is attributed, and so recorded,
// before the child.
TEST(AndroidTarget, ComponentBindingsPutEachComponentIntoItsLayoutAndSetItsPropertiesAfterTheCreations) {
    // 提示 is declared before 根 but names it as its parent, which separates the order of declaration
    // from the order of the bindings. A setting with a dollar sign belongs to the parent layout,
    // one without it to the component itself.
    AndroidBuild build(Files{{"程序.vx",
                              "包名 示例.安卓\n"
                              "类 启动窗口 : 安卓窗口\n"
                              "\t@组件配置(父布局 = 根, {文字 = \"引号\\\"\", $外边距 = 2})\n\t变量 提示 : 标签\n"
                              "\t@组件配置(根布局 = 真, {竖排 = 真})\n\t变量 根 : 线性布局\n"
                              "结束 类\n"
                              "@强制输出\n类 面板 : 自定义组件\n"
                              "\t@布局配置(\"根布局, 宽度 = 10\")\n\t变量 盒 : 线性布局\n"
                              "结束 类\n"
                              "@强制输出\n类 小件 : 标签\n"
                              "\t@组件配置(根布局 = 真)\n\t变量 盒 : 线性布局\n"
                              "结束 类\n"}});
    ASSERT_TRUE(build.ok) << build.errors();
    std::string window = build.file("启动窗口.java");
    // The creations come first, in order of declaration, so each call below finds its objects
    // made. The bindings of 根 follow, then those of 提示, which is added to its parent before its
    // own settings are made. The setting $外边距 = 2 becomes a call on the parent with the child as
    // first argument: 根.外边距(提示, 2). Handing the root to the window comes last.
    EXPECT_TRUE(contains(window,
                         "  public void onInit() {\n"
                         "    提示 = new 标签(启动窗口.this);\n"
                         "    根 = new 线性布局(启动窗口.this);\n"
                         "    根.竖排(true);\n"
                         "    根.添加组件(提示);\n"
                         "    提示.文字(\"引号\\\"\");\n"
                         "    根.外边距(提示, 2);\n"
                         "    setLayout(根);\n"
                         "  }"))
        << window;
    // This binding is written as one text instead of as arguments. "根布局, 宽度 = 10" marks the root
    // and sets the width, and the root becomes the result of onCreateComponent.
    EXPECT_TRUE(contains(build.file("面板.java"), "    盒.宽度(10);\n    return 盒;\n  }")) << build.file("面板.java");
    // A plain component's created method returns nothing: its layout is set up and not handed anywhere.
    std::string plain = build.file("小件.java");
    EXPECT_TRUE(contains(
        plain, "  public void 创建完毕() {\n    {\n      盒 = new 线性布局(小件.this.取安卓环境());\n    }\n  }"))
        << plain;

    // 提示 names a parent, yet no variable is marked as the root layout. Using a variable as a
    // parent doesn't make it the root, so the build stops with this single error.
    AndroidBuild rootless(Files{{"程序.vx",
                                 "包名 示例.安卓\n类 启动窗口 : 安卓窗口\n\t变量 根 : 线性布局\n"
                                 "\t@组件配置(父布局 = 根)\n\t变量 提示 : 标签\n结束 类\n"}});
    EXPECT_FALSE(rootless.ok);
    EXPECT_EQ(rootless.errors(), "lower.ui-bindings.root.not-found 组件配置中找不到根布局\n");
}

TEST(AndroidTarget, EventsBecomeListenerInterfacesAndHandlersListenerObjects) {
    // The three events cover no result, a logical result with two parameters, and a text result
    // without parameters. 加一 raises them from inside the class by plain calls.
    AndroidBuild build(
        Files{{"计数.vx",
               "包名 示例.安卓\n"
               "类 计数器\n"
               "\t定义事件 变了(新值 : 整数)\n"
               "\t定义事件 可以吗(值 : 整数, 说明 : 文本) : 逻辑型\n"
               "\t定义事件 名字() : 文本\n"
               "\t方法 加一()\n\t\t如果 可以吗(1, 名字()) 则\n\t\t\t变了(1)\n\t\t结束 如果\n\t结束 方法\n"
               "结束 类\n"
               "类 启动窗口 : 安卓窗口\n"
               "\t变量 数 : 计数器\n"
               "\t方法 创建完毕()\n"
               "\t\t事件 数 : 可以吗(值 : 整数, 说明 : 文本) : 逻辑型\n\t\t\t返回 值 > 0\n\t\t结束 事件\n"
               "\t\t数.加一()\n"
               "\t结束 方法\n"
               "结束 类\n"}});
    ASSERT_TRUE(build.ok) << build.errors();
    std::string counter = build.file("计数器.java");
    // An event turns into four pieces: the interface, a field for the listener, its setter and a
    // method of the event's name that raises it. The field holds one listener, so setting another
    // replaces the first. Without a listener, raising the event does nothing.
    EXPECT_TRUE(contains(counter,
                         "  public interface 变了Listener {\n"
                         "    void dispatch(int 新值);\n"
                         "  }\n"
                         "  private 变了Listener 变了_v;\n\n"
                         "  public void set变了Listener(变了Listener receiver) {\n"
                         "    this.变了_v = receiver;\n"
                         "  }\n\n"
                         "  public void 变了(int 新值) {\n"
                         "    if (变了_v != null) {\n"
                         "      变了_v.dispatch(新值);\n"
                         "    }\n"
                         "  }\n"))
        << counter;
    // An event with a result must return something even when no listener is set. It then gives the
    // default of its type, false here and the empty text for 名字, the same values that variables
    // without an initialiser get.
    EXPECT_TRUE(contains(counter,
                         "  public boolean 可以吗(int 值, String 说明) {\n"
                         "    if (可以吗_v != null) {\n"
                         "      return 可以吗_v.dispatch(值, 说明);\n"
                         "    }\n"
                         "    return false;\n"
                         "  }\n"))
        << counter;
    EXPECT_TRUE(contains(counter, "      return 名字_v.dispatch();\n    }\n    return \"\";\n")) << counter;
    std::string window = build.file("启动窗口.java");
    // The handler written inside the method becomes an anonymous class handed to the setter at
    // that point. Its body turns into the body of dispatch, so its return answers the event.
    EXPECT_TRUE(contains(window,
                         "    数.set可以吗Listener(new 计数器.可以吗Listener() {\n"
                         "      @Override\n"
                         "      public boolean dispatch(int 值, String 说明) {\n"
                         "        return 值 > 0;\n"
                         "      }\n"
                         "    });\n"))
        << window;
}

TEST(AndroidTarget, FilesImportWhatTheyUseAndTheResourceClass) {
    // 工具 has one import on the class and one on an embedded-code method. That method leaves no
    // trace of its own in the output, so its import has to move along with its code. The classes
    // lie in different packages, which makes the window import 工具.
    AndroidBuild build(Files{{"工具.vx",
                              "包名 示例.工具\n"
                              "@导入Java(\"java.util.List\")\n"
                              "类 工具\n"
                              "\t@导入Java(\"java.util.Map\")\n"
                              "\t@嵌入式代码\n"
                              "\t方法 内联() : 整数 = code return java.util.Map.of().size();\n"
                              "\t@静态\n"
                              "\t方法 用() : 整数\n\t\t返回 内联()\n\t结束 方法\n"
                              "结束 类\n"},
                             {"启动窗口.vx",
                              "包名 示例.安卓\n"
                              "类 启动窗口 : 安卓窗口\n"
                              "\t变量 上 : 安卓环境?\n"
                              "\t方法 创建完毕()\n\t\t调试输出(工具.用())\n\t\t调试输出(上)\n\t结束 方法\n"
                              "结束 类\n"
                              "@强制输出\n类 空类\n结束 类\n"}});
    ASSERT_TRUE(build.ok) << build.errors();
    // The whole file is compared, so no further import may appear. The resource class is imported
    // even by a class that uses nothing; its package is that of the launch window, which is why
    // the file in 示例.工具 imports 示例.安卓.R as well.
    EXPECT_EQ(build.file("空类.java"), "package 示例.安卓;\n\nimport 示例.安卓.R;\n\npublic class 空类 {\n}\n");
    std::string tool = build.file("工具.java");
    EXPECT_TRUE(
        contains(tool, "package 示例.工具;\n\nimport java.util.List;\nimport java.util.Map;\nimport 示例.安卓.R;\n"))
        << "the embedded-code member's import goes to the class its code is inlined into:\n"
        << tool;
    EXPECT_FALSE(contains(tool, "内联(")) << "an embedded-code method is inlined, not written:\n" << tool;
    // The inlined text keeps the full name java.util.Map, so this line shows that the code arrived
    // while the import check above covers the annotation separately.
    EXPECT_TRUE(contains(tool, "return java.util.Map.of().size();")) << tool;
    std::string window = build.file("启动窗口.java");
    EXPECT_TRUE(contains(window, "import 示例.工具.工具;\n")) << window;
    EXPECT_TRUE(contains(window, "public android.content.Context 上;")) << "an alias class prints as its alias:\n"
                                                                        << window;
    EXPECT_FALSE(contains(window, "安卓环境")) << window;
}

TEST(AndroidTarget, TheLaunchWindowAndTheComponentsAreRecordedForTheManifest) {
    // The program has a window that starts the app, a service, a helper with settings for the
    // manifest and a window that can't be created.
    AndroidBuild build(Files{{"程序.vx",
                              "包名 示例.安卓\n"
                              "类 启动窗口 : 安卓窗口\n"
                              "\t方法 创建完毕()\n\t\t工具.打开()\n\t结束 方法\n"
                              "结束 类\n"
                              "@强制输出\n类 后台 : 服务\n结束 类\n"
                              "类 工具\n"
                              "\t@静态\n"
                              "\t@附加清单.组件属性(\"android:screenOrientation='portrait'\")\n"
                              "\t@附加清单.组件配置(\"<meta-data android:name='工具' />\")\n"
                              "\t方法 打开()\n\t结束 方法\n"
                              "结束 类\n"
                              "@强制输出\n@禁止创建对象\n类 抽象窗口 : 安卓窗口\n结束 类\n"}});
    ASSERT_TRUE(build.ok) << build.errors();
    auto output = TargetOutput::instance(build.context);
    EXPECT_EQ(output->androidNamespace, "示例.安卓");
    // The four entries are the launch window, the service 后台 and the two of the library. 抽象窗口
    // isn't among them, since a class marked as not creatable could not be started by the system.
    ASSERT_EQ(output->components.size(), 4u) << "the library's own window and service are components too";
    const auto& launcher = output->components.at("示例.安卓.启动窗口");
    EXPECT_EQ(launcher.tag, "activity");
    // A member the window uses passes its component settings on to the window.
    EXPECT_EQ(launcher.attributes,
              (std::vector<std::string>{"android:name=\"示例.安卓.启动窗口\"", "android:label=\"@string/app_name\"",
                                        "android:exported=\"true\"", "android:screenOrientation='portrait'"}));
    EXPECT_EQ(launcher.children,
              (std::vector<std::string>{"<intent-filter>\n"
                                        "\t\t\t\t<action android:name=\"android.intent.action.MAIN\" />\n"
                                        "\t\t\t\t<category android:name=\"android.intent.category.LAUNCHER\" />\n"
                                        "\t\t\t</intent-filter>",
                                        "<meta-data android:name='工具' />"}));
    // The service has its name and nothing else: label, export and launcher entry belong to the
    // launch window.
    EXPECT_EQ(output->components.at("示例.安卓.后台").attributes,
              std::vector<std::string>{"android:name=\"示例.安卓.后台\""});
    EXPECT_EQ(output->components.at("示例.安卓.后台").tag, "service");
    EXPECT_FALSE(output->components.count("示例.安卓.抽象窗口"));

    // The line map names each Java file's lines by their 岚枢 source.
    SourceMapping map((build.root / "lines.vsm").string());
    std::string text = build.file("后台.java");
    // Counting the line breaks before the class header gives its line in the Java file, starting
    // from 0. The source line counts from 0 too: 类 后台 is the eighth line of 程序.vx, hence 7.
    auto header = std::count(text.begin(), text.begin() + text.find("public class"), '\n');
    EXPECT_EQ(map.getSourceLine("后台.java", uint32_t(header)).line, 7u);
}

TEST(AndroidTarget, AMissingLaunchWindowIsReportedOnce) {
    // The program does have a window, but not one called 启动窗口. The whole error text is compared,
    // so a second report would fail the test, and no component is recorded for the other window.
    AndroidBuild build(Files{{"程序.vx", "包名 示例.安卓\n类 别的窗口 : 安卓窗口\n结束 类\n"}});
    EXPECT_FALSE(build.ok);
    EXPECT_EQ(build.errors(), "output.entry.class.not-found 当前环境中找不到入口类 \"启动窗口\"\n");
    EXPECT_TRUE(TargetOutput::instance(build.context)->components.empty());
}

TEST(AndroidTarget, TwoClassesOfOneJavaFileNameAreAnError) {
    // The Java files lie side by side in src without folders for their packages. 示例.安卓.工具 and
    // 示例.别处.帮手, whose output name is also 工具, therefore lead to the same path although their full
    // names differ.
    AndroidBuild build(Files{{"程序.vx",
                              "包名 示例.安卓\n类 启动窗口 : 安卓窗口\n结束 类\n"
                              "@强制输出\n类 工具\n\t变量 甲 : 整数\n结束 类\n"},
                             {"别处.vx", "包名 示例.别处\n@强制输出\n@输出名(\"工具\")\n类 帮手\n结束 类\n"}});
    EXPECT_FALSE(build.ok);
    EXPECT_EQ(build.errors(), "output.file.write-failed 无法写入输出文件 \"" + (build.out / "src").string() +
                                  "/工具.java\"：类\"示例.安卓.工具\"已写入同名文件\n");
    EXPECT_TRUE(contains(build.file("工具.java"), "public class 工具 {")) << "the first class keeps its file";
}

// ---- the AndroidX library resolver

TEST(AndroidLibraryResolver, KeysDropTheVersionAndResolveToTheBaseLibrarysFile) {
    test::TempProject folder;
    // The address of a file x serves only to find the folder of the temporary project; no such
    // file has to exist.
    fs::path base = fs::path(folder.uri("x").getLocalPath()).parent_path() / kAndroidBaseLibraryFolder;
    // The files are empty, as just their names and places count. One of them puts an underscore
    // before its version, where the paths asked for below use a hyphen.
    for (const char* file : {"依赖库/androidx/appcompat-1.6.1.aar", "依赖库/material/material-1.9.0.aar",
                             "依赖库/androidx/lifecycle-runtime_2.6.1.aar", "依赖库/mylib.jar"})
        folder.write(std::string(kAndroidBaseLibraryFolder) + "/" + file, "");
    AndroidXSearchCompatV4 resolver(base.string());
    const std::string lib = "/project/" + std::string(kAndroidBaseLibraryFolder) + "/依赖库/";
    // A path inside the base library folder loses its folders and its version, so
    // appcompat-1.6.1.aar gives appcompat.aar. Only the version at the end goes: core-ktx-1.9.0
    // keeps its first hyphen. Backslashes work as well as slashes. A path without a version, or
    // one outside that folder, is its own key in full.
    const std::pair<std::string, std::string> keys[] = {
        {lib + "androidx/appcompat-1.6.1.aar", "appcompat.aar"},
        {lib + "material/material-1.4.0.aar", "material.aar"},
        {"安卓基本库\\依赖库\\androidx\\core-ktx-1.9.0.aar", "core-ktx.aar"},
        {lib + "androidx/lifecycle-runtime-2.6.1.aar", "lifecycle-runtime.aar"},
        {lib + "mylib.jar", lib + "mylib.jar"},
        {lib + "androidx/appcompat.aar", lib + "androidx/appcompat.aar"},
        {"/elsewhere/依赖库/androidx/appcompat-1.6.1.aar", "/elsewhere/依赖库/androidx/appcompat-1.6.1.aar"},
    };
    for (const auto& [path, key] : keys) EXPECT_EQ(resolver.keyOf(path), key) << path;

    // The resolver reports what it finds on standard output. The results are stored first and
    // compared after the capture ends, so that messages of failed checks aren't caught along with
    // it.
    testing::internal::CaptureStdout();
    auto material = resolver.resolve(lib + "material/material-1.4.0.aar");
    // Neither the project folder nor the version asked for has to match: a request for 1.2.0 under
    // /other gives the 1.6.1 file that the base library has.
    auto appcompat =
        resolver.resolve("/other/" + std::string(kAndroidBaseLibraryFolder) + "/依赖库/androidx/appcompat-1.2.0.aar");
    // A library that the base folder doesn't hold gives an empty set, not an error.
    auto missing = resolver.resolve(lib + "androidx/recyclerview-1.3.0.aar");
    auto own = resolver.resolve((base / "依赖库" / "mylib.jar").string());
    std::string printed = testing::internal::GetCapturedStdout();
    const std::string found = (base / "依赖库" / "material" / "material-1.9.0.aar").string();
    EXPECT_EQ(material, std::set<std::string>{found});
    EXPECT_EQ(appcompat, std::set<std::string>{(base / "依赖库" / "androidx" / "appcompat-1.6.1.aar").string()});
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(own, std::set<std::string>{(base / "依赖库" / "mylib.jar").string()})
        << "a path without version is its own key";
    EXPECT_TRUE(contains(printed, "Resolved: " + found + "\n")) << printed;

    // An empty base folder and one that doesn't exist both resolve to nothing instead of throwing.
    EXPECT_TRUE(AndroidXSearchCompatV4("").resolve(lib + "androidx/appcompat-1.6.1.aar").empty());
    EXPECT_TRUE(
        AndroidXSearchCompatV4((base / "无此目录").string()).resolve(lib + "androidx/appcompat-1.6.1.aar").empty());
}

// ---- javac on the fixture app

TEST(AndroidTarget, TheFixtureAppPackagesWithAaptAndCompilesWithJavacAgainstTheApiStubs) {
    // This test takes its sources from the fixture folder and gives names in pinyin, so the class
    // 启动窗口 is found as QiDongChuangKou below. It runs xmllint, aapt and javac as commands and
    // reads the framework package at a fixed path; a machine without them fails the test.
    AndroidBuild build(Files{}, FriendlyNameKind::PINYIN, androidFixtures() / "app");
    ASSERT_TRUE(build.ok) << build.errors();
    auto output = TargetOutput::instance(build.context);
    // The paths to the resource class and to the compiled classes below are built from this
    // package, so another value ends the test here.
    ASSERT_EQ(output->androidNamespace, "sl.az");

    // Every XML file the build wrote is well-formed.
    std::string xml;
    for (const auto& e : fs::recursive_directory_iterator(build.out))
        if (e.path().extension() == ".xml") xml += " " + quoted(e.path().string());
    auto lint = runCommand("xmllint --noout" + xml);
    EXPECT_EQ(lint.status, 0) << lint.output;
    // The English texts have a folder of their own, escaped as aapt reads them.
    EXPECT_TRUE(contains(readText(build.out / "res" / "values-en" / "strings.xml"),
                         "<string name=\"wenHou\">Hello &amp; &lt;friends&gt;, it\\'s \\\"岚枢\\\"</string>"))
        << readText(build.out / "res" / "values-en" / "strings.xml");

    // aapt packages the generated manifest and resources, with the app's own resource folder beside
    // them, and makes the resource class that the sources use.
    fs::path gen = build.root / "gen";
    fs::create_directories(gen);
    // The generated resources are named first, which gives them precedence in aapt when a later
    // folder defines the same resource. The option for overlays lets the later folders also add
    // resources that the first one lacks.
    std::string folders = " -S " + quoted((build.out / "res").string());
    for (const auto& extra : output->extraResourceDirs) folders += " -S " + quoted(extra);
    auto aapt = runCommand("aapt package -f -m --auto-add-overlay -J " + quoted(gen.string()) + " -M " +
                           quoted((build.out / "AndroidManifest.xml").string()) + folders +
                           " -I /usr/share/android-framework-res/framework-res.apk -F " +
                           quoted((build.root / "app.apk").string()));
    // A failure ends the test, because javac needs the R.java that this step writes. The -m option
    // puts it into folders for its package, hence gen/sl/az.
    ASSERT_EQ(aapt.status, 0) << aapt.output << readText(build.out / "AndroidManifest.xml");
    std::string resources = readText(gen / "sl" / "az" / "R.java");
    // A variable name that aapt refuses for a file ("tuBiao") gives way to a generated one.
    for (const char* field : {"int wenHou=", "int rn_", "int 启动主题=", "int app_name=", "int 主色="})
        EXPECT_TRUE(contains(resources, field)) << field << "\n" << resources;
    EXPECT_TRUE(contains(build.file("QiDongChuangKou.java"), "public int tuBiao = R.drawable.rn_"));
    // A library list is walked through the iterator it answers, an array by an enhanced for.
    std::string window = build.file("QiDongChuangKou.java");
    // The lines of the iterator loop are checked in pieces around the generated name, whose number
    // isn't fixed here.
    for (const char* line : {"    for (String yiTiao : liShi) {\n", "    for (var rn_", " = jiLuMen.quBianLiQi(); rn_",
                             ".huanYouXiaYiGe();) {\n      String jiLu = rn_"})
        EXPECT_TRUE(contains(window, line)) << line << "\n" << window;

    std::string sources;
    // The API stubs, the resource class from aapt and the generated sources are compiled in one
    // run, since they refer to one another.
    for (const auto& folder : {androidFixtures() / "stubs", gen, build.out / "src"})
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.path().extension() == ".java") sources += " " + quoted(e.path().string());
    auto javac =
        runCommand("javac -encoding UTF-8 -Xlint:none -d " + quoted((build.root / "classes").string()) + sources);
    EXPECT_EQ(javac.status, 0) << javac.output;
    // The dollar sign marks a listener interface nested in its class. The name with underscores
    // shows a class written to a file of its own instead of being nested.
    for (const char* cls :
         {"sl/az/QiDongChuangKou.class", "sl/az/JiShuoMianBan$KeYiJiXuListener.class", "sl/az/JiShiFuWu.class",
          "sl/az/JiShiFuWu_TongJi_YiBuShangXiaWen.class", "sl/az/SheZhiChuangKou.class"})
        EXPECT_TRUE(fs::exists(build.root / "classes" / cls)) << cls;
}

}  // namespace
}  // namespace voxc
