/*
 * Compiles small programs and checks three helpers against them: the lookup from a symbol to its
 * declaring tree, the maker of ready-attributed trees, and the choice of output names. The first
 * two tests share one source text and compile it before they look up symbols, because symbols and
 * trees are both read from the compiled project's context. The last test compiles its own source
 * again for each pairing of naming scheme and platform it checks, since both are options set when
 * the project is created.
 */
#include <gtest/gtest.h>

#include "enter_support.h"
#include <set>

#include "tree/tree_api.h"
#include "tree/tree_maker.h"
#include "tree/tree_printer.h"

namespace voxc {
namespace {
using test::newProject;
using test::withStdlib;

const char* kShop =
    "包名 测试.商店\n"
    "类 商品<单位 = 文本>\n"
    "\t变量 价格 : 小数\n"
    "\t方法 折扣(比例 : 小数) : 小数\n"
    "\t\t变量 结果 : 小数\n"
    "\t\t返回 结果\n"
    "\t结束 方法\n"
    "\t方法 标价(比例 : 小数) : 小数 = 价格\n"
    "结束 类\n";

TEST(TreeApi, FindsTheDeclarationOfEachKindOfSymbol) {
    auto p = newProject();
    p.compile(withStdlib({{"file:///src/商店.vx", kShop}}));
    ASSERT_TRUE(p.diagnostics->diagnostics.empty());
    auto api = TreeApi::instance(p.context);
    auto cls = p.cls("测试.商店.商品");
    auto discount = symbolAs<MethodSymbol>(cls->members->findByName(p.name("折扣"), false));
    auto label = symbolAs<MethodSymbol>(cls->members->findByName(p.name("标价"), false));
    auto price = cls->members->findByName(p.name("价格"), false);

    EXPECT_EQ(api->declarationOf(cls), TreeTable::instance(p.context)->findClass("测试.商店.商品")->cls);
    auto priceTree = treeAs<VariableTree>(api->declarationOf(price));
    ASSERT_NE(priceTree, nullptr);
    // Checks the link in both directions: the symbol leads to the tree, and that tree holds the
    // same symbol object.
    EXPECT_EQ(priceTree->symbol, price);
    EXPECT_EQ(treeAs<MethodTree>(api->declarationOf(discount))->symbol, discount);
    // Two parameters of one name in two methods: each is found inside its own method.
    auto ratio = api->declarationOf(label->parameters[0]);
    ASSERT_NE(ratio, nullptr);
    EXPECT_EQ(ratio->start.line, 7u);
    EXPECT_EQ(api->declarationOf(discount->parameters[0])->start.line, 3u);
    auto unit = cls->typeParameters[0];
    auto unitTree = treeAs<IdentifierTree>(api->declarationOf(unit));
    ASSERT_NE(unitTree, nullptr);
    EXPECT_EQ(unitTree->name, p.name("单位"));
    // The owner of the class is its package, which no single tree declares, so the answer is null,
    // as it is for a null symbol.
    EXPECT_EQ(api->declarationOf(cls->getOwner()), nullptr);
    EXPECT_EQ(api->declarationOf(nullptr), nullptr);
}

TEST(TreeMaker, BuildsBoundTreesAndTypeExpressions) {
    auto p = newProject();
    p.compile(withStdlib({{"file:///src/商店.vx", kShop},
                          {"file:///src/用.vx", "包名 测试.商店\n类 用\n\t变量 货 : 商品<整数[]>\n结束 类\n"}}));
    ASSERT_TRUE(p.diagnostics->diagnostics.empty());
    auto& t = *p.symbols();
    TreeMaker make(p.context);
    Origin at{7, {{2, 1, 0}, {2, 5, 0}}};
    auto goods = p.cls("测试.商店.用")->members->findByName(p.name("货"), false)->type;

    EXPECT_EQ(toSExpression(make.makeType(goods, at)), "商品<整数[]>\n");
    // Each ArrayType adds one dimension around its element type, so two of them around 文本 must
    // print as 文本[][].
    auto arrays = std::make_shared<ArrayType>(std::make_shared<ArrayType>(t.textClass->type));
    EXPECT_EQ(toSExpression(make.makeType(arrays, at)), "文本[][]\n");
    // A template class's own type is written without its type parameter: 商品, not 商品<单位>.
    EXPECT_EQ(toSExpression(make.makeType(p.cls("测试.商店.商品")->type, at)), "商品\n");
    EXPECT_EQ(toSExpression(make.makeType(t.variantType(), at)), "变体型\n");

    auto cls = p.cls("测试.商店.商品");
    auto label = symbolAs<MethodSymbol>(cls->members->findByName(p.name("标价"), false));
    // The maker attributes as it builds: the call takes the return type of 标价, which is 小数, and
    // its callee is a member access on a typed 本对象. Without that, a made tree would have to go
    // through attribution again.
    auto call = make.makeInvoke(make.makeThis(cls, at), label, {make.makeLiteral(ConstValue::ofDouble(0.5), at)}, at);
    EXPECT_EQ(toSExpression(call), "(call (. 本对象 标价) 0.5d)\n");
    EXPECT_EQ(call->method, label);
    EXPECT_EQ(call->type, t.doubleClass->type);
    EXPECT_EQ(call->source, 7u);
    EXPECT_EQ(call->start.line, 2u);
    EXPECT_EQ(treeAs<FieldAccessTree>(call->callee)->target->type, cls->type);
    EXPECT_EQ(make.makeLiteral(true, at)->type, t.boolClass->type);
    EXPECT_EQ(make.makeLiteral(ConstValue::ofText("x"), at)->type, t.textClass->type);

    // The variable starts out owned by 标价. It is used as a parameter of another method below,
    // where the parameter's owner must be the new method instead.
    auto var = make.makeVariable("临时", t.intClass->type, nullptr, 0, label, at);
    EXPECT_EQ(var->symbol->getOwner(), label);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the name begins with rn_.
    EXPECT_EQ(var->symbol->outputName.rfind("rn_", 0), 0u);
    // The null return type must turn into the void type, not stay null.
    auto method = make.makeMethod("新方法", nullptr, {var}, 0, cls, at);
    auto ms = symbolAs<MethodSymbol>(method->symbol);
    ASSERT_EQ(ms->parameters.size(), 1u);
    EXPECT_EQ(ms->parameters[0]->getOwner(), ms);
    EXPECT_TRUE(ms->parameters[0]->isParameter);
    EXPECT_EQ(ms->type, t.voidType());
}

}  // namespace
}  // namespace voxc

