/*
 * Finds what a name refers to by searching scopes, a class with its super classes, the default
 * base class and the global classes, with accepts deciding which symbols count. resolveName and
 * resolveMember pick the searches, their order and their filters from the use of the name, and
 * turn an empty result into a message key. The list of global classes is empty until
 * collectGlobalClasses runs and does not follow later changes of the symbol table, so that call
 * has to come before lookups that depend on it.
 */
#include "attr/resolver.h"

#include "code/super_chain.h"
#include "code/symbol_table.h"

namespace voxc {

bool Resolver::accepts(const SymbolPtr& s, Filter f) {
    if (!s) return false;
    SymbolKind k = s->getKind();
    // Answers -1 for a symbol that is no method, so the cast is made only on methods and the
    // accessor filters can test any symbol.
    auto methodKind = [&]() -> int32_t {
        return k == SymbolKind::METHOD ? std::static_pointer_cast<MethodSymbol>(s)->methodKind : -1;
    };
    switch (f) {
        case Filter::VARIABLE: return k == SymbolKind::VAR;
        case Filter::METHOD: return k == SymbolKind::METHOD;
        case Filter::COMMON_METHOD: return methodKind() == METHOD_COMMON;
        case Filter::READER: return methodKind() == METHOD_GETTER;
        case Filter::WRITER: return methodKind() == METHOD_SETTER;
        case Filter::VARIABLE_OR_READER: return k == SymbolKind::VAR || methodKind() == METHOD_GETTER;
        case Filter::VARIABLE_OR_WRITER: return k == SymbolKind::VAR || methodKind() == METHOD_SETTER;
        // An event declaration is either a method of that kind or a common method that carries the
        // virtual event flag.
        case Filter::EVENT_DECL:
            return methodKind() == METHOD_EVENT_DECL ||
                   (methodKind() == METHOD_COMMON && s->hasFlag(FLAG_VIRTUAL_EVENT));
        case Filter::ANY: return true;
    }
    return false;
}

Resolver::Resolver(const ContextPtr& context) : symbols_(SymbolTable::instance(context)) {}

std::shared_ptr<Resolver> Resolver::instance(const ContextPtr& context) { return Context::instance<Resolver>(context); }

void Resolver::collectGlobalClasses() {
    // Clearing first lets the call be repeated without listing a class twice.
    globalClasses_.clear();
    for (auto& c : symbols_->allClasses())
        if (c->hasFlag(FLAG_GLOBAL_CLASS)) globalClasses_.push_back(c);
}

// An inner variable hides an outer one of the same name. Symbols of other kinds are skipped, and a
// null scope finds nothing.
SymbolPtr Resolver::findLocal(const NamePtr& name, ScopePtr scope) const {
    auto isVariable = [](const SymbolPtr& s) { return s->getKind() == SymbolKind::VAR; };
    for (; scope; scope = scope->parent())
        if (auto sym = scope->firstByName(name, isVariable)) return sym;
    return nullptr;
}

// The filter runs inside the search, so a nearer member it refuses does not end it: with READER, a
// variable of that name in the class is passed over for a getter in a super class.
SymbolPtr Resolver::findMember(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name, Filter filter) const {
    return findInSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) -> SymbolPtr {
        if (!c->members) return nullptr;
        return c->members->firstByName(name, [&](const SymbolPtr& s) { return accepts(s, filter); });
    });
}

SymbolPtr Resolver::findInClass(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name, Filter filter) const {
    if (auto s = findMember(cls, name, filter)) return s;
    auto base = symbols_->defaultBaseClass();
    // The default base class is searched only after the class's own chain has failed, and not a
    // second time when it is the class itself.
    if (base && base != cls) return findMember(base, name, filter);
    return nullptr;
}

SymbolPtr Resolver::findGlobal(const NamePtr& name, Filter filter) const {
    for (auto& c : globalClasses_) {
        if (!c->members) continue;
        // The first match wins; a name found in several global classes is not treated as
        // ambiguous.
        if (auto s = c->members->firstByName(name, [&](const SymbolPtr& s) { return accepts(s, filter); })) return s;
    }
    return nullptr;
}

SymbolPtr Resolver::findVisible(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name, Filter first,
                                Filter accessor, const std::shared_ptr<ClassSymbol>& from) const {
    SymbolPtr found = findInClass(cls, name, first);
    // A member that is not hidden, or that belongs to the class the code is written in, is the
    // answer as it stands.
    if (!found || !found->hasFlag(FLAG_HIDDEN) || symbolAs<ClassSymbol>(found->getOwner()) == from) return found;
    // For example, reading a hidden variable from another class looks for a getter of that name;
    // had the hidden symbol been the getter, it would look for a variable.
    SymbolPtr other = found->getKind() == SymbolKind::VAR ? findInClass(cls, name, accessor)
                                                          : findInClass(cls, name, Filter::VARIABLE);
    // With no counterpart the hidden member itself is answered, so this lookup does not fail
    // because of the flag.
    return other ? other : found;
}

