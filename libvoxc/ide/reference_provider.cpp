/*
 * Finds the uses of a symbol by walking every compiled unit and comparing the symbols its
 * identifiers and member accesses carry. The provider resolves the cursor to a symbol, and the
 * visitor gathers the locations.
 */
#include "ide/reference_provider.h"

#include "ide/cursor_lookups.h"
#include "tree/tree_table.h"

namespace voxc {

bool ReferenceVisitor::refersToTarget(const SymbolPtr& symbol) {
    if (!symbol) return false;
    if (symbol == target_) return true;
    // Most identifiers name something else: the name and kind settle those before the full comparison.
    if (symbol->name != target_->name || symbol->getKind() != target_->getKind()) return false;
    return comparator_.equals(symbol, target_);
}

void ReferenceVisitor::add(const Tree& name) {
    // A tree without a source has no URI to report.
    if (name.source == kNoSource) return;
    locations_.push_back({sources_->uriOf(name.source), name.range()});
}

void ReferenceVisitor::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, int) {
    if (refersToTarget(t->symbol)) add(*t);
}

void ReferenceVisitor::visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, int p) {
    // The receiver is walked first, so in a.b a match on a is listed before one on b.
    walkChildren(*t, p);
    if (t->member && refersToTarget(t->symbol)) add(*t->member);
}

std::vector<Location> ReferenceVisitor::inProject(const ContextPtr& context, const SymbolPtr& target) {
    ReferenceVisitor visitor(target, SourceManager::instance(context));
    // refersToTarget dereferences the target, so a null one must not start the walk.
    if (target)
        for (const auto& entry : TreeTable::instance(context)->units()) visitor.visitTree(entry.unit, 0);
    return std::move(visitor.locations());
}

ReferenceResult IDEReferenceProvider::findReferences(const CompiledFile& file, const CursorParams& params) const {
    ReferenceResult result;
    auto named = getNamedSymbolFromTreePath(FindTreePathAtCursor::search(file.unit, params));
    // Set even when no symbol was resolved, so a result can carry a range and no locations.
    if (named.nameRange) result.identifierRange = *named.nameRange;
    if (named.symbol) result.locations = ReferenceVisitor::inProject(context_, named.symbol);
    return result;
}

}  // namespace voxc
