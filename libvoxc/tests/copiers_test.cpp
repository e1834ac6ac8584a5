// The copiers lowering and the optimiser use: a body inlined into its caller, embedded code with its
// arguments and built-in references, and array types given a size.
#include <gtest/gtest.h>

#include "attr_helpers.h"
#include "backend/array_type_copier.h"
#include "backend/lowered_printer.h"
#include "backend/method_invoke_inline.h"
#include "backend/platform_code_inline.h"
#include "tree/tree_maker.h"
#include "tree/tree_table.h"

namespace voxc {
namespace {

// A class name without a dot is looked up in the default package, so 甲 becomes 岚枢.中文.甲, while a
// dotted name is taken as it stands. A missing class or method gives null, which callers assert
// on. The first method with the name wins, so overloads cannot be told apart.
std::shared_ptr<MethodTree> methodTree(const attrtest::Compiled& c, const std::string& cls, const std::string& name) {
    auto entry =
        TreeTable::instance(c.context)->findClass(cls.find('.') == std::string::npos ? "岚枢.中文." + cls : cls);
    if (!entry) return nullptr;
    for (auto& m : entry->cls->members)
        if (auto method = std::dynamic_pointer_cast<MethodTree>(m); method && method->name->name->getString() == name)
            return method;
    return nullptr;
}

TEST(MethodInvokeInline, EachInlinedCopyOfALocalIsItsOwnSymbolWithItsOwnName) {
    auto compiled = attrtest::compileText(
        "类 甲\n"
        "\t方法 加一(数 : 整数) : 整数\n\t\t变量 和 = 数 + 1\n\t\t返回 和\n\t结束 方法\n"
        "\t方法 调用()\n\t结束 方法\n"
        "结束 类\n");
    ASSERT_EQ(compiled.listing(compiled.own()), "");
    auto callee = methodTree(compiled, "甲", "加一"), caller = methodTree(compiled, "甲", "调用");
    ASSERT_TRUE(callee && caller);
    TreeMaker maker(compiled.context);
    auto callerSymbol = symbolAs<MethodSymbol>(caller->symbol);
    auto intType = callee->parameters[0]->symbol->type;

    // One inliner makes both copies, as when a method is called twice from the same caller. That
    // is the situation in which the output names of the locals could collide.
    MethodInvokeInline inliner(compiled.context);
    std::vector<std::vector<StmtPtr>> copies;
    std::vector<SymbolPtr> locals, results;
    for (int i = 0; i < 2; ++i) {
        auto argument = maker.makeVariable("实参" + std::to_string(i), intType, nullptr, 0, callerSymbol, {});
        auto result = maker.makeVariable("结果" + std::to_string(i), intType, nullptr, 0, callerSymbol, {});
        // Each copy gets its own node, which maps the callee's parameter symbols to variables of
        // the caller and names the variable that takes the returned value. copyBody adds an entry
        // to locals for each local it copies, here just 和.
        InlineNode node;
        node.caller = callerSymbol;
        node.result = symbolAs<VarSymbol>(result->symbol);
        node.parameters[callee->parameters[0]->symbol.get()] = symbolAs<VarSymbol>(argument->symbol);
        copies.push_back(inliner.copyBody(callee, node));
        ASSERT_EQ(node.locals.size(), 1u);
        locals.push_back(node.locals.begin()->second);
    }
    EXPECT_NE(locals[0], locals[1]);
    EXPECT_NE(locals[0]->outputName, locals[1]->outputName);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(locals[0]->outputName.rfind("rn_", 0), 0u);
    // The copied local belongs to the method it was inlined into, not to the callee.
    EXPECT_EQ(locals[0]->getOwner(), callerSymbol);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(copies[i].size(), 2u);
        auto declaration = treeAs<VariableTree>(copies[i][0]);
        ASSERT_TRUE(declaration);
        EXPECT_EQ(declaration->symbol, locals[i]) << "the copy declares its own local";
        // For the first copy the text is 变量 和 = 实参0 + 1 followed by 结果0 = 和. The parameter has
        // become the argument variable and the return an assignment. The printed name 和 is the
        // same in both copies, so only the symbols checked around this text tell them apart.
        std::string text = printLowered(copies[i][0]) + printLowered(copies[i][1]);
        std::string n = std::to_string(i);
        EXPECT_EQ(text, "变量 和 = 实参" + n + " + 1\n结果" + n + " = 和\n");
        // The read of the local in the return refers to this copy's symbol, not the callee's.
        auto assign = treeAs<AssignTree>(treeAs<ExpressionStatementTree>(copies[i][1])->expression);
        ASSERT_TRUE(assign);
        EXPECT_EQ(treeAs<IdentifierTree>(assign->value)->symbol, locals[i]);
    }
    // Copying must not alter the source body, since later calls are inlined from the same tree.
    EXPECT_EQ(callee->body->statements.size(), 2u) << "the callee itself is untouched";
}

TEST(PlatformCodeInline, ArgumentsAndBuiltInReferencesTakeTheirPlace) {
    // The package name set in the options is not the one the text declares, and the expected
    // output has <error_pkg> for #sys<main_pkg>. The unknown reference #sys<其他> becomes
    // <error_ref>, so neither stops the inlining.
    auto compiled = attrtest::compileText(
        "包名 示例.嵌入\n类 甲\n"
        "\t@嵌入式代码\n\t方法 写(内容 : 文本)\n\t\t@code\n\t\tlog(#内容, #this, #sys<line>, #sys<source>);\n"
        "\t\tpkg(#sys<main_pkg>, #sys<其他>);\n\t\t@end\n\t结束 方法\n"
        "\t方法 调用()\n\t\t写(\"你好\")\n\t结束 方法\n"
        "结束 类\n",
        [](Options& o) { o.packageName = "没有.这个包"; });
    ASSERT_EQ(compiled.listing(compiled.own()), "");
    auto caller = methodTree(compiled, "示例.嵌入.甲", "调用");
    ASSERT_TRUE(caller);
    auto statement = treeAs<ExpressionStatementTree>(caller->body->statements.at(0));
    auto call = treeAs<MethodInvokeTree>(statement->expression);
    ASSERT_TRUE(call);
    TreeMaker maker(compiled.context);
    auto receiver = maker.makeCodeText("接收者", {});
    PlatformCodeInline inliner(compiled.context);
    auto code = inliner.inlineExpression(call, receiver, false);
    ASSERT_TRUE(code);
    // A name reference now holds the argument; the generator prints it as an expression. The receiver, no
    // name or call, is grouped, so that the code's operators apply to its value.
    EXPECT_EQ(printLowered(code),
              "code log(#name<\"你好\">, (接收者), 11, \"程序.vx\"); | pkg(<error_pkg>, <error_ref>);");
    // The inlined code takes the place of the call inside an expression, so it has to keep the
    // call's type.
    EXPECT_EQ(code->type, call->type);
    auto asStatement = inliner.inlineStatement(call, receiver, false);
    ASSERT_TRUE(asStatement);
    // Only the number of segments is compared, as the contents were checked in the expression
    // form.
    EXPECT_EQ(asStatement->segments.size(), code->segments.size());
}

TEST(ArrayTypeTreeCopier, AnArrayTypeWithoutSizeGetsSizeZero) {
    auto compiled = attrtest::compileText("类 甲\n\t变量 甲组 : 整数[]\n\t变量 乙组 : 整数[3]\n结束 类\n");
    auto entry = TreeTable::instance(compiled.context)->findClass("岚枢.中文.甲");
    ASSERT_TRUE(entry);
    ArrayTypeTreeCopier copier(compiled.context);
    std::string text;
    // Copies each member separately. 整数[] comes out as 整数[0], while the written size 3 is kept.
    for (auto& m : entry->cls->members) text += printLowered(copier.copy(m, nullptr));
    EXPECT_EQ(text, "变量 甲组 : 整数[0]\n变量 乙组 : 整数[3]\n");
    EXPECT_EQ(printLowered(entry->cls->members[0]), "变量 甲组 : 整数[]\n") << "the original keeps its form";
}

}  // namespace
}  // namespace voxc
