#pragma once
// The C++ spelling of 岚枢 types. Objects live in shared pointers ("std::shared_ptr<形状>"); the basic
// types, classes that forbid pointer use and what a caller asks for bare are written as the class name
// alone. A class of another package is qualified by its package's namespace, except the foundation
// runtime's namespace "vox", which every header opens.
#include <memory>
#include <sstream>
#include <string>

#include "code/symbol_table.h"
#include "code/type.h"
#include "util/context.h"
#include "util/name_table.h"

namespace voxc {

// The foundation runtime's namespace.
inline constexpr const char* kFoundationNamespace = "vox";

// The namespace of a package in C++: its output name with every "." made "_", since a dotted name is
// no C++ identifier.
std::string cxxNamespace(const Symbol& package);
// The namespace of the class's package; empty for a class outside every package.
std::string cxxNamespaceOf(const ClassSymbol& cls);

// How one type is wanted.
struct TypePrintNode {
    bool bare = false;             // without the shared-pointer wrapper
    std::string currentNamespace;  // the namespace of the file being written
};

class CxxTypePrinter : public TypeVisitor<void, TypePrintNode&, std::stringstream&> {
public:
    explicit CxxTypePrinter(const ContextPtr& context);

    std::string print(const TypePtr& type, const std::string& currentNamespace, bool bare = false);
    // The class's name as the file of `currentNamespace` writes it: its alias text, else its output name,
    // qualified when it lives in another namespace than that one and "vox".
    std::string className(const ClassSymbol& cls, const std::string& currentNamespace) const;
    // Whether values of the class are written without the shared-pointer wrapper.
    bool isValueClass(const std::shared_ptr<ClassSymbol>& cls) const;
    bool isAlias(const ClassSymbol& cls) const;
    // Whether the class is written as a header and an implementation file of its own, which other files
    // include: marked for output, not excluded, no template, no alias of a runtime type.
    bool hasOwnFiles(const std::shared_ptr<ClassSymbol>& cls) const;

    void visitClassType(const std::shared_ptr<ClassType>& t, TypePrintNode& node, std::stringstream& out) override;
    void visitArrayType(const std::shared_ptr<ArrayType>& t, TypePrintNode& node, std::stringstream& out) override;
    void visitTemplateType(const std::shared_ptr<TemplateType>& t, TypePrintNode& node,
                           std::stringstream& out) override;
    void visitTypeVariable(const std::shared_ptr<TypeVariable>& t, TypePrintNode& node,
                           std::stringstream& out) override;
    void visitVariantType(const std::shared_ptr<VariantType>&, TypePrintNode&, std::stringstream& out) override {
        out << "std::any";
    }
    void visitVoidType(const std::shared_ptr<VoidType>&, TypePrintNode&, std::stringstream& out) override {
        out << "void";
    }
    void visitNullType(const std::shared_ptr<NullType>&, TypePrintNode&, std::stringstream& out) override {
        out << "std::nullptr_t";
    }

private:
    void element(const TypePtr& t, TypePrintNode& node, std::stringstream& out);

    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SymbolTable> symbols_;
};

}  // namespace voxc
