/*
 * Hands out zeroed pixel blocks, small ones from calloc and large ones aligned for huge pages;
 * both kinds go back through free.
 */
#include "platform/gfx/PageBackedAllocator.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace gfx {

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
}

void* AllocatePixelStore(std::size_t bytes)
{
    if (bytes < kHugePage) {
        if (void* block = std::calloc(bytes ? bytes : 1, 1))
            return block;
        throw std::bad_alloc();
    }
    // aligned_alloc wants a multiple of the alignment: 3 MB becomes 4 MB.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block)
        throw std::bad_alloc();
    // Advice only: without transparent huge pages the block stays in small pages.
    madvise(block, rounded, MADV_HUGEPAGE);
    // aligned_alloc does not zero; clearing after the advice lets first touches use huge pages.
    std::memset(block, 0, bytes);
    return block;
}

void FreePixelStore(void* block, std::size_t) noexcept
{
    std::free(block);
}

} // namespace gfx
