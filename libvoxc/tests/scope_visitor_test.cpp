/*
 * Checks that the scopes around a tree inside a method can be rebuilt from the tree alone. The
 * test compiles a class, gives the method's locals symbols by hand, and asks the visitor for the
 * scope at a call nested in an if, recording the names in each scope it reports.
 */
#include <gtest/gtest.h>

#include "annotate_helpers.h"
#include "ide/scope_visitor.h"

namespace voxc {
namespace {

// Gives every local variable of the blocks a symbol, as attribution would.
void enterLocals(const StmtPtr& s, const SymbolPtr& owner, test::Universe& u) {
    // Only variables, blocks and both branches of an if are followed; a local in another kind of
    // statement would stay without a symbol.
    if (auto v = treeAs<VariableTree>(s)) {
        auto sym = std::make_shared<VarSymbol>();
        sym->name = v->name->name;
        sym->owner = owner;
        v->symbol = sym;
    } else if (auto b = treeAs<BlockTree>(s)) {
        for (auto& x : b->statements) enterLocals(x, owner, u);
    } else if (auto i = treeAs<IfTree>(s)) {
        enterLocals(i->thenBlock, owner, u);
        enterLocals(i->elsePart, owner, u);
    }
}

TEST(ScopeVisitor, RebuildsTheScopesInForceAtATree) {
    test::Annotated a;
    a.compile(
        "类 甲\n变量 成员 : 整数\n方法 乙(参 : 整数)\n变量 一 = 1\n如果 参 > 0 则\n变量 二 = 2\n目标()\n变量 三 = 3\n"
        "结束 如果\n变量 四 = 4\n结束 方法\n结束 类\n");
    auto method = a.memberTree<MethodTree>("甲", "乙");
    enterLocals(method->body, method->symbol, a);
    // Index 1 is the if, after 一; inside its block index 1 is the call, between 二 and 三.
    auto ifTree = treeAs<IfTree>(method->body->statements[1]);
    ASSERT_NE(ifTree, nullptr);
    TreePtr target = ifTree->thenBlock->statements[1];

    ScopeVisitor visitor;
    std::vector<std::vector<std::string>> seen;
    auto collect = [&](const ScopePtr& s) {
        std::vector<std::string> names;
        for (auto& sym : s->symbols()) names.push_back(sym->nameText());
        seen.push_back(names);
    };
    auto innermost = visitor.scopeAt(a.units.back(), target, collect);
    ASSERT_NE(innermost, nullptr);
    std::vector<std::vector<std::string>> expected = {{"二"}, {"一"}, {"参"}, {"成员", "乙"}};
    EXPECT_EQ(seen, expected) << "innermost first; nothing declared after the target's statement";
    EXPECT_NE(innermost->findByName(a.n("一"), true), nullptr);
    EXPECT_NE(innermost->findByName(a.n("成员"), true), nullptr);
    EXPECT_EQ(innermost->findByName(a.n("三"), true), nullptr);
    EXPECT_EQ(innermost->findByName(a.n("四"), true), nullptr);
    // The scope is that of the if's block, yet its owner is the method, as for the locals entered
    // above.
    EXPECT_EQ(std::static_pointer_cast<MutableScope>(innermost)->owner(), method->symbol);

    // A tree standing past its member's lines, as a missing name can, is still found.
    target->start.line = target->end.line = 99;
    // The source has twelve lines, so 99 lies past them all. The change reaches the unit because
    // target points to the very node in its tree.
    seen.clear();
    EXPECT_NE(visitor.scopeAt(a.units.back(), target, collect), nullptr);
    EXPECT_EQ(seen, expected);

    auto elsewhere = std::make_shared<IdentifierTree>();
    EXPECT_EQ(visitor.scopeAt(a.units.back(), elsewhere), nullptr);
}

}  // namespace
}  // namespace voxc
