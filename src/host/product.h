// The application's own names: the window title, the "plugin:app" answers and the start-up context.
#pragma once

#include <string_view>

namespace vx::host {

inline constexpr std::string_view kProductName = "岚枢 VexOrinIDE";
inline constexpr std::string_view kVersion = "1.2.0";
inline constexpr std::string_view kIdentifier = "com.vexorin.ide";

}  // namespace vx::host
