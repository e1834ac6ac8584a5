// The application core's own commands.
#pragma once

#include <string>
#include <string_view>

#include "app.h"
#include "result.h"

namespace vx {

std::string greet(std::string_view name);
Status set_zoom(Window& window, double scale_factor);

}  // namespace vx