#include "code/name_mangler.h"

namespace voxc {
namespace {

TEST(NameMangler, NamesByTheChosenScheme) {
    const char* source =
        "包名 岚枢.示例\n"
        "类 按钮\n"
        "\t变量 按钮 : 整数\n"
        "\t常量 按钮 : 整数 = 1\n"
        "\t属性读 文本() : 文本 = \"\"\n"
        "\t属性写 文本(新文本 : 文本)\n"
        "\t结束 属性\n"
        "\t方法 +(另一个 : 按钮) : 按钮 = 另一个\n"
        "\t方法 点击2次()\n"
        "\t结束 方法\n"
        "结束 类\n"
        "类 盒<甲>\n"
        "结束 类\n";
    // Returns the names in a fixed order that the checks index into: the package, the class 按钮,
    // its members as declared, and last the template class 盒. Index 0 is thus the package and
    // index 2 the variable 按钮.
    auto names = [&](FriendlyNameKind kind, TargetPlatform platform) {
        auto p = newProject([&](Options& o) {
            o.friendlyName = kind;
            o.platform = platform;
        });
        p.compile(withStdlib({{"file:///src/按钮.vx", source}}));
        // The variable and the constant share their name on purpose. The web library lacks the classes of
        // the Android library, which an Android build reports.
        auto keys = p.keys();
        if (platform == TargetPlatform::ANDROID) std::erase(keys, "enter.basic-type.missed");
        EXPECT_EQ(keys, std::vector<std::string>{"enter.var.name.duplicate"});
        auto cls = p.cls("岚枢.示例.按钮");
        std::vector<std::string> out{cls->getOwner()->outputName, cls->outputName};
        for (auto& m : cls->members->symbols()) out.push_back(m->outputName);
        out.push_back(p.cls("岚枢.示例.盒")->outputName);
        return out;
    };
    auto pinyin = names(FriendlyNameKind::PINYIN, TargetPlatform::HTML);
    EXPECT_EQ(pinyin.back().rfind("rn_", 0), 0u);  // a template class keeps a generated name
    pinyin.pop_back();
    // One word gives three spellings by kind of symbol: AnNiu for the class, anNiu for the
    // variable and AN_NIU for the constant, so the shared name 按钮 no longer collides.
    EXPECT_EQ(pinyin, (std::vector<std::string>{"ls_sl", "AnNiu", "anNiu", "AN_NIU", "getWenBen", "setWenBen",
                                                "operator_plus", "dianJi2Ci"}));
    EXPECT_EQ(names(FriendlyNameKind::PINYIN, TargetPlatform::ANDROID)[0], "ls.sl");
    EXPECT_EQ(names(FriendlyNameKind::PINYIN, TargetPlatform::WINDOWS)[2], "anNiu_");
    // On the web a property's writer is named apart from its reader (a JavaScript class has one member per name).
    EXPECT_EQ(names(FriendlyNameKind::ORIGINAL, TargetPlatform::HTML),
              (std::vector<std::string>{"岚枢.示例", "按钮", "按钮", "按钮", "文本", "set文本", "operator_plus",
                                        "点击2次", "盒"}));
    auto random = names(FriendlyNameKind::RANDOM, TargetPlatform::HTML);
    // A set drops repeats, so equal sizes prove that all nine names differ, even those of the
    // class, variable and constant that are all called 按钮.
    std::set<std::string> distinct(random.begin(), random.end());
    EXPECT_EQ(distinct.size(), random.size());
    for (auto& n : random) EXPECT_EQ(n.rfind("rn_", 0), 0u) << n;
}

}  // namespace
}  // namespace voxc
