#pragma once
// Scopes: ordered symbol lists (duplicates allowed) with a weakly held parent. Class members and the
// locals of a block live in them.
#include <memory>
#include <vector>

#include "code/symbol.h"

namespace voxc {

class Scope;
using ScopePtr = std::shared_ptr<Scope>;

class Scope {
public:
    explicit Scope(std::weak_ptr<Scope> parent = {}) : parent_(std::move(parent)) {}
    virtual ~Scope() = default;

    // This scope's symbols in order, then, when asked, each parent's in turn, innermost first.
    virtual void allSymbols(std::vector<SymbolPtr>& out, bool includeParents) const;
    virtual void symbolsByName(std::vector<SymbolPtr>& out, const NamePtr& name, bool includeParents) const;
    // The first symbol of that name here, else in the parents innermost first.
    virtual SymbolPtr findByName(const NamePtr& name, bool includeParents) const;
    // Whether this very object is in this scope (parents are not searched).
    virtual bool contains(const SymbolPtr& symbol) const;
    virtual bool isEmpty() const { return symbols_.empty(); }

    std::vector<SymbolPtr> allSymbols(bool includeParents = false) const {
        std::vector<SymbolPtr> out;
        allSymbols(out, includeParents);
        return out;
    }
    std::vector<SymbolPtr> symbolsByName(const NamePtr& name, bool includeParents = false) const {
        std::vector<SymbolPtr> out;
        symbolsByName(out, name, includeParents);
        return out;
    }
    // The first symbol of that name here (parents are not searched) that `accept` takes, else null;
    // for lookups on every name of a body, which need no list of the candidates.
    template <class Accept>
    SymbolPtr firstByName(const NamePtr& name, Accept&& accept) const {
        for (const auto& sym : symbols_)
            if (sym && sym->name == name && accept(sym)) return sym;
        return nullptr;
    }
    const std::vector<SymbolPtr>& symbols() const { return symbols_; }
    ScopePtr parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<Scope> parent) { parent_ = std::move(parent); }

protected:
    std::vector<SymbolPtr> symbols_;
    std::weak_ptr<Scope> parent_;
};

class MutableScope : public Scope {
public:
    explicit MutableScope(std::weak_ptr<Scope> parent = {}, std::weak_ptr<Symbol> owner = {})
        : Scope(std::move(parent)), owner_(std::move(owner)) {}

    void add(const SymbolPtr& symbol) { symbols_.push_back(symbol); }
    // Drops every occurrence of that object; answers whether there was one.
    bool remove(const SymbolPtr& symbol);
    SymbolPtr owner() const { return owner_.lock(); }
    void setOwner(std::weak_ptr<Symbol> owner) { owner_ = std::move(owner); }

private:
    std::weak_ptr<Symbol> owner_;
};
using MutableScopePtr = std::shared_ptr<MutableScope>;

}  // namespace voxc
