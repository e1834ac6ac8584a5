// Which host-service commands the page may call: the fixed capability tables of the application.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vx::host {

// Every allowed full name ("plugin:" + service + "|" + command), sorted by byte order.
std::span<const std::string_view> allowed_plugin_commands();

// True when `full_name` is granted to a page of the application's own origin in the window `window_label`.
bool is_allowed(std::string_view full_name, std::string_view window_label = "main");

// "Command " + full_name + " not allowed by ACL"
std::string not_allowed_text(std::string_view full_name);

// The opener's scope: "mailto:*", "tel:*", "http://*", "https://*".
bool opener_allows(std::string_view url);
// "Not allowed to open url " + url
std::string opener_refusal_text(std::string_view url);

// Wildcard match where '*' stands for any run of characters (window patterns and opener scopes).
bool wildcard_match(std::string_view pattern, std::string_view text);

}  // namespace vx::host
