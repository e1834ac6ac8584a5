// Unicode helpers for UTF-8 texts, shared by the project tree and the code index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// The full Unicode lower-case mapping, language-independent, final sigma included ("ΣΑΣ" → "σας").
std::string lower_case(std::string_view text);

// The code point at `text[*pos]`, advancing `*pos`; `text` must be valid UTF-8.
char32_t next_code_point(std::string_view text, std::size_t* pos);

// The Unicode White_Space property (space, tab, U+00A0, U+3000 …).
bool is_white_space(char32_t c);
// The Unicode Alphabetic property, or the general categories Nd, Nl and No.
bool is_alphanumeric(char32_t c);

// `text` without leading and trailing White_Space characters.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_white_space_start(std::string_view text);

}  // namespace vx
