// The application core's own commands.
#pragma once

#include <string>
#include <string_view>

#include "lib/app.h"
#include "lib/result.h"

namespace vx {

std::string greet(std::string_view name);
Status set_zoom(Window& window, double scale_factor);

}  // namespace vx
