/*
 * Prints the language's trees as C++ expressions, statements and signatures, leaving to
 * TargetPrinter what needs no C++ treatment. Objects and arrays are held by shared pointers, which
 * decides how creations, casts, member access and the current object are written. beginClass has
 * to run before the members of a class are printed, since class names, the current object and
 * super calls depend on the class and namespace it sets. Where two or more operands have effects,
 * they are evaluated in named steps inside a lambda called on the spot, and sequenceDepth_ keeps
 * the names of nested lambdas apart.
 */
#include "platform/cxx/cxx_code_printer.h"

#include <algorithm>
#include <cmath>

#include "attr/attributor.h"
#include "backend/number_kinds.h"
#include "code/name_mangler.h"
#include "code/type.h"

namespace voxc {

// C++ has no literal for NaN or infinity, so those come from numeric_limits. A real number printed
// as "3" becomes "3.0", or "3.0f" when single: "3" alone would be an integer, and "3f" is not
// valid C++. The suffix LL makes a long literal a long long even on platforms where long has 32
// bits.
std::string cxxNumber(const ConstValue& value) {
    switch (value.kind) {
        case ConstKind::FLOAT:
        case ConstKind::DOUBLE: {
            bool single = value.kind == ConstKind::FLOAT;
            std::string limits = single ? "std::numeric_limits<float>::" : "std::numeric_limits<double>::";
            if (std::isnan(value.real)) return limits + "quiet_NaN()";
            if (std::isinf(value.real)) return (value.real < 0 ? "-" : "") + limits + "infinity()";
            std::string text = formatNumber(value);
            if (text.find_first_of(".e") == std::string::npos) text += ".0";
            return single ? text + "f" : text;
        }
        case ConstKind::LONG: return formatNumber(value) + "LL";
        default: return formatNumber(value);
    }
}

namespace {
// A missing type counts as void, so a symbol without a type prints a void result.
bool isVoid(const TypePtr& t) { return !t || t->getKind() == TypeKind::VOID; }

bool isThis(const ExprPtr& e, const NameTable& names) {
    auto id = treeAs<IdentifierTree>(e);
    return id && id->name == names.thisName;
}

// The parameters a method body stores into: an assignment to the parameter itself, or a counted loop
// that counts in it.
class AssignedParameters : public TreeWalker<int> {
public:
    std::set<const Symbol*> found;

