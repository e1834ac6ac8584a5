// Reading a call's decoded arguments by key, and the checks a command table's rows pass once, as it is built.
#include <set>
#include <stdexcept>

#include "lib/command.h"

namespace vx {

namespace {

// Looks an argument up by walking the row's specs and taking the value at the same index, so
// `specs_` and `values_` must run in parallel. The typed readers pass `value` the kinds they
// accept and unwrap the variant it returns; the host accessors take no key and ask `require`
// whether the row declares their kind. A handler that disagrees with its row ends in
// std::logic_error, worded with the names given here. `checked_rows` refuses duplicate keys within
// a row, which is what lets the lookup stop at the first match.
std::string_view kind_name(ArgKind kind) {
    switch (kind) {
        case ArgKind::Text: return "text";
        case ArgKind::BorrowedText: return "borrowed text";
        case ArgKind::OptionalText: return "optional text";
        case ArgKind::Path: return "path";
        case ArgKind::OptionalPath: return "optional path";
        case ArgKind::RepoPath: return "repository path";
        case ArgKind::OptionalRepoPath: return "optional repository path";
        case ArgKind::F64: return "f64";
        case ArgKind::U16: return "u16";
        case ArgKind::U32: return "u32";
        case ArgKind::OptionalU32: return "optional u32";
        case ArgKind::OptionalCount: return "optional count";
        case ArgKind::OptionalBool: return "optional boolean";
        case ArgKind::RawJson: return "raw JSON";
        case ArgKind::CallingWindow: return "calling window";
        case ArgKind::AppHandle: return "application handle";
        case ArgKind::TerminalRegistry: return "terminal registry";
    }
    return "?";
}

// The fixed key of a host-supplied kind; empty for a payload kind, whose key the row chooses.
std::string_view host_key(ArgKind kind) {
    // A new host-supplied kind needs a case here; under `default` it would pass for a payload kind
    // and `checked_rows` would accept nearly any key for it.
    switch (kind) {
        case ArgKind::CallingWindow: return calling_window().key;
        case ArgKind::AppHandle: return app_handle().key;
        case ArgKind::TerminalRegistry: return terminal_registry().key;
        default: return {};
    }
}

}  // namespace

// Returns a reference into `values_`, not a copy, so it must not outlive that storage.
const CallArgs::Value& CallArgs::value(std::string_view key, std::initializer_list<ArgKind> kinds) const {
    for (std::size_t i = 0; i < specs_.size(); ++i) {
        if (specs_[i].key != key) continue;
        for (ArgKind k : kinds)
            if (specs_[i].kind == k) return values_[i];
        // The key exists but under a kind the reader does not accept: `text("n")` on a U32 row
        // throws "in another form than its u32 declaration".
        throw std::logic_error("command `" + std::string(command_) + "` reads `" + std::string(key) +
                               "` in another form than its " + std::string(kind_name(specs_[i].kind)) + " declaration");
    }
    throw std::logic_error("command `" + std::string(command_) + "` reads `" + std::string(key) +
                           "`, which its row does not declare");
}

void CallArgs::require(ArgKind kind) const {
    for (const ArgSpec& s : specs_)
        if (s.kind == kind) return;
    throw std::logic_error("command `" + std::string(command_) + "` uses the " + std::string(kind_name(kind)) +
                           ", which its row does not declare");
}

// These four kinds share the std::string alternative. RawJson is stored as a string too but left
// out, so reading it as plain text throws.
const std::string& CallArgs::text(std::string_view key) const {
    return std::get<std::string>(value(key, {ArgKind::Text, ArgKind::BorrowedText, ArgKind::Path, ArgKind::RepoPath}));
}
const std::optional<std::string>& CallArgs::optional_text(std::string_view key) const {
    return std::get<std::optional<std::string>>(
        value(key, {ArgKind::OptionalText, ArgKind::OptionalPath, ArgKind::OptionalRepoPath}));
}
double CallArgs::f64(std::string_view key) const { return std::get<double>(value(key, {ArgKind::F64})); }
std::uint16_t CallArgs::u16(std::string_view key) const { return std::get<std::uint16_t>(value(key, {ArgKind::U16})); }
std::uint32_t CallArgs::u32(std::string_view key) const { return std::get<std::uint32_t>(value(key, {ArgKind::U32})); }
std::optional<std::uint32_t> CallArgs::optional_u32(std::string_view key) const {
    return std::get<std::optional<std::uint32_t>>(value(key, {ArgKind::OptionalU32}));
}
// Kinds are matched exactly, never widened: an OptionalU32 argument throws here although its
// number would fit.
std::optional<std::uint64_t> CallArgs::optional_count(std::string_view key) const {
    return std::get<std::optional<std::uint64_t>>(value(key, {ArgKind::OptionalCount}));
}
std::optional<bool> CallArgs::optional_bool(std::string_view key) const {
    return std::get<std::optional<bool>>(value(key, {ArgKind::OptionalBool}));
}
const std::string& CallArgs::raw_json(std::string_view key) const {
    return std::get<std::string>(value(key, {ArgKind::RawJson}));
}

// The check covers the row's declaration only; `window_` must already point to a window.
Window& CallArgs::window() const {
    require(ArgKind::CallingWindow);
    return *window_;
}
TerminalManager& CallArgs::terminals() const {
    require(ArgKind::TerminalRegistry);
    return *app_.terminals;
}
// Hands out the shared pointer by reference; work that outlasts the call must copy it to keep the
// manager alive.
const std::shared_ptr<TerminalManager>& CallArgs::terminals_handle() const {
    require(ArgKind::TerminalRegistry);
    return app_.terminals;
}

std::vector<CommandRow> checked_rows(std::vector<CommandRow> rows) {
    // The views refer to the rows' own names, so `rows` must not change while the loop runs.
    std::set<std::string_view> names;
    for (const CommandRow& row : rows) {
        const std::string where = "command row `" + std::string(row.name) + "`";
        if (row.name.empty()) throw std::logic_error("a command row without a name");
        if (!names.insert(row.name).second) throw std::logic_error(where + " is declared twice");
        // Equal truth values mean both handlers are set or neither is; only one of each passes.
        if (static_cast<bool>(row.run) == static_cast<bool>(row.run_later))
            throw std::logic_error(where + " needs exactly one handler");
        // Fresh for each row: two commands may use the same key, one command may not.
        std::set<std::string_view> keys;
        for (const ArgSpec& arg : row.args) {
            if (arg.key.empty()) throw std::logic_error(where + " has an argument without a key");
            if (!keys.insert(arg.key).second)
                throw std::logic_error(where + " declares `" + std::string(arg.key) + "` twice");
            const std::string_view fixed = host_key(arg.kind);
            // With keys unique, a fixed key also limits each host-supplied kind to one argument
            // per row.
            if (!fixed.empty() && arg.key != fixed)
                throw std::logic_error(where + " declares the " + std::string(kind_name(arg.kind)) + " as `" +
                                       std::string(arg.key) + "` instead of `" + std::string(fixed) + "`");
            // The reverse rule: a Text argument named "window" has no fixed key, so it throws
            // here. The three literals must stay in step with the keys `host_key` returns.
            if (fixed.empty() && (arg.key == "window" || arg.key == "app" || arg.key == "state"))
                throw std::logic_error(where + " reads the payload member `" + std::string(arg.key) +
                                       "`, a key the host supplies");
        }
    }
    return rows;
}

}  // namespace vx
