/*
 * Renders a syntax tree as indented S-expression text. toSExpression starts a Printer at depth 0;
 * print turns a missing tree into "_" and sends the rest through the visitor's dispatch to the
 * visit method of its kind, which builds its string from the strings of its children. The integer
 * passed along is the nesting depth: children put on a line of their own get depth + 1, inline
 * children keep the depth of their parent. The printer holds no state, so the text depends on the
 * tree and the depth alone.
 */
#include "tree/tree_printer.h"

#include <cstdio>

#include "tree/tree_visitor.h"
#include "util/string_escapes.h"

namespace voxc {
namespace {

// Gives the spelling of an operator, or the name of its token kind when it has no spelling, so
// that the head of a unary or binary form is not left blank. The voxc:: qualifier reaches the
// function declared directly in the namespace; this one hides it from an unqualified lookup.
std::string operatorText(int32_t op) {
    auto kind = static_cast<TokenKind>(op);
    std::string_view text = voxc::operatorText(kind);
    return std::string(text.empty() ? tokenKindName(kind) : text);
}

// Encodes one code point as one to four UTF-8 bytes. The shifts bind tighter than the bitwise or,
// so 0xE0 | cp >> 12 places the top bits behind the length marker. For U+771F the third branch
// gives E7 (0xE0 | 7), 9C (0x80 | 0x1C) and 9F (0x80 | 0x1F).
std::string utf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) s += char(cp);
    else if (cp < 0x800) s += {char(0xC0 | cp >> 6), char(0x80 | (cp & 0x3F))};
    else if (cp < 0x10000) s += {char(0xE0 | cp >> 12), char(0x80 | (cp >> 6 & 0x3F)), char(0x80 | (cp & 0x3F))};
    else
        s += {char(0xF0 | cp >> 18), char(0x80 | (cp >> 12 & 0x3F)), char(0x80 | (cp >> 6 & 0x3F)),
              char(0x80 | (cp & 0x3F))};
    return s;
}

// Overrides the visit of every kind in VOXC_TREE_VISITS. A kind added there without an override
// here would print as an empty string, because the inherited visit answers R{}.
class Printer : public TreeVisitor<std::string, int> {
public:
    // Children go through here rather than straight to visitTree, which answers an empty string
    // for null. The "_" keeps the position of a missing operand visible: an assignment without a
    // target reads "(= _ 1)".
    std::string print(const TreePtr& t, int indent) { return t ? visitTree(t, indent) : "_"; }

