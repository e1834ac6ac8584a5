/*
 * Works out the value of a condition by walking its tree: evaluate() dispatches on the node, and
 * the visit methods call it again for their operands, so one depth counter covers the nesting. An
 * empty ConstValue means "not constant" and is handed upwards without a report. Names are looked
 * up in the context's variables alone, and the context is never written to.
 */
#include "annotate/condition_evaluator.h"

#include <optional>

#include "tree/token_kind.h"

namespace voxc {

namespace {
// Parsed expressions are already bounded in depth; this only keeps hand-made trees from overflowing.
constexpr int kMaxDepth = 1000;

bool isNumber(const ConstValue& v) {
    using K = ConstKind;
    // CHAR counts as a number, so a character compares with an INT through `integer`.
    return v.kind == K::INT || v.kind == K::LONG || v.kind == K::FLOAT || v.kind == K::DOUBLE || v.kind == K::CHAR;
}
bool isReal(const ConstValue& v) { return v.kind == ConstKind::FLOAT || v.kind == ConstKind::DOUBLE; }

// Equality of two constants as "==" compares them; empty when they cannot be compared.
std::optional<bool> sameValue(const ConstValue& a, const ConstValue& b) {
    if (a.isText() && b.isText()) return a.text == b.text;
    if (a.isBool() && b.isBool()) return a.integer == b.integer;
    if (isNumber(a) && isNumber(b)) {
        // One real operand moves the comparison to double, so INT 1 equals DOUBLE 1.0. Two whole
        // numbers stay integers, which keeps large LONG values exact.
        if (isReal(a) || isReal(b)) {
            double x = isReal(a) ? a.real : double(a.integer), y = isReal(b) ? b.real : double(b.integer);
            return x == y;
        }
        return a.integer == b.integer;
    }
    return std::nullopt;
}
}  // namespace

ConstValue ConditionEvaluator::evaluate(const TreePtr& expression, InterpreterContext& context) {
    if (!expression || depth_ >= kMaxDepth) return {};
    ++depth_;
    // The destructor lowers the depth again even when a visit throws.
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{depth_};
    return visitTree(expression, context);
}

ConstValue ConditionEvaluator::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, InterpreterContext& c) {
    auto it = c.variables.find(t->name);
    return it == c.variables.end() ? ConstValue() : it->second;
}

ConstValue ConditionEvaluator::visitParens(const std::shared_ptr<ParensTree>& t, InterpreterContext& c) {
    return evaluate(t->expression, c);
}

ConstValue ConditionEvaluator::visitUnary(const std::shared_ptr<UnaryTree>& t, InterpreterContext& c) {
    ConstValue v = evaluate(t->operand, c);
    if (t->op != int32_t(TokenKind::MINUS)) return v;
    switch (v.kind) {
        // Negating as unsigned avoids signed overflow: -2147483648 wraps to itself.
        case ConstKind::INT: return ConstValue::ofInt(int32_t(-uint32_t(v.integer)));
        case ConstKind::LONG: return ConstValue::ofLong(int64_t(-uint64_t(v.integer)));
        case ConstKind::FLOAT:
        case ConstKind::DOUBLE: v.real = -v.real; return v;
        default: return {};
    }
}

ConstValue ConditionEvaluator::visitBinary(const std::shared_ptr<BinaryTree>& t, InterpreterContext& c) {
    auto op = TokenKind(t->op);
    ConstValue left = evaluate(t->left, c);
    if (op == TokenKind::AND || op == TokenKind::OR) {
        // The left side must be boolean, but once it decides, the right side is not evaluated:
        // false AND an unbound name is false, not empty.
        if (!left.isBool()) return {};
        if (op == TokenKind::AND && !left.asBool()) return ConstValue::ofBool(false);
        if (op == TokenKind::OR && left.asBool()) return ConstValue::ofBool(true);
        ConstValue right = evaluate(t->right, c);
        return right.isBool() ? right : ConstValue();
    }
    if (op == TokenKind::EQEQ || op == TokenKind::NE) {
        auto same = sameValue(left, evaluate(t->right, c));
        // If either side is not constant, NE is empty too, rather than true.
        if (!same) return {};
        return ConstValue::ofBool(op == TokenKind::EQEQ ? *same : !*same);
    }
    return {};
}

ConstValue ConditionEvaluator::visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, InterpreterContext& c) {
    auto callee = treeAs<IdentifierTree>(t->callee);
    if (!callee || (callee->name != names_->defined && callee->name != names_->undefinedName)) return {};
    bool wantBound = callee->name == names_->defined;
    // The first argument that fails ends the loop: `defined` on A and B needs both bound,
    // `undefinedName` needs neither. With no arguments the answer is true.
    for (auto& arg : t->arguments) {
        NamePtr name;
        if (auto id = treeAs<IdentifierTree>(arg)) name = id->name;
        else if (auto lit = treeAs<LiteralTree>(arg); lit && lit->value.isText())
            name = names_->intern(lit->value.text);
        // An argument that is neither an identifier nor a text literal gives false for both
        // built-ins.
        if (!name || c.isBound(name) != wantBound) return ConstValue::ofBool(false);
    }
    return ConstValue::ofBool(true);
}

}  // namespace voxc
