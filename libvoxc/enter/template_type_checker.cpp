/*
 * Walks a type expression down through arrays and template arguments to its names, and accepts it
 * when their types have the kind CLASS. A name without a type fails, so attribution must come
 * first.
 */
#include "enter/template_type_checker.h"

#include "code/type.h"

namespace voxc {

namespace {
bool plainClassType(const TypePtr& t) { return t && t->getKind() == TypeKind::CLASS; }
}  // namespace

bool TemplateTypeChecker::visitIdentifier(const std::shared_ptr<IdentifierTree>& t, int) {
    return plainClassType(t->type);
}

bool TemplateTypeChecker::visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, int) {
    return plainClassType(t->type);
}

bool TemplateTypeChecker::visitArrayType(const std::shared_ptr<ArrayTypeTree>& t, int) {
    return t->elementType && visitTree(t->elementType, 0);
}

bool TemplateTypeChecker::visitTemplateType(const std::shared_ptr<TemplateTypeTree>& t, int) {
    // The base type is not tested here, and an empty list passes.
    for (auto& a : t->arguments)
        if (!a || !visitTree(a, 0)) return false;
    return true;
}

}  // namespace voxc
