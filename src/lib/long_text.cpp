/*
 * Gives long strings their room up front and wraps them in place when the capacity allows,
 * otherwise through one new buffer reserved for the full size.
 */
#include "lib/long_text.h"

#include <sys/mman.h>

#include <cstdint>
#include <utility>

namespace vx {

namespace {
constexpr std::size_t kLargePage = 2 * 1024 * 1024;
constexpr std::size_t kLongText = 16 * 1024 * 1024;
}  // namespace

void reserve_long_text(std::string& text, std::size_t size) {
    text.reserve(size);
    if (text.capacity() < kLongText) return;
    // Only the whole large pages inside the reserved room; marking them takes no memory.
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    // Rounds the start up and the end down to 2 MiB, so room from 3 MiB to 21 MiB marks 4 MiB to
    // 20 MiB; room without a whole page gives first >= last.
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + text.capacity()) & ~(kLargePage - 1);
    if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void wrap_long_text(std::string& text, std::string_view head, std::string_view tail) {
    const std::size_t size = head.size() + text.size() + tail.size();
    if (size <= text.capacity()) {
        text.insert(0, head);
        text += tail;
        return;
    }
    std::string wrapped;
    reserve_long_text(wrapped, size);
    wrapped += head;
    wrapped += text;
    wrapped += tail;
    text = std::move(wrapped);
}

}  // namespace vx
