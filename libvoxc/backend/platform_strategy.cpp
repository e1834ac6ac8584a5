#include "backend/platform_strategy.h"

#include "platform/web/html_platform.h"
#include "util/options.h"

namespace voxc {

std::shared_ptr<PlatformStrategy> PlatformStrategy::find(const ContextPtr& context) {
    return context->lookup<PlatformStrategy>();
}

std::shared_ptr<PlatformStrategy> PlatformStrategy::instance(const ContextPtr& context) {
    if (auto found = find(context)) return found;
    std::shared_ptr<PlatformStrategy> made;
    switch (Options::instance(context)->platform) {
        case TargetPlatform::HTML: made = std::make_shared<HtmlPlatformStrategy>(); break;
        // The Android and C++ strategies are not part of the module yet; their targets check programs
        // with the base hooks.
        default: made = std::make_shared<PlatformStrategy>(); break;
    }
    context->put<PlatformStrategy>(made);
    return made;
}

}  // namespace voxc
