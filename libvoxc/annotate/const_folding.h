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

// The value of "-" before a number constant (an integer or a long wraps, as the language's minus
// does), or none for any other constant: a literal written with a minus sign reads as its value.
ConstValue negatedNumber(const ConstValue& value);

// Whether the two constants are equal as "==" compares them; empty when they cannot be compared.
std::optional<bool> constantsEqual(const ConstValue& left, const ConstValue& right);

}  // namespace voxc
