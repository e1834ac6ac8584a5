/*
 * Decides whether a loop runs downwards, first from the literal in its step and then from what the
 * attributor knows.
 */
#include "backend/loop_direction.h"

#include "attr/attributor.h"

namespace voxc {

bool stepIsNegativeConstant(const ExprPtr& step) {
    auto sign = [](const ConstValue& v) {
        if (v.kind == ConstKind::INT || v.kind == ConstKind::LONG) return v.integer < 0 ? -1 : 1;
        if (v.kind == ConstKind::FLOAT || v.kind == ConstKind::DOUBLE) return v.real < 0 ? -1 : 1;
        return 1;
    };
    ExprPtr inner = step;
    int negations = 0;
    for (;;) {
        // Parentheses and unary operators are peeled off down to the literal: -(-2) has two
        // negations, which cancel, while -(2) has one and counts as negative.
        if (auto parens = treeAs<ParensTree>(inner)) inner = parens->expression;
        else if (auto unary = treeAs<UnaryTree>(inner)) {
            if (unary->op == int32_t(TokenKind::MINUS)) ++negations;
            inner = unary->operand;
        } else break;
    }
    auto literal = treeAs<LiteralTree>(inner);
    if (!literal) return false;
    return sign(literal->value) * (negations % 2 ? -1 : 1) < 0;
}

bool countsDown(const ForLoopTree& loop, const Attributor* attributor) {
    // Without an attributor, a step that holds no literal, such as a name, counts as upwards.
    return stepIsNegativeConstant(loop.step) || (attributor && attributor->countsDown(&loop));
}

}  // namespace voxc
