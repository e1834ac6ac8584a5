/*
 * Prints syntax trees as JavaScript, Java or C++ text. The visit methods write the syntax the
 * targets share and take what differs from a TargetTokens table. Output goes to a CodeWriter,
 * which counts lines, indents them and notes which source line each came from. Control enters a
 * statement through statement(), which opens its line; the visit methods then continue on that
 * line, and blockBody leaves the writer at the start of the line for the closing brace.
 */
#include "backend/target_printer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "attr/attributor.h"
#include "backend/loop_direction.h"
#include "code/name_mangler.h"
#include "code/symbol.h"
#include "code/type.h"
#include "util/utf8_encode.h"

namespace voxc {

// The indentation is written as the line is opened, so indent() or outdent() has to come before
// this call to take effect on the new line.
void CodeWriter::newLine() {
    // A line left empty keeps no indentation.
    size_t end = text_.find_last_not_of(' ');
    // For "a;\n    " the last character that is no space is the line break, so the four spaces are
    // cut. After "a;" nothing is cut, nor when the text is empty or all spaces.
    if (end != std::string::npos && text_[end] == '\n') text_.resize(end + 1);
    ++line_;
    text_ += '\n';
    text_.append(size_t(indent_ > 0 ? indent_ : 0), ' ');
}

// The line is opened first because line_ must already hold the new line's number when the entry is
// made. A tree without a source gives a line but no entry.
void CodeWriter::newLine(const Tree& tree) {
    newLine();
    if (tree.source != kNoSource) lineMap_.push_back({line_, tree.source, int64_t(tree.start.line)});
}

const TargetTokens& javaScriptTokens() {
    // Built on the first call and shared by reference afterwards; a field not set here keeps the
    // default of TargetTokens.
    static const TargetTokens tokens = [] {
        TargetTokens t;
        t.nullLiteral = "null";
        t.thisName = "this";
        t.superName = "super";
        t.nullName = "undefined";
        t.textOpen = t.textClose = "\"";
        t.longSuffix = "n";  // a BigInt
        t.ownCounter = "let ";
        // Lets visitIf print the else part right after " else ", so an else-if stays on one line.
        t.elseAsStatement = true;
        t.forEachOpen = "for (let ";
        t.forEachSeparator = " of ";
        t.forEachTyped = false;
        t.iteratorOpen = "for (const ";
        t.memberAccess = ".";
        t.elementOpen = "let ";
        t.arrayLength = ".length";
        // Read by printCodeLines: 2 keeps the indentation of embedded code, 1 halves it and 0
        // drops it.
        t.codeIndent = 2;
        t.printHeaderCode = false;
        return t;
    }();
    return tokens;
}

const TargetTokens& javaTokens() {
    static const TargetTokens tokens = [] {
        TargetTokens t;
        t.nullLiteral = "null";
        t.nullName = "null";
        t.textOpen = t.textClose = "\"";
        t.longSuffix = "L";
        t.floatSuffix = "F";
        t.doubleSuffix = "D";
        t.ownCounter = "int ";
        // The else part always gets braces of its own, and an else-if becomes an if nested inside
        // them.
        t.elseAsStatement = false;
        t.forEachOpen = "for (";
        t.forEachTypeEnd = " ";
        // Together with the type and its end this gives "for (T x : list) {".
        t.forEachSeparator = " : ";
        t.forEachTyped = true;
        t.iteratorOpen = "for (var ";
        t.memberAccess = ".";
        t.elementOpen = "var ";
        t.arrayLength = ".length";
        t.codeIndent = 1;
        t.printHeaderCode = false;
        return t;
    }();
    return tokens;
}

const TargetTokens& cxxTokens() {
    static const TargetTokens tokens = [] {
        TargetTokens t;
        t.nullLiteral = "NULL";
        t.thisName = "this";
        t.superName = "this";
        t.nullName = "nullptr";
        t.charPrefix = "L";
        // Opening and closing text are a pair: a text literal comes out as _TSTR("...").
        t.textOpen = "_TSTR(\"";
        t.textClose = "\")";
        t.ownCounter = "CVoxInt ";
        t.elseAsStatement = true;
        t.forEachOpen = "for (const ";
        t.forEachTypeEnd = "& ";
        // The star dereferences the iterated object, which is a pointer here: the header reads
        // "for (const T& x : *list) {". Member access through "->" follows from the same fact.
        t.forEachSeparator = " : *";
        t.forEachTyped = true;
        t.iteratorOpen = "for (auto ";
        t.memberAccess = "->";
        t.elementOpen = "auto ";
        t.arrayLength = "->length()";
        t.codeIndent = 0;
        t.printHeaderCode = false;
        return t;
    }();
    return tokens;
}

// Gives the bare number; the suffix for long, float or double is added by visitLiteral.
std::string formatNumber(const ConstValue& value) {
    switch (value.kind) {
        case ConstKind::FLOAT:
        case ConstKind::DOUBLE: {
            double v = value.real;
            if (std::isnan(v)) return "NaN";
            if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
            // The flag says whether the digits only need to tell one float from another, which
            // takes fewer of them than a double does.
            return shortestRealText(v, value.kind == ConstKind::FLOAT);
        }
        // The character's code and not the character: 'A' gives "65". visitLiteral does not come
        // here for a character, it prints the quoted form through escapeCharacter.
        case ConstKind::CHAR: return std::to_string(value.integer);
        case ConstKind::BOOL: return value.integer ? "true" : "false";
        default: return std::to_string(value.integer);
    }
}

// Gives the inside of a character literal, without the quotes. A double quote needs no escape
// there, so it passes through as it is.
std::string escapeCharacter(uint32_t c) {
    switch (c) {
        case '\'': return "\\'";
        case '\\': return "\\\\";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        case 0: return "\\0";
        default: break;
    }
    std::string out;
    // Control characters would be unreadable or break the literal, and U+2028 and U+2029 are line
    // ends to JavaScript, so all of these are written by their code.
    if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029) {
        static const char* hex = "0123456789abcdef";
        out = "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
        return out;
    }
    appendUtf8(c, out);
    return out;
}

