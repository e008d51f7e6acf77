// The heap offered to huge pages: a block the heap grew for is in an area the kernel was
// advised about, and a heap that did not grow is not advised again.
#include "platform/memory/HeapHugePages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The VmFlags of the mapping holding the address, and whether it is the heap.
struct Mapping {
    bool found = false;
    bool heap = false;
    std::string flags;
};

Mapping MappingOf(const void* address)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    Mapping mapping;
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        // A mapping's first line is its range ("from-to perms ..."); its fields follow.
        const std::size_t dash = line.find('-'), space = line.find(' ');
        if (dash < space && std::isxdigit(static_cast<unsigned char>(line[0]))) {
            const uintptr_t from = std::stoull(line.substr(0, dash), nullptr, 16);
            const uintptr_t to = std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
            inside = at >= from && at < to;
            if (inside) {
                mapping.found = true;
                mapping.heap = line.find("[heap]") != std::string::npos;
            }
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            mapping.flags = line + " ";
        }
    }
    return mapping;
}

TEST(HeapHugePages, AdvisesWhatTheHeapGrewForOnce)
{
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    platform::HeapHugePages pages;
    pages.Update();
    const std::size_t before = pages.AdvisedBytes();
    constexpr std::size_t kBlock = std::size_t(12) << 20;
    std::unique_ptr<char[]> block(new char[kBlock]);
    std::memset(block.get(), 1, kBlock);
    const char* middle = block.get() + kBlock / 2;
    if (!MappingOf(middle).heap)
        GTEST_SKIP() << "this allocator keeps large blocks outside the heap";
    pages.Update();
    EXPECT_GE(pages.AdvisedBytes() - before, kBlock - (std::size_t(4) << 20));
    const Mapping mapping = MappingOf(middle);
    ASSERT_TRUE(mapping.found);
    EXPECT_NE(mapping.flags.find(" hg "), std::string::npos) << mapping.flags;
    const std::size_t advised = pages.AdvisedBytes();
    pages.Update();
    EXPECT_EQ(pages.AdvisedBytes(), advised);
}

} // namespace
