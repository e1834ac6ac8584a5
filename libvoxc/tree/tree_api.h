#pragma once
// The handle that tree-evaluating visitors receive: the declaration tree of a symbol, found through
// the tree table's class index.
#include <memory>
#include <string>

#include "code/symbol.h"
#include "tree/tree_visitor.h"
#include "util/component.h"
#include "util/context.h"

namespace voxc {

// The declaration (class, variable, method, event handler or template parameter) whose symbol is the
// given one, first in search order.
class FindTreeBySymbol : public TreeSearcher<TreePtr, const Symbol*> {
 public:
  TreePtr find(const TreePtr& root, const Symbol* symbol);

  std::optional<TreePtr> visitClass(const std::shared_ptr<ClassTree>& t, const Symbol* s) override;
  std::optional<TreePtr> visitVariable(const std::shared_ptr<VariableTree>& t, const Symbol* s) override;
  std::optional<TreePtr> visitMethod(const std::shared_ptr<MethodTree>& t, const Symbol* s) override;
  std::optional<TreePtr> visitEvent(const std::shared_ptr<EventTree>& t, const Symbol* s) override;
};

class TreeApi : public Component {
 public:
  explicit TreeApi(const ContextPtr& context) : context_(context) {}
  static std::shared_ptr<TreeApi> instance(const ContextPtr& context);
  std::string getName() const override { return "TreeApi"; }

  // Empty for a package, for a symbol whose class has no tree, and when no declaration matches.
  TreePtr declarationOf(const SymbolPtr& symbol);

 private:
  std::weak_ptr<Context> context_;
  FindTreeBySymbol finder_;
};

}  // namespace voxc
