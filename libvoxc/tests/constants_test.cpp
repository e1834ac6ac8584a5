/*
 * Checks how constant values print and compare, how a constant expression is followed to its
 * literal, and when a template type counts as concrete. The trees and symbols are built by hand on
 * a BasicUniverse instead of being parsed, so a case can leave out a symbol or a type on purpose.
 * ConstantResolver reaches declarations through a callback over a map filled by the test, while
 * TemplateTypeChecker is handed the tree alone.
 */
#include <gtest/gtest.h>

#include <climits>

#include "annotate/const_resolver.h"
#include "code_helpers.h"
#include "enter/template_type_checker.h"

namespace voxc {
namespace {
using test::BasicUniverse;

// Characters print as their code point in decimal, so 字 (U+5B57) gives 23383. Floating values
// print with six decimals and no exponent, even at 1e20.
TEST(ConstValue, TextForms) {
    struct Case {
        ConstValue value;
        std::string text;
    } cases[] = {
        {ConstValue(), ""},
        {ConstValue::ofBool(true), "真"},
        {ConstValue::ofBool(false), "假"},
        {ConstValue::ofInt(-42), "-42"},
        {ConstValue::ofInt(INT32_MIN), "-2147483648"},
        {ConstValue::ofLong(int64_t(1) << 40), "1099511627776"},
        {ConstValue::ofChar(U'字'), "23383"},
        {ConstValue::ofFloat(1.5f), "1.500000"},
        {ConstValue::ofDouble(100), "100.000000"},
        {ConstValue::ofDouble(-0.25), "-0.250000"},
        {ConstValue::ofDouble(1e20), "100000000000000000000.000000"},
        {ConstValue::ofText("岚枢"), "岚枢"},
    };
    for (auto& c : cases) EXPECT_EQ(c.value.toString(), c.text);
    EXPECT_TRUE(ConstValue::none().isNone());

    ConstValue broken;
    // A kind outside the enumeration has to end in an exception, not in some default text. FAIL is
    // reached only when toString returns normally.
    broken.kind = ConstKind(9);
    try {
        (void)broken.toString();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unknown ConstKind");
    }
    EXPECT_EQ(ConstValue::ofInt(3), ConstValue::ofInt(3));
    EXPECT_FALSE(ConstValue::ofInt(3) == ConstValue::ofLong(3)) << "kinds differ";
}

// Leaving out the symbol models an unresolved name. Symbol and type are independent, so a case can
// supply a type without a symbol.
std::shared_ptr<IdentifierTree> ident(const NamePtr& name, SymbolPtr symbol = nullptr, TypePtr type = nullptr) {
    auto t = std::make_shared<IdentifierTree>();
    t->name = name;
    t->symbol = std::move(symbol);
    t->type = std::move(type);
    return t;
}

std::shared_ptr<LiteralTree> literal(ConstValue v) {
    auto t = std::make_shared<LiteralTree>();
    t->value = std::move(v);
    return t;
}

TEST(ConstantResolver, FollowsConstantVariablesToTheirLiterals) {
    BasicUniverse u;
    auto cls = u.cls("包", "甲");
    std::map<SymbolPtr, std::shared_ptr<VariableTree>> declarations;
    // Creates a member variable of 甲 and files its declaration under the symbol, which is where
    // the resolver's callback looks. Passing 0 for the flags gives a variable that is not a
    // constant.
    auto constant = [&](const std::string& name, ExprPtr init, uint64_t flags = FLAG_CONSTANT) {
        auto v = u.member<VarSymbol>(cls, name, u.intC->type);
        v->flags = flags;
        auto tree = std::make_shared<VariableTree>();
        tree->init = std::move(init);
        tree->symbol = v;
        declarations[v] = tree;
        return v;
    };
    auto max = constant("最大值", literal(ConstValue::ofInt(100)));
    auto alias = constant("别名", ident(u.n("最大值"), max));
    auto plain = constant("普通", literal(ConstValue::ofInt(1)), 0);
    auto recorded = constant("已记录", nullptr);
    // The declaration has no initialiser, so the expected text can come only from this recorded
    // value.
    recorded->constantValue = std::make_shared<ConstValue>(ConstValue::ofText("记录"));
    // The two constants refer to each other, so the first is created without an initialiser and
    // receives it once the second exists. Resolving either must stop with an empty value instead
    // of recursing forever.
    auto a = constant("子", nullptr);
    auto b = constant("丑", ident(u.n("子"), a));
    declarations[a]->init = ident(u.n("丑"), b);  // 子 = 丑, 丑 = 子
    auto method = u.member<MethodSymbol>(cls, "方法");

    // Answers null for symbols without a declaration in the map, such as the method.
    ConstantResolver resolver([&](const SymbolPtr& s) -> TreePtr {
        auto it = declarations.find(s);
        return it == declarations.end() ? nullptr : it->second;
    });
    // Both operands are literals, yet the expected value is empty: the resolver follows names and
    // does not compute 1 + 2.
    auto binary = std::make_shared<BinaryTree>();
    binary->left = literal(ConstValue::ofInt(1));
    binary->right = literal(ConstValue::ofInt(2));
    struct Case {
        const char* name;
        ExprPtr expression;
        ConstValue value;
    } cases[] = {
        {"a literal", literal(ConstValue::ofText("字")), ConstValue::ofText("字")},
        {"a constant initialised with a literal", ident(u.n("最大值"), max), ConstValue::ofInt(100)},
        {"a constant initialised with another constant", ident(u.n("别名"), alias), ConstValue::ofInt(100)},
        {"a recorded value wins", ident(u.n("已记录"), recorded), ConstValue::ofText("记录")},
        {"a variable without 常量", ident(u.n("普通"), plain), ConstValue()},
        {"constants that lead back to themselves", ident(u.n("子"), a), ConstValue()},
        {"a method", ident(u.n("方法"), method), ConstValue()},
        {"an unresolved name", ident(u.n("无")), ConstValue()},
        {"an operator", binary, ConstValue()},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolver.resolve(c.expression), c.value);
    }
    // A resolver without a callback cannot get from the symbol to its initialiser. The same
    // constant gave 100 above, so this also shows that the earlier resolver left no value behind
    // on the symbol.
    EXPECT_EQ(ConstantResolver().resolve(ident(u.n("最大值"), max)), ConstValue()) << "no declarations to follow";
}

TEST(TemplateTypeChecker, ConcreteArguments) {
    BasicUniverse u;
    // The base type is itself a template with parameter T. Used bare as an argument it is still
    // open, which is why 列表<列表> is not concrete.
    auto list = u.cls("岚枢.基本", "列表", u.object, {"T"});
    auto owner = u.cls("包", "容器", u.object, {"E"});
    // Wraps the arguments in 列表<...>. Since the result is a tree again, calls can be nested to
    // build 列表<列表<整数>>.
    auto templ = [&](std::vector<ExprPtr> args) {
        auto t = std::make_shared<TemplateTypeTree>();
        t->baseType = ident(u.n("列表"), list, list->type);
        t->arguments = std::move(args);
        return t;
    };
    // Builds a new tree on each call, so the cases share no identifier nodes.
    auto integer = [&] { return ident(u.n("整数"), u.intC, u.intC->type); };
    // Only the element type is set and the array tree gets no type here, so the answer has to come
    // from looking into the element.
    auto array = std::make_shared<ArrayTypeTree>();
    array->elementType = integer();
    TemplateTypeChecker checker;
    struct Case {
        const char* name;
        TreePtr tree;
        bool concrete;
    } cases[] = {
        {"列表<整数>", templ({integer()}), true},
        {"列表<E> of the enclosing template",
         templ({ident(u.n("E"), owner->typeParameters[0], owner->typeParameters[0]->type)}), false},
        {"列表<整数[]>", templ({array}), true},
        {"列表<列表<整数>>", templ({templ({integer()})}), true},
        {"列表<列表<E>>", templ({templ({ident(u.n("E"), nullptr, owner->typeParameters[0]->type)})}), false},
        {"列表<变体型>", templ({ident(u.n("变体型"), nullptr, u.table->variantType())}), false},
        {"列表<列表> (an open template)", templ({ident(u.n("列表"), list, list->type)}), false},
        {"列表<未知>", templ({ident(u.n("未知"))}), false},
        {"a literal", literal(ConstValue::ofInt(1)), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checker.concrete(c.tree), c.concrete);
    }
}

}  // namespace
}  // namespace voxc
