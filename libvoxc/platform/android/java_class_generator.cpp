/*
 * Writes a lowered class as Java source: package, imports, class header, members and finally
 * class-level code. generate keeps the class in `currentClass_` while it runs, and the expression
 * printers use it to qualify the current object. The overridden printers step in where plain
 * printing would give Java another meaning, as with casts, array sizes, integer division and text
 * comparison, and hand the remaining cases to the base printer. Event declarations and event
 * handlers are printed by separate methods that must agree on names, which is why both build them
 * with listenerName.
 */
#include "platform/android/java_class_generator.h"

#include <cmath>

#include "attr/attributor.h"
#include "backend/number_kinds.h"
#include "code/name_mangler.h"
#include "code/property_values.h"
#include "code/type.h"
#include "diag/messages.h"
#include "tree/primary_expressions.h"
#include "util/source_manager.h"

namespace voxc {

// Capitalises the first ASCII letter, wherever it stands, and adds the suffix: "clicked" gives
// "ClickedListener" and "_click" gives "_ClickListener". A name without such letters just gets the
// suffix.
std::string listenerName(const std::string& eventName) {
    std::string name = eventName;
    for (char& c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            if (c >= 'a') c = char(c - 'a' + 'A');
            break;
        }
    }
    return name + "Listener";
}

namespace {
// A missing type counts as void, so a method without a return type needs no return statement.
bool isVoid(const TypePtr& t) { return !t || t->getKind() == TypeKind::VOID; }

// Falls back to the name as written when the symbol is missing or has no output name, and to an
// empty text when there is no name either.
std::string outputNameOf(const SymbolPtr& symbol, const std::shared_ptr<IdentifierTree>& name) {
    if (symbol && !symbol->outputName.empty()) return symbol->outputName;
    return name && name->name ? name->name->getString() : std::string();
}

}  // namespace

JavaClassGenerator::JavaClassGenerator(const ContextPtr& context)
    : TargetPrinter(javaTokens(), context->lookup<Attributor>()), context_(context),
      names_(NameTable::instance(context)), symbols_(SymbolTable::instance(context)),
      annotations_(AnnotationManager::instance(context)), output_(TargetOutput::instance(context)), types_(names_) {}

// Called before the text of a declaration is written, so that whatever a processor changes is in
// time for the output.
void JavaClassGenerator::processOutputAnnotations(const std::shared_ptr<AnnotatedTree>& declaration) {
    annotations_->processAnnotations(PHASE_GENERATE, declaration);
}

void JavaClassGenerator::generate(const std::shared_ptr<ClassTree>& cls, JavaGeneratorNode& out) {
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    if (!symbol || symbol->hasFlag(FLAG_FORBID_OUTPUT)) return;
    currentClass_ = symbol;
    processOutputAnnotations(cls);

    auto package = symbol->getOwner();
    // Without an output name the class goes into Java's unnamed package and no package line is
    // written.
    if (package && !package->outputName.empty()) out.write("package " + package->outputName + ";");
    out.newLine();
    imports(*symbol, out);
    out.newLine();
    out.newLine(*cls);
    out.write("public ");
    // Prefixes follow "public": a prefix "abstract" gives "public abstract class".
    for (const auto& prefix : propertyValues(*symbol, names_->prefixCode)) out.write(prefix + " ");
    out.write("class " + symbol->outputName);
    // A class that has an alias is written without an extends clause, like one without a
    // superclass.
    if (symbol->superClass && types_.aliasOf(*symbol).empty())
        out.write(" extends " + javaType(symbol->superClass->type));
    for (const auto& suffix : propertyValues(*symbol, names_->suffixCode)) out.write(" " + suffix);
    out.write(" {");
    out.indent();
    for (const auto& m : cls->members) member(m, out);
    // Printed inside the class body after the members. Constructors added during lowering arrive
    // this way.
    if (!cls->codeStatements.empty()) {
        out.newLine();
        // Each statement on a line of its own: one ending in a line comment would otherwise swallow the next.
        for (const auto& code : cls->codeStatements) {
            out.newLine(*code);
            visitTree(code, out);
        }
    }
    out.outdent();
    out.newLine();
    out.write("}");
    out.newLine();
    // Cleared so that nothing printed later is qualified with the name of a finished class.
    currentClass_ = nullptr;
}

