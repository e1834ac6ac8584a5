// Room for a long text written once from its start to its end: the log's reply, the frame a transport puts
// around it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

// Reserves `size` bytes for `text`. Such a text is written into memory the system hands out as it is first
// touched, and on a long text that first use of each small page costs more than the writing itself; for texts of
// many megabytes the room is marked for large pages, which cut that cost where the system gives them.
void reserve_long_text(std::string& text, std::size_t size);

// Puts `head` before and `tail` after `text` (a reply's envelope around its value). Where the text's room allows,
// it moves within its own memory, which is already in use; only a text without that room is copied, once.
void wrap_long_text(std::string& text, std::string_view head, std::string_view tail);

}  // namespace vx
