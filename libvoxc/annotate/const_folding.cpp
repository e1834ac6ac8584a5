#include "annotate/const_folding.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "tree/token_kind.h"
#include "util/utf8_encode.h"

namespace voxc {

namespace {

// The order in which a narrower number is widened to the other operand's kind. A character counts as
// an integer (its code), as it does everywhere else a constant is compared.
int numberRank(const ConstValue& v) {
    switch (v.kind) {
        case ConstKind::INT:
        case ConstKind::CHAR: return 1;
        case ConstKind::LONG: return 2;
        case ConstKind::FLOAT: return 3;
        case ConstKind::DOUBLE: return 4;
        default: return 0;
    }
}

bool isWholeRank(int rank) { return rank == 1 || rank == 2; }

// The text a value becomes when a program joins it to a text, where every target's run time writes the
// same one, so that a folded join prints what the unfolded one would: integers in decimal, a character as
// itself, a floating value in its shortest form when that is plain decimal everywhere (not whole, and
// from 0.001 up to ten million). Logical values, whole and very large or small floating
// values are written as the target's library writes them: such a join is left to run time.
std::optional<std::string> joinedText(const ConstValue& v) {
    switch (v.kind) {
        case ConstKind::TEXT: return v.text;
        case ConstKind::INT:
        case ConstKind::LONG: return std::to_string(v.integer);
        case ConstKind::CHAR: {
            std::string out;
            appendUtf8(uint32_t(v.integer), out);
            return out;
        }
        case ConstKind::FLOAT:
        case ConstKind::DOUBLE: {
            double magnitude = std::fabs(v.real);
            if (!std::isfinite(v.real) || v.real == std::trunc(v.real) || magnitude < 1e-3 || magnitude >= 1e7)
                return std::nullopt;
            return shortestRealText(v.real, v.kind == ConstKind::FLOAT);
        }
        default: return std::nullopt;
    }
}
double asReal(const ConstValue& v) { return numberRank(v) >= 3 ? v.real : double(v.integer); }

ConstValue wholeOfRank(int rank, uint64_t bits) {
    return rank == 1 ? ConstValue::ofInt(int32_t(uint32_t(bits))) : ConstValue::ofLong(int64_t(bits));
}
ConstValue realOfRank(int rank, double v) {
    return rank == 3 ? ConstValue::ofFloat(float(v)) : ConstValue::ofDouble(v);
}

// Arithmetic on unsigned bits so that overflow wraps instead of being undefined.
ConstValue foldWhole(TokenKind op, int rank, int64_t a, int64_t b) {
    if (rank == 1) a = int32_t(a), b = int32_t(b);
    uint64_t ua = uint64_t(a), ub = uint64_t(b);
    // The most negative value divided by -1 overflows the hardware division; its wrapped quotient is
    // the value itself and the remainder is zero.
    int64_t most = rank == 1 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int64_t>::min();
    switch (op) {
        case TokenKind::PLUS: return wholeOfRank(rank, ua + ub);
        case TokenKind::MINUS: return wholeOfRank(rank, ua - ub);
        case TokenKind::STAR: return wholeOfRank(rank, ua * ub);
        case TokenKind::SLASH:
            if (b == 0) return wholeOfRank(rank, 0);
            if (b == -1 && a == most) return wholeOfRank(rank, uint64_t(a));
            return wholeOfRank(rank, uint64_t(a / b));
        case TokenKind::PERCENT:
            if (b == 0 || b == -1) return wholeOfRank(rank, 0);
            return wholeOfRank(rank, uint64_t(a % b));
        case TokenKind::AMP: return wholeOfRank(rank, ua & ub);
        case TokenKind::BAR: return wholeOfRank(rank, ua | ub);
        case TokenKind::CARET: return wholeOfRank(rank, ua ^ ub);
        case TokenKind::LT: return ConstValue::ofBool(a < b);
        case TokenKind::LE: return ConstValue::ofBool(a <= b);
        case TokenKind::GT: return ConstValue::ofBool(a > b);
        case TokenKind::GE: return ConstValue::ofBool(a >= b);
        default: return {};
    }
}

ConstValue foldReal(TokenKind op, int rank, double a, double b) {
    switch (op) {
        case TokenKind::PLUS: return realOfRank(rank, a + b);
        case TokenKind::MINUS: return realOfRank(rank, a - b);
        case TokenKind::STAR: return realOfRank(rank, a * b);
        // Every target divides a floating value by zero as IEEE 754 does (an infinity or NaN); folding it
        // to 0.0 would change the output with the optimise level, so it is left to run time.
        case TokenKind::SLASH:
            if (b == 0) return {};
            return realOfRank(rank, a / b);
        case TokenKind::LT: return ConstValue::ofBool(a < b);
        case TokenKind::LE: return ConstValue::ofBool(a <= b);
        case TokenKind::GT: return ConstValue::ofBool(a > b);
        case TokenKind::GE: return ConstValue::ofBool(a >= b);
        default: return {};
    }
}

}  // namespace

std::optional<bool> constantsEqual(const ConstValue& left, const ConstValue& right) {
    if (left.isText() && right.isText()) return left.text == right.text;
    if (left.isBool() && right.isBool()) return left.integer == right.integer;
    int ra = numberRank(left), rb = numberRank(right);
    if (!ra || !rb) return std::nullopt;
    if (isWholeRank(std::max(ra, rb))) return left.integer == right.integer;
    return asReal(left) == asReal(right);
}

ConstValue negatedNumber(const ConstValue& value) {
    ConstValue v = value;
    switch (v.kind) {
        case ConstKind::INT: v.integer = int32_t(-uint32_t(v.integer)); return v;
        case ConstKind::LONG: v.integer = int64_t(-uint64_t(v.integer)); return v;
        case ConstKind::FLOAT:
        case ConstKind::DOUBLE: v.real = -v.real; return v;
        default: return ConstValue::none();
    }
}

ConstValue foldBinary(int32_t code, const ConstValue& left, const ConstValue& right) {
    auto op = TokenKind(code);
    if (op == TokenKind::AND || op == TokenKind::OR) {
        if (!left.isBool() || !right.isBool()) return {};
        return ConstValue::ofBool(op == TokenKind::AND ? left.asBool() && right.asBool()
                                                       : left.asBool() || right.asBool());
    }
    if (op == TokenKind::EQEQ || op == TokenKind::NE) {
        auto same = constantsEqual(left, right);
        if (!same) return {};
        return ConstValue::ofBool(op == TokenKind::EQEQ ? *same : !*same);
    }
    if (op == TokenKind::PLUS && (left.isText() || right.isText())) {
        auto a = joinedText(left), b = joinedText(right);
        if (!a || !b) return {};
        return ConstValue::ofText(*a + *b);
    }
    int ra = numberRank(left), rb = numberRank(right);
    if (!ra || !rb) return {};
    int rank = std::max(ra, rb);
    if (isWholeRank(rank)) return foldWhole(op, rank, left.integer, right.integer);
    if (op == TokenKind::PERCENT || op == TokenKind::AMP || op == TokenKind::BAR || op == TokenKind::CARET) return {};
    return foldReal(op, rank, asReal(left), asReal(right));
}

}  // namespace voxc
