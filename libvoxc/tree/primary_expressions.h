#pragma once
// Expressions that bind tighter than any operator or cast: a printer puts one beside an operator, a cast or
// inlined code without parentheses.
#include "tree/tree.h"

namespace voxc {

inline bool isPrimaryExpression(const ExprPtr& e) {
    if (!e) return false;
    switch (e->getKind()) {
        case TreeKind::IDENTIFIER:
        case TreeKind::LITERAL:
        case TreeKind::FIELD_ACCESS:
        case TreeKind::METHOD_INVOKE:
        case TreeKind::ARRAY_ACCESS:
        case TreeKind::PARENS:
        case TreeKind::NEW_CLASS:
        case TreeKind::NEW_ARRAY: return true;
        default: return false;
    }
}

}  // namespace voxc