const char* binaryOperatorText(int32_t op) {
    switch (TokenKind(op)) {
        case TokenKind::AND: return "&&";
        case TokenKind::OR: return "||";
        case TokenKind::GT: return ">";
        case TokenKind::LT: return "<";
        case TokenKind::EQEQ: return "==";
        case TokenKind::LE: return "<=";
        case TokenKind::GE: return ">=";
        case TokenKind::NE: return "!=";
        case TokenKind::PLUS: return "+";
        case TokenKind::MINUS: return "-";
        case TokenKind::STAR: return "*";
        case TokenKind::SLASH: return "/";
        case TokenKind::AMP: return "&";
        case TokenKind::BAR: return "|";
        case TokenKind::CARET: return "^";
        case TokenKind::PERCENT: return "%";
        // An operator without an entry prints as "?", so a new binary TokenKind needs its line
        // here.
        default: return "?";
    }
}

namespace {

std::string nameText(const NamePtr& name) { return name ? name->getString() : std::string(); }

// The name a declared thing has in the output.
std::string outputNameOf(const SymbolPtr& symbol, const NamePtr& fallback) {
    // The source name is used only while no output name has been given.
    if (symbol && !symbol->outputName.empty()) return symbol->outputName;
    return nameText(fallback);
}
}  // namespace

// ---- statements

bool TargetPrinter::loopDeclaresVariable(const ForLoopTree& loop) const {
    // Without an attributor there is no record of an outer variable, so each loop declares its
    // own.
    return !attributor_ || attributor_->declaresOwnVariable(&loop);
}

bool TargetPrinter::loopCountsDown(const ForLoopTree& loop) const { return countsDown(loop, attributor_.get()); }

