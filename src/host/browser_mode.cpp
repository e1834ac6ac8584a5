// Browser mode: libsoup 3 on the GLib main loop, 127.0.0.1 only.
//
//   GET /…               the embedded page, exactly as the window's scheme serves it
//   ws://…/ipc           the bridge, subprotocol "vexorin.TOKEN"; text frames are JSON calls
//                        {"id":N,"cmd":NAME,"args":{…}}, binary frames are bytes-payload calls
//                        ({"id":N,"cmd":NAME} + "\n" + bytes); replies {"id":N,"ok":…,"value"|"error":…};
//                        events {"event":NAME,"payload":VALUE}
//
// Every request must name this server in Host (no DNS rebinding), and a WebSocket upgrade must come from
// this origin (or from no browser at all) with the token.
#include "host/browser_mode.h"

#include <sys/random.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <glib-unix.h>
#include <libsoup/soup.h>

#include "host/assets.h"
#include "host/event_sink.h"
#include "host/frame_envelope.h"
#include "host/headless.h"
#include "host/router.h"
#include "lib/call_json.h"
#include "lib/long_text.h"
#include "lib/task_executor.h"
#include "platform/text.h"
#include "terminal/shell_command.h"
#include "terminal/terminal_manager.h"

namespace vx::host {

namespace {

// A call frame larger than this closes its connection with 1009 ("message too big") and a reason that says so.
// File contents travel in calls: the bound leaves room for a file as large as a read may answer (256 MB) with the
// escapes JSON adds to it. The page refuses to send a larger call itself (frontend/base/host.ts).
constexpr gsize kMaxCallFrame = 384u * 1024 * 1024;
// Beyond this libsoup drops the connection without reading the frame (and without a reason), so that no frame can
// make the process hold more than this in memory.
constexpr gsize kMaxBufferedFrame = 1024u * 1024 * 1024;

std::string random_token() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        got += static_cast<std::size_t>(n);
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += hex[b >> 4];
        token += hex[b & 15];
    }
    return token;
}

// Compares without an early exit, so the time taken says nothing about how much of the token matched.
bool constant_time_equal(std::string_view a, std::string_view b) {
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        diff |= static_cast<unsigned char>(x ^ static_cast<unsigned char>(b[i]));
    }
    return diff == 0;
}

std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

struct Connection {
    SoupWebsocketConnection* ws = nullptr;
    Listeners listeners;
    ~Connection() {
        if (ws) g_object_unref(ws);
    }
    bool open() const { return ws && soup_websocket_connection_get_state(ws) == SOUP_WEBSOCKET_STATE_OPEN; }
    void send_text(std::string text) {
        if (!open()) return;
        // The frame's bytes stay in the string; GBytes frees it when libsoup is done with it.
        auto* owned = new std::string(std::move(text));
        GBytes* bytes = g_bytes_new_with_free_func(
            owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
        soup_websocket_connection_send_message(ws, SOUP_WEBSOCKET_DATA_TEXT, bytes);
        g_bytes_unref(bytes);
    }
};

class BrowserServer {
public:
    BrowserServer()
        : sink_(nullptr), headless_(sink_), app_{sink_, executor_, new_terminal_manager()},
          router_(app_, headless_, [this](CommandCall& call) { return headless_.handle_test_call(call, executor_); }) {
        sink_.set_deliver([this](const std::string& name, const std::string& payload) { deliver(name, payload); });
    }

