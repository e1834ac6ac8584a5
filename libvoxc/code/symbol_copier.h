/*
 * Duplicates a single symbol without following what it refers to. copy() dispatches on the
 * symbol's kind; the matching visit method creates an object of that class, fills in the fields
 * particular to it, and passes it to base(), which fills the shared fields, maps the type and
 * returns the finished copy. A new visit method has to end in base() as well, or its result has no
 * name, owner or type.
 */
#pragma once
#include <functional>
#include <memory>

#include "code/scope.h"
#include "code/symbol.h"

namespace voxc {

// Field-by-field copies into new objects of the same class. Types pass through the caller's
// transformer (shared unchanged when it is empty); a class also gets a copy of its member list.
template <class... Args>
class SymbolCopier : public SymbolVisitor<SymbolPtr, Args...> {
public:
    using TypeMap = std::function<TypePtr(const TypePtr&, Args...)>;
    explicit SymbolCopier(TypeMap typeMap = {}) : typeMap_(std::move(typeMap)) {}

    SymbolPtr copy(const SymbolPtr& s, Args... args) { return this->visitSymbol(s, args...); }

    SymbolPtr visitPackage(const std::shared_ptr<PackageSymbol>& s, Args... args) override {
        return base(std::make_shared<PackageSymbol>(), *s, args...);
    }
    SymbolPtr visitClass(const std::shared_ptr<ClassSymbol>& s, Args... args) override {
        auto c = std::make_shared<ClassSymbol>();
        c->fullName = s->fullName;
        c->typeParameters = s->typeParameters;
        c->superClass = s->superClass;
        c->thisVariable = s->thisVariable;
        c->valueOutputRule = s->valueOutputRule;
        c->references = s->references;
        c->dependencies = s->dependencies;
        // The copy fills its own member scope, so adding to it later leaves the original's scope
        // alone, but the member symbols are the same objects in both. A class without a scope
        // gives a copy with an empty one.
        c->members->setOwner(c);
        if (s->members)
            for (auto& m : s->members->symbols()) c->members->add(m);
        return base(c, *s, args...);
    }
    SymbolPtr visitTypeVar(const std::shared_ptr<TypeVarSymbol>& s, Args... args) override {
        return base(std::make_shared<TypeVarSymbol>(), *s, args...);
    }
    SymbolPtr visitVar(const std::shared_ptr<VarSymbol>& s, Args... args) override {
        auto c = std::make_shared<VarSymbol>();
        c->isParameter = s->isParameter;
        c->hasDefaultValue = s->hasDefaultValue;
        c->references = s->references;
        // The constant is duplicated, not shared, so replacing the value in one variable's
        // ConstValue does not show in the other.
        if (s->constantValue) c->constantValue = std::make_shared<ConstValue>(*s->constantValue);
        return base(c, *s, args...);
    }
    SymbolPtr visitMethod(const std::shared_ptr<MethodSymbol>& s, Args... args) override {
        auto c = std::make_shared<MethodSymbol>();
        copyMethod(*c, *s);
        return base(c, *s, args...);
    }
    SymbolPtr visitEvent(const std::shared_ptr<EventSymbol>& s, Args... args) override {
        auto c = std::make_shared<EventSymbol>();
        copyMethod(*c, *s);
        c->eventDeclaration = s->eventDeclaration;
        c->classLevel = s->classLevel;
        c->eventSource = s->eventSource;
        c->capturedLocals = s->capturedLocals;
        return base(c, *s, args...);
    }

protected:
    SymbolPtr base(const SymbolPtr& c, const Symbol& s, Args... args) {
        c->name = s.name;
        c->flags = s.flags;
        c->owner = s.owner;
        // The map is called even when s.type is empty, so it must accept that. Without a map, a
        // copied class holds the original's type object, and classOf() on that type answers the
        // same class as before, not the copy.
        c->type = typeMap_ ? typeMap_(s.type, args...) : s.type;
        c->origin = s.origin;
        c->properties = s.properties;
        c->outputName = s.outputName;
        c->state = s.state;
        c->forceOutput = s.forceOutput;
        return c;
    }
    // Takes plain references so that visitEvent can use it for the method part of an event.
    static void copyMethod(MethodSymbol& c, const MethodSymbol& s) {
        c.methodKind = s.methodKind;
        c.parameters = s.parameters;
        c.references = s.references;
    }

private:
    TypeMap typeMap_;
};

}  // namespace voxc
