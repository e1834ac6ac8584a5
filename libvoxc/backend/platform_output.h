#pragma once
// The output run of a build, the last phase: what the platform strategy writes, in a fixed order.
#include "enter/platform_strategy.h"
#include "util/context.h"

namespace voxc {

// Makes the output folder when one is set, lets every value output rule write its resources, then
// hands every class tree of the tree table, in table order, to a code generator of the strategy and
// finishes it. An output folder that cannot be made is an error diagnostic and ends the run.
void outputPlatformCode(const ContextPtr& context, PlatformStrategy& strategy);

}  // namespace voxc
