#include "lib/call_json.h"

#include "platform/text.h"

namespace vx {

ParsedCallJson parse_call_json(std::string_view text, int bound) {
    using json = nlohmann::json;
    ParsedCallJson out;
    // A container that opens beyond the bound is dropped at once: what lies inside it is still read (without
    // recursion) but never built, so the value that comes out is as shallow as the bound.
    const json::parser_callback_t keep = [&out, bound](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= bound) {
            out.too_deep = true;
            return false;
        }
        return true;
    };
    try {
        out.value = json::parse(text.begin(), text.end(), keep);
    } catch (const json::exception& e) {
        out.value = json(json::value_t::discarded);
        out.not_json = e.what();
    }
    return out;
}

std::string not_json_call_text(std::string_view why) {
    // "[json.exception.parse_error.101] parse error at …; last read: '…'": the reader's own words only, since what
    // it last read may be most of the call.
    if (why.starts_with("[json.exception.")) {
        if (const auto space = why.find("] "); space != std::string_view::npos) why.remove_prefix(space + 2);
    }
    why = why.substr(0, why.find("; last read"));
    constexpr std::size_t kMaxWhy = 200;
    if (why.size() > kMaxWhy) why = why.substr(0, kMaxWhy);
    return "invalid IPC call: the arguments are not JSON (" + utf8_lossy(why) + ")";
}

std::string too_deep_call_text() {
    return "invalid IPC call: JSON nested deeper than " + std::to_string(kMaxCallNesting) + " levels";
}

}  // namespace vx
