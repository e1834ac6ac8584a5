#pragma once
// What every IDE provider shares: the context, and the symbol a cursor path stands for. A provider
// answers from the compiled file the service hands it (ide/compiled_file.h) and returns its answer.
#include <memory>
#include <optional>

#include "ide/compiled_file.h"
#include "tree/tree.h"
#include "tree/tree_visitor.h"
#include "util/context.h"

namespace voxc {

// The symbol at the leaf of a cursor path, and the range of the name the leaf writes for it.
struct NamedSymbol {
    std::shared_ptr<Symbol> symbol;
    std::optional<Range> nameRange;  // none for a leaf that names nothing
};

class IDEProviderBase {
public:
    explicit IDEProviderBase(ContextPtr context) : context_(std::move(context)) {}
    virtual ~IDEProviderBase() = default;

    // The symbol the leaf of a cursor path stands for, or null.
    std::shared_ptr<Symbol> getSymbolFromTreePath(const TreePathPtr& path) const;
    // The same for a leaf that names something (an identifier, a member after a dot, or the name of a
    // class, variable, method or event), with the range of that name; any other leaf answers neither.
    NamedSymbol getNamedSymbolFromTreePath(const TreePathPtr& path) const;

protected:
    ContextPtr context_;
};

}  // namespace voxc
