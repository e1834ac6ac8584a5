#pragma once
// Rewrites the trees of one class before lowering: constants become literals and constant operations
// are folded, branches and loops with a constant condition go (with a warning), unused locals go (with
// a warning; an initialiser that is a call or a creation stays as a statement), recorded argument
// conversions are applied, and, at the higher levels, small methods of the same class are inlined and
// pure calls with constant arguments are evaluated.
#include <memory>
#include <optional>
#include <vector>

#include "backend/const_method_interpreter.h"
#include "backend/conversions.h"
#include "backend/method_invoke_inline.h"
#include "code/name_mangler.h"
#include "diag/messages.h"
#include "tree/tree_api.h"
#include "tree/tree_maker.h"
#include "tree/tree_visitor.h"
#include "util/context.h"

namespace voxc {

struct OptimizeNode {
    // Statements to insert before the statement being optimised; none at class level.
    std::optional<std::vector<StmtPtr>> statementPending;
    std::shared_ptr<ClassTree> classTree;
    std::shared_ptr<MethodTree> methodTree;  // the method or event handler being optimised
    OptimizeNode* parent = nullptr;
    // The call that is the whole expression of the current statement (its value unused).
    const MethodInvokeTree* statementCall = nullptr;
    // The call whose value the current statement uses whole and runs first (a declaration's
    // initialiser, a return value, the value of an assignment to a name, a call statement): only there
    // can an inlined body run before the statement without changing the order of effects.
    const MethodInvokeTree* inlineSite = nullptr;
};

class TreeOptimizer : public TreeTransformer<OptimizeNode&> {
public:
    explicit TreeOptimizer(const ContextPtr& context);

    void optimizeClass(const std::shared_ptr<ClassTree>& cls);

    TreePtr visitClass(const std::shared_ptr<ClassTree>& t, OptimizeNode& node) override;
    TreePtr visitMethod(const std::shared_ptr<MethodTree>& t, OptimizeNode& node) override;
    TreePtr visitEvent(const std::shared_ptr<EventTree>& t, OptimizeNode& node) override;
    TreePtr visitVariable(const std::shared_ptr<VariableTree>& t, OptimizeNode& node) override;
    TreePtr visitBlock(const std::shared_ptr<BlockTree>& t, OptimizeNode& node) override;
    TreePtr visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t, OptimizeNode& node) override;
    TreePtr visitIf(const std::shared_ptr<IfTree>& t, OptimizeNode& node) override;
    TreePtr visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, OptimizeNode& node) override;
    TreePtr visitReturn(const std::shared_ptr<ReturnTree>& t, OptimizeNode& node) override;
    TreePtr visitAssign(const std::shared_ptr<AssignTree>& t, OptimizeNode& node) override;
    TreePtr visitIdentifier(const std::shared_ptr<IdentifierTree>& t, OptimizeNode& node) override;
    TreePtr visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, OptimizeNode& node) override;
    TreePtr visitParens(const std::shared_ptr<ParensTree>& t, OptimizeNode& node) override;
    TreePtr visitUnary(const std::shared_ptr<UnaryTree>& t, OptimizeNode& node) override;
    TreePtr visitBinary(const std::shared_ptr<BinaryTree>& t, OptimizeNode& node) override;
    TreePtr visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, OptimizeNode& node) override;
    // An event subscription lists names, never values.
    TreePtr visitSubscribeEvent(const std::shared_ptr<SubscribeEventTree>& t, OptimizeNode&) override { return t; }
    // Embedded code is target text whose references lowering resolves: it is left as written.
    TreePtr visitCodeExpression(const std::shared_ptr<CodeExpressionTree>& t, OptimizeNode&) override { return t; }
    TreePtr visitCodeStatement(const std::shared_ptr<CodeStatementTree>& t, OptimizeNode&) override { return t; }
    TreePtr visitCodeRef(const std::shared_ptr<CodeRefTree>& t, OptimizeNode&) override { return t; }

private:
    ExprPtr expression(const ExprPtr& e, OptimizeNode& node);
    // The literal that replaces `e` when it has a constant value; null otherwise.
    ExprPtr literalFor(const ExprPtr& e);
    // The branch that replaces an if statement whose condition is constant.
    StmtPtr keptBranch(const std::shared_ptr<IfTree>& t, const StmtPtr& branch);
    // The call inlined into the statements before the current one: the reference to its result local,
    // or null when its value is unused. Empty when the callee cannot be inlined.
    std::optional<ExprPtr> inlineCall(const std::shared_ptr<MethodInvokeTree>& call, bool valueUsed,
                                      OptimizeNode& node);
    std::shared_ptr<MethodTree> inlinableCallee(const std::shared_ptr<MethodInvokeTree>& call,
                                                const OptimizeNode& node) const;
    std::shared_ptr<VariableTree> local(const TypePtr& type, const ExprPtr& init, OptimizeNode& node, const Origin& at);
    void warn(const Tree& at, const std::string& key, FormatArgs args = {});
    std::shared_ptr<ClassSymbol> currentClass(const OptimizeNode& node) const;

    int32_t optimizeLevel_;
    std::shared_ptr<TreeApi> treeApi_;
    std::shared_ptr<NameMangler> mangler_;
    std::shared_ptr<SourceManager> sources_;
    std::shared_ptr<Messages> messages_;
    std::unique_ptr<MethodInvokeInline> inliner_;  // only from level 2
    ConstMethodInterpreter calls_;
    TreeMaker maker_;
    ConversionApplier conversions_;
};

}  // namespace voxc