void TargetPrinter::statement(const StmtPtr& s, CodeWriter& out) {
    // A statement that prints nothing must return before newLine below, or it would leave an empty
    // line and a line map entry behind.
    if (!s) return;
    if (auto es = treeAs<ExpressionStatementTree>(s)) {
        // A subscription that event lowering has not expanded has nothing to print.
        if (!es->expression || es->expression->getKind() == TreeKind::SUBSCRIBE_EVENT) return;
    }
    if (auto code = treeAs<CodeStatementTree>(s)) {
        // Code tagged "header" is left out of the body unless the target's tokens ask for it.
        if (!tokens_.printHeaderCode && code->tag && nameText(code->tag->name) == "header") return;
    }
    // Opens the line for whatever statement follows and ties it to the source, which is why the
    // visit methods do not begin with a line break.
    out.newLine(*s);
    // A variable or an event met as a statement is a local one and has its own printing; the other
    // kinds go through the visitor.
    if (auto v = treeAs<VariableTree>(s)) printLocalVariable(v, out);
    else if (auto e = treeAs<EventTree>(s)) printLocalHandler(e, out);
    else visitTree(s, out);
}

// The caller writes both braces. The outdent comes before the last newLine so that the closing
// brace lines up with the line that opened the block. A null block prints like an empty one.
void TargetPrinter::blockBody(const std::shared_ptr<BlockTree>& block, CodeWriter& out) {
    out.indent();
    if (block)
        for (const auto& s : block->statements) statement(s, out);
    out.outdent();
    out.newLine();
}

void TargetPrinter::expressionList(const std::vector<ExprPtr>& items, CodeWriter& out) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out.write(", ");
        expression(items[i], out);
    }
}

void TargetPrinter::visitBlock(const std::shared_ptr<BlockTree>& t, CodeWriter& out) {
    out.write("{");
    blockBody(t, out);
    out.write("}");
}

void TargetPrinter::visitExpressionStatement(const std::shared_ptr<ExpressionStatementTree>& t, CodeWriter& out) {
    expression(t->expression, out);
    // The semicolon belongs to the statement, so expression visitors, visitReturn among them, must
    // not write one.
    out.write(";");
}

void TargetPrinter::visitIf(const std::shared_ptr<IfTree>& t, CodeWriter& out) {
    out.write("if (");
    expression(t->condition, out);
    out.write(") {");
    blockBody(t->thenBlock, out);
    out.write("}");
    if (!t->elsePart) return;
    if (tokens_.elseAsStatement) {
        out.write(" else ");
        visitTree(t->elsePart, out);  // a block prints its braces, an else-if continues the line
        return;
    }
    out.write(" else {");
    if (auto block = treeAs<BlockTree>(t->elsePart)) {
        blockBody(block, out);
    } else {
        // An else-if lands here for targets without elseAsStatement: it becomes a statement on its
        // own line within the braces, which costs one level of indentation for each further
        // branch.
        out.indent();
        statement(t->elsePart, out);
        out.outdent();
        out.newLine();
    }
    out.write("}");
}

void TargetPrinter::visitSwitch(const std::shared_ptr<SwitchTree>& t, CodeWriter& out) {
    out.write("switch (");
    expression(t->selector, out);
    out.write(") {");
    out.indent();
    // Each case goes through statement() and so gets its own line and line map entry.
    for (const auto& c : t->cases) statement(c, out);
    if (t->defaultCase) {
        out.newLine(*t->defaultCase);
        // Printed after all cases and without a closing break, as there is nothing below it to
        // fall into.
        out.write("default:");
        out.indent();
        if (t->defaultCase->body)
            for (const auto& s : t->defaultCase->body->statements) statement(s, out);
        out.outdent();
    }
    out.outdent();
    out.newLine();
    out.write("}");
}

