#pragma once
// Trace lines on the module's standard output; they are written whatever the log level says.
#include <string_view>

namespace voxc {

void traceLine(std::string_view text);

}  // namespace voxc
