// GCC 12 follows the copier's child walk of every tree kind into each inlined copy and warns about
// member offsets of kinds that walk never reaches for the tree at hand.
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "backend/array_type_copier.h"

namespace voxc {

TreePtr ArrayTypeTreeCopier::visitArrayType(const std::shared_ptr<ArrayTypeTree>& t, void* p) {
    auto c = std::static_pointer_cast<ArrayTypeTree>(copyNode(t, p));
    if (!c->size) {
        const Tree& at = c->elementType ? static_cast<const Tree&>(*c->elementType) : *t;
        c->size = maker_.makeLiteral(ConstValue::ofInt(0), {at.source, at.range()});
    }
    return c;
}

}  // namespace voxc
