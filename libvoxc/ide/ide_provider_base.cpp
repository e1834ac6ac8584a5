/*
 * Turns the tree leaf under a cursor into the symbol it stands for and, for leaves that name
 * something, the range of that name. getNamedSymbolFromTreePath works out the range and leaves the
 * symbol to getSymbolFromTreePath, so the two agree on the symbol of a leaf they both accept. A
 * null symbol is an ordinary answer that callers must expect.
 */
#include "ide/ide_provider_base.h"

#include "util/trace.h"

namespace voxc {

std::shared_ptr<Symbol> IDEProviderBase::getSymbolFromTreePath(const TreePathPtr& path) const {
    if (!path || !path->leaf()) {
        traceLine("IDEProviderBase::getSymbolFromTreePath, path or leaf is nullptr");
        return nullptr;
    }
    const TreePtr& leaf = path->leaf();
    switch (leaf->getKind()) {
        case TreeKind::IDENTIFIER: return std::static_pointer_cast<IdentifierTree>(leaf)->symbol;
        case TreeKind::FIELD_ACCESS: return std::static_pointer_cast<FieldAccessTree>(leaf)->symbol;
        case TreeKind::CLASS: return std::static_pointer_cast<ClassTree>(leaf)->symbol;
        case TreeKind::VARIABLE: return std::static_pointer_cast<VariableTree>(leaf)->symbol;
        case TreeKind::METHOD:
        case TreeKind::EVENT: return std::static_pointer_cast<MethodTree>(leaf)->symbol;
        case TreeKind::METHOD_INVOKE: return std::static_pointer_cast<MethodInvokeTree>(leaf)->method;
        // An annotation holds its symbol on its name expression, which is either a plain
        // identifier or a dotted access.
        case TreeKind::ANNOTATION: {
            const ExprPtr& name = std::static_pointer_cast<AnnotationTree>(leaf)->name;
            if (auto id = treeAs<IdentifierTree>(name)) return id->symbol;
            if (auto access = treeAs<FieldAccessTree>(name)) return access->symbol;
            return nullptr;
        }
        default: return nullptr;
    }
}

NamedSymbol IDEProviderBase::getNamedSymbolFromTreePath(const TreePathPtr& path) const {
    // Calls the plain lookup so that the missing path is traced; the symbol that comes back is
    // null.
    if (!path || !path->leaf()) return {getSymbolFromTreePath(path), std::nullopt};
    const TreePtr& leaf = path->leaf();
    auto nameRange = [](const std::shared_ptr<IdentifierTree>& name, const Tree& whole) {
        return name ? name->range() : whole.range();
    };
    Range range;
    switch (leaf->getKind()) {
        case TreeKind::IDENTIFIER: range = leaf->range(); break;
        case TreeKind::FIELD_ACCESS:
            range = nameRange(std::static_pointer_cast<FieldAccessTree>(leaf)->member, *leaf);
            break;
        case TreeKind::VARIABLE:
        case TreeKind::METHOD:
        case TreeKind::CLASS: range = nameRange(std::static_pointer_cast<AnnotatedTree>(leaf)->name, *leaf); break;
        case TreeKind::EVENT: {
            auto event = std::static_pointer_cast<EventTree>(leaf);
            Range name = nameRange(event->name, *event);
            // With a target starting at column 4 and a name ending at column 15, the range runs
            // from 4 to 15; without a target it starts where the name does.
            range = {event->target ? event->target->start : name.start, name.end};
            break;
        }
        // Method calls and annotations end here with neither symbol nor range, although
        // getSymbolFromTreePath resolves both.
        default: return {};
    }
    return {getSymbolFromTreePath(path), range};
}

}  // namespace voxc
