// Command calls and their dispatch: the transport-neutral shape every transport (window bridge,
// loopback WebSocket, tests) hands on, and the tables of commands that one dispatcher decodes and runs: the
// services' commands (`command_table`) and the host's own "plugin:" commands (a table the host builds).
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "lib/app.h"
#include "lib/json_writer.h"
#include "lib/result.h"

namespace vx {

// ok: `json` is the reply value as the writer made it. !ok: `json` is the rejection text as a JSON string.
struct CommandReply {
    bool ok = false;
    std::string json;
};

struct BytesPayload {
    std::string bytes;
};

// The events one page has subscribed to through "plugin:event|listen". Browser mode keeps one per WebSocket
// connection and delivers an event only when `wants` it; the window hands every event to its page's bridge.
class Listeners {
public:
    std::uint32_t add(std::string event);
    void remove(std::uint32_t id);
    bool wants(std::string_view event) const;

private:
    std::map<std::uint32_t, std::string> by_id_;
    std::uint32_t next_id_ = 1;
};

// One-shot: answers a call exactly once, possibly from another thread.
using Reply = std::function<void(CommandReply)>;

struct CommandCall {
    std::string name;
    // The JSON text the page sent (normally an object), or raw bytes.
    std::variant<std::string, BytesPayload> payload;
    // The window holding the calling web view; null when the caller is not a window's main web view.
    std::shared_ptr<Window> window;
    // One-shot: called exactly once, possibly from another thread (pick_folder, dialogs).
    Reply reply;
    // The calling page's subscriptions; null when the transport delivers every event.
    Listeners* listeners = nullptr;
};

// Returns false, without answering, when no command has that name; the host then rejects the call
// with "Command " + name + " not found".
bool command_dispatcher(App& app, CommandCall call);

struct CommandRow;
// The same over any table (tests drive the decoding through rows of their own).
bool dispatch_call(App& app, const std::vector<CommandRow>& table, CommandCall call);

// ---- the command table ----------------------------------------------------------------------------

enum class ArgKind {
    Text,
    BorrowedText,  // like Text; its expected-part reads "a borrowed string" (greet)
    OptionalText,
    // Like Text; refused unless absolute (a relative path would be taken against the process's working folder), and
    // when it holds a NUL byte (the system would cut it there).
    Path,
    OptionalPath,  // like OptionalText, refused in the same cases
    // A path inside a repository, relative to its working folder; refused when it holds a NUL byte.
    RepoPath,
    OptionalRepoPath,
    F64,
    U16,
    U32,
    OptionalU32,
    OptionalCount,
    OptionalBool,
    RawJson,  // the member's JSON text as sent; "null" when absent
    CallingWindow,
    AppHandle,
    TerminalRegistry,
};

struct ArgSpec {
    std::string_view key;
    ArgKind kind;
};

// The host-supplied kinds take no payload member; each has one fixed key.
constexpr ArgSpec calling_window() { return {"window", ArgKind::CallingWindow}; }
constexpr ArgSpec app_handle() { return {"app", ArgKind::AppHandle}; }
constexpr ArgSpec terminal_registry() { return {"state", ArgKind::TerminalRegistry}; }

constexpr ArgSpec text(std::string_view key) { return {key, ArgKind::Text}; }
constexpr ArgSpec optional_text(std::string_view key) { return {key, ArgKind::OptionalText}; }
constexpr ArgSpec path(std::string_view key) { return {key, ArgKind::Path}; }
constexpr ArgSpec optional_path(std::string_view key) { return {key, ArgKind::OptionalPath}; }
constexpr ArgSpec repo_path(std::string_view key) { return {key, ArgKind::RepoPath}; }
constexpr ArgSpec optional_repo_path(std::string_view key) { return {key, ArgKind::OptionalRepoPath}; }
constexpr ArgSpec u32(std::string_view key) { return {key, ArgKind::U32}; }
constexpr ArgSpec raw_json(std::string_view key) { return {key, ArgKind::RawJson}; }
constexpr ArgSpec borrowed_text(std::string_view key) { return {key, ArgKind::BorrowedText}; }
constexpr ArgSpec f64(std::string_view key) { return {key, ArgKind::F64}; }
constexpr ArgSpec u16(std::string_view key) { return {key, ArgKind::U16}; }
constexpr ArgSpec optional_u32(std::string_view key) { return {key, ArgKind::OptionalU32}; }
constexpr ArgSpec optional_count(std::string_view key) { return {key, ArgKind::OptionalCount}; }
constexpr ArgSpec optional_bool(std::string_view key) { return {key, ArgKind::OptionalBool}; }

// The decoded arguments of one call, read by their keys: `a.text("cwd")`. A read names a key the row declares
// with an argument kind of that accessor; anything else is a fault of the row, which the call answers as an
// internal error (the row's own declarations were checked when its table was built).
class CallArgs {
public:
    using Value =
        std::variant<std::monostate, std::string, std::optional<std::string>, double, std::uint16_t, std::uint32_t,
                     std::optional<std::uint32_t>, std::optional<std::uint64_t>, std::optional<bool>>;

