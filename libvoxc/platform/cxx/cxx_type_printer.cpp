/*
 * Spells a type as C++ text by walking it with a visitor that appends to one string stream. Each
 * call to print makes a node with the caller's bare flag and current namespace, and type arguments
 * and array elements go back through visitType with a fresh node. The visitors share the class
 * rules: className picks the name and its qualification, isValueClass decides whether a shared
 * pointer goes around it.
 */
#include "platform/cxx/cxx_type_printer.h"


namespace voxc {

std::string cxxNamespace(const Symbol& package) {
    std::string name = package.outputName.empty() ? package.nameText() : package.outputName;
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
}

std::string cxxNamespaceOf(const ClassSymbol& cls) {
    // The search climbs from owner to owner, so a class nested in another class gets the namespace
    // of the package around the outer one.
    for (SymbolPtr owner = cls.getOwner(); owner; owner = owner->getOwner())
        if (owner->getKind() == SymbolKind::PACKAGE) return cxxNamespace(*owner);
    return {};
}

CxxTypePrinter::CxxTypePrinter(const ContextPtr& context)
    : names_(NameTable::instance(context)), symbols_(SymbolTable::instance(context)) {}

std::string CxxTypePrinter::print(const TypePtr& type, const std::string& currentNamespace, bool bare) {
    std::stringstream out;
    TypePrintNode node{bare, currentNamespace};
    visitType(type, node, out);
    return out.str();
}

bool CxxTypePrinter::isAlias(const ClassSymbol& cls) const {
    // Both the flag and a non-empty text are needed; a flagged class without text prints under its
    // own name.
    return cls.hasFlag(FLAG_ALIAS_CLASS) && !cls.property(names_->referenceClass).empty();
}

bool CxxTypePrinter::hasOwnFiles(const std::shared_ptr<ClassSymbol>& cls) const {
    return cls && cls->forceOutput && !cls->hasFlag(FLAG_FORBID_OUTPUT) && !cls->isTemplate() && !isAlias(*cls);
}

bool CxxTypePrinter::isValueClass(const std::shared_ptr<ClassSymbol>& cls) const {
    const SymbolTable& s = *symbols_;
    // A null class could compare equal to a symbol that is not set, so the null test in the return
    // must stay: it also guards the flag lookup.
    bool basic = cls == s.textClass || cls == s.intClass || cls == s.longClass || cls == s.floatClass ||
                 cls == s.doubleClass || cls == s.byteClass || cls == s.charClass || cls == s.boolClass;
    return cls && (basic || cls->hasFlag(FLAG_FORBID_POINTER));
}

std::string CxxTypePrinter::className(const ClassSymbol& cls, const std::string& currentNamespace) const {
    // The alias text goes out exactly as given, before the namespace logic, and is never
    // qualified.
    if (isAlias(cls)) return cls.property(names_->referenceClass);
    std::string name = cls.outputName.empty() ? cls.nameText() : cls.outputName;
    std::string space = cxxNamespaceOf(cls);
    if (space.empty() || space == currentNamespace || space == kFoundationNamespace) return name;
    return space + "::" + name;
}

void CxxTypePrinter::element(const TypePtr& t, TypePrintNode& node, std::stringstream& out) {
    // Bare applies to the outermost type only: a bare array of a class A prints
    // "CVoxArray<std::shared_ptr<A>>", not "CVoxArray<A>".
    TypePrintNode inner{false, node.currentNamespace};
    visitType(t, inner, out);
}

void CxxTypePrinter::visitClassType(const std::shared_ptr<ClassType>& t, TypePrintNode& node, std::stringstream& out) {
    auto cls = t->classSymbol();
    if (!cls) {
        out << "std::any";
        return;
    }
    std::string name = className(*cls, node.currentNamespace);
    if (node.bare || isValueClass(cls)) out << name;
    else out << "std::shared_ptr<" << name << ">";
}

void CxxTypePrinter::visitArrayType(const std::shared_ptr<ArrayType>& t, TypePrintNode& node, std::stringstream& out) {
    if (!node.bare) out << "std::shared_ptr<";
    out << "CVoxArray<";
    element(t->elementType, node, out);
    out << ">";
    if (!node.bare) out << ">";
}

void CxxTypePrinter::visitTemplateType(const std::shared_ptr<TemplateType>& t, TypePrintNode& node,
                                       std::stringstream& out) {
    // The template's own symbol is preferred; without one the type's class stands in, and with
    // neither the name falls back to "std::any".
    auto cls = t->templateSymbol() ? t->templateSymbol() : t->classSymbol();
    // An instance of a template of the program or the library is a class of its own under its own name;
    // only a template of the runtime (an alias class) is a C++ template that takes the arguments.
    if (auto instance = t->classSymbol();
        instance && instance != cls && !(cls && isAlias(*cls)) && !isAlias(*instance)) {
        visitClassType(t, node, out);
        return;
    }
    // From here the arguments are written out: a non-value alias "Map" with two arguments gives
    // "std::shared_ptr<Map<K, V>>", or "Map<K, V>" when bare.
    bool bare = node.bare || isValueClass(cls);
    if (!bare) out << "std::shared_ptr<";
    out << (cls ? className(*cls, node.currentNamespace) : std::string("std::any")) << "<";
    for (size_t i = 0; i < t->typeArguments.size(); ++i) {
        if (i) out << ", ";
        element(t->typeArguments[i], node, out);
    }
    out << ">";
    if (!bare) out << ">";
}

void CxxTypePrinter::visitTypeVariable(const std::shared_ptr<TypeVariable>& t, TypePrintNode&, std::stringstream& out) {
    auto symbol = t->varSymbol();
    out << (symbol ? (symbol->outputName.empty() ? symbol->nameText() : symbol->outputName) : std::string("std::any"));
}

}  // namespace voxc
