/*
 * Collects and finds symbols by a linear pass over one scope's list and, on request, its chain of
 * parents. Each step up locks the weak parent link, so a walk simply ends where a parent has been
 * destroyed. Nothing is sorted or deduplicated: insertion order decides which of several
 * same-named symbols comes first.
 */
#include "code/scope.h"

#include <algorithm>

namespace voxc {

namespace {
// Parents are held weakly and chains are short; the bound only guards against a scope made its own
// ancestor by mistake.
constexpr int kMaxDepth = 4096;
}  // namespace

void Scope::allSymbols(std::vector<SymbolPtr>& out, bool includeParents) const {
    out.insert(out.end(), symbols_.begin(), symbols_.end());
    if (!includeParents) return;
    int depth = 0;
    // The counter is raised before the test, so at most 4095 parents are visited.
    for (ScopePtr p = parent(); p && ++depth < kMaxDepth; p = p->parent())
        out.insert(out.end(), p->symbols_.begin(), p->symbols_.end());
}

void Scope::symbolsByName(std::vector<SymbolPtr>& out, const NamePtr& name, bool includeParents) const {
    auto pick = [&](const Scope& s) {
        for (auto& sym : s.symbols_)
            if (sym && sym->name == name) out.push_back(sym);
    };
    pick(*this);
    if (!includeParents) return;
    int depth = 0;
    for (ScopePtr p = parent(); p && ++depth < kMaxDepth; p = p->parent()) pick(*p);
}

SymbolPtr Scope::findByName(const NamePtr& name, bool includeParents) const {
    auto find = [&](const Scope& s) -> SymbolPtr {
        for (auto& sym : s.symbols_)
            if (sym && sym->name == name) return sym;
        return nullptr;
    };
    if (auto s = find(*this)) return s;
    if (!includeParents) return nullptr;
    int depth = 0;
    for (ScopePtr p = parent(); p && ++depth < kMaxDepth; p = p->parent())
        if (auto s = find(*p)) return s;
    return nullptr;
}

bool Scope::contains(const SymbolPtr& symbol) const {
    return std::find(symbols_.begin(), symbols_.end(), symbol) != symbols_.end();
}

bool MutableScope::remove(const SymbolPtr& symbol) {
    auto it = std::remove(symbols_.begin(), symbols_.end(), symbol);
    // Removing a from [a, b, a] packs b at the front and leaves `it` at index 1. Test before the
    // erase, which invalidates `it`.
    bool found = it != symbols_.end();
    symbols_.erase(it, symbols_.end());
    return found;
}

}  // namespace voxc
