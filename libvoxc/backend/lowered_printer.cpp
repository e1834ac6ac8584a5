/*
 * Turns a tree into indented pseudo-source with one visitor class whose methods come in two sorts.
 * Statement and declaration visitors write finished lines at the indent they are handed, while
 * expression visitors write bare text and ignore the indent. The two meet in expr, which runs a
 * fresh printer over a subtree and returns its text, so a line is put together as a string before
 * it reaches the outer stream. The trees are only read.
 */
#include "backend/lowered_printer.h"

#include <sstream>

#include "code/symbol.h"
#include "tree/tree_visitor.h"

namespace voxc {
namespace {

// The qualified call reaches the voxc function that takes a TokenKind, not this wrapper of the
// same name. An operator without a spelling shows as "?", so the two operands never run together.
std::string operatorText(int32_t op) {
    std::string_view text = voxc::operatorText(TokenKind(op));
    return std::string(text.empty() ? "?" : text);
}

std::string nameOf(const NamePtr& name) { return name ? name->getString() : std::string(); }

// Statements and declarations write whole lines at `indent`; expressions write inline.
class Printer : public TreeVisitor<void, int> {
public:
    // Each nested printer has a stream of its own, so half-built expression text never lands among
    // the outer lines.
    std::ostringstream out;

    // The indent starts at 0 and only grows on the way down; the cast relies on that, since a
    // negative value would become a huge count of tabs.
    void line(int indent, const std::string& text) { out << std::string(size_t(indent), '\t') << text << "\n"; }
    // Starts again at indent 0 and suits trees that print inline: a tree that prints whole lines
    // would bring its newlines into the middle of the caller's line.
    std::string expr(const TreePtr& t) {
        Printer p;
        p.visitTree(t, 0);
        return p.out.str();
    }
    // The separator goes before each item but the first, so no items give an empty string and
    // three give "a, b, c".
    std::string list(const std::vector<ExprPtr>& items) {
        std::string s;
        for (size_t i = 0; i < items.size(); ++i) s += (i ? ", " : "") + expr(items[i]);
        return s;
    }
    // Writes only the statements, with no header or braces, which are the caller's part. A missing
    // block writes nothing, so a method without a body still gets its first and last line.
    void body(const std::shared_ptr<BlockTree>& block, int indent) {
        if (block)
            for (const auto& s : block->statements) visitTree(s, indent);
    }

