// Lowering: the pseudo-source of lowered methods for each rewrite, the platform hooks' pending
// statements, the default base class per platform and the compile-time processing of calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "annotate/annotation_manager.h"
#include "annotate/annotation_processor.h"
#include "attr_helpers.h"
#include "backend/back_phases.h"
#include "backend/lowered_printer.h"
#include "backend/tree_lower.h"
#include "code/symbol_table.h"
#include "enter/platform_strategy.h"
#include "tree/tree_maker.h"
#include "tree/tree_table.h"
#include "util/name_table.h"

namespace voxc {
namespace {

using attrtest::Compiled;

// A platform whose only hook is the test's lowering hooks.
struct HooksStrategy : PlatformStrategy {
    std::function<std::unique_ptr<PlatformLower>(const ContextPtr&)> make;
    std::unique_ptr<PlatformLower> createLower(const ContextPtr& context) override {
        return make ? make(context) : std::make_unique<PlatformLower>();
    }
};

struct Lowered {
    Compiled compiled;
    std::shared_ptr<ClassTree> cls(const std::string& name) const {
        auto entry = TreeTable::instance(compiled.context)->findClass("岚枢.中文." + name);
        return entry ? entry->cls : nullptr;
    }
    // The pseudo-source of one member of a class (of the whole class when `member` is empty).
    std::string dump(const std::string& className, const std::string& member = "") const {
        auto c = cls(className);
        if (!c) return "<no class " + className + ">";
        if (member.empty()) return printLowered(c);
        for (auto& m : c->members)
            if (auto a = std::dynamic_pointer_cast<AnnotatedTree>(m); a && a->name && a->name->name->getString() == member)
                return printLowered(m);
        return "<no member " + member + ">";
    }
    std::string diagnostics() const { return compiled.listing(compiled.own()); }
};

// Compiles against the library, then runs the output analysis and lowering as a build does.
Lowered lower(const std::string& text, attrtest::OptionsSetter configure = nullptr,
              std::function<std::unique_ptr<PlatformLower>(const ContextPtr&)> hooks = {},
              attrtest::ContextSetter prepare = nullptr) {
    Lowered out{attrtest::compileProject({{"file:///测试/程序.vx", text}}, configure, true, prepare)};
    EXPECT_EQ(out.diagnostics(), "") << "the fixture compiles cleanly";
    HooksStrategy strategy;
    strategy.make = std::move(hooks);
    phases::analyzeOutput(out.compiled.context, &strategy);
    phases::lowerClasses(out.compiled.context, &strategy);
    return out;
}

const char* kHolder =
    "类 乙\n"
    "\t变量 数 : 整数\n"
    "\t属性读 名称() : 文本\n\t\t返回 \"乙\"\n\t结束 属性\n"
    "\t属性写 名称(值 : 文本)\n\t结束 属性\n"
    "结束 类\n";

std::string forced(const std::string& body) { return std::string(kHolder) + "@强制输出(真)\n类 甲\n" + body + "结束 类\n"; }

TEST(Lowering, RewritesEachConstructIntoItsLoweredForm) {
    struct Case {
        const char* name;
        std::string body;  // members of the forced class 甲
        std::string method;
        std::string expected;
    };
    const Case cases[] = {
        {"a property read becomes a reader call, a property write a writer call",
         "\t方法 丙(对象 : 乙)\n\t\t变量 名 = 对象.名称\n\t\t对象.名称 = 名\n\t结束 方法\n", "丙",
         "方法 丙(对象 : 乙)\n"
         "\t变量 名 : 文本 = 对象.名称()\n"
         "\t对象.名称(名)\n"
         "结束 方法\n"},
        {"a swap becomes three statements spliced into the block",
         "\t方法 丙()\n\t\t变量 子 = 1\n\t\t变量 丑 = 2\n\t\t子 <=> 丑\n\t\t丑 = 子\n\t结束 方法\n", "丙",
         "方法 丙()\n"
         "\t变量 子 : 整数 = 1\n"
         "\t变量 丑 : 整数 = 2\n"
         "\t变量 rn_@ : 整数 = 子\n"
         "\t子 = 丑\n"
         "\t丑 = rn_@\n"
         "\t丑 = 子\n"
         "结束 方法\n"},
        {"a for loop without a step counts in steps of 1",
         "\t方法 丙(上限 : 整数)\n\t\t循环(j, 2, 上限)\n\t\t结束 循环\n\t结束 方法\n", "丙",
         "方法 丙(上限 : 整数)\n"
         "\t循环(j, 2, 上限, 1)\n"
         "\t结束 循环\n"
         "结束 方法\n"},
        {"a two-variable loop walks the entries and reads key and value from each; a global class's static "
         "method gets its class",
         "\t方法 丙(表 : 键值表<整数, 文本>)\n\t\t循环(表 -> 键, 值)\n\t\t\t调试输出(值)\n\t\t结束 循环\n\t结束 方法\n",
         "丙",
         "方法 丙(表 : 键值表<整数, 文本>)\n"
         "\t循环(表 -> rn_@)\n"
         "\t\t变量 键 : 整数 = rn_@.键()\n"
         "\t\t变量 值 : 文本 = rn_@.值()\n"
         "\t\t系统.调试输出(值)\n"
         "\t结束 循环\n"
         "结束 方法\n"},
        {"an alias-class call becomes a static call that passes the receiver",
         "\t方法 丙(字 : 文本) : 整数\n\t\t返回 字.查找(\"a\") + 字.长度\n\t结束 方法\n", "丙",
         "方法 丙(字 : 文本) : 整数\n"
         "\t返回 文本.查找(字, \"a\") + 文本.长度(字)\n"
         "结束 方法\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lowered = lower(forced(c.body));
        std::string dump = lowered.dump("甲", c.method);
        // Generated names depend on how many came before; the shape is what matters here.
        std::string shape;
        for (size_t i = 0; i < dump.size(); ++i) {
            if (dump.compare(i, 3, "rn_") == 0) {
                shape += "rn_@";
                i += 3;
                while (i < dump.size() && isdigit(static_cast<unsigned char>(dump[i]))) ++i;
                --i;
            } else {
                shape += dump[i];
            }
        }
        EXPECT_EQ(shape, c.expected);
    }
}

TEST(Lowering, SwapTemporariesAndLoopEntriesGetFreshNames) {
    auto lowered = lower(forced("\t方法 丙()\n\t\t变量 子 = 1\n\t\t变量 丑 = 2\n\t\t子 <=> 丑\n\t\t丑 <=> 子\n\t结束 方法\n"));
    std::string dump = lowered.dump("甲", "丙");
    std::set<std::string> names;
    std::regex generated("rn_[0-9]+");
    for (auto it = std::sregex_iterator(dump.begin(), dump.end(), generated); it != std::sregex_iterator(); ++it)
        names.insert(it->str());
    EXPECT_EQ(names.size(), 2u) << dump;
}

TEST(Lowering, ReaderCallIsNotCalledAgain) {
    // Lowering a reader call (one it made, or one a hook or a copy brings along) keeps it one call: the
    // reader in callee position is not turned into a call itself.
    auto lowered = lower(forced("\t方法 丙(对象 : 乙) : 文本\n\t\t返回 对象.名称\n\t结束 方法\n"));
    const std::string once = "方法 丙(对象 : 乙) : 文本\n\t返回 对象.名称()\n结束 方法\n";
    ASSERT_EQ(lowered.dump("甲", "丙"), once);
    TreeLower again(lowered.compiled.context, nullptr);
    LowerNode node;
    node.classTree = lowered.cls("甲");
    for (auto& m : node.classTree->members)
        if (auto method = treeAs<MethodTree>(m); method && method->name->name->getString() == "丙") again.visitTree(m, node);
    EXPECT_EQ(lowered.dump("甲", "丙"), once);
}

TEST(Lowering, TextLiteralsAreEscapedOnce) {
    struct Case {
        const char* source;  // as written in the program
        const char* lowered;
    };
    const Case cases[] = {
        {"\"plain 文本\"", "\"plain 文本\""},
        // Escapes written in a literal are already in the form generated code reads.
        {"\"a\\tb \\\"q\\\" C:\\\\dir\"", "\"a\\tb \\\"q\\\" C:\\\\dir\""},
        // A long text holds its characters as they are.
        {"[[tab\there]]", "\"tab\\there\""},
        {"[[行一\n行二\r]]", "\"行一\\n行二\\r\""},
        {"[[say \"hi\"]]", "\"say \\\"hi\\\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto lowered = lower(forced(std::string("\t方法 丙() : 文本\n\t\t返回 ") + c.source + "\n\t结束 方法\n"));
        EXPECT_EQ(lowered.dump("甲", "丙"), std::string("方法 丙() : 文本\n\t返回 ") + c.lowered + "\n结束 方法\n");
    }
}

TEST(Lowering, DefaultArgumentCopiedFromALoweredDeclarationIsNotEscapedTwice) {
    // The method with the default is lowered first, then its caller copies the default value.
    auto lowered = lower(forced("\t方法 丁(值 : 文本 = \"a\\\"b\")\n\t结束 方法\n"
                                "\t方法 戊()\n\t\t丁()\n\t结束 方法\n"));
    EXPECT_EQ(lowered.dump("甲", "丁"), "方法 丁(值 : 文本)\n结束 方法\n");
    EXPECT_EQ(lowered.dump("甲", "戊"), "方法 戊()\n\t丁(\"a\\\"b\")\n结束 方法\n");
}

TEST(Lowering, PendingStatementsOfAHookGoBeforeTheirStatementInOrder) {
    struct Hooks : PlatformLower {
        std::shared_ptr<TreeMaker> maker;
        void lowerMethodInvoke(const std::shared_ptr<MethodInvokeTree>& call, LowerNode& node) override {
            if (!call->method || call->method->nameText() != "丁" || !node.statementPending) return;
            for (const char* text : {"准备一", "准备二"})
                node.statementPending->push_back(
                    maker->makeExpressionStatement(maker->makeCodeText(text, {call->source, call->range()}), {}));
        }
    };
    auto lowered = lower(
        forced("\t方法 丁() : 整数\n\t\t返回 1\n\t结束 方法\n"
               "\t方法 戊()\n\t\t调试输出(\"前\")\n\t\t变量 值 = 丁()\n\t\t调试输出(\"后\")\n\t结束 方法\n"),
        nullptr, [](const ContextPtr& context) -> std::unique_ptr<PlatformLower> {
            auto h = std::make_unique<Hooks>();
            h->maker = std::make_shared<TreeMaker>(context);
            return h;
        });
    EXPECT_EQ(lowered.dump("甲", "戊"),
              "方法 戊()\n"
              "\t系统.调试输出(\"前\")\n"
              "\t准备一\n"
              "\t准备二\n"
              "\t变量 值 : 整数 = 丁()\n"
              "\t系统.调试输出(\"后\")\n"
              "结束 方法\n");
}

TEST(Lowering, DefaultBaseClassOnlyOnWindows) {
    for (auto [platform, header] : {std::pair{TargetPlatform::WINDOWS, "类 甲 : 对象"}, std::pair{TargetPlatform::LINUX, "类 甲"}}) {
        static TargetPlatform chosen;
        chosen = platform;
        auto lowered = lower("@强制输出\n类 甲\n结束 类\n", [](Options& o) { o.platform = chosen; });
        std::string dump = lowered.dump("甲");
        EXPECT_EQ(dump.substr(0, dump.find('\n')), header);
    }
}

TEST(Lowering, ClassForbiddenForOutputIsLeftAlone) {
    auto lowered = lower(std::string(kHolder) +
                         "@强制输出(真)\n@禁止输出\n类 甲\n\t方法 丙(对象 : 乙) : 文本\n\t\t返回 对象.名称\n\t结束 方法\n结束 类\n");
    EXPECT_EQ(lowered.dump("甲", "丙"), "方法 丙(对象 : 乙) : 文本\n\t返回 对象.名称\n结束 方法\n");
    EXPECT_FALSE(lowered.cls("甲")->symbol->forceOutput);
}

// Records each call-site run of the annotation "记录" with its evaluated argument.
struct RecordingProcessor : AnnotationProcessor {
    static std::vector<std::string>& runs() {
        static std::vector<std::string> r;
        return r;
    }
    std::vector<AnnotationParameter> params;
    int32_t phase() const override { return PHASE_GENERATE; }
    uint64_t levels() const override { return LEVEL_METHOD; }
    const std::vector<AnnotationParameter>& parameters() const override { return params; }
    int32_t process(const std::shared_ptr<AnnotatedTree>&, AnnotationArgumentMap&, const ContextPtr&) override {
        return 0;
    }
    void processCallSite(const std::shared_ptr<MethodTree>&, const std::vector<ConstValue>& arguments,
                         const ContextPtr&, const std::shared_ptr<MethodInvokeTree>&,
                         const std::shared_ptr<ClassSymbol>& currentClass) override {
        runs().push_back((arguments.empty() ? std::string("?") : arguments[0].toString()) + " in " +
                         (currentClass ? currentClass->nameText() : ""));
    }
};

TEST(Lowering, CompileTimeCallsRunTheirAnnotationsOnlyWithConstantArguments) {
    RecordingProcessor::runs().clear();
    auto lowered = lower(
        forced("\t@编译时处理参数\n\t@记录(\"${内容}!\")\n\t方法 记(内容 : 文本)\n\t结束 方法\n"
               "\t方法 丙(变化 : 文本)\n\t\t记(\"常量\")\n\t\t记(变化)\n\t结束 方法\n"),
        nullptr, {}, [](const ContextPtr& context) {
            auto names = NameTable::instance(context);
            auto p = std::make_shared<RecordingProcessor>();
            p->params = {{AnnotationArgType::TEXT, names->arguments, false}};
            AnnotationManager::instance(context)->registerProcessor(names->intern("记录"), p);
        });
    EXPECT_EQ(RecordingProcessor::runs(), std::vector<std::string>{"常量! in 甲"});
    std::string diagnostics;
    for (auto& d : lowered.compiled.own()) diagnostics += d.key + " " + d.message + "\n";
    EXPECT_EQ(diagnostics, "lower.callsite.arg.resolve.failed 无法为参数\"内容\"进行求值\n");
}

TEST(Lowering, EverySampleProgramLowersWithoutFindings) {
    for (auto& entry : std::filesystem::directory_iterator(VOXC_FIXTURES_DIR)) {
        if (entry.path().extension() != ".vx") continue;
        SCOPED_TRACE(entry.path().filename().string());
        auto compiled = attrtest::compileProject(
            {{"file:///测试/" + entry.path().filename().string(), attrtest::readText(entry.path())}});
        ASSERT_EQ(compiled.listing(compiled.own()), "");
        for (auto& unit : compiled.units)
            for (auto& d : unit->definitions)
                if (auto cls = treeAs<ClassTree>(d); cls && cls->symbol) cls->symbol->forceOutput = true;
        phases::analyzeOutput(compiled.context, nullptr);
        phases::lowerClasses(compiled.context, nullptr);
        EXPECT_EQ(compiled.listing(compiled.own()), "");
        for (auto& unit : compiled.units)
            for (auto& d : unit->definitions)
                if (auto cls = treeAs<ClassTree>(d); cls && cls->symbol && !cls->symbol->hasFlag(FLAG_FORBID_OUTPUT))
                    EXPECT_EQ(cls->symbol->state, STATE_LOWERED) << cls->symbol->nameText();
    }
}

}  // namespace
}  // namespace voxc