    void visitAssign(const std::shared_ptr<AssignTree>& t, int p) override {
        note(t->target);
        TreeWalker<int>::visitAssign(t, p);
    }
    void visitForLoop(const std::shared_ptr<ForLoopTree>& t, int p) override {
        note(t->variable);
        TreeWalker<int>::visitForLoop(t, p);
    }

private:
    // Only a bare parameter name counts. A store into an element or a member of the parameter
    // leaves the parameter itself unchanged, so it can still be passed by const reference.
    void note(const ExprPtr& target) {
        auto id = treeAs<IdentifierTree>(target);
        auto var = id ? symbolAs<VarSymbol>(id->symbol) : nullptr;
        if (var && var->isParameter) found.insert(var.get());
    }
};
}  // namespace

CxxCodePrinter::CxxCodePrinter(const ContextPtr& context)
    : TargetPrinter(cxxTokens(), context->lookup<Attributor>()), context_(context),
      names_(NameTable::instance(context)), symbols_(SymbolTable::instance(context)), types_(context) {}

// A null class clears the namespace as well, so class names are no longer spelled relative to the
// previous class.
void CxxCodePrinter::beginClass(const std::shared_ptr<ClassSymbol>& cls) {
    currentClass_ = cls;
    namespace_ = cls ? cxxNamespaceOf(*cls) : std::string();
}

std::string CxxCodePrinter::outputName(const SymbolPtr& symbol, const NamePtr& fallback) {
    if (symbol && !symbol->outputName.empty()) return symbol->outputName;
    return fallback ? fallback->getString() : std::string();
}

// The handler of an event counts as virtual when the event it handles was declared virtual, even
// if its own symbol carries no flag.
bool CxxCodePrinter::isVirtual(const MethodTree& method) {
    auto symbol = method.symbol;
    if (!symbol) return false;
    if (symbol->hasFlag(FLAG_VIRTUAL_METHOD) || symbol->hasFlag(FLAG_VIRTUAL_EVENT)) return true;
    auto event = std::dynamic_pointer_cast<EventSymbol>(symbol);
    return event && event->eventDeclaration && event->eventDeclaration->hasFlag(FLAG_VIRTUAL_EVENT);
}

// The name's suffix is the whole test, so whatever creates these context classes has to keep it.
bool CxxCodePrinter::isAsyncContext(const ClassSymbol& cls) { return cls.nameText().ends_with("_异步上下文"); }

std::string CxxCodePrinter::selfValue() const {
    // A class with a super class has its shared_from_this through the root of its chain.
    bool derived = currentClass_ && currentClass_->superClass && !types_.isAlias(*currentClass_->superClass);
    // shared_from_this answers a pointer to the root class, so a derived class casts it down. The
    // static cast suffices because the object is known to be of the current class. An alias super
    // class does not count as such a root.
    if (derived)
        return "std::static_pointer_cast<" + types_.className(*currentClass_, namespace_) + ">(shared_from_this())";
    return "shared_from_this()";
}

// A parameter is passed by const reference unless the body stores into it: with "a = 1" in the
// body it prints as "T a", otherwise as "const T& a". Virtual methods take everything by value,
// because the choice would otherwise depend on each body and an override could end up with a
// signature that differs from the method it overrides. A method without a body has no assigned
// parameters, so a declaration matches its definition only if both are printed from a tree that
// has the body.
std::string CxxCodePrinter::parameterList(const MethodTree& method) {
    AssignedParameters assigned;
    if (method.body) assigned.visitTree(method.body, 0);
    bool byValue = isVirtual(method);
    std::string list = "(";
    for (size_t i = 0; i < method.parameters.size(); ++i) {
        const auto& p = method.parameters[i];
        if (i) list += ", ";
        std::string name = outputName(p->symbol, p->name ? p->name->name : nullptr);
        std::string printed = type(p->symbol ? p->symbol->type : nullptr);
        if (byValue || (p->symbol && assigned.found.count(p->symbol.get()))) list += printed + " " + name;
        else list += "const " + printed + "& " + name;
    }
    return list + ")";
}

std::string CxxCodePrinter::returnType(const MethodTree& method) {
    TypePtr t = method.symbol ? method.symbol->type : nullptr;
    return isVoid(t) ? std::string("void") : type(t);
}

// A variable needs only the output flag of its symbol. A method must also be neither platform code
// nor marked as having an elided body; any other kind of member answers false.
bool CxxCodePrinter::printsMember(const StmtPtr& member) {
    if (auto v = treeAs<VariableTree>(member)) return v->symbol && v->symbol->forceOutput;
    auto method = std::dynamic_pointer_cast<MethodTree>(member);
    if (!method || !method->symbol || !method->symbol->forceOutput) return false;
    return !method->symbol->hasFlag(FLAG_PLATFORM_CODE) && !(method->modifiers & FLAG_ELIDED_BODY);
}

// A handler of a virtual event takes the name of the event's declaration, since C++ overrides a
// function only under the same name. Other handlers and methods keep their own output name.
std::string CxxCodePrinter::methodName(const MethodTree& method) {
    if (method.getKind() == TreeKind::EVENT) {
        auto event = std::dynamic_pointer_cast<EventSymbol>(method.symbol);
        auto declaration = event ? event->eventDeclaration : nullptr;
        if (declaration && declaration->hasFlag(FLAG_VIRTUAL_EVENT)) return declaration->outputName;
    }
    return outputName(method.symbol, method.name ? method.name->name : nullptr);
}

namespace {
// Every class a class tree names: the types of its trees and declarations, and names of classes.
class NamedClasses : public TreeWalker<int> {
public:
    // Kept in the order of first appearance and without duplicates, so the same tree gives the
    // same list each time.
    std::vector<std::shared_ptr<ClassSymbol>> found;

