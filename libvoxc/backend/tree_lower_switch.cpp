// Switches in lowering. The targets' switch statements take a "break" for themselves, so a 退出循环 in a
// case would leave the switch instead of the loop around it, and a 跳过循环 in C++ or Java would have
// nothing to continue past the rest of the case. Such a switch becomes a chain of ifs that compares the
// selector, read once into a local, with each case's labels.
#include "backend/tree_lower.h"

namespace voxc {
namespace {

Origin originOf(const Tree& t) { return {t.source, t.range()}; }

// A 退出循环 or 跳过循环 of the statements that belongs to a loop around them (not to a loop inside them).
struct LoopJumpFinder : TreeWalker<int> {
    bool found = false;
    void visitBreak(const std::shared_ptr<BreakTree>&, int) override { found = true; }
    void visitContinue(const std::shared_ptr<ContinueTree>&, int) override { found = true; }
    void visitForLoop(const std::shared_ptr<ForLoopTree>&, int) override {}
    void visitForEach(const std::shared_ptr<ForEachTree>&, int) override {}
    void visitWhileLoop(const std::shared_ptr<WhileLoopTree>&, int) override {}
    void visitEvent(const std::shared_ptr<EventTree>&, int) override {}
};

bool jumpsOutOfCases(const SwitchTree& t) {
    LoopJumpFinder finder;
    for (const auto& c : t.cases)
        if (c) finder.visitTree(c->body, 0);
    if (t.defaultCase) finder.visitTree(t.defaultCase->body, 0);
    return finder.found;
}

}  // namespace

TreePtr TreeLower::visitSwitch(const std::shared_ptr<SwitchTree>& t, LowerNode& node) {
    if (loopDepth_ == 0 || !t->selector || !jumpsOutOfCases(*t)) return transformChildren(t, node);
    Origin at = originOf(*t);
    TypePtr boolean = symbols_->boolClass ? symbols_->boolClass->type : nullptr;
    auto selected = temporary(t->selector->type, expression(t->selector, node), node, at);
    auto matches = [&](const std::shared_ptr<CaseTree>& c) {
        ExprPtr condition;
        for (const auto& label : c->conditions) {
            auto equal = std::make_shared<BinaryTree>();
            equal->source = label->source;
            equal->start = label->start;
            equal->end = label->end;
            equal->op = int32_t(TokenKind::EQEQ);
            equal->left = maker_.makeIdentifier(selected->symbol, originOf(*label));
            equal->left->type = selected->symbol->type;
            equal->right = expression(label, node);
            equal->type = boolean;
            if (!condition) {
                condition = equal;
                continue;
            }
            auto either = std::make_shared<BinaryTree>(*equal);
            either->op = int32_t(TokenKind::OR);
            either->left = condition;
            either->right = equal;
            condition = either;
        }
        return condition;
    };
    auto body = [&](const std::shared_ptr<BlockTree>& b) {
        StmtPtr lowered;
        if (b) detail::storeChild(lowered, visitTree(b, node));
        return lowered;
    };
    // From the default case up, each case the if whose else is the chain after it.
    StmtPtr chain = t->defaultCase ? body(t->defaultCase->body) : nullptr;
    for (auto it = t->cases.rbegin(); it != t->cases.rend(); ++it) {
        if (!*it || (*it)->conditions.empty()) continue;
        auto test = std::make_shared<IfTree>();
        test->source = (*it)->source;
        test->start = (*it)->start;
        test->end = (*it)->end;
        test->condition = matches(*it);
        test->thenBlock = treeAs<BlockTree>(body((*it)->body));
        if (!test->thenBlock) test->thenBlock = std::make_shared<BlockTree>();
        test->elsePart = chain;
        chain = test;
    }
    auto block = std::make_shared<BlockTree>();
    block->source = t->source;
    block->start = t->start;
    block->end = t->end;
    block->statements.push_back(selected);
    if (chain) block->statements.push_back(chain);
    return block;
}

}  // namespace voxc