    std::string visitCompilationUnit(const std::shared_ptr<CompilationUnitTree>& t, int i) override {
        std::string s = "(unit level=" + std::to_string(t->level);
        if (t->packageName) s += " package=" + print(t->packageName, i);
        // The modifiers, annotations and doc text belong to the unit itself, so they come before
        // the line breaks of its definitions.
        s += declared(*t, i);
        for (auto& d : t->definitions) s += line(i + 1) + print(d, i + 1);
        return s + ")";
    }
    // A template parameter prints as <T>, or as <T=D> when it has a default type. Members come
    // first and code statements after them, whatever their order in the source.
    std::string visitClass(const std::shared_ptr<ClassTree>& t, int i) override {
        std::string s = "(class " + print(t->name, i);
        for (auto& p : t->templateParameters)
            s += " <" + print(p.name, i) + (p.defaultType ? "=" + print(p.defaultType, i) : "") + ">";
        if (t->superclass) s += " super=" + print(t->superclass, i);
        s += declared(*t, i);
        for (auto& m : t->members) s += line(i + 1) + print(m, i + 1);
        for (auto& c : t->codeStatements) s += line(i + 1) + print(c, i + 1);
        return s + ")";
    }
    // Type and initialiser are left out when absent, and the declaration details close the form:
    // "(var x : T = 1 mods=0x1)".
    std::string visitVariable(const std::shared_ptr<VariableTree>& t, int i) override {
        std::string s = std::string(t->isParameter ? "(param " : "(var ") + print(t->name, i);
        if (t->varType) s += " : " + print(t->varType, i);
        if (t->init) s += " = " + print(t->init, i);
        return s + declared(*t, i) + ")";
    }
    std::string visitMethod(const std::shared_ptr<MethodTree>& t, int i) override {
        // The table is indexed by the method kind, so its order must match the numbering of the
        // kinds. The mask keeps the index within the four entries.
        static const char* kinds[] = {"method", "getter", "setter", "define-event"};
        return signature(kinds[t->methodKind & 3], *t, "", i);
    }
    // An event shares the layout of a method, with its target set before the name: "(event target
    // : name (...)". The other method forms pass an empty target.
    std::string visitEvent(const std::shared_ptr<EventTree>& t, int i) override {
        return signature("event", *t, print(t->target, i) + " : ", i);
    }
    std::string visitAnnotation(const std::shared_ptr<AnnotationTree>& t, int i) override {
        std::string s = "(@" + print(t->name, i);
        for (auto& a : t->arguments) s += " " + print(a, i);
        return s + ")";
    }
    std::string visitCodeSegment(const std::shared_ptr<CodeSegmentTree>& t, int i) override {
        // This indent is the one stored in the segment, not the depth of the printer; the parts
        // follow on the same line.
        std::string s = "(line " + std::to_string(t->indent);
        for (auto& p : t->parts) s += " " + print(p, i);
        return s + ")";
    }
    // The segments stay on the current line because the form stands inside an expression;
    // visitCodeStatement gives each segment a line of its own.
    std::string visitCodeExpression(const std::shared_ptr<CodeExpressionTree>& t, int i) override {
        std::string s = "(code-expr";
        for (auto& seg : t->segments) s += " " + print(seg, i);
        return s + ")";
    }
    std::string visitCodeStatement(const std::shared_ptr<CodeStatementTree>& t, int i) override {
        std::string s = t->multiLine ? "(@code" : "(code";
        if (t->tag) s += " tag=" + print(t->tag, i);
        for (auto& seg : t->segments) s += line(i + 1) + print(seg, i + 1);
        return s + ")";
    }
    std::string visitBlock(const std::shared_ptr<BlockTree>& t, int i) override {
        std::string s = "(block";
        for (auto& st : t->statements) s += line(i + 1) + print(st, i + 1);
        return s + ")";
    }
    // Adds no wrapper, so a statement made of a call prints the same text as the call itself.
    std::string visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t, int i) override {
        return print(t->expression, i);
    }
    std::string visitIf(const std::shared_ptr<IfTree>& t, int i) override {
        std::string s = "(if " + print(t->condition, i) + line(i + 1) + print(t->thenBlock, i + 1);
        // An else part that is itself an if prints as "else (if ..." and puts its own branches one
        // level deeper, so a long chain keeps moving to the right.
        if (t->elsePart) s += line(i + 1) + "else " + print(t->elsePart, i + 1);
        return s + ")";
    }
    std::string visitSwitch(const std::shared_ptr<SwitchTree>& t, int i) override {
        std::string s = "(switch " + print(t->selector, i);
        for (auto& c : t->cases) s += line(i + 1) + print(c, i + 1);
        if (t->defaultCase) s += line(i + 1) + "default " + print(t->defaultCase, i + 1);
        return s + ")";
    }
    std::string visitCase(const std::shared_ptr<CaseTree>& t, int i) override {
        std::string s = "(case";
        for (auto& c : t->conditions) s += " " + print(c, i);
        return s + line(i + 1) + print(t->body, i + 1) + ")";
    }
    std::string visitForLoop(const std::shared_ptr<ForLoopTree>& t, int i) override {
        // The variable and both bounds are printed even when missing, as "_", so their positions
        // stay fixed; the optional step carries a label instead.
        std::string s = "(for " + print(t->variable, i) + " " + print(t->from, i) + " " + print(t->to, i);
        if (t->step) s += " step=" + print(t->step, i);
        return s + line(i + 1) + print(t->body, i + 1) + ")";
    }
    std::string visitForEach(const std::shared_ptr<ForEachTree>& t, int i) override {
        std::string s = "(foreach " + print(t->iterated, i) + " -> " + print(t->first, i);
        if (t->second) s += " " + print(t->second, i);
        return s + line(i + 1) + print(t->body, i + 1) + ")";
    }
    std::string visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, int i) override {
        return "(while " + print(t->condition, i) + line(i + 1) + print(t->body, i + 1) + ")";
    }
    // The suffix tells the numeric kinds apart: the value 1 prints as 1, 1L, 1f or 1d. %g keeps
    // six significant digits, so the double 1234567 reads 1.23457e+06d and two close values can
    // print alike. The result also fits easily into the buffer.
    std::string visitLiteral(const std::shared_ptr<LiteralTree>& t, int) override {
        const ConstValue& v = t->value;
        char buf[64];
        switch (v.kind) {
            case ConstValue::Kind::BOOL: return v.integer ? "真" : "假";
            case ConstValue::Kind::INT: return std::to_string(v.integer);
            case ConstValue::Kind::LONG: return std::to_string(v.integer) + "L";
            case ConstValue::Kind::FLOAT: std::snprintf(buf, sizeof buf, "%gf", v.real); return buf;
            case ConstValue::Kind::DOUBLE: std::snprintf(buf, sizeof buf, "%gd", v.real); return buf;
            case ConstValue::Kind::CHAR: return "'" + utf8(uint32_t(v.integer)) + "'";
            // Quoting escapes the text, which keeps a line break inside a literal from being
            // mistaken for the layout of the tree.
            case ConstValue::Kind::TEXT: return quoteStringLiteral(v.text);
            default: return "none";
        }
    }
    std::string visitArrayType(const std::shared_ptr<ArrayTypeTree>& t, int i) override {
        // An array type without a size ends in "[]", one with a size in "[3]".
        return print(t->elementType, i) + "[" + (t->size ? print(t->size, i) : "") + "]";
    }
    std::string visitTemplateType(const std::shared_ptr<TemplateTypeTree>& t, int i) override {
        std::string s = print(t->baseType, i) + "<";
        for (size_t k = 0; k < t->arguments.size(); ++k) s += (k ? ", " : "") + print(t->arguments[k], i);
        return s + ">";
    }
    // Prints the name and not the bound symbol, so the output is the same before and after
    // attribution. "?" marks an identifier without a name, as opposed to "_" for a missing tree.
    std::string visitIdentifier(const std::shared_ptr<IdentifierTree>& t, int) override {
        return t->name ? t->name->toString() : "?";
    }
    std::string visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, int i) override {
        return "(. " + print(t->target, i) + " " + print(t->member, i) + ")";
    }
    std::string visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, int i) override {
        // The callee opens the list and the arguments follow: f called with a and b gives "(call f
        // a b)", without arguments "(call f)".
        return list("(call " + print(t->callee, i), t->arguments, i);
    }
    std::string visitNewClass(const std::shared_ptr<NewClassTree>& t, int i) override {
        return "(new " + print(t->classType, i) + ")";
    }
    std::string visitNewArray(const std::shared_ptr<NewArrayTree>& t, int i) override {
        return list("(array", t->elements, i);
    }
    std::string visitArrayAccess(const std::shared_ptr<ArrayAccessTree>& t, int i) override {
        return "(index " + print(t->array, i) + " " + print(t->index, i) + ")";
    }
    std::string visitBreak(const std::shared_ptr<BreakTree>&, int) override { return "(break)"; }
    std::string visitContinue(const std::shared_ptr<ContinueTree>&, int) override { return "(continue)"; }
    std::string visitReturn(const std::shared_ptr<ReturnTree>& t, int i) override {
        return t->expression ? "(return " + print(t->expression, i) + ")" : "(return)";
    }
    std::string visitSubscribeEvent(const std::shared_ptr<SubscribeEventTree>& t, int i) override {
        std::string s = "(subscribe";
        for (auto& n : t->names) s += " " + print(n, i);
        return s + ")";
    }
    std::string visitTypeCast(const std::shared_ptr<TypeCastTree>& t, int i) override {
        return "(cast " + print(t->expression, i) + " " + print(t->targetType, i) + ")";
    }
    std::string visitAssign(const std::shared_ptr<AssignTree>& t, int i) override {
        return "(= " + print(t->target, i) + " " + print(t->value, i) + ")";
    }
    std::string visitExchange(const std::shared_ptr<ExchangeTree>& t, int i) override {
        return "(<=> " + print(t->left, i) + " " + print(t->right, i) + ")";
    }
    std::string visitInstanceOf(const std::shared_ptr<InstanceOfTree>& t, int i) override {
        return "(instanceof " + print(t->expression, i) + " " + print(t->testedType, i) + ")";
    }
    std::string visitMultiExpr(const std::shared_ptr<MultiExprTree>& t, int i) override {
        return list("(multi", t->expressions, i);
    }
    std::string visitAwait(const std::shared_ptr<AwaitTree>& t, int i) override {
        return "(await " + print(t->expression, i) + ")";
    }
    std::string visitParens(const std::shared_ptr<ParensTree>& t, int i) override {
        // Source parentheses have a node of their own and are shown, although the nesting of the
        // output already fixes the grouping.
        return "(parens " + print(t->expression, i) + ")";
    }
    std::string visitUnary(const std::shared_ptr<UnaryTree>& t, int i) override {
        // An operator with both a unary and a binary use is told apart by its operand count: "(-
        // x)" against "(- a b)".
        return "(" + operatorText(t->op) + " " + print(t->operand, i) + ")";
    }
    std::string visitBinary(const std::shared_ptr<BinaryTree>& t, int i) override {
        return "(" + operatorText(t->op) + " " + print(t->left, i) + " " + print(t->right, i) + ")";
    }
    std::string visitCodeText(const std::shared_ptr<CodeTextTree>& t, int) override {
        return quoteStringLiteral(t->text);
    }
    std::string visitCodeRef(const std::shared_ptr<CodeRefTree>& t, int i) override {
        return "(#" + std::string(codeRefKindName(t->refKind)) + " " + print(t->target, i) + ")";
    }
    // Keeps the message and the text of the skipped tokens, quoted one by one, so the source the
    // parser passed over stays visible.
    std::string visitErroneous(const std::shared_ptr<ErroneousTree>& t, int) override {
        std::string s = "(error " + quoteStringLiteral(t->message);
        for (auto& k : t->skipped) s += " " + quoteStringLiteral(k.text);
        return s + ")";
    }

