#pragma once
// The web target: the enter hook checks that the library declares the component and page classes the
// generated pages build on; lowering, the reference analyzer, the processors and the generator of
// html_tree_lower.h, web_processors.h and web_source_generator.h make the modules and pages.
#include "enter/platform_strategy.h"

namespace voxc {

class HtmlPlatformEnter : public PlatformEnter {
public:
    using PlatformEnter::PlatformEnter;
    void enterPlatform() override;
};

class HtmlPlatformStrategy : public PlatformStrategy {
public:
    void registerAnnotationProcessors(const ContextPtr& context) override;
    std::unique_ptr<PlatformEnter> createEnter(const ContextPtr& context) override {
        return std::make_unique<HtmlPlatformEnter>(context);
    }
    std::unique_ptr<PlatformReferenceAnalyzer> createReferenceAnalyzer(const ContextPtr& context) override;
    std::unique_ptr<PlatformLower> createLower(const ContextPtr& context) override;
    std::unique_ptr<PlatformCodeGenerator> createCodeGenerator(const ContextPtr& context) override;
    // The class "启动页" of the build's package, whose page becomes "index.html".
    SymbolPtr findEntryClass(const ContextPtr& context) override;
};

}  // namespace voxc
