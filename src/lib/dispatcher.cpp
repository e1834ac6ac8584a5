// The dispatcher of every command table: name match, argument decoding in declaration order, the call, the reply.
#include <algorithm>
#include <atomic>
#include <limits>

#include "lib/call_json.h"
#include "lib/command.h"

namespace vx {

namespace {

using json = nlohmann::json;

// The closing words of a type or value error. The default covers RawJson and the host-supplied
// kinds, which never reach such an error: RawJson takes a value of any type, and the others read
// no member.
std::string_view expected_part(ArgKind kind) {
    switch (kind) {
        case ArgKind::Text:
        case ArgKind::OptionalText:
        case ArgKind::Path:
        case ArgKind::OptionalPath:
        case ArgKind::RepoPath:
        case ArgKind::OptionalRepoPath: return "a string";
        case ArgKind::BorrowedText: return "a borrowed string";
        case ArgKind::F64: return "f64";
        case ArgKind::U16: return "u16";
        case ArgKind::U32:
        case ArgKind::OptionalU32: return "u32";
        case ArgKind::OptionalCount: return "usize";
        case ArgKind::OptionalBool: return "a boolean";
        default: return "";
    }
}

// How a found JSON value is named in a type or value error.
std::string found_part(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
        case json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
        case json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
        case json::value_t::number_float: {
            std::string text = "floating point `";
            append_json_float(text, v.get<double>());
            return text + "`";
        }
        case json::value_t::string: {
            std::string text = "string ";
            // Written as a JSON string, quotes and escapes included, so a NUL or line break in the
            // page's text shows as an escape in the message.
            append_json_string(text, v.get_ref<const std::string&>());
            return text;
        }
        case json::value_t::array: return "sequence";
        default: return "map";
    }
}

// The part of an argument error after the colon; argument_error_text puts the key and command in
// front.
struct ArgFailure {
    std::string cause;
};

// How argument errors name a command: a host command by its part after "plugin:SERVICE|".
std::string_view name_in_texts(std::string_view name) {
    if (!name.starts_with("plugin:")) return name;
    const std::size_t bar = name.find('|');
    return bar == std::string_view::npos ? name.substr(7) : name.substr(bar + 1);
}

// For 70000 sent as "cols" the whole text reads: invalid args `cols` for command
// `resize_terminal`: invalid value: integer `70000`, expected u16.
std::string argument_error_text(std::string_view command, std::string_view key, std::string_view cause) {
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += command;
    text += "`: ";
    text += cause;
    return text;
}

// For a value of the wrong JSON type; value_error is for the right type outside its range.
ArgFailure type_error(const json& v, ArgKind kind) {
    return {"invalid type: " + found_part(v) + ", expected " + std::string(expected_part(kind))};
}
ArgFailure value_error(const json& v, ArgKind kind) {
    return {"invalid value: " + found_part(v) + ", expected " + std::string(expected_part(kind))};
}

// An integer kind: accepts integers only (5.0 and 1e2 are floats), then checks the range.
std::variant<std::uint64_t, ArgFailure> unsigned_in_range(const json& v, ArgKind kind, std::uint64_t max) {
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        // The limit itself is accepted: for U16, 65535 passes and 65536 fails.
        if (n > max) return value_error(v, kind);
        return n;
    }
    if (v.is_number_integer()) {
        // Only negative values arrive here; non-negative integers parse as unsigned.
        const auto n = v.get<std::int64_t>();
        if (n < 0) return value_error(v, kind);
        if (static_cast<std::uint64_t>(n) > max) return value_error(v, kind);
        return static_cast<std::uint64_t>(n);
    }
    return type_error(v, kind);
}

