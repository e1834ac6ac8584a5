/*
 * Each visit builds the tree for one kind of type, places it at the given origin and attaches the
 * type, so the result already carries its attribution. Named types become identifiers; arrays and
 * templates recurse through make for their parts, which all share the same origin.
 */
#include "tree/make_tree_by_type.h"

#include "util/name_table.h"

namespace voxc {

std::shared_ptr<IdentifierTree> MakeTreeByType::identifier(const std::string& name, const Origin& at) {
    auto id = placed<IdentifierTree>(at);
    id->name = names_->intern(name);
    return id;
}

ExprPtr MakeTreeByType::visitClassType(const std::shared_ptr<ClassType>& t, const Origin& at) {
    auto cls = t->classSymbol();
    // A type without a symbol still gets a tree, named with the error name and with a null symbol.
    auto id = identifier(cls ? cls->nameText() : names_->error->getString(), at);
    id->symbol = cls;
    id->type = t;
    return id;
}

ExprPtr MakeTreeByType::visitArrayType(const std::shared_ptr<ArrayType>& t, const Origin& at) {
    auto a = placed<ArrayTypeTree>(at);
    // Nested arrays recurse here, giving one ArrayTypeTree per dimension.
    a->elementType = make(t->elementType, at);
    a->type = t;
    return a;
}

ExprPtr MakeTreeByType::visitTypeVariable(const std::shared_ptr<TypeVariable>& t, const Origin& at) {
    auto s = t->varSymbol();
    auto id = identifier(s ? s->nameText() : names_->error->getString(), at);
    id->symbol = s;
    id->type = t;
    return id;
}

ExprPtr MakeTreeByType::visitTemplateType(const std::shared_ptr<TemplateType>& t, const Origin& at) {
    auto base = t->templateSymbol();
    // The template's own type is named by its class alone.
    if (base && base->type == t) return visitClassType(t, at);
    auto tt = placed<TemplateTypeTree>(at);
    auto id = identifier(base ? base->nameText() : names_->error->getString(), at);
    id->symbol = base;
    // The base identifier carries the template's own type, while the enclosing tree carries the
    // type with its arguments.
    if (base) id->type = base->type;
    tt->baseType = id;
    for (auto& a : t->typeArguments) tt->arguments.push_back(make(a, at));
    tt->type = t;
    return tt;
}

ExprPtr MakeTreeByType::visitVariantType(const std::shared_ptr<VariantType>& t, const Origin& at) {
    auto id = identifier(names_->typeVariant->getString(), at);
    id->type = t;
    return id;
}

ExprPtr MakeTreeByType::visitVoidType(const std::shared_ptr<VoidType>& t, const Origin& at) {
    auto id = identifier("无类型", at);
    id->type = t;
    return id;
}

ExprPtr MakeTreeByType::visitNullType(const std::shared_ptr<NullType>& t, const Origin& at) {
    auto id = identifier(names_->nullName->getString(), at);
    id->type = t;
    return id;
}

}  // namespace voxc
