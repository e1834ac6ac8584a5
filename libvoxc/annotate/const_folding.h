#pragma once
// Folding of one binary operation on two constants, shared by the optimiser and both constant
// interpreters so that compile-time results never depend on who computed them.
#include <cstdint>
#include <optional>

#include "code/const_value.h"

namespace voxc {

// The value of `left op right` (op a token kind code), or none when the pair cannot be folded.
// Integers wrap in two's complement and a zero divisor gives zero, so no operand pair traps.
ConstValue foldBinary(int32_t op, const ConstValue& left, const ConstValue& right);

// Whether the two constants are equal as "==" compares them; empty when they cannot be compared.
std::optional<bool> constantsEqual(const ConstValue& left, const ConstValue& right);

}  // namespace voxc
