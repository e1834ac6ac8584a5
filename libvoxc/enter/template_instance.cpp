// GCC 12 follows the child walk of every tree kind into the inlined copy of an identifier and warns
// about member offsets of the other kinds, which that walk never reaches for an identifier.
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "enter/template_instance.h"

namespace voxc {

// The text comes from the type alone, so equal spellings give equal keys.
std::string TemplateInstanceKeyPrinter::key(const TypePtr& type) {
    std::ostringstream out;
    TemplateInstanceKeyPrinter printer;
    printer.visitType(type, out);
    return out.str();
}

// Writes the same shape as visitTemplateType, 集合<文本> for 集合 with 文本, so the key of an instance can
// be had without a TemplateType. The separators in both places must stay alike. An empty list
// gives 集合<>.
std::string TemplateInstanceKeyPrinter::key(const ClassSymbol& templateClass, const std::vector<TypePtr>& arguments) {
    std::ostringstream out;
    TemplateInstanceKeyPrinter printer;
    out << templateClass.nameText() << "<";
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i) out << ",";
        printer.visitType(arguments[i], out);
    }
    out << ">";
    return out.str();
}

void TemplateInstanceKeyPrinter::visitClassType(const std::shared_ptr<ClassType>& t, std::ostream& out) {
    // A class type without a symbol adds nothing to the key.
    if (auto c = t->classSymbol()) out << c->nameText();
}

void TemplateInstanceKeyPrinter::visitArrayType(const std::shared_ptr<ArrayType>& t, std::ostream& out) {
    // The element comes first, so an array of arrays of 文本 reads 文本[][].
    visitType(t->elementType, out);
    out << "[]";
}

void TemplateInstanceKeyPrinter::visitTemplateType(const std::shared_ptr<TemplateType>& t, std::ostream& out) {
    auto c = t->templateSymbol();
    out << (c ? c->nameText() : std::string()) << "<";
    for (size_t i = 0; i < t->typeArguments.size(); ++i) {
        if (i) out << ",";
        // Arguments recurse, so a nested instance is spelled out in full, as in 集合<集合<文本>>.
        visitType(t->typeArguments[i], out);
    }
    out << ">";
}

void TemplateInstanceKeyPrinter::visitNullType(const std::shared_ptr<NullType>&, std::ostream& out) { out << "空类型"; }

TreePtr TemplateTreeInstanceCopier::visitIdentifier(const std::shared_ptr<IdentifierTree>& t,
                                                    TemplateInstanceArgs& args) {
    // Matching goes by name alone, not by symbol; an unmatched identifier gets the ordinary copy.
    // A match yields a whole type expression: with T bound to 文本[], the identifier T becomes an
    // array tree over 文本.
    auto it = args.byParameter.find(t->name);
    if (it == args.byParameter.end()) return copyNode(t, args);
    return typeTree(it->second, *t);
}

namespace {
// A new tree of kind T at the place of `at`.
template <class T>
std::shared_ptr<T> placedLike(const Tree& at) {
    // The new tree takes the template's own positions, so it points at the place where the
    // parameter was written.
    auto t = std::make_shared<T>();
    t->source = at.source;
    t->start = at.start;
    t->end = at.end;
    return t;
}
}  // namespace

std::shared_ptr<IdentifierTree> TemplateTreeInstanceCopier::identifier(const NamePtr& name, const Tree& at) {
    auto id = placedLike<IdentifierTree>(at);
    id->name = name;
    return id;
}

ExprPtr TemplateTreeInstanceCopier::symbolIdentifier(const SymbolPtr& symbol, const TypePtr& type, const Tree& at) {
    // The name falls back to the error name, while the type is set even without a symbol.
    auto id = identifier(symbol ? symbol->name : names_->error, at);
    id->symbol = symbol;
    id->type = type;
    return id;
}

ExprPtr TemplateTreeInstanceCopier::visitClassType(const std::shared_ptr<ClassType>& t, const Tree& at) {
    return symbolIdentifier(t->classSymbol(), t, at);
}

ExprPtr TemplateTreeInstanceCopier::visitArrayType(const std::shared_ptr<ArrayType>& t, const Tree& at) {
    auto a = placedLike<ArrayTypeTree>(at);
    // Element and array share one range, since the template's text has just the parameter's name
    // there.
    a->elementType = typeTree(t->elementType, at);
    a->type = t;
    return a;
}

ExprPtr TemplateTreeInstanceCopier::visitTypeVariable(const std::shared_ptr<TypeVariable>& t, const Tree& at) {
    return symbolIdentifier(t->varSymbol(), t, at);
}

ExprPtr TemplateTreeInstanceCopier::visitTemplateType(const std::shared_ptr<TemplateType>& t, const Tree& at) {
    auto tt = placedLike<TemplateTypeTree>(at);
    auto base = t->templateSymbol();
    auto id = identifier(base ? base->name : names_->error, at);
    id->symbol = base;
    // The base identifier carries the template class's own type; the instantiated type goes on the
    // surrounding tree.
    if (base) id->type = base->type;
    tt->baseType = id;
    for (auto& a : t->typeArguments) tt->arguments.push_back(typeTree(a, at));
    tt->type = t;
    return tt;
}

ExprPtr TemplateTreeInstanceCopier::visitVariantType(const std::shared_ptr<VariantType>& t, const Tree& at) {
    // No symbol is bound here, so a reader of this identifier has to go by its type.
    auto id = identifier(names_->typeVariant, at);
    id->type = t;
    return id;
}

// Void, null and error types all become the error name, with neither symbol nor type set here.
ExprPtr TemplateTreeInstanceCopier::visitVoidType(const std::shared_ptr<VoidType>&, const Tree& at) {
    return identifier(names_->error, at);
}

ExprPtr TemplateTreeInstanceCopier::visitNullType(const std::shared_ptr<NullType>&, const Tree& at) {
    return identifier(names_->error, at);
}

ExprPtr TemplateTreeInstanceCopier::visitErrorType(const std::shared_ptr<ErrorType>&, const Tree& at) {
    return identifier(names_->error, at);
}

}  // namespace voxc
