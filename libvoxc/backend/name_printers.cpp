/*
 * Two visitors write name text into a stream that is passed down the walk, so the parts land in
 * reading order. One joins them with dots, the other with underscores and marker words such as
 * "_Call"; in both, print makes the stream and starts the walk.
 */
#include "backend/name_printers.h"

#include <sstream>

namespace voxc {
namespace {

void printName(const NamePtr& name, std::ostream& out) {
    if (name) out << name->getString();
}

}  // namespace

// Built on the first call, which C++ guarantees to happen once even with several threads.
FullNamePrinter& FullNamePrinter::shared() {
    static FullNamePrinter printer;
    return printer;
}

std::string FullNamePrinter::print(const TreePtr& tree) {
    std::ostringstream out;
    visitTree(tree, out);
    return out.str();
}

void FullNamePrinter::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, std::ostream& out) {
    printName(t->name, out);
}

// The target goes first, so 甲.乙.丙, nested as (甲.乙).丙, reads left to right. A target that prints
// nothing, such as a call, leaves ".乙".
void FullNamePrinter::visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, std::ostream& out) {
    visitTree(t->target, out);
    out << ".";
    if (t->member) printName(t->member->name, out);
}

std::string ExpressionAsNamePrinter::print(const TreePtr& tree) {
    std::ostringstream out;
    ExpressionAsNamePrinter printer;
    printer.visitTree(tree, out);
    return out.str();
}

void ExpressionAsNamePrinter::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, std::ostream& out) {
    printName(t->name, out);
}

// The result need not be unique: 甲.乙 and an identifier spelled 甲_乙 give the same text.
void ExpressionAsNamePrinter::visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, std::ostream& out) {
    visitTree(t->target, out);
    out << "_";
    if (t->member) printName(t->member->name, out);
}

// The size is left out, so arrays of 文本 of different sizes all give "文本_Array".
void ExpressionAsNamePrinter::visitArrayType(const std::shared_ptr<ArrayTypeTree>& t, std::ostream& out) {
    visitTree(t->elementType, out);
    out << "_Array";
}

// Arguments follow each other with no separator: 字典<文本, 整数> gives "字典__文本整数__".
void ExpressionAsNamePrinter::visitTemplateType(const std::shared_ptr<TemplateTypeTree>& t, std::ostream& out) {
    visitTree(t->baseType, out);
    out << "__";
    for (const auto& a : t->arguments) visitTree(a, out);
    out << "__";
}

// Each argument brings its underscore even when it prints nothing: 甲(1, 乙) gives "甲_Call__乙".
void ExpressionAsNamePrinter::visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, std::ostream& out) {
    visitTree(t->callee, out);
    out << "_Call";
    for (const auto& a : t->arguments) {
        out << "_";
        visitTree(a, out);
    }
}

// Constructor arguments do not enter the name.
void ExpressionAsNamePrinter::visitNewClass(const std::shared_ptr<NewClassTree>& t, std::ostream& out) {
    out << "New_";
    visitTree(t->classType, out);
}

void ExpressionAsNamePrinter::visitArrayAccess(const std::shared_ptr<ArrayAccessTree>& t, std::ostream& out) {
    visitTree(t->array, out);
    out << "_Member_";
    visitTree(t->index, out);
}

void ExpressionAsNamePrinter::visitTypeCast(const std::shared_ptr<TypeCastTree>& t, std::ostream& out) {
    visitTree(t->expression, out);
    out << "_As_";
    visitTree(t->targetType, out);
}

void ExpressionAsNamePrinter::visitParens(const std::shared_ptr<ParensTree>& t, std::ostream& out) {
    out << "_";
    visitTree(t->expression, out);
    out << "_";
}

// A plus leaves no trace, so +甲 gives "甲".
void ExpressionAsNamePrinter::visitUnary(const std::shared_ptr<UnaryTree>& t, std::ostream& out) {
    if (t->op == int32_t(TokenKind::MINUS)) out << "_Neg_";
    visitTree(t->operand, out);
}

}  // namespace voxc
