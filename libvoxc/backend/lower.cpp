#include "backend/lower.h"

#include "backend/tree_lower.h"
#include "tree/tree_table.h"

namespace voxc {

std::shared_ptr<Lower> Lower::instance(const ContextPtr& context) { return Context::instance<Lower>(context); }

void Lower::lowerClasses(PlatformStrategy* strategy) {
    auto context = context_.lock();
    if (!context) return;
    TreeLower lower(context, strategy ? strategy->createLower(context) : nullptr);
    // Copied: lowering may lower further classes (template instances) out of turn.
    auto classes = TreeTable::instance(context)->classes();
    for (const auto& entry : classes)
        if (entry.cls && entry.cls->symbol && entry.cls->symbol->forceOutput) lower.lowerClass(entry.cls);
}

}  // namespace voxc
