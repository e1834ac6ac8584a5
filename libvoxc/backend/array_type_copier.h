#pragma once
// Copies trees with every array type given a size: a type written without one gets the size 0.
#include "tree/tree_maker.h"
#include "tree/tree_visitor.h"
#include "util/context.h"

namespace voxc {

class ArrayTypeTreeCopier : public TreeCopier<void*> {
public:
    explicit ArrayTypeTreeCopier(const ContextPtr& context) : TreeCopier<void*>(true), maker_(context) {}

    TreePtr visitArrayType(const std::shared_ptr<ArrayTypeTree>& t, void* p) override;

private:
    TreeMaker maker_;
};

}  // namespace voxc
