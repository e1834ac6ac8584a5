#pragma once
// Marks lowering leaves on expression trees (in `ExpressionTree::flags`): what is already in its lowered
// form must not be lowered again when a later step meets it a second time.
#include <cstdint>

#include "tree/tree.h"

namespace voxc {

// flags[0]: an invocation already rewritten (an alias-class call), a text literal already escaped.
inline constexpr uint8_t kLoweredMark = 1;
// flags[1]: a tree lowering made up (a type clause the source does not write).
inline constexpr uint8_t kSyntheticMark = 1;

inline bool isLowered(const ExpressionTree& t) { return (t.flags[0] & kLoweredMark) != 0; }
inline void markLowered(ExpressionTree& t) { t.flags[0] |= kLoweredMark; }
inline bool isSynthetic(const ExpressionTree& t) { return (t.flags[1] & kSyntheticMark) != 0; }
inline void markSynthetic(ExpressionTree& t) { t.flags[1] |= kSyntheticMark; }

}  // namespace voxc
