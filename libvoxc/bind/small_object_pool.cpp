// The module's operator new and delete: objects of up to 256 bytes come from free lists, one per
// size, instead of the general allocator. Recompiling a file frees and makes again tens of thousands
// of trees, symbols and types of a few dozen bytes each; a free list hands a block out and takes it
// back in a few instructions, where the general allocator splits and merges blocks. Memory given to
// a size stays with that size and is reused by the next recompilation. The module runs on one thread.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t kGranule = 8;  // the alignment operator new promises here
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ <= kGranule);
constexpr size_t kLargestPooled = 256;
constexpr size_t kPageBits = 16;  // a page of 64 KiB holds blocks of one size
constexpr size_t kPageSize = size_t(1) << kPageBits;
constexpr size_t kPagesPerChunk = 16;  // pages are taken from malloc a chunk at a time

struct FreeBlock {
    FreeBlock* next;
};

FreeBlock* freeLists[kLargestPooled / kGranule + 1];
// The size class of each page of the 32-bit address space; 0 for memory the pool does not own.
uint8_t pageClass[size_t(1) << (32 - kPageBits)];
char* sparePages = nullptr;
size_t spareCount = 0;

// A fresh page for the class, threaded into its free list; answers its first block.
void* refill(size_t cls) {
    if (spareCount == 0) {
        void* chunk = std::aligned_alloc(kPageSize, kPageSize * kPagesPerChunk);
        if (!chunk) return nullptr;
        sparePages = static_cast<char*>(chunk);
        spareCount = kPagesPerChunk;
    }
    char* page = sparePages;
    sparePages += kPageSize;
    --spareCount;
    pageClass[reinterpret_cast<uintptr_t>(page) >> kPageBits] = uint8_t(cls);
    const size_t size = cls * kGranule;
    FreeBlock* head = nullptr;
    for (size_t offset = (kPageSize / size - 1) * size;; offset -= size) {
        auto* block = reinterpret_cast<FreeBlock*>(page + offset);
        block->next = head;
        head = block;
        if (offset == 0) break;
    }
    freeLists[cls] = head->next;
    return head;
}

void* allocate(size_t n) noexcept {
    if (n == 0) n = 1;
    if (n <= kLargestPooled) {
        const size_t cls = (n + kGranule - 1) / kGranule;
        if (FreeBlock* block = freeLists[cls]) {
            freeLists[cls] = block->next;
            return block;
        }
        if (void* p = refill(cls)) return p;
    }
    return std::malloc(n);
}

void* allocateOrThrow(size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}

void release(void* p) noexcept {
    if (!p) return;
    if (uint8_t cls = pageClass[reinterpret_cast<uintptr_t>(p) >> kPageBits]) {
        auto* block = static_cast<FreeBlock*>(p);
        block->next = freeLists[cls];
        freeLists[cls] = block;
        return;
    }
    std::free(p);
}

}  // namespace

void* operator new(size_t n) { return allocateOrThrow(n); }
void* operator new[](size_t n) { return allocateOrThrow(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
