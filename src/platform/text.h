// UTF-8 and Unicode helpers: the one decoder of bytes that may not be UTF-8 (file names, files, process output,
// terminal output, request paths) and the character properties the project tree and the code index need.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// No overlong forms, surrogates or code points above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);
// The bytes with each maximal invalid subpart replaced by one U+FFFD ("\xE4\xB8a" → U+FFFD "a").
std::string utf8_lossy(std::string_view bytes);
// The same, chunk by chunk: appends `bytes` decoded to `out` and returns how many bytes it decoded. Unless
// `final`, a character cut off at the end (a valid but incomplete sequence, at most 3 bytes) is left over for the
// caller to put before the next chunk, so output split inside a character is joined instead of replaced.
std::size_t decode_utf8_chunk(std::string_view bytes, std::string& out, bool final);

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
