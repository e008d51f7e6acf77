// Pixel stores: a store sized without a value is zeros, whatever its size and whatever the
// block it reuses held; an element given a value keeps it.
#include "platform/gfx/PageBackedAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using Store = std::vector<uint32_t, gfx::PageBackedAllocator<uint32_t>>;

bool AllZero(const Store& store)
{
    return std::all_of(store.begin(), store.end(), [](uint32_t v) { return v == 0; });
}

TEST(PixelStore, ASizedStoreIsZerosAndAValueIsKept)
{
    // Below and above the huge-page size, and one that ends past a 2 MB boundary.
    for (const size_t count : {size_t(1), size_t(4096), size_t(1) << 19, (size_t(1) << 19) + 7}) {
        // Blocks freed before with other bytes in them: the allocator may hand them back.
        for (int round = 0; round < 3; ++round) {
            Store dirty(count, 0xDEADBEEFu);
            ASSERT_EQ(dirty.back(), 0xDEADBEEFu);
        }
        Store store(count);
        EXPECT_TRUE(AllZero(store)) << count << " texels";
        Store grown;
        grown.resize(count);
        EXPECT_TRUE(AllZero(grown)) << count << " texels, resized";
        const Store filled(count, 0x80FF00FFu);
        EXPECT_TRUE(std::all_of(filled.begin(), filled.end(), [](uint32_t v) { return v == 0x80FF00FFu; }));
    }
}

} // namespace