namespace {
bool endsAbruptly(const StmtPtr& s);

// Whether a while loop runs forever but for a 退出循环 of its own, which it has none of.
struct BreakFinder : TreeWalker<int> {
    bool found = false;
    // Set for a break of the loop whose body is walked. The empty overrides below stop the walk at
    // inner loops, whose breaks leave only themselves, and at event handlers, whose code is not
    // part of the loop's run.
    void visitBreak(const std::shared_ptr<BreakTree>&, int) override { found = true; }
    void visitForLoop(const std::shared_ptr<ForLoopTree>&, int) override {}
    void visitForEach(const std::shared_ptr<ForEachTree>&, int) override {}
    void visitWhileLoop(const std::shared_ptr<WhileLoopTree>&, int) override {}
    void visitEvent(const std::shared_ptr<EventTree>&, int) override {}
};

// Whether control never runs past the statement (a return, a jump out of a loop, both branches of an if,
// every case of a switch with a default), so that Java takes a statement after it for unreachable code.
bool endsAbruptly(const StmtPtr& s) {
    if (!s) return false;
    if (auto es = treeAs<ExpressionStatementTree>(s)) {
        // Return, break and continue are expressions in this tree and come wrapped in a statement.
        // A missing expression counts as ERRONEOUS and so as code that runs on.
        auto kind = es->expression ? es->expression->getKind() : TreeKind::ERRONEOUS;
        return kind == TreeKind::RETURN || kind == TreeKind::BREAK || kind == TreeKind::CONTINUE;
    }
    // Only the last statement decides; an empty block runs on.
    if (auto block = treeAs<BlockTree>(s)) return !block->statements.empty() && endsAbruptly(block->statements.back());
    if (auto test = treeAs<IfTree>(s))
        return test->elsePart && endsAbruptly(test->thenBlock) && endsAbruptly(test->elsePart);
    if (auto choice = treeAs<SwitchTree>(s)) {
        // Without a default the selector may match no case, and control then goes past the switch.
        if (!choice->defaultCase || !endsAbruptly(choice->defaultCase->body)) return false;
        for (const auto& c : choice->cases)
            if (c && !endsAbruptly(c->body)) return false;
        return true;
    }
    if (auto loop = treeAs<WhileLoopTree>(s)) {
        // Only the literal true counts as endless. Any other condition, even one that happens to
        // be always true, is taken as able to end.
        auto literal = treeAs<LiteralTree>(loop->condition);
        if (!literal || !literal->value.isBool() || !literal->value.asBool()) return false;
        BreakFinder breaks;
        breaks.visitTree(loop->body, 0);
        return !breaks.found;
    }
    return false;
}
}  // namespace

void TargetPrinter::visitCase(const std::shared_ptr<CaseTree>& t, CodeWriter& out) {
    // Several conditions share one body: 1 and 2 print as "case 1:" and "case 2:" on two lines.
    // The first uses the line statement() has opened, so only the later ones need a newLine.
    for (size_t i = 0; i < t->conditions.size(); ++i) {
        if (i) out.newLine();
        out.write("case ");
        expression(t->conditions[i], out);
        out.write(":");
    }
    out.indent();
    if (t->body)
        for (const auto& s : t->body->statements) statement(s, out);
    // A case that returns has no break after it: Java refuses it as unreachable.
    if (!endsAbruptly(t->body)) {
        // Also reached for a case without a body, which therefore does not fall into the next one.
        out.newLine();
        out.write("break;");
    }
    out.outdent();
}

// Counting from 0 to 10 by 1 in JavaScript gives "for (let i = 0;i < 10;i+=1) {", so the end value
// itself is not reached. The end and the step stand in the header as expressions and are evaluated
// again on each round.
void TargetPrinter::visitForLoop(const std::shared_ptr<ForLoopTree>& t, CodeWriter& out) {
    out.write("for (");
    if (loopDeclaresVariable(*t)) out.write(tokens_.ownCounter);
    expression(t->variable, out);
    out.write(" = ");
    expression(t->from, out);
    out.write(";");
    expression(t->variable, out);
    // The direction picks only the comparison. The step is always added, so a loop that counts
    // down needs a negative one: "i > 0;i+=-1".
    out.write(loopCountsDown(*t) ? " > " : " < ");
    expression(t->to, out);
    out.write(";");
    expression(t->variable, out);
    out.write("+=");
    expression(t->step, out);
    out.write(") {");
    blockBody(t->body, out);
    out.write("}");
}

