#pragma once
// What differs between target platforms reaches the shared pipeline through one component, the
// platform strategy, and the hook objects it creates for the phases. The base hooks do nothing.
#include <memory>
#include <string>

#include "enter/env_node.h"
#include "tree/tree.h"
#include "util/component.h"
#include "util/context.h"

namespace voxc {

// Runs once at the end of the enter phase, after the standard library has been checked.
class PlatformEnter {
public:
    explicit PlatformEnter(ContextPtr context) : context_(std::move(context)) {}
    virtual ~PlatformEnter() = default;
    virtual void enterPlatform() {}

protected:
    ContextPtr context_;
};

// Lives as long as one attribution visitor; sees every variable declaration (fields, locals and
// parameters) once its own attribution is done.
class PlatformAttributor {
public:
    explicit PlatformAttributor(ContextPtr context) : context_(std::move(context)) {}
    virtual ~PlatformAttributor() = default;
    virtual void attributeVariable(const std::shared_ptr<VariableTree>&, const EnvNode&) {}

protected:
    ContextPtr context_;
};

class PlatformStrategy : public Component {
public:
    // The strategy the context set-up registered for the `platform` option; the base one (created on
    // first request) in a context that was never set up.
    static std::shared_ptr<PlatformStrategy> instance(const ContextPtr& context);
    // The registered strategy, or nothing; never creates one.
    static std::shared_ptr<PlatformStrategy> find(const ContextPtr& context);
    std::string getName() const override { return "PlatformStrategy"; }

    virtual void registerAnnotationProcessors(const ContextPtr&) {}
    virtual std::unique_ptr<PlatformEnter> createEnter(const ContextPtr& context) {
        return std::make_unique<PlatformEnter>(context);
    }
    virtual std::unique_ptr<PlatformAttributor> createAttributor(const ContextPtr& context) {
        return std::make_unique<PlatformAttributor>(context);
    }
};

}  // namespace voxc
