// The optimiser on real source, as a build runs it (output analysis, optimisation, lowering): the
// pseudo-source of the optimised methods and the warnings, per optimisation level.
#include <gtest/gtest.h>

#include <map>

#include "attr_helpers.h"
#include "backend/back_phases.h"
#include "backend/lowered_printer.h"
#include "tree/tree_table.h"
#include "util/options.h"

namespace voxc {
namespace {

struct Optimized {
    attrtest::Compiled compiled;
    std::string warnings;
    // One method of class 甲 as pseudo-source, each generated name numbered by its first appearance
    // (the counter behind the names depends on everything compiled before).
    std::string dump(const std::string& method) const {
        auto entry = TreeTable::instance(compiled.context)->findClass("岚枢.中文.甲");
        // A missing class or member comes back as a text in angle brackets, so the comparison in
        // the test fails and shows the reason instead of a null pointer being followed.
        if (!entry) return "<no class>";
        for (auto& m : entry->cls->members) {
            auto a = std::dynamic_pointer_cast<AnnotatedTree>(m);
            // Members without an annotated tree or a name are passed over. The first match wins,
            // so of several overloads just the first can be dumped.
            if (!a || !a->name || a->name->name->getString() != method) continue;
            std::string text = printLowered(m), out;
            std::map<std::string, int> seen;
            for (size_t i = 0; i < text.size();) {
                // The match is on the letters alone, wherever they stand: a fixture name such as
                // turn_5 would come out as turn1.
                if (text.compare(i, 3, "rn_") != 0) {
                    out += text[i++];
                    continue;
                }
                size_t j = i + 3;
                while (j < text.size() && isdigit(static_cast<unsigned char>(text[j]))) ++j;
                // emplace leaves a known name alone and hands back its old number; the size is
                // read before the insertion, so numbering starts at 1. With nothing seen yet,
                // rn_17 = rn_20 + rn_17 becomes rn1 = rn2 + rn1.
                auto [it, added] = seen.emplace(text.substr(i, j - i), int(seen.size()) + 1);
                out += "rn" + std::to_string(it->second);
                i = j;
            }
            return out;
        }
        return "<no member " + method + ">";
    }
};

template <int Level>
void atLevel(Options& o) {
    o.optimizeLevel = Level;
}

// `members` of the class 甲, which is marked for output.
Optimized optimize(const std::string& members, attrtest::OptionsSetter level) {
    std::string text =
        "类 乙\n\t方法 外(数 : 整数) : 整数\n\t\t返回 数\n\t结束 方法\n结束 类\n"
        "@强制输出(真)\n类 甲\n"
        "\t变量 数 : 整数\n\t变量 字 : 文本\n\t变量 旗 : 逻辑型\n" +
        members + "结束 类\n";
    Optimized out{attrtest::compileProject({{"file:///测试/程序.vx", text}}, level)};
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
    // return one. A fixture with errors therefore still runs through the phases below.
    EXPECT_EQ(out.compiled.listing(out.compiled.own()), "") << "the fixture compiles cleanly";
    // Diagnostics pile up in one list, so the count is taken before the phases run and the loop
    // below starts from it.
    size_t before = out.compiled.diagnostics->diagnostics.size();
    phases::analyzeOutput(out.compiled.context, nullptr);
    phases::optimizeClasses(out.compiled.context);
    phases::lowerClasses(out.compiled.context, nullptr);
    auto& all = out.compiled.diagnostics->diagnostics;
    for (size_t i = before; i < all.size(); ++i)
        out.warnings += std::to_string(all[i].range.start.line) + " " + all[i].key + " " + all[i].message + "\n";
    return out;
}

TEST(Optimizer, FoldsConstantsAndRemovesDeadCode) {
    struct Case {
        const char* name;
        std::string members;
        std::string expected;
        std::string warnings;
    };
    // 7 / 0 folds to 0, (2 + 3) * -十 is 5 * -10 = -50, and 2147483647 + 1 wraps to -2147483648. Of
    // 数 > 1 + 1 just the right side folds, as 数 is a field. A kept branch with locals stays inside
    // 如果 真, or its 子 would meet the 子 declared after it. 卯 is not read either, but stays without a
    // warning, because 取() + 1 is more than a bare call.
    const Case cases[] = {
        {"operators fold as the folding table says; constants become their values",
         "\t常量 十 : 整数 = 10\n"
         "\t方法 丙()\n"
         "\t\t字 = \"a\" + 1\n\t\t字 = \"a\" + 1.5\n\t\t字 = \"是\" + '岚' + 十\n"
         "\t\t数 = 7 / 0\n\t\t数 = (2 + 3) * -十\n\t\t数 = 2147483647 + 1\n"
         "\t\t旗 = 1 < 2.5\n\t\t旗 = 数 > 1 + 1\n"
         "\t结束 方法\n",
         "方法 丙()\n"
         "\t字 = \"a1\"\n\t字 = \"a1.5\"\n\t字 = \"是岚10\"\n"
         "\t数 = 0\n\t数 = -50\n\t数 = -2147483648\n"
         "\t旗 = 真\n\t旗 = 数 > 2\n"
         "结束 方法\n",
         ""},
        {"an always-true if keeps its then part, an always-false one without else goes, a loop that never "
         "runs goes; each with its warning",
         "\t方法 丙()\n"
         "\t\t如果 真 则\n\t\t\t数 = 1\n\t\t否则\n\t\t\t数 = 2\n\t\t结束 如果\n"
         "\t\t如果 1 > 2 则\n\t\t\t数 = 3\n\t\t结束 如果\n"
         "\t\t循环(假)\n\t\t\t数 = 4\n\t\t结束 循环\n"
         "\t\t如果 数 > 0 则\n\t\t\t数 = 5\n\t\t结束 如果\n"
         "\t结束 方法\n",
         "方法 丙()\n"
         "\t数 = 1\n"
         "\t如果 数 > 0 则\n\t\t数 = 5\n\t结束 如果\n"
         "结束 方法\n",
         "11 optimize.if.condition.always-true 如果语句条件永远为真，已去除其否则部分\n"
         "16 optimize.if.condition.always-false 如果语句条件永远为假，已将其去除\n"
         "19 optimize.while.condition.always-false 条件循环条件永远为假，已将其去除\n"},
        {"an always-false if runs its else part; a kept branch that declares locals stays a block",
         "\t方法 丙()\n"
         "\t\t如果 假 则\n\t\t\t数 = 1\n\t\t否则\n\t\t\t变量 子 = 2\n\t\t\t数 = 子\n\t\t结束 如果\n"
         "\t\t变量 子 = 3\n\t\t数 = 子\n"
         "\t结束 方法\n",
         "方法 丙()\n"
         "\t如果 真 则\n\t\t变量 子 : 整数 = 2\n\t\t数 = 子\n\t结束 如果\n"
         "\t变量 子 : 整数 = 3\n"
         "\t数 = 子\n"
         "结束 方法\n",
         "11 optimize.if.condition.always-false 如果语句条件永远为假，已将其去除\n"},
        {"an unused local goes; a call or a creation that initialised it stays as a statement; a read one and "
         "an assigned one stay",
         "\t方法 取() : 整数\n\t\t数 = 数 + 1\n\t\t返回 数\n\t结束 方法\n"
         "\t方法 丙()\n"
         "\t\t变量 子 = 取()\n\t\t变量 丑 = 1 + 2\n\t\t变量 寅 = 创建 乙()\n\t\t变量 卯 = 取() + 1\n"
         "\t\t变量 辰 = 1\n\t\t数 = 辰\n\t\t变量 巳 = 0\n\t\t巳 = 2\n"
         "\t结束 方法\n",
         "方法 丙()\n"
         "\t取()\n"
         "\t创建 乙()\n"
         "\t变量 卯 : 整数 = 取() + 1\n"
         "\t变量 辰 : 整数 = 1\n"
         "\t数 = 辰\n"
         "\t变量 巳 : 整数 = 0\n"
         "\t巳 = 2\n"
         "结束 方法\n",
         "15 optimize.local-var.not-used 局部变量\"子\"未被使用，已将其去除\n"
         "16 optimize.local-var.not-used 局部变量\"丑\"未被使用，已将其去除\n"
         "17 optimize.local-var.not-used 局部变量\"寅\"未被使用，已将其去除\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto optimized = optimize(c.members, atLevel<1>);
        EXPECT_EQ(optimized.dump("丙"), c.expected);
        EXPECT_EQ(optimized.warnings, c.warnings);
    }
}

// An inlined call turns into statements placed ahead of the one that held it. For 变量 子 = 加一(数),
// the argument goes into rn2, the body computes 和 = rn2 + 1, its return becomes rn1 = 和, and 子 is
// then set from rn1. The numbers rn1 to rn3 come from dump, not from the compiler's own counter.
TEST(Optimizer, LevelTwoInlinesShortMethodsOfTheSameClass) {
    const char* members =
        "\t方法 加一(值 : 整数) : 整数\n\t\t变量 和 = 值 + 1\n\t\t返回 和\n\t结束 方法\n"
        "\t方法 记(值 : 整数)\n\t\t数 = 值\n\t结束 方法\n"
        "\t方法 判断(值 : 整数) : 整数\n\t\t如果 值 > 0 则\n\t\t\t返回 1\n\t\t结束 如果\n\t\t返回 2\n\t结束 方法\n"
        "\t方法 长(值 : 整数) : 整数\n\t\t数 = 值\n\t\t数 = 值\n\t\t数 = 值\n\t\t数 = 值\n\t\t返回 值\n\t结束 方法\n"
        "\t@虚拟方法\n\t方法 虚(值 : 整数) : 整数\n\t\t返回 值\n\t结束 方法\n"
        "\t方法 自己(值 : 整数) : 整数\n\t\t返回 自己(值)\n\t结束 方法\n"
        "\t方法 丙(对象 : 乙)\n"
        "\t\t变量 子 = 加一(数)\n"
        "\t\t记(子)\n"
        "\t\t数 = 加一(2) + 1\n"
        "\t\t数 = 判断(数) + 长(数) + 虚(数) + 对象.外(数)\n"
        "\t\t返回\n"
        "\t结束 方法\n";
    auto optimized = optimize(members, atLevel<2>);
    EXPECT_EQ(optimized.dump("丙"),
              "方法 丙(对象 : 乙)\n"
              // The value is used: a result local, then the parameter's local, then the body.
              "\t变量 rn1 : 整数\n"
              "\t变量 rn2 : 整数 = 数\n"
              "\t变量 和 : 整数 = rn2 + 1\n"
              "\trn1 = 和\n"
              "\t变量 子 : 整数 = rn1\n"
              // A call statement of a method without a value: no result local.
              "\t变量 rn3 : 整数 = 子\n"
              "\t数 = rn3\n"
              // Not the statement's leading call, a return before the end, too long, virtual, another
              // class: left as calls.
              "\t数 = 加一(2) + 1\n"
              "\t数 = 判断(数) + 长(数) + 虚(数) + 对象.外(数)\n"
              "\t返回\n"
              "结束 方法\n");
    // 自己 calls itself, and expanding that call would only bring the same call back, so it stays. 丙
    // does not use it, hence the separate dump.
    EXPECT_EQ(optimized.dump("自己"), "方法 自己(值 : 整数) : 整数\n\t返回 自己(值)\n结束 方法\n");
}

// 判断(5) gives 1 because 5 > 0, and 判断(0) gives 2, so the second statement becomes 2 + 1 and folds
// on to 3. The third keeps its calls for three different reasons: 未知 has no value at compile time,
// 不停(1) counts upward while its value is above 0 and so yields no result in reasonable time, and 说
// prints, which a constant would lose.
TEST(Optimizer, LevelThreeEvaluatesPureCalls) {
    const char* members =
        "\t方法 判断(值 : 整数) : 整数\n\t\t如果 值 > 0 则\n\t\t\t返回 1\n\t\t结束 如果\n\t\t返回 2\n\t结束 方法\n"
        "\t方法 不停(值 : 整数) : 整数\n\t\t循环(值 > 0)\n\t\t\t值 = 值 + 1\n\t\t结束 循环\n\t\t返回 值\n\t结束 方法\n"
        "\t方法 说(值 : 整数) : 整数\n\t\t调试输出(\"说\")\n\t\t返回 值\n\t结束 方法\n"
        "\t方法 丙(未知 : 整数)\n"
        "\t\t数 = 判断(5)\n"
        "\t\t数 = 判断(0) + 判断(5)\n"
        "\t\t数 = 判断(未知) + 不停(1) + 说(3)\n"
        "\t结束 方法\n";
    auto optimized = optimize(members, atLevel<3>);
    EXPECT_EQ(optimized.dump("丙"),
              "方法 丙(未知 : 整数)\n"
              "\t数 = 1\n"
              "\t数 = 3\n"
              "\t数 = 判断(未知) + 不停(1) + 说(3)\n"
              "结束 方法\n");
    // At level 2 the same calls stay calls.
    EXPECT_NE(optimize(members, atLevel<2>).dump("丙").find("数 = 判断(5)\n"), std::string::npos);
}

}  // namespace
}  // namespace voxc