namespace {
// Whether the loop variable has its type, as the variable was attributed.
bool typedLoopVariable(const ForEachTree& t) {
    // Both the tree and the symbol must have a type; otherwise visitForEach and printIteratorWalk
    // leave the type out.
    auto id = treeAs<IdentifierTree>(t.first);
    return t.first && t.first->type && id && id->symbol && id->symbol->type;
}

std::string nameOf(const MethodSymbol& m) { return m.outputName.empty() ? m.nameText() : m.outputName; }
}  // namespace

void TargetPrinter::visitForEach(const std::shared_ptr<ForEachTree>& t, CodeWriter& out) {
    // A walk without methods means the target's own for-each can do the loop.
    if (auto walk = iteratorWalk(*t); walk.methods) {
        printIteratorWalk(*t, walk, out);
        return;
    }
    out.write(tokens_.forEachOpen);
    if (tokens_.forEachTyped && typedLoopVariable(*t)) {
        // The tree of the variable is printed twice, first as its type and then as its name.
        printType(t->first, out);
        out.write(tokens_.forEachTypeEnd);
    }
    expression(t->first, out);
    out.write(tokens_.forEachSeparator);
    expression(t->iterated, out);
    out.write(") {");
    blockBody(t->body, out);
    out.write("}");
}

// Decides whether an object is walked through its iterator methods. Arrays, types that are not
// classes, classes the target walks natively and classes without the methods give an empty walk.
TargetPrinter::IteratorWalk TargetPrinter::objectWalk(const ForEachTree& t, const NameTable& names,
                                                      NameMangler& mangler,
                                                      const std::function<bool(const ClassSymbol&)>& walksNatively) {
    auto source = t.iterated && !typeAs<ArrayType>(t.iterated->type) ? classOf(t.iterated->type) : nullptr;
    if (!source || walksNatively(*source)) return {};
    auto methods = findIteratorMethods(source, names);
    if (!methods) return {};
    // The name is taken only when the walk is really used, and a second call for the same loop
    // would ask for another, so the caller prints from the walk it was given.
    return {methods, mangler.nextName()};
}

void TargetPrinter::printIteratorWalk(const ForEachTree& t, const IteratorWalk& walk, CodeWriter& out) {
    // The iterator is obtained once; the test asks it before every iteration and the variable reads it at
    // the start of one, so a 跳过循环 goes on to the test and a 退出循环 leaves with the iterator.
    const std::string& it = walk.variable;
    const std::string& access = tokens_.memberAccess;
    // With "it" for the generated name, JavaScript gets "for (const it = list.iterator();
    // it.hasNext();) {" and "let x = it.next();" as the first line of the body; the method names
    // are those found in the class.
    out.write(tokens_.iteratorOpen + it + " = ");
    expression(t.iterated, out);
    out.write(access + nameOf(*walk.methods.getIterator) + "(); " + it + access + nameOf(*walk.methods.hasNext) +
              "();) {");
    // This indentation is for the element line alone. It is taken back before blockBody, which
    // indents the body itself.
    out.indent();
    // Ties the generated element line to the source line of the loop, as it has no statement of
    // its own.
    out.newLine(t);
    if (tokens_.forEachTyped && typedLoopVariable(t)) {
        printType(t.first, out);
        out.write(" ");
    } else {
        out.write(tokens_.elementOpen);
    }
    expression(t.first, out);
    out.write(" = " + it + access + nameOf(*walk.methods.next) + "();");
    out.outdent();
    blockBody(t.body, out);
    out.write("}");
}

void TargetPrinter::visitWhileLoop(const std::shared_ptr<WhileLoopTree>& t, CodeWriter& out) {
    out.write("while (");
    expression(t->condition, out);
    out.write(") {");
    blockBody(t->body, out);
    out.write("}");
}

