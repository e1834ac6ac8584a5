#pragma once
// Layout variables written as source: the designer's component tree becomes one "组件配置" member
// variable per component, the root first and each child after its parent.
#include <memory>
#include <string>

#include "tree/kvl_tree.h"

namespace voxc {

// For an entity and the name of the variable that holds it (empty for the root). Every line starts with
// three spaces per indent level; text values are written as string literals, so any text stays one
// value of the annotation.
class UIBindingGenerator final : public KVLNodeVisitor<void, const std::string&> {
public:
    explicit UIBindingGenerator(int indentLevel) : indent_(size_t(indentLevel > 0 ? indentLevel : 0) * 3, ' ') {}

    // The variables of the tree, or false when the tree cannot be written as source: a component without a
    // text 名称, a class, variable or property name that is no identifier (which would write other code
    // into the file), or a property without a value.
    bool generate(const std::shared_ptr<KVLEntity>& root, std::string& out);

    void visitEntity(const std::shared_ptr<KVLEntity>& entity, const std::string& parentName) override;
    void visitProperty(const std::shared_ptr<KVLProperty>& property, const std::string&) override;

private:
    std::string indent_;
    std::string out_;
    bool valid_ = true;
};

}  // namespace voxc
