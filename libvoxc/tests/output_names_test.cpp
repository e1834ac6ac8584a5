// Output names and the output analysis: the three naming schemes, collisions, file names by content,
// the name printers, and what the analysis marks and records from the roots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "attr_helpers.h"
#include "backend/name_printers.h"
#include "backend/output_analysis.h"
#include "code/name_mangler.h"
#include "code/scope.h"
#include "parse_helpers.h"
#include "util/name_table.h"

namespace voxc {
namespace {

// Name table and mangler both come from the context made here, so two Naming objects share neither
// counters nor names already given out.
struct Naming {
    ContextPtr context;
    std::shared_ptr<NameTable> names;
    std::shared_ptr<NameMangler> mangler;

    explicit Naming(FriendlyNameKind kind, TargetPlatform platform = TargetPlatform::LINUX) {
        auto options = std::make_shared<Options>();
        options->friendlyName = kind;
        options->platform = platform;
        context = Context::create(options);
        names = NameTable::instance(context);
        mangler = NameMangler::instance(context);
    }
    // Builds a bare symbol with no source behind it. Its name is interned in the table of this
    // context, so symbols from different Naming objects must not be mixed.
    template <class S>
    std::shared_ptr<S> symbol(const std::string& name, const SymbolPtr& owner = nullptr, uint64_t flags = 0) {
        auto s = std::make_shared<S>();
        s->name = names->intern(name);
        s->owner = owner;
        s->flags = flags;
        return s;
    }
};

TEST(OutputNames, PinyinNamesByKindOfSymbol) {
    struct Case {
        const char* name;
        TargetPlatform platform;
        // A function and not a finished symbol, because the symbol can be made only once the
        // Naming of its row exists.
        std::function<SymbolPtr(Naming&)> make;
        std::string expected;
    };
    static std::shared_ptr<ClassSymbol> window;  // owners are held weakly: the test keeps the class alive
    auto inClass = [](Naming& n) { return window = n.symbol<ClassSymbol>("窗口"); };
    // Packages take the first letter of each character: 岚枢.基本 gives ls and jb, joined by an
    // underscore on LINUX and by a dot on ANDROID. The ch in ch_x is likewise two initials, c from
    // chang and h from hang, not the start of one syllable.
    const Case cases[] = {
        {"class", TargetPlatform::LINUX, [](Naming& n) { return n.symbol<ClassSymbol>("按钮"); }, "AnNiu"},
        {"variable", TargetPlatform::LINUX, [](Naming& n) { return n.symbol<VarSymbol>("按钮"); }, "anNiu"},
        {"constant", TargetPlatform::LINUX,
         [](Naming& n) { return n.symbol<VarSymbol>("按钮", nullptr, FLAG_CONSTANT); }, "AN_NIU"},
        {"field on WINDOWS", TargetPlatform::WINDOWS,
         [&](Naming& n) { return n.symbol<VarSymbol>("按钮", inClass(n)); }, "anNiu_"},
        {"property reader", TargetPlatform::LINUX,
         [](Naming& n) {
             auto m = n.symbol<MethodSymbol>("文本");
             m->methodKind = METHOD_GETTER;
             return m;
         },
         "getWenBen"},
        {"property writer", TargetPlatform::LINUX,
         [](Naming& n) {
             auto m = n.symbol<MethodSymbol>("文本");
             m->methodKind = METHOD_SETTER;
             return m;
         },
         "setWenBen"},
        {"method", TargetPlatform::LINUX, [](Naming& n) { return n.symbol<MethodSymbol>("点击按钮"); }, "dianJiAnNiu"},
        {"operator method", TargetPlatform::LINUX, [](Naming& n) { return n.symbol<MethodSymbol>("[]="); },
         "operator_array_assign"},
        {"package", TargetPlatform::LINUX, [](Naming& n) { return n.symbol<PackageSymbol>("岚枢.基本"); }, "ls_jb"},
        {"package on ANDROID", TargetPlatform::ANDROID, [](Naming& n) { return n.symbol<PackageSymbol>("岚枢.基本"); },
         "ls.jb"},
        // 长 reads chang and zhang, 行 hang and xing: the initial comes from the first reading, the
        // syllable from the last.
        {"several readings: syllable", TargetPlatform::LINUX, [](Naming& n) { return n.symbol<ClassSymbol>("长行"); },
         "ZhangXing"},
        {"several readings: initials", TargetPlatform::LINUX,
         [](Naming& n) { return n.symbol<PackageSymbol>("长行.x"); }, "ch_x"},
        {"characters without a reading stay", TargetPlatform::LINUX,
         [](Naming& n) { return n.symbol<VarSymbol>("值2_a"); }, "zhi2_a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Naming per row keeps 按钮 free of suffixes, although several rows use it.
        Naming n(FriendlyNameKind::PINYIN, c.platform);
        EXPECT_EQ(n.mangler->mangle(c.make(n)), c.expected);
    }
}

TEST(OutputNames, RandomAndOriginalSchemes) {
    Naming random(FriendlyNameKind::RANDOM);
    auto a = random.symbol<ClassSymbol>("甲"), b = random.symbol<ClassSymbol>("乙");
    EXPECT_EQ(random.mangler->mangle(a), "rn_1");
    EXPECT_EQ(random.mangler->mangle(b), "rn_2");
    // nextName draws from the same counter as mangle, so after two symbols it continues with 3.
    EXPECT_EQ(random.mangler->nextName(), "rn_3");
    EXPECT_TRUE(random.mangler->symbolNames().empty()) << "without a stable-names file nothing is recorded";

    Naming original(FriendlyNameKind::ORIGINAL);
    // Operators keep their spelled-out names: "+" or "[]=" would be no method name in a target's code.
    EXPECT_EQ(original.mangler->mangle(original.symbol<MethodSymbol>("+")), "operator_plus");
    EXPECT_EQ(original.mangler->mangle(original.symbol<MethodSymbol>("[]=")), "operator_array_assign");
    EXPECT_EQ(original.mangler->mangle(original.symbol<ClassSymbol>("按钮")), "按钮");
}

// All three names read an niu, and the order of the mangle calls decides who gets which suffix:
// the first asked for keeps the plain name, the later ones get _2 and _3.
TEST(OutputNames, EqualReadingsInOneScopeGetASuffix) {
    Naming n(FriendlyNameKind::PINYIN);
    auto cls = n.symbol<ClassSymbol>("窗口");
    auto first = n.symbol<VarSymbol>("按钮", cls), second = n.symbol<VarSymbol>("案纽", cls),
         third = n.symbol<VarSymbol>("暗钮", cls);
    EXPECT_EQ(n.mangler->mangle(first), "anNiu");
    EXPECT_EQ(n.mangler->mangle(second), "anNiu_2");
    EXPECT_EQ(n.mangler->mangle(third), "anNiu_3");
    // The same name again (an overload, a local of another block) and another scope need no suffix.
    EXPECT_EQ(n.mangler->mangle(n.symbol<VarSymbol>("按钮", cls)), "anNiu");
    // The temporary 对话框 class lives until the end of the full expression, long enough for mangle
    // to reach it through the weak owner. 案纽 was anNiu_2 in 窗口 and is plain here, because suffixes
    // are counted per scope.
    EXPECT_EQ(n.mangler->mangle(n.symbol<VarSymbol>("案纽", n.symbol<ClassSymbol>("对话框"))), "anNiu");
}

TEST(OutputNames, FilesWithEqualContentShareOneName) {
    auto dir = std::filesystem::temp_directory_path() / ("voxc_names_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& content) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is returned and the file is hashed.
        std::ofstream(dir / name, std::ios::binary) << content;
        return (dir / name).string();
    };
    std::string big(40000, 'x');  // more than two read chunks
    Naming n(FriendlyNameKind::PINYIN);
    std::string a = n.mangler->nameForFile(write("a.png", big));
    std::string b = n.mangler->nameForFile(write("b.png", big));
    // Differs from the other two in its last byte alone, so a hash that stopped after the first
    // chunks would give it their name.
    std::string c = n.mangler->nameForFile(write("c.png", big + "y"));
    std::string missing = n.mangler->nameForFile((dir / "none.png").string());
    std::string empty = n.mangler->nameForFile(write("empty.png", ""));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(missing, empty) << "an unreadable file hashes as empty";
    // Five calls but three contents: the big text, the big text with y, and nothing, which the
    // missing and the empty file share.
    EXPECT_EQ(n.mangler->fileNames().size(), 3u);
    std::filesystem::remove_all(dir);
}

TEST(OutputNames, ExpressionPrinters) {
    struct Case {
        const char* expression;
        const char* asName;
        const char* fullName;
    };
    // Literals leave no text in a name. In 甲_乙_Call__丙 the 1 would stand between the two
    // underscores after Call, and a lone string gives an empty name. An empty fullName means that
    // FullNamePrinter is not checked for the row.
    const Case cases[] = {
        {"甲", "甲", "甲"},
        {"甲.乙.丙", "甲_乙_丙", "甲.乙.丙"},
        {"甲.乙(1, 丙)", "甲_乙_Call__丙", ""},
        {"创建 列表<文本>()", "New_列表__文本__", ""},
        {"甲[乙]", "甲_Member_乙", ""},
        {"(甲)", "_甲_", ""},
        {"-甲", "_Neg_甲", ""},
        {"甲 + 乙", "甲乙", ""},
        {"甲 为 整数", "甲_As_整数", ""},
        {"\"文字\"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        auto parsed = test::parse(test::methodBody(std::string("\t\t变量 值 = ") + c.expression));
        auto cls = treeAs<ClassTree>(parsed.unit->definitions.at(0));
        auto method = treeAs<MethodTree>(cls->members.at(0));
        auto variable = treeAs<VariableTree>(method->body->statements.at(0));
        // ASSERT leaves the whole test, so a row that does not parse into an initialiser also
        // stops the rows after it.
        ASSERT_TRUE(variable && variable->init);
        EXPECT_EQ(ExpressionAsNamePrinter::print(variable->init), c.asName);
        if (*c.fullName) EXPECT_EQ(FullNamePrinter::shared().print(variable->init), c.fullName);
    }
}

// Counts the platform hook's calls per (symbol, referencing class).
struct CountingHooks : PlatformReferenceAnalyzer {
    // Points to a map of the test: the hooks object is moved into the analyser and is out of reach
    // afterwards, while the counts must still be readable.
    std::map<std::string, int>* calls;
    // Builds keys such as 乙.走@甲 for a method and 乙@甲 for a class, the part after @ being the class
    // that refers to it. The prefix appears only if the owner is a class, and without a
    // referencing class nothing follows the @.
    void note(const SymbolPtr& s, TraceNode& n) {
        auto owner = s->getOwner();
        (*calls)[(owner && owner->getKind() == SymbolKind::CLASS ? owner->nameText() + "." : "") + s->nameText() + "@" +
                 (n.referencingClass ? n.referencingClass->nameText() : "")]++;
    }
    void visitClass(const std::shared_ptr<ClassSymbol>& s, TraceNode& n) override { note(s, n); }
    void visitMethod(const std::shared_ptr<MethodSymbol>& s, TraceNode& n) override { note(s, n); }
};

std::shared_ptr<ClassSymbol> classNamed(const attrtest::Compiled& c, const std::string& name) {
    return SymbolTable::instance(c.context)->findClass(NameTable::instance(c.context)->intern("岚枢.中文"),
                                                       NameTable::instance(c.context)->intern(name));
}

// Returns the first member of that name, or null. The callers below follow the result at once, so
// they must ask for names the fixture declares.
SymbolPtr memberOf(const std::shared_ptr<ClassSymbol>& cls, const std::string& name) {
    for (auto& m : cls->members->symbols())
        if (m->nameText() == name) return m;
    return nullptr;
}

TEST(OutputAnalysis, ACycleThroughThreeClassesEndsWithEachDependencyRecordedOnce) {
    // 甲 alone is marked for output. Its virtual method 虚 calls 甲.走, which calls 乙.走, then 丙.走,
    // then 甲.走 again, so the analysis has to notice that it has been there. 未用 and 丁 lie off that
    // path and show that marking a class does not pull in everything.
    auto compiled = attrtest::compileText(
        "@强制输出\n类 甲\n\t@静态\n\t方法 走()\n\t\t乙.走()\n\t结束 方法\n\t方法 未用()\n\t结束 方法\n"
        "\t@虚拟方法\n\t方法 虚()\n\t\t甲.走()\n\t结束 方法\n结束 类\n"
        "类 乙\n\t@静态\n\t方法 走()\n\t\t丙.走()\n\t结束 方法\n结束 类\n"
        "类 丙\n\t@静态\n\t方法 走()\n\t\t甲.走()\n\t结束 方法\n结束 类\n"
        "类 丁\n\t方法 走()\n\t结束 方法\n结束 类\n");
    ASSERT_EQ(compiled.listing(compiled.own()), "");
    std::map<std::string, int> calls;
    auto hooks = std::make_unique<CountingHooks>();
    hooks->calls = &calls;
    SymbolReferenceAnalyzer(compiled.context, std::move(hooks)).analyze(nullptr);

    auto a = classNamed(compiled, "甲"), b = classNamed(compiled, "乙"), c = classNamed(compiled, "丙"),
         d = classNamed(compiled, "丁");
    EXPECT_TRUE(a->dependsOn(b));
    EXPECT_TRUE(b->dependsOn(c));
    EXPECT_TRUE(c->dependsOn(a));
    for (auto& cls : {a, b, c}) {
        SCOPED_TRACE(cls->nameText());
        EXPECT_TRUE(cls->forceOutput);
        // For 甲 the single entry is 乙: the call from 虚 to 甲.走 stays within the class and does not
        // count as a dependency, although the hook does see it as 甲.走@甲.
        EXPECT_EQ(cls->dependencies.size(), 1u) << "each dependency once";
        EXPECT_TRUE(memberOf(cls, "走")->forceOutput);
    }
    EXPECT_FALSE(d->forceOutput) << "never referenced";
    EXPECT_TRUE(memberOf(a, "虚")->forceOutput) << "a virtual method of an output class";
    EXPECT_FALSE(memberOf(a, "未用")->forceOutput) << "an ordinary method nobody calls";
    // The hook runs once per symbol and referencing class, however often the cycle comes round.
    for (auto& [key, count] : calls) EXPECT_EQ(count, 1) << key;
    // count on a map only tells whether the key exists; how often the hook ran is checked by the
    // loop above.
    for (const char* reference : {"甲.走@甲", "乙.走@甲", "丙.走@乙", "甲.走@丙", "甲@甲", "乙@甲", "丙@乙"})
        EXPECT_EQ(calls.count(reference), 1u) << reference;
}

}  // namespace
}  // namespace voxc
