/*
 * Compiles short annotated sources and checks what the annotation processors left behind: the
 * diagnostics, the flags and properties on trees and symbols, and the entries in the symbol table.
 * Most tests are tables of cases passed to run(), which compares the diagnostic keys first and
 * then calls the case's own check. Each case gets a fresh Annotated, since the manager and the
 * table keep state from one annotation to the next. The last tests register a processor of their
 * own to look at the argument collector and the registry directly.
 */
#include <gtest/gtest.h>

#include "annotate_helpers.h"

namespace voxc {
namespace {
using test::Annotated;
using Keys = std::vector<std::string>;

// One class 甲 around the members; annotations written before them.
std::string inClass(const std::string& members) { return "类 甲\n" + members + "\n结束 类\n"; }

struct Case {
    const char* name;
    std::string text;
    Keys keys;  // the diagnostics, in order
    // Left out where the diagnostics alone settle the case.
    std::function<void(Annotated&)> check = {};
};

// A mismatch in the keys does not stop the case: its check still runs and the loop goes on, with
// the trace naming the case that failed.
void run(const std::vector<Case>& cases) {
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Annotated a;
        a.compile(c.text);
        EXPECT_EQ(a.keys(), c.keys) << a.messages();
        // Without 甲 the check is skipped, because the lookups in it would dereference a null tree.
        // The case that excludes 甲 relies on this: its check just fails, so it passes only if the
        // class is gone.
        if (c.check && a.classTree("甲")) c.check(a);
    }
}

// Each row is one annotation, the declaration it stands on and the bit it must set. The bit is
// looked for twice, in the tree's modifiers and in the symbol's flags, which enter() copies from
// them.
TEST(AnnotationProcessors, ParseTimeFlagsAndMethodKinds) {
    struct Flag {
        const char* annotation;
        const char* declaration;  // a member of 甲, or "" for the class itself
        uint64_t bit;
    } flags[] = {
        {"静态", "方法 乙()\n结束 方法", FLAG_STATIC},
        {"静态", "变量 乙 : 整数", FLAG_STATIC},
        {"隐藏", "变量 乙 : 整数", FLAG_HIDDEN},
        {"隐藏", "", FLAG_HIDDEN},
        {"虚拟方法", "方法 乙()\n结束 方法", FLAG_VIRTUAL_METHOD},
        {"虚拟事件", "方法 乙()\n结束 方法", FLAG_VIRTUAL_EVENT},
        {"禁止创建对象", "", FLAG_FORBID_NEW},
        {"禁止继承", "", FLAG_FORBID_EXTENDS},
        {"全局类", "", FLAG_GLOBAL_CLASS},
        {"调试", "方法 乙()\n结束 方法", FLAG_DEBUG},
        {"运算符重载", "方法 乙()\n结束 方法", FLAG_OPERATOR},
        {"自动订阅事件", "方法 乙()\n结束 方法", FLAG_AUTO_SUBSCRIBE},
        {"禁用指针", "", FLAG_FORBID_POINTER},
        {"禁止输出", "", FLAG_FORBID_OUTPUT},
    };
    for (auto& f : flags) {
        SCOPED_TRACE(std::string(f.annotation) + " on " + f.declaration);
        Annotated a;
        std::string text = *f.declaration ? inClass(std::string("@") + f.annotation + "\n" + f.declaration)
                                          : std::string("@") + f.annotation + "\n" + inClass("");
        a.compile(text);
        EXPECT_TRUE(a.keys().empty()) << a.messages();
        auto tree =
            *f.declaration ? a.memberTree("甲", "乙") : std::static_pointer_cast<AnnotatedTree>(a.classTree("甲"));
        // Has to abort the test, as the next lines dereference the tree.
        ASSERT_NE(tree, nullptr);
        // Other modifier bits may be set too, so just the expected ones are masked out and
        // compared.
        EXPECT_EQ(tree->modifiers & f.bit, f.bit);
        EXPECT_EQ(declarationSymbol(*tree)->flags & f.bit, f.bit) << "entered from the tree's modifiers";
    }

    // These are ordinary 方法 declarations; the annotation alone turns them into a property reader
    // and writer.
    Annotated a;
    a.compile(inClass("@属性读\n方法 读() : 整数\n结束 方法\n@属性写\n方法 写(v : 整数)\n结束 方法"));
    EXPECT_EQ(a.memberTree<MethodTree>("甲", "读")->methodKind, METHOD_GETTER);
    EXPECT_EQ(a.memberTree<MethodTree>("甲", "写")->methodKind, METHOD_SETTER);
}

// Covers the checks made before a processor runs. A rejected annotation must leave no trace on its
// declaration, so several cases also test that the flag or property is absent.
TEST(AnnotationManager, ChecksNamesLevelsAndArguments) {
    run({
        {"an unknown name is reported once per manager",
         "@不存在\n类 甲\n" +
             [] {
                 std::string members;
                 // With the one on the class this makes eleven uses of the unknown name, yet a
                 // single diagnostic is expected.
                 for (int i = 0; i < 10; ++i) members += "@不存在\n变量 v" + std::to_string(i) + " : 整数\n";
                 return members;
             }() +
             "结束 类\n",
         {"annotation.process.name.not-found"}},
        {"静态 on a class",
         "@静态\n" + inClass(""),
         {"annotation.process.level.not-match"},
         [](Annotated& a) { EXPECT_NE(a.messages().find("\"类\"级别"), std::string::npos) << a.messages(); }},
        {"静态 on an event handler",
         inClass("@静态\n事件 本对象 : 被单击()\n结束 事件"),
         {"annotation.process.level.not-match"},
         [](Annotated& a) { EXPECT_NE(a.messages().find("\"事件\"级别"), std::string::npos) << a.messages(); }},
        {"隐藏 with an argument",
         inClass("@隐藏(1)\n变量 乙 : 整数"),
         {"annotation.process.arg.must-empty"},
         [](Annotated& a) { EXPECT_FALSE(a.memberTree("甲", "乙")->modifiers & FLAG_HIDDEN) << "rejected, not run"; }},
        {"属性需求 without its argument",
         inClass("@属性需求\n属性写 乙(v : 逻辑型)\n结束 属性"),
         {"annotation.process.arg.missed"},
         [](Annotated& a) { EXPECT_NE(a.messages().find("\"参数\""), std::string::npos); }},
        {"an argument of the wrong type",
         inClass("@废弃使用(1)\n变量 乙 : 整数"),
         {"annotation.process.arg.type.not-match"},
         [](Annotated& a) {
             // The message has to name the type the parameter wants, 文本, for the integer 1 that
             // was given.
             EXPECT_NE(a.messages().find("\"文本\""), std::string::npos);
             EXPECT_FALSE(a.symbol("甲", "乙")->hasProperty(a.names->deprecated));
         }},
        {"an argument no parameter has",
         inClass("@异步方法(别的 = 1)\n方法 乙()\n结束 方法"),
         {"annotation.process.arg.unexpected"},
         [](Annotated& a) { EXPECT_FALSE(a.symbol("甲", "乙")->hasFlag(FLAG_ASYNC)); }},
        {"an argument name that is not a name",
         inClass("@输出名(甲.乙 = \"x\")\n变量 乙 : 整数"),
         {"annotation.process.arg.name.invalid"}},
        {"a value that is neither constant, type nor symbol",
         inClass("@输出名(f())\n变量 乙 : 整数"),
         {"annotation.process.arg.value.invalid", "annotation.process.arg.missed"}},
        {"a long value makes no argument", inClass("@输出名(1L)\n变量 乙 : 整数"), {"annotation.process.arg.missed"}},
    });
}

// Conditions are decided while parsing, so an excluded declaration never gets a tree or a symbol
// and memberTree() returns null for it. The default context is a debug build, where 调试版 is true
// and 正式版 is false.
TEST(AnnotationProcessors, CompileCondition) {
    run({
        {"the switches of a debug build",
         inClass("@编译条件(调试版)\n变量 留 : 整数\n@编译条件(正式版)\n变量 去 : 整数"),
         {},
         [](Annotated& a) {
             EXPECT_NE(a.memberTree("甲", "留"), nullptr);
             EXPECT_EQ(a.memberTree("甲", "去"), nullptr) << "the parser drops an excluded declaration";
         }},
        {"operators and the built-in functions",
         inClass("@编译条件(调试版 且 已定义(正式版, \"调试版\"))\n变量 留 : 整数\n@编译条件(未定义(调试版) 或 "
                 "正式版)\n变量 去 : 整数\n"
                 "@编译条件(调试版 == 真)\n方法 也留()\n结束 方法"),
         {},
         [](Annotated& a) {
             // 已定义 asks whether a switch exists, not whether it is on, and takes names bare or
             // quoted. 正式版 therefore counts as defined although it is false, and 留 stays. For 去
             // both sides are false: 调试版 is defined, and 正式版 is off.
             EXPECT_NE(a.memberTree("甲", "留"), nullptr);
             EXPECT_EQ(a.memberTree("甲", "去"), nullptr);
             EXPECT_NE(a.memberTree("甲", "也留"), nullptr);
         }},
        {"conditions fold as the optimiser folds",
         inClass(
             "@编译条件(1 + \"a\" == \"1a\" 且 7 / 0 == 0 且 1 < 2.5 且 (2147483647 + 1) / -1 < 0)\n变量 留 : 整数\n"
             "@编译条件(假 且 某开关)\n变量 去 : 整数"),
         {},
         [](Annotated& a) {
             // All four parts must hold: 1 + "a" joins to "1a", 7 / 0 folds to 0, the integer 1 is
             // compared with 2.5 as a decimal, and 2147483647 + 1 wraps to -2147483648, which
             // divided by -1 wraps to itself and stays negative.
             EXPECT_NE(a.memberTree("甲", "留"), nullptr);
             EXPECT_EQ(a.memberTree("甲", "去"), nullptr) << "a false left side needs no right side";
         }},
        {"a class can be excluded",
         "@编译条件(正式版)\n" + inClass("") + "类 乙\n结束 类\n",
         {},
         [](Annotated&) { FAIL() << "class 甲 should be gone"; }},
        {"not a boolean",
         inClass("@编译条件(\"文本\")\n变量 留 : 整数\n@编译条件(某开关)\n变量 也留 : 整数"),
         {"annotation.macro-if.arg.invalid", "annotation.macro-if.arg.invalid"},
         [](Annotated& a) {
             EXPECT_NE(a.memberTree("甲", "留"), nullptr) << "the included mark stays";
             // 某开关 is no known switch. Here its value is needed and gives a diagnostic, whereas
             // behind 假 且 it was never asked for.
             EXPECT_NE(a.memberTree("甲", "也留"), nullptr);
         }},
        {"two arguments",
         inClass("@编译条件(调试版, 正式版)\n变量 留 : 整数"),
         {"annotation.process.arg.missed"},
         [](Annotated& a) { EXPECT_NE(a.messages().find("\"参数\""), std::string::npos); }},
    });

    // A release build flips the switches.
    auto options = std::make_shared<Options>();
    // Set before the context is created from the options, so the switches are already those of a
    // release build when parsing starts.
    options->debug = false;
    Annotated a(Context::create(options));
    a.compile(inClass("@编译条件(调试版)\n变量 去 : 整数\n@编译条件(正式版)\n变量 留 : 整数"));
    EXPECT_TRUE(a.keys().empty()) << a.messages();
    EXPECT_EQ(a.memberTree("甲", "去"), nullptr);
    EXPECT_NE(a.memberTree("甲", "留"), nullptr);
}

// These effects land on symbols, types and the table rather than in the parse. Where an argument
// is refused or a declaration comes second, the earlier state must survive: a second 全局基础类 is
// reported and 甲 remains the default base class.
TEST(AnnotationProcessors, EnterTimeEffects) {
    run({
        {"废弃使用 records its text",
         inClass("@废弃使用(\"请改用 丙\")\n方法 乙()\n结束 方法"),
         {},
         [](Annotated& a) { EXPECT_EQ(a.symbol("甲", "乙")->property(a.names->deprecated), "请改用 丙"); }},
        {"隐式操作 cast",
         inClass("@隐式操作(\"cast\")\n方法 乙() : 整数\n结束 方法"),
         {},
         [](Annotated& a) {
             // Both places are checked because enter() copies the modifiers to the symbol just
             // once; a processor running after that has to set the flag in each.
             EXPECT_TRUE(a.symbol("甲", "乙")->hasFlag(FLAG_IMPLICIT_CAST));
             EXPECT_TRUE(a.memberTree("甲", "乙")->modifiers & FLAG_IMPLICIT_CAST);
         }},
        {"隐式操作 with another text",
         inClass("@隐式操作(\"转换\")\n方法 乙() : 整数\n结束 方法"),
         {"annotation.implicit-action.arg.invalid"},
         [](Annotated& a) { EXPECT_FALSE(a.symbol("甲", "乙")->hasFlag(FLAG_IMPLICIT_CAST)); }},
        {"异步方法",
         inClass("@异步方法\n方法 乙()\n结束 方法\n@异步方法(独立线程 = 1)\n方法 丙()\n结束 方法"),
         {},
         [](Annotated& a) {
             EXPECT_TRUE(a.symbol("甲", "乙")->hasFlag(FLAG_ASYNC));
             // The property exists only if the argument was written. Its integer is stored as
             // text, so 独立线程 = 1 reads back as "1".
             EXPECT_FALSE(a.symbol("甲", "乙")->hasProperty(a.names->ownThread));
             EXPECT_EQ(a.symbol("甲", "丙")->property(a.names->ownThread), "1");
         }},
        {"a second 全局基础类",
         "@全局基础类\n" + inClass("") + "@全局基础类\n类 乙\n结束 类\n",
         {"annotation.global-super-class.decl.multiple"},
         [](Annotated& a) { EXPECT_EQ(a.table->defaultBaseClass(), a.symbol("甲")); }},
        {"常量类型 and 需求值类型",
         "@常量类型(整数)\n@需求值类型(文本)\n" + inClass(""),
         {},
         [](Annotated& a) {
             auto type = typeAs<ClassType>(a.symbol("甲")->type);
             // Shared pointers compare by identity, so the slots must hold the table's own type
             // objects, not equal copies.
             EXPECT_EQ(type->constantType, a.table->intClass->type);
             EXPECT_EQ(type->requiredValueType, a.table->textClass->type);
         }},
        {"常量类型 with a text",
         "@常量类型(\"整数\")\n" + inClass(""),
         {"annotation.process.arg.type.not-match"},
         [](Annotated& a) { EXPECT_NE(a.messages().find("\"类型名称\""), std::string::npos); }},
        {"值输出规则 without such a rule",
         "@值输出规则(\"颜色\")\n" + inClass(""),
         {"annotation.value.output.rule.unknown"},
         [](Annotated& a) {
             EXPECT_NE(a.messages().find("\"颜色\""), std::string::npos);
             // An unknown rule name is reported with the name in the message and is not stored on
             // the class.
             EXPECT_EQ(std::static_pointer_cast<ClassSymbol>(a.symbol("甲"))->valueOutputRule, "");
         }},
        {"匹配文件",
         "@匹配文件(\"[.]png$\")\n" + inClass(""),
         {},
         [](Annotated& a) {
             auto cls = std::static_pointer_cast<ClassSymbol>(a.symbol("甲"));
             EXPECT_EQ(cls->property(a.names->matchFile), "[.]png$");
             // The pattern is kept twice: as text in a property and compiled in the table under
             // the class's full name. at() throws if the entry is missing. The search is
             // unanchored at the start, so 图.png matches through its ending.
             auto& pattern = a.table->filePatterns.at(cls->fullName);
             EXPECT_TRUE(std::regex_search("图.png", pattern.pattern));
             EXPECT_FALSE(std::regex_search("图.jpg", pattern.pattern));
         }},
        {"匹配文件 with an invalid pattern",
         "@匹配文件(\"([\")\n" + inClass(""),
         {"annotation.pattern.error"},
         [](Annotated& a) { EXPECT_TRUE(a.table->filePatterns.empty()); }},
        {"指代类, 外部基础类, 前缀代码 and 后缀代码",
         "@指代类(\"java.lang.Object\")\n@外部基础类(\"Base\")\n@前缀代码(\"前\")\n@后缀代码(\"后\")\n" + inClass(""),
         {},
         [](Annotated& a) {
             auto s = a.symbol("甲");
             // 指代类 does two things, setting the alias flag and recording the name. The four
             // annotations on one class must not overwrite each other's properties.
             EXPECT_TRUE(s->hasFlag(FLAG_ALIAS_CLASS));
             EXPECT_EQ(s->property(a.names->referenceClass), "java.lang.Object");
             EXPECT_EQ(s->property(a.names->externalBaseClass), "Base");
             EXPECT_EQ(s->property(a.names->prefixCode), "前");
             EXPECT_EQ(s->property(a.names->suffixCode), "后");
         }},
        {"编译时处理参数 and 嵌入式代码",
         inClass("@编译时处理参数\n方法 乙()\n结束 方法\n@嵌入式代码(语句块标记 = \"块\", 语句块类型 = \"循环\")\n方法 "
                 "丙()\n结束 方法"),
         {},
         [](Annotated& a) {
             EXPECT_TRUE(a.symbol("甲", "乙")->hasFlag(FLAG_COMPILE_TIME));
             auto c = a.symbol("甲", "丙");
             EXPECT_TRUE(c->hasFlag(FLAG_PLATFORM_CODE));
             EXPECT_EQ(c->property(a.names->blockMark), "块");
             EXPECT_EQ(c->property(a.names->blockType), "循环");
             // An argument that was not written leaves no property behind.
             EXPECT_FALSE(c->hasProperty(a.names->nextStatement));
             // The block mark also serves as a key in the table, leading from 块 back to the method
             // that declared it.
             EXPECT_EQ(a.table->blockTagMethods.at(a.n("块")), c);
         }},
        {"嵌入式代码 with an integer",
         inClass("@嵌入式代码(下一条语句 = 1)\n方法 丙()\n结束 方法"),
         {"annotation.process.arg.type.not-match"}},
        {"输出名 on a package, a class and a member",
         "@输出名(\"pkg\")\n包名 我的.包\n@输出名(\"Jia\")\n" + inClass("@输出名(\"yi\")\n变量 乙 : 整数"),
         {},
         [](Annotated& a) {
             // compile() parses the basics first, so the last unit is the one under test.
             EXPECT_EQ(a.units.back()->packageSymbol->outputName, "pkg");
             EXPECT_EQ(a.symbol("甲")->outputName, "Jia");
             EXPECT_EQ(a.symbol("甲", "乙")->outputName, "yi");
             // A member's output name is readable both as a field and as a property.
             EXPECT_EQ(a.symbol("甲", "乙")->property(a.names->outputName), "yi");
         }},
    });
}

// A 常量类型 or 需求值类型 that would close a cycle of types (the class itself, two classes naming each other) is
// not linked, so the class's type goes with its compilation.
TEST(AnnotationProcessors, AValueTypeClosingACycleIsNotLinked) {
    // Hides the file's Case inside this test, as these rows need a flag instead of keys and a
    // check.
    struct Case {
        const char* name;
        std::string text;
        bool linked;  // whether 甲's own slot holds a type
    } cases[] = {
        {"需求值类型 of itself", "@需求值类型(甲)\n" + inClass(""), false},
        {"常量类型 of itself", "@常量类型(甲)\n" + inClass(""), false},
        {"two classes naming each other", "@需求值类型(乙)\n" + inClass("") + "@常量类型(甲)\n类 乙\n结束 类\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Outlives the fixture below without owning the type, which makes it possible to see
        // whether the type was freed.
        std::weak_ptr<Type> type;
        {
            Annotated a;
            a.compile(c.text);
            EXPECT_TRUE(a.keys().empty()) << a.messages();
            auto own = typeAs<ClassType>(a.symbol("甲")->type);
            ASSERT_NE(own, nullptr);
            // Either slot counts. With two classes, 甲 links to 乙 first and keeps that link; the
            // link from 乙 back to 甲 would close the cycle and is the one left out.
            EXPECT_EQ(own->requiredValueType || own->constantType, c.linked);
            type = own;
        }
        // The fixture and the local pointer are gone by now. Had types owned each other in a ring,
        // their reference counts would never reach zero and this would fail.
        EXPECT_TRUE(type.expired());
    }
}

// These effects depend on other members: 属性需求 has to find a property writer, and 强制输出 with 真
// reaches from a class into its members.
TEST(AnnotationProcessors, AttributionTimeEffects) {
    run({
        {"属性需求 names a boolean property writer",
         inClass("属性读 开关() : 逻辑型\n结束 属性\n属性写 开关(v : 逻辑型)\n结束 属性\n@属性需求(开关)\n属性写 值(v "
                 ": 整数)\n结束 属性"),
         {},
         [](Annotated& a) {
             auto method = std::static_pointer_cast<MethodSymbol>(a.symbol("甲", "值"));
             auto refs = method->references.list();
             // Aborts on any other size, since the element is accessed next.
             ASSERT_EQ(refs.size(), 1u);
             // 开关 has both a reader and a writer, and the reader is declared first. The reference
             // must still go to the writer, so taking the first member of that name would not do.
             EXPECT_EQ(std::static_pointer_cast<MethodSymbol>(refs[0])->methodKind, METHOD_SETTER);
             EXPECT_EQ(method->property(a.names->propertyRequirement), "开关");
         }},
        {"属性需求 with a writer of another type",
         inClass("属性写 开关(v : 整数)\n结束 属性\n@属性需求(开关)\n属性写 值(v : 整数)\n结束 属性"),
         {"annotation.require-setter.type.err"},
         [](Annotated& a) {
             // The writer of 开关 takes 整数 where 逻辑型 is required, so the error must leave no
             // reference.
             EXPECT_TRUE(std::static_pointer_cast<MethodSymbol>(a.symbol("甲", "值"))->references.empty());
         }},
        {"属性需求 with a variable",
         inClass("变量 开关 : 逻辑型\n@属性需求(开关)\n属性写 值(v : 整数)\n结束 属性"),
         {"annotation.require-setter.type.err"}},
        {"强制输出 on a class with 真 marks every member",
         "@强制输出(真)\n" + inClass("变量 乙 : 整数\n方法 丙()\n结束 方法"),
         {},
         [](Annotated& a) {
             EXPECT_TRUE(a.symbol("甲")->forceOutput);
             EXPECT_TRUE(a.symbol("甲", "乙")->forceOutput);
             EXPECT_TRUE(a.symbol("甲", "丙")->forceOutput);
         }},
        {"强制输出 alone marks the class only",
         "@强制输出\n" + inClass("变量 乙 : 整数"),
         {},
         [](Annotated& a) {
             EXPECT_TRUE(a.symbol("甲")->forceOutput);
             EXPECT_FALSE(a.symbol("甲", "乙")->forceOutput);
         }},
    });
}

// Constants are followed through other constants, whatever their order: 设置.名称 leads to 乙名,
// declared after it, and on to "yi". A ring such as 子 to 丑 to 子 must end in a type diagnostic
// instead of looping. The value 100 for 独立线程 is stored as "1", just as 1 is.
TEST(AnnotationArgumentsCollector, NamesOfConstantsResolveToTheirValues) {
    run({
        {"a class constant",
         inClass("常量 最大值 : 整数 = 100\n@异步方法(独立线程 = 最大值)\n方法 乙()\n结束 方法"),
         {},
         [](Annotated& a) { EXPECT_EQ(a.symbol("甲", "乙")->property(a.names->ownThread), "1"); }},
        {"a constant of another class, through its name",
         "类 设置\n常量 名称 : 文本 = 乙名\n常量 乙名 : 文本 = \"yi\"\n结束 类\n" +
             inClass("@输出名(设置.名称)\n变量 乙 : 整数"),
         {},
         [](Annotated& a) { EXPECT_EQ(a.symbol("甲", "乙")->outputName, "yi"); }},
        {"a variable without 常量 does not resolve",
         inClass("变量 名称 : 文本 = \"yi\"\n@输出名(名称)\n变量 乙 : 整数"),
         {"annotation.process.arg.type.not-match"}},
        {"constants that lead back to themselves",
         inClass("常量 子 : 文本 = 丑\n常量 丑 : 文本 = 子\n@输出名(子)\n变量 乙 : 整数"),
         {"annotation.process.arg.type.not-match"}},
    });
}

// A processor of one property-list parameter, to see what the collector makes of braces.
struct ListProcessor : AnnotationProcessor {
    // Filled in by the test, because the parameter's name has to come from that test's context.
    std::vector<AnnotationParameter> params;
    // A copy of the properties from the last run; it stays empty if the processor was never
    // called.
    std::vector<AnnotationProperty> seen;
    int32_t phase() const override { return PHASE_ENTER; }
    uint64_t levels() const override { return LEVEL_VARIABLE; }
    const std::vector<AnnotationParameter>& parameters() const override { return params; }
    int32_t process(const std::shared_ptr<AnnotatedTree>&, AnnotationArgumentMap& args, const ContextPtr&) override {
        // Takes the first argument without looking at its name, so process() needs at least one.
        seen = args.arguments.begin()->second.properties;
        return 0;
    }
};

// The two rounds differ only in the second value, 20 or the call f(). A key may be written bare,
// as 宽, or quoted, as "高"; both arrive as names, in source order.
TEST(AnnotationArgumentsCollector, PropertyLists) {
    for (bool constant : {true, false}) {
        Annotated a;
        auto p = std::make_shared<ListProcessor>();
        p->params = {{AnnotationArgType::PROPERTY_LIST, a.n("设置"), false}};
        // Must precede compile(), or 清单 would be an unknown annotation.
        a.manager->registerProcessor(a.n("清单"), p);
        a.compile(inClass(std::string("@清单(设置 = {宽 = 10, \"高\" = ") + (constant ? "20" : "f()") +
                          "})\n变量 乙 : 整数"));
        if (constant) {
            EXPECT_TRUE(a.keys().empty()) << a.messages();
            ASSERT_EQ(p->seen.size(), 2u);
            EXPECT_EQ(p->seen[0].name, a.n("宽"));
            EXPECT_EQ(p->seen[0].value->integer, 10);
            EXPECT_EQ(p->seen[1].name, a.n("高"));
        } else {
            // One value that is not constant rejects the whole annotation, even though 宽 = 10 was
            // fine.
            EXPECT_EQ(a.keys(), Keys{"annotation.process.arg.prop.not-const"});
            EXPECT_TRUE(p->seen.empty()) << "a rejected annotation does not run";
        }
    }
}

TEST(AnnotationManager, RegistryAndMarks) {
    Annotated a;
    auto& all = a.manager->processors();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().first, a.names->compileCondition);
    auto replacement = std::make_shared<ListProcessor>();
    // Copied now, because all refers to the manager's list and the registration below may change
    // it.
    size_t count = all.size();
    a.manager->registerProcessor(a.names->hidden, replacement);
    EXPECT_EQ(a.manager->processors().size(), count) << "a second registration replaces the first";
    EXPECT_EQ(a.manager->findProcessor(a.names->hidden), replacement);
    // Lookups of an unknown processor or output rule give null.
    EXPECT_EQ(a.manager->findProcessor(a.n("没有")), nullptr);
    EXPECT_EQ(a.manager->findValueOutputRule("颜色"), nullptr);

    // A new fixture, since 隐藏 has been replaced in the first one.
    Annotated b;
    b.compile(inClass("@输出名(\"x\")\n变量 乙 : 整数\n@输出名(1)\n变量 丙 : 整数"));
    EXPECT_TRUE(b.manager->isProcessed(b.memberTree("甲", "乙")->annotations[0]));
    // The integer was refused for 输出名, so the annotation stays on the tree but is not marked as
    // processed.
    EXPECT_FALSE(b.manager->isProcessed(b.memberTree("甲", "丙")->annotations[0]));
}

}  // namespace
}  // namespace voxc
