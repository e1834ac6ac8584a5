/*
 * Follows a name to the constant behind it without running code: resolve visits the expression, a
 * name becomes a symbol, and resolveVariable returns the symbol's recorded value or goes back into
 * resolve with its initializer. The stacks scopes_ and following_ grow and shrink with that
 * recursion. A variable that is not constant, or that leads back to itself, yields none.
 */
#include "annotate/const_resolver.h"

#include <algorithm>


namespace voxc {

namespace {
// Pushes for the lifetime of the guard.
template <class T>
struct Pushed {
    std::vector<T>& list;
    Pushed(std::vector<T>& l, T value) : list(l) { list.push_back(std::move(value)); }
    ~Pushed() { list.pop_back(); }
};
}  // namespace

ConstValue ConstantResolver::resolve(const TreePtr& expression, const std::shared_ptr<ClassSymbol>& scope) {
    Pushed<std::shared_ptr<ClassSymbol>> guard(scopes_, scope);
    return visitTree(expression, 0);
}

SymbolPtr ConstantResolver::denoted(const ExprPtr& name, const SymbolPtr& own) {
    if (own || !denote_) return own;
    return denote_(name, scopes_.empty() ? nullptr : scopes_.back());
}

ConstValue ConstantResolver::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, int) {
    return ofSymbol(denoted(t, t->symbol));
}

ConstValue ConstantResolver::visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, int) {
    return ofSymbol(denoted(t, t->symbol ? t->symbol : t->member ? t->member->symbol : nullptr));
}

ConstValue ConstantResolver::ofSymbol(const SymbolPtr& s) {
    auto var = symbolAs<VarSymbol>(s);
    return var ? resolveVariable(var) : ConstValue();
}

ConstValue ConstantResolver::resolveVariable(const std::shared_ptr<VarSymbol>& var) {
    if (!var || !var->hasFlag(FLAG_CONSTANT)) return {};
    if (var->constantValue) return *var->constantValue;
    // With A = B and B = A, resolving A reaches A again while it is still in following_, which
    // ends the chain.
    if (!find_ || std::find(following_.begin(), following_.end(), var.get()) != following_.end()) return {};
    auto decl = treeAs<VariableTree>(find_(var));
    if (!decl || !decl->init) return {};
    Pushed<const Symbol*> following(following_, var.get());
    // Names in the initializer are looked up from the declaring class, not from the class that
    // asked.
    return resolve(decl->init, var->enclosingClass());
}

}  // namespace voxc