    CallArgs(App& app, std::shared_ptr<Window> window, Listeners* listeners, std::string_view command,
             const std::vector<ArgSpec>& specs, std::vector<Value> values)
        : app_(app), window_(std::move(window)), listeners_(listeners), command_(command), specs_(specs),
          values_(std::move(values)) {}

    // Text, BorrowedText and the path arguments; RawJson ones through raw_json.
    const std::string& text(std::string_view key) const;
    // OptionalText and the optional path arguments.
    const std::optional<std::string>& optional_text(std::string_view key) const;
    double f64(std::string_view key) const;
    std::uint16_t u16(std::string_view key) const;
    std::uint32_t u32(std::string_view key) const;
    std::optional<std::uint32_t> optional_u32(std::string_view key) const;
    std::optional<std::uint64_t> optional_count(std::string_view key) const;
    std::optional<bool> optional_bool(std::string_view key) const;
    const std::string& raw_json(std::string_view key) const;

    App& app() const { return app_; }
    // Only for a row that declares the calling window (the dispatcher has checked there is one).
    Window& window() const;
    // Only for a row that declares the terminal registry.
    TerminalManager& terminals() const;
    const std::shared_ptr<TerminalManager>& terminals_handle() const;
    // Null when the transport delivers every event.
    Listeners* listeners() const { return listeners_; }

private:
    const Value& value(std::string_view key, std::initializer_list<ArgKind> kinds) const;
    void require(ArgKind kind) const;

    App& app_;
    std::shared_ptr<Window> window_;
    Listeners* listeners_;
    std::string_view command_;
    const std::vector<ArgSpec>& specs_;
    std::vector<Value> values_;
};

using CommandHandler = std::function<CommandReply(CallArgs&)>;
// For a command that answers later (a dialog): it hands `reply` on, and whoever holds it answers once.
using LaterHandler = std::function<void(CallArgs&, Reply reply)>;

struct CommandRow {
    std::string_view name;
    std::vector<ArgSpec> args;
    CommandHandler run;
    // Where the call is decoded and run. Off the main loop the reply is handed back from that thread.
    RunsOn runs_on = RunsOn::MainLoop;
    LaterHandler run_later = {};  // set instead of `run` by rows made with answers_later
};

inline CommandRow answers_later(std::string_view name, std::vector<ArgSpec> args, LaterHandler run,
                                RunsOn runs_on = RunsOn::MainLoop) {
    return CommandRow{name, std::move(args), nullptr, runs_on, std::move(run)};
}

// All 60 rows, in the order of the table; names are unique.
const std::vector<CommandRow>& command_table();

// Checks a table's rows once, as it is built: unique names, unique keys within a row, the host-supplied kinds
// under their fixed keys, exactly one handler. Throws
// std::logic_error naming the first fault; returns the rows otherwise.
std::vector<CommandRow> checked_rows(std::vector<CommandRow> rows);

// Reply helpers: a value, nothing, or an error text.
CommandReply reply_error(std::string_view text);
inline CommandReply reply(const Status& s) { return s.ok() ? CommandReply{true, "null"} : reply_error(s.error()); }
// A value the writer cannot finish (it ran out of memory) is rejected with "JSON error: " + the reason.
template <class T>
CommandReply reply(const T& v) {
    try {
        return CommandReply{true, write_json_compact(v)};
    } catch (const std::exception& e) {
        return reply_error(std::string("JSON error: ") + e.what());
    }
}
template <class T>
CommandReply reply(const Result<T>& r) {
    return r.ok() ? reply(r.value()) : reply_error(r.error());
}
// A value that is already JSON (a long log) becomes the reply as it is: its text is moved, not copied.
template <class T>
requires std::is_base_of_v<JsonText, T> CommandReply reply(Result<T>&& r) {
    if (!r.ok()) return reply_error(r.error());
    return CommandReply{true, std::move(std::move(r).value().text)};
}
inline CommandReply reply_nothing() { return CommandReply{true, "null"}; }

}  // namespace vx
