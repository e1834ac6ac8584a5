#include "host/router.h"

#include <utility>

#include "host/capabilities.h"
#include "host/plugin_commands.h"

namespace vx::host {

std::string not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

Router::Router(App& app, HostServices& services, ExtraHandler extra)
    : app_(app), plugin_table_(plugin_command_table(services)), extra_(std::move(extra)) {}

void Router::handle(CommandCall call, std::string_view window_label) {
    const bool plugin = call.name.starts_with("plugin:");
    if (plugin && !is_allowed(call.name, window_label)) {
        call.reply(reply_error(not_allowed_text(call.name)));
        return;
    }
    if (!plugin && extra_ && extra_(call)) return;
    // The dispatcher takes the call; keep what an answer for an unknown name needs.
    std::string name = call.name;
    auto reply = call.reply;
    if (plugin) {
        // Granted by the tables but without a Linux implementation here; the page uses none of these.
        if (!dispatch_call(app_, plugin_table_, std::move(call)))
            reply(reply_error("Command " + name + " is not available on this host"));
        return;
    }
    if (!command_dispatcher(app_, std::move(call))) reply(reply_error(not_found_text(name)));
}

}  // namespace vx::host
