#include "backend/back_phases.h"

namespace voxc::phases {

// The trace, the optimiser's passes and the tree lowering are not built yet. The steps already make
// their hooks and ask for the entry class, so a platform sees the calling order of a whole build:
// reference hooks and entry class, then one lowering hook per run.

void analyzeOutput(const ContextPtr& context, PlatformStrategy* strategy) {
    auto hooks = strategy ? strategy->createReferenceAnalyzer(context) : std::make_unique<PlatformReferenceAnalyzer>();
    SymbolPtr entry = strategy ? strategy->findEntryClass(context) : nullptr;
    (void)hooks;
    (void)entry;
}

void optimizeUnits(const ContextPtr&, const std::vector<std::shared_ptr<CompilationUnitTree>>&) {}

void lowerClasses(const ContextPtr& context, PlatformStrategy* strategy) {
    auto hooks = strategy ? strategy->createLower(context) : std::make_unique<PlatformLower>();
    (void)hooks;
}

}  // namespace voxc::phases
