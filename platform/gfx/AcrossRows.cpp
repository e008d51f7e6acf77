/*
 * Keeps recently filtered rows of pixels so that neighbouring output lines can share them. Fetch
 * splits its vertical position into a row and a weight, takes one or two rows from Across and
 * blends them; Across filters only on a miss, replacing the least recently used entry.
 */
#include "platform/gfx/AcrossRows.h"

#include <algorithm>

namespace gfx::detail {

const uint32_t* AcrossRows::Across(const Sampler& sampler, int64_t s, int64_t row, int64_t ds, int count)
{
    ++clock_;
    Row* oldest = &rows_[0];
    for (Row& r : rows_) {
        if (r.serial == sampler.rowsSerial && r.generation == sampler.rowsGeneration
            && r.texels == sampler.view.texels && r.s == s && r.ds == ds && r.row == row && r.count == count) {
            r.used = clock_;
            return r.pixels;
        }
        if (r.used < oldest->used)
            oldest = &r;
    }
    Row& r = *oldest;
    // Weight 0 down: the row filtered across alone, as the fetch rounds it.
    const uint32_t* fetched = FetchAffine(sampler, s, row * 0x10000, ds, 0, count, r.pixels);
    // The fetch may return a pointer other than the buffer it was given; the entry needs its own
    // copy.
    if (fetched != r.pixels)
        std::copy_n(fetched, count, r.pixels);
    r.serial = sampler.rowsSerial;
    r.generation = sampler.rowsGeneration;
    r.texels = sampler.view.texels;
    r.s = s;
    r.ds = ds;
    r.row = row;
    r.count = count;
    r.used = clock_;
    ++filtered_;
    return r.pixels;
}

const uint32_t* AcrossRows::Fetch(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int count, uint32_t* out)
{
    // Position 0x28000 gives row 2 and weight 128, an even mix of rows 2 and 3.
    const int64_t j = t >> 16;
    const uint32_t fv = uint32_t(t >> 8) & 255u;
    const uint32_t* top = Across(sampler, s, j, ds, count);
    // The result is then the cached row itself and the caller's buffer stays unwritten, so callers
    // must use the returned pointer.
    if (fv == 0)
        return top;
    const uint32_t* bottom = Across(sampler, s, j + 1, ds, count);
    MixRowsDown(top, bottom, fv, count, out);
    return out;
}

} // namespace gfx::detail
