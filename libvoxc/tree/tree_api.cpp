/*
 * Finds the tree that declares a symbol. TreeApi::declarationOf goes from the symbol to its
 * enclosing class, looks that class up by full name in the tree table, and has DeclarationSearch
 * go through the class tree until a node holds the same symbol. Symbols are matched by address,
 * not by name, so a tree can be found only once its symbol slots are filled.
 */
#include "tree/tree_api.h"

#include "tree/tree_table.h"
#include "tree/tree_visitor.h"

namespace voxc {

namespace {

// The declaration (class, variable, method, event handler or template parameter) whose symbol is the
// given one, first in search order.
class DeclarationSearch : public TreeSearcher<TreePtr, const Symbol*> {
public:
    TreePtr find(const TreePtr& root, const Symbol* symbol);

    std::optional<TreePtr> visitClass(const std::shared_ptr<ClassTree>& t, const Symbol* s) override;
    std::optional<TreePtr> visitVariable(const std::shared_ptr<VariableTree>& t, const Symbol* s) override;
    std::optional<TreePtr> visitMethod(const std::shared_ptr<MethodTree>& t, const Symbol* s) override;
    std::optional<TreePtr> visitEvent(const std::shared_ptr<EventTree>& t, const Symbol* s) override;
};

TreePtr DeclarationSearch::find(const TreePtr& root, const Symbol* symbol) {
    // A null symbol has to stop here: it would otherwise match the first declaration whose symbol
    // slot is still empty.
    if (!root || !symbol) return nullptr;
    return visitTree(root, symbol).value_or(nullptr);
}

std::optional<TreePtr> DeclarationSearch::visitClass(const std::shared_ptr<ClassTree>& t, const Symbol* s) {
    if (t->symbol.get() == s) return t;
    // A template parameter has no declaration tree of its own, so the identifier that names it is
    // the answer.
    for (auto& p : t->templateParameters)
        if (p.name && p.name->symbol.get() == s) return p.name;
    return searchChildren(*t, s);
}

std::optional<TreePtr> DeclarationSearch::visitVariable(const std::shared_ptr<VariableTree>& t, const Symbol* s) {
    if (t->symbol.get() == s) return t;
    return searchChildren(*t, s);
}

std::optional<TreePtr> DeclarationSearch::visitMethod(const std::shared_ptr<MethodTree>& t, const Symbol* s) {
    if (t->symbol.get() == s) return t;
    return searchChildren(*t, s);
}

std::optional<TreePtr> DeclarationSearch::visitEvent(const std::shared_ptr<EventTree>& t, const Symbol* s) {
    if (t->symbol.get() == s) return t;
    return searchChildren(*t, s);
}

}  // namespace

std::shared_ptr<TreeApi> TreeApi::instance(const ContextPtr& context) { return Context::instance<TreeApi>(context); }

TreePtr TreeApi::declarationOf(const SymbolPtr& symbol) {
    auto context = context_.lock();
    if (!context || !symbol || symbol->getKind() == SymbolKind::PACKAGE) return nullptr;
    auto cls = symbol->enclosingClass();
    if (!cls || !cls->fullName) return nullptr;
    const TreeTable::ClassEntry* entry = TreeTable::instance(context)->findClass(cls->fullName->getString());
    if (!entry || !entry->cls) return nullptr;
    DeclarationSearch finder;
    // The method that holds the symbol (or is it), searched first.
    SymbolPtr method;
    // `method` is overwritten on the way up the owners, so the outermost method or event below the
    // class wins.
    for (SymbolPtr s = symbol; s && s != cls; s = s->getOwner())
        if (s->getKind() == SymbolKind::METHOD || s->getKind() == SymbolKind::EVENT) method = s;
    // Only direct members are compared. EventTree derives from MethodTree, so event handlers pass
    // the cast too.
    if (method)
        for (auto& m : entry->cls->members)
            if (auto mt = std::dynamic_pointer_cast<MethodTree>(m); mt && mt->symbol == method)
                if (auto found = finder.find(mt, symbol.get())) return found;
    // Reached for fields, for the class itself and whenever the search in the method found
    // nothing.
    return finder.find(entry->cls, symbol.get());
}

}  // namespace voxc
