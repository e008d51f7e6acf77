#include "platform/gfx/SampledRows.h"

namespace gfx::detail {

size_t SampledRows::KeyHash::operator()(const Key& k) const
{
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (const uint64_t v : {uint64_t(k.s), uint64_t(k.t), uint64_t(k.ds), uint64_t(k.dt),
                             (uint64_t(uint32_t(k.count)) << 32) | k.filter}) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    }
    return size_t(h);
}

SampledRows::Key SampledRows::KeyOf(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int64_t dt, int count)
{
    const uint32_t filter = (sampler.bilinear ? 1u : 0u) | (uint32_t(sampler.addressU) & 0xFF) << 8
                            | (uint32_t(sampler.addressV) & 0xFF) << 16;
    return Key{s, t, ds, dt, count, filter};
}

void SampledRows::Forget()
{
    rows_.clear();
    at_.clear();
    texels_.clear();
    next_ = 0;
}

const uint32_t* SampledRows::Find(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int64_t dt, int count)
{
    if (sampler.rowsSerial != serial_ || sampler.rowsGeneration != generation_) {
        Forget();
        serial_ = sampler.rowsSerial;
        generation_ = sampler.rowsGeneration;
        return nullptr;
    }
    const Key key = KeyOf(sampler, s, t, ds, dt, count);
    size_t index = next_;
    if (index >= rows_.size() || !(rows_[index].key == key)) {
        const auto found = at_.find(key);
        if (found == at_.end())
            return nullptr;
        index = found->second;
    }
    next_ = index + 1;
    return texels_.data() + rows_[index].offset;
}

void SampledRows::Keep(const Sampler& sampler, int64_t s, int64_t t, int64_t ds, int64_t dt, int count,
                       const uint32_t* texels)
{
    if (count <= 0 || sampler.rowsSerial != serial_ || sampler.rowsGeneration != generation_)
        return;
    if (texels_.size() + size_t(count) > kMostTexels)
        Forget();
    const Key key = KeyOf(sampler, s, t, ds, dt, count);
    if (!at_.emplace(key, rows_.size()).second)
        return;
    rows_.push_back(Row{key, texels_.size()});
    texels_.insert(texels_.end(), texels, texels + count);
    next_ = rows_.size();
}

} // namespace gfx::detail
