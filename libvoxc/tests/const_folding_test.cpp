/*
 * Checks the folding of binary operators on constants, one row per combination of operator and
 * operand kinds. Short makers build the typed constants, and each row goes through foldBinary()
 * and is compared with its expected value. An empty ConstValue as the result means that the
 * operation isn't folded.
 */
#include <gtest/gtest.h>

#include <climits>

#include "annotate/const_folding.h"
#include "tree/token_kind.h"

namespace voxc {
namespace {

using K = TokenKind;
// The maker fixes the operand's kind, and with it the width of the arithmetic: I(INT32_MAX) plus
// I(1) wraps to INT32_MIN, while I(1) plus a long is computed as a long.
ConstValue I(int32_t v) { return ConstValue::ofInt(v); }
ConstValue L(int64_t v) { return ConstValue::ofLong(v); }
ConstValue D(double v) { return ConstValue::ofDouble(v); }
ConstValue F(float v) { return ConstValue::ofFloat(v); }
ConstValue T(const char* v) { return ConstValue::ofText(v); }
ConstValue B(bool v) { return ConstValue::ofBool(v); }
// Takes a whole code point, so a character like 岚 fits in one constant, though it needs several
// bytes in UTF-8 text.
ConstValue C(char32_t v) { return ConstValue::ofChar(v); }

TEST(ConstFolding, Table) {
    // Integer rows follow two's complement at the operand's width: 65536 * 65536 is 2^32, whose
    // low 32 bits are 0. The quotient of INT32_MIN and -1 would be 2^31, one more than an int
    // holds, so it wraps back to INT32_MIN; plain C++ division is undefined there. Division drops
    // the fraction, so -7 / 2 gives -3, and a remainder takes the sign of the left side, so -7 % 3
    // gives -1. A zero integer divisor folds to 0, whereas a zero double divisor isn't folded.
    struct Case {
        const char* what;
        TokenKind op;
        ConstValue left, right, result;
    } cases[] = {
        {"integer and text", K::PLUS, I(1), T("a"), T("1a")},
        // A join folds to what the targets print at run time, or is left to run time where they differ.
        {"double and text, as the targets print it", K::PLUS, D(1.5), T("a"), T("1.5a")},
        {"float and text", K::PLUS, T("f="), F(0.1f), T("f=0.1")},
        {"character and text, the character itself", K::PLUS, T("字"), C(U'岚'), T("字岚")},
        {"whole double: 3 or 3.0", K::PLUS, T("a"), D(3.0), ConstValue()},
        {"small double: 1e-05 or 0.00001", K::PLUS, T("a"), D(0.00001), ConstValue()},
        {"large double: exponents", K::PLUS, T("a"), D(12345678.5), ConstValue()},
        {"text and booleans: 真 or true", K::PLUS, T("是"), B(true), ConstValue()},
        {"long and text", K::PLUS, T("n="), L(int64_t(1) << 40), T("n=1099511627776")},
        {"text and none", K::PLUS, T("a"), ConstValue(), ConstValue()},
        {"integer sum", K::PLUS, I(2), I(3), I(5)},
        {"integer overflow wraps", K::PLUS, I(INT32_MAX), I(1), I(INT32_MIN)},
        {"product overflow wraps", K::STAR, I(65536), I(65536), I(0)},
        {"long overflow wraps", K::MINUS, L(INT64_MIN), L(1), L(INT64_MAX)},
        {"integer widened to long", K::PLUS, I(1), L(int64_t(1) << 40), L((int64_t(1) << 40) + 1)},
        {"integer widened to double", K::STAR, I(3), D(0.5), D(1.5)},
        {"long widened to float", K::PLUS, L(1), F(0.5f), F(1.5f)},
        {"zero integer divisor", K::SLASH, I(7), I(0), I(0)},
        {"zero long divisor", K::PERCENT, L(7), L(0), L(0)},
        {"zero double divisor: an infinity at run time", K::SLASH, D(7), D(0), ConstValue()},
        {"division truncates", K::SLASH, I(-7), I(2), I(-3)},
        {"most negative by -1", K::SLASH, I(INT32_MIN), I(-1), I(INT32_MIN)},
        {"remainder of most negative by -1", K::PERCENT, I(INT32_MIN), I(-1), I(0)},
        {"long most negative by -1", K::SLASH, L(INT64_MIN), L(-1), L(INT64_MIN)},
        {"long remainder by -1", K::PERCENT, L(INT64_MIN), L(-1), L(0)},
        {"remainder sign", K::PERCENT, I(-7), I(3), I(-1)},
        {"no remainder of doubles", K::PERCENT, D(7), D(2), ConstValue()},
        {"bitwise", K::BAR, I(0b1010), I(0b0101), I(0b1111)},
        {"exclusive or", K::CARET, L(6), I(3), L(5)},
        {"no bitwise of doubles", K::AMP, D(1), I(1), ConstValue()},
        {"integer below double", K::LT, I(1), D(2.5), B(true)},
        {"comparison of longs", K::GE, L(-1), I(0), B(false)},
        {"texts equal", K::EQEQ, T("岚"), T("岚"), B(true)},
        {"texts differ", K::NE, T("a"), T("b"), B(true)},
        {"numbers equal across kinds", K::EQEQ, I(2), D(2.0), B(true)},
        {"booleans equal", K::EQEQ, B(true), B(false), B(false)},
        {"text and number not comparable", K::EQEQ, T("1"), I(1), ConstValue()},
        {"and", K::AND, B(true), B(false), B(false)},
        {"or", K::OR, B(false), B(true), B(true)},
        {"and of numbers", K::AND, I(1), I(1), ConstValue()},
        {"minus of texts", K::MINUS, T("a"), T("b"), ConstValue()},
        {"an operator outside the table", K::ASSIGN, I(1), I(2), ConstValue()},
    };
    // EXPECT lets the loop go on after a failed row, so one run reports every wrong row by its
    // description.
    for (const auto& c : cases) EXPECT_EQ(foldBinary(int32_t(c.op), c.left, c.right), c.result) << c.what;
}

}  // namespace
}  // namespace voxc
