#include "host/frame_envelope.h"

#include <cstring>

#include <nlohmann/json.hpp>

#include "lib/call_json.h"

namespace vx::host {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_space(std::string_view s, std::size_t i) {
    while (i < s.size() && is_space(s[i])) ++i;
    return i;
}

// `i` at an opening quote: the position after the closing one. The closing quote is the first one not escaped,
// found with memchr, so a long string costs about what a copy of it does.
std::size_t skip_string(std::string_view s, std::size_t i) {
    ++i;
    while (i < s.size()) {
        const void* hit = std::memchr(s.data() + i, '"', s.size() - i);
        if (!hit) return kNone;
        const std::size_t quote = static_cast<const char*>(hit) - s.data();
        std::size_t backslashes = 0;
        while (quote - backslashes > i && s[quote - backslashes - 1] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return quote + 1;
        i = quote + 1;
    }
    return kNone;
}

struct Skipped {
    std::size_t end = kNone;
    int depth = 0;  // the deepest level a container opened at, the value itself being level 0
};

// `i` at the start of a value: the position after it. Containers are followed by their brackets only.
Skipped skip_value(std::string_view s, std::size_t i) {
    Skipped out;
    if (i >= s.size()) return out;
    const char c = s[i];
    if (c == '"') {
        out.end = skip_string(s, i);
        return out;
    }
    if (c != '{' && c != '[') {
        std::size_t j = i;
        while (j < s.size() && !is_space(s[j]) && s[j] != ',' && s[j] != '}' && s[j] != ']') ++j;
        if (j > i) out.end = j;
        return out;
    }
    int depth = 0;
    for (std::size_t j = i; j < s.size();) {
        const char d = s[j];
        if (d == '"') {
            j = skip_string(s, j);
            if (j == kNone) return out;
            continue;
        }
        if (d == '{' || d == '[') {
            if (depth > out.depth) out.depth = depth;
            ++depth;
        } else if (d == '}' || d == ']') {
            if (--depth == 0) {
                out.end = j + 1;
                return out;
            }
        }
        ++j;
    }
    return out;
}

// The text of a JSON string token (escapes decoded), or nothing when it is no valid string.
std::optional<std::string> string_value(std::string_view token) {
    if (token.size() < 2 || token.front() != '"') return std::nullopt;
    if (token.find('\\') == kNone) {
        const std::string_view inner = token.substr(1, token.size() - 2);
        for (unsigned char ch : inner)
            if (ch < 0x20) return std::nullopt;
        return std::string(inner);
    }
    const auto v = nlohmann::json::parse(token, nullptr, /*allow_exceptions=*/false);
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

}  // namespace

FrameEnvelope read_frame_envelope(std::string_view frame, int bound) {
    FrameEnvelope out;
    std::optional<std::string_view> id_token, cmd_token;
    bool too_deep = false, malformed = false;
    std::size_t i = skip_space(frame, 0);
    if (i >= frame.size() || frame[i] != '{') return out;
    i = skip_space(frame, i + 1);
    if (i < frame.size() && frame[i] == '}') {
        i = skip_space(frame, i + 1);
    } else {
        for (;;) {
            if (i >= frame.size() || frame[i] != '"') {
                malformed = true;
                break;
            }
            const std::size_t key_end = skip_string(frame, i);
            if (key_end == kNone) {
                malformed = true;
                break;
            }
            const auto key = string_value(frame.substr(i, key_end - i));
            i = skip_space(frame, key_end);
            if (!key || i >= frame.size() || frame[i] != ':') {
                malformed = true;
                break;
            }
            const std::size_t value_start = skip_space(frame, i + 1);
            const Skipped value = skip_value(frame, value_start);
            if (value.end == kNone) {
                malformed = true;
                break;
            }
            const std::string_view token = frame.substr(value_start, value.end - value_start);
            // Duplicate members: the last one counts, as for any JSON object read here.
            if (*key == "id") id_token = token;
            else if (*key == "cmd") cmd_token = token;
            else if (*key == "args") out.args = token;
            else if (value.depth + 1 >= bound) too_deep = true;
            i = skip_space(frame, value.end);
            if (i < frame.size() && frame[i] == ',') {
                i = skip_space(frame, i + 1);
                continue;
            }
            if (i < frame.size() && frame[i] == '}') {
                i = skip_space(frame, i + 1);
            } else {
                malformed = true;
            }
            break;
        }
    }
    if (i != frame.size()) malformed = true;

    // Only a plain integer is an id: anything else leaves no call that a reply could name.
    const auto integer_token = [](std::string_view t) {
        const std::size_t digits = !t.empty() && t[0] == '-' ? 1 : 0;
        return t.size() > digits && t.find_first_not_of("0123456789", digits) == kNone;
    };
    if (id_token && integer_token(*id_token)) {
        const auto id = nlohmann::json::parse(*id_token, nullptr, /*allow_exceptions=*/false);
        if (id.is_number_unsigned() || id.is_number_integer()) out.id = id.dump();
    }
    if (!out.id) return out;
    if (malformed) {
        out.refusal = "invalid IPC call: the frame is not a JSON object";
        return out;
    }
    if (too_deep) {
        out.refusal = too_deep_call_text();
        return out;
    }
    std::optional<std::string> cmd = cmd_token ? string_value(*cmd_token) : std::nullopt;
    if (!cmd) {
        out.refusal = "invalid IPC call: `cmd` must be a string";
        return out;
    }
    out.cmd = std::move(*cmd);
    return out;
}

}  // namespace vx::host
