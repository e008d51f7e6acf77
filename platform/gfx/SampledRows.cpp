#include "platform/gfx/SampledRows.h"

#include <algorithm>

namespace gfx::detail {

size_t SampledRows::KeyHash::operator()(const Key& k) const
{
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (const uint64_t v : {uint64_t(k.s), uint64_t(k.t), uint64_t(k.ds), uint64_t(k.dt),
                             (uint64_t(uint32_t(k.count)) << 32) | k.filter}) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    }
    // Mixed down, so that the low bits the slots use depend on every field.
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return size_t(h);
}

SampledRows::Key SampledRows::KeyOf(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int64_t dt, int count)
{
    const uint32_t filter = (sampler.bilinear ? 1u : 0u) | (uint32_t(sampler.addressU) & 0xFF) << 8
                            | (uint32_t(sampler.addressV) & 0xFF) << 16;
    return Key{s, t, ds, dt, count, filter};
}

void SampledRows::ClearSlots(TextureRows& rows, size_t count)
{
    size_t size = 64;
    while (size < count * 2)
        size *= 2;
    rows.slots.assign(size, 0);
}

ptrdiff_t SampledRows::IndexOf(const TextureRows& rows, const Key& key, size_t hash)
{
    if (rows.slots.empty())
        return -1;
    const size_t mask = rows.slots.size() - 1;
    const uint64_t tag = Tag(hash);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint64_t slot = rows.slots[i];
        if (slot == 0)
            return -1;
        if ((slot & kTagBits) == tag && rows.rows[(slot & ~kTagBits) - 1].key == key)
            return ptrdiff_t((slot & ~kTagBits) - 1);
    }
}

void SampledRows::Place(TextureRows& rows, size_t row, size_t hash)
{
    const size_t mask = rows.slots.size() - 1;
    size_t i = hash & mask;
    while (rows.slots[i] != 0)
        i = (i + 1) & mask;
    rows.slots[i] = Tag(hash) | uint64_t(row + 1);
}

void SampledRows::Reindex(TextureRows& rows)
{
    ClearSlots(rows, rows.rows.size() * 2);
    for (size_t r = 0; r < rows.rows.size(); ++r)
        Place(rows, r, KeyHash{}(rows.rows[r].key));
}

void SampledRows::NoteLastRow(TextureRows& rows, size_t hash)
{
    if (rows.rows.size() * 2 > rows.slots.size())
        Reindex(rows); // past half full: every row again in more slots
    else
        Place(rows, rows.rows.size() - 1, hash);
}

void SampledRows::Forget(TextureRows& rows)
{
    texelCount_ -= rows.texels.size();
    rows.rows.clear();
    rows.slots.clear();
    rows.texels.clear();
    rows.next = 0;
    rows.liveTexels = 0;
}

void SampledRows::Compact(TextureRows& rows, uint64_t frame)
{
    // In place, rows keeping their order: each live row's texels move down (never up), and
    // the storage keeps its size for the rows kept next.
    rows.compactedIn = frame;
    size_t liveRows = 0, end = 0;
    for (const Row& row : rows.rows) {
        if (row.usedIn + kUnusedFrames < frame)
            continue;
        if (row.offset != end)
            std::copy_n(rows.texels.begin() + ptrdiff_t(row.offset), row.key.count,
                        rows.texels.begin() + ptrdiff_t(end));
        rows.rows[liveRows++] = Row{row.key, end, row.usedIn};
        end += size_t(row.key.count);
    }
    texelCount_ -= rows.texels.size() - end;
    rows.rows.resize(liveRows);
    rows.texels.resize(end);
    rows.next = 0;
    Reindex(rows);
}

