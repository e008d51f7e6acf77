#pragma once
// The main heap offered to transparent huge pages as it grows. A drawn frame reads and writes
// objects spread over tens of megabytes of heap, and after the pause before each paced frame
// their page-table entries are walked again; in 2 MB pages a few dozen entries cover them.
// Advice only: where the kernel has no huge pages the heap stays in small ones.
#include <cstddef>
#include <cstdint>

namespace platform {

class HeapHugePages {
public:
    // Keeps blocks up to 32 MB in the heap and grows it in steps of 4 MB; made before the
    // program allocates much, so that what it allocates lands in the advised heap.
    HeapHugePages();
    HeapHugePages(const HeapHugePages&) = delete;
    HeapHugePages& operator=(const HeapHugePages&) = delete;

    // Advises the whole huge pages the heap grew by since the last call (and asks the kernel
    // to gather the ones already in use); costs a comparison when it did not grow.
    void Update();
    // The bytes advised so far.
    std::size_t AdvisedBytes() const { return advised_; }

private:
    uintptr_t advisedEnd_ = 0; // the heap below it is advised
    std::size_t advised_ = 0;
};

} // namespace platform
