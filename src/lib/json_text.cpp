/*
 * Finds the first byte JSON must escape, sixteen at a time, then singly.
 */
#include "lib/json_text.h"

#include <bit>

namespace vx::json_text {

const char* next_special(const char* p, const char* end) {
#ifdef __SSE2__
    // A shorter tail would be read past `end`; mask 0b1000 gives p + 3.
    for (; end - p >= 16; p += 16)
        if (const unsigned mask = special_mask16(p)) return p + std::countr_zero(mask);
#endif
    while (p != end && !special(*p)) ++p;
    return p;
}

}  // namespace vx::json_text
