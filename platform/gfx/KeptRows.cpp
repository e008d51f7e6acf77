/*
 * Records draws that reach rows above or below a band and has End settle those rows in one of
 * three ways: copied back whole, copied back by strips with the rest drawn, or drawn anew and
 * saved. Begin opens a frame; Setup parks a state that Record commits with the first primitive
 * reaching outside, and such a primitive adds a command for Replay and a part of key_ that
 * KeyStrips files per strip. key_ and strips_ describe this frame; keptKey_, keptStrips_ and
 * keptPixels_ describe the saved one and must stay in step. Flush replays early and gives the
 * frame up.
 */
#include "platform/gfx/KeptRows.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

namespace gfx::detail {
namespace {

// Whether a primitive with these vertex rows may touch a row outside [top, bottom), with a
// row to spare on either side.
bool ReachesOutside(const RasterVertex* const* vertices, int count, int top, int bottom)
{
    // With a band of 100 to 200, vertices between y 101 and 198.5 stay inside; a y of 100.5 or 199
    // already counts as reaching out, which costs a recorded draw but loses no pixel.
    double low = vertices[0]->y, high = vertices[0]->y;
    for (int i = 1; i < count; ++i) {
        low = std::min(low, vertices[i]->y);
        high = std::max(high, vertices[i]->y);
    }
    // NaN fails the comparisons and counts as reaching out.
    const bool inside = low >= double(top) + 1.0 && high + 1.0 < double(bottom);
    return !inside;
}

} // namespace

void AppendSetupKey(std::vector<uint64_t>& key, const RasterSetup& setup, Texture* const textures[2], bool& unkeyable)
{
    const RECT& c = setup.clip;
    key.insert(key.end(),
               {uint64_t(uint32_t(c.left)), uint64_t(uint32_t(c.top)), uint64_t(uint32_t(c.right)),
                uint64_t(uint32_t(c.bottom)), uint64_t(setup.cull), uint64_t(setup.flatShading),
                uint64_t(setup.alphaTest), uint64_t(setup.alphaFunc), uint64_t(setup.alphaRef),
                uint64_t(setup.textureFactor), uint64_t(setup.stageCount), uint64_t(setup.blend.enable),
                uint64_t(setup.blend.src), uint64_t(setup.blend.dst), uint64_t(setup.blend.op),
                uint64_t(setup.blend.writeMask), uint64_t(setup.blend.opaqueTarget), uint64_t(setup.zEnable),
                uint64_t(setup.stencilEnable)});
    // stageCount is in the key before the stages, and each stage's level count before its
    // generations, so these variable lengths are compared before what follows them.
    for (int st = 0; st < setup.stageCount; ++st) {
        const StageSetup& s = setup.stages[st];
        key.insert(key.end(), {uint64_t(s.colorOp), uint64_t(s.colorArg1), uint64_t(s.colorArg2), uint64_t(s.alphaOp),
                               uint64_t(s.alphaArg1), uint64_t(s.alphaArg2), uint64_t(s.texcoordIndex),
                               uint64_t(s.hasTexture), uint64_t(s.magSampler.bilinear),
                               uint64_t(s.minSampler.bilinear), uint64_t(s.magSampler.addressU),
                               uint64_t(s.magSampler.addressV), uint64_t(s.minSampler.addressU),
                               uint64_t(s.minSampler.addressV), uint64_t(s.mips.count), uint64_t(s.mips.linear)});
        Texture* texture = textures[st];
        if (!s.hasTexture || !texture)
            continue;
        // The serial names the texture for as long as the device lives; the generations
        // name its pixels.
        if (texture->Serial() == 0)
            unkeyable = true;
        key.push_back(texture->Serial());
        key.push_back(texture->GetLevelCount());
        for (uint32_t level = 0; level < texture->GetLevelCount(); ++level)
            key.push_back(texture->Level(level)->Generation());
    }
}

void AppendVertexKey(std::vector<uint64_t>& key, const RasterVertex& v)
{
    // The doubles are keyed by their bits, so the comparison is exact: 0.0 and -0.0 differ, which
    // at worst draws rows again. A vertex takes 12 words of the key.
    const double values[] = {v.x, v.y, v.z, v.rhw, v.diffuse[0], v.diffuse[1], v.diffuse[2], v.diffuse[3],
                             v.u[0], v.u[1], v.v[0], v.v[1]};
    for (double value : values)
        key.push_back(std::bit_cast<uint64_t>(value));
}

KeptRows::~KeptRows()
{
    // Takes this object's marks off the surfaces, which would otherwise still point at it. Draws
    // still recorded are discarded, not made.
    Forget();
}

void KeptRows::Begin(Surface* target, int top, int bottom, uint32_t clearColour)
{
    // A frame left open is drawn first, while target_, top_ and bottom_ still describe it.
    Flush();
    const int height = int(target->Height());
    top = std::clamp(top, 0, height);
    bottom = std::clamp(bottom, top, height);
    // Kept pixels are laid out for one target and band, so another one discards them. Drop also
    // zeroes pause_, so the new band is kept from this very frame.
    if (target_ != target || top_ != top || bottom_ != bottom)
        Drop();
    // A paused frame stays inactive, and its draws are not recorded. With pause_ at 1, this frame
    // is skipped and sets resumed_, and the next Begin keeps again. The saved key and pixels
    // survive the pause and can still match.
    if (pause_ > 0) {
        resumed_ = --pause_ == 0;
        return;
    }
    target_ = target;
    top_ = top;
    bottom_ = bottom;
    active_ = true;
    ++frame_;
    unkeyable_ = false;
    pendingRecorded_ = true;
    key_.clear();
    key_.insert(key_.end(), {uint64_t(target->Width()), uint64_t(target->Height()), uint64_t(target->Format()),
                             uint64_t(top), uint64_t(bottom), uint64_t(clearColour)});
    headerSize_ = key_.size();
    // Rounded up, so a short last strip counts: 485 rows give 31 strips, the last with 5 rows. The
    // lists may hold an older frame's parts after a swap with keptStrips_, hence the clearing.
    strips_.resize(size_t((height + kStripRows - 1) / kStripRows));
    for (Parts& parts : strips_)
        parts.clear();
    // No strip has a set-up yet; the mark differs from the current serial, so a strip's first
    // primitive brings its set-up part along.
    stripSetup_.assign(strips_.size(), UINT32_MAX);
    Uses(target, true);
}

RasterSetup KeptRows::InsideBand(const RasterSetup& setup) const
{
    RasterSetup inside = setup;
    // A clip of 0 to 300 with a band of 100 to 200 becomes 100 to 200; a clip of 0 to 50 becomes
    // 100 to 50, which holds no rows.
    inside.clip.top = std::max<int32_t>(inside.clip.top, top_);
    inside.clip.bottom = std::min<int32_t>(inside.clip.bottom, bottom_);
    return inside;
}

void KeptRows::Uses(Surface* surface, bool written)
{
    if (!surface)
        return;
    // A surface already marked by this object for this frame is in marked_, so it is listed once
    // however many draws use it. Forget walks that list.
    if (surface->Pending() != this || surface->UsedBy() != frame_)
        marked_.push_back(surface);
    surface->MarkPending(this, written, frame_);
}

void KeptRows::Setup(const RasterSetup& setup, Texture* const textures[2])
{
    // Held back until Record sees a primitive that reaches outside, so a set-up whose primitives
    // all stay in the band adds nothing to the key. The texture marks and unkeyable_ take effect
    // here all the same.
    pending_ = setup;
    pendingRecorded_ = false;
    pendingKey_.clear();
    AppendSetupKey(pendingKey_, setup, textures, unkeyable_);
    // The textures may not change while the record samples them.
    for (int st = 0; st < setup.stageCount; ++st)
        if (Texture* texture = textures[st]; texture && setup.stages[st].hasTexture)
            for (uint32_t level = 0; level < texture->GetLevelCount(); ++level)
                Uses(texture->Level(level), false);
}

bool KeptRows::Record(const RasterVertex* const* vertices, int count)
{
    if (!active_ || !ReachesOutside(vertices, count, top_, bottom_))
        return false;
    if (!pendingRecorded_) {
        // The set-up command goes in before the caller adds its primitive, so Replay has a set-up
        // in hand for every primitive. The new serial tells KeyStrips that strips need this
        // set-up's part.
        commands_.push_back(Command{Op::Setup, uint32_t(setups_.size())});
        setups_.push_back(pending_);
        setupPart_.first = uint32_t(key_.size());
        key_.insert(key_.end(), pendingKey_.begin(), pendingKey_.end());
        setupPart_.second = uint32_t(key_.size());
        ++setupSerial_;
        pendingRecorded_ = true;
    }
    return true;
}

void KeptRows::KeyVertex(const RasterVertex& v)
{
    AppendVertexKey(key_, v);
    vertices_.push_back(v);
}

void KeptRows::Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    const RasterVertex* v[3] = {&a, &b, &c};
    if (!Record(v, 3))
        return;
    // The index is taken before KeyVertex appends, so it points at the first of the three
    // vertices. The key part is the op and 3 times 12 words, 37 in all.
    commands_.push_back(Command{Op::Triangle, uint32_t(vertices_.size())});
    const size_t from = key_.size();
    key_.push_back(uint64_t(Op::Triangle));
    for (const RasterVertex* p : v)
        KeyVertex(*p);
    KeyStrips(v, 3, from);
}

