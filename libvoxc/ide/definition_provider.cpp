#include "ide/definition_provider.h"

#include "code/symbol.h"
#include "ide/cursor_lookups.h"
#include "util/source_manager.h"

namespace voxc {

void IDEDefinitionProvider::findDefinition(const std::shared_ptr<CompilationUnitTree>& root, const CursorParams& params,
                                           DefinitionResult& result) {
    auto symbol = getSymbolFromTreePath(FindTreePathAtCursor::search(root, params), result.identifierRange);
    if (!symbol || symbol->origin.source == kNoSource) return;
    Uri uri = SourceManager::instance(context_)->uriOf(symbol->origin.source);
    if (uri.toString().empty()) return;
    result.location = {std::move(uri), symbol->origin.range};
}

}  // namespace voxc
