#pragma once
// The set-up of a compilation context: the components every phase relies on, and the platform
// strategy the options choose.
#include "util/context.h"

namespace voxc {

// Fills a context with its components, creating only what is missing, so it may run again.
void setUpContext(const ContextPtr& context);

}  // namespace voxc
