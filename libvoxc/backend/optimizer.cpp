/*
 * Hands the classes due for output to a single TreeOptimizer that lives only for the call; when
 * the weakly held context is already gone, nothing is optimised.
 */
#include "backend/optimizer.h"

#include "backend/tree_optimizer.h"
#include "tree/tree_table.h"

namespace voxc {

std::shared_ptr<Optimizer> Optimizer::instance(const ContextPtr& context) {
    return Context::instance<Optimizer>(context);
}

void Optimizer::optimizeClasses() {
    auto context = context_.lock();
    if (!context) return;
    TreeOptimizer optimizer(context);
    for (const auto& entry : TreeTable::instance(context)->classes())
        if (entry.cls && entry.cls->symbol && entry.cls->symbol->forceOutput) optimizer.optimizeClass(entry.cls);
}

}  // namespace voxc
