#include "code/const_value.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace voxc {

const ConstValue& ConstValue::none() {
    static const ConstValue value;
    return value;
}

std::string ConstValue::toString() const {
    switch (kind) {
        case Kind::NONE: return {};
        case Kind::BOOL: return integer ? "真" : "假";
        case Kind::INT:
        case Kind::LONG:
        case Kind::CHAR: return std::to_string(integer);
        case Kind::FLOAT:
        case Kind::DOUBLE: {
            // "%f" of a large double may need more than 300 characters.
            int n = std::snprintf(nullptr, 0, "%f", real);
            std::string out(size_t(n > 0 ? n : 0), '\0');
            std::snprintf(out.data(), out.size() + 1, "%f", real);
            return out;
        }
        case Kind::TEXT: return text;
    }
    throw std::runtime_error("Unknown ConstKind");
}

bool ConstValue::operator==(const ConstValue& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
        case Kind::NONE: return true;
        case Kind::FLOAT:
        case Kind::DOUBLE: return real == o.real;
        case Kind::TEXT: return text == o.text;
        default: return integer == o.integer;
    }
}

std::string shortestRealText(double v, bool single) {
    // "%g" with rising precision, since not every library has std::to_chars for floating values.
    char buffer[64];
    int precision = 1;
    for (; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, v);
        double back = std::strtod(buffer, nullptr);
        if (single ? float(back) == float(v) : back == v) break;
    }
    // Few digits put a whole number such as 100 into exponent form ("1e+02"); below 1e16 it is written
    // out, as "%g" writes it with enough precision.
    if (const char* e = std::strchr(buffer, 'e')) {
        int exponent = std::atoi(e + 1);
        if (exponent >= 0 && exponent < 16)
            std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, precision - 1 - exponent), v);
    }
    return buffer;
}

}  // namespace voxc