// Writes the imports in three groups: those given by the class, those of the classes it depends
// on, and the R class. A name that addImport turns down is not written.
void JavaClassGenerator::imports(const ClassSymbol& cls, JavaGeneratorNode& out) {
    auto line = [&](const std::string& name) {
        if (!out.addImport(name)) return;
        out.newLine();
        out.write("import " + name + ";");
    };
    for (const auto& value : propertyValues(cls, names_->importJava)) line(value);
    for (const auto& weak : cls.dependencies) {
        // The dependencies are weak references; one that has expired is skipped.
        auto dep = weak.lock();
        // An alias class names a Java class by its full name, and a template is output as its instances.
        if (!dep || dep.get() == &cls || dep->hasFlag(FLAG_FORBID_OUTPUT) || dep->isTemplate()) continue;
        if (!types_.aliasOf(*dep).empty()) continue;
        auto package = dep->getOwner();
        // A class without a named package gets no import, since Java cannot import from the
        // unnamed package.
        if (package && !package->outputName.empty()) line(package->outputName + "." + dep->outputName);
    }
    // The resource references produced by the value rules are written as "R.kind.name" and depend
    // on this import.
    if (!output_->androidNamespace.empty()) line(output_->androidNamespace + ".R");
}

// Members not marked for output are left out. Annotations of a marked method are processed before
// the check for embedded code, so they take effect even when the method itself is not printed.
void JavaClassGenerator::member(const StmtPtr& m, CodeWriter& out) {
    if (auto v = treeAs<VariableTree>(m)) {
        if (v->symbol && v->symbol->forceOutput) memberVariable(v, out);
        return;
    }
    auto methodTree = std::dynamic_pointer_cast<MethodTree>(m);
    if (!methodTree || !methodTree->symbol || !methodTree->symbol->forceOutput) return;
    auto symbol = symbolAs<MethodSymbol>(methodTree->symbol);
    processOutputAnnotations(methodTree);
    // Embedded-code methods are inlined where they are called; a method declared "= ..." has no body here.
    if (!symbol || symbol->hasFlag(FLAG_PLATFORM_CODE) || (methodTree->modifiers & FLAG_ELIDED_BODY)) return;
    if (auto handler = treeAs<EventTree>(m)) {
        // A handler of the class's own event that event lowering has not made a method: a handler of a
        // virtual event overrides the declaration, any other keeps its own name.
        auto event = std::dynamic_pointer_cast<EventSymbol>(symbol);
        auto declaration = event ? event->eventDeclaration : nullptr;
        method(handler,
               declaration && declaration->hasFlag(FLAG_VIRTUAL_EVENT) ? declaration->outputName : symbol->outputName,
               out);
        return;
    }
    if (methodTree->methodKind == METHOD_EVENT_DECL) eventDeclaration(methodTree, out);
    else method(methodTree, symbol->outputName, out);
}

// Returns the words with a space after each, so the caller can append the type directly: a visible
// static constant gives "public static final ". `constantToo` is set for member variables; a
// method is printed without "final" even when its symbol is constant.
std::string JavaClassGenerator::modifiers(const Symbol& symbol, bool constantToo) const {
    std::string text;
    if (!symbol.hasFlag(FLAG_HIDDEN)) text += "public ";
    if (symbol.hasFlag(FLAG_STATIC)) text += "static ";
    if (constantToo && symbol.hasFlag(FLAG_CONSTANT)) text += "final ";
    for (const auto& prefix : propertyValues(symbol, names_->prefixCode)) text += prefix + " ";
    return text;
}

void JavaClassGenerator::memberVariable(const std::shared_ptr<VariableTree>& t, CodeWriter& out) {
    processOutputAnnotations(t);
    out.newLine(*t);
    out.write(modifiers(*t->symbol, true) + javaType(t->symbol->type) + " " + t->symbol->outputName);
    // Without an initialiser the field keeps Java's own default value.
    if (t->init) {
        out.write(" = ");
        expression(t->init, out);
    }
    out.write(";");
}

// Builds "int a, int b" for a declaration. The names come from outputNameOf, as in argumentNames,
// so an event method can pass on exactly the parameters it declares.
std::string JavaClassGenerator::parameterList(const MethodTree& t) {
    std::string list;
    for (size_t i = 0; i < t.parameters.size(); ++i) {
        auto& p = t.parameters[i];
        if (i) list += ", ";
        list += javaType(p->symbol ? p->symbol->type : nullptr) + " " + outputNameOf(p->symbol, p->name);
    }
    return list;
}

std::string JavaClassGenerator::argumentNames(const MethodTree& t) const {
    std::string list;
    for (size_t i = 0; i < t.parameters.size(); ++i) {
        if (i) list += ", ";
        list += outputNameOf(t.parameters[i]->symbol, t.parameters[i]->name);
    }
    return list;
}

