// Local date and time in RFC 3339, as the stored files carry them.
#pragma once

#include <ctime>
#include <string>

namespace vx {

// 2026-12-15T20:01:02.250+08:00: a fraction of 3, 6 or 9 digits only when not zero; the offset always numeric.
std::string format_local_time(const timespec& t);
// The same for the current time.
std::string local_time_now();

}  // namespace vx
