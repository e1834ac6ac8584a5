// The host's own services behind the "plugin:" commands: what only a window (or its headless stand-in)
// can do. The router checks capabilities, decodes the arguments and the opener's scope, then calls these.
// Every operation is called on the main loop's thread.
#pragma once

#include <functional>
#include <string>

#include "lib/result.h"

namespace vx::host {

struct DialogRequest {
    std::string message;
    std::string title;  // empty: the product name
    std::string kind;   // "info" (default), "warning" or "error"
};

class HostServices {
public:
    virtual ~HostServices() = default;

    // The main window.
    virtual Status minimize() = 0;
    virtual Status maximize() = 0;
    virtual Status unmaximize() = 0;
    virtual Status toggle_maximize() = 0;
    // A close request, as the window manager makes it: once the page guards its close (`guard_close`), the page
    // is asked first and answers with `hold_close` or `destroy` (see CloseGuard).
    virtual Status close() = 0;
    virtual Status guard_close() = 0;
    virtual Status hold_close() = 0;
    // Ends the window now, without asking the page.
    virtual Status destroy() = 0;
    virtual bool is_maximized() = 0;
    virtual bool is_minimized() = 0;
    virtual bool is_fullscreen() = 0;
    virtual bool is_focused() = 0;
    virtual bool is_visible() = 0;
    // Starts moving the window with the pointer (a press on a drag region).
    virtual Status start_dragging() = 0;
    // The second press of a double click on a drag region.
    virtual Status internal_toggle_maximize() = 0;

    // Opens an address with the system. The router has already applied the opener's scope.
    virtual Status open_url(const std::string& url) = 0;

    // Non-modal dialogs: return at once and call `done` later, on the main loop, exactly once.
    virtual void message_dialog(DialogRequest request, std::function<void()> done) = 0;
    virtual void confirm_dialog(DialogRequest request, std::function<void(bool)> done) = 0;
};

}  // namespace vx::host
