/*
 * Collects draws and clears into a record, then replays that record on horizontal slices of the
 * rows, one rasteriser per slice. Begin, the primitive calls and Fill append to recording_;
 * StartMaking swaps it into making_ and starts the threads, and FinishMaking joins them, releases
 * the surfaces and empties the record for reuse. Submit leaves the new record in flight, while
 * Flush and Settle wait for draws to be finished. While keying is on, draws into the kept target
 * also go into a key per strip, which ChooseLeftStrips compares with the last keyed record to find
 * strips that need no drawing. A Begin must come before the primitives it applies to, and making_
 * must not change while the slices read it.
 */
#include "platform/gfx/FrameRecorder.h"

#include "platform/gfx/BandThreads.h"
#include "platform/gfx/KeptRows.h"
#include "platform/gfx/PixelKernels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <thread>

namespace gfx::detail {
namespace {

// Rows a primitive with these vertex rows may touch, with a row to spare on either side.
void RowRange(const RasterVertex* const* vertices, int count, int& top, int& bottom)
{
    double low = vertices[0]->y, high = vertices[0]->y;
    for (int i = 1; i < count; ++i) {
        low = std::min(low, vertices[i]->y);
        high = std::max(high, vertices[i]->y);
    }
    // NaN fails both tests and keeps the whole range; the rasteriser rejects it.
    top = low > -1.0e6 ? int(std::floor(low)) - 1 : INT_MIN;
    // The spare rows make the range generous: vertices from y 10.2 to 12.7 give rows 9 to 14. The
    // limits also keep the conversion to int in range for huge coordinates.
    bottom = high < 1.0e6 ? int(std::ceil(high)) + 1 : INT_MAX;
}

// CPU time of the calling thread, in milliseconds.
double ThreadMilliseconds()
{
    // CPU time rather than wall time, so a slice whose thread was descheduled does not look
    // expensive to Rebalance.
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Tested only when a set-up begins, so the primitives following one set-up can carry a record past
// it.
constexpr size_t kMaxCommands = 1 << 18;
// Slices a band: enough that the threads finish close together, few enough that walking
// the record once a slice stays cheap.
constexpr int kSlicesPerBand = 4;
constexpr size_t kMaxVertices = 1 << 20;
constexpr int kStripRows = KeptRows::kStripRows;
// Opens a set-up's part of the kept rows' key (a primitive's part opens with its Op).
constexpr uint64_t kSetupTag = 0x5E7u << 8;

} // namespace

// One rasteriser per slice, so slices running at once share no rasteriser state. split_ holds one
// entry more than there are slices: with 2 bands there are 8 slices and 9 borders, from 0 to 1 in
// steps of 0.125. One thread fewer than the bands is created, since the caller serves as the last.
FrameRecorder::FrameRecorder(int bands) : bands_(std::max(bands, 2)), slices_(bands_ * kSlicesPerBand)
{
    for (int i = 0; i <= slices_; ++i)
        split_.push_back(double(i) / slices_);
    cost_.assign(size_t(slices_), 0.0);
    spent_.assign(size_t(slices_), 0.0);
    for (int i = 0; i < slices_; ++i)
        rasterizers_.push_back(std::make_unique<Rasterizer>());
    threads_ = std::make_unique<BandThreads>(bands_ - 1);
}

// Adds up the band's run of slices: band 1 covers slices 4 to 7. spent_ grows in Rebalance, so a
// record still in flight is not counted yet.
double FrameRecorder::BandMilliseconds(int band) const
{
    double spent = 0.0;
    for (int i = band * kSlicesPerBand; i < (band + 1) * kSlicesPerBand && i < slices_; ++i)
        spent += spent_[size_t(i)];
    return spent;
}

// Surfaces marked by this recorder point back to it, so the draws are made and the marks removed
// before it goes.
FrameRecorder::~FrameRecorder()
{
    Flush();
}

void FrameRecorder::Uses(Surface* surface, bool written)
{
    if (!surface)
        return;
    // Read before MarkPending renews the marks. It keeps a surface from entering the marked list
    // again on each set-up of the same record; MarkPending is still called, since a surface first
    // sampled may now be written.
    const bool known = surface->Pending() == this && surface->UsedBy() == recording_.number;
    surface->MarkPending(this, written, recording_.number); // may flush another recorder's draws
    if (!known)
        recording_.marked.push_back(surface);
}

void FrameRecorder::Begin(const RasterSetup& setup, Texture* const textures[2])
{
    // A caller that never shows its frames still has them made, a bounded record at a time.
    if (recording_.commands.size() >= kMaxCommands || recording_.vertices.size() >= kMaxVertices)
        Flush();
    // The marks carry recording_.number, so they must follow the Flush above, which starts a
    // record with a new number.
    Uses(setup.target, true);
    Uses(setup.depthStencil, true);
    for (int st = 0; st < setup.stageCount; ++st)
        if (Texture* texture = textures[st])
            for (uint32_t level = 0; level < texture->GetLevelCount(); ++level)
                Uses(texture->Level(level), false);
    // The setup is stored by value and found by index. Its open row range plays no part in replay,
    // where set-ups are handled before the row test.
    recording_.commands.push_back(Command{Op::Setup, INT_MIN, INT_MAX, uint32_t(recording_.setups.size())});
    recording_.setups.push_back(setup);
    setupKeyed_ = (keying_ || keyEnded_) && setup.target == recording_.keep.target;
    // The clip's bottom is exclusive and this pair is inclusive: a clip of 100 to 200 gives rows
    // 100 to 199.
    setupRows_ = {setup.clip.top, setup.clip.bottom - 1};
    // The set-up's words are only prepared here. Add puts them in the key once a primitive reaches
    // a strip outside the band, so set-ups that draw only inside the band add nothing.
    if (setupKeyed_ && keying_) {
        bool unkeyable = setup.zEnable || setup.stencilEnable;
        setupKey_.assign(1, kSetupTag);
        AppendSetupKey(setupKey_, setup, textures, unkeyable);
        setupUnsafe_ = unkeyable;
        setupPartAdded_ = false;
    }
}

// The strips vector keeps its size and only its lists are emptied, so their storage serves the
// next record.
void FrameRecorder::Keep::Clear()
{
    on = unkeyable = anyLeft = false;
    target = nullptr;
    top = bottom = 0;
    key.clear();
    headerSize = 0;
    for (Parts& parts : strips)
        parts.clear();
    drawnAfter.clear();
    left.clear();
}

// Starts the key with a header of what all strips depend on: the surface, its size and format, the
// band and the clear colour. If any of it differs from the last keyed record, no strip is left.
// The band is clamped to the surface, and a bottom above top becomes an empty band.
void FrameRecorder::KeepRows(Surface* target, int top, int bottom, uint32_t clearColour)
{
    Keep& keep = recording_.keep;
    keep.Clear();
    const int height = int(target->Height());
    keep.on = true;
    keep.target = target;
    keep.top = std::clamp(top, 0, height);
    keep.bottom = std::clamp(bottom, keep.top, height);
    keep.key = {uint64_t(reinterpret_cast<uintptr_t>(target)), uint64_t(target->Width()), uint64_t(height),
                uint64_t(target->Format()), uint64_t(keep.top), uint64_t(keep.bottom), uint64_t(clearColour)};
    keep.headerSize = keep.key.size();
    // Rounded up, so a last strip with fewer rows still counts.
    const size_t strips = size_t((height + kStripRows - 1) / kStripRows);
    keep.strips.resize(strips);
    keep.drawnAfter.assign(strips, 0);
    // No set-up noted for any strip yet, so the first keyed primitive in a strip brings its
    // set-up's part along.
    stripSetup_.assign(strips, UINT32_MAX);
    keying_ = true;
    keyEnded_ = false;
    setupKeyed_ = false; // until the next set-up
}

// From here draws into the target are no longer keyed but mark the strips they reach through
// DrawnAfter. Fills do so at once, primitives from the next Begin on.
void FrameRecorder::EndKeptRows()
{
    if (!keying_)
        return;
    keying_ = false;
    keyEnded_ = true;
    setupKeyed_ = false;
}

void FrameRecorder::DropKeptRows()
{
    // Must come first: finishing a keyed record sets keptValid_ again in KeptRecordMade.
    Flush();
    keptValid_ = false;
    kept_.Clear();
}

// Gives inclusive strip numbers. Rows off the target are clamped to the first or last strip, and
// the 64-bit clamp accepts the INT_MIN and INT_MAX that RowRange may give. Without strips the
// result is 0 and -1, so the callers' loops do not run.
void FrameRecorder::StripsReached(int top, int bottom, int& first, int& last) const
{
    const int strips = int(recording_.keep.strips.size());
    if (strips == 0) {
        first = 0;
        last = -1;
        return;
    }
    first = int(std::clamp<int64_t>(top, 0, int64_t(strips) * kStripRows - 1) / kStripRows);
    last = int(std::clamp<int64_t>(bottom, 0, int64_t(strips) * kStripRows - 1) / kStripRows);
}

// A strip that the band only partly covers counts as inside. If strips had 16 rows and the band
// were 40 to 100, strip 1 (rows 16 to 31) would be outside, but strip 2 (rows 32 to 47) would not.
bool FrameRecorder::StripOutside(int strip) const
{
    const Keep& keep = recording_.keep;
    return (strip + 1) * kStripRows <= keep.top || strip * kStripRows >= keep.bottom;
}

// Expects the command's words already at the end of the key, starting at `from`. They are cut off
// again if no strip outside the band is reached; otherwise the strips refer to the same stored
// words by offsets, so a tall primitive is stored once.
void FrameRecorder::KeyCommand(int top, int bottom, size_t from)
{
    Keep& keep = recording_.keep;
    int first = 0, last = -1;
    if (top <= bottom)
        StripsReached(top, bottom, first, last);
    bool outside = false;
    for (int strip = first; strip <= last && !outside; ++strip)
        outside = StripOutside(strip);
    if (!outside) {
        keep.key.resize(from);
        return;
    }
    for (int strip = first; strip <= last; ++strip) {
        if (!StripOutside(strip))
            continue;
        Parts& parts = keep.strips[size_t(strip)];
        // A strip takes the set-up's part once per serial, before the first primitive that needs
        // it. The part is empty after a Fill, which depends on no set-up.
        if (stripSetup_[size_t(strip)] != setupSerial_ && setupPart_.second > setupPart_.first) {
            stripSetup_[size_t(strip)] = setupSerial_;
            parts.push_back(setupPart_);
        }
        parts.emplace_back(uint32_t(from), uint32_t(keep.key.size()));
    }
}

// Without KeepRows in this record drawnAfter is empty and there is nothing to note.
void FrameRecorder::DrawnAfter(int top, int bottom)
{
    Keep& keep = recording_.keep;
    if (top > bottom || keep.drawnAfter.empty())
        return;
    int first = 0, last = -1;
    StripsReached(top, bottom, first, last);
    for (int strip = first; strip <= last; ++strip)
        keep.drawnAfter[size_t(strip)] = 1;
}

// Copies the vertices, so the caller's may go once this returns. The callers pass the vertex count
// from before the copy as index, which makes it the position of the primitive's first vertex.
void FrameRecorder::Add(Op op, uint32_t index, const RasterVertex* const* vertices, int count)
{
    Command command{op, 0, 0, index};
    RowRange(vertices, count, command.top, command.bottom);
    recording_.commands.push_back(command);
    for (int i = 0; i < count; ++i)
        recording_.vertices.push_back(*vertices[i]);
    if (!setupKeyed_)
        return;
    // The rows the set-up's clip lets it reach.
    const int top = std::max(command.top, setupRows_.first), bottom = std::min(command.bottom, setupRows_.second);
    if (top > bottom)
        return;
    Keep& keep = recording_.keep;
    if (keyEnded_) {
        DrawnAfter(top, bottom);
        return;
    }
    // One unkeyable draw spoils the whole record's key, so adding more would be wasted.
    if (keep.unkeyable)
        return;
    int first = 0, last = -1;
    StripsReached(top, bottom, first, last);
    bool outside = false;
    for (int strip = first; strip <= last && !outside; ++strip)
        outside = StripOutside(strip);
    // Primitives that stay within strips touching the band are drawn anyway and need no key.
    if (!outside)
        return;
    if (setupUnsafe_) {
        keep.unkeyable = true; // depth, stencil or a texture without a serial on kept rows
        return;
    }
    // First keyed primitive since the set-up began or since a Fill: the set-up's words go in ahead
    // of it under a new serial, so that strips can tell this part from earlier ones.
    if (!setupPartAdded_) {
        setupPart_.first = uint32_t(keep.key.size());
        keep.key.insert(keep.key.end(), setupKey_.begin(), setupKey_.end());
        setupPart_.second = uint32_t(keep.key.size());
        ++setupSerial_;
        setupPartAdded_ = true;
    }
    const size_t from = keep.key.size();
    keep.key.push_back(uint64_t(op));
    for (int i = 0; i < count; ++i)
        AppendVertexKey(keep.key, *vertices[i]);
    KeyCommand(top, bottom, from);
}

void FrameRecorder::Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    const RasterVertex* v[3] = {&a, &b, &c};
    Add(Op::Triangle, uint32_t(recording_.vertices.size()), v, 3);
}

// Six vertices in a row under one command, whose row range covers both triangles. ReplayRows
// splits them again as 0 to 2 and 3 to 5.
void FrameRecorder::TrianglePair(const RasterVertex* first[3], const RasterVertex* second[3])
{
    const RasterVertex* v[6] = {first[0], first[1], first[2], second[0], second[1], second[2]};
    Add(Op::Pair, uint32_t(recording_.vertices.size()), v, 6);
}

void FrameRecorder::Line(const RasterVertex& a, const RasterVertex& b)
{
    const RasterVertex* v[2] = {&a, &b};
    Add(Op::Line, uint32_t(recording_.vertices.size()), v, 2);
}

void FrameRecorder::Point(const RasterVertex& a)
{
    const RasterVertex* v[1] = {&a};
    Add(Op::Point, uint32_t(recording_.vertices.size()), v, 1);
}

void FrameRecorder::Fill(Surface* surface, const RECT& rect, uint32_t keep, uint32_t value)
{
    Uses(surface, true);
    // The rectangle's bottom is exclusive, a command's is inclusive.
    recording_.commands.push_back(Command{Op::Fill, rect.top, rect.bottom - 1, uint32_t(recording_.fills.size())});
    recording_.fills.push_back(FillCommand{surface, rect, keep, value});
    Keep& kept = recording_.keep;
    if (!(keying_ || keyEnded_) || surface != kept.target || rect.left >= rect.right)
        return;
    if (keyEnded_) {
        DrawnAfter(rect.top, rect.bottom - 1);
        return;
    }
    // The fill's words hold all that decides its result, so it is keyed without a set-up. Clearing
    // setupPart_ below keeps KeyCommand from adding one.
    const size_t from = kept.key.size();
    kept.key.insert(kept.key.end(), {uint64_t(Op::Fill), uint64_t(uint32_t(rect.left)), uint64_t(uint32_t(rect.top)),
                                     uint64_t(uint32_t(rect.right)), uint64_t(uint32_t(rect.bottom)), uint64_t(keep),
                                     uint64_t(value)});
    setupPartAdded_ = false; // the set-up's part goes again before its next primitive
    ++setupSerial_;
    setupPart_ = {0, 0};
    KeyCommand(rect.top, rect.bottom - 1, from);
}

// Finishes the record in flight first, keeping the order of the record numbers, then makes the
// current one and waits for it. A call arriving while FinishMaking joins the threads returns at
// once. A record with marks but no commands still goes through, so that its surfaces are released.
void FrameRecorder::Flush()
{
    if (flushing_)
        return;
    FinishMaking();
    if (!recording_.commands.empty() || !recording_.marked.empty()) {
        StartMaking(false);
        FinishMaking();
    }
}

// Reading pixels waits for the last record that writes them; changing them also waits for records
// that sample them. With record 5 in flight and 6 being recorded, a surface written by 5 and
// sampled by 6 needs only FinishMaking to be read, but a Flush to be changed.
void FrameRecorder::Settle(const Surface& surface, bool change)
{
    const uint64_t needed = change ? surface.UsedBy() : surface.WrittenBy();
    if (needed <= made_ || flushing_)
        return;
    if (inFlight_ && needed <= making_.number)
        FinishMaking();
    else
        Flush();
}

// The order matters: the earlier record is finished and its hook asked for a copy, the row counter
// is reset, the slices start and wait on it, and only then are the rows copied.
void FrameRecorder::Submit()
{
    const bool copy = FinishMaking(true);
    if (copy)
        copied_.store(0, std::memory_order_relaxed); // before any thread starts
    StartMaking(true);
    if (copy)
        CopyOut();
}

// Publishes progress after each block of 16 rows: a slice ending at row 40 of a longer copy may
// start once 48 rows are done. The release store pairs with the acquire load in ReplayJob, so no
// slice draws over a row before it has been read.
void FrameRecorder::CopyOut()
{
    constexpr int kBlockRows = 16;
    const FrameCopy copy = copy_;
    for (int y = 0; y < copy.rows; y += kBlockRows) {
        const int end = std::min(copy.rows, y + kBlockRows);
        for (int row = y; row < end; ++row)
            StreamRow(copy.to + size_t(row) * size_t(copy.toPitch), copy.from + size_t(row) * size_t(copy.fromPitch),
                      size_t(copy.rowBytes));
        copied_.store(end, std::memory_order_release);
    }
    FinishStreamedRows(); // before the buffer is sent
    // Back to the value that makes no slice wait, for records made without a copy.
    copied_.store(INT32_MAX, std::memory_order_release);
}

void FrameRecorder::StartMaking(bool submitted)
{
    // A record made before EndKeptRows is not keyed whole: nothing of it is left.
    if (keying_)
        recording_.keep.on = false;
    keying_ = keyEnded_ = setupKeyed_ = false;
    std::swap(making_, recording_); // what was made before is forgotten: recording_ starts empty
    recording_.number = making_.number + 1;
    making_.submitted = submitted;
    inFlight_ = true;
    // Done before the threads start, since the slices read keep.left without locking.
    ChooseLeftStrips();
    // An empty record starts no threads but remains in flight, so FinishMaking still releases its
    // surfaces and calls the hook if it was submitted.
    if (making_.commands.empty())
        return;
    // One split of the rows for the whole record, so that a row's pixels (colour, depth and
    // stencil) are only ever touched by one slice.
    making_.height = 0;
    for (const RasterSetup& setup : making_.setups)
        making_.height = std::max(making_.height, setup.target->Height());
    for (const FillCommand& fill : making_.fills)
        making_.height = std::max(making_.height, fill.surface->Height());
    ++flushes_;
    threads_->Start(&FrameRecorder::ReplayJob, this, slices_);
}

// Completes the record in flight: joins the threads, updates the borders and kept rows, releases
// surfaces, and empties the record before calling the hook. Returns true only within Submit, when
// the hook has filled copy_.
bool FrameRecorder::FinishMaking(bool overlap)
{
    if (!inFlight_)
        return false;
    // An empty record ran no slices, and cost_ would still hold the times of an earlier one.
    const bool drawn = threads_->Running();
    flushing_ = true;
    threads_->Join();
    flushing_ = false;
    made_ = making_.number;
    inFlight_ = false;
    if (drawn)
        Rebalance();
    KeptRecordMade();
    // A surface that the record now being recorded also uses carries a higher number and stays
    // pending.
    for (Surface* surface : making_.marked)
        if (surface->Pending() == this && surface->UsedBy() <= made_)
            surface->ClearPending();
    making_.commands.clear();
    making_.setups.clear();
    making_.vertices.clear();
    making_.fills.clear();
    making_.marked.clear();
    const bool submitted = making_.submitted;
    making_.submitted = false;
    // Called last, when the record is already marked as made, so the hook can access the frame's
    // pixels without waiting for it again.
    return submitted && hook_ && hook_(hookContext_, overlap, copy_) && overlap;
}

void FrameRecorder::ChooseLeftStrips()
{
    Keep& keep = making_.keep;
    keep.left.clear();
    keep.anyLeft = false;
    // A record without a usable key leaves no strips. The older kept key survives it if the record
    // does not write the kept target, so an unrelated flush between two frames costs nothing.
    if (!keep.on || keep.unkeyable) {
        // The kept target written without a key: its strips no longer hold the kept draws.
        bool writes = keep.on;
        for (const RasterSetup& setup : making_.setups)
            writes = writes || setup.target == kept_.target;
        for (const FillCommand& fill : making_.fills)
            writes = writes || fill.surface == kept_.target;
        if (writes)
            keptValid_ = false;
        return;
    }
    // Returning here leaves keep.left empty and anyLeft false, so all rows are drawn. The header
    // sizes are compared before the words, so the comparison stays within both keys.
    if (!keptValid_ || kept_.target != keep.target || kept_.strips.size() != keep.strips.size()
        || keep.target->WholeWrites() != keptWrites_ || kept_.headerSize != keep.headerSize
        || !std::equal(keep.key.begin(), keep.key.begin() + std::ptrdiff_t(keep.headerSize), kept_.key.begin()))
        return;
    keep.left.assign(keep.strips.size(), 0);
    for (size_t strip = 0; strip < keep.strips.size(); ++strip) {
        const int top = int(strip) * kStripRows;
        const bool outside = top + kStripRows <= keep.top || top >= keep.bottom;
        // Leaving a strip skips all writes into the target there, including those after
        // EndKeptRows, so such writes in this record rule it out. Those in the kept record rule it
        // out too, as the pixels then hold more than its key describes.
        if (!outside || keep.drawnAfter[strip] || kept_.drawnAfter[strip])
            continue;
        const Parts& now = keep.strips[strip];
        const Parts& then = kept_.strips[strip];
        // Lengths and words are compared, not offsets: a part at 20 to 34 now matches one at 50 to
        // 64 then if the 14 words agree. A strip that no draw reached either time matches as well,
        // since it holds just the clear colour.
        bool same = now.size() == then.size();
        for (size_t i = 0; same && i < now.size(); ++i)
            same = now[i].second - now[i].first == then[i].second - then[i].first
                   && std::equal(keep.key.begin() + now[i].first, keep.key.begin() + now[i].second,
                                 kept_.key.begin() + then[i].first);
        if (same) {
            keep.left[strip] = 1;
            keep.anyLeft = true;
            ++keptStrips_;
        }
    }
    keptRecords_ += keep.anyLeft ? 1 : 0;
}

// Swapping hands the old key's storage back for reuse. The count of whole writes is taken now, so
// that a later change shows the target was written by other means.
void FrameRecorder::KeptRecordMade()
{
    Keep& keep = making_.keep;
    if (keep.on && !keep.unkeyable) {
        std::swap(kept_, keep);
        keptValid_ = true;
        keptWrites_ = kept_.target->WholeWrites();
    }
    keep.Clear();
}

void FrameRecorder::ReplayJob(void* recorder, int slice)
{
    auto& self = *static_cast<FrameRecorder*>(recorder);
    // The rows this slice draws on must have been copied out of the frame before.
    const int rowsEnd = int(std::lround(self.split_[size_t(slice) + 1] * self.making_.height));
    for (int spins = 0; self.copied_.load(std::memory_order_acquire) < std::min(rowsEnd, self.copy_.rows); ++spins)
        if (spins > 64)
            std::this_thread::yield();
    // Started after the wait, so spinning is not charged to the slice and does not distort the
    // borders.
    const double start = ThreadMilliseconds();
    self.Replay(slice);
    self.cost_[size_t(slice)] = ThreadMilliseconds() - start;
}

void FrameRecorder::Rebalance()
{
    // The rows' cost taken as even within each slice: the split that would have given every
    // slice the same share, approached halfway. Small records say little and are left out.
    double total = 0.0;
    for (int slice = 0; slice < slices_; ++slice) {
        total += cost_[size_t(slice)];
        spent_[size_t(slice)] += cost_[size_t(slice)];
    }
    // spent_ has already been updated, so small records still count in BandMilliseconds.
    if (total < 0.5)
        return;
    // The least share of the height a slice may have: with 8 slices, 1/64.
    const double minShare = 1.0 / (8.0 * slices_);
    std::vector<double> even(split_.size());
    even.front() = 0.0;
    even.back() = 1.0;
    int slice = 0;
    double before = 0.0; // cost of the slices above `slice`
    // Finds the point where the running cost reaches k shares. Say 8 equal slices cost 9, 1, 1, 1,
    // 1, 1, 1, 1: the share is 2, so the first border belongs 2/9 into slice 0, at about 0.028.
    // Halfway there from 0.125 is about 0.076. The goals rise with k, so `slice` and `before`
    // carry on from one border to the next.
    for (int k = 1; k < slices_; ++k) {
        const double goal = total * k / slices_;
        while (slice < slices_ - 1 && before + cost_[size_t(slice)] < goal)
            before += cost_[size_t(slice++)];
        const double width = split_[size_t(slice) + 1] - split_[size_t(slice)];
        const double part = cost_[size_t(slice)] > 0.0 ? (goal - before) / cost_[size_t(slice)] : 0.5;
        even[size_t(k)] = split_[size_t(slice)] + width * std::clamp(part, 0.0, 1.0);
    }
    for (int k = 1; k < slices_; ++k) {
        const double moved = 0.5 * (split_[size_t(k)] + even[size_t(k)]);
        // The lower bound uses the border just moved above, and the upper one reserves the least
        // share for the slices below, so the borders stay in order.
        split_[size_t(k)] = std::clamp(moved, split_[size_t(k) - 1] + minShare, 1.0 - minShare * (slices_ - k));
    }
}

// Neighbouring slices round the same split value, so no row is drawn twice or missed: at height
// 100 a border of 0.125 becomes 13, giving rows 0 to 12 and then 13 onwards.
void FrameRecorder::Replay(int slice)
{
    const Record& record = making_;
    const double height = record.height;
    const int rowsTop = int(std::lround(split_[size_t(slice)] * height));
    const int rowsEnd = int(std::lround(split_[size_t(slice) + 1] * height)); // exclusive
    if (rowsTop >= rowsEnd)
        return;
    const Keep& keep = record.keep;
    if (!keep.anyLeft) {
        ReplayRows(slice, rowsTop, rowsEnd, false);
        return;
    }
    // Rows below the kept target, present when another surface of the record is taller, are always
    // drawn.
    const int keptRows = std::min(int(keep.left.size()) * kStripRows, int(keep.target->Height()));
    auto isLeft = [&](int y) { return y < keptRows && keep.left[size_t(y / kStripRows)] != 0; };
    std::vector<uint32_t> before;
    // Walks runs of rows that are all left or all drawn, since ReplayRows goes through the whole
    // record once per run.
    for (int y = rowsTop; y < rowsEnd;) {
        const bool leave = isLeft(y);
        int end = y + 1;
        while (end < rowsEnd && isLeft(end) == leave)
            ++end;
        if (leave && verifying_) {
            // Drawn as well: the rows must come out as they stood.
            const size_t rowBytes = size_t(keep.target->Width()) * 4;
            before.resize(size_t(end - y) * rowBytes / 4);
            for (int row = y; row < end; ++row)
                std::memcpy(before.data() + size_t(row - y) * rowBytes / 4, keep.target->RasterRow<uint32_t>(uint32_t(row)),
                            rowBytes);
            ReplayRows(slice, y, end, false);
            for (int row = y; row < end; ++row)
                if (std::memcmp(before.data() + size_t(row - y) * rowBytes / 4,
                                keep.target->RasterRow<uint32_t>(uint32_t(row)), rowBytes) != 0) {
                    // Counts a run with differences once, however many rows differ.
                    mismatches_.fetch_add(1);
                    break;
                }
        } else {
            ReplayRows(slice, y, end, leave);
        }
        y = end;
    }
}

// Walks the record in order, which keeps later writes over earlier ones. A set-up begins on the
// rasteriser only when a primitive reaches these rows, so set-ups without work here cost little.
void FrameRecorder::ReplayRows(int slice, int rowsTop, int rowsEnd, bool leaveTarget)
{
    const Record& record = making_;
    const Surface* keptTarget = leaveTarget ? record.keep.target : nullptr;
    Rasterizer& rasterizer = *rasterizers_[size_t(slice)];
    const RasterSetup* setup = nullptr; // the current set-up, not yet begun on this slice
    bool live = false;                  // the current set-up clips to rows of this slice
    bool begun = false;
    for (const Command& command : record.commands) {
        if (command.op == Op::Setup) {
            setup = &record.setups[command.index];
            live = setup->clip.top < rowsEnd && setup->clip.bottom > rowsTop && setup->target != keptTarget;
            begun = false;
            continue;
        }
        // The command's bottom row is inclusive, rowsEnd is exclusive.
        if (command.bottom < rowsTop || command.top >= rowsEnd)
            continue;
        // Handled before the test of `live`, because a fill has its own surface and does not
        // depend on the current set-up.
        if (command.op == Op::Fill) {
            const FillCommand& fill = record.fills[command.index];
            if (fill.surface == keptTarget)
                continue;
            RECT rows = fill.rect;
            rows.top = std::max<int32_t>(rows.top, rowsTop);
            rows.bottom = std::min<int32_t>(rows.bottom, rowsEnd);
            FillRows(*fill.surface, rows, fill.keep, fill.value);
            continue;
        }
        if (!live)
            continue;
        if (!begun) {
            // The record is shared by all slices, so the clip is narrowed on a copy. This is what
            // keeps a primitive crossing a border within the slice's own rows.
            RasterSetup clipped = *setup;
            clipped.clip.top = std::max<int32_t>(clipped.clip.top, rowsTop);
            clipped.clip.bottom = std::min<int32_t>(clipped.clip.bottom, rowsEnd);
            rasterizer.Begin(clipped);
            begun = true;
        }
        const RasterVertex* v = &record.vertices[command.index];
        switch (command.op) {
        case Op::Triangle: rasterizer.Triangle(v[0], v[1], v[2]); break;
        case Op::Pair: {
            const RasterVertex* first[3] = {&v[0], &v[1], &v[2]};
            const RasterVertex* second[3] = {&v[3], &v[4], &v[5]};
            rasterizer.TrianglePair(first, second);
            break;
        }
        case Op::Line: rasterizer.Line(v[0], v[1]); break;
        case Op::Point: rasterizer.Point(v[0]); break;
        default: break;
        }
    }
}

} // namespace gfx::detail
