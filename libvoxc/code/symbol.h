#pragma once
// Symbols: the compiler's record of every declared thing. Owners are held weakly, so an owner never
// keeps itself alive through its members.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "code/const_value.h"
#include "code/flags.h"
#include "util/name.h"
#include "util/position.h"
#include "util/source_manager.h"

namespace voxc {

class Type;
using TypePtr = std::shared_ptr<Type>;
class Symbol;
using SymbolPtr = std::shared_ptr<Symbol>;
class MutableScope;
class ClassSymbol;
class TypeVarSymbol;
class VarSymbol;
class MethodSymbol;

enum class SymbolKind : int32_t { PACKAGE = 0, CLASS = 1, TYPE_VAR = 2, VAR = 3, METHOD = 4, EVENT = 5 };

// Completion states of a symbol.
enum SymbolState : int32_t {
    STATE_NOT_ENTERED = 0,
    STATE_ENTERING = 1,
    STATE_ENTERED = 2,
    STATE_COMPLETED = 3,
    STATE_ATTRIBUTING = 4,
    STATE_ATTRIBUTED = 5,
    STATE_TRACED = 6,
    STATE_LOWERED = 7,
};

enum MethodKind : int32_t { METHOD_COMMON = 0, METHOD_GETTER = 1, METHOD_SETTER = 2, METHOD_EVENT_DECL = 3 };

struct SymbolOrigin {
    SourceId source = kNoSource;
    Range range;
};

// Symbols a declaration refers to, in the order attribution met them. Held weakly: two methods that
// call each other must not keep each other alive.
class SymbolRefs {
public:
    void add(const SymbolPtr& symbol) { refs_.emplace_back(symbol); }
    // The referenced symbols still alive.
    std::vector<SymbolPtr> list() const {
        std::vector<SymbolPtr> out;
        for (auto& w : refs_)
            if (auto s = w.lock()) out.push_back(std::move(s));
        return out;
    }
    bool contains(const SymbolPtr& symbol) const {
        for (auto& w : refs_)
            if (w.lock() == symbol) return true;
        return false;
    }
    size_t size() const { return refs_.size(); }
    bool empty() const { return refs_.empty(); }
    void clear() { refs_.clear(); }

private:
    std::vector<std::weak_ptr<Symbol>> refs_;
};

class Symbol : public std::enable_shared_from_this<Symbol> {
public:
    virtual ~Symbol() = default;
    virtual SymbolKind getKind() const = 0;

    NamePtr name;
    uint64_t flags = 0;
    std::weak_ptr<Symbol> owner;
    TypePtr type;
    SymbolOrigin origin;
    // (annotation name, text); names are interned, so they compare by identity.
    std::vector<std::pair<NamePtr, std::string>> properties;
    std::string outputName;
    int32_t state = STATE_NOT_ENTERED;
    bool forceOutput = false;

    bool hasFlag(uint64_t flag) const { return (flags & flag) != 0; }
    SymbolPtr getOwner() const { return owner.lock(); }
    // A later entry of the same name replaces the earlier one.
    void setProperty(const NamePtr& key, std::string value);
    // The empty text when there is no such entry.
    const std::string& property(const NamePtr& key) const;
    bool hasProperty(const NamePtr& key) const;
    // The symbol itself when it is a class, else the nearest class among its owners.
    std::shared_ptr<ClassSymbol> enclosingClass() const;
    // The symbol's text name, empty when it has none.
    const std::string& nameText() const;
};

class PackageSymbol : public Symbol {
public:
    static constexpr SymbolKind kKind = SymbolKind::PACKAGE;
    SymbolKind getKind() const override { return kKind; }
};

class ClassSymbol : public Symbol {
public:
    static constexpr SymbolKind kKind = SymbolKind::CLASS;
    ClassSymbol();
    SymbolKind getKind() const override { return kKind; }

    NamePtr fullName;
    std::vector<std::shared_ptr<TypeVarSymbol>> typeParameters;
    std::shared_ptr<MutableScope> members;
    std::shared_ptr<ClassSymbol> superClass;
    std::shared_ptr<VarSymbol> thisVariable;
    std::string valueOutputRule;
    SymbolRefs references;
    // The classes this class's output needs, recorded by the output analysis (each once).
    std::vector<std::weak_ptr<ClassSymbol>> dependencies;

    bool isTemplate() const { return !typeParameters.empty(); }
    // Records `cls` among the dependencies unless it is there already; false when it was.
    bool addDependency(const std::shared_ptr<ClassSymbol>& cls) {
        if (dependsOn(cls)) return false;
        dependencies.emplace_back(cls);
        return true;
    }
    bool dependsOn(const std::shared_ptr<ClassSymbol>& cls) const {
        for (auto& d : dependencies)
            if (d.lock() == cls) return true;
        return false;
    }
};

class TypeVarSymbol : public Symbol {
public:
    static constexpr SymbolKind kKind = SymbolKind::TYPE_VAR;
    SymbolKind getKind() const override { return kKind; }
};

class VarSymbol : public Symbol {
public:
    static constexpr SymbolKind kKind = SymbolKind::VAR;
    SymbolKind getKind() const override { return kKind; }

    bool isParameter = false;
    bool hasDefaultValue = false;
    SymbolRefs references;
    // The literal's value when the variable is initialised with a literal; else empty.
    std::shared_ptr<ConstValue> constantValue;
};

class MethodSymbol : public Symbol {
public:
    static constexpr SymbolKind kKind = SymbolKind::METHOD;
    SymbolKind getKind() const override { return kKind; }

