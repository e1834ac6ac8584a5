// What the JSON writer and reader share about the bytes of a text: which bytes a JSON string cannot hold
// as they are ('"', '\' and the control characters below 0x20), found sixteen at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstddef>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vx::json_text {

inline bool special(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == '"' || b == '\\';
}

// Bit i set when byte i of the eight at `p` is special: word-at-a-time, on any processor. Each test is
// exact per byte (no borrow crosses into the next byte), so every bit can be used, not only the lowest.
inline unsigned special_mask8_words(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    // High bit of each byte that is zero.
    const auto zero_bytes = [](std::uint64_t y) { return ~(((y & kLow7) + kLow7) | y | kLow7); };
    const std::uint64_t hits =
        zero_bytes(x & (0xE0 * kOnes)) | zero_bytes(x ^ ('"' * kOnes)) | zero_bytes(x ^ ('\\' * kOnes));
    // Gathers the high bit of byte i into bit i.
    return static_cast<unsigned>(((hits >> 7) * 0x0102040810204080ULL) >> 56);
}

inline unsigned special_mask16_words(const char* p) { return special_mask8_words(p) | special_mask8_words(p + 8) << 8; }

// Bit i set when byte i of the sixteen at `p` is special.
inline unsigned special_mask16(const char* p) {
#ifdef __SSE2__
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i controls = _mm_set1_epi8(0x1F);
    const __m128i marked = _mm_or_si128(
        _mm_cmpeq_epi8(_mm_max_epu8(bytes, controls), controls),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
    return static_cast<unsigned>(_mm_movemask_epi8(marked));
#else
    return special_mask16_words(p);
#endif
}

// Bit i set when byte i of the sixty-four at `p` is special.
inline std::uint64_t special_mask64(const char* p) {
    return std::uint64_t{special_mask16(p)} | std::uint64_t{special_mask16(p + 16)} << 16 |
           std::uint64_t{special_mask16(p + 32)} << 32 | std::uint64_t{special_mask16(p + 48)} << 48;
}

// The `n` (at most 32) bytes at `p` copied to `out` (nothing is written past them); answers which of them
// are special (bit i for byte i), read without going past the text's end: 16 or 8 bytes from each end,
// overlapping.
inline unsigned copy_short(char* out, const char* p, std::size_t n) {
    if (n >= 16) {
        std::memcpy(out, p, 16);
        std::memcpy(out + n - 16, p + n - 16, 16);
        return special_mask16(p) | special_mask16(p + n - 16) << (n - 16);
    }
    if (n >= 8) {
        std::memcpy(out, p, 8);
        std::memcpy(out + n - 8, p + n - 8, 8);
        return special_mask8_words(p) | special_mask8_words(p + n - 8) << (n - 8);
    }
    unsigned mask = 0;
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = p[i];
        mask |= static_cast<unsigned>(special(p[i])) << i;
    }
    return mask;
}

// The first special byte of [p, end), or `end`.
inline const char* next_special(const char* p, const char* end) {
    for (; end - p >= 16; p += 16)
        if (const unsigned mask = special_mask16(p)) return p + std::countr_zero(mask);
    while (p != end && !special(*p)) ++p;
    return p;
}

}  // namespace vx::json_text
