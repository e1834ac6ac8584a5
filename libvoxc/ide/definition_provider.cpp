/*
 * Goes from the tree at the cursor to its symbol, and from the symbol's recorded origin to a file
 * and range.
 */
#include "ide/definition_provider.h"

#include "code/symbol.h"
#include "ide/cursor_lookups.h"
#include "util/source_manager.h"

namespace voxc {

DefinitionResult IDEDefinitionProvider::findDefinition(const CompiledFile& file, const CursorParams& params) const {
    DefinitionResult result;
    auto named = getNamedSymbolFromTreePath(FindTreePathAtCursor::search(file.unit, params));
    // The name's range goes back even when it names nothing known.
    if (named.nameRange) result.identifierRange = *named.nameRange;
    const auto& symbol = named.symbol;
    // A symbol without a source, or one whose source has no URI, leaves the location unset, but
    // the caller still gets the name's range.
    if (!symbol || symbol->origin.source == kNoSource) return result;
    Uri uri = SourceManager::instance(context_)->uriOf(symbol->origin.source);
    if (uri.toString().empty()) return result;
    result.location = {std::move(uri), symbol->origin.range};
    return result;
}

}  // namespace voxc
