// The JSON of a page's call, parsed with a bound on nesting.
//
// The page is outside input. The parse itself needs no stack, but every step after it that walks the value
// (writing it out again, copying, comparing) recurses once per level, so a value nested a million deep would
// overflow the thread's stack and end the process with every connection and terminal. No real call comes near
// the bound.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vx {

inline constexpr int kMaxCallNesting = 1000;

struct ParsedCallJson {
    // Discarded when the text is not JSON. Containers deeper than the bound are left out of it.
    nlohmann::json value;
    bool too_deep = false;
    // Why the text is not JSON (the reader's words, without the text it read); empty when it is.
    std::string not_json;
};

// `bound`: the deepest level a container may open at, counting the outermost value as level 0.
ParsedCallJson parse_call_json(std::string_view text, int bound = kMaxCallNesting);

// The rejection of a call that is nested deeper than the bound.
std::string too_deep_call_text();

// The rejection of a call whose arguments are not JSON (a lone surrogate "\ud800", a number such as 1e400 that no
// double holds): that call is answered, and the connection it came on goes on.
std::string not_json_call_text(std::string_view why);

}  // namespace vx
