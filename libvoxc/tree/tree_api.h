#pragma once
// The handle that tree-evaluating visitors receive: the declaration tree of a symbol, found through
// the tree table's class index.
#include <memory>
#include <string>

#include "code/symbol.h"
#include "tree/tree.h"
#include "util/component.h"
#include "util/context.h"

namespace voxc {

class TreeApi : public Component {
public:
    explicit TreeApi(const ContextPtr& context) : context_(context) {}
    static std::shared_ptr<TreeApi> instance(const ContextPtr& context);
    std::string getName() const override { return "TreeApi"; }

    // Empty for a package, for a symbol whose class has no tree, and when no declaration matches.
    TreePtr declarationOf(const SymbolPtr& symbol);

private:
    std::weak_ptr<Context> context_;
};

}  // namespace voxc