// The name is a parameter because a handler of a virtual event is printed under the name of the
// event declaration and not under its own.
void JavaClassGenerator::method(const std::shared_ptr<MethodTree>& t, const std::string& name, CodeWriter& out) {
    out.newLine();
    out.newLine(*t);
    out.write(modifiers(*t->symbol, false) + javaType(t->symbol->type) + " " + name + "(" + parameterList(*t) + ")");
    for (const auto& suffix : propertyValues(*t->symbol, names_->suffixCode)) out.write(" " + suffix);
    out.write(" {");
    blockBody(t->body, out);
    out.write("}");
}

// Gives the value that an event method returns when no listener is set. Classes are compared by
// identity with the symbol table's own; whatever is not listed gives "null", which Java accepts
// for reference types.
std::string JavaClassGenerator::defaultValue(const TypePtr& type) const {
    auto cls = classOf(type);
    if (!cls) return "null";
    if (cls == symbols_->textClass) return "\"\"";
    if (cls == symbols_->charClass) return "'0'";
    if (cls == symbols_->longClass) return "0L";
    if (cls == symbols_->floatClass) return "0f";
    if (cls == symbols_->doubleClass) return "0.0";
    if (cls == symbols_->boolClass) return "false";
    if (cls == symbols_->intClass || cls == symbols_->byteClass) return "0";
    return "null";
}

// Prints four members for one event. For an event "clicked" with a parameter "int id" and no
// result these are the interface ClickedListener with "void dispatch(int id)", the field
// clicked_v, the setter setClickedListener, and the method clicked(int id), which raises the event
// by calling clicked_v.dispatch(id).
void JavaClassGenerator::eventDeclaration(const std::shared_ptr<MethodTree>& t, CodeWriter& out) {
    const std::string& n = t->symbol->outputName;
    const std::string listener = listenerName(n), field = n + "_v";
    TypePtr returnType = t->symbol->type;
    std::string params = parameterList(*t);

    out.newLine();
    out.newLine(*t);
    // The interface is nested in the class that declares the event, so a handler elsewhere has to
    // name it through that class.
    out.write("public interface " + listener + " {");
    out.indent();
    out.newLine();
    out.write(javaType(returnType) + " dispatch(" + params + ");");
    out.outdent();
    out.newLine();
    out.write("}");
    out.newLine();
    out.write("private " + listener + " " + field + ";");

    out.newLine();
    out.newLine();
    out.write("public void set" + listener + "(" + listener + " receiver) {");
    out.indent();
    out.newLine();
    // The field holds one receiver, so setting another replaces the first.
    out.write("this." + field + " = receiver;");
    out.outdent();
    out.newLine();
    out.write("}");

    out.newLine();
    out.newLine();
    // The modifiers of the event apply to this method alone. A hidden event loses "public" here,
    // while its interface and setter stay public.
    out.write(modifiers(*t->symbol, false) + javaType(returnType) + " " + n + "(" + params + ") {");
    out.indent();
    out.newLine();
    // An event without a listener is a normal state, and raising it then does nothing.
    out.write("if (" + field + " != null) {");
    out.indent();
    out.newLine();
    out.write(std::string(isVoid(returnType) ? "" : "return ") + field + ".dispatch(" + argumentNames(*t) + ");");
    out.outdent();
    out.newLine();
    out.write("}");
    // Java demands a result on the path without a listener too. A void event ends after the
    // condition.
    if (!isVoid(returnType)) {
        out.newLine();
        out.write("return " + defaultValue(returnType) + ";");
    }
    out.outdent();
    out.newLine();
    out.write("}");
}

// Prints a handler as a call that sets an anonymous listener, such as
// "button.setClickedListener(new Button.ClickedListener() { ... });", with the handler's body
// inside dispatch.
void JavaClassGenerator::printLocalHandler(const std::shared_ptr<EventTree>& t, CodeWriter& out) {
    auto event = std::dynamic_pointer_cast<EventSymbol>(t->symbol);
    auto declaration = event ? event->eventDeclaration : nullptr;
    // Both the setter and the interface are named after the event declaration, so without it
    // nothing is printed.
    if (!declaration) return;
    auto declaring = declaration->enclosingClass();
    std::string listener = listenerName(declaration->outputName);
    if (t->target) expression(t->target, out);
    else out.write(currentClass_ ? currentClass_->outputName + ".this" : "this");
    out.write(".set" + listener + "(new " + (declaring ? javaType(declaring->type) + "." : "") + listener + "() {");
    out.indent();
    out.newLine();
    out.write("@Override");
    out.newLine();
    // The signature is built by the same functions as the one in the interface, and for
    // "@Override" to compile the two must match.
    out.write("public " + javaType(t->symbol->type) + " dispatch(" + parameterList(*t) + ") {");
    blockBody(t->body, out);
    out.write("}");
    out.outdent();
    out.newLine();
    out.write("});");
}

