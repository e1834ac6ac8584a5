#pragma once
// The statements and expressions of lowered trees as target source. The web, Java and C++ generators
// print one shared scheme; what differs between them is a table of tokens (TargetTokens) and the few
// forms that need the target's types (the virtual print* operations). A generator derives from
// TargetPrinter, adds its declarations (classes, members, events) and prints bodies through it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/member_lookup.h"
#include "tree/tree.h"
#include "tree/tree_visitor.h"

namespace voxc {

class Attributor;
class NameMangler;

// One file's text: the buffer, the current line (0-based, increased before every line break is written),
// the indentation in spaces, and which source line each started output line comes from.
class CodeWriter {
public:
    struct MappedLine {
        int64_t outputLine;
        SourceId source;
        int64_t sourceLine;
    };

    void write(std::string_view text) { text_ += text; }
    // A line break, then the current indentation.
    void newLine();
    // As newLine, recording the line as printed from `tree`.
    void newLine(const Tree& tree);
    void indent(int spaces = 2) { indent_ += spaces; }
    void outdent(int spaces = 2) { indent_ -= spaces; }

    const std::string& text() const { return text_; }
    int64_t line() const { return line_; }
    int currentIndent() const { return indent_; }
    const std::vector<MappedLine>& lineMap() const { return lineMap_; }

private:
    std::string text_;
    int64_t line_ = 0;
    int indent_ = 0;
    std::vector<MappedLine> lineMap_;
};

struct TargetTokens {
    std::string nullLiteral;  // the 空 literal
    std::string thisName;     // 本对象
    std::string superName;    // 父对象
    std::string nullName;     // the identifier 空
    std::string charPrefix;   // before a character literal's quotes
    std::string textOpen, textClose;
    // After the digits of a long, a single-precision and a double-precision literal.
    std::string longSuffix, floatSuffix, doubleSuffix;
    // A counted loop that declares its own variable: "for (" + this + variable.
    std::string ownCounter;
    // After "} else ": true prints the else statement itself (an else-if continues the line), false a block.
    bool elseAsStatement = true;
    // for-each: open + [type + typeEnd] + variable + separator + iterable + ") {"
    std::string forEachOpen, forEachTypeEnd, forEachSeparator;
    bool forEachTyped = false;
    // A for-each walked through an iterator: iteratorOpen + it " = " source access "取遍历器(); " it access
    // "还有下一个();) {", then the variable (typed, or after elementOpen) " = " it access "下一个();".
    std::string iteratorOpen, memberAccess, elementOpen;
    // What follows an array for its length, the one member arrays have.
    std::string arrayLength;
    // Embedded code lines are preceded by their own indent: 0 none, 1 half of it, 2 all of it.
    int codeIndent = 2;
    // Code statements tagged "header" are printed (C++ headers) or skipped.
    bool printHeaderCode = false;
};

// The JavaScript column of the table.
const TargetTokens& javaScriptTokens();
// The Java column of the table.
const TargetTokens& javaTokens();
// The C++ column of the table.
const TargetTokens& cxxTokens();

// Writes `value` as the target reads a number: integers in decimal, floating values in the shortest form
// that reads back as the same value ("0.1", "100", "1e+20"), never a rounded one.
std::string formatNumber(const ConstValue& value);
// The text between a character literal's quotes: quote, backslash and control characters escaped.
std::string escapeCharacter(uint32_t codePoint);
// The spelling of a binary operator of lowered trees (the same in the three targets).
const char* binaryOperatorText(int32_t op);

class TargetPrinter : public TreeVisitor<void, CodeWriter&> {
public:
    // `attributor` tells which counted loops declare their variable and which were written counting down;
    // without one every loop declares its own and only a negative constant step counts down.
    explicit TargetPrinter(const TargetTokens& tokens, std::shared_ptr<const Attributor> attributor = nullptr)
        : tokens_(tokens), attributor_(std::move(attributor)) {}

    // One statement, starting a new line at the current indentation.
    void statement(const StmtPtr& s, CodeWriter& out);
    // The statements of a block, one indentation level deeper, then a new line for the closing brace.
    void blockBody(const std::shared_ptr<BlockTree>& block, CodeWriter& out);
    void expression(const TreePtr& e, CodeWriter& out) { visitTree(e, out); }
    void expressionList(const std::vector<ExprPtr>& items, CodeWriter& out);