    void visitClass(const std::shared_ptr<ClassTree>& t, int indent) override {
        line(indent, "类 " + expr(t->name) + (t->superclass ? " : " + expr(t->superclass) : ""));
        for (const auto& m : t->members) visitTree(m, indent + 1);
        line(indent, "结束 类");
    }
    // Serves methods and events alike, since an event tree is accepted as a MethodTree. Two
    // parameters and a result print as "(甲 : 整数, 乙 : 文本) : 整数"; without a return type the text
    // ends at the bracket.
    std::string parameters(const MethodTree& t) {
        std::string params;
        for (size_t i = 0; i < t.parameters.size(); ++i)
            params += (i ? ", " : "") + expr(t.parameters[i]->name) + " : " + expr(t.parameters[i]->varType);
        return "(" + params + ")" + (t.returnType ? " : " + expr(t.returnType) : "");
    }
    void visitMethod(const std::shared_ptr<MethodTree>& t, int indent) override {
        // The order of the names has to match the numbers in methodKind, which is used as the
        // index. A kind outside 0 to 3 falls back to "方法" instead of reading past the array.
        static const char* kinds[] = {"方法", "属性读", "属性写", "定义事件"};
        const char* kind = t->methodKind >= 0 && t->methodKind < 4 ? kinds[t->methodKind] : "方法";
        line(indent, std::string(kind) + " " + expr(t->name) + parameters(*t));
        body(t->body, indent + 1);
        line(indent, "结束 方法");
    }
    void visitEvent(const std::shared_ptr<EventTree>& t, int indent) override {
        line(indent, "事件 " + expr(t->target) + " : " + expr(t->name) + parameters(*t));
        body(t->body, indent + 1);
        line(indent, "结束 事件");
    }
    // Type and initial value are each left out when absent, giving "变量 甲 : 整数 = 1" in full and "变量
    // 甲" at the least.
    void visitVariable(const std::shared_ptr<VariableTree>& t, int indent) override {
        line(indent, "变量 " + expr(t->name) + (t->varType ? " : " + expr(t->varType) : "") +
                         (t->init ? " = " + expr(t->init) : ""));
    }
    // Braces appear only for a block that is visited as a statement itself; the bodies of loops,
    // branches and methods go through body and get none.
    void visitBlock(const std::shared_ptr<BlockTree>& t, int indent) override {
        line(indent, "{");
        body(t, indent + 1);
        line(indent, "}");
    }
    void visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t, int indent) override {
        line(indent, expr(t->expression));
    }
    // Code segments are the lines of embedded code, shown on one line with " | " between them.
    std::string segments(const std::vector<std::shared_ptr<CodeSegmentTree>>& list) {
        std::string code;
        for (size_t i = 0; i < list.size(); ++i) code += (i ? " | " : "") + expr(list[i]);
        return code;
    }
    void visitCodeStatement(const std::shared_ptr<CodeStatementTree>& t, int indent) override {
        line(indent, "code " + segments(t->segments));
    }
    void visitIf(const std::shared_ptr<IfTree>& t, int indent) override {
        line(indent, "如果 " + expr(t->condition) + " 则");
        body(t->thenBlock, indent + 1);
        // An else block has its statements put straight under "否则". Any other else part is visited
        // whole one level deeper, so an if found there prints its own "结束 如果" before the outer
        // one.
        if (auto b = treeAs<BlockTree>(t->elsePart)) {
            line(indent, "否则");
            body(b, indent + 1);
        } else if (t->elsePart) {
            line(indent, "否则");
            visitTree(t->elsePart, indent + 1);
        }
        line(indent, "结束 如果");
    }
    void visitForLoop(const std::shared_ptr<ForLoopTree>& t, int indent) override {
        // The order is fixed as variable, start, end, step: "循环(甲, 1, 10, 1)" counts from 1 to 10.
        line(indent, "循环(" + list({t->variable, t->from, t->to, t->step}) + ")");
        body(t->body, indent + 1);
        line(indent, "结束 循环");
    }
    // All three loop kinds open with "循环"; the arrow is what marks this one, as in "循环(甲 -> 乙,
    // 丙)". The second variable is optional.
    void visitForEach(const std::shared_ptr<ForEachTree>& t, int indent) override {
        line(indent,
             "循环(" + expr(t->iterated) + " -> " + expr(t->first) + (t->second ? ", " + expr(t->second) : "") + ")");
        body(t->body, indent + 1);
        line(indent, "结束 循环");
    }
    void visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, int indent) override {
        line(indent, "循环(" + expr(t->condition) + ")");
        body(t->body, indent + 1);
        line(indent, "结束 循环");
    }
    void visitSwitch(const std::shared_ptr<SwitchTree>& t, int indent) override {
        line(indent, "判断 " + expr(t->selector));
        for (const auto& c : t->cases) visitTree(c, indent + 1);
        // The default case is printed last and through body, not visitCase, which would head it
        // with "分支". Its statements sit at indent + 2, level with those of the other cases.
        if (t->defaultCase) {
            line(indent + 1, "否则");
            body(t->defaultCase->body, indent + 2);
        }
        line(indent, "结束 判断");
    }
    // Several conditions share one line, as in "分支 1, 2". There is no closing line: a branch ends
    // where the next header or "结束 判断" begins.
    void visitCase(const std::shared_ptr<CaseTree>& t, int indent) override {
        line(indent, "分支 " + list(t->conditions));
        body(t->body, indent + 1);
    }

