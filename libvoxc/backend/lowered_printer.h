#pragma once
// A lowered tree as pseudo-source, one statement a line with tab indentation, for reading what the
// lowering made (tests compare it as text). Names are the source names; temporaries show their
// generated "rn_" names; text literals show their text as lowered (escapes included).
#include <string>

#include "tree/tree.h"

namespace voxc {

std::string printLowered(const TreePtr& tree);

}  // namespace voxc