void KeptRows::TrianglePair(const RasterVertex* first[3], const RasterVertex* second[3])
{
    // Both triangles are tested and recorded as one, so if either reaches outside, both are
    // replayed through the same paired call.
    const RasterVertex* v[6] = {first[0], first[1], first[2], second[0], second[1], second[2]};
    if (!Record(v, 6))
        return;
    commands_.push_back(Command{Op::Pair, uint32_t(vertices_.size())});
    const size_t from = key_.size();
    key_.push_back(uint64_t(Op::Pair));
    for (const RasterVertex* p : v)
        KeyVertex(*p);
    KeyStrips(v, 6, from);
}

void KeptRows::Line(const RasterVertex& a, const RasterVertex& b)
{
    const RasterVertex* v[2] = {&a, &b};
    if (!Record(v, 2))
        return;
    commands_.push_back(Command{Op::Line, uint32_t(vertices_.size())});
    const size_t from = key_.size();
    key_.push_back(uint64_t(Op::Line));
    KeyVertex(a);
    KeyVertex(b);
    KeyStrips(v, 2, from);
}

void KeptRows::Point(const RasterVertex& a)
{
    const RasterVertex* v[1] = {&a};
    if (!Record(v, 1))
        return;
    commands_.push_back(Command{Op::Point, uint32_t(vertices_.size())});
    const size_t from = key_.size();
    key_.push_back(uint64_t(Op::Point));
    KeyVertex(a);
    KeyStrips(v, 1, from);
}