    void visitIdentifier(const std::shared_ptr<IdentifierTree>& t, int) override { out << nameOf(t->name); }
    void visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, int) override {
        out << expr(t->target) << "." << (t->member ? nameOf(t->member->name) : "");
    }
    void visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, int) override {
        out << expr(t->callee) << "(" << list(t->arguments) << ")";
    }
    void visitNewClass(const std::shared_ptr<NewClassTree>& t, int) override {
        out << "创建 " << expr(t->classType) << "(" << list(t->arguments) << ")";
    }
    void visitNewArray(const std::shared_ptr<NewArrayTree>& t, int) override { out << "{" << list(t->elements) << "}"; }
    // Prints the same form as visitNewArray, so the output does not tell the two kinds of tree
    // apart.
    void visitMultiExpr(const std::shared_ptr<MultiExprTree>& t, int) override {
        out << "{" << list(t->expressions) << "}";
    }
    void visitArrayAccess(const std::shared_ptr<ArrayAccessTree>& t, int) override {
        out << expr(t->array) << "[" << expr(t->index) << "]";
    }
    void visitArrayType(const std::shared_ptr<ArrayTypeTree>& t, int) override {
        out << expr(t->elementType) << "[" << expr(t->size) << "]";
    }
    void visitTemplateType(const std::shared_ptr<TemplateTypeTree>& t, int) override {
        out << expr(t->baseType) << "<" << list(t->arguments) << ">";
    }
    void visitLiteral(const std::shared_ptr<LiteralTree>& t, int) override {
        switch (t->value.kind) {
            // The text goes out exactly as the tree holds it; no escaping is added here, so a
            // comparison sees what lowering stored.
            case ConstKind::TEXT: out << "\"" << t->value.text << "\""; break;
            case ConstKind::NONE: out << "空"; break;
            default: out << t->value.toString();
        }
    }
    // Written without indent or newline; visitExpressionStatement supplies both when the return is
    // the expression it wraps. Break and continue work the same way.
    void visitReturn(const std::shared_ptr<ReturnTree>& t, int) override {
        out << "返回" << (t->expression ? " " + expr(t->expression) : "");
    }
    void visitBreak(const std::shared_ptr<BreakTree>&, int) override { out << "退出循环"; }
    void visitContinue(const std::shared_ptr<ContinueTree>&, int) override { out << "跳过循环"; }
    void visitTypeCast(const std::shared_ptr<TypeCastTree>& t, int) override {
        out << "(" << expr(t->expression) << " 为 " << expr(t->targetType) << ")";
    }
    void visitInstanceOf(const std::shared_ptr<InstanceOfTree>& t, int) override {
        out << expr(t->expression) << " 属于 " << expr(t->testedType);
    }
    void visitAssign(const std::shared_ptr<AssignTree>& t, int) override {
        out << expr(t->target) << " = " << expr(t->value);
    }
    void visitExchange(const std::shared_ptr<ExchangeTree>& t, int) override {
        out << expr(t->left) << " <=> " << expr(t->right);
    }
    void visitAwait(const std::shared_ptr<AwaitTree>& t, int) override { out << "等待 " << expr(t->expression); }
    void visitParens(const std::shared_ptr<ParensTree>& t, int) override { out << "(" << expr(t->expression) << ")"; }
    // Only minus is told apart; an operand under any other operator is shown with a plus.
    void visitUnary(const std::shared_ptr<UnaryTree>& t, int) override {
        out << (t->op == int32_t(TokenKind::MINUS) ? "-" : "+") << expr(t->operand);
    }
    // No brackets are added for nesting; they show only where the tree has a ParensTree. A product
    // whose left operand is a bare sum therefore prints the same as a sum whose right operand is a
    // product.
    void visitBinary(const std::shared_ptr<BinaryTree>& t, int) override {
        out << expr(t->left) << " " << operatorText(t->op) << " " << expr(t->right);
    }
    void visitCodeExpression(const std::shared_ptr<CodeExpressionTree>& t, int) override {
        out << "code " << segments(t->segments);
    }
    // Parts are joined with nothing between them, because any spaces belong to the code text
    // itself.
    void visitCodeSegment(const std::shared_ptr<CodeSegmentTree>& t, int) override {
        for (const auto& p : t->parts) out << expr(p);
    }
    void visitCodeText(const std::shared_ptr<CodeTextTree>& t, int) override { out << t->text; }
    void visitCodeRef(const std::shared_ptr<CodeRefTree>& t, int) override {
        out << "#" << codeRefKindName(t->refKind) << "<" << expr(t->target) << ">";
    }
    // A fixed placeholder lets a tree with errors in it print to the end.
    void visitErroneous(const std::shared_ptr<ErroneousTree>&, int) override { out << "<错误>"; }
};

}  // namespace

// A statement or declaration gives text that ends in a newline; a bare expression gives its text
// alone.
std::string printLowered(const TreePtr& tree) {
    Printer p;
    p.visitTree(tree, 0);
    return p.out.str();
}

}  // namespace voxc
