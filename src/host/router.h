// The one router behind both transports (the window's script-message bridge and browser mode's WebSocket).
//
//   "plugin:SERVICE|COMMAND"  → capability check → the host's own table (plugin_commands.h)
//   anything else             → the command table; unhandled → "Command NAME not found"
//
// Both tables go through the one dispatcher. Every call is answered exactly once through `call.reply` (dialogs
// answer later, and commands that run off the main loop answer from their thread). Call `handle` on the main
// loop's thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_services.h"
#include "lib/app.h"
#include "lib/command.h"

namespace vx::host {

class Router {
public:
    // Handles names that neither the host services nor the dispatcher know (browser mode's test controls).
    // Returns false when it does not know the name either.
    using ExtraHandler = std::function<bool(CommandCall&)>;

    Router(App& app, HostServices& services, ExtraHandler extra = {});

    // `window_label` is the label of the window holding the calling page ("main"); `call.listeners` the page's
    // subscriptions (null when the transport delivers every event).
    void handle(CommandCall call, std::string_view window_label = "main");

private:
    App& app_;
    std::vector<CommandRow> plugin_table_;
    ExtraHandler extra_;
};

// "Command " + name + " not found"
std::string not_found_text(std::string_view name);

}  // namespace vx::host