void KeptRows::KeyStrips(const RasterVertex* const* vertices, int count, size_t from)
{
    double low = vertices[0]->y, high = vertices[0]->y;
    for (int i = 1; i < count; ++i) {
        low = std::min(low, vertices[i]->y);
        high = std::max(high, vertices[i]->y);
    }
    // The rows whose centres the primitive may cover, with a row to spare on either side;
    // NaN reaches every strip.
    const int last = int(strips_.size()) - 1;
    int first = 0, final = last;
    // The limits keep the conversion to int in range. Rows from 32.3 to 40.2 give (32 - 1) / 16 =
    // 1 and (40 + 1) / 16 = 2, so strips 1 and 2. If just one end is within limits, the other end
    // runs to the first or last strip.
    if (low >= -1.0e6 && high <= 1.0e6) {
        first = std::clamp((int(FloorExact(low)) - 1) / kStripRows, 0, last);
        final = std::clamp((int(FloorExact(high)) + 1) / kStripRows, 0, last);
    } else if (low >= -1.0e6 && low <= 1.0e6) {
        first = std::clamp((int(FloorExact(low)) - 1) / kStripRows, 0, last);
    } else if (high >= -1.0e6 && high <= 1.0e6) {
        final = std::clamp((int(FloorExact(high)) + 1) / kStripRows, 0, last);
    }
    for (int strip = first; strip <= final; ++strip) {
        Parts& parts = strips_[size_t(strip)];
        // A set-up enters a strip's list once, and not at all if none of its primitives reach the
        // strip, so a change to it leaves that strip's parts the same.
        if (stripSetup_[size_t(strip)] != setupSerial_) {
            stripSetup_[size_t(strip)] = setupSerial_;
            parts.push_back(setupPart_);
        }
        parts.emplace_back(uint32_t(from), uint32_t(key_.size()));
    }
}