    ~BrowserServer() {
        for (auto& c : connections_)
            if (c->open()) soup_websocket_connection_close(c->ws, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
        connections_.clear();
        if (server_) {
            soup_server_disconnect(server_);
            g_object_unref(server_);
        }
        // Waiting pickers are answered first, so that every task and queued call can finish before the services
        // they use go away.
        headless_.shutdown();
        const bool joined = executor_.join(kExitStall);
        // No command line the assistant started outlives the server.
        terminal::end_shell_commands(*app_.terminals);
        if (!joined) {
            std::fprintf(stderr, "vexorin-ide: ending with a call that did not finish\n");
            std::fflush(nullptr);
            std::_Exit(0);
        }
    }

    // Listens and prints the address line; false with a text on stderr when it cannot.
    bool start(int port) {
        token_ = random_token();
        if (token_.size() != 32) {
            std::fprintf(stderr, "vexorin-ide: cannot read the system's random source\n");
            return false;
        }
        protocol_ = "vexorin." + token_;
        server_ = soup_server_new("server-header", "vexorin-ide", nullptr);
        // Early handlers belong to a path's handler entry, so "/ipc" (the WebSocket's entry) needs its own.
        soup_server_add_early_handler(server_, nullptr, &BrowserServer::on_early, this, nullptr);
        soup_server_add_early_handler(server_, "/ipc", &BrowserServer::on_early, this, nullptr);
        soup_server_add_handler(server_, nullptr, &BrowserServer::on_http, this, nullptr);
        char* protocols[] = {protocol_.data(), nullptr};
        soup_server_add_websocket_handler(server_, "/ipc", nullptr, protocols, &BrowserServer::on_websocket, this,
                                          nullptr);
        GError* error = nullptr;
        if (!soup_server_listen_local(server_, static_cast<guint>(port), SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
            std::fprintf(stderr, "vexorin-ide: cannot listen on 127.0.0.1:%d: %s\n", port, error->message);
            g_error_free(error);
            return false;
        }
        // Only the loopback address; anything else would put the bridge on the network.
        GSList* uris = soup_server_get_uris(server_);
        bool loopback_only = uris != nullptr;
        for (GSList* u = uris; u; u = u->next) {
            auto* uri = static_cast<GUri*>(u->data);
            if (g_strcmp0(g_uri_get_host(uri), "127.0.0.1") != 0) loopback_only = false;
            port_ = g_uri_get_port(uri);
        }
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        if (!loopback_only) {
            std::fprintf(stderr, "vexorin-ide: refusing to serve on an address other than 127.0.0.1\n");
            return false;
        }
        const std::string p = std::to_string(port_);
        hosts_ = {"127.0.0.1:" + p, "localhost:" + p};
        origins_ = {"http://127.0.0.1:" + p, "http://localhost:" + p};
        std::printf("serving http://127.0.0.1:%d/#token=%s\n", port_, token_.c_str());
        std::fflush(stdout);
        return true;
    }

private:
    bool host_ok(SoupMessageHeaders* h) const {
        const char* host = soup_message_headers_get_one(h, "Host");
        return host && (hosts_[0] == host || hosts_[1] == host);
    }

    bool origin_ok(SoupMessageHeaders* h) const {
        const char* origin = soup_message_headers_get_one(h, "Origin");
        return !origin || origins_[0] == origin || origins_[1] == origin;  // no Origin: not a browser page
    }

    bool token_ok(SoupMessageHeaders* h) const {
        const char* offered = soup_message_headers_get_list(h, "Sec-WebSocket-Protocol");
        if (!offered) return false;
        bool found = false;
        std::string_view rest = offered;
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            found |= constant_time_equal(trim(rest.substr(0, comma)), protocol_);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        return found;
    }

    static void refuse(SoupServerMessage* msg, guint status, const char* text) {
        soup_server_message_set_status(msg, status, nullptr);
        soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_COPY, text, strlen(text));
    }

    // Runs once the headers are in; a status set here stops the request before any handler.
    static void on_early(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer self_) {
        auto* self = static_cast<BrowserServer*>(self_);
        SoupMessageHeaders* h = soup_server_message_get_request_headers(msg);
        if (!self->host_ok(h)) return refuse(msg, SOUP_STATUS_FORBIDDEN, "foreign Host\n");
        if (g_strcmp0(path, "/ipc") != 0) return;
        if (!self->origin_ok(h)) return refuse(msg, SOUP_STATUS_FORBIDDEN, "foreign Origin\n");
        if (!self->token_ok(h)) return refuse(msg, SOUP_STATUS_FORBIDDEN, "missing or wrong token\n");
    }

    static void on_http(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer) {
        const char* method = soup_server_message_get_method(msg);
        if (g_strcmp0(method, "GET") != 0 && g_strcmp0(method, "HEAD") != 0) {
            soup_message_headers_append(soup_server_message_get_response_headers(msg), "Allow", "GET, HEAD");
            return refuse(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, "method not allowed\n");
        }
        GUri* uri = soup_server_message_get_uri(msg);
        ServedAsset asset = serve_asset(g_uri_get_path(uri));
        soup_server_message_set_status(msg, static_cast<guint>(asset.status), nullptr);
        soup_server_message_set_response(msg, asset.content_type.c_str(), SOUP_MEMORY_COPY, asset.body.data(),
                                         asset.body.size());
    }

    static void on_websocket(SoupServer*, SoupServerMessage*, const char*, SoupWebsocketConnection* ws,
                             gpointer self_) {
        auto* self = static_cast<BrowserServer*>(self_);
        auto conn = std::make_shared<Connection>();
        conn->ws = SOUP_WEBSOCKET_CONNECTION(g_object_ref(ws));
        soup_websocket_connection_set_max_incoming_payload_size(ws, kMaxBufferedFrame);
        self->connections_.push_back(conn);
        auto* holder = new std::weak_ptr<Connection>(conn);
        g_signal_connect_data(
            ws, "message", G_CALLBACK(+[](SoupWebsocketConnection*, gint type, GBytes* message, gpointer data) {
                auto* w = static_cast<std::weak_ptr<Connection>*>(data);
                if (auto c = w->lock()) current_server->on_frame(c, type, message);
            }),
            holder, [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<Connection>*>(data); },
            GConnectFlags{});
        g_signal_connect(ws, "closed",
                         G_CALLBACK(+[](SoupWebsocketConnection* closed, gpointer) { current_server->forget(closed); }),
                         nullptr);
    }

    void forget(SoupWebsocketConnection* ws) {
        connections_.remove_if([&](const std::shared_ptr<Connection>& c) { return c->ws == ws; });
    }

    static void protocol_error(const std::shared_ptr<Connection>& c, const char* why) {
        if (c->open()) soup_websocket_connection_close(c->ws, SOUP_WEBSOCKET_CLOSE_PROTOCOL_ERROR, why);
    }

    void on_frame(const std::shared_ptr<Connection>& c, gint type, GBytes* message) {
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(message, &size));
        const std::string_view frame(data ? data : "", size);
        if (size > kMaxCallFrame) {
            const std::string why =
                "call frame of " + std::to_string(size) + " bytes, more than " + std::to_string(kMaxCallFrame);
            if (c->open()) soup_websocket_connection_close(c->ws, SOUP_WEBSOCKET_CLOSE_TOO_BIG, why.c_str());
            return;
        }

        std::string_view header = frame;
        std::optional<std::string_view> bytes;
        if (type == SOUP_WEBSOCKET_DATA_BINARY) {
            const auto nl = frame.find('\n');
            if (nl == std::string_view::npos) return protocol_error(c, "binary call without a header line");
            header = frame.substr(0, nl);
            bytes = frame.substr(nl + 1);
        }
        // Only the id and the name are read here; the arguments are parsed where the call runs, so a frame that
        // carries a whole file holds up neither the main loop nor the calls of other services.
        FrameEnvelope envelope = read_frame_envelope(header, kMaxCallNesting + 1);
        if (!envelope.id) return protocol_error(c, "a call is a JSON object with a numeric id");
        const std::string id = std::move(*envelope.id);
        auto send_reply = [weak = std::weak_ptr<Connection>(c), id](CommandReply r) {
            const std::string_view head = r.ok ? ",\"ok\":true,\"value\":" : ",\"ok\":false,\"error\":";
            // A text frame must be UTF-8, or the connection is dropped: bytes of a name that are not UTF-8 can only
            // stand inside a string, where U+FFFD takes their place.
            if (!is_valid_utf8(r.json)) r.json = utf8_lossy(r.json);
            std::string text = std::move(r.json);
            wrap_long_text(text, "{\"id\":" + id + std::string(head), "}");  // a long reply moves in place
            // Calls off the main loop answer from their own thread; frames are sent on the main loop only.
            run_on_main(nullptr, [weak, text = std::move(text)]() mutable {
                if (auto conn = weak.lock()) conn->send_text(std::move(text));
            });
        };
        if (!envelope.refusal.empty()) {
            send_reply(reply_error(envelope.refusal));
            return;
        }
        CommandCall cc;
        cc.name = std::move(envelope.cmd);
        if (bytes) cc.payload = BytesPayload{std::string(*bytes)};
        else cc.payload = std::string(envelope.args.value_or("{}"));
        cc.window = std::shared_ptr<vx::Window>(std::shared_ptr<vx::Window>{}, &headless_);
        cc.reply = std::move(send_reply);
        cc.listeners = &c->listeners;
        router_.handle(std::move(cc));
    }

