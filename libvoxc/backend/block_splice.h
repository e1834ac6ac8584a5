#pragma once
// How the rewriting passes rebuild a block: a statement may become several (a block result is spliced
// in), may ask for statements before itself (they come first), or may vanish (no gap is left).
#include <functional>
#include <utility>
#include <vector>

#include "tree/tree.h"

namespace voxc {

// `rewrite` gives the statement's replacement (null to remove it) and appends to `before` what must
// run ahead of it.
inline void rebuildBlock(
    BlockTree& block, const std::function<StmtPtr(const StmtPtr& statement, std::vector<StmtPtr>& before)>& rewrite) {
    std::vector<std::pair<size_t, std::vector<StmtPtr>>> insertions;
    for (size_t i = 0; i < block.statements.size(); ++i) {
        std::vector<StmtPtr> queued;
        StmtPtr result = rewrite(block.statements[i], queued);
        if (auto inner = treeAs<BlockTree>(result)) {
            // The queued statements prepare the statement that became this block, so they come first.
            block.statements[i] = nullptr;
            queued.insert(queued.end(), inner->statements.begin(), inner->statements.end());
        } else {
            block.statements[i] = result;
        }
        if (!queued.empty()) insertions.emplace_back(i, std::move(queued));
    }
    for (auto it = insertions.rbegin(); it != insertions.rend(); ++it)
        block.statements.insert(block.statements.begin() + long(it->first), it->second.begin(), it->second.end());
    std::erase(block.statements, nullptr);
}

}  // namespace voxc
