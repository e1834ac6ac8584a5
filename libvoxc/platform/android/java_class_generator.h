#pragma once
// One Java source file per output class: the package line, the imports ("导入Java" values, the classes it
// depends on, the application's R class), the class with its members, events as listener interfaces with
// a setter and a dispatching method, and the bodies in the Java tokens of the shared target printer.
#include <memory>
#include <set>
#include <string>

#include "annotate/annotation_manager.h"
#include "backend/target_printer.h"
#include "code/symbol_table.h"
#include "enter/target_output.h"
#include "platform/android/java_type_printer.h"
#include "util/context.h"
#include "util/name_table.h"

namespace voxc {

// The text of one file, and the import lines already in it.
class JavaGeneratorNode : public CodeWriter {
public:
    // False when the file has this import already.
    bool addImport(const std::string& name) { return imports_.insert(name).second; }

private:
    std::set<std::string> imports_;
};

// The name of the listener interface of the event whose output name is `eventName`: that name with its
// first ASCII letter upper-cased, then "Listener".
std::string listenerName(const std::string& eventName);

class JavaClassGenerator : public TargetPrinter {
public:
    explicit JavaClassGenerator(const ContextPtr& context);

    // The Java file of one class; nothing for a class excluded from output.
    void generate(const std::shared_ptr<ClassTree>& cls, JavaGeneratorNode& out);
    // A type's Java spelling.
    std::string javaType(const TypePtr& type) { return types_.print(type); }

    void visitIdentifier(const std::shared_ptr<IdentifierTree>& t, CodeWriter& out) override;
    void visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, CodeWriter& out) override;
    void visitLiteral(const std::shared_ptr<LiteralTree>& t, CodeWriter& out) override;
    // Texts compare by their characters, not as the same object.
    void visitBinary(const std::shared_ptr<BinaryTree>& t, CodeWriter& out) override;

protected:
    void printType(const ExprPtr& typeTree, CodeWriter& out) override;
    void printNewClass(const std::shared_ptr<NewClassTree>& t, CodeWriter& out) override;
    void printNewArray(const std::shared_ptr<NewArrayTree>& t, CodeWriter& out) override;
    void printTypeCast(const std::shared_ptr<TypeCastTree>& t, CodeWriter& out) override;
    // An array, or a class of the Java runtime (an alias class), is walked by an enhanced for; an object of
    // a program or library class, which is no java.lang.Iterable, through the iterator its "取遍历器" answers.
    IteratorWalk iteratorWalk(const ForEachTree& t) override;
    void printLocalVariable(const std::shared_ptr<VariableTree>& t, CodeWriter& out) override;
    void printLocalHandler(const std::shared_ptr<EventTree>& t, CodeWriter& out) override;

private:
    void imports(const ClassSymbol& cls, JavaGeneratorNode& out);
    void member(const StmtPtr& m, CodeWriter& out);
    void memberVariable(const std::shared_ptr<VariableTree>& t, CodeWriter& out);
    void method(const std::shared_ptr<MethodTree>& t, const std::string& name, CodeWriter& out);
    void eventDeclaration(const std::shared_ptr<MethodTree>& t, CodeWriter& out);
    // "public ", "static " and "final " as the symbol has them, then its prefix code.
    std::string modifiers(const Symbol& symbol, bool constantToo) const;
    std::string parameterList(const MethodTree& t);
    std::string argumentNames(const MethodTree& t) const;
    // The value a non-void event answers when no listener is set.
    std::string defaultValue(const TypePtr& type) const;
    void processOutputAnnotations(const std::shared_ptr<AnnotatedTree>& declaration);

    ContextPtr context_;
    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SymbolTable> symbols_;
    std::shared_ptr<AnnotationManager> annotations_;
    std::shared_ptr<TargetOutput> output_;
    JavaTypePrinter types_;
    std::shared_ptr<ClassSymbol> currentClass_;
};

}  // namespace voxc
