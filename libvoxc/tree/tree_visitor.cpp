/*
 * Resets what attribution stored in one tree node, so that a copy can be attributed afresh.
 * TreeCopier calls it on a new node, whose slots still share the original's symbols, unless it was
 * asked to keep them.
 */
#include "tree/tree_visitor.h"

namespace voxc::detail {

// Works on the given node alone; the copier reaches the children by visiting them. The casts rely
// on the kind matching the class of the node. A kind that gains an attribution slot needs a case
// here, or its copies keep the old value.
void clearAttribution(Tree& tree) {
    tree.type = nullptr;
    switch (tree.getKind()) {
        case TreeKind::COMPILATION_UNIT: {
            auto& t = static_cast<CompilationUnitTree&>(tree);
            t.packageSymbol = nullptr;
            break;
        }
        case TreeKind::IDENTIFIER: static_cast<IdentifierTree&>(tree).symbol = nullptr; break;
        case TreeKind::VARIABLE: {
            auto& t = static_cast<VariableTree&>(tree);
            t.symbol = nullptr;
            t.constValue = nullptr;
            t.conversion = nullptr;
            break;
        }
        case TreeKind::METHOD:
        case TreeKind::EVENT: static_cast<MethodTree&>(tree).symbol = nullptr; break;
        case TreeKind::CLASS: static_cast<ClassTree&>(tree).symbol = nullptr; break;
        case TreeKind::FIELD_ACCESS: static_cast<FieldAccessTree&>(tree).symbol = nullptr; break;
        case TreeKind::METHOD_INVOKE: {
            auto& t = static_cast<MethodInvokeTree&>(tree);
            t.method = nullptr;
            t.conversions = nullptr;
            break;
        }
        case TreeKind::ARRAY_ACCESS: static_cast<ArrayAccessTree&>(tree).accessMethod = nullptr; break;
        case TreeKind::RETURN: static_cast<ReturnTree&>(tree).conversion = nullptr; break;
        case TreeKind::ASSIGN: static_cast<AssignTree&>(tree).record = nullptr; break;
        case TreeKind::BINARY: static_cast<BinaryTree&>(tree).operatorMethod = nullptr; break;
        default: break;
    }
}

}  // namespace voxc::detail
