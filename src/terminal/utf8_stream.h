// Decoding a terminal's output chunk by chunk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx::terminal {

// Appends `bytes` decoded as UTF-8 to `out`, each maximal invalid subpart replaced by one U+FFFD.
// Returns how many bytes were decoded: unless `final`, a character cut off at the end (a valid but
// incomplete sequence, at most 3 bytes) is left over for the caller to put before the next chunk, so
// output split inside a character is joined instead of turning into replacement characters.
std::size_t decode_utf8_chunk(std::string_view bytes, std::string& out, bool final);

}  // namespace vx::terminal
