#include "backend/back_phases.h"

#include "backend/lower.h"
#include "backend/output_analysis.h"

namespace voxc::phases {

void analyzeOutput(const ContextPtr& context, PlatformStrategy* strategy) {
    auto hooks = strategy ? strategy->createReferenceAnalyzer(context) : nullptr;
    SymbolPtr entry = strategy ? strategy->findEntryClass(context) : nullptr;
    SymbolReferenceAnalyzer(context, std::move(hooks)).analyze(entry);
}

// The optimiser's passes are not built yet.
void optimizeUnits(const ContextPtr&, const std::vector<std::shared_ptr<CompilationUnitTree>>&) {}

void lowerClasses(const ContextPtr& context, PlatformStrategy* strategy) { Lower::instance(context)->lowerClasses(strategy); }

}  // namespace voxc::phases
