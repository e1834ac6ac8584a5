#pragma once
// A constant: the value of a literal, and later of constant expressions.
#include <cstdint>
#include <string>

namespace voxc {

struct ConstValue {
  enum class Kind { NONE, BOOL, INT, LONG, FLOAT, DOUBLE, CHAR, TEXT };
  Kind kind = Kind::NONE;
  int64_t integer = 0;  // BOOL (0/1), INT, LONG, CHAR (the code point)
  double real = 0;      // FLOAT, DOUBLE
  std::string text;     // TEXT

  static ConstValue ofBool(bool v) { return {Kind::BOOL, v ? 1 : 0, 0, {}}; }
  static ConstValue ofInt(int32_t v) { return {Kind::INT, v, 0, {}}; }
  static ConstValue ofLong(int64_t v) { return {Kind::LONG, v, 0, {}}; }
  static ConstValue ofFloat(float v) { return {Kind::FLOAT, 0, v, {}}; }
  static ConstValue ofDouble(double v) { return {Kind::DOUBLE, 0, v, {}}; }
  static ConstValue ofChar(uint32_t v) { return {Kind::CHAR, v, 0, {}}; }
  static ConstValue ofText(std::string v) { return {Kind::TEXT, 0, 0, std::move(v)}; }
};

}  // namespace voxc
