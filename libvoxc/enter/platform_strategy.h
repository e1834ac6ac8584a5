#pragma once
// What differs between target platforms reaches the shared pipeline through one component, the
// platform strategy, and the hook objects it makes for the phases (enter/platform_hooks.h). The base
// strategy's hooks do nothing and it names no entry class, so its builds check programs and write
// nothing. A strategy keeps no state of its own; the hooks it makes belong to the caller.
#include <memory>
#include <string>

#include "enter/platform_hooks.h"
#include "util/component.h"
#include "util/context.h"

namespace voxc {

class PlatformStrategy : public Component {
public:
    // The strategy the context set-up registered for the `platform` option; the base one (created on
    // first request) in a context that was never set up.
    static std::shared_ptr<PlatformStrategy> instance(const ContextPtr& context);
    // The registered strategy, or nothing; never creates one.
    static std::shared_ptr<PlatformStrategy> find(const ContextPtr& context);
    std::string getName() const override { return "PlatformStrategy"; }

    // The platform's annotation processors and value output rules, registered when a compiler is made.
    virtual void registerAnnotationProcessors(const ContextPtr&) {}
    virtual std::unique_ptr<PlatformEnter> createEnter(const ContextPtr& context) {
        return std::make_unique<PlatformEnter>(context);
    }
    virtual std::unique_ptr<PlatformAttributor> createAttributor(const ContextPtr& context) {
        return std::make_unique<PlatformAttributor>(context);
    }
    virtual std::unique_ptr<PlatformReferenceAnalyzer> createReferenceAnalyzer(const ContextPtr&) {
        return std::make_unique<PlatformReferenceAnalyzer>();
    }
    virtual std::unique_ptr<PlatformLower> createLower(const ContextPtr&) { return std::make_unique<PlatformLower>(); }
    virtual std::unique_ptr<PlatformCodeGenerator> createCodeGenerator(const ContextPtr& context) {
        return std::make_unique<PlatformCodeGenerator>(TargetOutput::instance(context));
    }
    // Where the output analysis starts besides the classes marked for output; none for the base strategy.
    virtual SymbolPtr findEntryClass(const ContextPtr&) { return nullptr; }
};

}  // namespace voxc
