// Room for a long text written once from its start to its end: the log's reply, the frame a transport puts
// around it.
#pragma once

#include <cstddef>
#include <string>

namespace vx {

// Reserves `size` bytes for `text`. Such a text is written into memory the system hands out as it is first
// touched, and on a long text that first use of each small page costs more than the writing itself; for texts of
// many megabytes the room is marked for large pages, which cut that cost where the system gives them.
void reserve_long_text(std::string& text, std::size_t size);

}  // namespace vx
