#pragma once
// Walks up an inheritance chain, nearest first: a class and its super classes, or a class type and
// its super types. The enter phase never links a chain that loops, but classes compiled at different
// times may still meet in one, so a link met again ends the walk: each link is visited once.
#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "code/scope.h"
#include "code/symbol.h"
#include "code/type.h"

namespace voxc {

namespace detail {

// The links met so far; chains are short, so the first ones need no allocation.
class ChainLinks {
public:
    // False for a link met before.
    bool add(const void* link) {
        auto inlineEnd = inline_.begin() + std::min(count_, inline_.size());
        if (std::find(inline_.begin(), inlineEnd, link) != inlineEnd ||
            std::find(overflow_.begin(), overflow_.end(), link) != overflow_.end())
            return false;
        if (count_ < inline_.size()) inline_[count_] = link;
        else overflow_.push_back(link);
        ++count_;
        return true;
    }

private:
    std::array<const void*, 16> inline_{};
    std::vector<const void*> overflow_;
    size_t count_ = 0;
};

// Calls `visit` on `link`, then on each `next(link)`, until `visit` answers true (the link it
// stopped at is the answer), the chain ends or a link comes again (the answer is then empty).
template <class Link, class Next, class Visit>
Link walkChain(Link link, Next&& next, Visit&& visit) {
    ChainLinks met;
    for (; link && met.add(link.get()); link = next(link))
        if (visit(link)) return link;
    return nullptr;
}

}  // namespace detail

// The class, then each super class. `visit` takes the class and answers true to stop; the answer is
// the class the walk stopped at, or empty.
template <class Visit>
std::shared_ptr<ClassSymbol> walkSuperClasses(const std::shared_ptr<ClassSymbol>& cls, Visit&& visit) {
    return detail::walkChain(
        cls, [](const std::shared_ptr<ClassSymbol>& c) { return c->superClass; }, visit);
}

// The first non-empty answer of `find` for the class and its super classes, nearest first.
template <class Find>
auto findInSuperClasses(const std::shared_ptr<ClassSymbol>& cls, Find&& find) -> decltype(find(cls)) {
    decltype(find(cls)) found{};
    walkSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) { return bool(found = find(c)); });
    return found;
}

// Whether `cls` is `base` or has it among its super classes.
inline bool classExtends(const std::shared_ptr<ClassSymbol>& cls, const std::shared_ptr<ClassSymbol>& base) {
    return cls && base && walkSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) { return c == base; });
}

// The first common method (not a property reader or writer, not an event) of that name in the class or
// its super classes, nearest first.
inline std::shared_ptr<MethodSymbol> findCommonMethod(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name) {
    return findInSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) -> std::shared_ptr<MethodSymbol> {
        if (!c->members) return nullptr;
        for (auto& s : c->members->symbolsByName(name)) {
            auto m = symbolAs<MethodSymbol>(s);
            if (m && m->getKind() == SymbolKind::METHOD && m->methodKind == METHOD_COMMON) return m;
        }
        return nullptr;
    });
}

// The type, then the super type of each class type on the way; the walk ends at a type that is not
// a class type. `visit` answers true to stop; the answer is the type the walk stopped at, or empty.
template <class Visit>
TypePtr walkSuperTypes(const TypePtr& type, Visit&& visit) {
    auto next = [](const TypePtr& t) -> TypePtr {
        auto ct = typeAs<ClassType>(t);
        return ct ? ct->superType : nullptr;
    };
    return detail::walkChain(type, next, visit);
}

}  // namespace voxc
