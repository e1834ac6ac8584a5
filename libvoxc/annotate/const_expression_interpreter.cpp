/*
 * Evaluates constant expressions together with assignments and returns, which leave their effects
 * in the InterpreterContext: an assignment binds a name that later lookups see, and a return
 * stores the result and sets a flag. evaluate() is the entry and also the recursion step of the
 * visit methods. An empty ConstValue stands for "not constant" and travels upwards, except where a
 * short circuit has already decided the answer. Binary operators beyond that are left to
 * foldBinary.
 */
#include "annotate/const_expression_interpreter.h"

#include <cmath>
#include <limits>

#include "annotate/const_folding.h"
#include "code/flags.h"
#include "code/symbol.h"
#include "tree/token_kind.h"

namespace voxc {

namespace {
// Parsed expressions are already bounded in depth; this only keeps hand-made trees from overflowing.
constexpr int kMaxDepth = 1000;

ConstValue ofConstantVariable(const SymbolPtr& symbol) {
    auto var = symbolAs<VarSymbol>(symbol);
    // A constant whose value has not been set yet reads as not constant.
    if (!var || !var->hasFlag(FLAG_CONSTANT) || !var->constantValue) return {};
    return *var->constantValue;
}

// A floating value read as a whole number of `Int`: truncated toward zero, held at the type's limits,
// and zero for NaN (a plain cast of such values is undefined).
template <class Int>
Int truncated(double v) {
    if (std::isnan(v)) return 0;
    if (v <= double(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    // The test must include equality: the largest int64_t rounds up to 2^63 as a double, and
    // casting that value would overflow. For int32_t, 3e9 gives 2147483647 and -2.7 gives -2.
    if (v >= double(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    return Int(v);
}

bool isReal(const ConstValue& v) { return v.kind == ConstKind::FLOAT || v.kind == ConstKind::DOUBLE; }
bool isWhole(const ConstValue& v) {
    return v.kind == ConstKind::INT || v.kind == ConstKind::LONG || v.kind == ConstKind::CHAR;
}
}  // namespace

ConstValue ConstExpressionInterpreter::evaluate(const TreePtr& expression, InterpreterContext& context) {
    // At the depth limit the subtree counts as not constant instead of recursing further.
    if (!expression || depth_ >= kMaxDepth) return {};
    ++depth_;
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{depth_};
    return visitTree(expression, context);
}

ConstValue ConstExpressionInterpreter::visitIdentifier(const std::shared_ptr<IdentifierTree>& t,
                                                       InterpreterContext& c) {
    auto it = c.variables.find(t->name);
    // A binding wins over the constant variable the symbol denotes, even when the bound value is
    // itself empty.
    return it != c.variables.end() ? it->second : ofConstantVariable(t->symbol);
}

ConstValue ConstExpressionInterpreter::visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t,
                                                        InterpreterContext&) {
    // The access's own symbol comes first, then its member's. The context's bindings play no part
    // here.
    return ofConstantVariable(t->symbol ? t->symbol : t->member ? t->member->symbol : nullptr);
}

ConstValue ConstExpressionInterpreter::visitParens(const std::shared_ptr<ParensTree>& t, InterpreterContext& c) {
    return evaluate(t->expression, c);
}

ConstValue ConstExpressionInterpreter::visitUnary(const std::shared_ptr<UnaryTree>& t, InterpreterContext& c) {
    ConstValue v = evaluate(t->operand, c);
    if (t->op != int32_t(TokenKind::MINUS)) return v;
    switch (v.kind) {
        // The unsigned detour makes the smallest INT or LONG wrap to itself instead of
        // overflowing. A CHAR, boolean or text has no negative and gives an empty value.
        case ConstKind::INT: return ConstValue::ofInt(int32_t(-uint32_t(v.integer)));
        case ConstKind::LONG: return ConstValue::ofLong(int64_t(-uint64_t(v.integer)));
        case ConstKind::FLOAT:
        case ConstKind::DOUBLE: v.real = -v.real; return v;
        default: return {};
    }
}

ConstValue ConstExpressionInterpreter::visitBinary(const std::shared_ptr<BinaryTree>& t, InterpreterContext& c) {
    auto op = TokenKind(t->op);
    ConstValue left = evaluate(t->left, c);
    // These two tests come before the right side is evaluated, so a deciding left side also keeps
    // assignments on the right from taking effect.
    if (op == TokenKind::AND && left.isBool() && !left.asBool()) return ConstValue::ofBool(false);
    if (op == TokenKind::OR && left.isBool() && left.asBool()) return ConstValue::ofBool(true);
    // An empty left side stops here, again without running the right side.
    if (left.isNone()) return {};
    return foldBinary(t->op, left, evaluate(t->right, c));
}

ConstValue ConstExpressionInterpreter::visitAssign(const std::shared_ptr<AssignTree>& t, InterpreterContext& c) {
    auto target = treeAs<IdentifierTree>(t->target);
    // The target is checked before the value is evaluated, so a target that is not a plain name
    // causes no side effects.
    if (!target) return {};
    ConstValue value = evaluate(t->value, c);
    // An empty value binds nothing, and any earlier binding of the name stays.
    if (value.isNone()) return {};
    c.bind(target->name, value);
    return value;
}

ConstValue ConstExpressionInterpreter::visitTypeCast(const std::shared_ptr<TypeCastTree>& t, InterpreterContext& c) {
    auto target = treeAs<IdentifierTree>(t->targetType);
    if (!target) return {};
    ConstValue v = evaluate(t->expression, c);
    // Only numbers and characters can be cast; text and booleans give an empty value.
    if (!isReal(v) && !isWhole(v)) return {};
    const NamePtr& name = target->name;
    // The two sources narrow differently: a real is held at the limits, while a LONG keeps its low
    // 32 bits, so 4294967297 becomes 1.
    if (name == names_->typeInt)
        return ConstValue::ofInt(isReal(v) ? truncated<int32_t>(v.real) : int32_t(uint32_t(v.integer)));
    if (name == names_->typeLong) return ConstValue::ofLong(isReal(v) ? truncated<int64_t>(v.real) : v.integer);
    double real = isReal(v) ? v.real : double(v.integer);
    if (name == names_->typeFloat) return ConstValue::ofFloat(float(real));
    if (name == names_->typeDouble) return ConstValue::ofDouble(real);
    // A target type other than these four is not constant.
    return {};
}

ConstValue ConstExpressionInterpreter::visitReturn(const std::shared_ptr<ReturnTree>& t, InterpreterContext& c) {
    ConstValue value = evaluate(t->expression, c);
    // `result` and `returned` change together, so a set flag goes with a usable result. A return
    // whose value is not constant leaves both as they were.
    if (!value.isNone()) {
        c.result = value;
        c.returned = true;
    }
    return value;
}

ConstValue ConstExpressionInterpreter::visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t,
                                                         InterpreterContext& c) {
    auto callee = treeAs<IdentifierTree>(t->callee);
    if (!callee || (callee->name != names_->defined && callee->name != names_->undefinedName)) return {};
    bool wantBound = callee->name == names_->defined;
    for (auto& arg : t->arguments) {
        NamePtr name;
        if (auto id = treeAs<IdentifierTree>(arg)) name = id->name;
        else if (auto lit = treeAs<LiteralTree>(arg); lit && lit->value.isText())
            name = names_->intern(lit->value.text);
        // Boundness is asked of the context by name, so an identifier's symbol does not count,
        // even if it denotes a constant variable. One mismatch decides the whole call.
        if (!name || c.isBound(name) != wantBound) return ConstValue::ofBool(false);
    }
    return ConstValue::ofBool(true);
}

}  // namespace voxc
