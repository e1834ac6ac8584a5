#pragma once
// A tree as an S-expression: declarations and statements one per line, expressions inline.
#include <string>

#include "tree/tree.h"

namespace voxc {

std::string toSExpression(const TreePtr& tree);

}  // namespace voxc
