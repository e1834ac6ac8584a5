#include "tree/tree_api.h"

#include "tree/tree_table.h"

namespace voxc {

TreePtr FindTreeBySymbol::find(const TreePtr& root, const Symbol* symbol) {
  if (!root || !symbol) return nullptr;
  return visitTree(root, symbol).value_or(nullptr);
}

std::optional<TreePtr> FindTreeBySymbol::visitClass(const std::shared_ptr<ClassTree>& t, const Symbol* s) {
  if (t->symbol.get() == s) return t;
  for (auto& p : t->templateParameters)
    if (p.name && p.name->symbol.get() == s) return p.name;
  return searchChildren(*t, s);
}

std::optional<TreePtr> FindTreeBySymbol::visitVariable(const std::shared_ptr<VariableTree>& t, const Symbol* s) {
  if (t->symbol.get() == s) return t;
  return searchChildren(*t, s);
}

std::optional<TreePtr> FindTreeBySymbol::visitMethod(const std::shared_ptr<MethodTree>& t, const Symbol* s) {
  if (t->symbol.get() == s) return t;
  return searchChildren(*t, s);
}

std::optional<TreePtr> FindTreeBySymbol::visitEvent(const std::shared_ptr<EventTree>& t, const Symbol* s) {
  if (t->symbol.get() == s) return t;
  return searchChildren(*t, s);
}

std::shared_ptr<TreeApi> TreeApi::instance(const ContextPtr& context) { return Context::instance<TreeApi>(context); }

TreePtr TreeApi::declarationOf(const SymbolPtr& symbol) {
  auto context = context_.lock();
  if (!context || !symbol || symbol->getKind() == SymbolKind::PACKAGE) return nullptr;
  auto cls = symbol->enclosingClass();
  if (!cls || !cls->fullName) return nullptr;
  const TreeTable::ClassEntry* entry = TreeTable::instance(context)->findClass(cls->fullName->getString());
  if (!entry || !entry->cls) return nullptr;
  // The method that holds the symbol (or is it), searched first.
  SymbolPtr method;
  for (SymbolPtr s = symbol; s && s != cls; s = s->getOwner())
    if (s->getKind() == SymbolKind::METHOD || s->getKind() == SymbolKind::EVENT) method = s;
  if (method)
    for (auto& m : entry->cls->members)
      if (auto mt = std::dynamic_pointer_cast<MethodTree>(m); mt && mt->symbol == method)
        if (auto found = finder_.find(mt, symbol.get())) return found;
  return finder_.find(entry->cls, symbol.get());
}

}  // namespace voxc
