#pragma once
// Types of 岚枢 values. Shared objects whose identity matters: a class's type object is shared by every
// declaration that names the class, and the variant, void, null and error types exist once per symbol table.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "code/symbol.h"

namespace voxc {

enum class TypeKind : int32_t {
    CLASS = 0,
    ARRAY = 1,
    TEMPLATE = 2,
    TYPE_VARIABLE = 3,
    VARIANT = 4,
    VOID = 5,
    NULL_TYPE = 6,
    ERROR = 7,
};

class Type {
public:
    virtual ~Type() = default;
    virtual TypeKind getKind() const = 0;
};

class ClassType : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::CLASS;
    ClassType() = default;
    explicit ClassType(const std::shared_ptr<ClassSymbol>& cls) : symbol(cls) {}
    TypeKind getKind() const override { return kKind; }
    std::shared_ptr<ClassSymbol> classSymbol() const { return symbol.lock(); }

    // Weak: the class symbol holds this type as its `type`.
    std::weak_ptr<ClassSymbol> symbol;
    TypePtr superType;
    TypePtr requiredValueType;
    TypePtr constantType;
};

class ArrayType : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::ARRAY;
    ArrayType() = default;
    explicit ArrayType(TypePtr element) : elementType(std::move(element)) {}
    TypeKind getKind() const override { return kKind; }

    TypePtr elementType;
};

class TemplateType : public ClassType {
public:
    static constexpr TypeKind kKind = TypeKind::TEMPLATE;
    TemplateType() = default;
    explicit TemplateType(const std::shared_ptr<ClassSymbol>& cls) : ClassType(cls), templateClass(cls) {}
    TypeKind getKind() const override { return kKind; }
    std::shared_ptr<ClassSymbol> templateSymbol() const { return templateClass.lock(); }

    // The template that declares the parameters (weak, like `symbol`).
    std::weak_ptr<ClassSymbol> templateClass;
    // The template's own type variables in parameter order, or an instance's actual types.
    std::vector<TypePtr> typeArguments;
};

class TypeVariable : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::TYPE_VARIABLE;
    TypeVariable() = default;
    explicit TypeVariable(const std::shared_ptr<TypeVarSymbol>& s) : symbol(s) {}
    TypeKind getKind() const override { return kKind; }
    std::shared_ptr<TypeVarSymbol> varSymbol() const { return symbol.lock(); }

    std::weak_ptr<TypeVarSymbol> symbol;
    TypePtr defaultType;
};

class VariantType : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::VARIANT;
    TypeKind getKind() const override { return kKind; }
};

class VoidType : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::VOID;
    TypeKind getKind() const override { return kKind; }
};

class NullType : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::NULL_TYPE;
    TypeKind getKind() const override { return kKind; }
};

// The type of what failed to attribute: a name that names nothing, a member or call on such a value, a
// type that could not be resolved. It was reported where it arose; whatever is made from it is of this
// type again and reports nothing more, and it fits every place and every value.
class ErrorType : public Type {
public:
    static constexpr TypeKind kKind = TypeKind::ERROR;
    TypeKind getKind() const override { return kKind; }
};

// Whether the type is the error type or an array of it: a value of it was reported already.
inline bool isErroneous(const TypePtr& t) {
    for (TypePtr cur = t; cur; cur = static_cast<const ArrayType&>(*cur).elementType) {
        if (cur->getKind() == TypeKind::ERROR) return true;
        if (cur->getKind() != TypeKind::ARRAY) return false;
    }
    return false;
}

// The type as class T when its kind is T's. A template type also counts as a class type.
template <class T>
std::shared_ptr<T> typeAs(const TypePtr& t) {
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, ClassType>) {
        if (t->getKind() == TypeKind::CLASS || t->getKind() == TypeKind::TEMPLATE)
            return std::static_pointer_cast<ClassType>(t);
        return nullptr;
    } else {
        return t->getKind() == T::kKind ? std::static_pointer_cast<T>(t) : nullptr;
    }
}