// The first segment goes on the line already open and each later one gets its own. Those lines
// have no line map entry, since newLine is called without a tree.
void TargetPrinter::printCodeLines(const std::vector<std::shared_ptr<CodeSegmentTree>>& lines, CodeWriter& out) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out.newLine();
        int own = lines[i] ? lines[i]->indent : 0;
        // For a segment indented by 4 this gives 4 spaces in JavaScript, 2 in Java and none in
        // C++.
        int spaces = tokens_.codeIndent == 2 ? own : tokens_.codeIndent == 1 ? own / 2 : 0;
        if (spaces > 0) out.write(std::string(size_t(spaces), ' '));
        visitTree(lines[i], out);
    }
}

void TargetPrinter::visitCodeStatement(const std::shared_ptr<CodeStatementTree>& t, CodeWriter& out) {
    printCodeLines(t->segments, out);
}

void TargetPrinter::visitCodeExpression(const std::shared_ptr<CodeExpressionTree>& t, CodeWriter& out) {
    if (t->segments.size() != 1) {
        printCodeLines(t->segments, out);
        return;
    }
    // One line of code used as a value is written as the statement that returns it ("return x;"): the
    // value is the returned expression.
    CodeWriter line;
    // Printed into a writer of its own so the text can be trimmed before it reaches the real
    // output.
    printCodeLines(t->segments, line);
    // The view points into that writer's text, so `line` must live until the write below.
    std::string_view text = line.text();
    size_t first = text.find_first_not_of(' ');
    text = first == std::string_view::npos ? std::string_view() : text.substr(first);
    if (text.starts_with("return ")) {
        // 7 is the length of "return " with its space: "  return a + b;" ends up as "a + b". Code
        // that does not start this way is written whole, with just its leading spaces gone.
        text.remove_prefix(7);
        while (!text.empty() && (text.back() == ';' || text.back() == ' ')) text.remove_suffix(1);
    }
    out.write(text);
}

void TargetPrinter::visitCodeSegment(const std::shared_ptr<CodeSegmentTree>& t, CodeWriter& out) {
    for (const auto& part : t->parts) visitTree(part, out);
}

void TargetPrinter::visitCodeRef(const std::shared_ptr<CodeRefTree>& t, CodeWriter& out) {
    if (t->refKind == 0) {
        out.write("__this_obj");
        return;
    }
    visitTree(t->target, out);
}

// ---- expressions

void TargetPrinter::visitReturn(const std::shared_ptr<ReturnTree>& t, CodeWriter& out) {
    // No semicolon here, as visitExpressionStatement adds it.
    out.write("return");
    if (t->expression) {
        out.write(" ");
        expression(t->expression, out);
    }
}

void TargetPrinter::visitLiteral(const std::shared_ptr<LiteralTree>& t, CodeWriter& out) {
    const ConstValue& v = t->value;
    switch (v.kind) {
        case ConstKind::NONE: out.write(tokens_.nullLiteral); break;
        case ConstKind::TEXT:
            out.write(tokens_.textOpen);
            // The text goes out character by character as stored, without escapeCharacter, unlike
            // a character literal.
            out.write(v.text);
            out.write(tokens_.textClose);
            break;
        case ConstKind::CHAR:
            out.write(tokens_.charPrefix);
            out.write("'");
            out.write(escapeCharacter(uint32_t(v.integer)));
            out.write("'");
            break;
        default:
            out.write(formatNumber(v));
            // A long 5 becomes "5n" in JavaScript and "5L" in Java, and a double 1.5 becomes
            // "1.5D" in Java. Other kinds, booleans among them, get no suffix.
            if (v.kind == ConstKind::LONG) out.write(tokens_.longSuffix);
            else if (v.kind == ConstKind::FLOAT) out.write(tokens_.floatSuffix);
            else if (v.kind == ConstKind::DOUBLE) out.write(tokens_.doubleSuffix);
    }
}

