#pragma once
// Evaluates an expression to a constant at compile time: literals, bound names, constant variables,
// operators folded as the optimiser folds them, assignments and returns into the context, casts to the
// number classes, and the built-in "已定义"/"未定义" that "编译条件" conditions ask about.
#include <memory>

#include "annotate/interpreter.h"
#include "tree/tree_visitor.h"
#include "util/name_table.h"

namespace voxc {

class ConstExpressionInterpreter : public ConstExpressionEvaluator,
                                   private TreeVisitor<ConstValue, InterpreterContext&> {
public:
    explicit ConstExpressionInterpreter(std::shared_ptr<NameTable> names) : names_(std::move(names)) {}
    ConstValue evaluate(const TreePtr& expression, InterpreterContext& context) override;

private:
    ConstValue visitLiteral(const std::shared_ptr<LiteralTree>& t, InterpreterContext&) override { return t->value; }
    ConstValue visitIdentifier(const std::shared_ptr<IdentifierTree>& t, InterpreterContext& c) override;
    ConstValue visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, InterpreterContext& c) override;
    ConstValue visitParens(const std::shared_ptr<ParensTree>& t, InterpreterContext& c) override;
    ConstValue visitUnary(const std::shared_ptr<UnaryTree>& t, InterpreterContext& c) override;
    ConstValue visitBinary(const std::shared_ptr<BinaryTree>& t, InterpreterContext& c) override;
    ConstValue visitAssign(const std::shared_ptr<AssignTree>& t, InterpreterContext& c) override;
    ConstValue visitTypeCast(const std::shared_ptr<TypeCastTree>& t, InterpreterContext& c) override;
    ConstValue visitReturn(const std::shared_ptr<ReturnTree>& t, InterpreterContext& c) override;
    ConstValue visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, InterpreterContext& c) override;

    std::shared_ptr<NameTable> names_;
    int depth_ = 0;
};

}  // namespace voxc
