// The window as the tests drive it: the real start-up, window, bridge and router, with the page served
// from a folder given on the command line and a few test-only calls. Never installed; the product
// executable has none of this.
//
//   vexorin-window-harness --dist DIR
//
// Test calls (through the real bridge):
//   vexorin-test:report {"line": TEXT}                  prints "REPORT " + TEXT on standard output
//   vexorin-test:emit_from_thread {"event": E, "count": N}  emits N events {"seq": i} from a worker thread
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/startup.h"

namespace {

using json = nlohmann::json;

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool test_call(vx::CommandCall& call, vx::App& app) {
    constexpr std::string_view prefix = "vexorin-test:";
    if (!call.name.starts_with(prefix)) return false;
    std::string_view name = std::string_view(call.name).substr(prefix.size());
    json args = json::object();
    if (const auto* text = std::get_if<std::string>(&call.payload)) args = json::parse(*text, nullptr, false);
    if (!args.is_object()) args = json::object();
    if (name == "report") {
        std::string line = args.value("line", std::string());
        std::printf("REPORT %s\n", line.c_str());
        std::fflush(stdout);
        call.reply(vx::reply_nothing());
    } else if (name == "emit_from_thread") {
        std::string event = args.value("event", std::string("test-event"));
        int count = args.value("count", 1);
        vx::EventSink& sink = app.events;
        std::thread([&sink, event, count] {
            for (int i = 0; i < count; ++i) sink.emit(event, json{{"seq", i}}.dump());
        }).detach();
        call.reply(vx::reply_nothing());
    } else {
        call.reply(vx::reply_error("unknown test call " + call.name));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dist;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--dist") == 0) dist = argv[i + 1];
    if (dist.empty()) {
        std::fprintf(stderr, "usage: vexorin-window-harness --dist DIR\n");
        return 2;
    }
    vx::host::WindowRunOptions options;
    options.assets = [dist](std::string_view request) {
        return vx::host::serve_from(request,
                                    [&dist](std::string_view key) { return read_file(dist + std::string(key)); });
    };
    options.extra = test_call;
    return vx::host::run_window(std::move(options));
}
