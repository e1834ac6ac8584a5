#pragma once
// Rebuilds the local scopes in force at a tree: a method or event handler opens a scope of its
// parameters (its parent is the class's member scope), each enclosing block opens a scope holding the
// variables declared in it before the statement that leads to the tree.
#include <functional>
#include <memory>
#include <vector>

#include "code/scope.h"
#include "tree/tree.h"

namespace voxc {

class ScopeVisitor {
public:
    using Callback = std::function<void(const ScopePtr&)>;

    // Hands each scope to `callback`, innermost first, then each parent, and answers the innermost
    // scope (empty when `target` is not inside `unit`). Parents are held weakly; the visitor keeps the
    // scopes it built alive until the next call.
    ScopePtr scopeAt(const std::shared_ptr<CompilationUnitTree>& unit, const TreePtr& target,
                     const Callback& callback = {});

private:
    std::vector<ScopePtr> built_;
};

}  // namespace voxc
