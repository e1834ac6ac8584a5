#pragma once
#include <cstdint>
#include <string_view>

namespace voxc {

// 32-bit MurmurHash2 with seed 0: the string hash of the compiler, equal on every platform it runs on
// (the standard library's own string hash differs between the native and the WebAssembly build).
inline uint32_t murmurHash2(std::string_view text, uint32_t seed = 0) {
    constexpr uint32_t m = 0x5bd1e995;
    auto len = static_cast<uint32_t>(text.size());
    uint32_t h = seed ^ len;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    while (len >= 4) {
        uint32_t k = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        k *= m;
        k ^= k >> 24;
        k *= m;
        h *= m;
        h ^= k;
        p += 4;
        len -= 4;
    }
    switch (len) {
        case 3: h ^= uint32_t(p[2]) << 16; [[fallthrough]];
        case 2: h ^= uint32_t(p[1]) << 8; [[fallthrough]];
        case 1: h ^= uint32_t(p[0]); h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

}  // namespace voxc