std::vector<std::pair<int, int>> KeptRows::OutsideBands() const
{
    // Gives two bands, one, or none when the band covers the whole target. target_ must be set.
    std::vector<std::pair<int, int>> bands;
    if (top_ > 0)
        bands.emplace_back(0, top_);
    if (bottom_ < int(target_->Height()))
        bands.emplace_back(bottom_, int(target_->Height()));
    return bands;
}

void KeptRows::Replay(const std::vector<std::pair<int, int>>& bands)
{
    // The whole record is walked once per band, in recorded order, so that overlapping draws blend
    // as they were issued. Set-ups whose clip misses the band are skipped along with their
    // primitives.
    for (const auto& [from, to] : bands) {
        const int band[2] = {from, to};
        if (band[0] >= band[1])
            continue;
        const RasterSetup* setup = nullptr;
        bool live = false, begun = false;
        for (const Command& command : commands_) {
            if (command.op == Op::Setup) {
                setup = &setups_[command.index];
                live = setup->clip.top < band[1] && setup->clip.bottom > band[0];
                begun = false;
                continue;
            }
            if (!live)
                continue;
            if (!begun) {
                // A copy is narrowed, since the recorded set-up is needed again for the next band:
                // a clip of 0 to 480 becomes 0 to 100 for one and 380 to 480 for the other.
                RasterSetup clipped = *setup;
                clipped.clip.top = std::max<int32_t>(clipped.clip.top, band[0]);
                clipped.clip.bottom = std::min<int32_t>(clipped.clip.bottom, band[1]);
                rasterizer_.Begin(clipped);
                begun = true;
            }
            const RasterVertex* v = &vertices_[command.index];
            switch (command.op) {
            case Op::Triangle:
                rasterizer_.Triangle(v[0], v[1], v[2]);
                break;
            case Op::Pair: {
                const RasterVertex* first[3] = {&v[0], &v[1], &v[2]};
                const RasterVertex* second[3] = {&v[3], &v[4], &v[5]};
                rasterizer_.TrianglePair(first, second);
                break;
            }
            case Op::Line:
                rasterizer_.Line(v[0], v[1]);
                break;
            case Op::Point:
                rasterizer_.Point(v[0]);
                break;
            case Op::Setup:
                break;
            }
        }
    }
}

// Copies the outside rows of [from, to) between the target and keptPixels_ (out: from the
// target).
void KeptRows::CopyRows(bool out, int from, int to)
{
    const int width = int(target_->Width()), height = int(target_->Height());
    // For a copy back the size equals that of the saving, as Drop runs when the band changes, so
    // resize leaves the pixels alone.
    keptPixels_.resize(size_t(width) * size_t(top_ + height - bottom_));
    // Rows can stand as they are if they held the kept pixels at the last End and the target's
    // count of whole writes has not moved since.
    const bool inPlace = !out && inPlace_ && target_->WholeWrites() == inPlaceWrites_;
    for (int y = std::max(from, 0); y < std::min(to, height); ++y) {
        // Jumps over the band. The range may span it or lie outside it, but must not start inside
        // it below top_, where the row index would be wrong.
        if (y == top_)
            y = bottom_;
        if (y >= std::min(to, height))
            break;
        // Rows below the band follow directly on those above: with a band of 100 to 380, row 400
        // is kept as row 120.
        uint32_t* kept = keptPixels_.data() + size_t(y < top_ ? y : y - (bottom_ - top_)) * size_t(width);
        if (out)
            std::memcpy(kept, target_->FilledRasterRowToRead<uint32_t>(uint32_t(y)), size_t(width) * 4);
        else if (inPlace && target_->RowUnwritten(uint32_t(y)))
            LeaveRow(y); // it holds the kept pixels already
        else
            std::memcpy(target_->OverwrittenRasterRow<uint32_t>(uint32_t(y)), kept, size_t(width) * 4);
    }
}

