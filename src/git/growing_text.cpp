/*
 * Holds the text in one anonymous mapping that append() fills from the front, asking reserve() to
 * double it when the free tail is too short.
 */
#include "git/growing_text.h"

#include <sys/mman.h>

#include <cstring>
#include <new>
#include <utility>

namespace vx::git {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

GrowingText::GrowingText(GrowingText&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

GrowingText& GrowingText::operator=(GrowingText&& other) noexcept {
    // The old mapping passes to `other`, whose destructor unmaps it; assigning an object to itself
    // changes nothing.
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
}

GrowingText::~GrowingText() {
    if (data_) ::munmap(data_, capacity_);
}

void GrowingText::append(std::string_view text) {
    if (text.size() > capacity_ - size_) reserve(size_ + text.size());
    std::memcpy(data_ + size_, text.data(), text.size());
    size_ += text.size();
}

void GrowingText::reserve(std::size_t needed) {
    // Doubles from 2 MiB: a need of 5 MiB goes 2, 4, 8.
    std::size_t capacity = capacity_ ? capacity_ : kLargePage;
    while (capacity < needed) capacity *= 2;
    // The mapping may move, so views taken before an append that grows are no longer valid.
    void* grown = data_ ? ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE)
                        : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Thrown before any member changes, so the old text stays whole.
    if (grown == MAP_FAILED) throw std::bad_alloc();
    ::madvise(grown, capacity, MADV_HUGEPAGE);  // only a hint: without large pages the text works the same
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
}

}  // namespace vx::git