void SampledRows::TurnFrame(uint64_t frame)
{
    for (auto it = textures_.begin(); it != textures_.end();) {
        TextureRows& rows = it->second;
        if (rows.usedIn + kUnusedFrames < frame_) { // not drawn for a while
            texelCount_ -= rows.texels.size();
            it = textures_.erase(it);
            continue;
        }
        if (rows.usedIn != frame_) { // not drawn in the frame that ended (its rows kept elsewhere)
            ++it;
            continue;
        }
        const bool keptBefore = rows.rows.size() > rows.kept;
        // A picture that changes now and then (a swinging logo) kept rows that the frames
        // since were drawn from: its new rows will be too.
        const bool paidOff = rows.kept > 0 && rows.foundSinceKept >= rows.kept;
        rows.foundSinceKept = rows.kept > 0 ? 0 : rows.foundSinceKept + rows.found;
        if (keptBefore && (rows.kept > rows.found || rows.missed > rows.found) && !paidOff) {
            // More new rows than reused ones: the texture moves or changes; keep none a while,
            // and let go of the rows it has, which would only be looked up in vain.
            rows.pause = rows.pause == 0 ? 1 : std::min(rows.pause * 2, kLongestPause);
            rows.keepFrom = frame + rows.pause;
            Forget(rows);
        } else if (rows.found > 0) {
            rows.pause = 0;
        }
        if (rows.liveTexels * 2 < rows.texels.size() && rows.compactedIn + kUnusedFrames <= frame_)
            Compact(rows, frame_);
        rows.found = rows.kept = rows.missed = 0;
        rows.liveTexels = 0;
        ++it;
    }
    last_ = nullptr;
    lastSerial_ = 0;
}

SampledRows::TextureRows* SampledRows::RowsOf(const Sampler& sampler, uint64_t frame)
{
    if (sampler.rowsSerial == 0)
        return nullptr;
    if (frame != frame_) {
        TurnFrame(frame);
        frame_ = frame;
    }
    if (!last_ || lastSerial_ != sampler.rowsSerial) {
        last_ = &textures_[sampler.rowsSerial];
        lastSerial_ = sampler.rowsSerial;
    }
    TextureRows& rows = *last_;
    if (rows.generation != sampler.rowsGeneration) {
        Forget(rows);
        rows.generation = sampler.rowsGeneration;
    }
    rows.usedIn = frame;
    return &rows;
}

bool SampledRows::Idle(const Sampler& sampler, uint64_t frame)
{
    const TextureRows* rows = RowsOf(sampler, frame);
    return rows && rows->rows.empty() && frame < rows->keepFrom;
}

const uint32_t* SampledRows::Find(const Sampler& sampler, uint64_t frame, int64_t s, int64_t t, int64_t ds,
                                  int64_t dt, int count)
{
    TextureRows* rows = RowsOf(sampler, frame);
    if (!rows || rows->rows.empty())
        return nullptr;
    const Key key = KeyOf(sampler, s, t, ds, dt, count);
    size_t index = rows->next;
    if (index >= rows->rows.size() || !(rows->rows[index].key == key)) {
        const ptrdiff_t found = IndexOf(*rows, key, KeyHash{}(key));
        if (found < 0) {
            ++rows->missed;
            return nullptr;
        }
        index = size_t(found);
    }
    rows->next = index + 1;
    ++rows->found;
    Row& row = rows->rows[index];
    if (row.usedIn != frame)
        rows->liveTexels += size_t(row.key.count);
    row.usedIn = frame;
    return rows->texels.data() + row.offset;
}

void SampledRows::Keep(const Sampler& sampler, uint64_t frame, int64_t s, int64_t t, int64_t ds, int64_t dt,
                       int count, const uint32_t* texels)
{
    if (count <= 0)
        return;
    TextureRows* rows = RowsOf(sampler, frame);
    if (!rows || frame < rows->keepFrom)
        return;
    if (texelCount_ + size_t(count) > kMostTexels)
        return; // full: rows that found no use this frame make room at the next
    const Key key = KeyOf(sampler, s, t, ds, dt, count);
    const size_t hash = KeyHash{}(key);
    if (IndexOf(*rows, key, hash) >= 0)
        return;
    rows->rows.push_back(Row{key, rows->texels.size(), frame});
    NoteLastRow(*rows, hash);
    rows->texels.insert(rows->texels.end(), texels, texels + count);
    texelCount_ += size_t(count);
    rows->liveTexels += size_t(count);
    ++rows->kept;
    rows->next = rows->rows.size();
}

} // namespace gfx::detail
