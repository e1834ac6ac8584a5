#pragma once
// The phases between attribution and output, in the order a build runs them: the output analysis, the
// optimiser (when asked for) and lowering. Each takes its platform hooks from the strategy; without a
// strategy the base hooks stand in and the analysis has no entry.
#include <memory>
#include <vector>

#include "enter/platform_strategy.h"
#include "tree/tree.h"
#include "util/context.h"

namespace voxc::phases {

// Marks what the output needs, tracing from the classes marked for output and the platform's entry.
void analyzeOutput(const ContextPtr& context, PlatformStrategy* strategy);

// Optimises the class trees marked for output, as far as the options' optimisation level asks.
void optimizeClasses(const ContextPtr& context);

// Lowers the class trees marked for output into the shapes the code generators print.
void lowerClasses(const ContextPtr& context, PlatformStrategy* strategy);

}  // namespace voxc::phases