    void visitTree(const TreePtr& tree, int p) override {
        if (!tree) return;
        type(tree->type);
        if (auto id = treeAs<IdentifierTree>(tree)) add(symbolAs<ClassSymbol>(id->symbol));
        if (auto v = treeAs<VariableTree>(tree); v && v->symbol) type(v->symbol->type);
        if (auto m = std::dynamic_pointer_cast<MethodTree>(tree); m && m->symbol) type(m->symbol->type);
        TreeWalker<int>::visitTree(tree, p);
    }

private:
    // An array counts as its element type, at any depth. A template instance adds the classes of
    // its arguments first and then its own class.
    void type(const TypePtr& t) {
        if (auto array = typeAs<ArrayType>(t)) return type(array->elementType);
        if (auto instance = typeAs<TemplateType>(t))
            for (const auto& argument : instance->typeArguments) type(argument);
        add(classOf(t));
    }
    void add(const std::shared_ptr<ClassSymbol>& cls) {
        if (cls && std::find(found.begin(), found.end(), cls) == found.end()) found.push_back(cls);
    }
};
}  // namespace

// The recorded dependencies come first, followed by the classes named in printed members and code
// statements. The final loop drops the class itself, classes without files of their own and
// repeats: with dependencies A and B and named classes B, C and the class itself, the result is A,
// B, C.
std::vector<std::shared_ptr<ClassSymbol>> CxxCodePrinter::usedClassesWithFiles(const ClassTree& tree) const {
    auto self = symbolAs<ClassSymbol>(tree.symbol);
    std::vector<std::shared_ptr<ClassSymbol>> candidates;
    if (self)
        for (const auto& weak : self->dependencies)
            if (auto dep = weak.lock()) candidates.push_back(dep);
    NamedClasses named;
    for (const auto& m : tree.members)
        if (printsMember(m)) named.visitTree(m, 0);
    for (const auto& code : tree.codeStatements) named.visitTree(code, 0);
    candidates.insert(candidates.end(), named.found.begin(), named.found.end());
    std::vector<std::shared_ptr<ClassSymbol>> out;
    for (const auto& cls : candidates)
        if (cls != self && types_.hasOwnFiles(cls) && std::find(out.begin(), out.end(), cls) == out.end())
            out.push_back(cls);
    return out;
}

// In a qualified name the class symbol may sit on the selection or on its member part, so both are
// looked at. Null means that the expression names no class.
std::shared_ptr<ClassSymbol> CxxCodePrinter::namedClass(const ExprPtr& e) const {
    if (auto id = treeAs<IdentifierTree>(e)) return symbolAs<ClassSymbol>(id->symbol);
    if (auto select = treeAs<FieldAccessTree>(e)) {
        if (auto cls = symbolAs<ClassSymbol>(select->symbol)) return cls;
        return select->member ? symbolAs<ClassSymbol>(select->member->symbol) : nullptr;
    }
    return nullptr;
}

bool CxxCodePrinter::isVariant(const ExprPtr& e) const {
    return e && e->type && e->type->getKind() == TypeKind::VARIANT;
}

// ---- names

void CxxCodePrinter::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, CodeWriter& out) {
    if (t->name == names_->thisName) {
        out.write(selfValue());  // a value of the current object is a shared pointer like every other object
    } else if (t->name == names_->nullName) {
        out.write(tokens_.nullName);
    } else if (auto cls = symbolAs<ClassSymbol>(t->symbol)) {
        out.write(types_.className(*cls, namespace_));
    } else {
        out.write(outputName(t->symbol, t->name));
    }
}

