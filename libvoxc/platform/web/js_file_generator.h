#pragma once
// One ES module per output class: the imports of the classes it needs, then "export class" with its
// members, events as a dispatching method, a receiver field and a "bind_" method, and the bodies in the
// JavaScript tokens of the shared target printer.
#include <memory>
#include <string>

#include "annotate/annotation_manager.h"
#include "backend/number_kinds.h"
#include "backend/target_printer.h"
#include "code/symbol_table.h"
#include "util/context.h"
#include "util/name_table.h"

namespace voxc {

// A class prints as its alias text when it is an alias class, otherwise as its output name; arrays, the
// variant and void print nothing (JavaScript declares no types).
std::string jsTypeName(const TypePtr& type, const NameTable& names);

class JsFileGenerator : public TargetPrinter {
public:
    explicit JsFileGenerator(const ContextPtr& context);

    // The module of one class; empty for a class excluded from output.
    std::string generate(const std::shared_ptr<ClassTree>& cls, CodeWriter& out);

    void visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, CodeWriter& out) override;
    // 整数 arithmetic wraps at 32 bits and divides toward zero; 长整数 is a BigInt kept to 64 bits; where a
    // value of one kind takes the place of another it is converted.
    void visitBinary(const std::shared_ptr<BinaryTree>& t, CodeWriter& out) override;
    void visitUnary(const std::shared_ptr<UnaryTree>& t, CodeWriter& out) override;
    void visitAssign(const std::shared_ptr<AssignTree>& t, CodeWriter& out) override;
    void visitReturn(const std::shared_ptr<ReturnTree>& t, CodeWriter& out) override;
    void visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, CodeWriter& out) override;

protected:
    // An array, or a class of the JavaScript runtime (an alias class), is walked with "for … of"; an
    // object of a program or library class is walked through the iterator its "取遍历器" answers.
    IteratorWalk iteratorWalk(const ForEachTree& t) override;
    void printType(const ExprPtr& typeTree, CodeWriter& out) override;
    void printNewClass(const std::shared_ptr<NewClassTree>& t, CodeWriter& out) override;
    void printNewArray(const std::shared_ptr<NewArrayTree>& t, CodeWriter& out) override;
    void printTypeCast(const std::shared_ptr<TypeCastTree>& t, CodeWriter& out) override;
    void printLocalVariable(const std::shared_ptr<VariableTree>& t, CodeWriter& out) override;
    void printLocalHandler(const std::shared_ptr<EventTree>& t, CodeWriter& out) override;

private:
    void member(const StmtPtr& m, CodeWriter& out);
    void memberVariable(const std::shared_ptr<VariableTree>& t, CodeWriter& out);
    void method(const std::shared_ptr<MethodTree>& t, const std::string& name, CodeWriter& out);
    void eventDeclaration(const std::shared_ptr<MethodTree>& t, CodeWriter& out);
    std::string parameterList(const MethodTree& t) const;
    // The value a non-void event answers when no handler is bound.
    std::string defaultValue(const TypePtr& type) const;
    void processOutputAnnotations(const std::shared_ptr<AnnotatedTree>& declaration);
    NumberKind numberOf(const TypePtr& type) const { return numberKindOf(type, *symbols_); }
    // The expression as a value of the kind `wanted`: an 整数 where a 长整数 goes becomes a BigInt, a 长整数
    // where a floating value goes a number.
    void valueAs(const ExprPtr& e, NumberKind wanted, CodeWriter& out);

    ContextPtr context_;
    std::shared_ptr<NameTable> names_;
    std::shared_ptr<SymbolTable> symbols_;
    std::shared_ptr<AnnotationManager> annotations_;
    std::shared_ptr<ClassSymbol> currentClass_;
    TypePtr returnType_;  // of the method or handler being printed
};

}  // namespace voxc