    void visitBlock(const std::shared_ptr<BlockTree>& t, CodeWriter& out) override;
    void visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t, CodeWriter& out) override;
    void visitIf(const std::shared_ptr<IfTree>& t, CodeWriter& out) override;
    void visitSwitch(const std::shared_ptr<SwitchTree>& t, CodeWriter& out) override;
    void visitCase(const std::shared_ptr<CaseTree>& t, CodeWriter& out) override;
    void visitForLoop(const std::shared_ptr<ForLoopTree>& t, CodeWriter& out) override;
    void visitForEach(const std::shared_ptr<ForEachTree>& t, CodeWriter& out) override;
    void visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, CodeWriter& out) override;
    void visitCodeStatement(const std::shared_ptr<CodeStatementTree>& t, CodeWriter& out) override;

    void visitBreak(const std::shared_ptr<BreakTree>&, CodeWriter& out) override { out.write("break"); }
    void visitContinue(const std::shared_ptr<ContinueTree>&, CodeWriter& out) override { out.write("continue"); }
    void visitReturn(const std::shared_ptr<ReturnTree>& t, CodeWriter& out) override;
    void visitLiteral(const std::shared_ptr<LiteralTree>& t, CodeWriter& out) override;
    void visitIdentifier(const std::shared_ptr<IdentifierTree>& t, CodeWriter& out) override;
    void visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, CodeWriter& out) override;
    void visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, CodeWriter& out) override;
    void visitNewClass(const std::shared_ptr<NewClassTree>& t, CodeWriter& out) override { printNewClass(t, out); }
    void visitNewArray(const std::shared_ptr<NewArrayTree>& t, CodeWriter& out) override { printNewArray(t, out); }
    void visitArrayAccess(const std::shared_ptr<ArrayAccessTree>& t, CodeWriter& out) override;
    void visitTypeCast(const std::shared_ptr<TypeCastTree>& t, CodeWriter& out) override { printTypeCast(t, out); }
    void visitInstanceOf(const std::shared_ptr<InstanceOfTree>& t, CodeWriter& out) override;
    void visitAssign(const std::shared_ptr<AssignTree>& t, CodeWriter& out) override;
    void visitMultiExpr(const std::shared_ptr<MultiExprTree>& t, CodeWriter& out) override;
    void visitParens(const std::shared_ptr<ParensTree>& t, CodeWriter& out) override;
    void visitUnary(const std::shared_ptr<UnaryTree>& t, CodeWriter& out) override;
    void visitBinary(const std::shared_ptr<BinaryTree>& t, CodeWriter& out) override;
    void visitCodeExpression(const std::shared_ptr<CodeExpressionTree>& t, CodeWriter& out) override;
    void visitCodeSegment(const std::shared_ptr<CodeSegmentTree>& t, CodeWriter& out) override;
    void visitCodeText(const std::shared_ptr<CodeTextTree>& t, CodeWriter& out) override { out.write(t->text); }
    void visitCodeRef(const std::shared_ptr<CodeRefTree>& t, CodeWriter& out) override;
    void visitArrayType(const std::shared_ptr<ArrayTypeTree>& t, CodeWriter& out) override { printType(t, out); }
    void visitTemplateType(const std::shared_ptr<TemplateTypeTree>& t, CodeWriter& out) override { printType(t, out); }

protected:
    // A type tree (an identifier naming a class, a template or an array type) in the target's spelling.
    virtual void printType(const ExprPtr& typeTree, CodeWriter& out) = 0;
    virtual void printNewClass(const std::shared_ptr<NewClassTree>& t, CodeWriter& out) = 0;
    virtual void printNewArray(const std::shared_ptr<NewArrayTree>& t, CodeWriter& out) = 0;
    virtual void printTypeCast(const std::shared_ptr<TypeCastTree>& t, CodeWriter& out) = 0;
    // Whether a member access reads an array's length: attribution lets arrays have no other member.
    static bool isArrayLength(const FieldAccessTree& t);
    // "new " + the type + the arguments in parentheses, as JavaScript and Java create an object of a class.
    void printConstruction(const std::shared_ptr<NewClassTree>& t, CodeWriter& out);
    // Whether a counted loop declares its variable (it named no variable declared before it).
    bool loopDeclaresVariable(const ForLoopTree& loop) const;
    // Whether a counted loop counts down, so that it runs while its counter is above the end.
    bool loopCountsDown(const ForLoopTree& loop) const;
    // A for-each over an object walked through its iterator: the iterator's methods and a new name for the
    // variable that holds it; empty (the default) when the loop keeps the for-each form of the target.
    struct IteratorWalk {
        IteratorMethods methods;
        std::string variable;
    };
    virtual IteratorWalk iteratorWalk(const ForEachTree&) { return {}; }
    // The walk of a for-each over an object whose class answers an iterator, its variable named by `mangler`;
    // empty for an array, and for a class the target walks with its own for-each (`walksNatively`).
    static IteratorWalk objectWalk(const ForEachTree& t, const NameTable& names, NameMangler& mangler,
                                   const std::function<bool(const ClassSymbol&)>& walksNatively);
    // A variable declared where a statement stands.
    virtual void printLocalVariable(const std::shared_ptr<VariableTree>& t, CodeWriter& out) = 0;
    // An event handler written where a statement stands.
    virtual void printLocalHandler(const std::shared_ptr<EventTree>&, CodeWriter&) {}

    const TargetTokens& tokens_;
    std::shared_ptr<const Attributor> attributor_;

private:
    void printIteratorWalk(const ForEachTree& t, const IteratorWalk& walk, CodeWriter& out);
    void printCodeLines(const std::vector<std::shared_ptr<CodeSegmentTree>>& lines, CodeWriter& out);
};

}  // namespace voxc