private:
    // Two spaces per level: depth 2 gives a line break and four spaces. The break comes before the
    // child, so a closing parenthesis stays on the last line of its form.
    static std::string line(int indent) { return "\n" + std::string(indent * 2, ' '); }
    // Takes an opened form such as "(array", appends the items inline and closes it. The head is a
    // copy, so it can be extended in place.
    template <class V>
    std::string list(std::string head, const V& items, int i) {
        for (auto& e : items) head += " " + print(e, i);
        return head + ")";
    }
    // The part shared by units, classes, variables and methods. It begins with a space if anything
    // is present and is empty otherwise, so callers append it without a check. Zero modifiers are
    // omitted; 9 prints as " mods=0x9".
    std::string declared(const AnnotatedTree& t, int i) {
        std::string s;
        if (t.modifiers) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " mods=0x%llx", static_cast<unsigned long long>(t.modifiers));
            s += buf;
        }
        for (auto& a : t.annotations) s += " " + print(a, i);
        if (t.docComment) s += " doc=" + quoteStringLiteral(t.docComment->text);
        return s;
    }
    // Shared by methods and events. The parameter list is printed even when empty, as "()", while
    // a method without a body simply ends after its declaration details.
    std::string signature(const char* head, const MethodTree& t, const std::string& target, int i) {
        std::string s = std::string("(") + head + " " + target + print(t.name, i) + " (";
        for (size_t k = 0; k < t.parameters.size(); ++k) s += (k ? " " : "") + print(t.parameters[k], i);
        s += ")";
        if (t.returnType) s += " : " + print(t.returnType, i);
        s += declared(t, i);
        if (t.body) s += line(i + 1) + print(t.body, i + 1);
        return s + ")";
    }
};

}  // namespace

// Ends the text with one line break; a null tree gives "_" and that break.
std::string toSExpression(const TreePtr& tree) {
    Printer p;
    return p.print(tree, 0) + "\n";
}

}  // namespace voxc
