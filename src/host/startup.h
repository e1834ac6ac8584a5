// Start-up of the desktop process: the shared state, the application context built on its own thread,
// the window with its bridge, and the event loop until the window closes.
#pragma once

#include <functional>
#include <string>

#include "host/router.h"
#include "host/window_host.h"

namespace vx::host {

// The fixed record the window is built from.
struct AppContext {
    WindowDefinition window;
};

AppContext build_app_context();

// Start-up failure texts (the process then exits with kStartupFailure).
inline constexpr int kStartupFailure = 101;
inline constexpr std::string_view kHostName = "WebKitGTK";

// Where the web view keeps local storage and IndexedDB: the per-user data folder
// ($XDG_DATA_HOME/VexOrinIDE, else ~/.local/share/VexOrinIDE) + "/webview".
std::string webview_data_dir();
std::string webview_cache_dir();

struct WindowRunOptions {
    // Serves the page; the embedded table when empty.
    AssetSource assets;
    // See WindowHostOptions.
    bool automation = false;
    bool report_startup = false;
    // Test harnesses only: extra call names (see Router::ExtraHandler) and a look at the web view.
    std::function<bool(CommandCall&, App&)> extra;
    std::function<void(WebKitWebView*)> on_view_created;
};

// Runs the window until it closes: 0, or kStartupFailure with the failure text on standard error.
int run_window(WindowRunOptions options = {});

}  // namespace vx::host
