#include "platform/os_error.h"

#include <cstring>

namespace vx {

std::string os_error_text(int err) {
    char buffer[256];
    // The GNU strerror_r may return a static text instead of filling the buffer; it is thread-safe either way.
    const char* message = strerror_r(err, buffer, sizeof buffer);
    std::string text = message ? message : "Unknown error";
    text += " (os error ";
    text += std::to_string(err);
    text += ")";
    return text;
}

}  // namespace vx
