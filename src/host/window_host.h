// The desktop window: one frameless GTK window holding the web view that shows the embedded page, the
// page bridge (calls in, events out) and the window's own services (buttons, dragging, dialogs, picker).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/assets.h"
#include "host/host_services.h"
#include "host/product.h"
#include "lib/command.h"

typedef struct _WebKitWebView WebKitWebView;

namespace vx::host {

// The page's origin and the scheme that serves it.
inline constexpr std::string_view kAppScheme = "vexorin";
inline constexpr std::string_view kAppOrigin = "vexorin://localhost";

// Answers one request of the asset scheme; takes the request's path with its query ("/assets/a.js?v=1").
using AssetSource = std::function<ServedAsset(std::string_view path)>;
// Hands one page call on (plugin services or the dispatcher); the call's reply answers the page.
using CallRouter = std::function<void(CommandCall)>;

struct WindowDefinition {
    std::string label = "main";
    std::string url = "index.html";
    std::string title = std::string(kProductName);
    int width = 1280;
    int height = 800;
    bool decorations = false;
    bool resizable = true;
};

struct WindowHostOptions {
    WindowDefinition window;
    std::string data_dir;   // persistent website data (local storage, IndexedDB)
    std::string cache_dir;  // the web view's disk cache
    std::string token;      // per-launch bridge token
    AssetSource assets;
    // Launched by a WebDriver (`--automation`): the context accepts one automation session, whose browsing
    // context is this window's own view. Off otherwise, so no other program can take the page over.
    bool automation = false;
    // `--report-startup`: the page's start-up marks ("first-paint", "welcome-painted", "diagnostics-shown") are
    // printed as "STARTUP NAME" lines on standard output, for the start-up benchmark.
    bool report_startup = false;
    // Test harnesses only: called once the web view exists, before the page loads.
    std::function<void(WebKitWebView*)> on_view_created;
};

// The main window: the calling window of every command (`set_zoom` on the main thread, `pick_folder` off it)
// and the host services behind "plugin:window|…", the dialogs and the opener (main thread only).
class MainWindow : public Window, public HostServices {
public:
    // Created with its web view; nothing is shown until `show`. Call after gtk_init.
    static std::shared_ptr<MainWindow> create(WindowHostOptions options);

    // Where the page's calls go; set before `show`.
    virtual void set_router(CallRouter router) = 0;
    // Where the window's own events (resize) go.
    virtual void set_events(EventSink* events) = 0;
    // Shows the window and loads the page.
    virtual void show() = 0;
    // Main thread only: hands one event to the page's listeners, as data.
    virtual void deliver_event(const std::string& name, const std::string& payload_json) = 0;

    // After the event loop ended: answers the folder pickers still waiting, as cancelled.
    virtual void shutdown() = 0;

    virtual WebKitWebView* web_view() = 0;
};

// Opens an address with the system's default handler after the opener's scope check;
// refused as "Not allowed to open url " + url.
Status open_with_system(const std::string& url);

// 32 lower-case hex digits from the system's random source.
std::string new_launch_token();

// The script injected into the app's top frame; exposed for the bridge's tests.
std::string bridge_script(std::string_view token);

}  // namespace vx::host
