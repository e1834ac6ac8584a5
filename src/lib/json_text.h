// What the JSON writer and reader share about the bytes of a text: which bytes a JSON string cannot hold
// as they are ('"', '\' and the control characters below 0x20).
#pragma once

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vx::json_text {

inline bool special(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == '"' || b == '\\';
}

#ifdef __SSE2__
// Bit i set when byte i of the sixteen at `p` is special.
inline unsigned special_mask16(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i controls = _mm_set1_epi8(0x1F);
    const __m128i marked = _mm_or_si128(
        _mm_cmpeq_epi8(_mm_max_epu8(bytes, controls), controls),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
    return static_cast<unsigned>(_mm_movemask_epi8(marked));
}
#endif

// The first special byte of [p, end), or `end`; sixteen bytes are tested at a time.
const char* next_special(const char* p, const char* end);

}  // namespace vx::json_text
