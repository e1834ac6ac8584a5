#pragma once
// Where a member lies: searches for the tree at a position, or for a given tree, skip members on
// other lines.
#include <cstdint>
#include <optional>
#include <utility>

#include "tree/tree.h"

namespace voxc {

// The lines a variable, method or event covers with all its parts, from its first annotation to the
// end of its last part. Every tree below it that a cursor search can answer lies on them, in broken
// text too (a missing name, empty at the token after the member, is no answer). Other trees give
// nothing.
std::optional<std::pair<uint32_t, uint32_t>> memberLines(const Tree& tree);
// Whether a search for a tree on `line` can pass over this one: a member on other lines.
bool memberOnOtherLines(const Tree& tree, uint32_t line);

}  // namespace voxc
