#pragma once
// An allocator for pixel stores: blocks of 2 MB and more are aligned to 2 MB and offered to
// the kernel as huge-page candidates, so full-screen passes over them miss the TLB less.
// Blocks come zeroed (fresh pages are zero already: calloc does not touch them), so a store
// sized with `vector(n)` or `resize(n)` is all zeros without a fill pass of its own. An
// element constructed with a value still gets it.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace gfx {

void* AllocatePixelStore(std::size_t bytes);
void FreePixelStore(void* block, std::size_t bytes) noexcept;

template <class T> struct PageBackedAllocator {
    using value_type = T;
    PageBackedAllocator() = default;
    template <class U> PageBackedAllocator(const PageBackedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixelStore(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreePixelStore(p, n * sizeof(T)); }
    // Value initialisation of a block's elements is left to the zeroed block.
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U> bool operator==(const PageBackedAllocator<U>&) const noexcept { return true; }
};

} // namespace gfx
