#pragma once
// Relations between types: assignability (with and without numeric widening), equality, the common
// base type of two types, and the type's name as written in messages. The IDE twins count two class
// symbols as one when SymbolComparator says they are equal, since the IDE may hold one class twice.
// The error type stands for a failure reported already: it is assignable both ways to every type, equal
// to every type, and the common base of it and any type.
#include <memory>
#include <ostream>
#include <string>

#include "code/symbol.h"
#include "code/type.h"

namespace voxc {

class SymbolTable;

class TypeComparator : public TypeVisitor<bool, const TypePtr&> {
public:
    // `defaultBase`: the type of the class marked "全局基础类", or empty.
    explicit TypeComparator(TypePtr defaultBase = nullptr) : defaultBase_(std::move(defaultBase)) {}

    bool visitClassType(const std::shared_ptr<ClassType>& t, const TypePtr& s) override;
    bool visitArrayType(const std::shared_ptr<ArrayType>& t, const TypePtr& s) override;
    bool visitTypeVariable(const std::shared_ptr<TypeVariable>& t, const TypePtr& s) override;
    bool visitTemplateType(const std::shared_ptr<TemplateType>& t, const TypePtr& s) override;
    bool visitVariantType(const std::shared_ptr<VariantType>& t, const TypePtr& s) override;
    bool visitVoidType(const std::shared_ptr<VoidType>& t, const TypePtr& s) override;
    bool visitNullType(const std::shared_ptr<NullType>& t, const TypePtr& s) override;

    // May a value of type `source` be stored in a place of type `target`?
    virtual bool isAssignable(const TypePtr& target, const TypePtr& source);
    virtual bool isDefaultBase(const TypePtr& type) const;
    const TypePtr& defaultBase() const { return defaultBase_; }

protected:
    // Whether two class symbols are the same class.
    virtual bool sameClass(const std::shared_ptr<ClassSymbol>& a, const std::shared_ptr<ClassSymbol>& b);
    // The class rule: S's class is T's, or T's class is met on S's super-type chain.
    bool classAssignable(const ClassType& t, const TypePtr& s);

    TypePtr defaultBase_;
};

// Adds numeric widening: 字节 → 整数 → 长整数 → 单精度小数 → 小数.
class TypeComparatorCompat : public TypeComparator {
public:
    TypeComparatorCompat(TypePtr defaultBase, std::shared_ptr<const SymbolTable> symbols)
        : TypeComparator(std::move(defaultBase)), symbols_(std::move(symbols)) {}
    bool isAssignable(const TypePtr& target, const TypePtr& source) override;
    // 1 to 5 from 字节 to 小数 (classes told apart as this comparator tells them), 0 for any other type.
    int rank(const TypePtr& t);

protected:
    std::shared_ptr<const SymbolTable> symbols_;
};

class IDETypeComparator : public TypeComparator {
public:
    using TypeComparator::TypeComparator;

protected:
    bool sameClass(const std::shared_ptr<ClassSymbol>& a, const std::shared_ptr<ClassSymbol>& b) override;
};

class IDETypeComparatorCompat : public TypeComparatorCompat {
public:
    using TypeComparatorCompat::TypeComparatorCompat;

protected:
    bool sameClass(const std::shared_ptr<ClassSymbol>& a, const std::shared_ptr<ClassSymbol>& b) override;
};

class TypeEqualityComparator : public TypeVisitor<bool, const TypePtr&> {
public:
    bool equals(const TypePtr& a, const TypePtr& b);

    bool visitClassType(const std::shared_ptr<ClassType>& t, const TypePtr& s) override;
    bool visitArrayType(const std::shared_ptr<ArrayType>& t, const TypePtr& s) override;
    bool visitTypeVariable(const std::shared_ptr<TypeVariable>& t, const TypePtr& s) override;
    bool visitTemplateType(const std::shared_ptr<TemplateType>& t, const TypePtr& s) override;
    bool visitVariantType(const std::shared_ptr<VariantType>& t, const TypePtr& s) override;
    bool visitVoidType(const std::shared_ptr<VoidType>& t, const TypePtr& s) override;
    bool visitNullType(const std::shared_ptr<NullType>& t, const TypePtr& s) override;

protected:
    virtual bool sameClass(const std::shared_ptr<ClassSymbol>& a, const std::shared_ptr<ClassSymbol>& b);
};

class IDETypeEqualityComparator : public TypeEqualityComparator {
protected:
    bool sameClass(const std::shared_ptr<ClassSymbol>& a, const std::shared_ptr<ClassSymbol>& b) override;
};

// The common type of two types (the element type of an array literal), or empty.
class PublicBaseTypeInferer : public TypeVisitor<TypePtr, const TypePtr&> {
public:
    explicit PublicBaseTypeInferer(std::shared_ptr<TypeComparator> comparator) : comparator_(std::move(comparator)) {}
    TypePtr infer(const TypePtr& a, const TypePtr& b);

    TypePtr visitClassType(const std::shared_ptr<ClassType>& a, const TypePtr& b) override;
    TypePtr visitArrayType(const std::shared_ptr<ArrayType>& a, const TypePtr& b) override;
    TypePtr visitTemplateType(const std::shared_ptr<TemplateType>& a, const TypePtr& b) override;

protected:
    std::shared_ptr<TypeComparator> comparator_;
};

class IDEPublicBaseTypeInferer : public PublicBaseTypeInferer {
public:
    explicit IDEPublicBaseTypeInferer(TypePtr defaultBase)
        : PublicBaseTypeInferer(std::make_shared<IDETypeComparator>(std::move(defaultBase))) {}
};

// The type as written in diagnostics ("整数[]", "变体型", …).
class TypeNamePrinter : public TypeVisitor<void, std::ostream&> {
public:
    explicit TypeNamePrinter(bool fullNames = false) : fullNames_(fullNames) {}
    std::string print(const TypePtr& t);

    void visitClassType(const std::shared_ptr<ClassType>& t, std::ostream& out) override;
    void visitArrayType(const std::shared_ptr<ArrayType>& t, std::ostream& out) override;
    void visitTypeVariable(const std::shared_ptr<TypeVariable>& t, std::ostream& out) override;
    void visitTemplateType(const std::shared_ptr<TemplateType>& t, std::ostream& out) override;
    void visitVariantType(const std::shared_ptr<VariantType>& t, std::ostream& out) override;
    void visitVoidType(const std::shared_ptr<VoidType>& t, std::ostream& out) override;
    void visitNullType(const std::shared_ptr<NullType>& t, std::ostream& out) override;
    void visitErrorType(const std::shared_ptr<ErrorType>& t, std::ostream& out) override;

private:
    void className(const std::shared_ptr<ClassSymbol>& cls, std::ostream& out) const;
    bool fullNames_;
};

// Shorthand for TypeNamePrinter.
std::string typeName(const TypePtr& t, bool fullNames = false);

}  // namespace voxc