// Finds and converts one argument, or says why it can't. `payload` is null when no JSON was
// parsed. The alternative chosen in the returned Value must be the one that belongs to the
// argument's kind, as the accessors of CallArgs look for it by kind.
std::variant<CallArgs::Value, ArgFailure> decode_payload_arg(std::string_view command, const ArgSpec& arg,
                                                             const std::variant<std::string, BytesPayload>& raw,
                                                             const json* payload) {
    if (std::holds_alternative<BytesPayload>(raw)) {
        return ArgFailure{"command " + std::string(command) + " expected a value for key " + std::string(arg.key) +
                          " but the IPC call used a bytes payload"};
    }
    const json* member = nullptr;
    // A payload that is valid JSON but no object, such as [1], has no members: optional arguments
    // come out empty and required ones are reported as missing.
    if (payload && payload->is_object()) {
        auto it = payload->find(arg.key);
        if (it != payload->end()) member = &*it;
    }
    // Taken before the null and type checks, since any value is allowed. The member is written out
    // again in compact form, so its original spacing is lost, and an absent member can't be told
    // from an explicit null.
    if (arg.kind == ArgKind::RawJson) return CallArgs::Value{member ? member->dump() : std::string("null")};
    const bool optional = arg.kind == ArgKind::OptionalText || arg.kind == ArgKind::OptionalPath ||
                          arg.kind == ArgKind::OptionalRepoPath || arg.kind == ArgKind::OptionalU32 ||
                          arg.kind == ArgKind::OptionalCount || arg.kind == ArgKind::OptionalBool;
    // Null stands for absence only in optional kinds. A required text sent as null goes on to the
    // type check and fails with "invalid type: null, expected a string".
    if (!member || (optional && member->is_null())) {
        if (!optional)
            return ArgFailure{"command " + std::string(command) + " missing required key " + std::string(arg.key)};
        // An empty value still needs the right type inside the variant. Only optional kinds get
        // here, so the default is OptionalBool; a new optional kind needs a case of its own.
        switch (arg.kind) {
            case ArgKind::OptionalText:
            case ArgKind::OptionalPath:
            case ArgKind::OptionalRepoPath: return CallArgs::Value{std::optional<std::string>{}};
            case ArgKind::OptionalU32: return CallArgs::Value{std::optional<std::uint32_t>{}};
            case ArgKind::OptionalCount: return CallArgs::Value{std::optional<std::uint64_t>{}};
            default: return CallArgs::Value{std::optional<bool>{}};
        }
    }
    const json& v = *member;
    switch (arg.kind) {
        case ArgKind::Text:
        case ArgKind::BorrowedText:
            if (!v.is_string()) return type_error(v, arg.kind);
            return CallArgs::Value{v.get<std::string>()};
        case ArgKind::OptionalText:
            if (!v.is_string()) return type_error(v, arg.kind);
            return CallArgs::Value{std::optional<std::string>{v.get<std::string>()}};
        case ArgKind::Path:
        case ArgKind::OptionalPath:
        case ArgKind::RepoPath:
        case ArgKind::OptionalRepoPath: {
            if (!v.is_string()) return type_error(v, arg.kind);
            const auto& text = v.get_ref<const std::string&>();
            // Every system call would take the path only up to its first NUL: "x.txt\0.vx" would write x.txt.
            if (text.find('\0') != std::string::npos)
                return ArgFailure{"invalid value: " + found_part(v) + ", expected a path without NUL bytes"};
            // A relative path would be taken against the process's working folder, wherever that is.
            const bool absolute_kind = arg.kind == ArgKind::Path || arg.kind == ArgKind::OptionalPath;
            if (absolute_kind && !text.starts_with('/'))
                return ArgFailure{"invalid value: " + found_part(v) + ", expected an absolute path"};
            if (arg.kind == ArgKind::Path || arg.kind == ArgKind::RepoPath) return CallArgs::Value{text};
            return CallArgs::Value{std::optional<std::string>{text}};
        }
        case ArgKind::F64:
            if (!v.is_number()) return type_error(v, arg.kind);
            // Whole numbers are accepted too, so a scale factor of 2 arrives as 2.0.
            return CallArgs::Value{v.get<double>()};
        case ArgKind::OptionalBool:
            if (!v.is_boolean()) return type_error(v, arg.kind);
            return CallArgs::Value{std::optional<bool>{v.get<bool>()}};
        case ArgKind::U16: {
            auto r = unsigned_in_range(v, arg.kind, std::numeric_limits<std::uint16_t>::max());
            if (auto* f = std::get_if<ArgFailure>(&r)) return *f;
            // The range check above makes this cast lossless.
            return CallArgs::Value{static_cast<std::uint16_t>(std::get<std::uint64_t>(r))};
        }
        case ArgKind::U32: {
            auto r = unsigned_in_range(v, arg.kind, std::numeric_limits<std::uint32_t>::max());
            if (auto* f = std::get_if<ArgFailure>(&r)) return *f;
            return CallArgs::Value{static_cast<std::uint32_t>(std::get<std::uint64_t>(r))};
        }
        case ArgKind::OptionalU32: {
            auto r = unsigned_in_range(v, arg.kind, std::numeric_limits<std::uint32_t>::max());
            if (auto* f = std::get_if<ArgFailure>(&r)) return *f;
            return CallArgs::Value{
                std::optional<std::uint32_t>{static_cast<std::uint32_t>(std::get<std::uint64_t>(r))}};
        }
        case ArgKind::OptionalCount: {
            // With the full 64-bit range as the limit, only the sign and the type can fail here. A
            // larger whole number parses as a float and becomes a type error.
            auto r = unsigned_in_range(v, arg.kind, std::numeric_limits<std::uint64_t>::max());
            if (auto* f = std::get_if<ArgFailure>(&r)) return *f;
            return CallArgs::Value{std::optional<std::uint64_t>{std::get<std::uint64_t>(r)}};
        }
        default: return CallArgs::Value{};
    }
}

// Answers the call it was made for exactly once: later answers are dropped.
class OnceReply {
public:
    explicit OnceReply(Reply reply) : reply_(std::move(reply)) {}
    void operator()(CommandReply r) {
        // The exchange sets the flag and returns its old value in one step, so of two threads
        // answering together just one sees false and calls on. The flag is set before the reply
        // runs, so a late exception can't bring a second answer.
        if (!answered_.exchange(true)) reply_(std::move(r));
    }

private:
    Reply reply_;
    std::atomic<bool> answered_ = false;
};

