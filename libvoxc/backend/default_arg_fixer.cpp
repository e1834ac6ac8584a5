// GCC 12 follows the copier's child walk of every tree kind into each copied tree and warns about
// member offsets of kinds that walk never reaches for the tree at hand.
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "backend/default_arg_fixer.h"

#include "code/super_chain.h"

namespace voxc {
namespace {

// Reading it again gives the same object: names, the current object and fields reached through them.
bool readsWithoutEffects(const ExprPtr& e) {
    if (treeAs<IdentifierTree>(e)) return true;
    if (auto select = treeAs<FieldAccessTree>(e))
        return select->symbol && select->symbol->getKind() == SymbolKind::VAR && readsWithoutEffects(select->target);
    return false;
}

bool isClassOrSuper(const std::shared_ptr<ClassSymbol>& cls, const std::shared_ptr<ClassSymbol>& candidate) {
    return cls && candidate &&
           findInSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) -> std::shared_ptr<ClassSymbol> {
               return c == candidate ? c : nullptr;
           });
}

}  // namespace

ExprPtr DefaultArgFixer::fix(const ExprPtr& copy, DefaultArgNode& node) {
    ExprPtr out;
    if (copy) detail::storeChild(out, visitTree(copy, node));
    return out;
}

ExprPtr DefaultArgFixer::receiverCopy(const DefaultArgNode& node) const {
    if (!node.receiver || !readsWithoutEffects(node.receiver)) return nullptr;
    TreeCopier<int> copier(true);
    return copier.copy(node.receiver, 0);
}

TreePtr DefaultArgFixer::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, DefaultArgNode& node) {
    auto s = t->symbol;
    if (!s || (s->getKind() != SymbolKind::VAR && s->getKind() != SymbolKind::METHOD)) return t;
    auto owner = symbolAs<ClassSymbol>(s->getOwner());
    if (!isClassOrSuper(node.declaringClass, owner)) return t;
    Origin at{t->source, t->range()};
    if (s == owner->thisVariable) {
        // The declaring class's object is the one the call is made on.
        ExprPtr receiver = receiverCopy(node);
        return receiver ? receiver : ExprPtr(t);
    }
    if (s->hasFlag(FLAG_STATIC)) {
        auto select = maker_.makeMemberSelect(owner, s, at);
        select->type = t->type;
        return select;
    }
    // A constant field holds its value on every object, so the value serves wherever the call stands.
    if (auto v = symbolAs<VarSymbol>(s); v && v->hasFlag(FLAG_CONSTANT) && v->constantValue) {
        auto literal = maker_.makeLiteral(*v->constantValue, at);
        literal->type = t->type;
        return literal;
    }
    // Without a receiver the call stands in the declaring class (or below it), where the name means the
    // same member already.
    ExprPtr receiver = receiverCopy(node);
    if (!receiver) return t;
    auto select = maker_.makeMemberSelect(receiver, s, at);
    select->type = t->type;
    return select;
}

}  // namespace voxc
