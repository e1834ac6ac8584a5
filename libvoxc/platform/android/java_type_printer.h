#pragma once
// A type's Java spelling: a class by its output name (an alias class by its alias text, with its type
// arguments when it is a template instance), an array as element + "[]", the variant as Object, void and
// the null type as void.
#include <memory>
#include <sstream>
#include <string>

#include "code/type.h"
#include "util/name_table.h"

namespace voxc {

class JavaTypePrinter : public TypeVisitor<void, std::stringstream&> {
public:
    explicit JavaTypePrinter(std::shared_ptr<NameTable> names) : names_(std::move(names)) {}

    std::string print(const TypePtr& type);

    void visitClassType(const std::shared_ptr<ClassType>& t, std::stringstream& out) override;
    void visitArrayType(const std::shared_ptr<ArrayType>& t, std::stringstream& out) override;
    void visitTypeVariable(const std::shared_ptr<TypeVariable>& t, std::stringstream& out) override;
    void visitTemplateType(const std::shared_ptr<TemplateType>& t, std::stringstream& out) override;
    void visitVariantType(const std::shared_ptr<VariantType>&, std::stringstream& out) override { out << "Object"; }
    void visitVoidType(const std::shared_ptr<VoidType>&, std::stringstream& out) override { out << "void"; }
    void visitNullType(const std::shared_ptr<NullType>&, std::stringstream& out) override { out << "void"; }

    // The alias text of an alias class ("指代类"), or empty.
    std::string aliasOf(const ClassSymbol& cls) const;

private:
    std::shared_ptr<NameTable> names_;
};

}  // namespace voxc
