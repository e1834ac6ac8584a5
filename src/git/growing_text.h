// Text that grows without ever being copied: its pages are mapped anonymously and remapped when it outgrows
// them, in large pages where the system offers them. A reply of many megabytes is written once, instead of
// once per doubling, and costs few page faults.
#pragma once

#include <cstddef>
#include <string_view>

namespace vx::git {

class GrowingText {
public:
    GrowingText() = default;
    GrowingText(GrowingText&& other) noexcept;
    GrowingText& operator=(GrowingText&& other) noexcept;
    GrowingText(const GrowingText&) = delete;
    GrowingText& operator=(const GrowingText&) = delete;
    ~GrowingText();

    // Throws std::bad_alloc when the system has no room, as a string would.
    void append(std::string_view text);
    void append(char c) { append(std::string_view(&c, 1)); }
    std::string_view view() const { return {data_, size_}; }

private:
    void reserve(std::size_t needed);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace vx::git
