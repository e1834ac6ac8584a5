#pragma once
// Which way a counted loop counts. A loop that counts down runs while its counter is above the end; with
// the counting-up test it would never run.
#include "tree/tree.h"

namespace voxc {

class Attributor;

// The step is a constant below zero (through parentheses and signs).
bool stepIsNegativeConstant(const ExprPtr& step);
// The step is a negative constant, or attribution found it written as a negated value.
bool countsDown(const ForLoopTree& loop, const Attributor* attributor);

}  // namespace voxc
