#pragma once
// The set-up of a compilation context: the components every phase relies on, the platform strategy the
// options choose, and the names an earlier build left.
#include <memory>

#include "enter/platform_strategy.h"
#include "util/context.h"

namespace voxc {

// Fills a context with its components, creating only what is missing, so it may run again. The stable
// names are read when the name mangler is made, once per context: reading them again later would take
// the counter back and hand out names already given.
void setUpContext(const ContextPtr& context);

// What a new compiler of the context runs: the set-up, then the registration of the platform's
// annotation processors. Answers the platform strategy.
std::shared_ptr<PlatformStrategy> setUpCompiler(const ContextPtr& context);

}  // namespace voxc
