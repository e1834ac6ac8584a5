#include "json_reader.h"

namespace vx {

std::string format_json_error(const JsonReadError& e) {
    if (e.line == 0) return e.message;
    return e.message + " at line " + std::to_string(e.line) + " column " + std::to_string(e.column);
}

}  // namespace vx
