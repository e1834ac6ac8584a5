#pragma once
// The lowering phase: every class tree marked for output, in the tree table's order, is lowered once
// by one tree lowering run with the platform's hooks.
#include <memory>
#include <string>

#include "enter/platform_strategy.h"
#include "util/component.h"
#include "util/context.h"

namespace voxc {

class Lower : public Component {
public:
    explicit Lower(const ContextPtr& context) : context_(context) {}
    static std::shared_ptr<Lower> instance(const ContextPtr& context);
    std::string getName() const override { return "Lower"; }

    // Without a strategy the base hooks stand in.
    void lowerClasses(PlatformStrategy* strategy);

private:
    std::weak_ptr<Context> context_;
};

}  // namespace voxc
