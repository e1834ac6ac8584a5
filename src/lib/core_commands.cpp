/*
 * Builds a greeting around the given name, and passes a zoom factor on to the window.
 */
#include "lib/core_commands.h"

namespace vx {

std::string greet(std::string_view name) {
    std::string text = "Hello, ";
    text += name;
    text += "! You've been greeted from C++!";
    return text;
}

Status set_zoom(Window& window, double scale_factor) { return window.set_zoom(scale_factor); }

}  // namespace vx
