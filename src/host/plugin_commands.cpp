/*
 * Builds the table that turns each "plugin:" call into a call on the host services, a fixed answer
 * or an event operation. A row pairs a command name with its argument specs and a handler; the
 * dispatcher picks the row, and the handler reads its arguments and returns a reply. Dialog rows
 * work differently: they keep the reply callback and use it once the user has answered. The
 * handlers hold a reference to the services, so the services must outlive the table.
 */
#include "host/plugin_commands.h"

#include <cstdint>
#include <string>

#include "host/capabilities.h"
#include "host/product.h"

namespace vx::host {

namespace {

// Turns the arguments shared by the dialog commands into a request that owns its strings. An
// absent title or kind becomes an empty string, which DialogRequest reads as the product name and
// "info".
DialogRequest dialog_request(CallArgs& a) {
    return DialogRequest{a.text("message"), a.optional_text("title").value_or(""),
                         a.optional_text("kind").value_or("")};
}

const std::vector<ArgSpec> kDialogArgs = {text("message"), optional_text("title"), optional_text("kind")};

}  // namespace

std::vector<CommandRow> plugin_command_table(HostServices& s) {
    // Fixed by the window definition: frameless, resizable, every button on.
    const auto answer = [](bool v) { return [v](CallArgs&) { return reply(v); }; };
    // Serves both emit and emit_to. Neither row declares a target, so an emit_to event goes to the
    // same sink in the same way; the payload is handed on as raw JSON.
    const CommandHandler emit = [](CallArgs& a) {
        a.app().events.emit(a.text("event"), a.raw_json("payload"));
        return reply_nothing();
    };
    // Serves both confirm and ask. The reply is captured by value because the handler has returned
    // by the time the user answers; the arguments are read before that, while the call is still at
    // hand.
    const LaterHandler confirm = [&s](CallArgs& a, Reply r) {
        s.confirm_dialog(dialog_request(a), [r](bool yes) { r(reply(yes)); });
    };
    return checked_rows({
        // The main window
        {"plugin:window|minimize", {}, [&s](CallArgs&) { return reply(s.minimize()); }},
        {"plugin:window|maximize", {}, [&s](CallArgs&) { return reply(s.maximize()); }},
        {"plugin:window|unmaximize", {}, [&s](CallArgs&) { return reply(s.unmaximize()); }},
        {"plugin:window|toggle_maximize", {}, [&s](CallArgs&) { return reply(s.toggle_maximize()); }},
        {"plugin:window|internal_toggle_maximize", {}, [&s](CallArgs&) { return reply(s.internal_toggle_maximize()); }},
        {"plugin:window|close", {}, [&s](CallArgs&) { return reply(s.close()); }},
        {"plugin:window|guard_close", {}, [&s](CallArgs&) { return reply(s.guard_close()); }},
        {"plugin:window|hold_close", {}, [&s](CallArgs&) { return reply(s.hold_close()); }},
        {"plugin:window|destroy", {}, [&s](CallArgs&) { return reply(s.destroy()); }},
        {"plugin:window|start_dragging", {}, [&s](CallArgs&) { return reply(s.start_dragging()); }},
        {"plugin:window|is_maximized", {}, [&s](CallArgs&) { return reply(s.is_maximized()); }},
        {"plugin:window|is_minimized", {}, [&s](CallArgs&) { return reply(s.is_minimized()); }},
        {"plugin:window|is_fullscreen", {}, [&s](CallArgs&) { return reply(s.is_fullscreen()); }},
        {"plugin:window|is_focused", {}, [&s](CallArgs&) { return reply(s.is_focused()); }},
        {"plugin:window|is_visible", {}, [&s](CallArgs&) { return reply(s.is_visible()); }},
        {"plugin:window|is_decorated", {}, answer(false)},
        {"plugin:window|is_always_on_top", {}, answer(false)},
        {"plugin:window|is_resizable", {}, answer(true)},
        {"plugin:window|is_maximizable", {}, answer(true)},
        {"plugin:window|is_minimizable", {}, answer(true)},
        {"plugin:window|is_closable", {}, answer(true)},
        {"plugin:window|is_enabled", {}, answer(true)},
        {"plugin:window|title", {}, [](CallArgs&) { return reply(kProductName); }},
        {"plugin:window|get_all_windows", {}, [](CallArgs&) { return reply(std::vector<std::string>{"main"}); }},

        // Events: the page's subscriptions, and events the page sends itself
        {"plugin:event|listen",
         {text("event")},
         [](CallArgs& a) {
             // Ids for a transport that delivers every event and so keeps no subscriptions: the
             // page still gets a distinct number for each listen, 1, 2, 3 and so on. The counter
             // is shared by all such calls and needs no lock, because the handlers run on the main
             // loop's thread.
             static std::uint32_t unattached_ids = 1;
             return reply(a.listeners() ? a.listeners()->add(a.text("event")) : unattached_ids++);
         }},
        {"plugin:event|unlisten",
         {text("event"), u32("eventId")},
         [](CallArgs& a) {
             // Without a subscription list there is nothing to remove, so an id from the counter
             // above is accepted and answered like any other.
             if (a.listeners()) a.listeners()->remove(a.u32("eventId"));
             return reply_nothing();
         }},
        {"plugin:event|emit", {text("event"), raw_json("payload")}, emit},
        {"plugin:event|emit_to", {text("event"), raw_json("payload")}, emit},

        // Dialogs: answered when the user closes them
        answers_later("plugin:dialog|message", kDialogArgs,
                      [&s](CallArgs& a, Reply r) { s.message_dialog(dialog_request(a), [r] { r(reply_nothing()); }); }),
        answers_later("plugin:dialog|confirm", kDialogArgs, confirm),
        answers_later("plugin:dialog|ask", kDialogArgs, confirm),

        // The opener, inside its scope
        {"plugin:opener|open_url",
         {text("url")},
         [&s](CallArgs& a) {
             // The scope is applied before the service is called, as HostServices::open_url
             // expects; a refused address is answered with an error and does not reach the
             // service.
             if (!opener_allows(a.text("url"))) return reply_error(opener_refusal_text(a.text("url")));
             return reply(s.open_url(a.text("url")));
         }},

        // The application
        {"plugin:app|name", {}, [](CallArgs&) { return reply(kProductName); }},
        {"plugin:app|version", {}, [](CallArgs&) { return reply(kVersion); }},
        {"plugin:app|host_version", {}, [](CallArgs&) { return reply(kVersion); }},
        {"plugin:app|identifier", {}, [](CallArgs&) { return reply(kIdentifier); }},
    });
}

}  // namespace vx::host
