#pragma once
// Name resolution: locals in a chain of scopes, members of a class and of its super classes, members
// of the global classes, and packages by their dotted names. Attribution resolves every name through
// it; lowering and the IDE providers may ask it directly.
#include <memory>
#include <string>
#include <vector>

#include "code/scope.h"
#include "code/symbol.h"
#include "tree/tree.h"
#include "util/component.h"
#include "util/context.h"

namespace voxc {

class SymbolTable;

class Resolver : public Component {
public:
    // The symbols a lookup accepts.
    enum class Filter {
        VARIABLE,
        METHOD,
        COMMON_METHOD,
        READER,
        WRITER,
        VARIABLE_OR_READER,
        VARIABLE_OR_WRITER,
        EVENT_DECL,
        ANY
    };
    static bool accepts(const SymbolPtr& symbol, Filter filter);

    explicit Resolver(const ContextPtr& context);
    static std::shared_ptr<Resolver> instance(const ContextPtr& context);
    std::string getName() const override { return "Resolver"; }

    // Takes the classes marked "全局类" as the symbol table holds them now; global lookups search
    // those until the next call. Attribution calls it as it begins.
    void collectGlobalClasses();

    // The nearest variable of that name in the scope or its parents.
    SymbolPtr findLocal(const NamePtr& name, ScopePtr scope) const;
    // The first member of that name in the class or a super class, nearest first.
    SymbolPtr findMember(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name, Filter filter) const;
    // findMember, then in the default base class.
    SymbolPtr findInClass(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name, Filter filter) const;
    // A member of a global class, in the order the classes were entered.
    SymbolPtr findGlobal(const NamePtr& name, Filter filter) const;
    // findInClass with `first`; a hidden member of another class than `from` gives way to the other
    // kind of the same name (`accessor` for a variable, a variable for an accessor), so a hidden
    // variable and a property of one name serve inside and outside their class.
    SymbolPtr findVisible(const std::shared_ptr<ClassSymbol>& cls, const NamePtr& name, Filter first, Filter accessor,
                          const std::shared_ptr<ClassSymbol>& from) const;
    // The package of that full name ("岚枢.基本"), or empty.
    std::shared_ptr<PackageSymbol> findPackage(const std::string& fullName) const;

    // The text of a dotted name ("岚枢.基本"); false for any other expression.
    static bool dottedText(const ExprPtr& expression, std::string& out);

private:
    std::shared_ptr<SymbolTable> symbols_;
    std::vector<std::shared_ptr<ClassSymbol>> globalClasses_;
};

}  // namespace voxc
