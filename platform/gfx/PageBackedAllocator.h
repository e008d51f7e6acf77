#pragma once
// An allocator for pixel stores: blocks of 2 MB and more are aligned to 2 MB and offered to
// the kernel as huge-page candidates, so full-screen passes over them miss the TLB less.
#include <cstddef>
#include <cstdint>

namespace gfx {

void* AllocatePixelStore(std::size_t bytes);
void FreePixelStore(void* block, std::size_t bytes) noexcept;

template <class T> struct PageBackedAllocator {
    using value_type = T;
    PageBackedAllocator() = default;
    template <class U> PageBackedAllocator(const PageBackedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixelStore(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreePixelStore(p, n * sizeof(T)); }
    template <class U> bool operator==(const PageBackedAllocator<U>&) const noexcept { return true; }
};

} // namespace gfx
