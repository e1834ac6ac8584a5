/*
 * Passes both requests to the context under the base type, so callers need not name a platform's
 * subclass.
 */
#include "enter/platform_strategy.h"

namespace voxc {

std::shared_ptr<PlatformStrategy> PlatformStrategy::find(const ContextPtr& context) {
    return context->lookup<PlatformStrategy>();
}

std::shared_ptr<PlatformStrategy> PlatformStrategy::instance(const ContextPtr& context) {
    return Context::instance<PlatformStrategy>(context);
}

}  // namespace voxc
