#pragma once

#include <cstdint>
#include <string_view>

namespace vx::code_index {

// SipHash-1-3 (one compression round, three finalisation rounds) of `bytes` under the key (k0, k1).
std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0, std::uint64_t k1);

}  // namespace vx::code_index