void CxxCodePrinter::visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, CodeWriter& out) {
    // The order of the cases matters. A qualified class name has to be recognised before its
    // target is printed as a value, and a class as target calls for "::" where an object calls for
    // "->".
    if (auto cls = namedClass(t)) {
        out.write(types_.className(*cls, namespace_));
        return;
    }
    auto member = t->symbol ? t->symbol : (t->member ? t->member->symbol : nullptr);
    std::string name = outputName(member, t->member ? t->member->name : nullptr);
    if (auto cls = namedClass(t->target)) {
        out.write(types_.className(*cls, namespace_) + "::" + name);
        return;
    }
    auto target = treeAs<IdentifierTree>(t->target);
    // Member access needs only the raw pointer, so the shared pointer that visitIdentifier writes
    // for the current object is not created here.
    if (target && target->name == names_->thisName) {
        out.write("this->" + name);
        return;
    }
    // The qualified name binds to the super class's member directly; through "->" a virtual method
    // would dispatch back to the override.
    if (target && target->name == names_->superName && currentClass_ && currentClass_->superClass) {
        out.write(types_.className(*currentClass_->superClass, namespace_) + "::" + name);
        return;
    }
    expression(t->target, out);
    // The length token replaces the member name and its arrow, so it has to carry its own access
    // syntax.
    if (isArrayLength(*t)) {
        out.write(tokens_.arrayLength);
        return;
    }
    out.write("->" + name);
}

// The array is held by a shared pointer, so its operator is called through the arrow: element i of
// a prints as a->operator[](i).
void CxxCodePrinter::visitArrayAccess(const std::shared_ptr<ArrayAccessTree>& t, CodeWriter& out) {
    expression(t->array, out);
    out.write("->operator[](");
    expression(t->index, out);
    out.write(")");
}

void CxxCodePrinter::visitInstanceOf(const std::shared_ptr<InstanceOfTree>& t, CodeWriter& out) {
    TypePtr tested = t->testedType ? t->testedType->type : nullptr;
    if (auto cls = namedClass(t->testedType)) tested = cls->type;
    if (isVariant(t->expression)) {
        // A variant holds its value as it was stored: the test compares the stored type.
        out.write("(");
        expression(t->expression, out);
        out.write(").type() == typeid(" + type(tested) + ")");
        return;
    }
    // A null object casts to a null pointer, so the test answers false for it.
    out.write("std::dynamic_pointer_cast<" + type(tested, true) + ">(");
    expression(t->expression, out);
    out.write(") != nullptr");
}

void CxxCodePrinter::visitLiteral(const std::shared_ptr<LiteralTree>& t, CodeWriter& out) {
    switch (t->value.kind) {
        case ConstKind::INT:
        case ConstKind::LONG:
        case ConstKind::FLOAT:
        case ConstKind::DOUBLE: out.write(cxxNumber(t->value)); break;
        default: TargetPrinter::visitLiteral(t, out);
    }
}

namespace {
// The runtime's helper for an operator of the language's integer arithmetic, or none.
const char* integerHelper(int32_t op) {
    switch (TokenKind(op)) {
        case TokenKind::PLUS: return "vox::CVoxAdd";
        case TokenKind::MINUS: return "vox::CVoxSubtract";
        case TokenKind::STAR: return "vox::CVoxMultiply";
        case TokenKind::SLASH: return "vox::CVoxDivide";
        case TokenKind::PERCENT: return "vox::CVoxRemainder";
        default: return nullptr;
    }
}
}  // namespace

// The result is the template argument for the arithmetic helpers. Empty means that the type is
// neither int nor long and the plain C++ operator is to be used.
std::string CxxCodePrinter::integerType(const TypePtr& type) const {
    switch (numberKindOf(type, *symbols_)) {
        case NumberKind::INT: return "CVoxInt";
        case NumberKind::LONG: return "CVoxLong";
        default: return {};
    }
}

