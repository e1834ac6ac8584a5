#pragma once
// A constant: the value of a literal, of a constant variable or of an annotation argument.
#include <cstdint>
#include <string>

namespace voxc {

enum class ConstKind : int32_t { NONE = 0, BOOL = 1, INT = 2, LONG = 3, FLOAT = 4, DOUBLE = 5, CHAR = 6, TEXT = 7 };

struct ConstValue {
    using Kind = ConstKind;
    Kind kind = Kind::NONE;
    int64_t integer = 0;  // BOOL (0/1), INT, LONG, CHAR (the code point)
    double real = 0;      // FLOAT (widened), DOUBLE
    std::string text;     // TEXT

    static ConstValue ofBool(bool v) { return {Kind::BOOL, v ? 1 : 0, 0, {}}; }
    static ConstValue ofInt(int32_t v) { return {Kind::INT, v, 0, {}}; }
    static ConstValue ofLong(int64_t v) { return {Kind::LONG, v, 0, {}}; }
    static ConstValue ofFloat(float v) { return {Kind::FLOAT, 0, v, {}}; }
    static ConstValue ofDouble(double v) { return {Kind::DOUBLE, 0, v, {}}; }
    static ConstValue ofChar(uint32_t v) { return {Kind::CHAR, v, 0, {}}; }
    static ConstValue ofText(std::string v) { return {Kind::TEXT, 0, 0, std::move(v)}; }
    // The one shared value that stands for the absence of a value.
    static const ConstValue& none();

    bool isNone() const { return kind == Kind::NONE; }
    bool isBool() const { return kind == Kind::BOOL; }
    bool isInt() const { return kind == Kind::INT; }
    bool isText() const { return kind == Kind::TEXT; }
    bool asBool() const { return integer != 0; }

    // The value written out as text: "" for none, "真"/"假", decimal digits for integers and for the
    // code point of a character, "%f" for float and double, a text as itself. Throws
    // std::runtime_error("Unknown ConstKind") for a kind outside 0–7.
    std::string toString() const;

    // Same kind and same payload.
    bool operator==(const ConstValue& o) const;
};

// A floating value in the fewest significant digits that read back as the same value ("0.1", "100",
// "1e+20"; a single-precision value as the float it is), a whole number below 1e16 written out. For a
// finite value only.
std::string shortestRealText(double value, bool singlePrecision);

}  // namespace voxc
