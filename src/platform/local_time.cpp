/*
 * Builds the text in up to three appended pieces, the date and time to the second, the fraction if
 * there is one, then the offset, with `n` marking where the next piece starts.
 */
#include "platform/local_time.h"

#include <cstdio>

namespace vx {

std::string format_local_time(const timespec& t) {
    tm local{};
    localtime_r(&t.tv_sec, &local);
    char text[64];
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    const long ns = t.tv_nsec;
    if (ns != 0) {
        if (ns % 1000000 == 0) n += std::snprintf(text + n, sizeof text - n, ".%03ld", ns / 1000000);
        else if (ns % 1000 == 0) n += std::snprintf(text + n, sizeof text - n, ".%06ld", ns / 1000);
        else n += std::snprintf(text + n, sizeof text - n, ".%09ld", ns);
    }
    // tm_gmtoff counts seconds east of UTC. For -12600 the offset is -210 minutes; splitting the
    // magnitude 210 keeps the sign out of both fields and gives -03:30.
    const long offset_min = local.tm_gmtoff / 60;
    const long magnitude = offset_min < 0 ? -offset_min : offset_min;
    std::snprintf(text + n, sizeof text - n, "%c%02ld:%02ld", offset_min < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return text;
}

std::string local_time_now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return format_local_time(now);
}

}  // namespace vx
