#pragma once
// Finds the value of a constant expression without evaluating code: a literal, or the name of a
// variable declared "常量" whose initializer leads to a literal.
#include <functional>
#include <memory>
#include <vector>

#include "code/const_value.h"
#include "code/symbol.h"
#include "tree/tree_visitor.h"

namespace voxc {

// The declaration tree of a symbol, or empty.
using DeclarationFinder = std::function<TreePtr(const SymbolPtr&)>;
// The symbol a name that attribution has not resolved yet denotes, seen from a class; or empty.
using NameResolver = std::function<SymbolPtr(const ExprPtr&, const std::shared_ptr<ClassSymbol>& scope)>;

class ConstantResolver : private TreeVisitor<ConstValue, int> {
public:
    explicit ConstantResolver(DeclarationFinder findDeclaration = {}, NameResolver denote = {})
        : find_(std::move(findDeclaration)), denote_(std::move(denote)) {}
    void setDeclarationFinder(DeclarationFinder finder) { find_ = std::move(finder); }
    void setNameResolver(NameResolver denote) { denote_ = std::move(denote); }

    // The value, or a value of kind none. Never reports. Names without a symbol are looked up from
    // `scope` through the name resolver, when there is one.
    ConstValue resolve(const TreePtr& expression, const std::shared_ptr<ClassSymbol>& scope = nullptr);
    // The value of a constant variable: its recorded value, else its initializer's.
    ConstValue resolveVariable(const std::shared_ptr<VarSymbol>& variable);

private:
    ConstValue visitLiteral(const std::shared_ptr<LiteralTree>& t, int) override { return t->value; }
    ConstValue visitIdentifier(const std::shared_ptr<IdentifierTree>& t, int) override;
    ConstValue visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, int) override;
    ConstValue ofSymbol(const SymbolPtr& s);
    SymbolPtr denoted(const ExprPtr& name, const SymbolPtr& own);

    DeclarationFinder find_;
    NameResolver denote_;
    std::vector<std::shared_ptr<ClassSymbol>> scopes_;
    // Variables whose initializers are being followed: a constant that leads back to itself has no value.
    std::vector<const Symbol*> following_;
};

}  // namespace voxc