void JavaClassGenerator::printLocalVariable(const std::shared_ptr<VariableTree>& t, CodeWriter& out) {
    std::string prefix;
    // A local variable takes its prefixes but neither "public" nor "static", which Java does not
    // allow there.
    if (t->symbol)
        for (const auto& value : propertyValues(*t->symbol, names_->prefixCode)) prefix += value + " ";
    out.write(prefix + javaType(t->symbol ? t->symbol->type : nullptr) + " " + outputNameOf(t->symbol, t->name));
    if (t->init) {
        out.write(" = ");
        expression(t->init, out);
    }
    out.write(";");
}

void JavaClassGenerator::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, CodeWriter& out) {
    // Qualified, so that the current object stays itself inside the listener classes of event handlers.
    if (currentClass_ && (t->name == names_->thisName || t->name == names_->superName)) {
        out.write(currentClass_->outputName + (t->name == names_->thisName ? ".this" : ".super"));
        return;
    }
    TargetPrinter::visitIdentifier(t, out);
}

void JavaClassGenerator::visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, CodeWriter& out) {
    // A cast binds looser than a member access: "(T) x.m" would cast the member, not x.
    if (t->target && t->target->getKind() == TreeKind::TYPE_CAST) {
        out.write("(");
        expression(t->target, out);
        auto member = t->symbol ? t->symbol : (t->member ? t->member->symbol : nullptr);
        // The array length token is appended without a dot, so it has to bring its own; other
        // members get one here.
        out.write(")" + (isArrayLength(*t) ? tokens_.arrayLength : "." + outputNameOf(member, t->member)));
        return;
    }
    TargetPrinter::visitFieldAccess(t, out);
}

void JavaClassGenerator::visitLiteral(const std::shared_ptr<LiteralTree>& t, CodeWriter& out) {
    const ConstValue& v = t->value;
    // Caught before the base printer, which would have to write the value as a number.
    if ((v.kind == ConstKind::FLOAT || v.kind == ConstKind::DOUBLE) && !std::isfinite(v.real)) {
        // Java has no literal for these values, only the constants of the boxed classes.
        std::string owner = v.kind == ConstKind::FLOAT ? "Float." : "Double.";
        // NaN is tested first: comparing it with 0 is false, so it would otherwise come out as
        // POSITIVE_INFINITY.
        out.write(owner + (std::isnan(v.real) ? "NaN" : v.real < 0 ? "NEGATIVE_INFINITY" : "POSITIVE_INFINITY"));
        return;
    }
    // 0x1F600, for example, lies above 0xFFFF and needs two units. The error is reported and
    // printing goes on.
    if (v.kind == ConstKind::CHAR && v.integer > 0xFFFF) {
        // A Java char is one UTF-16 unit: a character beyond the first plane is two, which only a text holds.
        reportAt(*Messages::instance(context_), SourceManager::instance(context_)->uriOf(t->source), t->range(),
                 int32_t(LogLevel::ERROR), "parse.expr.literal.char.invalid");
    }
    TargetPrinter::visitLiteral(t, out);
}

void JavaClassGenerator::printType(const ExprPtr& typeTree, CodeWriter& out) {
    if (!typeTree) return;
    TypePtr type = typeTree->type;
    if (auto id = treeAs<IdentifierTree>(typeTree); id && id->symbol) {
        // An identifier that names a class stands for the type of that class. For other
        // identifiers the tree's own type is preferred, and the symbol's type fills in when there
        // is none.
        if (id->symbol->getKind() == SymbolKind::CLASS || !type) type = id->symbol->type;
    }
    out.write(javaType(type));
}

