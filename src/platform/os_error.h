// The display text of an operating-system error, as every service appends it after its own prefix.
#pragma once

#include <string>

namespace vx {

// strerror(err) + " (os error " + err + ")", e.g. "No such file or directory (os error 2)".
std::string os_error_text(int err);

}  // namespace vx