bool KeptRows::KeptRowsMatch(int from, int to) const
{
    const int width = int(target_->Width()), height = int(target_->Height());
    for (int y = std::max(from, 0); y < std::min(to, height); ++y) {
        if (y == top_)
            y = bottom_;
        if (y >= std::min(to, height))
            break;
        const uint32_t* kept = keptPixels_.data() + size_t(y < top_ ? y : y - (bottom_ - top_)) * size_t(width);
        if (std::memcmp(kept, target_->FilledRasterRowToRead<uint32_t>(uint32_t(y)), size_t(width) * 4) != 0)
            return false;
    }
    return true;
}

bool KeptRows::StripSame(size_t strip) const
{
    const Parts& now = strips_[strip];
    const Parts& then = keptStrips_[strip];
    // Offsets may differ between frames, so lengths and contents are compared instead. One more
    // triangle elsewhere moves a part from [50, 87) to [87, 124) and it still matches.
    if (now.size() != then.size())
        return false;
    for (size_t i = 0; i < now.size(); ++i) {
        const size_t length = now[i].second - now[i].first;
        if (then[i].second - then[i].first != length
            || !std::equal(key_.begin() + now[i].first, key_.begin() + now[i].second,
                           keptKey_.begin() + then[i].first))
            return false;
    }
    return true;
}

bool KeptRows::KeepSameStrips(int& reusedRows)
{
    // The header holds the clear colour and the target's size and format, which every strip
    // depends on, so a difference there rules out all strips.
    if (!keptValid_ || unkeyable_ || keptStrips_.size() != strips_.size() || keptKey_.size() < headerSize_
        || !std::equal(key_.begin(), key_.begin() + std::ptrdiff_t(headerSize_), keptKey_.begin()))
        return false;
    // Runs of strips the same, and of strips changed, as bands of rows.
    const int height = int(target_->Height());
    std::vector<std::pair<int, int>> same, changed;
    int sameRows = 0;
    for (size_t strip = 0; strip < strips_.size(); ++strip) {
        const int from = int(strip) * kStripRows, to = std::min(from + kStripRows, height);
        // The strip's rows outside the band: above it, below it, or both.
        const std::pair<int, int> pieces[2] = {{from, std::min(to, top_)}, {std::max(from, bottom_), to}};
        bool isSame = false, compared = false;
        for (const auto& [low, high] : pieces) {
            if (low >= high)
                continue;
            if (!compared) {
                isSame = StripSame(strip);
                compared = true;
            }
            auto& runs = isSame ? same : changed;
            if (!runs.empty() && runs.back().second == low)
                runs.back().second = high;
            else
                runs.emplace_back(low, high);
            sameRows += isSame ? high - low : 0;
        }
    }
    const int outsideRows = top_ + height - bottom_;
    // Leaves before anything is drawn or swapped, so End can still draw the whole frame. Of 200
    // outside rows, 99 the same are too few and 100 are enough.
    if (sameRows * 2 < outsideRows)
        return false;
    bool match = true;
    if (verifying_) {
        Replay(same);
        for (const auto& [from, to] : same)
            match = match && KeptRowsMatch(from, to);
        mismatches_ += match ? 0 : 1;
    } else {
        for (const auto& [from, to] : same)
            CopyRows(false, from, to);
    }
    Replay(changed);
    // The unchanged rows are already in keptPixels_, so just the changed ones are saved. After a
    // mismatch all outside rows are saved as drawn, so the copy agrees with the new key.
    for (const auto& [from, to] : match ? changed : OutsideBands())
        CopyRows(true, from, to);
    keptKey_.swap(key_);
    keptStrips_.swap(strips_);
    ++partReuses_;
    reusedRows = sameRows;
    return true;
}