void JavaClassGenerator::printNewClass(const std::shared_ptr<NewClassTree>& t, CodeWriter& out) {
    if (auto array = treeAs<ArrayTypeTree>(t->classType)) {
        TypePtr element = array->elementType ? array->elementType->type : nullptr;
        // The element type of the complete array type takes precedence over the one in the type
        // tree, which may be missing.
        if (auto arrayType = typeAs<ArrayType>(t->type ? t->type : array->type)) element = arrayType->elementType;
        // The size goes before the brackets of an element that is itself an array: new int[3][].
        std::string elementText = javaType(element);
        // A text starts empty, where Java's array would hold null.
        if (symbols_->textClass && classOf(element) == symbols_->textClass && !typeAs<ArrayType>(element)) {
            // The empty array passed to toArray fixes the element type of the result; toArray
            // allocates one of the right length itself. A missing size means 0.
            out.write("java.util.Collections.nCopies(");
            if (array->size) expression(array->size, out);
            else out.write("0");
            out.write(", \"\").toArray(new " + elementText + "[0])");
            return;
        }
        // For the element text "int[]" the bracket is at 3, so "int" is followed by "[size]" and
        // then the remaining "[]". For "int" nothing is found, and the whole text goes before the
        // size.
        size_t brackets = elementText.find('[');
        out.write("new " + elementText.substr(0, brackets) + "[");
        if (array->size) expression(array->size, out);
        else out.write("0");
        out.write("]");
        if (brackets != std::string::npos) out.write(elementText.substr(brackets));
        return;
    }
    printConstruction(t, out);
}

void JavaClassGenerator::printNewArray(const std::shared_ptr<NewArrayTree>& t, CodeWriter& out) {
    // The array type brings its own brackets, as in "new int[]{1, 2}". Without a type the elements
    // go into an Object array.
    out.write("new " + (t->type ? javaType(t->type) : std::string("Object[]")) + "{");
    expressionList(t->elements, out);
    out.write("}");
}

void JavaClassGenerator::printTypeCast(const std::shared_ptr<TypeCastTree>& t, CodeWriter& out) {
    out.write("(");
    printType(t->targetType, out);
    out.write(")");
    // "(int)(a + b)" needs the inner brackets, because without them the cast would apply to a
    // alone. A primary expression does without.
    bool wrap = !isPrimaryExpression(t->expression);
    if (wrap) out.write("(");
    expression(t->expression, out);
    if (wrap) out.write(")");
}

TargetPrinter::IteratorWalk JavaClassGenerator::iteratorWalk(const ForEachTree& t) {
    return objectWalk(t, *names_, *NameMangler::instance(context_),
                      [this](const ClassSymbol& cls) { return !types_.aliasOf(cls).empty(); });
}

void JavaClassGenerator::visitBinary(const std::shared_ptr<BinaryTree>& t, CodeWriter& out) {
    auto op = TokenKind(t->op);
    // The kind is that of the result. If it is LONG and one operand is an int, Java widens that
    // operand when it is passed to applyAsLong.
    NumberKind kind = numberKindOf(t->type, *symbols_);
    // Floating-point division does not throw in Java and is left as it is. When the divisor cannot
    // be zero, the plain operator is printed.
    if ((kind == NumberKind::INT || kind == NumberKind::LONG) && divisorMayBeZero(t->op, t->right)) {
        // Java throws on an integer division by zero; the language's answer is 0. The operands are read
        // once each, left to right, as arguments of a call.
        bool isLong = kind == NumberKind::LONG;
        // For ints, a / b becomes "((java.util.function.IntBinaryOperator) (vxLeft, vxRight) ->
        // vxRight == 0 ? 0 : vxLeft / vxRight).applyAsInt(a, b)". The cast is needed because a
        // lambda has no type of its own on which a method could be called.
        out.write(isLong ? "((java.util.function.LongBinaryOperator) (vxLeft, vxRight) -> vxRight == 0 ? 0 : vxLeft "
                         : "((java.util.function.IntBinaryOperator) (vxLeft, vxRight) -> vxRight == 0 ? 0 : vxLeft ");
        out.write(binaryOperatorText(t->op));
        out.write(isLong ? " vxRight).applyAsLong(" : " vxRight).applyAsInt(");
        expression(t->left, out);
        out.write(", ");
        expression(t->right, out);
        out.write(")");
        return;
    }
    auto isText = [&](const ExprPtr& e) { return e && symbols_->textClass && classOf(e->type) == symbols_->textClass; };
    // Both sides must be texts; a comparison of a text with anything else keeps the plain
    // operator, as do the other operators.
    if ((op != TokenKind::EQEQ && op != TokenKind::NE) || !isText(t->left) || !isText(t->right)) {
        TargetPrinter::visitBinary(t, out);
        return;
    }
    // Java's == on two strings compares the objects and not their characters. Objects.equals also
    // accepts null on either side, and a != b becomes its negation.
    out.write(op == TokenKind::NE ? "!java.util.Objects.equals(" : "java.util.Objects.equals(");
    expression(t->left, out);
    out.write(", ");
    expression(t->right, out);
    out.write(")");
}

}  // namespace voxc
