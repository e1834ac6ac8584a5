#pragma once
// Synthesised trees for the later phases. Every tree gets the given origin; trees made from symbols
// are bound to them and carry their types.
#include <memory>
#include <string>
#include <vector>

#include "code/symbol_table.h"
#include "tree/make_tree_by_type.h"
#include "util/context.h"

namespace voxc {

class NameMangler;

class TreeMaker {
public:
    explicit TreeMaker(const ContextPtr& context);

    std::shared_ptr<IdentifierTree> makeIdentifier(const SymbolPtr& symbol, const Origin& at);
    // "本对象", bound to the class's this-variable.
    std::shared_ptr<IdentifierTree> makeThis(const std::shared_ptr<ClassSymbol>& cls, const Origin& at);
    // target "." member; a class symbol as target becomes an identifier bound to the class.
    std::shared_ptr<FieldAccessTree> makeMemberSelect(const ExprPtr& target, const SymbolPtr& member, const Origin& at);
    std::shared_ptr<FieldAccessTree> makeMemberSelect(const std::shared_ptr<ClassSymbol>& target,
                                                      const SymbolPtr& member, const Origin& at);
    // A call of `method` on `target`, or a plain call without one.
    std::shared_ptr<MethodInvokeTree> makeInvoke(const ExprPtr& target, const std::shared_ptr<MethodSymbol>& method,
                                                 std::vector<ExprPtr> arguments, const Origin& at);
    std::shared_ptr<AssignTree> makeAssign(const ExprPtr& target, const ExprPtr& value, const Origin& at);
    std::shared_ptr<ReturnTree> makeReturn(const ExprPtr& expression, const Origin& at);
    std::shared_ptr<ExpressionStatementTree> makeExpressionStatement(const ExprPtr& expression, const Origin& at);
    std::shared_ptr<NewClassTree> makeNewClass(const TypePtr& type, const Origin& at);
    std::shared_ptr<LiteralTree> makeLiteral(bool value, const Origin& at);
    // Typed with the well-known class of the value's kind.
    std::shared_ptr<LiteralTree> makeLiteral(ConstValue value, const Origin& at);
    std::shared_ptr<CodeTextTree> makeCodeText(const std::string& text, const Origin& at);
    // A declaration with a new variable symbol owned by `owner` and named by the mangler.
    std::shared_ptr<VariableTree> makeVariable(const std::string& name, const TypePtr& type, const ExprPtr& init,
                                               uint64_t modifiers, const SymbolPtr& owner, const Origin& at);
    std::shared_ptr<MethodTree> makeMethod(const std::string& name, const TypePtr& returnType,
                                           std::vector<std::shared_ptr<VariableTree>> parameters, uint64_t modifiers,
                                           const SymbolPtr& owner, const Origin& at);
    ExprPtr makeType(const TypePtr& type, const Origin& at) { return types_.make(type, at); }

private:
    // A completed symbol of kind S declared by the maker, with its output name.
    template <class S>
    std::shared_ptr<S> declared(const std::string& name, TypePtr type, uint64_t modifiers, const SymbolPtr& owner,
                                const Origin& at);

    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SymbolTable> symbols_;
    std::shared_ptr<NameMangler> mangler_;
    MakeTreeByType types_;
};

}  // namespace voxc
