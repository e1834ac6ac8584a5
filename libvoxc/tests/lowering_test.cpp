// Lowering: the pseudo-source of lowered methods for each rewrite, the platform hooks' pending
// statements, the default base class per platform and the compile-time processing of calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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
#include "test_paths.h"

namespace voxc {
namespace {

using attrtest::Compiled;

// A platform whose only hook is the test's lowering hooks.
struct HooksStrategy : PlatformStrategy {
    // May stay empty: createLower then hands out a plain PlatformLower, which is what a test gets
    // when it passes no hooks to lower().
    std::function<std::unique_ptr<PlatformLower>(const ContextPtr&)> make;
    std::unique_ptr<PlatformLower> createLower(const ContextPtr& context) override {
        return make ? make(context) : std::make_unique<PlatformLower>();
    }
};

// What lower() hands back. It keeps the compiled project, because each lookup below goes through
// that project's context and reads the trees as lowering left them.
struct Lowered {
    Compiled compiled;
    // Finds a class by its full name. The package prefix is fixed, so this only works for classes
    // of that package, which includes the context classes lowering adds for asynchronous methods.
    // Gives nullptr when the table has no entry.
    std::shared_ptr<ClassTree> cls(const std::string& name) const {
        auto entry = TreeTable::instance(compiled.context)->findClass("岚枢.中文." + name);
        return entry ? entry->cls : nullptr;
    }
    // The pseudo-source of one member of a class (of the whole class when `member` is empty).
    std::string dump(const std::string& className, const std::string& member = "") const {
        // A missing class or member comes back as a marker text instead of a crash, so that the
        // comparison in the test fails with a readable difference.
        auto c = cls(className);
        if (!c) return "<no class " + className + ">";
        if (member.empty()) return printLowered(c);
        // The first member with the name wins; a later one sharing that name can't be reached this
        // way. Members that are no AnnotatedTree or have no name are passed over, so the name is
        // read only after both checks.
        for (auto& m : c->members)
            if (auto a = std::dynamic_pointer_cast<AnnotatedTree>(m);
                a && a->name && a->name->name->getString() == member)
                return printLowered(m);
        return "<no member " + member + ">";
    }
    std::string diagnostics() const { return compiled.listing(compiled.own()); }
};

// Compiles against the library, then runs the output analysis and lowering as a build does.
Lowered lower(const std::string& text, attrtest::OptionsSetter configure = nullptr,
              std::function<std::unique_ptr<PlatformLower>(const ContextPtr&)> hooks = {},
              attrtest::ContextSetter prepare = nullptr) {
    // The text becomes the single file of a fresh project, so no state in the context carries over
    // from one call to the next.
    Lowered out{attrtest::compileProject({{"file:///测试/程序.vx", text}}, configure, true, prepare)};
    // Checked before lowering starts: a diagnostic here means the fixture itself is wrong, while
    // one reported by lowering stays in the result for the test to examine. EXPECT is used because
    // ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(out.diagnostics(), "") << "the fixture compiles cleanly";
    // Lives on the stack and is passed by address to both phases below, so it must outlast the two
    // calls but is gone once the result is returned.
    HooksStrategy strategy;
    strategy.make = std::move(hooks);
    phases::analyzeOutput(out.compiled.context, &strategy);
    phases::lowerClasses(out.compiled.context, &strategy);
    return out;
}

// A second class for the fixtures to work on: its property 名称 serves the reader and writer
// rewrites, and its event 变了 the handler inside an asynchronous method.
const char* kHolder =
    "类 乙\n"
    "\t变量 数 : 整数\n"
    "\t属性读 名称() : 文本\n\t\t返回 \"乙\"\n\t结束 属性\n"
    "\t属性写 名称(值 : 文本)\n\t结束 属性\n"
    "\t定义事件 变了(新 : 整数)\n"
    "结束 类\n";

// Wraps members into class 甲, after kHolder. The body is pasted in as it stands, so it must
// consist of whole members, indented by one tab and ending in a line break; otherwise the closing
// line would run into the last member.
std::string forced(const std::string& body) {
    return std::string(kHolder) + "@强制输出(真)\n类 甲\n" + body + "结束 类\n";
}

// Generated names depend on how many came before; the shape is what matters here. `numbered` tells the
// names apart by the order they first appear in ("rn_#1", "rn_#2" …).
std::string shapeOf(const std::string& dump, bool numbered = false) {
    // Copies the dump character by character and replaces each generated name. For "rn_12 = rn_7 +
    // rn_12" the result is "rn_@ = rn_@ + rn_@", or "rn_#1 = rn_#2 + rn_#1" when numbered.
    std::string shape;
    std::map<std::string, int> seen;
    for (size_t i = 0; i < dump.size(); ++i) {
        // Looks only at these three characters and not at what stands before them, so names in a
        // fixture should not contain "rn_" themselves.
        if (dump.compare(i, 3, "rn_") == 0) {
            size_t end = i + 3;
            while (end < dump.size() && isdigit(static_cast<unsigned char>(dump[end]))) ++end;
            // The name with its digits is the key, so rn_1 and rn_12 are told apart although one
            // begins with the other.
            std::string name = dump.substr(i, end - i);
            if (!numbered) shape += "rn_@";
            else shape += "rn_#" + std::to_string(seen.try_emplace(name, int(seen.size()) + 1).first->second);
            // Steps back by one because the loop adds one itself; with i = end the character after
            // the name would be lost.
            i = end - 1;
        } else {
            shape += dump[i];
        }
    }
    return shape;
}

// Each case states one member of 甲 and its full expected text after lowering, so an extra, missing
// or misplaced statement fails as well as a wrong rewrite.
TEST(Lowering, RewritesEachConstructIntoItsLoweredForm) {
    struct Case {
        const char* name;
        std::string body;  // members of the forced class 甲
        std::string method;
        std::string expected;
    };
    // In the swap case the values show why the temporary is needed: with 子 = 1 and 丑 = 2 it keeps
    // the 1, 子 becomes 2 and 丑 gets the 1 back. The closing 丑 = 子 proves that the three statements
    // land where the swap stood and not at the end of the block.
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
        // Unnumbered shapes turn every generated name into the same text, so this comparison can't
        // see whether two temporaries share a name. SwapTemporariesAndLoopEntriesGetFreshNames
        // checks that.
        EXPECT_EQ(shapeOf(lowered.dump("甲", c.method)), c.expected);
    }
}

TEST(Lowering, SwapTemporariesAndLoopEntriesGetFreshNames) {
    // Two swaps in one block need two temporaries declared side by side; a reused name would
    // declare the same variable twice.
    auto lowered =
        lower(forced("\t方法 丙()\n\t\t变量 子 = 1\n\t\t变量 丑 = 2\n\t\t子 <=> 丑\n\t\t丑 <=> 子\n\t结束 方法\n"));
    std::string dump = lowered.dump("甲", "丙");
    // Each temporary appears twice in the dump, once declared and once read. The set folds these
    // four matches into two names; a shared name would leave only one.
    std::set<std::string> names;
    // Both the pattern and the dump are named variables because the regex iterator only refers to
    // them and they must live as long as it does.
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
    // ASSERT, since the second pass below proves nothing unless the first one gave the expected
    // text.
    ASSERT_EQ(lowered.dump("甲", "丙"), once);
    // A second lowering pass over the same tree, run by hand with no platform hooks. Treating the
    // reader as a property again would give 对象.名称()() instead of 对象.名称().
    TreeLower again(lowered.compiled.context, nullptr);
    // Only the class is set, the rest of the node keeps its defaults; this is enough for visiting
    // a single method.
    LowerNode node;
    node.classTree = lowered.cls("甲");
    for (auto& m : node.classTree->members)
        if (auto method = treeAs<MethodTree>(m); method && method->name->name->getString() == "丙")
            again.visitTree(m, node);
    // The dump looks the member up in its class again, so it shows the tree as the second pass
    // left it.
    EXPECT_EQ(lowered.dump("甲", "丙"), once);
}

TEST(Lowering, TextLiteralsAreEscapedOnce) {
    struct Case {
        const char* source;  // as written in the program
        const char* lowered;
    };
    // Mind the C++ escapes: the second source holds a backslash followed by a t and must come out
    // unchanged, while the third holds a real tab character, which must come out as those two
    // characters. The same goes for the line break and the carriage return in the fourth.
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
    auto lowered =
        lower(forced("\t方法 丁(值 : 文本 = \"a\\\"b\")\n\t结束 方法\n"
                     "\t方法 戊()\n\t\t丁()\n\t结束 方法\n"));
    // The lowered declaration no longer shows the default, since each call that leaves the
    // argument out carries the value itself.
    EXPECT_EQ(lowered.dump("甲", "丁"), "方法 丁(值 : 文本)\n结束 方法\n");
    // The text is a\"b in the program and must be the same here. Escaping it once more on the way
    // into the call would double the backslash and give a\\\"b.
    EXPECT_EQ(lowered.dump("甲", "戊"), "方法 戊()\n\t丁(\"a\\\"b\")\n结束 方法\n");
}

TEST(Lowering, PendingStatementsOfAHookGoBeforeTheirStatementInOrder) {
    // Stands in for a platform that must run statements before a call. It makes them with a
    // TreeMaker and leaves it to the lowering pass to place them.
    struct Hooks : PlatformLower {
        std::shared_ptr<TreeMaker> maker;
        void lowerMethodInvoke(const std::shared_ptr<MethodInvokeTree>& call, LowerNode& node) override {
            // The hook also sees the calls of 调试输出, so the name check keeps those free of extra
            // statements. statementPending may be null, and then there is no list to add to.
            if (!call->method || call->method->nameText() != "丁" || !node.statementPending) return;
            // Two statements rather than one, so that a list put in back to front would show in
            // the result.
            for (const char* text : {"准备一", "准备二"})
                node.statementPending->push_back(
                    maker->makeExpressionStatement(maker->makeCodeText(text, {call->source, call->range()}), {}));
        }
    };
    auto lowered =
        lower(forced("\t方法 丁() : 整数\n\t\t返回 1\n\t结束 方法\n"
                     "\t方法 戊()\n\t\t调试输出(\"前\")\n\t\t变量 值 = 丁()\n\t\t调试输出(\"后\")\n\t结束 方法\n"),
              nullptr, [](const ContextPtr& context) -> std::unique_ptr<PlatformLower> {
                  // Kept as the concrete type until its maker is set, because the context the
                  // maker needs is only known inside this factory.
                  auto h = std::make_unique<Hooks>();
                  h->maker = std::make_shared<TreeMaker>(context);
                  return h;
              });
    // The call sits inside the initializer of 值, yet the pending statements go before the whole
    // declaration, after 前 and before 后.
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
    for (auto [platform, header] :
         {std::pair{TargetPlatform::WINDOWS, "类 甲 : 对象"}, std::pair{TargetPlatform::LINUX, "类 甲"}}) {
        // The options setter captures nothing, so it can reach the platform only through a
        // variable with static storage. It is assigned anew in each round, before the compilation
        // reads it.
        static TargetPlatform chosen;
        chosen = platform;
        auto lowered = lower("@强制输出\n类 甲\n结束 类\n", [](Options& o) { o.platform = chosen; });
        std::string dump = lowered.dump("甲");
        // Only the first line of the class counts here, as that is where the base class stands.
        EXPECT_EQ(dump.substr(0, dump.find('\n')), header);
    }
}

TEST(Lowering, ClassForbiddenForOutputIsLeftAlone) {
    auto lowered = lower(
        std::string(kHolder) +
        "@强制输出(真)\n@禁止输出\n类 甲\n\t方法 丙(对象 : 乙) : 文本\n\t\t返回 对象.名称\n\t结束 方法\n结束 类\n");
    // The property read is still written as in the source. In a class that is lowered it would
    // read 对象.名称().
    EXPECT_EQ(lowered.dump("甲", "丙"), "方法 丙(对象 : 乙) : 文本\n\t返回 对象.名称\n结束 方法\n");
    // The class asks for both, forced output and no output, and the prohibition wins: the flag is
    // off after the analysis.
    EXPECT_FALSE(lowered.cls("甲")->symbol->forceOutput);
}

// Records each call-site run of the annotation "记录" with its evaluated argument.
struct RecordingProcessor : AnnotationProcessor {
    // Static, so the test can read the runs without holding on to the processor it registered. The
    // list outlives a single test, which is why a test clears it first.
    static std::vector<std::string>& runs() {
        static std::vector<std::string> r;
        return r;
    }
    // Filled in by the test, because the parameter's name has to come from the name table of the
    // project's own context.
    std::vector<AnnotationParameter> params;
    int32_t phase() const override { return PHASE_GENERATE; }
    uint64_t levels() const override { return LEVEL_METHOD; }
    const std::vector<AnnotationParameter>& parameters() const override { return params; }
    // Does nothing for the annotated method itself, so the list holds call sites only.
    int32_t process(const std::shared_ptr<AnnotatedTree>&, AnnotationArgumentMap&, const ContextPtr&) override {
        return 0;
    }
    void processCallSite(const std::shared_ptr<MethodTree>&, const std::vector<ConstValue>& arguments,
                         const ContextPtr&, const std::shared_ptr<MethodInvokeTree>&,
                         const std::shared_ptr<ClassSymbol>& currentClass) override {
        // Gives for example "常量! in 甲": the evaluated argument, then the class that contains the
        // call. A "?" would show that the annotation arrived without arguments.
        runs().push_back((arguments.empty() ? std::string("?") : arguments[0].toString()) + " in " +
                         (currentClass ? currentClass->nameText() : ""));
    }
};

TEST(Lowering, CompileTimeCallsRunTheirAnnotationsOnlyWithConstantArguments) {
    RecordingProcessor::runs().clear();
    // 记 is called twice. In the first call 内容 is the constant 常量, so the annotation's text
    // "${内容}!" evaluates to 常量!. In the second it is the parameter 变化, whose value isn't known
    // while compiling.
    auto lowered = lower(forced("\t@编译时处理参数\n\t@记录(\"${内容}!\")\n\t方法 记(内容 : 文本)\n\t结束 方法\n"
                                "\t方法 丙(变化 : 文本)\n\t\t记(\"常量\")\n\t\t记(变化)\n\t结束 方法\n"),
                         nullptr, {}, [](const ContextPtr& context) {
                             auto names = NameTable::instance(context);
                             auto p = std::make_shared<RecordingProcessor>();
                             p->params = {{AnnotationArgType::TEXT, names->arguments, false}};
                             AnnotationManager::instance(context)->registerProcessor(names->intern("记录"), p);
                         });
    // Exactly one entry: the call with 变化 must not run the processor at all, not even with a
    // placeholder value.
    EXPECT_EQ(RecordingProcessor::runs(), std::vector<std::string>{"常量! in 甲"});
    std::string diagnostics;
    // Key and message are joined by hand so that both are compared. The finding comes from
    // lowering, after lower() has checked that the fixture compiles without any.
    for (auto& d : lowered.compiled.own()) diagnostics += d.key + " " + d.message + "\n";
    EXPECT_EQ(diagnostics, "lower.callsite.arg.resolve.failed 无法为参数\"内容\"进行求值\n");
}

TEST(Lowering, EverySampleProgramLowersWithoutFindings) {
    for (auto& entry : std::filesystem::directory_iterator(VOXC_FIXTURES_DIR)) {
        // Other files in the fixtures directory are no programs to compile.
        if (entry.path().extension() != ".vx") continue;
        SCOPED_TRACE(entry.path().filename().string());
        auto compiled = attrtest::compileProject(
            {{"file:///测试/" + entry.path().filename().string(), attrtest::readText(entry.path())}});
        // Lowering is only tried on a program that compiled without findings. As ASSERT leaves the
        // test function, a failure here also skips the samples not yet visited.
        ASSERT_EQ(compiled.listing(compiled.own()), "");
        // Marks every top-level class as forced before the output analysis runs, so that classes
        // nothing refers to are lowered as well.
        for (auto& unit : compiled.units)
            for (auto& d : unit->definitions)
                if (auto cls = treeAs<ClassTree>(d); cls && cls->symbol) cls->symbol->forceOutput = true;
        // No strategy is passed, so the samples go through lowering without the hooks of a test.
        phases::analyzeOutput(compiled.context, nullptr);
        phases::lowerClasses(compiled.context, nullptr);
        EXPECT_EQ(compiled.listing(compiled.own()), "");
        // An empty listing alone could also mean that a class was skipped, so the state is checked
        // too. Classes forbidden for output are left out because lowering doesn't touch them.
        for (auto& unit : compiled.units)
            for (auto& d : unit->definitions)
                if (auto cls = treeAs<ClassTree>(d); cls && cls->symbol && !cls->symbol->hasFlag(FLAG_FORBID_OUTPUT))
                    EXPECT_EQ(cls->symbol->state, STATE_LOWERED) << cls->symbol->nameText();
    }
}

}  // namespace
}  // namespace voxc