// Decodes every argument of `row` and runs it; answers through `call.reply`.
void decode_and_run(App& app, const CommandRow& row, CommandCall& call) {
    // The short name is for error texts only; CallArgs below gets the full one.
    const std::string_view name = name_in_texts(row.name);
    json payload;
    bool parsed = false;
    // Parsed only for a row that reads a payload member: other rows ignore the payload, whatever it holds.
    const bool reads_payload = std::any_of(row.args.begin(), row.args.end(), [](const ArgSpec& a) {
        return a.kind != ArgKind::CallingWindow && a.kind != ArgKind::AppHandle && a.kind != ArgKind::TerminalRegistry;
    });
    // A bytes payload skips this and is refused later, by the first argument that needs a member.
    if (const auto* text = std::get_if<std::string>(&call.payload); text && reads_payload) {
        ParsedCallJson read = parse_call_json(*text);
        if (read.too_deep) {
            call.reply(reply_error(too_deep_call_text()));
            return;
        }
        if (!read.not_json.empty()) {
            call.reply(reply_error(not_json_call_text(read.not_json)));
            return;
        }
        payload = std::move(read.value);
        parsed = !payload.is_discarded();
    }
    // Holds one entry for each argument, in the row's order. Host-supplied kinds add an empty
    // entry to keep the positions in step.
    std::vector<CallArgs::Value> values;
    values.reserve(row.args.size());
    for (const ArgSpec& arg : row.args) {
        switch (arg.kind) {
            case ArgKind::CallingWindow:
                if (!call.window) {
                    call.reply(reply_error("the calling webview is not the main webview of a window"));
                    return;
                }
                values.emplace_back();
                continue;
            case ArgKind::AppHandle:
            case ArgKind::TerminalRegistry: values.emplace_back(); continue;
            default: break;
        }
        auto decoded = decode_payload_arg(name, arg, call.payload, parsed ? &payload : nullptr);
        if (auto* failure = std::get_if<ArgFailure>(&decoded)) {
            // The first failure ends the call, so the command never runs with part of its
            // arguments.
            call.reply(reply_error(argument_error_text(name, arg.key, failure->cause)));
            return;
        }
        values.push_back(std::move(std::get<CallArgs::Value>(decoded)));
    }
    // Borrows the row's name and argument list, and lives only until this function returns. A
    // handler that answers later must copy what it needs.
    CallArgs args(app, call.window, call.listeners, row.name, row.args, std::move(values));
    // The reply is owed exactly once, whatever the command does; no exception leaves a command.
    if (row.run_later) {
        // Shared because both the command and the catch blocks below may answer: a command can
        // hand its reply to another thread and then throw.
        auto once = std::make_shared<OnceReply>(std::move(call.reply));
        try {
            row.run_later(args, [once](CommandReply r) { (*once)(std::move(r)); });
        } catch (const std::exception& e) {
            (*once)(reply_error(e.what()));
        } catch (...) {
            (*once)(reply_error("unknown error"));
        }
        return;
    }
    CommandReply answer;
    try {
        answer = row.run(args);
    } catch (const std::exception& e) {
        answer = reply_error(e.what());
    } catch (...) {
        answer = reply_error("unknown error");
    }
    // Kept outside the try, so an exception thrown by the reply itself is not turned into a second
    // answer.
    call.reply(std::move(answer));
}

}  // namespace

// The text is escaped into a JSON string, so a rejection is valid JSON just as a value is.
CommandReply reply_error(std::string_view text) {
    std::string json_text;
    append_json_string(json_text, text);
    return CommandReply{false, std::move(json_text)};
}

bool command_dispatcher(App& app, CommandCall call) { return dispatch_call(app, command_table(), std::move(call)); }

// Picks the row by exact name, then sends decoding and running together to the place the row asks
// for. Argument errors are therefore answered from that thread too.
bool dispatch_call(App& app, const std::vector<CommandRow>& table, CommandCall call) {
    const CommandRow* row = nullptr;
    for (const auto& r : table) {
        if (r.name == call.name) {
            row = &r;
            break;
        }
    }
    if (!row) return false;
    // The call moves into the closure, which keeps its window and reply alive while it waits.
    // `app` and the row are only referred to, so both must outlive queued work. It is mutable
    // because the reply may be moved out of the call.
    auto run = [&app, row, call = std::move(call)]() mutable { decode_and_run(app, *row, call); };
    switch (row->runs_on) {
        case RunsOn::MainLoop: run(); break;
        case RunsOn::Task: app.executor.spawn(std::move(run)); break;
        // All remaining values name a service's queue, so a new queue needs no case here.
        default: app.executor.enqueue(row->runs_on, std::move(run)); break;
    }
    // True says only that the command exists. It may have been rejected, or may not have started
    // yet.
    return true;
}

}  // namespace vx
