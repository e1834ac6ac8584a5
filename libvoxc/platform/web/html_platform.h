#pragma once
// The web target. In the enter phase it checks that the library declares the component and page
// classes the generated pages build on.
#include "enter/platform_strategy.h"

namespace voxc {

class HtmlPlatformEnter : public PlatformEnter {
public:
    using PlatformEnter::PlatformEnter;
    void enterPlatform() override;
};

class HtmlPlatformStrategy : public PlatformStrategy {
public:
    std::unique_ptr<PlatformEnter> createEnter(const ContextPtr& context) override {
        return std::make_unique<HtmlPlatformEnter>(context);
    }
};

}  // namespace voxc
