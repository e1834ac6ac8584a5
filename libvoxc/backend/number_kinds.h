#pragma once
// How a target holds a value of a basic number type, for the generators that must spell out the
// language's integer arithmetic (32-bit 整数 and 64-bit 长整数 wrap, division truncates toward zero) where
// the target's own operators mean something else.
#include "code/symbol_table.h"
#include "code/type.h"
#include "tree/token_kind.h"
#include "tree/tree.h"

namespace voxc {

enum class NumberKind { NONE, INT, LONG, REAL };

// 整数 and 字节 compute as 32-bit integers, 长整数 as 64-bit ones, the floating types as doubles.
inline NumberKind numberKindOf(const TypePtr& type, const SymbolTable& symbols) {
    auto cls = classOf(type);
    if (!cls) return NumberKind::NONE;
    if (cls == symbols.intClass || cls == symbols.byteClass) return NumberKind::INT;
    if (cls == symbols.longClass) return NumberKind::LONG;
    if (cls == symbols.doubleClass || cls == symbols.floatClass) return NumberKind::REAL;
    return NumberKind::NONE;
}

// The operators whose integer result can leave its type's range: + − × and ÷ (the most negative value
// divided by −1).
inline bool mayOverflow(int32_t op) {
    auto kind = TokenKind(op);
    return kind == TokenKind::PLUS || kind == TokenKind::MINUS || kind == TokenKind::STAR || kind == TokenKind::SLASH;
}

// Whether an integer division or remainder needs the language's answer for a zero divisor (0), which
// the target's own operator does not give: a divisor that is not a literal other than zero.
inline bool divisorMayBeZero(int32_t op, const ExprPtr& divisor) {
    auto kind = TokenKind(op);
    if (kind != TokenKind::SLASH && kind != TokenKind::PERCENT) return false;
    auto literal = treeAs<LiteralTree>(divisor);
    return !literal || literal->value.integer == 0;
}

}  // namespace voxc
