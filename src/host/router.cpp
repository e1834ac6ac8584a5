#include "host/router.h"

#include <memory>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "host/capabilities.h"

namespace vx::host {

namespace {

using json = nlohmann::json;

constexpr std::string_view kProductName = "岚枢 VexOrinIDE";
constexpr std::string_view kVersion = "1.2.0";
constexpr std::string_view kIdentifier = "com.vexorin.ide";

std::string json_text(std::string_view s) {
    std::string out;
    append_json_string(out, s);
    return out;
}

CommandReply ok_json(std::string value) { return CommandReply{true, std::move(value)}; }
CommandReply ok_bool(bool b) { return CommandReply{true, b ? "true" : "false"}; }

// The payload of a host-service call, with argument errors worded like the dispatcher's.
class PluginArgs {
public:
    PluginArgs(std::string_view command, const CommandCall& call) : command_(command) {
        if (std::holds_alternative<BytesPayload>(call.payload)) {
            bytes_ = true;
            return;
        }
        payload_ = json::parse(std::get<std::string>(call.payload), nullptr, false);
        if (payload_.is_discarded()) payload_ = json::object();
    }

    // A required string; on failure `error` holds the rejection text.
    std::optional<std::string> text(std::string_view key) {
        const json* v = member(key);
        if (!v) {
            if (error.empty())
                fail(key, "command " + std::string(command_) + " missing required key " + std::string(key));
            return std::nullopt;
        }
        if (!v->is_string()) {
            fail(key, "invalid type: " + found(*v) + ", expected a string");
            return std::nullopt;
        }
        return v->get<std::string>();
    }
    // An optional string: absent or null gives "".
    std::string optional_text(std::string_view key) {
        const json* v = member(key);
        if (!v || v->is_null()) return {};
        if (!v->is_string()) {
            fail(key, "invalid type: " + found(*v) + ", expected a string");
            return {};
        }
        return v->get<std::string>();
    }
    std::optional<std::uint32_t> u32(std::string_view key) {
        const json* v = member(key);
        if (!v) {
            if (error.empty())
                fail(key, "command " + std::string(command_) + " missing required key " + std::string(key));
            return std::nullopt;
        }
        if (!v->is_number_integer() && !v->is_number_unsigned()) {
            fail(key, "invalid type: " + found(*v) + ", expected u32");
            return std::nullopt;
        }
        if (v->is_number_unsigned() ? v->get<std::uint64_t>() > UINT32_MAX : v->get<std::int64_t>() < 0) {
            fail(key, "invalid value: " + found(*v) + ", expected u32");
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(v->get<std::uint64_t>());
    }
    // The raw JSON of a member ("null" when absent).
    std::string raw(std::string_view key) {
        const json* v = member(key);
        return v ? v->dump() : "null";
    }

    std::string error;

private:
    const json* member(std::string_view key) {
        if (bytes_) {
            if (error.empty())
                fail(key, "command " + std::string(command_) + " expected a value for key " + std::string(key) +
                              " but the IPC call used a bytes payload");
            return nullptr;
        }
        if (!payload_.is_object()) return nullptr;
        auto it = payload_.find(key);
        return it == payload_.end() ? nullptr : &*it;
    }
    void fail(std::string_view key, std::string cause) {
        if (!error.empty()) return;
        error = "invalid args `" + std::string(key) + "` for command `" + std::string(command_) + "`: " + cause;
    }
    static std::string found(const json& v) {
        switch (v.type()) {
            case json::value_t::null: return "null";
            case json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
            case json::value_t::number_integer:
            case json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
            case json::value_t::number_float: {
                std::string t = "floating point `";
                append_json_float(t, v.get<double>());
                return t + "`";
            }
            case json::value_t::string: return "string " + json_text(v.get_ref<const std::string&>());
            case json::value_t::array: return "sequence";
            default: return "map";
        }
    }

    std::string_view command_;
    json payload_;
    bool bytes_ = false;
};

// Split "plugin:SERVICE|COMMAND".
std::pair<std::string_view, std::string_view> split_plugin(std::string_view full) {
    std::string_view rest = full.substr(7);
    auto bar = rest.find('|');
    if (bar == std::string_view::npos) return {rest, {}};
    return {rest.substr(0, bar), rest.substr(bar + 1)};
}

DialogRequest dialog_request(PluginArgs& args, std::string message) {
    return DialogRequest{std::move(message), args.optional_text("title"), args.optional_text("kind")};
}

}  // namespace

std::uint32_t Listeners::add(std::string event) {
    const auto id = next_id_++;
    by_id_.emplace(id, std::move(event));
    return id;
}

void Listeners::remove(std::uint32_t id) { by_id_.erase(id); }

bool Listeners::wants(std::string_view event) const {
    for (const auto& [id, name] : by_id_)
        if (name == event) return true;
    return false;
}

std::string not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

Router::Router(App& app, HostServices& services, ExtraHandler extra)
    : app_(app), services_(services), extra_(std::move(extra)) {}

void Router::handle(CommandCall call, Listeners* listeners, std::string_view window_label) {
    if (call.name.starts_with("plugin:")) {
        if (!is_allowed(call.name, window_label)) {
            call.reply(reply_error(not_allowed_text(call.name)));
            return;
        }
        handle_plugin(call, listeners);
        return;
    }
    if (extra_ && extra_(call)) return;
    // The dispatcher takes the call; keep what a "not found" answer needs.
    std::string name = call.name;
    auto reply = call.reply;
    if (!command_dispatcher(app_, std::move(call))) reply(reply_error(not_found_text(name)));
}

void Router::handle_plugin(CommandCall& call, Listeners* listeners) {
    const auto [service, command] = split_plugin(call.name);
    PluginArgs args(command, call);
    auto reply = std::move(call.reply);
    auto answer_status = [&](const Status& s) { reply(vx::reply(s)); };

    if (service == "window") {
        if (command == "minimize") return answer_status(services_.minimize());
        if (command == "maximize") return answer_status(services_.maximize());
        if (command == "unmaximize") return answer_status(services_.unmaximize());
        if (command == "toggle_maximize") return answer_status(services_.toggle_maximize());
        if (command == "internal_toggle_maximize") return answer_status(services_.internal_toggle_maximize());
        if (command == "close") return answer_status(services_.close());
        if (command == "start_dragging") return answer_status(services_.start_dragging());
        if (command == "is_maximized") return reply(ok_bool(services_.is_maximized()));
        if (command == "is_minimized") return reply(ok_bool(services_.is_minimized()));
        if (command == "is_fullscreen") return reply(ok_bool(services_.is_fullscreen()));
        if (command == "is_focused") return reply(ok_bool(services_.is_focused()));
        if (command == "is_visible") return reply(ok_bool(services_.is_visible()));
        // Fixed by the window definition: frameless, resizable, every button on.
        if (command == "is_decorated" || command == "is_always_on_top") return reply(ok_bool(false));
        if (command == "is_resizable" || command == "is_maximizable" || command == "is_minimizable" ||
            command == "is_closable" || command == "is_enabled")
            return reply(ok_bool(true));
        if (command == "title") return reply(ok_json(json_text(kProductName)));
        if (command == "get_all_windows") return reply(ok_json(R"(["main"])"));
    } else if (service == "event") {
        if (command == "listen") {
            auto event = args.text("event");
            if (!event) return reply(reply_error(args.error));
            static std::uint32_t unattached_ids = 1;
            const auto id = listeners ? listeners->add(*event) : unattached_ids++;
            return reply(ok_json(std::to_string(id)));
        }
        if (command == "unlisten") {
            auto event = args.text("event");
            auto id = event ? args.u32("eventId") : std::nullopt;
            if (!id) return reply(reply_error(args.error));
            if (listeners) listeners->remove(*id);
            return reply(reply_nothing());
        }
        if (command == "emit" || command == "emit_to") {
            auto event = args.text("event");
            if (!event) return reply(reply_error(args.error));
            app_.events.emit(*event, args.raw("payload"));
            return reply(reply_nothing());
        }
    } else if (service == "dialog") {
        if (command == "message") {
            auto message = args.text("message");
            if (!message) return reply(reply_error(args.error));
            auto request = dialog_request(args, std::move(*message));
            if (!args.error.empty()) return reply(reply_error(args.error));
            services_.message_dialog(std::move(request), [reply] { reply(reply_nothing()); });
            return;
        }
        if (command == "confirm" || command == "ask") {
            auto message = args.text("message");
            if (!message) return reply(reply_error(args.error));
            auto request = dialog_request(args, std::move(*message));
            if (!args.error.empty()) return reply(reply_error(args.error));
            services_.confirm_dialog(std::move(request), [reply](bool yes) { reply(ok_bool(yes)); });
            return;
        }
    } else if (service == "opener") {
        if (command == "open_url") {
            auto url = args.text("url");
            if (!url) return reply(reply_error(args.error));
            if (!opener_allows(*url)) return reply(reply_error(opener_refusal_text(*url)));
            return answer_status(services_.open_url(*url));
        }
    } else if (service == "app") {
        if (command == "name") return reply(ok_json(json_text(kProductName)));
        if (command == "version" || command == "host_version") return reply(ok_json(json_text(kVersion)));
        if (command == "identifier") return reply(ok_json(json_text(kIdentifier)));
    }
    // Granted by the tables but without a Linux implementation here; the page uses none of these.
    reply(reply_error("Command " + call.name + " is not available on this host"));
}

}  // namespace vx::host