namespace {
// Whether reading the expression may change, or depend on, what another operand changes: a call, a
// creation of an object, an assignment, or such a thing inside it. Boxes and embedded code count by what
// they hold.
bool hasEffects(const TreePtr& e) {
    if (!e) return false;
    switch (e->getKind()) {
        case TreeKind::LITERAL:
        case TreeKind::IDENTIFIER:
        case TreeKind::CODE_TEXT: return false;
        case TreeKind::METHOD_INVOKE:
        case TreeKind::ASSIGN:
        case TreeKind::AWAIT: return true;
        default: break;
    }
    // The walk stops descending once something is found.
    struct Finder : TreeWalker<int> {
        bool found = false;
        void visitTree(const TreePtr& tree, int p) override {
            if (found || !tree) return;
            auto kind = tree->getKind();
            if (kind == TreeKind::METHOD_INVOKE || kind == TreeKind::ASSIGN || kind == TreeKind::AWAIT) {
                found = true;
                return;
            }
            TreeWalker<int>::visitTree(tree, p);
        }
    } finder;
    // The switch above has settled the kind of the root, so the walk enters through the base class
    // and goes on to its children.
    finder.TreeWalker<int>::visitTree(e, 0);
    return finder.found;
}

size_t countWithEffects(const std::vector<ExprPtr>& operands) {
    return size_t(std::count_if(operands.begin(), operands.end(), [](const ExprPtr& e) { return hasEffects(e); }));
}
}  // namespace

// C++ does not fix the order in which the arguments of a call are evaluated, but separate
// statements run one after the other. With head f, operands g() and h(), bind "auto&&" and depth 0
// this prints [&]() -> decltype(auto) { auto&& vox_0_0 = g(); auto&& vox_0_1 = h(); return
// f(vox_0_0, vox_0_1); }(). The decltype(auto) result lets a call that returns a reference still
// do so.
void CxxCodePrinter::sequencedCall(const std::string& head, const std::vector<ExprPtr>& operands, CodeWriter& out,
                                   const char* bind) {
    if (countWithEffects(operands) < 2) {
        out.write(head + "(");
        expressionList(operands, out);
        out.write(")");
        return;
    }
    // The depth rises before the operands are printed, so a lambda nested in one of them uses
    // vox_1_ names. It falls again at the end, and neighbouring expressions may reuse the same
    // names.
    std::string prefix = "vox_" + std::to_string(sequenceDepth_++) + "_";
    out.write("[&]() -> decltype(auto) { ");
    for (size_t i = 0; i < operands.size(); ++i) {
        out.write(std::string(bind) + " " + prefix + std::to_string(i) + " = ");
        expression(operands[i], out);
        out.write("; ");
    }
    out.write("return " + head + "(");
    for (size_t i = 0; i < operands.size(); ++i) out.write((i ? ", " : "") + prefix + std::to_string(i));
    out.write("); }()");
    --sequenceDepth_;
}

void CxxCodePrinter::visitMethodInvoke(const std::shared_ptr<MethodInvokeTree>& t, CodeWriter& out) {
    if (countWithEffects(t->arguments) < 2) {
        TargetPrinter::visitMethodInvoke(t, out);
        return;
    }
    // The callee is printed into a writer of its own because its text belongs in the return
    // statement, behind the named arguments.
    CodeWriter callee;
    expression(t->callee, callee);
    sequencedCall(callee.text(), t->arguments, out);
}

