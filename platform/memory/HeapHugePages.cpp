#include "platform/memory/HeapHugePages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
#ifndef MADV_COLLAPSE
constexpr int MADV_COLLAPSE = 25;
#endif

uintptr_t HeapEnd()
{
    return reinterpret_cast<uintptr_t>(sbrk(0));
}
} // namespace

HeapHugePages::HeapHugePages()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, 4 << 20);
    advisedEnd_ = (HeapEnd() + kHugePage - 1) & ~(kHugePage - 1);
}

void HeapHugePages::Update()
{
    const uintptr_t end = HeapEnd() & ~(kHugePage - 1);
    if (end < advisedEnd_) {
        advisedEnd_ = end; // trimmed: what grows again is advised again
        return;
    }
    if (end == advisedEnd_)
        return;
    void* from = reinterpret_cast<void*>(advisedEnd_);
    const std::size_t bytes = end - advisedEnd_;
    madvise(from, bytes, MADV_HUGEPAGE);
    // Pages touched before the advice are gathered now rather than when the kernel's
    // background scan comes by; a kernel without this leaves them to that scan.
    madvise(from, bytes, MADV_COLLAPSE);
    advisedEnd_ = end;
    advised_ += bytes;
}

} // namespace platform
