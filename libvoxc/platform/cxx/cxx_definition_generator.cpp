/*
 * Prints the implementation of one class as text into the node's writer, in a single pass from the
 * includes to the closing brace of the namespace. `generate` first hands the class symbol to
 * `beginClass`, since the later steps read `namespace_` and `currentClass_`. Methods go through
 * `method`, which picks a dispatcher body for an event and the ordinary block for the rest. Member
 * variables are split by `FLAG_STATIC`: the constructor's initializer list takes the instance
 * ones, and the static ones get definitions of their own after the class's embedded code.
 */
#include "platform/cxx/cxx_definition_generator.h"

#include "code/type.h"

namespace voxc {

CxxDefinitionGenerator::CxxDefinitionGenerator(const ContextPtr& context)
    : CxxCodePrinter(context), annotations_(AnnotationManager::instance(context)) {}

void CxxDefinitionGenerator::generate(const std::shared_ptr<ClassTree>& cls, CxxGeneratorNode& node) {
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    if (!symbol || symbol->hasFlag(FLAG_FORBID_OUTPUT)) return;
    beginClass(symbol);
    annotations_->processAnnotations(PHASE_GENERATE, cls);
    CodeWriter& out = node.out;
    out.write("#include \"" + symbol->outputName + ".h\"");
    auto super = symbol->superClass;
    for (const auto& dep : usedClassesWithFiles(*cls)) {
        if (dep == super || dep->hasFlag(FLAG_FORBID_POINTER)) continue;  // included by the header
        out.newLine();
        out.write("#include \"" + dep->outputName + ".h\"");
    }
    out.newLine();
    out.newLine();
    out.write("namespace " + namespace_ + " {");
    for (const auto& m : cls->members) {
        auto declaration = std::dynamic_pointer_cast<AnnotatedTree>(m);
        auto memberSymbol = declaration ? declarationSymbol(*declaration) : nullptr;
        if (!memberSymbol || !memberSymbol->forceOutput) continue;
        // This runs before the kind of member is tested, so a forced variable has its processors
        // called here too, although its text is printed by the constructor or the static loop
        // below.
        annotations_->processAnnotations(PHASE_GENERATE, declaration);
        if (auto methodTree = std::dynamic_pointer_cast<MethodTree>(m); methodTree && printsMember(m))
            method(methodTree, out);
    }
    out.newLine();
    constructor(*cls, out);
    // Code for the header ("header" tag) has been written there.
    for (const auto& code : cls->codeStatements)
        if (code && !(code->tag && code->tag->name == names_->header)) visitTree(code, out);
    // Static member variables are defined here, where every class their initial values name is complete.
    for (const auto& m : cls->members) {
        auto v = treeAs<VariableTree>(m);
        if (!v || !printsMember(m) || !v->symbol->hasFlag(FLAG_STATIC)) continue;
        out.newLine(*v);
        out.write(type(v->symbol->type) + " " + symbol->outputName + "::" + v->symbol->outputName);
        if (v->init) {
            out.write(" = ");
            expression(v->init, out);
        }
        out.write(";");
    }
    out.newLine();
    out.newLine();
    out.write("}");
    out.newLine();
}

void CxxDefinitionGenerator::method(const std::shared_ptr<MethodTree>& t, CodeWriter& out) {
    beginMethod(t);
    out.newLine();
    out.newLine(*t);
    out.write(returnType(*t) + " " + currentClass_->outputName + "::" + methodName(*t) + parameterList(*t) + " {");
    if (t->methodKind == METHOD_EVENT_DECL) {
        eventBody(*t, out);
    } else {
        blockBody(t->body, out);
    }
    out.write("}");
}

// The handler is held in a member named after the event with `_e` added. An event `clicked` with
// parameters a and b that returns an int becomes `if (clicked_e) { return clicked_e(a, b); }
// return 0;`, while a void one keeps just the guarded call.
void CxxDefinitionGenerator::eventBody(const MethodTree& t, CodeWriter& out) {
    const std::string receiver = t.symbol->outputName + "_e";
    TypePtr result = t.symbol->type;
    bool returnsValue = result && result->getKind() != TypeKind::VOID;
    std::string arguments;
    for (size_t i = 0; i < t.parameters.size(); ++i) {
        if (i) arguments += ", ";
        arguments += outputName(t.parameters[i]->symbol, t.parameters[i]->name ? t.parameters[i]->name->name : nullptr);
    }
    out.indent();
    out.newLine();
    out.write("if (" + receiver + ") {");
    out.indent();
    out.newLine();
    out.write(std::string(returnsValue ? "return " : "") + receiver + "(" + arguments + ");");
    out.outdent();
    out.newLine();
    out.write("}");
    if (returnsValue) {
        out.newLine();
        // With no handler bound, control passes the `if`, and a function with a result must still
        // return something.
        out.write("return " + defaultValue(result) + ";");
    }
    out.outdent();
    out.newLine();
}

std::string CxxDefinitionGenerator::defaultValue(const TypePtr& t) {
    if (t->getKind() == TypeKind::VARIANT) return "std::any()";
    auto cls = classOf(t);
    // An array skips the class tests and ends at `NULL`, whatever its elements are.
    if (cls && !typeAs<ArrayType>(t)) {
        if (cls == symbols_->textClass) return "_TSTR(\"\")";
        if (cls == symbols_->charClass) return "'0'";
        if (cls == symbols_->longClass) return "0L";
        if (cls == symbols_->boolClass) return "false";
        if (cls == symbols_->intClass || cls == symbols_->byteClass) return "0";
        if (cls == symbols_->floatClass || cls == symbols_->doubleClass) return "0.0";
        if (types_.isValueClass(cls)) return type(t, true) + "()";
    }
    return "NULL";
}

// With members a (initial value 1) and b (none) this prints `C::C(): a(1), b() { }`. The empty
// parentheses matter: they value-initialize b, so a number starts at zero instead of being
// indeterminate. A class without instance variables gets no colon.
void CxxDefinitionGenerator::constructor(const ClassTree& cls, CodeWriter& out) {
    const std::string& name = currentClass_->outputName;
    out.newLine(cls);
    out.write(name + "::" + name + "()");
    bool first = true;
    for (const auto& m : cls.members) {
        auto v = treeAs<VariableTree>(m);
        // C++ does not allow a static member in a constructor's initializer list.
        if (!v || !printsMember(m) || v->symbol->hasFlag(FLAG_STATIC)) continue;
        out.write(first ? ": " : ", ");
        first = false;
        out.write(v->symbol->outputName + "(");
        if (v->init) expression(v->init, out);
        out.write(")");
    }
    out.write(" { }");
}

}  // namespace voxc