void CxxCodePrinter::visitCodeExpression(const std::shared_ptr<CodeExpressionTree>& t, CodeWriter& out) {
    // Embedded code that reads two arguments with effects (a text joined from two calls): they are named
    // in order, and the code uses the names.
    std::vector<ExprPtr> read;
    std::vector<std::shared_ptr<CodeSegmentTree>> named;
    // The depth is only read here, since it is not yet known whether names are needed; it is
    // raised once two operands have been found.
    std::string prefix = "vox_" + std::to_string(sequenceDepth_) + "_";
    if (t->segments.size() == 1 && t->segments[0]) {
        // The parts are replaced in a copy of the segment, so the tree itself stays as it was and
        // can be printed again.
        auto line = std::make_shared<CodeSegmentTree>(*t->segments[0]);
        for (auto& part : line->parts) {
            auto ref = treeAs<CodeRefTree>(part);
            // A reference of a non-zero kind stands for its target; any other part is examined as
            // it is.
            TreePtr value = ref && ref->refKind != 0 ? TreePtr(ref->target) : part;
            auto e = std::dynamic_pointer_cast<ExpressionTree>(value);
            if (!e || e->getKind() == TreeKind::CODE_TEXT || !hasEffects(e)) continue;
            part = std::make_shared<CodeTextTree>();
            std::static_pointer_cast<CodeTextTree>(part)->text = prefix + std::to_string(read.size());
            read.push_back(e);
        }
        named.push_back(line);
    }
    // With fewer than two such operands the original tree is printed and the copy is dropped.
    if (read.size() < 2) {
        TargetPrinter::visitCodeExpression(t, out);
        return;
    }
    ++sequenceDepth_;
    out.write("[&]() -> decltype(auto) { ");
    for (size_t i = 0; i < read.size(); ++i) {
        out.write("auto&& " + prefix + std::to_string(i) + " = ");
        expression(read[i], out);
        out.write("; ");
    }
    // The copy of the expression takes the segment with the names in it. Embedded code that joins
    // f() and g() with "+" thus returns vox_0_0 + vox_0_1, after both have run in that order.
    auto code = std::make_shared<CodeExpressionTree>(*t);
    code->segments = named;
    out.write("return ");
    TargetPrinter::visitCodeExpression(code, out);
    out.write("; }()");
    --sequenceDepth_;
}

void CxxCodePrinter::visitAssign(const std::shared_ptr<AssignTree>& t, CodeWriter& out) {
    // C++ computes the value before the place it goes to (an element whose index is a call).
    if (countWithEffects({t->target, t->value}) < 2) {
        TargetPrinter::visitAssign(t, out);
        return;
    }
    // For a[f()] = g() the result is [&]() -> decltype(auto) { auto&& vox_0_0 =
    // a->operator[](f()); return vox_0_0 = g(); }(), so the index is computed before the value.
    // The place has to be bound by auto&&; a plain auto could copy the element, and the assignment
    // would then change only the copy.
    std::string place = "vox_" + std::to_string(sequenceDepth_++) + "_0";
    out.write("[&]() -> decltype(auto) { auto&& " + place + " = ");
    expression(t->target, out);
    out.write("; return " + place + " = ");
    expression(t->value, out);
    out.write("; }()");
    --sequenceDepth_;
}

void CxxCodePrinter::visitBinary(const std::shared_ptr<BinaryTree>& t, CodeWriter& out) {
    const char* helper = integerHelper(t->op);
    std::string type = integerType(t->type);
    // Both conditions are needed: "+" on texts has a helper but no integer type, and a comparison
    // has no helper. Those go on to the plain operator below.
    if (helper && !type.empty()) {
        sequencedCall(std::string(helper) + "<" + type + ">", {t->left, t->right}, out);
        return;
    }
    auto op = TokenKind(t->op);
    // The operands of "and" and "or" must not be named in advance, because the right one may run
    // only when the left one has not decided the result.
    bool shortCircuit = op == TokenKind::AND || op == TokenKind::OR;
    if (shortCircuit || countWithEffects({t->left, t->right}) < 2) {
        TargetPrinter::visitBinary(t, out);
        return;
    }
    std::string prefix = "vox_" + std::to_string(sequenceDepth_++) + "_";
    out.write("[&]() -> decltype(auto) { auto " + prefix + "0 = ");
    expression(t->left, out);
    out.write("; auto " + prefix + "1 = ");
    expression(t->right, out);
    out.write("; return " + prefix + "0 " + binaryOperatorText(t->op) + " " + prefix + "1; }()");
    --sequenceDepth_;
}

// Only a minus on int or long goes through the helper; negated real numbers and other operators
// keep the shared printing.
void CxxCodePrinter::visitUnary(const std::shared_ptr<UnaryTree>& t, CodeWriter& out) {
    std::string type = integerType(t->type);
    if (t->op != int32_t(TokenKind::MINUS) || type.empty()) {
        TargetPrinter::visitUnary(t, out);
        return;
    }
    out.write("vox::CVoxNegate<" + type + ">(");
    expression(t->operand, out);
    out.write(")");
}

