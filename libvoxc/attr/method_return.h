#pragma once
// Whether a method body ends every path through it, and whether it ends them by returning.
#include <functional>

#include "tree/tree.h"
#include "tree/tree_visitor.h"

namespace voxc {

struct ReturnState {
    bool ends = false;
    bool returns = false;
};

class MethodReturnAnalyzer : public TreeVisitor<ReturnState, int> {
public:
    // Called once for each statement that follows a return in the same block.
    using UnreachableSink = std::function<void(const StmtPtr&)>;
    explicit MethodReturnAnalyzer(UnreachableSink unreachable) : unreachable_(std::move(unreachable)) {}

    ReturnState analyze(const TreePtr& body) { return visitTree(body, 0); }

    ReturnState visitBlock(const std::shared_ptr<BlockTree>& t, int) override;
    ReturnState visitReturn(const std::shared_ptr<ReturnTree>&, int) override { return {true, true}; }
    ReturnState visitCodeStatement(const std::shared_ptr<CodeStatementTree>&, int) override { return {true, false}; }
    ReturnState visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t, int) override {
        return visitTree(t->expression, 0);
    }
    ReturnState visitIf(const std::shared_ptr<IfTree>& t, int) override;
    ReturnState visitSwitch(const std::shared_ptr<SwitchTree>& t, int) override;
    ReturnState visitCase(const std::shared_ptr<CaseTree>& t, int) override { return visitTree(t->body, 0); }

private:
    UnreachableSink unreachable_;
};

}  // namespace voxc
