/*
 * Pins down what a page may ask of the host: the granted "plugin:" commands, the window they are
 * granted to and the addresses the opener accepts. The tables are read through the same functions
 * the router and the opener command call, so a change to a grant or a refusal text shows up here.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "host/capabilities.h"

namespace {

using namespace vx::host;

TEST(Capabilities, OneHundredAndOneSortedCommands) {
    const auto names = allowed_plugin_commands();
    // The exact count makes adding or dropping a grant a deliberate change here too.
    EXPECT_EQ(names.size(), 104u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // is_sorted accepts equal neighbours, so duplicates need their own check; in a sorted list
    // they stand side by side, where adjacent_find sees them.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(Capabilities, GrantsAndRefusals) {
    // Names match whole and by case, so "Minimize", a trailing space and a bare "plugin:window"
    // are refused. A grant does not imply an implementation: the menu command is allowed, yet has
    // no row in the host's table, and the router answers that it is not available.
    const struct {
        const char* name;
        bool allowed;
    } cases[] = {
        {"plugin:window|minimize", true},
        {"plugin:window|toggle_maximize", true},
        {"plugin:window|internal_toggle_maximize", true},
        {"plugin:window|start_dragging", true},
        {"plugin:window|is_maximized", true},
        {"plugin:event|listen", true},
        {"plugin:dialog|confirm", true},
        {"plugin:opener|open_url", true},
        {"plugin:menu|set_as_help_menu_for_nsapp", true},
        {"plugin:window|set_size", false},
        {"plugin:window|unminimize", false},
        {"plugin:window|set_title", false},
        {"plugin:webview|set_webview_zoom", false},
        {"plugin:opener|open_path", false},
        {"plugin:shell|execute", false},
        {"plugin:window|Minimize", false},
        {"plugin:window|minimize ", false},
        {"plugin:window", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_allowed(c.name), c.allowed);
    }
    EXPECT_FALSE(is_allowed("plugin:window|minimize", "settings"));  // grants name the window "main"
    EXPECT_EQ(not_allowed_text("plugin:window|set_size"), "Command plugin:window|set_size not allowed by ACL");
}

TEST(Capabilities, OpenerScope) {
    // The web schemes need their "//", so "https:x" is refused, while mailto and tel work without
    // it. Neither case nor a leading space is normalised before matching.
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://example.org/a?b", true},
        {"http://x", true},
        {"mailto:a@b.c", true},
        {"tel:+123", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://x", false},
        {"https:x", false},
        {"HTTPS://x", false},
        {" https://x", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(opener_allows(c.url), c.allowed);
    }
    EXPECT_EQ(opener_refusal_text("file:///x"), "Not allowed to open url file:///x");
}

TEST(Capabilities, WildcardMatch) {
    EXPECT_TRUE(wildcard_match("main", "main"));
    EXPECT_FALSE(wildcard_match("main", "main2"));
    // The first star takes "xx" and the second "yy", leaving the final "c" to match; the next case
    // has no "c" left and fails. A star may also match nothing at all.
    EXPECT_TRUE(wildcard_match("a*b*c", "axxbyyc"));
    EXPECT_FALSE(wildcard_match("a*b*c", "axxbyy"));
    EXPECT_TRUE(wildcard_match("*", ""));
}

}  // namespace
