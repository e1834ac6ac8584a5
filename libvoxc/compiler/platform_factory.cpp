/*
 * Maps the platform option to a strategy, registers it in the context and then prepares what
 * depends on the platform: output paths and, for Android, a library resolver.
 */
#include "compiler/platform_factory.h"

#include "enter/target_output.h"
#include "platform/android/android_lib_resolver.h"
#include "platform/android/android_platform.h"
#include "platform/cxx/cxx_platform.h"
#include "platform/web/html_platform.h"
#include "util/options.h"

namespace voxc {

std::shared_ptr<PlatformStrategy> createPlatformStrategy(const ContextPtr& context) {
    auto options = Options::instance(context);
    std::shared_ptr<PlatformStrategy> strategy;
    switch (options->platform) {
        case TargetPlatform::HTML: strategy = std::make_shared<HtmlPlatformStrategy>(); break;
        case TargetPlatform::ANDROID: strategy = std::make_shared<AndroidPlatformStrategy>(); break;
        case TargetPlatform::LINUX:
        // Linux and Windows share one strategy, so nothing chosen here tells them apart.
        case TargetPlatform::WINDOWS: strategy = std::make_shared<CxxPlatformStrategy>(); break;
        default: strategy = std::make_shared<PlatformStrategy>(); break;
    }
    context->put<PlatformStrategy>(strategy);
    prepareOutputPaths(*TargetOutput::instance(context), *options);
    // The library path is read from the options now, so it must be set before the context is set
    // up.
    if (options->platform == TargetPlatform::ANDROID)
        DependencyResolver::instance(context)->resolvers.insert(
            std::make_shared<AndroidXSearchCompatV4>(options->android.foundationLibPath));
    return strategy;
}

}  // namespace voxc
