/*
 * Answers what would be renamed at the cursor, computes the edits of a rename, and serves smart
 * enter. A rename resolves the symbol, finds its declaration, then collects one edit for the
 * declared name and one for each location ReferenceVisitor finds, grouped by file. Nothing is
 * applied here; the edits are only returned.
 */
#include "ide/rename_provider.h"

#include "ide/cursor_lookups.h"
#include "ide/reference_provider.h"
#include "ide/smart_enter.h"
#include "tree/tree_api.h"
#include "util/source_manager.h"
#include "util/trace.h"

namespace voxc {

// Methods are split further by methodKind, and an event declaration maps to the same element kind
// whether it is held as an event symbol or as a method symbol. Anything without a counterpart
// gives UNDEFINED.
ElementKind renameKindOf(const Symbol& symbol) {
    switch (symbol.getKind()) {
        case SymbolKind::CLASS: return ElementKind::CLASS;
        case SymbolKind::VAR: return ElementKind::VARIABLE;
        case SymbolKind::EVENT: return ElementKind::EVENT_DECLARE;
        case SymbolKind::METHOD:
            switch (static_cast<const MethodSymbol&>(symbol).methodKind) {
                case METHOD_COMMON: return ElementKind::COMMON_METHOD;
                case METHOD_GETTER: return ElementKind::GETTER;
                case METHOD_SETTER: return ElementKind::SETTER;
                case METHOD_EVENT_DECL: return ElementKind::EVENT_DECLARE;
                default: return ElementKind::UNDEFINED;
            }
        default: return ElementKind::UNDEFINED;
    }
}

RenameSymbolInfo IDERenameProvider::prepareRename(const CompiledFile& file, const CursorParams& params) const {
    auto named = getNamedSymbolFromTreePath(FindTreePathAtCursor::search(file.unit, params));
    if (!named.symbol) return {};
    RenameSymbolInfo info;
    info.name = named.symbol->nameText();
    // A symbol found without a name range is still reported, with a default range.
    info.range = named.nameRange.value_or(Range{});
    info.kind = renameKindOf(*named.symbol);
    return info;
}

RenameResult IDERenameProvider::rename(const CompiledFile& file, const CursorParams& params,
                                       const std::string& newName) const {
    auto symbol = getSymbolFromTreePath(FindTreePathAtCursor::search(file.unit, params));
    if (!symbol) return {};
    TreePtr declaration = TreeApi::instance(context_)->declarationOf(symbol);
    // Without a declaration tree nothing is edited, not even the references.
    if (!declaration) return {};
    // Only these kinds pass, and the unchecked cast to AnnotatedTree below depends on it;
    // admitting another kind requires that its tree derive from that type.
    switch (declaration->getKind()) {
        case TreeKind::VARIABLE:
        case TreeKind::METHOD:
        case TreeKind::EVENT:
        case TreeKind::CLASS: break;
        default: return {};
    }
    RenameResult result;
    auto& fileEdits = result.projectEdit.fileEdits;
    // A member declared by its first assignment has that identifier as its name too: one place is
    // edited once, or the editor would apply two overlapping edits.
    auto add = [&](const Uri& uri, const Range& range) {
        auto& edits = fileEdits[uri];
        for (const auto& e : edits)
            if (e.range == range) return;
        edits.push_back({range, newName});
    };
    const auto& name = std::static_pointer_cast<AnnotatedTree>(declaration)->name;
    // The declaration is added separately because the reference walk does not visit declared
    // names. When it has no name or source, the references are still edited.
    if (name && declaration->source != kNoSource)
        add(SourceManager::instance(context_)->uriOf(declaration->source), name->range());
    for (auto& location : ReferenceVisitor::inProject(context_, symbol)) add(location.uri, location.range);
    return result;
}

SmartEnterResult IDERenameProvider::smartEnter(const CompiledFile& file, const CursorParams& params) const {
    auto found = FindSmartEnterAtCursor::search(context_, file.unit, params);
    // Moves the found value out of its holder; an empty search leaves a trace line and gives a
    // default result.
    if (found) return std::move(*found);
    traceLine(std::string(file.request) + ", SmartEnterInfo is nullptr");
    return {};
}

}  // namespace voxc
