#include "lib/call_json.h"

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
    out.value = json::parse(text.begin(), text.end(), keep, /*allow_exceptions=*/false);
    return out;
}

std::string too_deep_call_text() {
    return "invalid IPC call: JSON nested deeper than " + std::to_string(kMaxCallNesting) + " levels";
}

}  // namespace vx