void KeptRows::End()
{
    if (!active_)
        return;
    // Cleared before any pixel is touched, so a Settle arriving during the replay finds Flush with
    // nothing to do instead of replaying again.
    active_ = false;
    const int height = int(target_->Height());
    const int outsideRows = top_ + height - bottom_;
    int reusedRows = 0;
    bool rowsKept = true; // the outside rows hold keptPixels_
    if (keptValid_ && !unkeyable_ && key_ == keptKey_) {
        bool same = true;
        if (verifying_) {
            Replay(OutsideBands());
            same = KeptRowsMatch(0, height);
            mismatches_ += same ? 0 : 1;
        }
        if (same) {
            CopyRows(false, 0, height);
            ++reuses_;
            misses_ = 0;
            reusedRows = outsideRows;
        }
        rowsKept = same;
        resumed_ = false;
    } else if (KeepSameStrips(reusedRows)) {
        misses_ = 0;
        resumed_ = false;
    } else {
        Replay(OutsideBands());
        // The first frame after a pause draws the rows the next one compares with.
        if (++misses_ >= 3 && !resumed_)
            pause_ = 1 << std::min(misses_ - 3, 3);
        // A frame with a texture that has no serial also invalidates the older copy, so the next
        // frame is drawn in full.
        keptValid_ = !unkeyable_;
        if (keptValid_) {
            CopyRows(true, 0, height);
            keptKey_.swap(key_);
            keptStrips_.swap(strips_);
        }
        rowsKept = keptValid_;
        resumed_ = false;
    }
    // Keeping that leaves few rows as they were costs more than it saves.
    stretchRows_ += outsideRows;
    stretchReused_ += reusedRows;
    if (++stretchFrames_ >= kStretch) {
        // With 200 outside rows, 30 frames make 6000; fewer than 3000 reused starts the long
        // pause. Frames ended by Flush are not counted, as End returns early for them.
        if (stretchReused_ * 2 < stretchRows_) {
            pause_ = std::max(pause_, kLongPause);
            ++longPauses_;
        }
        stretchFrames_ = 0;
        stretchRows_ = stretchReused_ = 0;
    }
    // From here on the target's notes of written rows tell which rows still hold them.
    inPlace_ = rowsKept;
    // Done after the last copy or replay, because those write the rows themselves and would count
    // as later writes.
    if (rowsKept) {
        for (const auto& [from, to] : OutsideBands())
            target_->MarkRowsUnwritten(uint32_t(from), uint32_t(to));
        inPlaceWrites_ = target_->WholeWrites();
    }
    Forget();
}

void KeptRows::LeaveRow(int y)
{
    target_->DropRowFill(uint32_t(y));
    // A changed height starts the flags afresh. Otherwise they add up until FrameShown clears
    // them.
    if (leftRows_.size() != target_->Height())
        leftRows_.assign(target_->Height(), 0);
    leftRows_[size_t(y)] = 1;
    anyLeft_ = true;
    ++rowsLeft_;
}

const uint8_t* KeptRows::RowsLeftAsShown()
{
    if (!anyLeft_ || !target_ || leftRows_.size() != target_->Height())
        return nullptr;
    if (target_->WholeWrites() != inPlaceWrites_)
        return nullptr;
    bool any = false;
    for (size_t y = 0; y < leftRows_.size(); ++y) {
        // A flag is lowered for good once its row has been written, so later calls can only report
        // fewer rows. The pointer returned is into leftRows_ and holds until that vector changes.
        leftRows_[y] = leftRows_[y] && target_->RowUnwritten(uint32_t(y));
        any = any || leftRows_[y];
    }
    return any ? leftRows_.data() : nullptr;
}

void KeptRows::FrameShown()
{
    // While anyLeft_ is false all flags are zero, so the fill can be skipped.
    if (anyLeft_)
        std::fill(leftRows_.begin(), leftRows_.end(), uint8_t(0));
    anyLeft_ = false;
}

void KeptRows::Flush()
{
    if (!active_)
        return;
    active_ = false;
    // Must come before Forget, which empties the record. The rows saved by an earlier frame stay
    // valid for a later match.
    Replay(OutsideBands());
    Forget();
}

void KeptRows::Drop()
{
    // Runs first because a replay needs target_ and the band; if a frame is active, the target
    // must still exist.
    Flush();
    keptValid_ = false;
    inPlace_ = false;
    FrameShown();
    misses_ = pause_ = 0;
    resumed_ = false;
    stretchFrames_ = 0;
    stretchRows_ = stretchReused_ = 0;
    keptKey_.clear();
    keptStrips_.clear();
    keptPixels_.clear();
    keptPixels_.shrink_to_fit();
}

void KeptRows::Forget()
{
    for (Surface* surface : marked_)
        if (surface->Pending() == this)
            surface->ClearPending();
    marked_.clear();
    commands_.clear();
    setups_.clear();
    vertices_.clear();
    key_.clear();
    // A set-up still waiting belongs to the finished frame and must not be recorded into the next.
    pendingRecorded_ = true;
}

} // namespace gfx::detail