    int32_t methodKind = METHOD_COMMON;
    std::vector<std::shared_ptr<VarSymbol>> parameters;
    SymbolRefs references;
};

class EventSymbol : public MethodSymbol {
public:
    static constexpr SymbolKind kKind = SymbolKind::EVENT;
    SymbolKind getKind() const override { return kKind; }

    std::shared_ptr<MethodSymbol> eventDeclaration;
    bool classLevel = false;
    SymbolPtr eventSource;
    std::vector<std::shared_ptr<VarSymbol>> capturedLocals;
};

// The symbol as class T when its kind is T's; an event also counts as a method.
template <class T>
std::shared_ptr<T> symbolAs(const SymbolPtr& s) {
    if (!s) return nullptr;
    if constexpr (std::is_same_v<T, MethodSymbol>) {
        if (s->getKind() == SymbolKind::METHOD || s->getKind() == SymbolKind::EVENT)
            return std::static_pointer_cast<MethodSymbol>(s);
        return nullptr;
    } else {
        return s->getKind() == T::kKind ? std::static_pointer_cast<T>(s) : nullptr;
    }
}

// Dispatch on the symbol kind, one operation per kind in kind order.
template <class R, class... Args>
class SymbolVisitor {
public:
    virtual ~SymbolVisitor() = default;

    virtual R visitSymbol(const SymbolPtr& s, Args... args) {
        if (!s) return empty();
        switch (s->getKind()) {
            case SymbolKind::PACKAGE: return visitPackage(std::static_pointer_cast<PackageSymbol>(s), args...);
            case SymbolKind::CLASS: return visitClass(std::static_pointer_cast<ClassSymbol>(s), args...);
            case SymbolKind::TYPE_VAR: return visitTypeVar(std::static_pointer_cast<TypeVarSymbol>(s), args...);
            case SymbolKind::VAR: return visitVar(std::static_pointer_cast<VarSymbol>(s), args...);
            case SymbolKind::METHOD: return visitMethod(std::static_pointer_cast<MethodSymbol>(s), args...);
            case SymbolKind::EVENT: return visitEvent(std::static_pointer_cast<EventSymbol>(s), args...);
        }
        throw std::runtime_error("SymbolVisitor::visitSymbol(): Unknown symbol kind");
    }

    virtual R visitPackage(const std::shared_ptr<PackageSymbol>&, Args...) { return empty(); }
    virtual R visitClass(const std::shared_ptr<ClassSymbol>&, Args...) { return empty(); }
    virtual R visitTypeVar(const std::shared_ptr<TypeVarSymbol>&, Args...) { return empty(); }
    virtual R visitVar(const std::shared_ptr<VarSymbol>&, Args...) { return empty(); }
    virtual R visitMethod(const std::shared_ptr<MethodSymbol>&, Args...) { return empty(); }
    virtual R visitEvent(const std::shared_ptr<EventSymbol>&, Args...) { return empty(); }

protected:
    static R empty() {
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

// Equality of symbols across compilations: by names and owners rather than by object.
class SymbolComparator : public SymbolVisitor<bool, const SymbolPtr&> {
public:
    bool equals(const SymbolPtr& a, const SymbolPtr& b);
    bool visitSymbol(const SymbolPtr& a, const SymbolPtr& b) override { return equals(a, b); }

    bool visitPackage(const std::shared_ptr<PackageSymbol>& a, const SymbolPtr& b) override;
    bool visitClass(const std::shared_ptr<ClassSymbol>& a, const SymbolPtr& b) override;
    bool visitTypeVar(const std::shared_ptr<TypeVarSymbol>& a, const SymbolPtr& b) override;
    bool visitVar(const std::shared_ptr<VarSymbol>& a, const SymbolPtr& b) override;
    bool visitMethod(const std::shared_ptr<MethodSymbol>& a, const SymbolPtr& b) override;
    bool visitEvent(const std::shared_ptr<EventSymbol>& a, const SymbolPtr& b) override;

private:
    bool ownersEqual(const Symbol& a, const Symbol& b);
    // Pairs of methods whose comparison is under way; their parameters' owners count as equal.
    std::vector<std::pair<const Symbol*, const Symbol*>> pending_;
    // Pairs of template classes under comparison; their type parameters are matched by name.
    std::vector<std::pair<const Symbol*, const Symbol*>> pendingClasses_;
};

// A stable key per symbol ("_class_岚枢.基本.文本", "_var_岚枢.基本.文本.长度", …).
class SymbolStringifier : public SymbolVisitor<std::string> {
public:
    std::string key(const SymbolPtr& s) { return visitSymbol(s); }

    std::string visitPackage(const std::shared_ptr<PackageSymbol>& s) override;
    std::string visitClass(const std::shared_ptr<ClassSymbol>& s) override;
    std::string visitTypeVar(const std::shared_ptr<TypeVarSymbol>& s) override;
    std::string visitVar(const std::shared_ptr<VarSymbol>& s) override;
    std::string visitMethod(const std::shared_ptr<MethodSymbol>& s) override;
    std::string visitEvent(const std::shared_ptr<EventSymbol>& s) override;

private:
    static std::string ownerChain(const Symbol& s);
};

}  // namespace voxc
