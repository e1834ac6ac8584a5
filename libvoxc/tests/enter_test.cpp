/*
 * Checks what the enter phase makes of parsed files: the diagnostics it reports and the symbols,
 * types, template instances and output names it builds. Most tests compile a few sources together
 * with the standard library in a new Project and then look up classes by full name. The error
 * fixtures carry their expected diagnostics as comments in their own text. Other tests damage the
 * library in memory to reach the checks for missing classes and members. Types are often compared
 * by pointer, because equal types are expected to be one shared object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "enter/template_instance.h"
#include "enter_support.h"

namespace voxc {
namespace {
using test::newProject;
using test::Project;
using test::SourceFile;
using test::withStdlib;

// The line is raised by one to match what an editor shows, since ranges count from zero.
std::string describe(const Diagnostic& d) {
    return d.uri.path + ":" + std::to_string(d.range.start.line + 1) + " " + d.key + " " + d.message;
}

// The diagnostics a fixture expects: "// expect: KEY[, KEY]" at the end of the line they belong to, or
// "// expect next line: KEY" above a line that cannot end in a comment (a class head).
std::multiset<std::pair<unsigned, std::string>> expectedIn(const std::string& text) {
    std::multiset<std::pair<unsigned, std::string>> out;
    std::istringstream in(text);
    std::string line;
    // Group 1 is set just for the "next line" form and group 2 holds the rest of the line with the
    // keys.
    static const std::regex marker("// expect( next line)?: (.*)$");
    for (unsigned n = 0; std::getline(in, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, marker)) continue;
        std::string keys = m[2];
        unsigned at = m[1].matched ? n + 1 : n;
        // Commas and spaces between keys match nothing here and are skipped. A lower-case word
        // after the marker would be taken for a key, so no remark may follow the keys on that
        // line.
        std::regex key("[a-z][a-z0-9.-]+");
        for (auto it = std::sregex_iterator(keys.begin(), keys.end(), key); it != std::sregex_iterator(); ++it)
            out.insert({at, it->str()});
    }
    return out;
}

// Each fixture, compiled with the standard library, reports exactly the diagnostics its markers name,
// on their lines, and nothing anywhere else (the library included).
TEST(Enter, ErrorFixturesReportWhatTheirMarkersSay) {
    // Files of one group are compiled together, while each group gets a fresh context, so classes
    // of one group cannot clash with those of another.
    const std::vector<std::vector<std::string>> groups = {
        {"duplicates.vx"},
        {"hierarchy.vx"},
        {"types.vx"},
        {"templates.vx"},
        {"ambiguity_a.vx", "ambiguity_b.vx", "ambiguity_c.vx"},
        {"annotations.vx"},
    };
    for (auto& group : groups) {
        SCOPED_TRACE(group.front());
        std::vector<SourceFile> files;
        for (auto& name : group) files.push_back(test::fixture(name));
        auto p = newProject();
        p.compile(withStdlib(files));
        for (auto& f : files) {
            std::multiset<std::pair<unsigned, std::string>> got;
            for (auto& d : p.diagnostics->diagnostics)
                if ("file://" + d.uri.path == f.uri) got.insert({d.range.start.line, d.key});
            auto want = expectedIn(f.text);
            // The two loops report each difference separately and do not stop at the first, so one
            // run lists the missing and the unexpected diagnostics of a whole fixture.
            for (auto& w : want)
                if (!got.count(w)) ADD_FAILURE() << f.uri << ":" << w.first + 1 << " missing " << w.second;
            for (auto& g : got)
                if (!want.count(g)) ADD_FAILURE() << f.uri << ":" << g.first + 1 << " unexpected " << g.second;
        }
        // rfind with position 0 is a prefix test. It catches diagnostics in the library, which the
        // loop over the fixture files never looks at.
        for (auto& d : p.diagnostics->diagnostics)
            if (d.uri.path.rfind("/src/", 0) != 0) ADD_FAILURE() << "outside the fixture: " << describe(d);
    }
}

TEST(Enter, StandardLibraryEntersCleanAndFillsTheWellKnownSlots) {
    for (auto platform : {TargetPlatform::UNDEFINED, TargetPlatform::HTML}) {
        auto p = newProject([&](Options& o) { o.platform = platform; });
        p.compile(test::stdlibFiles());
        for (auto& d : p.diagnostics->diagnostics) ADD_FAILURE() << describe(d);
        // The table belongs to the project's context, so this reference stays usable as long as p
        // lives.
        auto& t = *p.symbols();
        // The slots are asserted, not just expected, because the lines below dereference some of
        // them.
        for (auto* slot : {&t.textClass, &t.intClass, &t.longClass, &t.boolClass, &t.charClass, &t.byteClass,
                           &t.floatClass, &t.doubleClass, &t.iteratorClass, &t.mapEntryClass, &t.asyncSchedulerClass})
            ASSERT_NE(*slot, nullptr);
        EXPECT_EQ(t.textClass->fullName->getString(), "岚枢.基本.文本");
        EXPECT_TRUE(t.iteratorClass->isTemplate());
        for (auto* m : {&t.iteratorHasNext, &t.iteratorNext, &t.createSingleThreadScheduler, &t.submitGlobal,
                        &t.endSubmitGlobal, &t.submitScheduler, &t.endSubmitScheduler, &t.submitMain, &t.endSubmitMain})
            ASSERT_NE(*m, nullptr);
        ASSERT_NE(t.mapEntryKey, nullptr);
        // The entry's key is declared as a getter, so the slot holds a method symbol rather than a
        // variable.
        EXPECT_EQ(symbolAs<MethodSymbol>(t.mapEntryKey)->methodKind, METHOD_GETTER);
        if (platform == TargetPlatform::HTML) {
            EXPECT_EQ(t.platformClasses.size(), 5u);
            EXPECT_NE(t.platformClasses["组件容器"], nullptr);
        }
    }
}

// Without the library the fatal check reports every missing class and no symbol pass runs.
TEST(Enter, MissingLibraryIsFatalAndStopsThePhase) {
    auto p = newProject();
    p.compile({{"file:///src/甲.vx", "包名 测试\n类 甲\n\t变量 x : 没有这个类\n结束 类\n"}});
    std::vector<std::string> missing;
    for (auto& d : p.diagnostics->diagnostics) {
        // The source also names a type that does not exist. If the symbol pass ran, that would add
        // a diagnostic with another key, so demanding this single key shows that the pass was
        // skipped.
        EXPECT_EQ(d.key, "enter.basic-type.missed");
        EXPECT_EQ(d.level, kLevelFatal);
        missing.push_back(d.message);
    }
    ASSERT_EQ(missing.size(), 10u);
    // The order of the reports is checked too: 文本 comes first and 键值表条目 last.
    EXPECT_NE(missing.front().find("\"文本\""), std::string::npos);
    EXPECT_NE(missing.back().find("\"键值表条目\""), std::string::npos);
    EXPECT_TRUE(Messages::instance(p.context)->hasFatalError());
    auto cls = p.cls("测试.甲");
    ASSERT_NE(cls, nullptr);
    // The class can already be found by name, but it has not been entered: its symbol is
    // registered before the fatal check, and its 本对象 variable would come later.
    EXPECT_EQ(cls->state, STATE_NOT_ENTERED);
    EXPECT_EQ(cls->thisVariable, nullptr);
}

// A library whose iterator lacks a member, and whose scheduler class is missing.
TEST(Enter, MissingWellKnownMembersAreFatal) {
    auto files = test::stdlibFiles();
    // Only the copies in memory are changed; the library on disk stays as it is.
    std::erase_if(files, [](const SourceFile& f) { return f.uri.find("异步调度器") != std::string::npos; });
    for (auto& f : files)
        if (f.uri.find("集合") != std::string::npos) {
            // Renaming the method in the text leaves the iterator class present but without the
            // member the compiler looks for. The assertion guards against a library text in which
            // the method is spelled differently, where nothing would be replaced. Both the
            // position and the length are counted in bytes, so they fit together for the Chinese
            // text.
            auto at = f.text.find("方法 还有下一个");
            ASSERT_NE(at, std::string::npos);
            f.text.replace(at, std::string("方法 还有下一个").size(), "方法 有没有下一个");
        }
    auto p = newProject();
    p.compile(files);
    std::vector<std::string> got;
    for (auto& d : p.diagnostics->diagnostics) {
        EXPECT_EQ(d.level, kLevelFatal) << describe(d);
        got.push_back(d.key + " " + d.message);
    }
    // The missing member does not end the check: the missing scheduler class is still reported
    // after it.
    EXPECT_EQ(got,
              (std::vector<std::string>{
                  "enter.basic-type.method.missed 类\"遍历器\"中缺少成员\"还有下一个\"，编译环境缺失，此为致命错误",
                  "enter.basic-type.missed 当前编译环境中缺少编译器必要类型定义类 \"异步调度器\"，此为致命错误"}));
}

TEST(Enter, HtmlPlatformReportsMissingPageClasses) {
    auto files = test::stdlibFiles();
    std::erase_if(files, [](const SourceFile& f) { return f.uri.find("网页") != std::string::npos; });
    auto p = newProject([](Options& o) { o.platform = TargetPlatform::HTML; });
    p.compile(files);
    ASSERT_EQ(p.diagnostics->diagnostics.size(), 1u);
    auto& d = p.diagnostics->diagnostics[0];
    EXPECT_EQ(d.key, "enter.basic-type.missed");
    // A missing page class is an ordinary error, unlike a missing basic class, which is fatal.
    EXPECT_EQ(d.level, int32_t(LogLevel::ERROR));
    EXPECT_NE(d.message.find("\"网页\""), std::string::npos);
}

TEST(Enter, SecondCompileOnOneContextReportsTheSame) {
    auto p = newProject();
    auto files = withStdlib({test::fixture("duplicates.vx"), test::fixture("types.vx")});
    p.compile(files);
    // This is a copy, so clearing the handler's list below leaves it intact. The later comparison
    // covers the order as well as the content.
    auto first = p.diagnostics->diagnostics;
    ASSERT_FALSE(first.empty());
    p.diagnostics->diagnostics.clear();
    p.compile(files);
    EXPECT_EQ(p.diagnostics->diagnostics, first);
    // The second run must replace the symbols of the first, for a fixture's class as well as for a
    // library class; otherwise two would be found under one name.
    EXPECT_EQ(p.symbols()->findClasses(p.name("仓库")).size(), 1u);
    EXPECT_EQ(p.symbols()->findClasses(p.name("文本")).size(), 1u);
}

TEST(Enter, DuplicateClassNamesTheEarlierFileAndReplacesIt) {
    auto p = newProject();
    p.compile(withStdlib({{"file:///src/一.vx", "包名 测试\n类 重名\n\t变量 a : 整数\n结束 类\n"},
                          {"file:///src/二.vx", "包名 测试\n\n类 重名\n结束 类\n"}}));
    ASSERT_EQ(p.diagnostics->diagnostics.size(), 1u);
    auto& d = p.diagnostics->diagnostics[0];
    EXPECT_EQ(d.key, "enter.class.decl.duplicate");
    EXPECT_EQ(d.uri.path, "/src/二.vx");
    EXPECT_EQ(d.range.start.line, 2u);
    EXPECT_EQ(d.message, "类\"重名\"重复定义，之前的类定义位于\"/src/一.vx\"");
    auto classes = p.symbols()->findClasses(p.name("重名"));
    ASSERT_EQ(classes.size(), 1u);
    // Only the first class has a member, so an empty member list shows that the second one took
    // its place.
    EXPECT_TRUE(classes[0]->members->isEmpty());
}

// The source version decides the level for the repeated getter alone: a warning for 4.0 and 4.6,
// an error for 4.7. The repeated parameter is an error in all three runs.
TEST(Enter, DuplicateMembersAreWarningsBeforeVersion47) {
    for (auto [version, level] : {std::pair{SourceVersion::VERSION_4_0, LogLevel::WARNING},
                                  std::pair{SourceVersion::VERSION_4_6, LogLevel::WARNING},
                                  std::pair{SourceVersion::VERSION_4_7, LogLevel::ERROR}}) {
        auto p = newProject([&](Options& o) { o.sourceVersion = version; });
        p.compile(withStdlib({{"file:///src/a.vx",
                               "包名 测试\n类 甲\n\t属性读 值() : 整数 = 1\n\t属性读 值() : 整数 = 2\n"
                               "\t方法 做(x : 整数, x : 整数)\n\t结束 方法\n结束 类\n"}}));
        ASSERT_EQ(p.diagnostics->diagnostics.size(), 2u);
        EXPECT_EQ(p.diagnostics->diagnostics[0].key, "enter.getter.name.duplicate");
        EXPECT_EQ(p.diagnostics->diagnostics[0].level, int32_t(level));
        EXPECT_EQ(p.diagnostics->diagnostics[1].key, "enter.parameter.name.duplicate");
        EXPECT_EQ(p.diagnostics->diagnostics[1].level, int32_t(LogLevel::ERROR));
        auto cls = p.cls("测试.甲");
        // Both getters stay in the class whatever the level, so a lookup by name can return
        // several symbols.
        EXPECT_EQ(cls->members->symbolsByName(p.name("值")).size(), 2u);
    }
}

TEST(Enter, MissingPackageNameFallsBackToTheErrorName) {
    auto p = newProject();
    // The name is cleared on the context's own Options after set-up and before compiling, which is
    // when it is read.
    Options::instance(p.context)->packageName.clear();
    p.compile(withStdlib({{"file:///src/a.vx", "类 无包\n结束 类\n类 也无包\n结束 类\n"}}));
    // Two classes lack a package, but the file gets one diagnostic; both are then entered under
    // the package <错误>, so they can still be looked up.
    ASSERT_EQ(p.keys(), std::vector<std::string>{"enter.default.pkg.missed"});
    EXPECT_NE(p.cls("<错误>.无包"), nullptr);
    EXPECT_NE(p.cls("<错误>.也无包"), nullptr);
}

TEST(Enter, DefaultPackageNameComesFromTheOptions) {
    auto p = newProject([](Options& o) { o.packageName = "我的.项目"; });
    // The source has no package line, so the configured name is used, and this time nothing is
    // reported.
    p.compile(withStdlib({{"file:///src/a.vx", "类 主类\n结束 类\n"}}));
    EXPECT_TRUE(p.diagnostics->diagnostics.empty());
    ASSERT_NE(p.cls("我的.项目.主类"), nullptr);
}

}  // namespace
}  // namespace voxc

namespace voxc {
namespace {

// A null class passes through as null, so the result of another lookup can be handed in directly.
std::shared_ptr<Symbol> member(const std::shared_ptr<ClassSymbol>& cls, const Project& p, const std::string& name) {
    return cls ? cls->members->findByName(p.name(name), false) : nullptr;
}

// The key spells a type by its simple names, with arguments in angle brackets and one pair of
// square brackets per array dimension.
std::string key(const TypePtr& t) { return TemplateInstanceKeyPrinter::key(t); }

// What the passes build: declared types, parameters, instances shared by key, super chains and names.
TEST(Enter, DeclarationsGetTheirTypesAndInstances) {
    auto p = newProject();
    p.compile(withStdlib({test::fixture("types.vx"), test::fixture("templates.vx"), test::fixture("hierarchy.vx"),
                          test::fixture("duplicates.vx")}));
    auto& t = *p.symbols();

    auto user = p.cls("测试.类型.用户");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->state, STATE_COMPLETED);
    // Comparing pointers is enough here, because the member refers to the very type object that
    // the class symbol holds.
    EXPECT_EQ(member(user, p, "名字")->type, t.textClass->type);
    EXPECT_EQ(member(user, p, "全名")->type, t.textClass->type);
    EXPECT_EQ(key(member(user, p, "标签们")->type), "文本[]");
    EXPECT_EQ(key(member(user, p, "表格")->type), "整数[][]");
    EXPECT_EQ(member(user, p, "任意")->type, t.variantType());
    // This member is present in its class but has no type, so code that reads a symbol's type must
    // expect null.
    EXPECT_EQ(member(user, p, "未知")->type, nullptr);
    // Nullability is a flag on the symbol and not part of the type: the member's type is the same
    // object as that of the plain class.
    EXPECT_TRUE(member(user, p, "朋友")->hasFlag(FLAG_NULLABLE_MARK));
    EXPECT_EQ(member(user, p, "朋友")->type, user->type);
    auto greet = symbolAs<MethodSymbol>(member(user, p, "问候"));
    ASSERT_EQ(greet->parameters.size(), 2u);
    EXPECT_FALSE(greet->parameters[0]->hasDefaultValue);
    EXPECT_TRUE(greet->parameters[1]->hasDefaultValue);
    EXPECT_TRUE(greet->parameters[1]->isParameter);
    // The parameter symbol only records that a default exists; the expression itself is looked up
    // in the tree table.
    EXPECT_NE(TreeTable::instance(p.context)->defaultValueOf(greet->parameters[1]), nullptr);
    EXPECT_EQ(greet->parameters[0]->getOwner(), greet);
    // A method symbol's type is its return type, and a method without a result has the void type
    // rather than null.
    EXPECT_EQ(greet->type, t.textClass->type);
    EXPECT_EQ(member(user, p, "安静")->type, t.voidType());
    ASSERT_NE(user->thisVariable, nullptr);
    EXPECT_EQ(user->thisVariable->type, user->type);
    EXPECT_EQ(user->thisVariable->nameText(), "本对象");
    for (auto& s : std::vector<SymbolPtr>{user, greet, greet->parameters[0], member(user, p, "名字")})
        EXPECT_EQ(s->outputName.rfind("rn_", 0), 0u) << s->nameText();

    // One instance per template and argument list, with the arguments put in place of the parameters.
    auto users = p.cls("测试.模板.使用者");
    auto list = member(users, p, "名单")->type;
    EXPECT_EQ(list, member(users, p, "又一份")->type);
    EXPECT_EQ(key(list), "列表<文本>");
    auto instance = classOf(list);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->fullName->getString(), "岚枢.基本.列表<文本>");
    EXPECT_FALSE(instance->isTemplate());
    // An instance is a class symbol of its own and not a template, yet its type still leads back
    // to the template it came from.
    EXPECT_EQ(typeAs<TemplateType>(list)->templateSymbol(), p.cls("岚枢.基本.列表"));
    EXPECT_EQ(member(instance, p, "取")->type, t.textClass->type);
    // Substitution reaches the types named inside the template. In 列表<文本> the method 取遍历器 returns
    // 遍历器<文本>, and 下一个 of that instance in turn returns 文本.
    auto iter = member(instance, p, "取遍历器")->type;
    EXPECT_EQ(key(iter), "遍历器<文本>");
    EXPECT_EQ(symbolAs<MethodSymbol>(member(classOf(iter), p, "下一个"))->type, t.textClass->type);
    auto mapIter = member(classOf(member(users, p, "表")->type), p, "取遍历器")->type;
    EXPECT_EQ(key(mapIter), "遍历器<键值表条目<文本,整数>>");
    // The iterator's only argument is the entry type 键值表条目<文本,整数>, and 值 in that instance has the
    // second argument, 整数, as its type.
    auto entry = typeAs<TemplateType>(mapIter)->typeArguments.at(0);
    EXPECT_EQ(member(classOf(entry), p, "值")->type, t.intClass->type);
    EXPECT_EQ(key(member(users, p, "半对")->type), "对<整数,文本>");
    EXPECT_EQ(key(member(users, p, "默认")->type), "有默认<整数>");
    EXPECT_EQ(key(member(users, p, "数组参数")->type), "列表<整数[]>");
    EXPECT_EQ(key(member(users, p, "嵌套")->type), "列表<列表<文本>>");
    // A template parameter used inside its template leaves an open type of the written arguments.
    auto open = typeAs<TemplateType>(member(p.cls("岚枢.基本.列表"), p, "取遍历器")->type);
    ASSERT_NE(open, nullptr);
    // For an open type the class symbol is the template itself, not an instance made for these
    // arguments.
    EXPECT_EQ(open->classSymbol(), p.cls("岚枢.基本.遍历器"));
    ASSERT_EQ(open->typeArguments.size(), 1u);
    EXPECT_EQ(open->typeArguments[0]->getKind(), TypeKind::TYPE_VARIABLE);
    // A variant argument is reported where it is written: the open type it leaves never reaches the back end.
    EXPECT_EQ(member(users, p, "变体参数")->type->getKind(), TypeKind::TEMPLATE);

    // Super classes: entered on demand, and a cycle is cut where it was found.
    auto kitten = p.cls("测试.层级.小猫");
    // The super class is recorded twice, on the class symbol and on its type, and the two must
    // agree.
    EXPECT_EQ(kitten->superClass, p.cls("测试.层级.猫"));
    EXPECT_EQ(typeAs<ClassType>(kitten->type)->superType, p.cls("测试.层级.猫")->type);
    auto chicken = p.cls("测试.层级.鸡"), egg = p.cls("测试.层级.蛋");
    // Of the two classes in the cycle, 鸡 keeps 蛋 as its super class and 蛋 ends up with none, so a
    // walk up the chain comes to an end.
    EXPECT_EQ(chicken->superClass, egg);
    EXPECT_EQ(egg->superClass, nullptr);
    EXPECT_EQ(p.cls("测试.层级.衔尾蛇")->superClass, nullptr);

    // Event handlers are named after their target and event.
    auto store = p.cls("测试.重复.仓库");
    // Target and event are joined by a dollar sign, so the handler for 满了 on 本对象 is found as
    // 本对象$满了. Two handlers with the same name are both kept.
    auto handlers = store->members->symbolsByName(p.name("本对象$满了"));
    ASSERT_EQ(handlers.size(), 2u);
    EXPECT_EQ(handlers[0]->getKind(), SymbolKind::EVENT);
    EXPECT_TRUE(symbolAs<EventSymbol>(handlers[0])->classLevel);
}

// Template instance keys as the instance copier and the symbol table know them.
TEST(TemplateInstanceKey, SpellsClassesArraysAndNestedInstances) {
    auto p = newProject();
    p.compile(test::stdlibFiles());
    auto& t = *p.symbols();
    auto list = p.cls("岚枢.基本.列表");
    auto enter = Enter::instance(p.context);
    // An unfilled tree is enough as the position argument, because these calls report nothing, as
    // the last check confirms.
    IdentifierTree at;
    auto text = t.textClass->type;
    // Each ArrayType layer adds one pair of brackets, so two layers around 文本 give 文本[][].
    auto texts = std::make_shared<ArrayType>(std::make_shared<ArrayType>(text));
    EXPECT_EQ(key(enter->instantiate(list, {texts}, at)), "列表<文本[][]>");
    // The inner instance is made first and then passed as an ordinary type argument; its key is
    // nested in the outer one.
    auto nested = enter->instantiate(list, {enter->instantiate(list, {text}, at)}, at);
    EXPECT_EQ(key(nested), "列表<列表<文本>>");
    EXPECT_EQ(key(t.nullType()), "空类型");
    EXPECT_EQ(key(t.variantType()), "");
    // Asking again with the same argument returns the same type object, which is what lets other
    // code compare types by pointer.
    EXPECT_EQ(enter->instantiate(list, {text}, at), enter->instantiate(list, {text}, at));
    EXPECT_TRUE(p.diagnostics->diagnostics.empty());
}

// An instance's key holds angle brackets, which no target takes in a class or file name: the original
// scheme spells it as an identifier, the pinyin scheme gives it a generated name as it does templates.
TEST(TemplateInstanceKey, InstancesGetOutputNamesThatAreIdentifiers) {
    auto original = newProject([](Options& o) { o.friendlyName = FriendlyNameKind::ORIGINAL; });
    original.compile(test::stdlibFiles());
    auto& t = *original.symbols();
    auto list = original.cls("岚枢.基本.列表");
    auto enter = Enter::instance(original.context);
    IdentifierTree at;
    auto text = t.textClass->type;
    auto texts = std::make_shared<ArrayType>(std::make_shared<ArrayType>(text));
    auto outputName = [&](const TypePtr& type) { return classOf(type)->outputName; };
    // Each angle bracket turns into two underscores, so 列表<文本> becomes 列表__文本__. The nested
    // 列表<列表<文本>> ends in four, two for each closing bracket.
    EXPECT_EQ(outputName(enter->instantiate(list, {text}, at)), "列表__文本__");
    // Each pair of array brackets is spelled _Array, so 文本[][] gives 文本_Array_Array.
    EXPECT_EQ(outputName(enter->instantiate(list, {texts}, at)), "列表__文本_Array_Array__");
    EXPECT_EQ(outputName(enter->instantiate(list, {enter->instantiate(list, {text}, at)}, at)), "列表__列表__文本____");
    // The comma between arguments is dropped, which leaves 文本 and 整数 side by side.
    EXPECT_EQ(outputName(enter->instantiate(original.cls("岚枢.基本.键值表"), {text, t.intClass->type}, at)),
              "键值表__文本整数__");

    auto pinyin = newProject([](Options& o) { o.friendlyName = FriendlyNameKind::PINYIN; });
    pinyin.compile(test::stdlibFiles());
    auto instance = Enter::instance(pinyin.context)
                        ->instantiate(pinyin.cls("岚枢.基本.列表"), {pinyin.symbols()->textClass->type}, at);
    // Only the prefix is checked, since the rest of the name is generated.
    EXPECT_EQ(outputName(instance).rfind("rn_", 0), 0u) << outputName(instance);
}

}  // namespace
}  // namespace voxc

namespace voxc {
namespace {

// The sample programs of the parser's corpus enter against the library without a diagnostic.
TEST(Enter, SampleProgramsEnterCleanAgainstTheLibrary) {
    std::vector<SourceFile> files;
    // The iteration does not go into subfolders, which keeps out the error fixtures in the enter
    // folder, whose diagnostics are intended.
    for (const auto& e : test::fs::directory_iterator(VOXC_FIXTURES_DIR))
        if (e.path().extension() == ".vx")
            files.push_back({"file:///samples/" + e.path().filename().string(), test::readText(e.path())});
    // The lower limit keeps the test from passing when the folder holds few or no samples.
    ASSERT_GE(files.size(), 13u);
    // A sample window extends a class from the library's 网页 package, so the samples are compiled
    // for the HTML platform.
    auto p = newProject([](Options& o) { o.platform = TargetPlatform::HTML; });
    p.compile(withStdlib(files));
    for (auto& d : p.diagnostics->diagnostics) ADD_FAILURE() << describe(d);
    auto window = p.cls("示例.界面.主窗口");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->superClass, p.cls("岚枢.网页.窗口"));
}

}  // namespace
}  // namespace voxc

#include "parse/tree_source_parser.h"

namespace voxc {
namespace {

// Top-level members get a class named after their file (extending 窗口 on Android), which is entered.
TEST(Enter, TopLevelMembersAreEnteredInTheirFileClass) {
    for (auto platform : {TargetPlatform::HTML, TargetPlatform::ANDROID}) {
        auto p = newProject([&](Options& o) {
            o.enableTopLevelStmt = true;
            o.platform = platform;
        });
        // The steps of Project::compile are written out here because the last file needs another
        // parser. The order stays the same: begin the compilation, store all units, then enter.
        Messages::instance(p.context)->beginCompilation();
        p.parse(withStdlib({}));
        auto source =
            defineSource("file:///src/工具.vx", "包名 测试\n方法 帮助() : 文本 = \"帮助\"\n变量 次数 : 整数\n");
        // The library goes through the usual parser; only this file, whose members stand outside a
        // class, is read by TreeSourceParser. Its unit must be put into the tree table by hand,
        // and it is not added to p.units.
        auto unit = TreeSourceParser(p.context, source).parseCompilationUnit();
        TreeTable::instance(p.context)->putUnit(source, unit);
        Enter::instance(p.context)->enterSymbols();
        // The class takes its name from 工具.vx and its package from the package line in the text.
        auto cls = p.cls("测试.工具");
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->state, STATE_COMPLETED);
        EXPECT_EQ(symbolAs<MethodSymbol>(cls->members->findByName(p.name("帮助"), false))->type,
                  p.symbols()->textClass->type);
        EXPECT_NE(cls->members->findByName(p.name("次数"), false), nullptr);
        // The web library lacks the classes of the Android library, which an Android build reports.
        for (const auto& d : p.diagnostics->diagnostics)
            if (platform != TargetPlatform::ANDROID || d.key != "enter.basic-type.missed") ADD_FAILURE() << describe(d);
        // The super class depends on the platform alone: the same text gives a class without one
        // on HTML and a 窗口 on Android.
        EXPECT_EQ(cls->superClass, platform == TargetPlatform::ANDROID ? p.cls("岚枢.网页.窗口") : nullptr);
    }
}

}  // namespace
}  // namespace voxc
