#pragma once
// Members lowering looks up by name on the class of a value, searching the class and then its super
// classes, nearest first.
#include <memory>

#include "code/scope.h"
#include "code/super_chain.h"
#include "code/symbol.h"
#include "code/type.h"
#include "util/name_table.h"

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

// The methods a for-each over an object calls: "取遍历器" on the object, then "还有下一个" and "下一个" on
// the iterator it answers. All empty when the class lacks one of them.
struct IteratorMethods {
    std::shared_ptr<MethodSymbol> getIterator, hasNext, next;
    explicit operator bool() const { return getIterator && hasNext && next; }
};

inline IteratorMethods findIteratorMethods(const std::shared_ptr<ClassSymbol>& cls, const NameTable& names) {
    auto getIterator = findReader(cls, names.getIterator);
    auto iterator = getIterator ? classOf(getIterator->type) : nullptr;
    IteratorMethods found{getIterator, findReader(iterator, names.hasNext), findReader(iterator, names.next)};
    return found ? found : IteratorMethods{};
}

}  // namespace voxc
