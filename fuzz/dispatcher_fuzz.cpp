// The dispatcher's decoding on any call: a command name (one of the table's or any bytes) with any
// payload, JSON text or raw bytes, from a window or not. A call it takes is answered exactly once, with
// JSON (a rejection is a JSON string); a call it does not take is not answered at all.
//
// The rows are the real table's names and argument lists; only `greet` and `set_zoom` run their own
// handlers (against a window that records nothing). Every other row answers what it decoded, so no
// input reaches the file system, Git or a terminal.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/command.h"
#include "lib/json_writer.h"

namespace {

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "dispatcher: %s\n", what.c_str());
    std::abort();
}

struct NullSink : vx::EventSink {
    void emit(std::string, std::string) override {}
};
struct InlineExecutor : vx::TaskExecutor {
    void spawn(std::function<void()> task) override { task(); }
    void enqueue(vx::RunsOn, std::function<void()> task) override { task(); }
};
struct QuietWindow : vx::Window {
    vx::Status set_zoom(double) override { return {}; }
    std::optional<std::string> pick_folder() override { return std::nullopt; }
};

// What a row decoded, as texts.
vx::CommandReply echo(const std::vector<vx::ArgSpec>& specs, vx::CallArgs& a) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        switch (specs[i].kind) {
            case vx::ArgKind::Text:
            case vx::ArgKind::BorrowedText: out.push_back(a.text(specs[i].key)); break;
            case vx::ArgKind::OptionalText: out.push_back(a.optional_text(specs[i].key).value_or("(none)")); break;
            case vx::ArgKind::Path:
            case vx::ArgKind::OptionalPath:
            case vx::ArgKind::RepoPath:
            case vx::ArgKind::OptionalRepoPath: {
                const vx::ArgKind kind = specs[i].kind;
                const bool required = kind == vx::ArgKind::Path || kind == vx::ArgKind::RepoPath;
                const std::string path = required ? a.text(specs[i].key) : a.optional_text(specs[i].key).value_or("");
                if (path.find('\0') != std::string::npos) fault("a path that holds a NUL byte reached a command");
                const bool absolute = kind == vx::ArgKind::Path || kind == vx::ArgKind::OptionalPath;
                if (absolute && (required || !path.empty()) && !path.starts_with('/'))
                    fault("a relative path reached a command");
                out.push_back(path);
                break;
            }
            case vx::ArgKind::F64: {
                char buf[64];
                auto r = std::to_chars(buf, buf + sizeof buf, a.f64(specs[i].key));
                out.emplace_back(buf, r.ptr);
                break;
            }
            case vx::ArgKind::U16: out.push_back(std::to_string(a.u16(specs[i].key))); break;
            case vx::ArgKind::OptionalU32:
                out.push_back(std::to_string(a.optional_u32(specs[i].key).value_or(0)));
                break;
            case vx::ArgKind::OptionalCount:
                out.push_back(std::to_string(a.optional_count(specs[i].key).value_or(0)));
                break;
            case vx::ArgKind::OptionalBool:
                out.push_back(a.optional_bool(specs[i].key).value_or(false) ? "true" : "false");
                break;
            default: out.push_back("(host)"); break;
        }
    }
    return vx::reply(out);
}

const std::vector<vx::CommandRow>& mirrorTable() {
    static const std::vector<vx::CommandRow> rows = [] {
        std::vector<vx::CommandRow> out;
        for (const vx::CommandRow& real : vx::command_table()) {
            vx::CommandRow row = real;
            // Nothing of the services runs (no file is touched, no command line started): each row echoes.
            if (real.name != "greet" && real.name != "set_zoom") {
                row.run = [specs = real.args](vx::CallArgs& a) { return echo(specs, a); };
                row.run_later = {};
            }
            out.push_back(std::move(row));
        }
        return out;
    }();
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // Byte 0: bit 0 a bytes payload, bit 1 a calling window, bit 2 a name from the input (up to the first
    // NUL) rather than the row that byte 1 numbers; the rest is the payload.
    const std::uint8_t flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto& table = mirrorTable();
    vx::CommandCall call;
    if (flags & 4) {
        const std::size_t nul = rest.find('\0');
        call.name = std::string(rest.substr(0, nul));
        rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    } else if (!rest.empty()) {
        call.name = std::string(table[static_cast<std::uint8_t>(rest[0]) % table.size()].name);
        rest.remove_prefix(1);
    }
    if (flags & 1) call.payload = vx::BytesPayload{std::string(rest)};
    else call.payload = std::string(rest);
    if (flags & 2) call.window = std::make_shared<QuietWindow>();
    int replies = 0;
    vx::CommandReply last;
    call.reply = [&](vx::CommandReply r) {
        ++replies;
        last = std::move(r);
    };

    NullSink sink;
    InlineExecutor executor;
    vx::App app{sink, executor, nullptr};
    const std::string name = call.name;
    const bool handled = vx::dispatch_call(app, table, std::move(call));
    bool known = false;
    for (const auto& row : table) known |= row.name == name;
    if (handled != known) fault("a call taken or refused against the table: " + name);
    if (!handled) {
        if (replies != 0) fault("a refused call that was answered");
        return 0;
    }
    if (replies != 1) fault(std::to_string(replies) + " replies to one call of " + name);
    if (!nlohmann::json::accept(last.json)) fault("a reply that is not JSON: " + last.json);
    if (!last.ok && !nlohmann::json::parse(last.json).is_string()) fault("a rejection that is not a text");
    return 0;
}
