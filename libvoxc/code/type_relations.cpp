/*
 * Answers whether one type fits another, whether two are equal, which of two covers both, and how
 * a type is written. Each question first settles identity, empty and error types where they
 * matter, then dispatches on the kind of the first type, and arrays recurse into their elements.
 * The comparators decide on classes through sameClass, which the IDE variants replace so that
 * classes from separate compilations can match. The inferer builds on a comparator, and the Compat
 * variant adds numeric widening to the plain assignment rules.
 */
#include "code/type_relations.h"

#include <sstream>

#include "code/super_chain.h"
#include "code/symbol_table.h"

namespace voxc {

namespace {
bool isClassKind(const TypePtr& t) {
    return t && (t->getKind() == TypeKind::CLASS || t->getKind() == TypeKind::TEMPLATE);
}
bool isErrorKind(const TypePtr& t) { return t && t->getKind() == TypeKind::ERROR; }
}  // namespace

// ---- TypeComparator ------------------------------------------------------------------------------

bool TypeComparator::isAssignable(const TypePtr& target, const TypePtr& source) {
    // Variant, void and null types pass here when both sides are the same object; their visit
    // methods answer false. Two empty types also count as assignable.
    if (target == source) return true;
    if (!target || !source) return false;
    // Comes before the rules below so that an error type fits even where they would refuse it, and
    // no second error follows from the first.
    if (isErrorKind(target) || isErrorKind(source)) return true;
    // The default base class takes arrays, null, variants and type variables too, although none of
    // them has it in a chain of super types.
    if (isDefaultBase(target)) return source->getKind() != TypeKind::VOID;
    if (target->getKind() != source->getKind()) {
        // The kinds differ in this block. A variant target takes whatever is left, a null source
        // fits any target, and a type variable on either side matches. Otherwise, only a class and
        // a template type can still be related; an array and a class cannot.
        if (target->getKind() == TypeKind::VARIANT) return true;
        if (source->getKind() == TypeKind::NULL_TYPE) return true;
        if (target->getKind() == TypeKind::TYPE_VARIABLE || source->getKind() == TypeKind::TYPE_VARIABLE) return true;
        if (isClassKind(target) && isClassKind(source))
            return classAssignable(static_cast<ClassType&>(*target), source);
        return false;
    }
    // Both kinds are equal from here on, which is what allows the visit methods to cast the source
    // without checking it.
    return visitType(target, source);
}

bool TypeComparator::isDefaultBase(const TypePtr& type) const { return defaultBase_ && type == defaultBase_; }

bool TypeComparator::sameClass(const std::shared_ptr<ClassSymbol>& a, const std::shared_ptr<ClassSymbol>& b) {
    // An empty class equals nothing, not even another empty one, so two types whose class symbols
    // have expired do not match.
    return a && a == b;
}

bool TypeComparator::classAssignable(const ClassType& t, const TypePtr& s) {
    auto target = t.classSymbol();
    if (target) {
        bool found = false;
        // Returning true ends the walk. It stops at the first type that is not a class, or at the
        // match: for a target 动物 and a source 狗 derived from it, the walk goes up from 狗 until it
        // meets 动物.
        walkSuperTypes(s, [&](const TypePtr& cur) {
            if (!isClassKind(cur)) return true;
            found = sameClass(classOf(cur), target);
            return found;
        });
        if (found) return true;
    }
    return defaultBase_ && defaultBase_.get() == &t;
}

bool TypeComparator::visitClassType(const std::shared_ptr<ClassType>& t, const TypePtr& s) {
    return classAssignable(*t, s);
}

bool TypeComparator::visitArrayType(const std::shared_ptr<ArrayType>& t, const TypePtr& s) {
    // Arrays follow their elements, so an array of a derived class fits an array of its base.
    // Nested arrays lose one level per call.
    return isAssignable(t->elementType, static_cast<ArrayType&>(*s).elementType);
}

// Reached for two distinct variables only, since the same one has already passed as identical.
bool TypeComparator::visitTypeVariable(const std::shared_ptr<TypeVariable>&, const TypePtr&) { return false; }

bool TypeComparator::visitTemplateType(const std::shared_ptr<TemplateType>& t, const TypePtr& s) {
    // Type arguments need no look here: an instance such as 列表<文本> stands for a class of its own,
    // so comparing classes already separates it from 列表<整数>.
    return classAssignable(*t, s);
}

bool TypeComparator::visitVariantType(const std::shared_ptr<VariantType>&, const TypePtr&) { return false; }
bool TypeComparator::visitVoidType(const std::shared_ptr<VoidType>&, const TypePtr&) { return false; }
bool TypeComparator::visitNullType(const std::shared_ptr<NullType>&, const TypePtr&) { return false; }

// ---- numeric widening ----------------------------------------------------------------------------

int TypeComparatorCompat::rank(const TypePtr& t) {
    if (!symbols_ || !t || t->getKind() != TypeKind::CLASS) return 0;
    auto c = classOf(t);
    if (!c) return 0;
    const SymbolTable& st = *symbols_;
    // The position in this array gives the rank, so the order must agree with
    // SymbolTable::numericRank. Unlike that method, the comparison goes through sameClass, and
    // slots still empty are skipped.
    const std::shared_ptr<ClassSymbol>* ranked[] = {&st.byteClass, &st.intClass, &st.longClass, &st.floatClass,
                                                    &st.doubleClass};
    for (int i = 0; i < 5; ++i)
        if (*ranked[i] && sameClass(c, *ranked[i])) return i + 1;
    return 0;
}

bool TypeComparatorCompat::isAssignable(const TypePtr& target, const TypePtr& source) {
    if (TypeComparator::isAssignable(target, source)) return true;
    int t = rank(target), s = rank(source);
    // 整数 (2) fits 长整数 (3) because 2 <= 3, but not the reverse. Both ranks must be above 0, or a
    // class without a rank would fit every numeric type.
    return t > 0 && s > 0 && s <= t;
}

namespace {

// A class and the one a recompiled file brought for it: equal symbols. Names are interned, so classes
// of different full names are told apart without comparing the symbols.
bool sameClassAcrossCompilations(const std::shared_ptr<ClassSymbol>& a, const std::shared_ptr<ClassSymbol>& b) {
    if (!a || !b) return false;
    if (a == b) return true;
    // Two classes that both lack a full name pass the first test and are left to the symbol
    // comparison.
    return a->fullName == b->fullName && SymbolComparator().equals(a, b);
}

}  // namespace

bool IDETypeComparator::sameClass(const std::shared_ptr<ClassSymbol>& a, const std::shared_ptr<ClassSymbol>& b) {
    return sameClassAcrossCompilations(a, b);
}

bool IDETypeComparatorCompat::sameClass(const std::shared_ptr<ClassSymbol>& a, const std::shared_ptr<ClassSymbol>& b) {
    return sameClassAcrossCompilations(a, b);
}

// ---- TypeEqualityComparator ----------------------------------------------------------------------

bool TypeEqualityComparator::equals(const TypePtr& a, const TypePtr& b) {
    if (a == b) return true;
    if (!a || !b) return false;
    // An error type equals everything, which makes this relation not transitive: two different
    // classes each equal the error type but not each other. It is therefore unsuited as the key
    // comparison of a container.
    if (isErrorKind(a) || isErrorKind(b)) return true;
    // A class type and a template type are never equal, even for the same class, whereas
    // isAssignable compares their classes.
    if (a->getKind() != b->getKind()) return false;
    return visitType(a, b);
}

bool TypeEqualityComparator::sameClass(const std::shared_ptr<ClassSymbol>& a, const std::shared_ptr<ClassSymbol>& b) {
    return a && a == b;
}

bool IDETypeEqualityComparator::sameClass(const std::shared_ptr<ClassSymbol>& a,
                                          const std::shared_ptr<ClassSymbol>& b) {
    return sameClassAcrossCompilations(a, b);
}

bool TypeEqualityComparator::visitClassType(const std::shared_ptr<ClassType>& t, const TypePtr& s) {
    return sameClass(t->classSymbol(), classOf(s));
}

bool TypeEqualityComparator::visitArrayType(const std::shared_ptr<ArrayType>& t, const TypePtr& s) {
    return equals(t->elementType, static_cast<ArrayType&>(*s).elementType);
}

bool TypeEqualityComparator::visitTypeVariable(const std::shared_ptr<TypeVariable>&, const TypePtr&) { return false; }

bool TypeEqualityComparator::visitTemplateType(const std::shared_ptr<TemplateType>& t, const TypePtr& s) {
    auto& o = static_cast<TemplateType&>(*s);
    // The class must match first, then the arguments pairwise and in order. Each pair goes through
    // equals, so an error type among the arguments matches any counterpart.
    if (!sameClass(t->classSymbol(), o.classSymbol())) return false;
    if (t->typeArguments.size() != o.typeArguments.size()) return false;
    for (size_t i = 0; i < t->typeArguments.size(); ++i)
        if (!equals(t->typeArguments[i], o.typeArguments[i])) return false;
    return true;
}

bool TypeEqualityComparator::visitVariantType(const std::shared_ptr<VariantType>&, const TypePtr&) { return false; }
bool TypeEqualityComparator::visitVoidType(const std::shared_ptr<VoidType>&, const TypePtr&) { return false; }
bool TypeEqualityComparator::visitNullType(const std::shared_ptr<NullType>&, const TypePtr&) { return false; }

// ---- PublicBaseTypeInferer -----------------------------------------------------------------------

TypePtr PublicBaseTypeInferer::infer(const TypePtr& a, const TypePtr& b) {
    // An empty result means that no common type was found. An empty b needs no test here, because
    // the class and array methods below answer empty for it.
    if (!a) return nullptr;
    if (isErrorKind(a)) return a;
    if (isErrorKind(b)) return b;
    return visitType(a, b);
}

TypePtr PublicBaseTypeInferer::visitClassType(const std::shared_ptr<ClassType>& a, const TypePtr& b) {
    if (!isClassKind(b)) return nullptr;
    // The answer is one of the two inputs, not an ancestor they share: two siblings under 动物 give
    // an empty result unless one fits the other. When each fits the other, a is chosen.
    if (comparator_->isAssignable(a, b)) return a;
    if (comparator_->isAssignable(b, a)) return b;
    return nullptr;
}

TypePtr PublicBaseTypeInferer::visitTemplateType(const std::shared_ptr<TemplateType>& a, const TypePtr& b) {
    return visitClassType(a, b);
}

TypePtr PublicBaseTypeInferer::visitArrayType(const std::shared_ptr<ArrayType>& a, const TypePtr& b) {
    auto ab = typeAs<ArrayType>(b);
    if (!ab) return nullptr;
    TypePtr e = infer(a->elementType, ab->elementType);
    // A new array type is made even when both inputs are the same object, so the result has to be
    // compared with equals, not by pointer.
    return e ? std::make_shared<ArrayType>(e) : nullptr;
}

// ---- TypeNamePrinter -----------------------------------------------------------------------------

std::string TypeNamePrinter::print(const TypePtr& t) {
    std::ostringstream out;
    // An empty type visits nothing and gives an empty string.
    visitType(t, out);
    return out.str();
}

void TypeNamePrinter::className(const std::shared_ptr<ClassSymbol>& cls, std::ostream& out) const {
    if (!cls) return;
    // A class without a full name falls back to its simple name even when full names were asked
    // for.
    if (fullNames_ && cls->fullName) out << cls->fullName->getString();
    else out << cls->nameText();
}

void TypeNamePrinter::visitClassType(const std::shared_ptr<ClassType>& t, std::ostream& out) {
    className(t->classSymbol(), out);
}

void TypeNamePrinter::visitArrayType(const std::shared_ptr<ArrayType>& t, std::ostream& out) {
    // The element is written first, so an array of arrays of 整数 reads 整数[][].
    visitType(t->elementType, out);
    out << "[]";
}

void TypeNamePrinter::visitTypeVariable(const std::shared_ptr<TypeVariable>& t, std::ostream& out) {
    if (auto s = t->varSymbol()) out << s->nameText();
}

void TypeNamePrinter::visitTemplateType(const std::shared_ptr<TemplateType>& t, std::ostream& out) {
    // An instance is written with the name of its template and without arguments, so 列表<文本> reads
    // 列表. If the template is gone, the name of the instance's own class is used.
    auto cls = t->templateSymbol();
    className(cls ? cls : t->classSymbol(), out);
}

void TypeNamePrinter::visitVariantType(const std::shared_ptr<VariantType>&, std::ostream& out) { out << "变体型"; }
void TypeNamePrinter::visitVoidType(const std::shared_ptr<VoidType>&, std::ostream& out) { out << "无类型"; }
// The null type leaves no text, so a message built around the name must allow for an empty one.
void TypeNamePrinter::visitNullType(const std::shared_ptr<NullType>&, std::ostream&) {}
// What could not be resolved reads as a missing type.
void TypeNamePrinter::visitErrorType(const std::shared_ptr<ErrorType>&, std::ostream& out) { out << "无类型"; }

std::string typeName(const TypePtr& t, bool fullNames) { return TypeNamePrinter(fullNames).print(t); }

}  // namespace voxc
