// GCC 12 follows the child walk of every tree kind into the inlined copy of an identifier and warns
// about member offsets of the other kinds, which that walk never reaches for an identifier.
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "backend/template_instance.h"

namespace voxc {

// Runs a fresh printer over one type, so nothing carries over from an earlier key. An array whose
// element class is A prints "A" first and then the brackets, giving "A[]".
std::string TemplateInstanceKeyPrinter::key(const TypePtr& type) {
  std::ostringstream out;
  TemplateInstanceKeyPrinter printer;
  printer.visitType(type, out);
  return out.str();
}

// Writes the same layout as visitTemplateType, without spaces: template L with the arguments A and
// B[] gives "L<A,B[]>". Keep the two in step, or an instance asked for by symbol and arguments
// would get another key than the same instance met as a type.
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

// A class type without a symbol adds nothing to the key.
void TemplateInstanceKeyPrinter::visitClassType(const std::shared_ptr<ClassType>& t, std::ostream& out) {
  if (auto c = t->classSymbol()) out << c->nameText();
}

// The element is printed before the brackets, so each level of nesting adds one pair at the end:
// an array of arrays of A is "A[][]".
void TemplateInstanceKeyPrinter::visitArrayType(const std::shared_ptr<ArrayType>& t, std::ostream& out) {
  visitType(t->elementType, out);
  out << "[]";
}

// Arguments go back through visitType, so instances nest: "M<A,L<B>>". Without a template symbol
// the name is empty, but the brackets and arguments are still written.
void TemplateInstanceKeyPrinter::visitTemplateType(const std::shared_ptr<TemplateType>& t, std::ostream& out) {
  auto c = t->templateSymbol();
  out << (c ? c->nameText() : std::string()) << "<";
  for (size_t i = 0; i < t->typeArguments.size(); ++i) {
    if (i) out << ",";
    visitType(t->typeArguments[i], out);
  }
  out << ">";
}

void TemplateInstanceKeyPrinter::visitNullType(const std::shared_ptr<NullType>&, std::ostream& out) { out << "空类型"; }

TreePtr TemplateTreeInstanceCopier::visitIdentifier(const std::shared_ptr<IdentifierTree>& t,
                                                     TemplateInstanceArgs& args) {
  // Parameters are matched by name, not by symbol. A match is replaced by a tree built from the
  // argument's type, placed where the parameter stood; other identifiers are copied.
  auto it = args.byParameter.find(t->name);
  if (it == args.byParameter.end()) return copyNode(t, args);
  return typeTree(it->second, *t);
}

// Sets position and name only; the callers add symbol and type where they have them.
std::shared_ptr<IdentifierTree> TemplateTreeInstanceCopier::identifier(const NamePtr& name, const Tree& at) {
  auto id = std::make_shared<IdentifierTree>();
  id->source = at.source;
  id->start = at.start;
  id->end = at.end;
  id->name = name;
  return id;
}

ExprPtr TemplateTreeInstanceCopier::visitClassType(const std::shared_ptr<ClassType>& t, const Tree& at) {
  auto c = t->classSymbol();
  auto id = identifier(c ? c->name : names_->error, at);
  id->symbol = c;
  id->type = t;
  return id;
}

ExprPtr TemplateTreeInstanceCopier::visitArrayType(const std::shared_ptr<ArrayType>& t, const Tree& at) {
  auto a = std::make_shared<ArrayTypeTree>();
  a->source = at.source;
  a->start = at.start;
  a->end = at.end;
  // Recursion builds one tree per array level, all placed at the same spot.
  a->elementType = typeTree(t->elementType, at);
  a->type = t;
  return a;
}

ExprPtr TemplateTreeInstanceCopier::visitTypeVariable(const std::shared_ptr<TypeVariable>& t, const Tree& at) {
  auto s = t->varSymbol();
  auto id = identifier(s ? s->name : names_->error, at);
  id->symbol = s;
  id->type = t;
  return id;
}

ExprPtr TemplateTreeInstanceCopier::visitTemplateType(const std::shared_ptr<TemplateType>& t, const Tree& at) {
  auto tt = std::make_shared<TemplateTypeTree>();
  tt->source = at.source;
  tt->start = at.start;
  tt->end = at.end;
  auto base = t->templateSymbol();
  auto id = identifier(base ? base->name : names_->error, at);
  id->symbol = base;
  // The base identifier carries the template's own type, while the whole tree carries the
  // instantiated one.
  if (base) id->type = base->type;
  tt->baseType = id;
  for (auto& a : t->typeArguments) tt->arguments.push_back(typeTree(a, at));
  tt->type = t;
  return tt;
}

ExprPtr TemplateTreeInstanceCopier::visitVariantType(const std::shared_ptr<VariantType>& t, const Tree& at) {
  auto id = identifier(names_->typeVariant, at);
  id->type = t;
  return id;
}

// Void yields a bare identifier with the error name, without symbol or type, as the null type does
// below.
ExprPtr TemplateTreeInstanceCopier::visitVoidType(const std::shared_ptr<VoidType>&, const Tree& at) {
  return identifier(names_->error, at);
}

ExprPtr TemplateTreeInstanceCopier::visitNullType(const std::shared_ptr<NullType>&, const Tree& at) {
  return identifier(names_->error, at);
}

}  // namespace voxc