void TargetPrinter::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, CodeWriter& out) {
    std::string name = nameText(t->name);
    // These three words are compared by their source text before the symbol is looked at, so they
    // print as the target's word whatever symbol they carry.
    if (name == "本对象") {
        out.write(tokens_.thisName);
    } else if (name == "父对象") {
        out.write(tokens_.superName);
    } else if (name == "空") {
        out.write(tokens_.nullName);
    } else if (t->symbol && t->symbol->getKind() == SymbolKind::CLASS) {
        // A class used as a name, as in a static access, must be spelled as the target spells the
        // type, so it does not take the plain output name.
        printType(t, out);
    } else {
        out.write(outputNameOf(t->symbol, t->name));
    }
}

bool TargetPrinter::isArrayLength(const FieldAccessTree& t) {
    // The length of an array has no declaration: neither the access nor its member has a symbol,
    // while the target has an array type. A member with a symbol is an ordinary field, whatever
    // its name.
    return !t.symbol && t.member && !t.member->symbol && t.target && typeAs<ArrayType>(t.target->type);
}

void TargetPrinter::visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, CodeWriter& out) {
    expression(t->target, out);
    if (isArrayLength(*t)) {
        out.write(tokens_.arrayLength);
        return;
    }
    out.write(".");
    // The symbol of the access comes first, then that of the member, and the member's source name
    // is the last resort.
    out.write(outputNameOf(t->symbol ? t->symbol : (t->member ? t->member->symbol : nullptr),
                           t->member ? t->member->name : nullptr));
}

void TargetPrinter::visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, CodeWriter& out) {
    expression(t->callee, out);
    out.write("(");
    expressionList(t->arguments, out);
    out.write(")");
}

void TargetPrinter::printConstruction(const std::shared_ptr<NewClassTree>& t, CodeWriter& out) {
    out.write("new ");
    printType(t->classType, out);
    out.write("(");
    expressionList(t->arguments, out);
    out.write(")");
}

void TargetPrinter::visitArrayAccess(const std::shared_ptr<ArrayAccessTree>& t, CodeWriter& out) {
    expression(t->array, out);
    out.write("[");
    expression(t->index, out);
    out.write("]");
}

void TargetPrinter::visitInstanceOf(const std::shared_ptr<InstanceOfTree>& t, CodeWriter& out) {
    expression(t->expression, out);
    out.write(" instanceof ");
    printType(t->testedType, out);
}

void TargetPrinter::visitAssign(const std::shared_ptr<AssignTree>& t, CodeWriter& out) {
    expression(t->target, out);
    out.write(" = ");
    expression(t->value, out);
}

void TargetPrinter::visitMultiExpr(const std::shared_ptr<MultiExprTree>& t, CodeWriter& out) {
    expressionList(t->expressions, out);
}

void TargetPrinter::visitParens(const std::shared_ptr<ParensTree>& t, CodeWriter& out) {
    out.write("(");
    expression(t->expression, out);
    out.write(")");
}

void TargetPrinter::visitUnary(const std::shared_ptr<UnaryTree>& t, CodeWriter& out) {
    bool minus = t->op == int32_t(TokenKind::MINUS);
    out.write(minus ? "-" : "+");
    // "- -x" and "- -1" must not print as a decrement.
    bool sameSign = false;
    // Only the direct operand matters, since an operand in parentheses puts a "(" between the two
    // signs.
    if (auto inner = treeAs<UnaryTree>(t->operand)) sameSign = inner->op == t->op;
    if (auto literal = treeAs<LiteralTree>(t->operand))
        sameSign = formatNumber(literal->value).starts_with(minus ? "-" : "+");
    // For a minus over the literal -1 this gives "- -1", which the target reads as two signs.
    if (sameSign) out.write(" ");
    expression(t->operand, out);
}

// Adds no parentheses, here or in the other operator visitors: the grouping must be in the tree as
// a ParensTree. A product over a bare sum would print as "a + b * c" and change its value.
void TargetPrinter::visitBinary(const std::shared_ptr<BinaryTree>& t, CodeWriter& out) {
    expression(t->left, out);
    out.write(" ");
    out.write(binaryOperatorText(t->op));
    out.write(" ");
    expression(t->right, out);
}

}  // namespace voxc
