# The desktop window: GTK 3 + WebKitGTK 4.1, the bridge's host side and start-up (included by this folder's
# CMakeLists.txt, after vx_host).
pkg_check_modules(VX_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)

add_library(vx_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/window_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bridge_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/opener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
)
target_include_directories(vx_window PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vx_window PUBLIC vx_host PkgConfig::VX_WEBKIT Threads::Threads)
target_compile_options(vx_window PRIVATE -Wall -Wextra)

# The window as the end-to-end tests drive it: a page from a folder and a few test-only calls.
add_executable(vexorin-window-harness ${CMAKE_CURRENT_LIST_DIR}/testing/window_harness.cpp)
target_link_libraries(vexorin-window-harness PRIVATE vx_window nlohmann_json::nlohmann_json)
set_target_properties(vexorin-window-harness PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
