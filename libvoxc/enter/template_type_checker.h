#pragma once
#include "tree/tree_visitor.h"

namespace voxc {

// Whether the argument expressions of a template type are concrete enough to instantiate it.
class TemplateTypeChecker : private TreeVisitor<bool, int> {
public:
    bool concrete(const TreePtr& typeExpression) { return visitTree(typeExpression, 0); }

private:
    bool visitIdentifier(const std::shared_ptr<IdentifierTree>& t, int) override;
    bool visitFieldAccess(const std::shared_ptr<FieldAccessTree>& t, int) override;
    bool visitArrayType(const std::shared_ptr<ArrayTypeTree>& t, int) override;
    bool visitTemplateType(const std::shared_ptr<TemplateTypeTree>& t, int) override;
};

}  // namespace voxc