// A C++ switch accepts only integral selectors, so any other selector, such as a text, becomes a
// chain of if and else if. The selector is evaluated once and kept in vox_selected. A case with
// the values a and b tests vox_selected == a || vox_selected == b and stops at the first match.
void CxxCodePrinter::visitSwitch(const std::shared_ptr<SwitchTree>& t, CodeWriter& out) {
    auto cls = t->selector ? classOf(t->selector->type) : nullptr;
    if (cls && (cls == symbols_->intClass || cls == symbols_->longClass || cls == symbols_->byteClass ||
                cls == symbols_->charClass || cls == symbols_->boolClass)) {
        TargetPrinter::visitSwitch(t, out);
        return;
    }
    const std::string selected = "vox_selected";
    // The outer braces limit vox_selected to this statement, so two such chains in one block do
    // not declare the name twice.
    out.write("{");
    out.indent();
    out.newLine();
    out.write("const auto& " + selected + " = ");
    expression(t->selector, out);
    out.write(";");
    bool first = true;
    for (const auto& c : t->cases) {
        if (first) {
            out.newLine(*c);
            out.write("if (");
        } else {
            out.write(" else if (");
        }
        first = false;
        for (size_t i = 0; i < c->conditions.size(); ++i) {
            out.write(i ? " || " + selected + " == " : selected + " == ");
            expression(c->conditions[i], out);
        }
        out.write(") {");
        blockBody(c->body, out);
        out.write("}");
    }
    if (t->defaultCase) {
        // Without any case there is no if for an else to follow, so the default body becomes a
        // plain block.
        if (first) {
            out.newLine(*t->defaultCase);
            out.write("{");
        } else {
            out.write(" else {");
        }
        blockBody(t->defaultCase->body, out);
        out.write("}");
    }
    out.outdent();
    out.newLine();
    out.write("}");
}

// ---- types, creations and casts

namespace {
// The type a type tree stands for: a name of a class is the class's type.
TypePtr typeOfTypeTree(const ExprPtr& tree) {
    // The class symbol is preferred over the type recorded on the tree, which is used only when
    // the tree names no class.
    if (!tree) return nullptr;
    if (auto id = treeAs<IdentifierTree>(tree); id && symbolAs<ClassSymbol>(id->symbol)) return id->symbol->type;
    if (auto select = treeAs<FieldAccessTree>(tree); select && symbolAs<ClassSymbol>(select->symbol))
        return select->symbol->type;
    return tree->type;
}
}  // namespace

void CxxCodePrinter::printType(const ExprPtr& typeTree, CodeWriter& out) { out.write(type(typeOfTypeTree(typeTree))); }

// Value classes are constructed in place and everything else through make_shared. The flag given
// to type() asks for the spelling of the object itself, as make_shared needs the class and not a
// pointer to it.
void CxxCodePrinter::printNewClass(const std::shared_ptr<NewClassTree>& t, CodeWriter& out) {
    TypePtr created = t->type ? t->type : typeOfTypeTree(t->classType);
    // When the recorded type is not an array although an array is being created, the type of the
    // array tree is used instead.
    if (auto array = treeAs<ArrayTypeTree>(t->classType); array && !typeAs<ArrayType>(created)) created = array->type;
    bool value = types_.isValueClass(classOf(created)) && !typeAs<ArrayType>(created);
    if (value) out.write(type(created, true) + "(");
    else out.write("std::make_shared<" + type(created, true) + ">(");
    // An array created by size alone passes that size as the only constructor argument.
    if (auto array = treeAs<ArrayTypeTree>(t->classType); array && t->arguments.empty() && array->size)
        expression(array->size, out);
    else expressionList(t->arguments, out);
    out.write(")");
}

