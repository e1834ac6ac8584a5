#pragma once
// Evaluates a call at compile time by walking the callee's body with constant arguments. Only pure
// arithmetic on locals folds: any statement with an effect, a loop past the step budget or a call
// nested too deep gives no value, which leaves the call in place.
#include <memory>

#include "annotate/const_expression_interpreter.h"
#include "tree/tree_api.h"
#include "tree/tree_visitor.h"
#include "util/name_table.h"

namespace voxc {

class Attributor;

class ConstMethodInterpreter : private TreeWalker<InterpreterContext&> {
public:
    // `attributor` tells which counted loops were written counting down, as the generators print them.
    ConstMethodInterpreter(std::shared_ptr<TreeApi> api, std::shared_ptr<NameTable> names,
                           std::shared_ptr<const Attributor> attributor = nullptr);

    // The call's value, or none when it cannot be computed at compile time.
    ConstValue evaluateCall(const std::shared_ptr<MethodInvokeTree>& call);
    ConstExpressionInterpreter& expressions() { return expressions_; }

    // Statements, loop iterations and cases one call may walk before it gives up.
    static constexpr int kStepBudget = 100000;

private:
    void visitTree(const TreePtr& tree, InterpreterContext& c) override;
    void visitMethod(const std::shared_ptr<MethodTree>& t, InterpreterContext& c) override;
    void visitVariable(const std::shared_ptr<VariableTree>& t, InterpreterContext& c) override;
    void visitBlock(const std::shared_ptr<BlockTree>& t, InterpreterContext& c) override;
    void visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t, InterpreterContext& c) override;
    void visitIf(const std::shared_ptr<IfTree>& t, InterpreterContext& c) override;
    void visitSwitch(const std::shared_ptr<SwitchTree>& t, InterpreterContext& c) override;
    void visitForLoop(const std::shared_ptr<ForLoopTree>& t, InterpreterContext& c) override;
    void visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, InterpreterContext& c) override;
    void visitForEach(const std::shared_ptr<ForEachTree>&, InterpreterContext& c) override { c.aborted = true; }
    void visitEvent(const std::shared_ptr<EventTree>&, InterpreterContext&) override {}
    // Embedded code does what the walk cannot see.
    void visitCodeStatement(const std::shared_ptr<CodeStatementTree>&, InterpreterContext& c) override {
        c.aborted = true;
    }
    void visitClass(const std::shared_ptr<ClassTree>&, InterpreterContext&) override {}

    bool ended(const InterpreterContext& c) const { return c.aborted || c.returned; }
    // Counts one step; past the budget the walk is aborted.
    bool step(InterpreterContext& c);
    bool isLocalTarget(const ExprPtr& target, const InterpreterContext& c) const;

    std::shared_ptr<TreeApi> api_;
    ConstExpressionInterpreter expressions_;
    std::shared_ptr<const Attributor> attributor_;
    int steps_ = 0;
    int depth_ = 0;
};

}  // namespace voxc
