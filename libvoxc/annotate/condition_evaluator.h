#pragma once
// The least constant-expression evaluator that "编译条件" needs: literals, bound names, parentheses,
// signs, "且"/"或" with short circuit, "=="/"!=", and the built-in "已定义"/"未定义". Everything else
// is not constant. The optimiser's interpreter takes its place once it exists.
#include <memory>

#include "annotate/interpreter.h"
#include "tree/tree_visitor.h"
#include "util/name_table.h"

namespace voxc {

class ConditionEvaluator : public ConstExpressionEvaluator, private TreeVisitor<ConstValue, InterpreterContext&> {
public:
    explicit ConditionEvaluator(std::shared_ptr<NameTable> names) : names_(std::move(names)) {}
    ConstValue evaluate(const TreePtr& expression, InterpreterContext& context) override;

private:
    ConstValue visitLiteral(const std::shared_ptr<LiteralTree>& t, InterpreterContext&) override { return t->value; }
    ConstValue visitIdentifier(const std::shared_ptr<IdentifierTree>& t, InterpreterContext& c) override;
    ConstValue visitParens(const std::shared_ptr<ParensTree>& t, InterpreterContext& c) override;
    ConstValue visitUnary(const std::shared_ptr<UnaryTree>& t, InterpreterContext& c) override;
    ConstValue visitBinary(const std::shared_ptr<BinaryTree>& t, InterpreterContext& c) override;
    ConstValue visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, InterpreterContext& c) override;

    std::shared_ptr<NameTable> names_;
    int depth_ = 0;
};

}  // namespace voxc
