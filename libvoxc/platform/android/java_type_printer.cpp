/*
 * Spells a type of the language as Java source text. The print method starts a fresh stream and
 * hands the type to the visitor; each visit method appends its own part and goes back through
 * visitType for element types and type arguments, so nested types come out in one pass from left
 * to right.
 */
#include "platform/android/java_type_printer.h"

namespace voxc {

std::string JavaTypePrinter::print(const TypePtr& type) {
    std::stringstream out;
    visitType(type, out);
    return out.str();
}

std::string JavaTypePrinter::aliasOf(const ClassSymbol& cls) const {
    if (!cls.hasFlag(FLAG_ALIAS_CLASS) && !cls.hasProperty(names_->referenceClass)) return {};
    return cls.property(names_->referenceClass);
}

// The alias text wins, then the output name, then the source name; a type without a class symbol
// adds nothing.
void JavaTypePrinter::visitClassType(const std::shared_ptr<ClassType>& t, std::stringstream& out) {
    auto cls = t->classSymbol();
    if (!cls) return;
    std::string alias = aliasOf(*cls);
    out << (!alias.empty() ? alias : cls->outputName.empty() ? cls->nameText() : cls->outputName);
}

void JavaTypePrinter::visitArrayType(const std::shared_ptr<ArrayType>& t, std::stringstream& out) {
    visitType(t->elementType, out);
    out << "[]";
}

// Templates are output as their instances, so a type variable reaches the printer only through a
// template's own declarations; it stands for any object.
void JavaTypePrinter::visitTypeVariable(const std::shared_ptr<TypeVariable>&, std::stringstream& out) {
    out << "Object";
}

void JavaTypePrinter::visitTemplateType(const std::shared_ptr<TemplateType>& t, std::stringstream& out) {
    auto cls = t->classSymbol();
    std::string alias = cls ? aliasOf(*cls) : std::string();
    // An instance without an alias of its own takes its template's. With alias Map and the
    // arguments String and the variant, the text becomes Map<String, Object>.
    if (auto templateClass = t->templateSymbol(); alias.empty() && templateClass) alias = aliasOf(*templateClass);
    if (alias.empty()) {
        visitClassType(t, out);
        return;
    }
    out << alias << "<";
    for (size_t i = 0; i < t->typeArguments.size(); ++i) {
        if (i) out << ", ";
        visitType(t->typeArguments[i], out);
    }
    out << ">";
}

}  // namespace voxc
