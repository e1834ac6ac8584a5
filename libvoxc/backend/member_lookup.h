#pragma once
// Members lowering looks up by name on the class of a value, searching the class and then its super
// classes, nearest first.
#include <memory>

#include "code/scope.h"
#include "code/super_chain.h"
#include "code/symbol.h"

namespace voxc {

// The first member of that name that is a common method or a property reader.
inline std::shared_ptr<MethodSymbol> findReader(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name) {
    if (!cls) return nullptr;
    return findInSuperClasses(cls, [&](const std::shared_ptr<ClassSymbol>& c) -> std::shared_ptr<MethodSymbol> {
        if (!c->members) return nullptr;
        return symbolAs<MethodSymbol>(c->members->firstByName(name, [](const SymbolPtr& s) {
            auto m = symbolAs<MethodSymbol>(s);
            return m && s->getKind() == SymbolKind::METHOD &&
                   (m->methodKind == METHOD_COMMON || m->methodKind == METHOD_GETTER);
        }));
    });
}

}  // namespace voxc