namespace voxc {
namespace {

// ---- asynchronous methods

// The asynchronous method 跑 of 甲 (beside 取, which answers 1) as lowering leaves it: the method that
// starts the chain, the body method with its state switch, and the context class.
std::string asyncShape(const std::string& method) {
    // The three dumps are joined before shapeOf runs, so one numbering covers them all: a field of
    // the context class carries the same number as its uses in the segments. Shaping each part by
    // itself would start again at 1 and lose that link.
    auto lowered = lower(forced("\t方法 取() : 整数\n\t\t返回 1\n\t结束 方法\n" + method));
    return shapeOf(lowered.dump("甲", "跑") + lowered.dump("甲", "跑_异步") + lowered.dump("甲_跑_异步上下文"), true);
}

// What the scheduler's inlined submissions open and close a segment with (the repository's library).
const std::string kScheduler = "\t\t\tcode #cls<异步调度器>.排队(() => {\n";
const std::string kMainThread = "\t\t\tcode #cls<异步调度器>.排到主线程(() => {\n";
// The number 2 holds because the context variable in the starting method is the first generated
// name in the joined text and the scheduler's field the next one to appear.
const std::string kOwnScheduler = "\t\t\tcode 上下文.rn_#2.排队(() => {\n";  // with 独立线程
const std::string kEnd = "\t\t\tcode });\n";
// The method that starts the chain: a fresh context, the arguments copied into it, segment 1.
std::string startOf(const std::string& parameters = "", const std::vector<std::string>& copied = {}) {
    // The context variable is always rn_#1, as it is the first generated name printed. The
    // parameters are given twice, as declared ("数 : 整数") and as bare names to copy ("数"), so the
    // two must be kept in step.
    std::string s = "方法 跑(" + parameters + ")\n\t变量 rn_#1 : 甲_跑_异步上下文 = 创建 甲_跑_异步上下文()\n";
    for (const auto& p : copied) s += "\trn_#1." + p + " = " + p + "\n";
    return s + "\t本对象.跑_异步(1, rn_#1)\n结束 方法\n";
}
// One case of the state switch: the segment's number, its submission and its statements.
std::string seg(int number, const std::string& opening, const std::string& statements) {
    // The statements are inserted as they are: each line needs its own three tabs and a line
    // break, since the closing line follows directly.
    return "\t\t分支 " + std::to_string(number) + "\n" + opening + statements + kEnd;
}
// Together with kSwitchEnd this frames the segments of a case; the expected text of the context
// class follows right after it.
const std::string kSwitch = "方法 跑_异步(状态 : 整数, 上下文 : 甲_跑_异步上下文)\n\t判断 状态\n";
const std::string kSwitchEnd = "\t结束 判断\n结束 方法\n";

// By default the first segment and each awaited call go through the scheduler, and every other
// segment through the main thread. A segment goes on by calling 跑_异步 with the next number. A
// number without a case ends the chain: that is how 返回 stops with 0, and how a loop at the end of
// the method leaves, as with 8 in the countdown.
TEST(AsyncLowering, TheBodyIsCutIntoSegmentsThatCallTheNextOne) {
    struct Case {
        const char* name;
        std::string method;
        std::string expected;
    };
    // Numbers don't follow the order of running: a branch, loop or switch reserves several at
    // once. In the countdown 1 leads to 2, which sets i to 3, and then to the head 3. While i is
    // above 0 the head goes to 5, 6 awaits the call, and 7 adds -1 and returns to 3. So the body
    // runs for 3, 2 and 1; at 0 the head goes to 4, and from there to 8.
    const Case cases[] = {
        {"one statement is one case, run through the scheduler",
         "\t@异步方法\n\t方法 跑()\n\t\t调试输出(\"一\")\n\t结束 方法\n",
         startOf() + kSwitch + seg(1, kScheduler, "\t\t\t系统.调试输出(\"一\")\n") + kSwitchEnd +
             "类 甲_跑_异步上下文\n结束 类\n"},
        {"an await and a statement are three cases: the start, the awaited call, the rest on the main thread",
         "\t@异步方法\n\t方法 跑()\n\t\t等待 取()\n\t\t调试输出(\"二\")\n\t结束 方法\n",
         startOf() + kSwitch + seg(1, kScheduler, "\t\t\t本对象.跑_异步(2, 上下文)\n") +
             seg(2, kScheduler, "\t\t\t取()\n\t\t\t本对象.跑_异步(3, 上下文)\n") +
             seg(3, kMainThread, "\t\t\t系统.调试输出(\"二\")\n") + kSwitchEnd + "类 甲_跑_异步上下文\n结束 类\n"},
        {"返回 calls the state 0, which no case answers; each branch ends at the junction after the if",
         "\t@异步方法\n\t方法 跑(数 : 整数)\n\t\t如果 数 > 0 则\n\t\t\t返回\n\t\t结束 如果\n\t\t调试输出(数)\n\t结束 "
         "方法\n",
         startOf("数 : 整数", {"数"}) + kSwitch +
             seg(1, kScheduler,
                 "\t\t\t如果 上下文.数 > 0 则\n\t\t\t\t本对象.跑_异步(3, "
                 "上下文)\n\t\t\t否则\n\t\t\t\t本对象.跑_异步(2, 上下文)\n"
                 "\t\t\t结束 如果\n") +
             seg(2, kMainThread, "\t\t\t本对象.跑_异步(4, 上下文)\n") +
             seg(3, kMainThread, "\t\t\t本对象.跑_异步(0, 上下文)\n") +
             seg(4, kMainThread, "\t\t\t系统.调试输出(上下文.数)\n") + kSwitchEnd +
             "类 甲_跑_异步上下文\n\t变量 数 : 整数\n结束 类\n"},
        {"an awaited value is read back from a field of the context, where the locals live too",
         "\t@异步方法\n\t方法 跑()\n\t\t变量 值 = 等待 取() + 1\n\t\t调试输出(值)\n\t结束 方法\n",
         startOf() + kSwitch + seg(1, kScheduler, "\t\t\t本对象.跑_异步(2, 上下文)\n") +
             seg(2, kScheduler, "\t\t\t上下文.rn_#2 = 取()\n\t\t\t本对象.跑_异步(3, 上下文)\n") +
             seg(3, kMainThread, "\t\t\t上下文.值 = 上下文.rn_#2 + 1\n\t\t\t系统.调试输出(上下文.值)\n") + kSwitchEnd +
             "类 甲_跑_异步上下文\n\t变量 rn_#2 : 整数\n\t变量 值 : 整数\n结束 类\n"},
        {"counting down, the counter starts at the start value, runs while above the end and adds the step",
         "\t@异步方法\n\t方法 跑()\n\t\t循环(i, 3, 0, -1)\n\t\t\t等待 取()\n\t\t结束 循环\n\t结束 方法\n",
         startOf() + kSwitch + seg(1, kScheduler, "\t\t\t本对象.跑_异步(2, 上下文)\n") +
             seg(2, kMainThread, "\t\t\t上下文.i = 3\n\t\t\t本对象.跑_异步(3, 上下文)\n") +
             seg(3, kMainThread,
                 "\t\t\t如果 上下文.i > 0 则\n\t\t\t\t本对象.跑_异步(5, 上下文)\n\t\t\t否则\n\t\t\t\t本对象.跑_异步(4, "
                 "上下文)\n"
                 "\t\t\t结束 如果\n") +
             seg(4, kMainThread, "\t\t\t本对象.跑_异步(8, 上下文)\n") +
             seg(5, kMainThread, "\t\t\t本对象.跑_异步(6, 上下文)\n") +
             seg(6, kScheduler, "\t\t\t取()\n\t\t\t本对象.跑_异步(7, 上下文)\n") +
             seg(7, kMainThread, "\t\t\t上下文.i = 上下文.i + -1\n\t\t\t本对象.跑_异步(3, 上下文)\n") + kSwitchEnd +
             "类 甲_跑_异步上下文\n\t变量 i : 整数\n结束 类\n"},
        {"跳过循环 in an array loop steps the index before the head tests the condition again",
         "\t@异步方法\n\t方法 跑(表 : 整数[])\n\t\t循环(表 -> 项)\n\t\t\t如果 项 == 0 则\n\t\t\t\t跳过循环\n"
         "\t\t\t结束 如果\n\t\t\t调试输出(项)\n\t\t结束 循环\n\t结束 方法\n",
         startOf("表 : 整数[]", {"表"}) + kSwitch + seg(1, kScheduler, "\t\t\t本对象.跑_异步(2, 上下文)\n") +
             seg(2, kMainThread,
                 "\t\t\t上下文.rn_#2 = 上下文.表\n\t\t\t上下文.rn_#3 = 0\n\t\t\t本对象.跑_异步(3, 上下文)\n") +
             seg(3, kMainThread,
                 "\t\t\t如果 上下文.rn_#3 < 上下文.rn_#2.长度 则\n\t\t\t\t本对象.跑_异步(5, 上下文)\n\t\t\t否则\n"
                 "\t\t\t\t本对象.跑_异步(4, 上下文)\n\t\t\t结束 如果\n") +
             seg(4, kMainThread, "\t\t\t本对象.跑_异步(9, 上下文)\n") +
             seg(5, kMainThread,
                 "\t\t\t上下文.项 = 上下文.rn_#2[上下文.rn_#3]\n"
                 "\t\t\t如果 上下文.项 == 0 则\n\t\t\t\t本对象.跑_异步(7, "
                 "上下文)\n\t\t\t否则\n\t\t\t\t本对象.跑_异步(6, 上下文)\n"
                 "\t\t\t结束 如果\n") +
             seg(6, kMainThread, "\t\t\t本对象.跑_异步(8, 上下文)\n") +
             seg(7, kMainThread, "\t\t\t上下文.rn_#3 = 上下文.rn_#3 + 1\n\t\t\t本对象.跑_异步(3, 上下文)\n") +
             seg(8, kMainThread,
                 "\t\t\t系统.调试输出(上下文.项)\n\t\t\t上下文.rn_#3 = 上下文.rn_#3 + 1\n\t\t\t本对象.跑_异步(3, "
                 "上下文)\n") +
             kSwitchEnd +
             "类 甲_跑_异步上下文\n\t变量 表 : 整数[]\n\t变量 项 : 整数\n\t变量 rn_#2 : 整数[]\n\t变量 rn_#3 : "
             "整数\n结束 类\n"},
        {"an iterable object is walked by its iterator, fetched at the start of every iteration",
         "\t@异步方法\n\t方法 跑(表 : 列表<整数>)\n\t\t循环(表 -> 项)\n\t\t\t如果 项 == 0 则\n\t\t\t\t跳过循环\n"
         "\t\t\t结束 如果\n\t\t\t等待 取()\n\t\t结束 循环\n\t结束 方法\n",
         startOf("表 : 列表<整数>", {"表"}) + kSwitch + seg(1, kScheduler, "\t\t\t本对象.跑_异步(2, 上下文)\n") +
             seg(2, kMainThread, "\t\t\t上下文.rn_#2 = 上下文.表.取遍历器()\n\t\t\t本对象.跑_异步(3, 上下文)\n") +
             seg(3, kMainThread,
                 "\t\t\t如果 上下文.rn_#2.还有下一个() 则\n\t\t\t\t本对象.跑_异步(5, 上下文)\n\t\t\t否则\n"
                 "\t\t\t\t本对象.跑_异步(4, 上下文)\n\t\t\t结束 如果\n") +
             seg(4, kMainThread, "\t\t\t本对象.跑_异步(11, 上下文)\n") +
             seg(5, kMainThread,
                 "\t\t\t上下文.项 = 上下文.rn_#2.下一个()\n"
                 "\t\t\t如果 上下文.项 == 0 则\n\t\t\t\t本对象.跑_异步(7, "
                 "上下文)\n\t\t\t否则\n\t\t\t\t本对象.跑_异步(6, 上下文)\n"
                 "\t\t\t结束 如果\n") +
             seg(6, kMainThread, "\t\t\t本对象.跑_异步(8, 上下文)\n") +
             // 跳过循环 has no step to run: straight back to the head, which asks the iterator again.
             seg(7, kMainThread, "\t\t\t本对象.跑_异步(3, 上下文)\n") +
             seg(8, kMainThread, "\t\t\t本对象.跑_异步(9, 上下文)\n") +
             seg(9, kScheduler, "\t\t\t取()\n\t\t\t本对象.跑_异步(10, 上下文)\n") +
             seg(10, kMainThread, "\t\t\t本对象.跑_异步(3, 上下文)\n") + kSwitchEnd +
             "类 甲_跑_异步上下文\n\t变量 表 : 列表<整数>\n\t变量 项 : 整数\n\t变量 rn_#2 : 遍历器<整数>\n结束 类\n"},
        {"独立线程 runs the first segment and awaited calls on the context's own scheduler",
         "\t@异步方法(独立线程 = 1)\n\t方法 跑()\n\t\t等待 取()\n\t\t调试输出(\"三\")\n\t结束 方法\n",
         startOf() + kSwitch + seg(1, kOwnScheduler, "\t\t\t本对象.跑_异步(2, 上下文)\n") +
             seg(2, kOwnScheduler, "\t\t\t取()\n\t\t\t本对象.跑_异步(3, 上下文)\n") +
             seg(3, kMainThread, "\t\t\t系统.调试输出(\"三\")\n") + kSwitchEnd +
             "类 甲_跑_异步上下文\n\t变量 rn_#2 : 异步调度器 = code return new #cls<异步调度器>();\n结束 类\n"},
        {"each case of a switch is a segment that ends at the junction; a missing default goes there at once",
         "\t@异步方法\n\t方法 跑(数 : 整数)\n\t\t假如 数\n\t\t\t是 1, 2\n\t\t\t\t等待 取()\n\t\t\t是 3\n"
         "\t\t\t\t返回\n\t\t结束 假如\n\t\t调试输出(数)\n\t结束 方法\n",
         startOf("数 : 整数", {"数"}) + kSwitch +
             seg(1, kScheduler,
                 "\t\t\t判断 上下文.数\n"
                 "\t\t\t\t分支 1, 2\n\t\t\t\t\t本对象.跑_异步(3, 上下文)\n"
                 "\t\t\t\t分支 3\n\t\t\t\t\t本对象.跑_异步(6, 上下文)\n"
                 "\t\t\t\t否则\n\t\t\t\t\t本对象.跑_异步(2, 上下文)\n"
                 "\t\t\t结束 判断\n") +
             seg(2, kMainThread, "\t\t\t本对象.跑_异步(7, 上下文)\n") +
             seg(3, kMainThread, "\t\t\t本对象.跑_异步(4, 上下文)\n") +
             seg(4, kScheduler, "\t\t\t取()\n\t\t\t本对象.跑_异步(5, 上下文)\n") +
             seg(5, kMainThread, "\t\t\t本对象.跑_异步(2, 上下文)\n") +
             seg(6, kMainThread, "\t\t\t本对象.跑_异步(0, 上下文)\n") +
             seg(7, kMainThread, "\t\t\t系统.调试输出(上下文.数)\n") + kSwitchEnd +
             "类 甲_跑_异步上下文\n\t变量 数 : 整数\n结束 类\n"},
        {"an await in a while condition runs again for every test; 退出循环 goes to the exit segment",
         "\t@异步方法\n\t方法 跑()\n\t\t循环(等待 取() > 0)\n\t\t\t退出循环\n\t\t结束 循环\n\t结束 方法\n",
         startOf() + kSwitch + seg(1, kScheduler, "\t\t\t本对象.跑_异步(2, 上下文)\n") +
             seg(2, kMainThread, "\t\t\t本对象.跑_异步(3, 上下文)\n") +
             seg(3, kScheduler, "\t\t\t上下文.rn_#2 = 取()\n\t\t\t本对象.跑_异步(4, 上下文)\n") +
             seg(4, kMainThread,
                 "\t\t\t如果 上下文.rn_#2 > 0 则\n\t\t\t\t本对象.跑_异步(6, 上下文)\n\t\t\t否则\n"
                 "\t\t\t\t本对象.跑_异步(5, 上下文)\n\t\t\t结束 如果\n") +
             seg(5, kMainThread, "\t\t\t本对象.跑_异步(7, 上下文)\n") +
             seg(6, kMainThread, "\t\t\t本对象.跑_异步(5, 上下文)\n") + kSwitchEnd +
             "类 甲_跑_异步上下文\n\t变量 rn_#2 : 整数\n结束 类\n"},
        {"a handler and embedded code inside the method reach the moved locals through the context",
         "\t@异步方法\n\t方法 跑(对象 : 乙)\n\t\t变量 次数 = 0\n\t\t事件 对象 : 变了(新 : 整数)\n\t\t\t调试输出(次数 + "
         "新)\n"
         "\t\t结束 事件\n\t\tcode console.log(#次数);\n\t结束 方法\n",
         startOf("对象 : 乙", {"对象"}) + kSwitch +
             seg(1, kScheduler,
                 "\t\t\t上下文.次数 = 0\n"
                 "\t\t\t事件 上下文.对象 : 变了(新 : 整数)\n\t\t\t\t系统.调试输出(上下文.次数 + 新)\n\t\t\t结束 事件\n"
                 "\t\t\tcode console.log(#mem<上下文.次数>);\n") +
             kSwitchEnd + "类 甲_跑_异步上下文\n\t变量 对象 : 乙\n\t变量 次数 : 整数\n结束 类\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Expected texts are numbered shapes, so mixing up two generated fields, such as the array
        // and its index, fails the case.
        EXPECT_EQ(asyncShape(c.method), c.expected);
    }
}

TEST(AsyncLowering, TheContextClassIsOutputAndTheClassDependsOnItAndOnTheScheduler) {
    // An empty body is enough: the context class is made for the method itself and not for what it
    // contains.
    auto lowered = lower(forced("\t@异步方法\n\t方法 跑()\n\t结束 方法\n"));
    auto owner = symbolAs<ClassSymbol>(lowered.cls("甲")->symbol);
    auto context = lowered.cls("甲_跑_异步上下文");
    // Stops here when the context class was not made, since the next line reads through the
    // pointer.
    ASSERT_TRUE(context);
    auto symbol = symbolAs<ClassSymbol>(context->symbol);
    // No annotation in the program asks for this class, and its name appears only in lowered code,
    // so the flag has to be set along the way.
    EXPECT_TRUE(symbol->forceOutput);
    EXPECT_EQ(symbol->state, STATE_LOWERED);
    EXPECT_TRUE(owner->dependsOn(symbol));
    // The program never names the scheduler; only the submissions inside the lowered segments
    // refer to it. Without the flag and the dependency checked below, nothing in the source would
    // lead to it being output.
    auto scheduler = SymbolTable::instance(lowered.compiled.context)->asyncSchedulerClass;
    EXPECT_TRUE(scheduler->forceOutput);
    EXPECT_TRUE(owner->dependsOn(scheduler));
}

// ---- event handlers, default arguments, alias classes

TEST(EventLowering, MemberHandlersBecomeMethodsAndSubscriptionsForwardToThem) {
    // 面板 listens to two events of 甲, one of 乙 and one of itself. Only 问 requires 可按, so the
    // property is switched on for 甲 alone, and 只乙, which subscribes 乙 by name, has no such line.
    // Handlers of a variable become methods named like 甲$按下, while the one for 本对象 keeps the plain
    // name 画 and needs no subscription.
    auto lowered = lower(
        "类 按钮\n\t定义事件 按下(次数 : 整数)\n\t@属性需求(可按)\n\t定义事件 问(值 : 整数) : 逻辑型\n"
        "\t属性写 可按(开 : 逻辑型)\n\t结束 属性\n结束 类\n"
        "类 形状\n\t@虚拟事件\n\t方法 画()\n\t结束 方法\n结束 类\n"
        "@强制输出(真)\n类 面板 : 形状\n\t变量 甲 : 按钮\n\t变量 乙 : 按钮\n"
        "\t方法 全部()\n\t\t订阅事件\n\t结束 方法\n"
        "\t方法 只乙()\n\t\t订阅事件 乙\n\t结束 方法\n"
        "\t事件 甲 : 按下(次数 : 整数)\n\t\t调试输出(次数)\n\t结束 事件\n"
        "\t事件 甲 : 问(值 : 整数) : 逻辑型\n\t\t返回 值 > 1\n\t结束 事件\n"
        "\t事件 乙 : 按下(次数 : 整数)\n\t结束 事件\n"
        "\t事件 本对象 : 画()\n\t结束 事件\n"
        "结束 类\n"
        "@强制输出(真)\n类 空面板\n\t方法 开()\n\t\t订阅事件()\n\t\t调试输出(1)\n\t结束 方法\n结束 类\n");
    // A subscription without names takes every member variable a handler listens to; an event that asks for a
    // property gets it switched on first; a handler of an event that answers a value returns it.
    EXPECT_EQ(lowered.dump("面板"),
              "类 面板 : 形状\n"
              "\t变量 甲 : 按钮\n"
              "\t变量 乙 : 按钮\n"
              "\t方法 全部()\n"
              "\t\t甲.可按(真)\n"
              "\t\t事件 甲 : 按下(次数 : 整数)\n\t\t\t甲$按下(次数)\n\t\t结束 事件\n"
              "\t\t事件 甲 : 问(值 : 整数) : 逻辑型\n\t\t\t返回 甲$问(值)\n\t\t结束 事件\n"
              "\t\t事件 乙 : 按下(次数 : 整数)\n\t\t\t乙$按下(次数)\n\t\t结束 事件\n"
              "\t结束 方法\n"
              "\t方法 只乙()\n"
              "\t\t事件 乙 : 按下(次数 : 整数)\n\t\t\t乙$按下(次数)\n\t\t结束 事件\n"
              "\t结束 方法\n"
              "\t方法 甲$按下(次数 : 整数)\n\t\t系统.调试输出(次数)\n\t结束 方法\n"
              "\t方法 甲$问(值 : 整数) : 逻辑型\n\t\t返回 值 > 1\n\t结束 方法\n"
              "\t方法 乙$按下(次数 : 整数)\n\t结束 方法\n"
              "\t方法 画()\n\t结束 方法\n"
              "结束 类\n");
    EXPECT_EQ(lowered.dump("空面板", "开"), "方法 开()\n\t系统.调试输出(1)\n结束 方法\n")
        << "a class without member handlers subscribes nothing";
    // The handler of the virtual event overrides the event's method: its name in the output and its flag.
    auto handler = symbolAs<MethodSymbol>(treeAs<MethodTree>(lowered.cls("面板")->members.back())->symbol);
    // Both lookups go by position: the handler of 画 must stay the last member of 面板, and 画 the
    // first member of 形状.
    auto declaration = symbolAs<MethodSymbol>(treeAs<MethodTree>(lowered.cls("形状")->members.front())->symbol);
    EXPECT_EQ(handler->outputName, declaration->outputName);
    EXPECT_TRUE(handler->hasFlag(FLAG_VIRTUAL_METHOD));
}

TEST(EventLowering, DefaultArgumentsMeanTheMembersOfTheDeclaringClassAtEveryCallSite) {
    // Each parameter of 量 has another kind of default: a constant, a static variable, an instance
    // variable, a static method and the object itself. 用 calls from outside, where a bare 底 or 本对象
    // copied as written would mean something of the caller. 自量 has no caller here and carries its
    // own 强制输出.
    auto lowered = lower(
        "类 尺\n\t常量 长 : 整数 = 30\n\t@静态\n\t变量 单位 : 文本 = \"厘米\"\n\t变量 底 : 整数 = 2\n"
        "\t@静态\n\t方法 名() : 文本\n\t\t返回 \"尺\"\n\t结束 方法\n"
        "\t方法 量(a : 整数 = 长, b : 文本 = 单位, c : 整数 = 底, d : 文本 = 名(), e : 尺 = 本对象)\n\t结束 方法\n"
        "\t@强制输出\n\t方法 自量()\n\t\t量()\n\t结束 方法\n结束 类\n"
        "@强制输出(真)\n类 用\n\t方法 用(r : 尺)\n\t\tr.量()\n\t结束 方法\n结束 类\n");
    // A constant by its value, statics through their class, instance members through the object called.
    EXPECT_EQ(lowered.dump("用", "用"), "方法 用(r : 尺)\n\tr.量(30, 尺.单位, r.底, 尺.名(), r)\n结束 方法\n");
    // Inside the declaring class an instance member means the same as written.
    EXPECT_EQ(lowered.dump("尺", "自量"), "方法 自量()\n\t量(30, 尺.单位, 底, 尺.名(), 本对象)\n结束 方法\n");
}

TEST(EventLowering, MethodsOfAnAliasClassTakeTheirObjectAsTheFirstParameter) {
    // The method reads 重 once by its bare name and once through 本对象, and both must end up at the
    // new first parameter. In the call, x fills that parameter, so the default 1 has to arrive in
    // second place.
    auto lowered = lower(
        "@指代类(\"Thing\")\n类 物\n\t@输出名(\"weight\")\n\t变量 重 : 整数\n"
        "\t方法 称(加 : 整数 = 1) : 整数\n\t\t返回 重 + 加 + 本对象.重\n\t结束 方法\n结束 类\n"
        "@强制输出(真)\n类 用\n\t方法 用(x : 物) : 整数\n\t\t返回 x.称()\n\t结束 方法\n结束 类\n");
    // Numbered, because both reads must use the very name the new parameter was declared with.
    EXPECT_EQ(shapeOf(lowered.dump("物", "称"), true),
              "方法 称(rn_#1 : 物, 加 : 整数) : 整数\n\t返回 rn_#1.重 + 加 + rn_#1.重\n结束 方法\n");
    // The default argument still belongs to the parameter it was written for.
    EXPECT_EQ(lowered.dump("用", "用"), "方法 用(x : 物) : 整数\n\t返回 物.称(x, 1)\n结束 方法\n");
}
}  // namespace
}  // namespace voxc
