#pragma once
// The choice of the platform strategy, made once per context from the `platform` option.
#include <memory>

#include "enter/platform_strategy.h"
#include "util/context.h"

namespace voxc {

// Makes the strategy of the context's platform and registers it (replacing a registered one), and sets
// the platform's output paths in the context's TargetOutput. A platform without a strategy of its own
// gets the base strategy: its builds check the program and write nothing. Android builds also get the
// resolver of the AndroidX and Material libraries of the Android base library.
std::shared_ptr<PlatformStrategy> createPlatformStrategy(const ContextPtr& context);

}  // namespace voxc