void CxxCodePrinter::printNewArray(const std::shared_ptr<NewArrayTree>& t, CodeWriter& out) {
    auto array = typeAs<ArrayType>(t->type);
    TypePtr element = array ? array->elementType : nullptr;
    // make_shared forwards its arguments and cannot deduce a bare braced list, so the
    // initializer_list is spelled with its element type. Braces also make C++ evaluate the
    // elements from left to right, which is why no sequencing is needed here.
    out.write("std::make_shared<" + type(t->type, true) + ">(std::initializer_list<" + type(element) + ">{");
    expressionList(t->elements, out);
    out.write("})");
}

// The kind of target and source picks the C++ form. A failed cast between objects gives a null
// pointer, while any_cast throws when the variant holds another type.
void CxxCodePrinter::printTypeCast(const std::shared_ptr<TypeCastTree>& t, CodeWriter& out) {
    TypePtr target = typeOfTypeTree(t->targetType);
    if (!target) target = t->type;
    auto cls = classOf(target);
    std::string opening;
    if (types_.isValueClass(cls)) opening = type(target, true) + "(";
    else if (isVariant(t->expression)) opening = "std::any_cast<" + type(target) + ">(";  // what the variant holds
    else if (typeAs<ArrayType>(target)) opening = "(";  // arrays of one element type only
    else opening = "std::dynamic_pointer_cast<" + type(target, true) + ">(";
    out.write(opening);
    expression(t->expression, out);
    out.write(")");
}

void CxxCodePrinter::printLocalVariable(const std::shared_ptr<VariableTree>& t, CodeWriter& out) {
    std::string name = outputName(t->symbol, t->name ? t->name->name : nullptr);
    out.write(type(t->symbol ? t->symbol->type : nullptr) + " " + name);
    if (t->init) {
        out.write(" = ");
        expression(t->init, out);
    }
    out.write(";");
    // The context of an asynchronous method of an object holds the object while its segments run.
    auto cls = t->symbol ? classOf(t->symbol->type) : nullptr;
    bool instanceMethod = currentMethod_ && currentMethod_->symbol && !currentMethod_->symbol->hasFlag(FLAG_STATIC);
    // A static method has no current object to hold. The initial value is required too, since the
    // owner is stored through the pointer just created.
    if (cls && isAsyncContext(*cls) && t->init && instanceMethod) {
        out.newLine();
        out.write(name + "->vox_owner = " + selfValue() + ";");
    }
}

TargetPrinter::IteratorWalk CxxCodePrinter::iteratorWalk(const ForEachTree& t) {
    return objectWalk(t, *names_, *NameMangler::instance(context_),
                      [this](const ClassSymbol& cls) { return types_.isAlias(cls); });
}

// The lambda is handed to the bind_ method named after the event's declaration, and the declared
// result type is preferred for the same reason: the binding has to match the event and not the
// handler's own symbol.
void CxxCodePrinter::printLocalHandler(const std::shared_ptr<EventTree>& t, CodeWriter& out) {
    auto event = std::dynamic_pointer_cast<EventSymbol>(t->symbol);
    auto declaration = event ? event->eventDeclaration : nullptr;
    std::string n = declaration ? declaration->outputName : outputName(t->symbol, t->name ? t->name->name : nullptr);
    if (!t->target || isThis(t->target, *names_)) out.write("this");
    else expression(t->target, out);
    // The handler is called after the method that binds it has returned, when its locals are gone: it
    // keeps copies of what it uses rather than references to them.
    TypePtr result = declaration ? declaration->type : (t->symbol ? t->symbol->type : nullptr);
    // Copies captured by a lambda are constant unless it is mutable, and the body may assign to
    // them. The result type is written out because C++ cannot deduce one from returns of different
    // types, such as a null pointer in one branch and an object in another.
    out.write("->bind_" + n + "([=] " + parameterList(*t) + " mutable -> " + (isVoid(result) ? "void" : type(result)) +
              " {");
    blockBody(t->body, out);
    out.write("});");
}

}  // namespace voxc
