/*
 * Answers membership in the identifier classes by binary search over the range tables that the
 * included .inc file supplies.
 */
#include "parse/identifier_chars.h"

#include <algorithm>
#include <iterator>

namespace voxc {
namespace {

struct CodePointRange {
    uint32_t lo, hi;
};

#include "parse/identifier_chars.inc"

template <size_t N>
bool contains(const CodePointRange (&table)[N], uint32_t c) {
    // upper_bound finds the first range starting after c, so only its predecessor can hold c; the
    // tables must be sorted by lo.
    auto it = std::upper_bound(std::begin(table), std::end(table), c,
                               [](uint32_t v, const CodePointRange& r) { return v < r.lo; });
    return it != std::begin(table) && c <= std::prev(it)->hi;
}

}  // namespace

bool isIdentifierStart(uint32_t c) { return contains(kIdentifierStart, c); }
bool isIdentifierPart(uint32_t c) { return contains(kIdentifierPart, c); }

}  // namespace voxc
