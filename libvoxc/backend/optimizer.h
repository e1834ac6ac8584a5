#pragma once
// The optimisation phase: every class tree marked for output, in the tree table's order, is optimised
// by one tree optimiser run (constant folding, dead branches, unused locals, inlining and compile-time
// evaluation of calls as the optimisation level asks).
#include <memory>
#include <string>

#include "util/component.h"
#include "util/context.h"

namespace voxc {

class Optimizer : public Component {
public:
    explicit Optimizer(const ContextPtr& context) : context_(context) {}
    static std::shared_ptr<Optimizer> instance(const ContextPtr& context);
    std::string getName() const override { return "Optimizer"; }

    void optimizeClasses();

private:
    std::weak_ptr<Context> context_;
};

}  // namespace voxc
