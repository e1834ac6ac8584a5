// Compile-time evaluation of calls: the callee's body walked with constant arguments.
#include <gtest/gtest.h>

#include "attr_helpers.h"
#include "backend/const_method_interpreter.h"
#include "tree/tree_table.h"

namespace voxc {
namespace {

// Every call of the fixture, in source order.
struct CallFinder : TreeWalker<int> {
    // Filled in visiting order. The test addresses calls by position, so that order matters.
    std::vector<std::shared_ptr<MethodInvokeTree>> calls;
    void visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, int p) override {
        // Recorded before descending, so an outer call comes ahead of any call nested in its own
        // arguments.
        calls.push_back(t);
        // Without the base visit, calls nested below this one would not be collected.
        TreeWalker<int>::visitMethodInvoke(t, p);
    }
};

// The operands added up in 子 stand in the same order as the expected values in the test, so a call
// inserted here needs its case at the same place there.
const char* kCallees =
    "类 甲\n"
    "\t变量 字段 : 整数\n"
    "\t方法 判断(数 : 整数) : 整数\n\t\t如果 数 > 0 则\n\t\t\t返回 1\n\t\t结束 如果\n\t\t返回 2\n\t结束 方法\n"
    "\t方法 累加(上限 : 整数) : 整数\n\t\t变量 和 = 0\n\t\t循环(i, 1, 上限)\n\t\t\t和 = 和 + i\n\t\t结束 循环\n"
    "\t\t返回 和\n\t结束 方法\n"
    "\t方法 不停(数 : 整数) : 整数\n\t\t循环(数 > 0)\n\t\t\t数 = 数 + 1\n\t\t结束 循环\n\t\t返回 数\n\t结束 方法\n"
    "\t方法 输出(数 : 整数) : 整数\n\t\t判断(数)\n\t\t返回 数\n\t结束 方法\n"
    "\t方法 写字段(数 : 整数) : 整数\n\t\t字段 = 数\n\t\t返回 数\n\t结束 方法\n"
    "\t方法 读字段() : 整数\n\t\t返回 字段\n\t结束 方法\n"
    "\t方法 调用(未知 : 整数)\n"
    "\t\t变量 子 = 判断(5) + 判断(0) + 判断(未知) + 累加(4) + 不停(1) + 输出(3) + 写字段(3) + 读字段()\n"
    "\t结束 方法\n"
    "结束 类\n";

TEST(ConstMethodInterpreter, FoldsOnlyPureCalls) {
    auto compiled = attrtest::compileText(kCallees);
    ASSERT_EQ(compiled.listing(compiled.own()), "");
    CallFinder finder;
    finder.visitTree(compiled.units.front(), 0);
    // The first call is the one inside 输出; those of 调用 follow.
    ASSERT_EQ(finder.calls.size(), 9u);
    ConstMethodInterpreter interpreter(TreeApi::instance(compiled.context), NameTable::instance(compiled.context));
    struct Case {
        const char* what;
        ConstValue value;
    } cases[] = {
        {"the then branch returns", ConstValue::ofInt(1)}, {"the return after the if", ConstValue::ofInt(2)},
        {"an argument without value", ConstValue()},       {"a counted loop", ConstValue::ofInt(6)},
        {"a loop that never ends", ConstValue()},          {"a callee that calls (and may print)", ConstValue()},
        {"an assignment to a field", ConstValue()},        {"a field without a constant value", ConstValue()},
    };
    // 累加(4) gives 6 because the upper bound is excluded: 1 + 2 + 3. An empty ConstValue means the
    // call was not folded. For 不停(1) the interpreter has to give that answer instead of following
    // the loop for good.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(interpreter.evaluateCall(finder.calls[i + 1]), cases[i].value) << cases[i].what;
}

}  // namespace
}  // namespace voxc
