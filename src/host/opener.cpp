// Opening addresses with the system, inside the opener's scope, and the per-launch bridge token.
#include <gio/gio.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "host/capabilities.h"
#include "host/window_host.h"

namespace vx::host {

Status open_with_system(const std::string& url) {
    // The scope test stands here as well as in the opener command's handler, so a caller that
    // reaches this function by another way gets the same refusal text.
    if (!opener_allows(url)) return vx::error(opener_refusal_text(url));
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        // The message belongs to the GError, so it is copied into a string before the error is
        // freed.
        std::string text = error ? error->message : "no application can open it";
        if (error) g_error_free(error);
        return vx::error("Failed to open url " + url + ": " + text);
    }
    return {};
}

std::string new_launch_token() {
    unsigned char raw[16] = {};
    std::ifstream random("/dev/urandom", std::ios::binary);
    if (!random.read(reinterpret_cast<char*>(raw), sizeof raw)) {
        for (auto& b : raw) b = static_cast<unsigned char>(g_random_int_range(0, 256));
    }
    std::string token;
    for (unsigned char b : raw) {
        // Two digits and the terminating NUL; zero padding turns byte 10 into "0a", so 16 bytes
        // always give 32 characters.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        token += hex;
    }
    return token;
}

}  // namespace vx::host
