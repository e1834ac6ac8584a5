#pragma once
// The Android target: the enter hook finds the classes of the 岚枢 Android library that generated code
// builds on, the attribution hook refuses component variables that no window or component can create,
// and the entry class is "启动窗口". Reference analysis, lowering and the Java sources are
// android_reference_analyzer.h, android_tree_lower.h and android_source_generator.h.
#include <memory>

#include "code/type_relations.h"
#include "enter/platform_strategy.h"

namespace voxc {

class AndroidPlatformEnter : public PlatformEnter {
public:
    using PlatformEnter::PlatformEnter;
    void enterPlatform() override;
};

class AndroidPlatformAttributor : public PlatformAttributor {
public:
    explicit AndroidPlatformAttributor(const ContextPtr& context);
    // A component variable without initialiser is created by its window or component; in any other class
    // it must be declared as a reference variable.
    void attributeVariable(const std::shared_ptr<VariableTree>& variable, const EnvNode& environment) override;

private:
    TypePtr componentType_, activityType_;
    std::unique_ptr<TypeComparator> types_;
};

class AndroidPlatformStrategy : public PlatformStrategy {
public:
    void registerAnnotationProcessors(const ContextPtr& context) override;
    std::unique_ptr<PlatformEnter> createEnter(const ContextPtr& context) override {
        return std::make_unique<AndroidPlatformEnter>(context);
    }
    std::unique_ptr<PlatformAttributor> createAttributor(const ContextPtr& context) override {
        return std::make_unique<AndroidPlatformAttributor>(context);
    }
    std::unique_ptr<PlatformReferenceAnalyzer> createReferenceAnalyzer(const ContextPtr& context) override;
    std::unique_ptr<PlatformLower> createLower(const ContextPtr& context) override;
    std::unique_ptr<PlatformCodeGenerator> createCodeGenerator(const ContextPtr& context) override;
    // "启动窗口" of the build's package: the launcher activity, whose package holds the resource class R.
    SymbolPtr findEntryClass(const ContextPtr& context) override;
};

}  // namespace voxc
