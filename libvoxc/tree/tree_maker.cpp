/*
 * Builds syntax nodes from symbols and types instead of from source text, with their symbol and
 * type slots filled where the maker knows them. The larger makers are put together from the
 * smaller: makeInvoke uses makeMemberSelect, which uses makeIdentifier, where a symbol's name and
 * type enter the tree. makeVariable and makeMethod also create the symbol, through `declared`, and
 * tie it to its tree. The caller's Origin is passed on to each node and symbol made.
 */
#include "tree/tree_maker.h"

#include "code/name_mangler.h"
#include "util/name_table.h"

namespace voxc {

// `types_` is built from `names_`, so the class must declare `names_` before it: members are
// initialized in declaration order.
TreeMaker::TreeMaker(const ContextPtr& context)
    : names_(NameTable::instance(context)), symbols_(SymbolTable::instance(context)),
      mangler_(NameMangler::instance(context)), types_(names_) {}

std::shared_ptr<IdentifierTree> TreeMaker::makeIdentifier(const SymbolPtr& symbol, const Origin& at) {
    auto id = placed<IdentifierTree>(at);
    // A missing symbol, or one without a name, still gives a usable identifier, named by the name
    // table's error name; without a symbol its type stays empty.
    id->name = symbol && symbol->name ? symbol->name : names_->error;
    id->symbol = symbol;
    if (symbol) id->type = symbol->type;
    return id;
}

std::shared_ptr<IdentifierTree> TreeMaker::makeThis(const std::shared_ptr<ClassSymbol>& cls, const Origin& at) {
    auto id = makeIdentifier(cls ? cls->thisVariable : nullptr, at);
    // Set after makeIdentifier, which would leave the error name when there is no class or no
    // `thisVariable`. The type likewise comes from the class, not from the variable.
    id->name = names_->thisName;
    if (cls) id->type = cls->type;
    return id;
}

std::shared_ptr<FieldAccessTree> TreeMaker::makeMemberSelect(const ExprPtr& target, const SymbolPtr& member,
                                                             const Origin& at) {
    auto fa = placed<FieldAccessTree>(at);
    fa->target = target;
    // The member is recorded twice, in its own identifier and in the access node's symbol slot,
    // and both nodes take the member's type.
    fa->member = makeIdentifier(member, at);
    fa->symbol = member;
    if (member) fa->type = member->type;
    return fa;
}

std::shared_ptr<FieldAccessTree> TreeMaker::makeMemberSelect(const std::shared_ptr<ClassSymbol>& target,
                                                             const SymbolPtr& member, const Origin& at) {
    // The class's own identifier serves as the target, for a member selected through the class
    // instead of an instance.
    return makeMemberSelect(makeIdentifier(target, at), member, at);
}

std::shared_ptr<MethodInvokeTree> TreeMaker::makeInvoke(const ExprPtr& target,
                                                        const std::shared_ptr<MethodSymbol>& method,
                                                        std::vector<ExprPtr> arguments, const Origin& at) {
    auto call = placed<MethodInvokeTree>(at);
    // Without a target the callee is the bare method name.
    if (target) call->callee = makeMemberSelect(target, method, at);
    else call->callee = makeIdentifier(method, at);
    call->arguments = std::move(arguments);
    call->method = method;
    // A method symbol's type is its return type, as makeMethod sets it, so it is also the type of
    // the call.
    if (method) call->type = method->type;
    return call;
}

std::shared_ptr<AssignTree> TreeMaker::makeAssign(const ExprPtr& target, const ExprPtr& value, const Origin& at) {
    auto a = placed<AssignTree>(at);
    a->target = target;
    a->value = value;
    // An assignment yields no value, hence void; its `record` stays empty.
    a->type = symbols_->voidType();
    return a;
}

std::shared_ptr<ReturnTree> TreeMaker::makeReturn(const ExprPtr& expression, const Origin& at) {
    auto r = placed<ReturnTree>(at);
    r->expression = expression;
    return r;
}

std::shared_ptr<ExpressionStatementTree> TreeMaker::makeExpressionStatement(const ExprPtr& expression,
                                                                            const Origin& at) {
    auto s = placed<ExpressionStatementTree>(at);
    s->expression = expression;
    return s;
}

std::shared_ptr<NewClassTree> TreeMaker::makeNewClass(const TypePtr& type, const Origin& at) {
    auto n = placed<NewClassTree>(at);
    // The type goes in twice: as a tree that spells it and as the type of the expression. The
    // argument list starts empty.
    n->classType = types_.make(type, at);
    n->type = type;
    return n;
}

std::shared_ptr<LiteralTree> TreeMaker::makeLiteral(bool value, const Origin& at) {
    return makeLiteral(ConstValue::ofBool(value), at);
}

std::shared_ptr<LiteralTree> TreeMaker::makeLiteral(ConstValue value, const Origin& at) {
    auto l = placed<LiteralTree>(at);
    // The kind must be read before the next line moves the value away.
    l->type = symbols_->literalType(value.kind);
    l->value = std::move(value);
    return l;
}

std::shared_ptr<CodeTextTree> TreeMaker::makeCodeText(const std::string& text, const Origin& at) {
    auto c = placed<CodeTextTree>(at);
    c->text = text;
    return c;
}

// Creates the symbol behind a made declaration. It points to its owner, but nothing here adds it
// to the owner's members.
template <class S>
std::shared_ptr<S> TreeMaker::declared(const std::string& name, TypePtr type, uint64_t modifiers,
                                       const SymbolPtr& owner, const Origin& at) {
    auto symbol = std::make_shared<S>();
    symbol->name = names_->intern(name);
    symbol->type = std::move(type);
    symbol->flags = modifiers;
    symbol->owner = owner;
    symbol->origin = {at.source, at.range};
    symbol->state = STATE_COMPLETED;
    // The mangler is called last, when the symbol already has its name, type, flags and owner.
    symbol->outputName = mangler_->mangle(symbol);
    return symbol;
}

std::shared_ptr<VariableTree> TreeMaker::makeVariable(const std::string& name, const TypePtr& type, const ExprPtr& init,
                                                      uint64_t modifiers, const SymbolPtr& owner, const Origin& at) {
    auto var = declared<VarSymbol>(name, type, modifiers, owner, at);
    auto t = placed<VariableTree>(at);
    t->name = makeIdentifier(var, at);
    // Without a type, both the tree's type slot and the symbol's type stay empty.
    t->varType = type ? types_.make(type, at) : nullptr;
    t->init = init;
    t->modifiers = modifiers;
    t->symbol = var;
    return t;
}

std::shared_ptr<MethodTree> TreeMaker::makeMethod(const std::string& name, const TypePtr& returnType,
                                                  std::vector<std::shared_ptr<VariableTree>> parameters,
                                                  uint64_t modifiers, const SymbolPtr& owner, const Origin& at) {
    // With no return type the symbol's type is void, while the tree's `returnType` below stays
    // null.
    auto m =
        declared<MethodSymbol>(name, returnType ? returnType : TypePtr(symbols_->voidType()), modifiers, owner, at);
    auto t = placed<MethodTree>(at);
    t->name = makeIdentifier(m, at);
    t->returnType = returnType ? types_.make(returnType, at) : nullptr;
    t->modifiers = modifiers;
    // Parameters are made before the method exists, so their owner is set to it only here. One
    // without a VarSymbol stays in the tree but is not listed in the method symbol's parameters.
    for (auto& p : parameters) {
        p->isParameter = true;
        if (auto v = symbolAs<VarSymbol>(p->symbol)) {
            v->isParameter = true;
            v->owner = m;
            m->parameters.push_back(v);
        }
    }
    t->parameters = std::move(parameters);
    // The body starts as an empty block, not null, so callers can append statements to it
    // directly.
    t->body = placed<BlockTree>(at);
    t->symbol = m;
    return t;
}

}  // namespace voxc
