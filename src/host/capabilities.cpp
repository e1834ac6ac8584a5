/*
 * Decides which host-service commands and which URLs the page may use, from tables built into the
 * program. The grant table is flattened once, on first use, into a sorted list of full names. Both
 * the command check and the public listing read that list, so they cannot disagree. Window labels
 * and URLs go through one wildcard matcher. The refusal texts are built separately, and the checks
 * themselves only answer true or false.
 */
#include "host/capabilities.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace vx::host {

namespace {

struct ServiceGrant {
    std::string_view service;
    std::vector<std::string_view> commands;
};

// The granted commands by service. Each grant is for the application's own page in windows matching
// kWindowPattern; none has a scope of its own (the opener's service-wide scope is below).
const std::vector<ServiceGrant>& grants() {
    static const std::vector<ServiceGrant> table = {
        {"app",
         {"name", "version", "identifier", "bundle_type", "host_version", "register_listener", "remove_listener"}},
        {"event", {"listen", "unlisten", "emit", "emit_to"}},
        {"window",
         {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
          "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
          "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title", "current_monitor",
          "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position", "theme", "is_always_on_top",
          "internal_toggle_maximize",
          // granted one by one, beyond the default set
          "start_dragging", "minimize", "maximize", "unmaximize", "toggle_maximize", "close", "destroy",
          // the page's answers to close requests (see CloseGuard)
          "guard_close", "hold_close"}},
        {"webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
        {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
        {"menu",
         {"new",
          "append",
          "prepend",
          "insert",
          "remove",
          "remove_at",
          "items",
          "get",
          "popup",
          "create_default",
          "set_as_app_menu",
          "set_as_window_menu",
          "text",
          "set_text",
          "is_enabled",
          "set_enabled",
          "set_accelerator",
          "set_as_windows_menu_for_nsapp",
          "set_as_help_menu_for_nsapp",
          "is_checked",
          "set_checked",
          "set_icon"}},
        {"path",
         {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"}},
        {"resources", {"close"}},
        {"tray",
         {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
          "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click"}},
        {"dialog", {"ask", "confirm", "message", "open", "save"}},
        {"opener", {"open_url", "reveal_item_in_dir"}},
    };
    return table;
}

constexpr std::string_view kWindowPattern = "main";

// The views point into the strings of `names`, so `names` must not change once the views are
// filled. Short strings can keep their characters inside the string object, so even reordering
// them would leave views on the wrong text.
struct Resolved {
    std::vector<std::string> names;       // owns the texts
    std::vector<std::string_view> views;  // sorted by byte order
};

const Resolved& resolved() {
    static const Resolved r = [] {
        Resolved out;
        // Service "app" with command "name" becomes "plugin:app|name", the exact text that a
        // caller's full name is compared with.
        for (const auto& g : grants())
            for (auto c : g.commands) out.names.push_back("plugin:" + std::string(g.service) + "|" + std::string(c));
        std::sort(out.names.begin(), out.names.end());
        // unique drops only neighbouring duplicates, so it has to follow the sort. A command
        // listed twice for a service therefore still yields one entry.
        out.names.erase(std::unique(out.names.begin(), out.names.end()), out.names.end());
        // Taken last, when the strings have reached their final places.
        out.views.assign(out.names.begin(), out.names.end());
        return out;
    }();
    return r;
}

constexpr std::array<std::string_view, 4> kOpenerScope = {"mailto:*", "tel:*", "http://*", "https://*"};

}  // namespace

std::span<const std::string_view> allowed_plugin_commands() { return resolved().views; }

bool is_allowed(std::string_view full_name, std::string_view window_label) {
    const auto& v = resolved().views;
    // The binary search relies on the byte order set up in resolved(). The name must match in
    // full, since wildcards apply to the window label only.
    return std::binary_search(v.begin(), v.end(), full_name) && wildcard_match(kWindowPattern, window_label);
}

std::string not_allowed_text(std::string_view full_name) {
    return "Command " + std::string(full_name) + " not allowed by ACL";
}

bool opener_allows(std::string_view url) {
    return std::any_of(kOpenerScope.begin(), kOpenerScope.end(),
                       [&](std::string_view p) { return wildcard_match(p, url); });
}

std::string opener_refusal_text(std::string_view url) { return "Not allowed to open url " + std::string(url); }

bool wildcard_match(std::string_view pattern, std::string_view text) {
    // Iterative glob with backtracking to the last '*'.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for nothing; `mark` remembers where its run of text begins, so
            // that the run can grow later. A later star replaces this one as the point to return
            // to.
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // Mismatch after a star: let the star take one more character and retry the rest of
            // the pattern. With "*ab" on "aab", the 'b' fails at index 1, `mark` moves to 1, and
            // "ab" then matches to the end.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Text is used up and trailing stars are skipped, so anything left in the pattern is a literal
    // without a partner.
    return p == pattern.size();
}

}  // namespace vx::host
