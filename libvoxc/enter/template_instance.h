#pragma once
// Template instances: the key text an instance is known by, and the copier that makes an instance's
// class tree from its template's tree with every template parameter replaced by its type argument.
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>

#include "code/type.h"
#include "tree/tree_visitor.h"
#include "util/name.h"
#include "util/name_table.h"

namespace voxc {

// 集合 instantiated with 文本 is "集合<文本>"; arrays add "[]"; the null type is "空类型".
class TemplateInstanceKeyPrinter : public TypeVisitor<void, std::ostream&> {
public:
    static std::string key(const TypePtr& type);
    // The key of the instance of `templateClass` for `arguments`.
    static std::string key(const ClassSymbol& templateClass, const std::vector<TypePtr>& arguments);

    void visitClassType(const std::shared_ptr<ClassType>& t, std::ostream& out) override;
    void visitArrayType(const std::shared_ptr<ArrayType>& t, std::ostream& out) override;
    void visitTemplateType(const std::shared_ptr<TemplateType>& t, std::ostream& out) override;
    void visitNullType(const std::shared_ptr<NullType>& t, std::ostream& out) override;
};

struct TemplateInstanceArgs {
    std::unordered_map<NamePtr, TypePtr, NameHash> byParameter;
};

// A copy of a template's trees in which each identifier naming a template parameter becomes the
// type expression of its argument, already bound to the argument's class and type.
class TemplateTreeInstanceCopier : public TreeCopier<TemplateInstanceArgs&>, public TypeVisitor<ExprPtr, const Tree&> {
public:
    TemplateTreeInstanceCopier(bool keepAttribution, std::shared_ptr<NameTable> names)
        : TreeCopier<TemplateInstanceArgs&>(keepAttribution), names_(std::move(names)) {}

    TreePtr visitIdentifier(const std::shared_ptr<IdentifierTree>& t, TemplateInstanceArgs& args) override;

    // The expression tree of a type, at the range of `at`.
    ExprPtr typeTree(const TypePtr& type, const Tree& at) {
        return TypeVisitor<ExprPtr, const Tree&>::visitType(type, at);
    }
    ExprPtr visitClassType(const std::shared_ptr<ClassType>& t, const Tree& at) override;
    ExprPtr visitArrayType(const std::shared_ptr<ArrayType>& t, const Tree& at) override;
    ExprPtr visitTypeVariable(const std::shared_ptr<TypeVariable>& t, const Tree& at) override;
    ExprPtr visitTemplateType(const std::shared_ptr<TemplateType>& t, const Tree& at) override;
    ExprPtr visitVariantType(const std::shared_ptr<VariantType>& t, const Tree& at) override;
    ExprPtr visitVoidType(const std::shared_ptr<VoidType>& t, const Tree& at) override;
    ExprPtr visitNullType(const std::shared_ptr<NullType>& t, const Tree& at) override;
    ExprPtr visitErrorType(const std::shared_ptr<ErrorType>& t, const Tree& at) override;

private:
    std::shared_ptr<IdentifierTree> identifier(const NamePtr& name, const Tree& at);
    // An identifier naming `symbol` (the error name when there is none) with `type`.
    ExprPtr symbolIdentifier(const SymbolPtr& symbol, const TypePtr& type, const Tree& at);
    std::shared_ptr<NameTable> names_;
};

}  // namespace voxc
