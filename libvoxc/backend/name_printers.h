#pragma once
// Two ways of turning an expression into a name: the dotted full name of a qualified name, and an
// identifier-like text built from any expression (for names derived from what a declaration holds).
#include <ostream>
#include <string>

#include "tree/tree_visitor.h"

namespace voxc {

// 甲.乙.丙 → "甲.乙.丙"; other trees print nothing.
class FullNamePrinter : public TreeVisitor<void, std::ostream&> {
public:
    // Stateless, so one instance serves every caller.
    static FullNamePrinter& shared();
    std::string print(const TreePtr& tree);

    void visitIdentifier(const std::shared_ptr<IdentifierTree>& t, std::ostream& out) override;
    void visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, std::ostream& out) override;
};

// 甲.乙(1) → "甲_乙_Call_"; 列表<文本> → "列表__文本__"; -甲 → "_Neg_甲"; literals print nothing.
class ExpressionAsNamePrinter : public TreeWalker<std::ostream&> {
public:
    static std::string print(const TreePtr& tree);

    void visitIdentifier(const std::shared_ptr<IdentifierTree>& t, std::ostream& out) override;
    void visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, std::ostream& out) override;
    void visitArrayType(const std::shared_ptr<ArrayTypeTree>& t, std::ostream& out) override;
    void visitTemplateType(const std::shared_ptr<TemplateTypeTree>& t, std::ostream& out) override;
    void visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, std::ostream& out) override;
    void visitNewClass(const std::shared_ptr<NewClassTree>& t, std::ostream& out) override;
    void visitArrayAccess(const std::shared_ptr<ArrayAccessTree>& t, std::ostream& out) override;
    void visitTypeCast(const std::shared_ptr<TypeCastTree>& t, std::ostream& out) override;
    void visitParens(const std::shared_ptr<ParensTree>& t, std::ostream& out) override;
    void visitUnary(const std::shared_ptr<UnaryTree>& t, std::ostream& out) override;
    void visitLiteral(const std::shared_ptr<LiteralTree>&, std::ostream&) override {}
};

}  // namespace voxc
