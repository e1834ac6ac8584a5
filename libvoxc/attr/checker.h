#pragma once
// The checks of attribution: whether a value fits a place of a type and the implicit conversion
// that makes it fit, the relations between types (by the IDE's comparators in IDE mode, which take a
// class compiled twice as one), the value of an argument a call leaves out, and the checks of a
// method, of an override and of an event handler against what they declare.
#include <memory>
#include <string>
#include <utility>

#include "attr/attr_diagnostics.h"
#include "code/attribution_records.h"
#include "code/symbol.h"
#include "code/type.h"
#include "tree/tree.h"
#include "util/component.h"
#include "util/context.h"

namespace voxc {

class NameTable;
class Options;
class PublicBaseTypeInferer;
class Resolver;
class SymbolTable;
class TypeComparatorCompat;
class TypeEqualityComparator;

class Checker : public Component {
public:
    explicit Checker(const ContextPtr& context);
    ~Checker() override;
    static std::shared_ptr<Checker> instance(const ContextPtr& context);
    std::string getName() const override { return "Checker"; }

    // May a value of type `source` be stored in a place of type `target` (with numeric widening)?
    bool isAssignable(const TypePtr& target, const TypePtr& source);
    bool equals(const TypePtr& a, const TypePtr& b);
    // The common type of two element types, or empty.
    TypePtr commonBase(const TypePtr& a, const TypePtr& b);
    // Whether two class symbols stand for one class.
    bool sameClass(const std::shared_ptr<ClassSymbol>& a, const std::shared_ptr<ClassSymbol>& b);
    // Whether `t` is the type of `cls`; never for the error type.
    bool isClassType(const TypePtr& t, const std::shared_ptr<ClassSymbol>& cls);
    // 1 to 5 from 字节 to 小数, 0 for every other type.
    int numericRank(const TypePtr& t);
    // A number, a text, a character or a truth value: what a switch selects on.
    bool isConstantType(const TypePtr& t);

    // Whether `value` may be stored in a place of type `target`, and the conversion that takes.
    // Reports what goes wrong inside a conversion (the values of a multi-expression, an unsafe
    // downcast), not the mismatch itself. An erroneous value or target fits without a conversion.
    std::pair<bool, Conversion> fitValue(const ExprPtr& value, const TypePtr& target);
    // The value of a parameter that a call leaves out, taken from `cls`: the class's own object, else
    // the first member variable or value method whose type fits.
    SymbolPtr automaticArgument(const TypePtr& parameterType, const std::shared_ptr<ClassSymbol>& cls);

    // A method declared in `cls`: its override, the "=" operator, asynchronous and platform-code
    // methods, and the paths that miss a return.
    void checkMethod(const std::shared_ptr<MethodTree>& tree, const std::shared_ptr<MethodSymbol>& method,
                     const std::shared_ptr<ClassSymbol>& cls);
    void checkOverride(const TreePtr& at, const std::shared_ptr<MethodSymbol>& method,
                       const std::shared_ptr<MethodSymbol>& overridden);
    // An event handler against the event it handles: parameters and return type.
    void checkHandler(const TreePtr& at, const NamePtr& eventName, const std::shared_ptr<MethodSymbol>& handler,
                      const std::shared_ptr<MethodSymbol>& declaration);

private:
    // The keys of the three findings of checkAgainst, in the order it checks.
    struct SignatureKeys {
        const char* count;
        const char* parameter;
        const char* result;
    };
    // A method against the one it must match (the method it overrides, the event it handles): as many
    // parameters, each taking the values of the declared one, and a return type the declared one
    // takes. `name` is the first argument of each finding.
    void checkAgainst(const TreePtr& at, const std::string& name, const MethodSymbol& method,
                      const MethodSymbol& declared, const SignatureKeys& keys);
    // The comparators, built anew when the default base class or the IDE mode has changed.
    void refresh();
    std::pair<bool, Conversion> implicitConversion(const ExprPtr& value, const TypePtr& target);

    AttrDiagnostics diagnostics_;
    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SymbolTable> symbols_;
    std::shared_ptr<Options> options_;
    std::shared_ptr<Resolver> resolver_;
    bool ideMode_ = false;
    TypePtr base_;
    std::shared_ptr<TypeComparatorCompat> compat_;
    std::shared_ptr<TypeEqualityComparator> equality_;
    std::shared_ptr<PublicBaseTypeInferer> commonBase_;
};

}  // namespace voxc
