#pragma once
// Name resolution: locals in a chain of scopes, members of a class and of its super classes, members
// of the global classes, and packages by their dotted names. What a bare name and a member access mean
// is decided here (resolveName, resolveMember), which answer the symbol or the catalogue key of the
// failure; attribution records the answer and reports the key. Lowering and the IDE providers may ask
// it directly.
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

    // How a name is used where it is written; the use decides which kinds of symbol a lookup accepts.
    enum class Use {
        VALUE,                // read
        CALLEE,               // called: `名字(…)`
        ASSIGN_TARGET,        // written: `名字 = …`
        CODE_MEMBER,          // named in embedded code: `#mem<名字>`, a bare `#名字`
        ANNOTATION_ARGUMENT,  // an annotation's argument, which may name any member of the class
    };
    // Where a lookup found its symbol.
    enum class Found {
        NOTHING,
        LOCAL,       // a local variable of the method or a parameter
        MEMBER,      // a variable, accessor or method of a class (a global one too)
        CLASS,       // the one class of that name
        ANY_MEMBER,  // a member of any kind, for an annotation argument
    };
    // What a name means: its symbol, or the catalogue key of why it means nothing (the key's one argument
    // is the name).
    struct Resolution {
        SymbolPtr symbol;
        Found found = Found::NOTHING;
        const char* failure = nullptr;
        explicit operator bool() const { return symbol != nullptr; }
    };

    // What a bare name means inside `cls` with the locals of `scope`. A callee is a method of the class,
    // then a common method of a global class. Any other use takes the first of: a local variable, a member
    // variable, the accessor of the use (a writer for an assignment target, else a reader), any method for
    // embedded code, a variable of a global class, and then (when `withClasses`) the one class of that name;
    // an annotation argument last takes any member of the class.
    Resolution resolveName(const NamePtr& name, Use use, const std::shared_ptr<ClassSymbol>& cls, ScopePtr scope,
                           bool withClasses = true) const;
    // What `目标.名字` means on a value of `target`'s class, written inside `from`: a method for a callee,
    // any member in embedded code, else a variable or the accessor of the use (findVisible).
    Resolution resolveMember(const std::shared_ptr<ClassSymbol>& target, const NamePtr& name, Use use,
                             const std::shared_ptr<ClassSymbol>& from) const;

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
