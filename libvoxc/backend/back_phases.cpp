/*
 * Hands each back-end phase to the object that does the work, so a caller needs only the context
 * and a strategy.
 */
#include "backend/back_phases.h"

#include "backend/lower.h"
#include "backend/optimizer.h"
#include "backend/output_analysis.h"

namespace voxc::phases {

void analyzeOutput(const ContextPtr& context, PlatformStrategy* strategy) {
    auto hooks = strategy ? strategy->createReferenceAnalyzer(context) : nullptr;
    SymbolPtr entry = strategy ? strategy->findEntryClass(context) : nullptr;
    // The analyzer lives only for this statement, so its findings must be kept elsewhere.
    SymbolReferenceAnalyzer(context, std::move(hooks)).analyze(entry);
}

void optimizeClasses(const ContextPtr& context) { Optimizer::instance(context)->optimizeClasses(); }

void lowerClasses(const ContextPtr& context, PlatformStrategy* strategy) {
    Lower::instance(context)->lowerClasses(strategy);
}

}  // namespace voxc::phases