// The class symbol a class or template type stands for; empty for every other type.
inline std::shared_ptr<ClassSymbol> classOf(const TypePtr& t) {
    auto c = typeAs<ClassType>(t);
    return c ? c->classSymbol() : nullptr;
}

// The type of a template instance class (列表<文本>): a template type standing for a class of its own,
// not for the template that declares the parameters. Empty for every other class.
inline std::shared_ptr<TemplateType> instanceTypeOf(const ClassSymbol& cls) {
    auto t = typeAs<TemplateType>(cls.type);
    return t && t->templateSymbol().get() != &cls ? t : nullptr;
}

// Dispatch on the type kind. Slot order: class, array, type variable, template, variant, void, null, error.
template <class R, class... Args>
class TypeVisitor {
public:
    virtual ~TypeVisitor() = default;

    virtual R visitType(const TypePtr& t, Args... args) {
        if (!t) return empty();
        switch (t->getKind()) {
            case TypeKind::CLASS: return visitClassType(std::static_pointer_cast<ClassType>(t), args...);
            case TypeKind::ARRAY: return visitArrayType(std::static_pointer_cast<ArrayType>(t), args...);
            case TypeKind::TYPE_VARIABLE: return visitTypeVariable(std::static_pointer_cast<TypeVariable>(t), args...);
            case TypeKind::TEMPLATE: return visitTemplateType(std::static_pointer_cast<TemplateType>(t), args...);
            case TypeKind::VARIANT: return visitVariantType(std::static_pointer_cast<VariantType>(t), args...);
            case TypeKind::VOID: return visitVoidType(std::static_pointer_cast<VoidType>(t), args...);
            case TypeKind::NULL_TYPE: return visitNullType(std::static_pointer_cast<NullType>(t), args...);
            case TypeKind::ERROR: return visitErrorType(std::static_pointer_cast<ErrorType>(t), args...);
        }
        throw std::runtime_error("TypeVisitor::visitType(): Unknown type kind");
    }

    virtual R visitClassType(const std::shared_ptr<ClassType>&, Args...) { return empty(); }
    virtual R visitArrayType(const std::shared_ptr<ArrayType>&, Args...) { return empty(); }
    virtual R visitTypeVariable(const std::shared_ptr<TypeVariable>&, Args...) { return empty(); }
    virtual R visitTemplateType(const std::shared_ptr<TemplateType>&, Args...) { return empty(); }
    virtual R visitVariantType(const std::shared_ptr<VariantType>&, Args...) { return empty(); }
    virtual R visitVoidType(const std::shared_ptr<VoidType>&, Args...) { return empty(); }
    virtual R visitNullType(const std::shared_ptr<NullType>&, Args...) { return empty(); }
    virtual R visitErrorType(const std::shared_ptr<ErrorType>&, Args...) { return empty(); }

protected:
    static R empty() {
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

// A visitor that answers a type; by default every type maps to itself and an array whose element
// changes becomes a new array.
template <class... Args>
class TypeTransformer : public TypeVisitor<TypePtr, Args...> {
public:
    TypePtr transform(const TypePtr& t, Args... args) { return this->visitType(t, args...); }

    TypePtr visitClassType(const std::shared_ptr<ClassType>& t, Args...) override { return t; }
    TypePtr visitArrayType(const std::shared_ptr<ArrayType>& t, Args... args) override {
        TypePtr e = this->visitType(t->elementType, args...);
        return e == t->elementType ? TypePtr(t) : std::make_shared<ArrayType>(e);
    }
    TypePtr visitTypeVariable(const std::shared_ptr<TypeVariable>& t, Args...) override { return t; }
    TypePtr visitTemplateType(const std::shared_ptr<TemplateType>& t, Args...) override { return t; }
    TypePtr visitVariantType(const std::shared_ptr<VariantType>& t, Args...) override { return t; }
    TypePtr visitVoidType(const std::shared_ptr<VoidType>& t, Args...) override { return t; }
    TypePtr visitNullType(const std::shared_ptr<NullType>& t, Args...) override { return t; }
    TypePtr visitErrorType(const std::shared_ptr<ErrorType>& t, Args...) override { return t; }
};

}  // namespace voxc
