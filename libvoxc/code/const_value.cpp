#include "code/const_value.h"

#include <cstdio>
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

}  // namespace voxc
