/*
 * Writes the C++ header of one lowered class into a node's writer, from include guard to closing
 * `#endif`. `generate` drives everything in a fixed order: includes, forward declarations, the
 * class head, the members, the event slots and last the embedded header code. The helpers share
 * the node, whose `protectedSection` flag must agree with the access label written last, and they
 * rely on the current class and namespace that `beginClass` sets up. Types, parameter lists and
 * method names come from the base printer, which the implementation file uses too.
 */
#include "platform/cxx/cxx_declaration_generator.h"

#include <algorithm>
#include <map>
#include <vector>

#include "attr/resolver.h"
#include "code/property_values.h"

namespace voxc {

namespace {
// An untagged statement answers false here, so a caller that also wants untagged code has to test
// for it separately.
bool tagged(const CodeStatementTree& code, const char* tag) {
    return code.tag && code.tag->name && code.tag->name->getString() == tag;
}
}  // namespace

CxxDeclarationGenerator::CxxDeclarationGenerator(const ContextPtr& context)
    : CxxCodePrinter(context), resolver_(Resolver::instance(context)) {}

// Only the ASCII letters a to z are raised; digits, underscores and other bytes pass through.
// Space "demo" and class "Item2" give "DEMO_ITEM2_H".
std::string CxxDeclarationGenerator::includeGuard(const std::string& space, const std::string& className) {
    std::string guard = space + "_" + className + "_H";
    for (char& c : guard)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return guard;
}

void CxxDeclarationGenerator::generate(const std::shared_ptr<ClassTree>& cls, CxxGeneratorNode& node) {
    auto symbol = symbolAs<ClassSymbol>(cls->symbol);
    // Returning before the first write leaves the node's text as it was, so a class barred from
    // output adds not even a guard.
    if (!symbol || symbol->hasFlag(FLAG_FORBID_OUTPUT)) return;
    // Has to precede the guard and every printed type, which read the namespace of the current
    // class.
    beginClass(symbol);
    CodeWriter& out = node.out;
    const std::string name = symbol->outputName;
    const std::string guard = includeGuard(namespace_, name);

    out.write("#ifndef " + guard);
    out.newLine();
    out.write("#define " + guard);
    out.newLine();
    out.newLine();
    out.write("#include \"vox_cxx_foundation.h\"");
    // A value that begins with "<" is written as it stands, so "<list>" stays a system include;
    // "list.h" gets quotes.
    for (const auto& value : propertyValues(*symbol, names_->importHeader)) {
        out.newLine();
        out.write("#include " + (value.starts_with("<") ? value : "\"" + value + "\""));
    }
    // The header includes only what the declaration needs complete: the super class and the classes held
    // by value. Every other class it names is declared ahead, so headers that name each other still compile.
    auto super = symbol->superClass && !types_.isAlias(*symbol->superClass) ? symbol->superClass : nullptr;
    auto dependencies = usedClassesWithFiles(*cls);
    auto complete = [&](const std::shared_ptr<ClassSymbol>& dep) {
        return dep == super || dep->hasFlag(FLAG_FORBID_POINTER);
    };
    // The super class may be absent from the recorded dependencies, yet a base must be complete.
    // It goes to the front so that its header is included before those of the other classes.
    if (super && types_.hasOwnFiles(super) &&
        std::find(dependencies.begin(), dependencies.end(), super) == dependencies.end())
        dependencies.insert(dependencies.begin(), super);
    for (const auto& dep : dependencies) {
        if (!complete(dep)) continue;
        out.newLine();
        out.write("#include \"" + dep->outputName + ".h\"");
    }
    out.newLine();
    out.write(std::string("using namespace ") + kFoundationNamespace + ";");
    // The vector keeps namespaces in order of first use, which the sorted map would lose.
    // Dependencies b::X, a::Y, b::Z give block b with X and Z, then block a with Y. Classes
    // already included are declared again, which C++ permits.
    std::vector<std::string> spaces;
    std::map<std::string, std::vector<std::string>> declared;
    for (const auto& dep : dependencies) {
        std::string space = cxxNamespaceOf(*dep);
        if (!declared.count(space)) spaces.push_back(space);
        declared[space].push_back(dep->outputName);
    }
    for (const auto& space : spaces) {
        out.newLine();
        out.write("namespace " + space + " {");
        for (const auto& declaredName : declared[space]) {
            out.newLine();
            out.write("class " + declaredName + ";");
        }
        out.newLine();
        out.write("}");
    }

    out.newLine();
    out.newLine(*cls);
    out.write("namespace " + namespace_ + " {");
    out.newLine();
    // One enable_shared_from_this at the root of each class chain: a second one in a derived class would
    // make shared_from_this ambiguous and leave the object without its weak self.
    out.write("class " + name + " : public " +
              (super ? type(super->type, true) : "std::enable_shared_from_this<" + name + ">") + " {");
    out.newLine();
    out.write("public:");
    // Matches the "public:" just written; a stale true would make `section` leave out the first
    // "protected:" label.
    node.protectedSection = false;
    out.indent();
    out.newLine();
    out.write(name + "();");
    if (!super) {
        // Polymorphic from the root on, so that casts between the classes of a chain are checked.
        out.newLine();
        out.write("virtual ~" + name + "() = default;");
    }
    for (const auto& m : cls->members)
        if (printsMember(m)) memberDeclaration(m, node);
    // The last member may have been hidden, so the section is set back to public before the owner
    // field is written.
    if (isAsyncContext(*symbol)) {
        section(node, false);
        out.newLine();
        out.write("std::any vox_owner;");
    }
    // A second pass, so the slots follow all ordinary declarations. Only event declarations get
    // one; a handler does not.
    for (const auto& m : cls->members) {
        auto method = treeAs<MethodTree>(m);
        if (method && method->methodKind == METHOD_EVENT_DECL && printsMember(m)) eventMembers(*method, node);
    }
    // Untagged code and code tagged "header" both land inside the class body; any other tag is
    // passed over here.
    for (const auto& code : cls->codeStatements)
        if (code && (!code->tag || tagged(*code, "header"))) headerCode(*code, node);
    out.outdent();
    out.newLine();
    out.write("}; // " + name);
    out.newLine();
    out.write("} // " + namespace_);
    out.newLine();
    out.newLine();
    out.write("#endif // " + guard);
    out.newLine();
}

// Writes a label only when the access changes: public, hidden, hidden, public yields one
// "protected:" and one "public:". The label stands one level further out than the members, hence
// the outdent and indent around it.
void CxxDeclarationGenerator::section(CxxGeneratorNode& node, bool hidden) {
    if (node.protectedSection == hidden) return;
    node.protectedSection = hidden;
    node.out.outdent();
    node.out.newLine();
    node.out.write(hidden ? "protected:" : "public:");
    node.out.indent();
}

// True only when the nearest match up the chain is itself virtual, since C++ rejects `override` on
// a method without a virtual base. An alias super class counts as no base.
bool CxxDeclarationGenerator::overrides(const MethodTree& method) const {
    auto super = currentClass_ ? currentClass_->superClass : nullptr;
    if (!super || types_.isAlias(*super) || !isVirtual(method)) return false;
    NamePtr name = method.symbol->name;
    // A handler is looked up under the name of the event it handles, because that is the name it
    // is printed under.
    if (auto event = std::dynamic_pointer_cast<EventSymbol>(method.symbol); event && event->eventDeclaration)
        name = event->eventDeclaration->name;
    auto found = symbolAs<MethodSymbol>(resolver_->findMember(super, name, Resolver::Filter::METHOD));
    return found && found->methodKind != METHOD_GETTER && found->methodKind != METHOD_SETTER &&
           (found->hasFlag(FLAG_VIRTUAL_METHOD) || found->hasFlag(FLAG_VIRTUAL_EVENT));
}

// Whatever is not a variable is cast to a method unchecked, so callers may pass only these two
// kinds, each with its symbol set.
void CxxDeclarationGenerator::memberDeclaration(const StmtPtr& member, CxxGeneratorNode& node) {
    CodeWriter& out = node.out;
    if (auto v = treeAs<VariableTree>(member)) {
        section(node, v->symbol->hasFlag(FLAG_HIDDEN));
        out.newLine(*v);
        if (v->symbol->hasFlag(FLAG_STATIC)) out.write("static ");
        out.write(type(v->symbol->type) + " " + v->symbol->outputName + ";");
        return;
    }
    auto method = std::static_pointer_cast<MethodTree>(member);
    auto symbol = method->symbol;
    section(node, symbol->hasFlag(FLAG_HIDDEN));
    out.newLine(*method);
    bool overriding = overrides(*method);
    // Static wins over virtual, as C++ forbids both together, and an overriding method carries
    // `override` in place of `virtual`.
    if (symbol->hasFlag(FLAG_STATIC)) out.write("static ");
    else if (!overriding && isVirtual(*method)) out.write("virtual ");
    out.write(returnType(*method) + " " + methodName(*method) + parameterList(*method));
    if (overriding) out.write(" override");
    out.write(";");
}

// For an event printed as "Click" this gives a public template `bind_Click` and a protected
// `std::function` field `Click_e`. Binding assigns the field, so a later handler replaces the
// earlier one.
void CxxDeclarationGenerator::eventMembers(const MethodTree& event, CxxGeneratorNode& node) {
    CodeWriter& out = node.out;
    const std::string& n = event.symbol->outputName;
    section(node, false);
    out.newLine(event);
    out.write("template<typename Func>");
    out.newLine();
    out.write("void bind_" + n + "(Func&& func) {");
    out.indent();
    out.newLine();
    out.write(n + "_e = std::forward<Func>(func);");
    out.outdent();
    out.newLine();
    out.write("}");
    section(node, true);
    out.newLine();
    std::string parameters;
    for (size_t i = 0; i < event.parameters.size(); ++i) {
        if (i) parameters += ", ";
        auto& p = event.parameters[i];
        // The slot takes every parameter by constant reference, even where the virtual method
        // takes it by value.
        parameters += "const " + type(p->symbol ? p->symbol->type : nullptr) + "&";
    }
    out.write("std::function<" + returnType(event) + "(" + parameters + ")> " + n + "_e;");
}

// Segments are printed in order, each on a line of its own; the first line break ties the output
// to the statement's source position.
void CxxDeclarationGenerator::headerCode(const CodeStatementTree& code, CxxGeneratorNode& node) {
    node.out.newLine(code);
    for (const auto& line : code.segments) {
        node.out.newLine();
        visitTree(line, node.out);
    }
}

}  // namespace voxc