Resolver::Resolution Resolver::resolveName(const NamePtr& name, Use use, const std::shared_ptr<ClassSymbol>& cls,
                                           ScopePtr scope, bool withClasses) const {
    auto member = [](SymbolPtr s) { return Resolution{std::move(s), Found::MEMBER}; };
    // A callee returns within this block, so a local variable or a class of the same name does not
    // affect a call.
    if (use == Use::CALLEE) {
        if (auto m = findInClass(cls, name, Filter::METHOD)) return member(m);
        if (auto m = findGlobal(name, Filter::COMMON_METHOD)) return member(m);
        return {nullptr, Found::NOTHING, "attr.symbol.method.not-found"};
    }
    if (auto local = findLocal(name, std::move(scope))) return {local, Found::LOCAL};
    if (auto v = findInClass(cls, name, Filter::VARIABLE)) return member(v);
    if (auto a = findInClass(cls, name, use == Use::ASSIGN_TARGET ? Filter::WRITER : Filter::READER)) return member(a);
    if (use == Use::CODE_MEMBER)
        if (auto m = findInClass(cls, name, Filter::METHOD)) return member(m);
    // Only variables of global classes are found by a bare name here; their accessors are not.
    if (auto g = findGlobal(name, Filter::VARIABLE)) return member(g);
    if (!withClasses) return {nullptr, Found::NOTHING, "attr.symbol.any.not-found"};
    auto& classes = symbols_->findClasses(name);
    if (classes.size() == 1) return {classes[0], Found::CLASS};
    // Ambiguity ends the lookup even for an annotation argument, so the search for any member
    // below is reached only when no class has the name.
    if (classes.size() > 1) return {nullptr, Found::NOTHING, "enter.class.name.ambiguous"};
    if (use == Use::ANNOTATION_ARGUMENT)
        if (auto any = findMember(cls, name, Filter::ANY)) return {any, Found::ANY_MEMBER};
    return {nullptr, Found::NOTHING, "attr.symbol.any.not-found"};
}

Resolver::Resolution Resolver::resolveMember(const std::shared_ptr<ClassSymbol>& target, const NamePtr& name, Use use,
                                             const std::shared_ptr<ClassSymbol>& from) const {
    SymbolPtr found;
    const char* failure = nullptr;
    switch (use) {
        case Use::CALLEE:
            found = findInClass(target, name, Filter::METHOD);
            failure = "attr.symbol.method.not-found";
            break;
        case Use::ASSIGN_TARGET:
            found = findVisible(target, name, Filter::VARIABLE_OR_WRITER, Filter::WRITER, from);
            failure = "attr.symbol.var-setter.not-found";
            break;
        case Use::CODE_MEMBER:
            // Embedded code bypasses findVisible, so a hidden member is not exchanged for its
            // counterpart.
            found = findInClass(target, name, Filter::ANY);
            failure = "attr.code-ref.unknown.member";
            break;
        case Use::VALUE:
        case Use::ANNOTATION_ARGUMENT:
            found = findVisible(target, name, Filter::VARIABLE_OR_READER, Filter::READER, from);
            failure = "attr.symbol.var-getter.not-found";
            break;
    }
    if (found) return {found, Found::MEMBER};
    return {nullptr, Found::NOTHING, failure};
}

std::shared_ptr<PackageSymbol> Resolver::findPackage(const std::string& fullName) const {
    // Compares text and not interned names, so the caller can pass any string; the cost is a pass
    // over the packages.
    for (auto& [name, pkg] : symbols_->packages())
        if (name && name->getString() == fullName) return pkg;
    return nullptr;
}

bool Resolver::dottedText(const ExprPtr& e, std::string& out) {
    if (auto id = treeAs<IdentifierTree>(e)) {
        if (!id->name) return false;
        out = id->name->getString();
        return true;
    }
    if (auto fa = treeAs<FieldAccessTree>(e)) {
        // The member is checked before the recursion, and the text is first written at the
        // leftmost identifier, so a false answer leaves out unchanged. For a.b.c it grows from "a"
        // to "a.b" to "a.b.c".
        if (!fa->member || !fa->member->name || !dottedText(fa->target, out)) return false;
        out += "." + fa->member->name->getString();
        return true;
    }
    return false;
}

}  // namespace voxc
