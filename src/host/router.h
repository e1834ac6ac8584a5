// The one router behind both transports (the window's script-message bridge and browser mode's WebSocket).
//
//   "plugin:SERVICE|COMMAND"  → capability check → the host service (HostServices, events, app info)
//   anything else             → vx::command_dispatcher; unhandled → "Command NAME not found"
//
// Every call is answered exactly once through `call.reply` (dialogs and the folder picker answer later).
// Call `handle` on the main loop's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "host/host_services.h"
#include "lib/app.h"
#include "lib/command.h"

namespace vx::host {

// The events one page has subscribed to through "plugin:event|listen". A transport keeps one per page
// (per WebSocket connection, per page load in the window) and delivers an event only when `wants` it.
class Listeners {
public:
    std::uint32_t add(std::string event);
    void remove(std::uint32_t id);
    bool wants(std::string_view event) const;
    void clear() { by_id_.clear(); }

private:
    std::map<std::uint32_t, std::string> by_id_;
    std::uint32_t next_id_ = 1;
};

class Router {
public:
    // Handles names that neither the host services nor the dispatcher know (browser mode's test controls).
    // Returns false when it does not know the name either.
    using ExtraHandler = std::function<bool(CommandCall&)>;

    Router(App& app, HostServices& services, ExtraHandler extra = {});

    // `listeners` may be null when the transport delivers every event to the page.
    // `window_label` is the label of the window holding the calling page ("main").
    void handle(CommandCall call, Listeners* listeners = nullptr, std::string_view window_label = "main");

private:
    void handle_plugin(CommandCall& call, Listeners* listeners);

    App& app_;
    HostServices& services_;
    ExtraHandler extra_;
};

// "Command " + name + " not found"
std::string not_found_text(std::string_view name);

}  // namespace vx::host
