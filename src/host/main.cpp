// build/vexorin-ide: the IDE's window, or with --serve the same page and bridge for a browser.
// --automation lets a WebDriver (WebKitWebDriver) drive the window; --report-startup prints the page's
// start-up marks for the start-up benchmark.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "host/browser_mode.h"
#include "host/startup.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: vexorin-ide [--serve [--port N]] [--automation] [--report-startup]\n");
    return 2;
}

bool parse_port(std::string_view text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 65535) return false;
    port = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool serve = false;
    int port = 0;
    vx::host::WindowRunOptions window;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--serve") {
            serve = true;
        } else if (arg == "--port" && i + 1 < argc) {
            if (!parse_port(argv[++i], port)) return usage();
        } else if (arg.starts_with("--port=")) {
            if (!parse_port(arg.substr(7), port)) return usage();
        } else if (arg == "--automation") {
            window.automation = true;
        } else if (arg == "--report-startup") {
            window.report_startup = true;
        } else {
            return usage();
        }
    }
    if (serve) return vx::host::run_browser_mode(port);
    return vx::host::run_window(std::move(window));
}