    void deliver(const std::string& name, const std::string& payload) {
        std::string text = "{\"event\":";
        append_json_string(text, name);
        text += ",\"payload\":";
        text += payload;
        text += '}';
        if (!is_valid_utf8(text)) text = utf8_lossy(text);
        for (auto& c : connections_)
            if (c->listeners.wants(name)) c->send_text(text);
    }

public:
    static inline BrowserServer* current_server = nullptr;

private:
    MainLoopEventSink sink_;
    ThreadExecutor executor_;
    HeadlessHost headless_;
    App app_;
    Router router_;
    SoupServer* server_ = nullptr;
    std::string token_, protocol_;
    int port_ = 0;
    std::vector<std::string> hosts_, origins_;
    std::list<std::shared_ptr<Connection>> connections_;
};

gboolean quit_loop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_CONTINUE;
}

}  // namespace

int run_browser_mode(int port) {
    std::signal(SIGPIPE, SIG_IGN);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    int code = 0;
    {
        BrowserServer server;
        BrowserServer::current_server = &server;
        if (server.start(port)) {
            const guint term = g_unix_signal_add(SIGTERM, quit_loop, loop);
            const guint intr = g_unix_signal_add(SIGINT, quit_loop, loop);
            g_main_loop_run(loop);
            g_source_remove(term);
            g_source_remove(intr);
        } else {
            code = 101;
        }
        BrowserServer::current_server = nullptr;
    }
    g_main_loop_unref(loop);
    return code;
}

}  // namespace vx::host
