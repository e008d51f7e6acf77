#pragma once
// Reference-counted device resources: surfaces, textures, vertex and index buffers and
// the end-of-frame query.
//
// Every resource starts with one reference, held by whoever created it. AddRef/Release
// count references; the last Release deletes the object. `Ref<T>` holds one reference
// RAII-style. The device holds its own references to what is bound to it, so a texture
// released by its owner while still set on the device stays valid until unbound.
//
// Resources of D3DPOOL_DEFAULT (and the back buffer while someone holds it) must all be
// released before Device::Reset, as on the hardware device; managed and system-memory
// resources survive a reset.

#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/PageBackedAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace gfx {

class Device;

class Resource {
public:
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    virtual uint32_t AddRef();
    virtual uint32_t Release();
    uint32_t RefCount() const { return refs_.load(); }

    // Counts this resource in a device's tally of objects that block a reset.
    void TrackIn(std::shared_ptr<std::atomic<int>> tally);

protected:
    Resource() = default;
    virtual ~Resource();

private:
    std::atomic<uint32_t> refs_{1};
    std::shared_ptr<std::atomic<int>> tally_;
};

// Holds one reference. Adopt() takes over a reference (as returned by Create calls).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(T* adopt) : p_(adopt) {}
    Ref(const Ref& other) : p_(other.p_) { if (p_) p_->AddRef(); }
    Ref(Ref&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ~Ref() { reset(); }
    Ref& operator=(const Ref& other) { Ref(other).swap(*this); return *this; }
    Ref& operator=(Ref&& other) noexcept { Ref(std::move(other)).swap(*this); return *this; }

    static Ref Share(T* p) { if (p) p->AddRef(); return Ref(p); }
    void reset() { if (p_) { T* p = p_; p_ = nullptr; p->Release(); } }
    // Releases what is held and returns the slot for a Create call's out parameter.
    T** out() { reset(); return &p_; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void swap(Ref& other) noexcept { std::swap(p_, other.p_); }

private:
    T* p_ = nullptr;
};

class Texture;
class Surface;

// Draws recorded but not yet made (the device's banded frames). A surface they draw into or
// sample from names them, and they are made before its pixels are read or changed. Records
// are numbered from 1 in the order they are made; a surface keeps the numbers of the latest
// records that use it and that write it.
class PendingDraws {
public:
    // Makes every pending draw.
    virtual void Flush() = 0;
    // Makes the pending draws that a read (change false) or change of the surface's pixels
    // must wait for.
    virtual void Settle(const Surface& surface, bool change) = 0;

protected:
    ~PendingDraws() = default;
};

// A 2-D image: a texture level, a render target, an off-screen plain surface or the
// depth-stencil buffer (D24S8: depth in the low 24 bits, stencil in the top byte).
// A texture level counts its references on its texture.
//
// Every access to the pixels (locks, Bits, Row, ReadPixel, WritePixel) first makes the
// pending draws that touch them: reads wait for the draws into the surface, changes also
// for the draws sampling it. RasterRow is the device's own access while it makes them.
class Surface : public Resource {
public:
    Surface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
            Texture* container = nullptr);
    ~Surface() override;

    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
    // Locks a rectangle (whole surface when null). Fails when already locked or when the
    // rectangle lies outside the surface.
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect();
    bool IsLocked() const { return locked_; }

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    D3DFORMAT Format() const { return format_; }
    D3DPOOL Pool() const { return pool_; }
    DWORD Usage() const { return usage_; }
    int Pitch() const { return pitch_; }
    uint8_t* Bits() { BeforeWrite(); return store_; }
    const uint8_t* Bits() const { BeforeRead(); return store_; }
    template <class P> P* Row(uint32_t y) { BeforeWrite(); return RasterRow<P>(y); }
    template <class P> const P* Row(uint32_t y) const { BeforeRead(); return reinterpret_cast<const P*>(store_ + size_t(y) * pitch_); }
    // Without waiting for pending draws: for the device making them.
    template <class P> P* RasterRow(uint32_t y) { return reinterpret_cast<P*>(store_ + size_t(y) * pitch_); }
    Texture* Container() const { return container_; }

    // Names record `record` of the pending draws as writing (or only sampling) this surface;
    // a surface pending on other draws has those made first.
    void MarkPending(PendingDraws* draws, bool written, uint64_t record);
    // Forgets the pending draws (they have been made).
    void ClearPending() const { pending_ = nullptr; usedBy_ = writtenBy_ = 0; }
    const PendingDraws* Pending() const { return pending_; }
    uint64_t UsedBy() const { return usedBy_; }       // the latest record drawing with it, 0 none
    uint64_t WrittenBy() const { return writtenBy_; } // the latest record drawing into it, 0 none
    // Makes the pending draws that a read (or a change) of the pixels must wait for, then the
    // rows' pending fills.
    void BeforeRead() const
    {
        SettleDraws(false);
        MakeRowFills();
    }
    void BeforeWrite() const
    {
        SettleDraws(true);
        MakeRowFills();
        TopBytesChanged();
        ++wholeWrites_;
    }
    void SettleDraws(bool change) const
    {
        if (change ? usedBy_ : writtenBy_)
            pending_->Settle(*this, change);
    }

    // The depth-stencil buffer's fills of whole rows wait until the row is next touched: a
    // frame tests depth on a few of them, and a clear of the others would only be cleared
    // again. Row y becomes (row & keep) | value, after the fills before it. A colour surface
    // defers them while SetRowFillsDeferred is on (the device's back buffer without band
    // threads): a clear is then made row by row just before the row is drawn, or not at all
    // where a draw replaces the whole row.
    void FillRowsLater(uint32_t top, uint32_t bottom, uint32_t keep, uint32_t value);
    // Turns deferred fills of whole rows on or off for a colour surface (off makes the pending
    // ones). Only while no other thread draws into it.
    void SetRowFillsDeferred(bool on);
    bool FillsRowsLater() const { return !rowFills_.empty(); }
    // Row y's top bytes (the stencil) may now differ from one another: the rasteriser wrote
    // stencil values into it. A row whose top bytes are all alike takes a depth-only fill
    // without reading the row.
    void TopBytesChanged(uint32_t y)
    {
        if (!rowFills_.empty())
            rowFills_[y].evenTop = false;
    }
    // Whether row y still waits for a fill that sets every word's depth (the low 24 bits)
    // alike, with that depth: then the row's depths are known without making the fill.
    bool EvenPendingDepth(uint32_t y, uint32_t& depth) const
    {
        if (rowFills_.empty() || !rowFills_[y].pending || (rowFills_[y].keep & 0x00FFFFFFu) != 0)
            return false;
        depth = rowFills_[y].value & 0x00FFFFFFu;
        return true;
    }
    // RasterRow with the row's pending fill made: the device's access to a row it draws into.
    // Rows of different bands may be asked for at once.
    template <class P> P* FilledRasterRow(uint32_t y) { return FilledRasterRow<P>(y, 0, int(width_)); }
    // The same for a write of the row's pixels [x, x + count) alone.
    template <class P> P* FilledRasterRow(uint32_t y, int x, int count)
    {
        if (!rowFills_.empty()) {
            if (rowFills_[y].pending)
                MakeRowFill(y);
            rowFills_[y].written = true;
            if (count > 0) {
                const int first = x >> cellShift_, last = (x + count - 1) >> cellShift_;
                rowFills_[y].cells |= (~uint64_t(0) >> (63 - (last - first))) << first;
            }
        }
        return RasterRow<P>(y);
    }
    // The same for a row the device only reads.
    template <class P> const P* FilledRasterRowToRead(uint32_t y)
    {
        if (!rowFills_.empty() && rowFills_[y].pending)
            MakeRowFill(y);
        return RasterRow<P>(y);
    }
    // RasterRow for a write of every pixel of the row that reads none: a pending fill of the
    // row is dropped, as nothing would see it.
    template <class P> P* OverwrittenRasterRow(uint32_t y)
    {
        if (!rowFills_.empty()) {
            rowFills_[y].pending = false;
            rowFills_[y].written = true;
            rowFills_[y].cells = ~uint64_t(0);
        }
        return RasterRow<P>(y);
    }
    // Cells of columns written since MarkCellsUnwritten, for a colour surface deferring fills:
    // bit i of row y's cells covers columns [i << CellShift(), (i + 1) << CellShift()). A row
    // written without its columns given, or filled, has every cell written. Like the rows'
    // notes, only while one thread at a time draws each row.
    int CellShift() const { return cellShift_; }
    uint64_t WrittenCells(uint32_t y) const { return y < rowFills_.size() ? rowFills_[y].cells : ~uint64_t(0); }
    void MarkCellsUnwritten()
    {
        for (RowFill& fill : rowFills_)
            fill.cells = 0;
    }
    // Rows written since: with fills deferred, a colour surface notes the rows the device
    // writes (or fills) after MarkRowsUnwritten; any other write of its pixels counts for
    // every row (WholeWrites). Without deferred fills every row counts as written.
    void MarkRowsUnwritten(uint32_t top, uint32_t bottom)
    {
        const uint32_t end = bottom < rowFills_.size() ? bottom : uint32_t(rowFills_.size());
        for (uint32_t y = top; y < end; ++y)
            rowFills_[y].written = false;
    }
    bool RowUnwritten(uint32_t y) const { return y < rowFills_.size() && !rowFills_[y].written; }
    uint64_t WholeWrites() const { return wholeWrites_; }
    // Drops row y's pending fill when the row is left as it is because it already holds what
    // would be written over the fill.
    void DropRowFill(uint32_t y)
    {
        if (y < rowFills_.size())
            rowFills_[y].pending = false;
    }
    // Makes every pending fill of whole rows.
    void MakeRowFills() const
    {
        if (rowFillsPending_.load(std::memory_order_relaxed))
            MakeAllRowFills();
    }
    // The pixels as the draws made so far left them, without waiting for pending ones: for
    // the device showing a frame it has finished.
    const uint8_t* MadeBits() const { return store_; }

    // The pixels may live in memory the surface does not own (a window's own buffer, for a
    // back buffer shown without a copy). MoveInto copies them into `pixels` (Pitch() bytes a
    // row, Height() rows), which must outlive the stay; MoveHome brings them back into a store
    // of the surface's own, copied when `keep` (otherwise the memory they lived in is gone,
    // and the pixels start as zeros). Only while nothing draws into or reads the surface.
    void MoveInto(uint8_t* pixels);
    void MoveHome(bool keep);
    bool LivesElsewhere() const { return elsewhere_; }

    // Pixel (x, y) as ARGB whatever the format (X8 reads alpha 255).
    D3DCOLOR ReadPixel(uint32_t x, uint32_t y) const;
    void WritePixel(uint32_t x, uint32_t y, D3DCOLOR argb);
    // Notes a change of the pixels made without a lock (drawing into a render target).
    void MarkModified();
    uint64_t Generation() const { return generation_; }

private:
    uint32_t width_, height_;
    D3DFORMAT format_;
    D3DPOOL pool_;
    DWORD usage_;
    int pitch_;
    std::vector<uint8_t, PageBackedAllocator<uint8_t>> bits_; // the own store, empty while elsewhere
    uint8_t* store_ = nullptr;                               // where the pixels are
    bool elsewhere_ = false;
    Texture* container_;
    bool locked_ = false;
    bool lockedForWrite_ = false;
    uint64_t generation_ = 0;
    mutable PendingDraws* pending_ = nullptr;
    mutable uint64_t usedBy_ = 0, writtenBy_ = 0;

    struct RowFill {
        uint32_t keep = 0, value = 0;
        bool pending = false;
        bool evenTop = true; // every word of the row (as made, without the pending fill) has top as its top byte
        uint8_t top = 0;
        bool written = true; // since MarkRowsUnwritten
        uint64_t cells = ~uint64_t(0); // since MarkCellsUnwritten
    };
    mutable uint64_t wholeWrites_ = 0;
    void TopBytesChanged() const
    {
        if (format_ == D3DFMT_D24S8)
            for (RowFill& fill : rowFills_)
                fill.evenTop = false;
    }
    void MakeRowFill(uint32_t y) const;
    void MakeAllRowFills() const;
    // One a row for a depth-stencil buffer and a colour surface deferring fills, else none.
    mutable std::vector<RowFill> rowFills_;
    int cellShift_ = 0; // columns per cell: at most 64 cells a row
    mutable std::atomic<bool> rowFillsPending_{false};
};

// What the rasteriser samples: ARGB texels of one level.
struct TexelView {
    const uint32_t* texels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0; // in texels
};

// Texels [begin, end) of one row, all alike.
struct TexelRun {
    uint32_t begin, end;
};

class Texture : public Resource {
public:
    Texture(uint32_t width, uint32_t height, uint32_t levels, D3DFORMAT format, D3DPOOL pool, DWORD usage);
    ~Texture() override;

    uint32_t GetLevelCount() const { return static_cast<uint32_t>(levels_.size()); }
    HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) const;
    HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(uint32_t level);
    // Hands out one reference to the level's surface.
    HRESULT GetSurfaceLevel(uint32_t level, Surface** surface);
    Surface* Level(uint32_t level) const { return level < levels_.size() ? levels_[level].get() : nullptr; }

    D3DFORMAT Format() const { return format_; }
    D3DPOOL Pool() const { return pool_; }
    DWORD Usage() const { return usage_; }
    // Level 0 as ARGB texels (converted on demand for the formats other than A8R8G8B8).
    TexelView View();
    // Any level as ARGB texels (level 0 is View()).
    TexelView LevelView(uint32_t level);
    // Lets spans drawn from level 0 again (same place, same scale) reuse the texels fetched
    // for them before until the pixels change: a picture drawn scaled or between texels in
    // the same place frame after frame (on unless turned off). Needs a serial (textures the
    // device made have one).
    void ReuseSampledRows(bool on) { reuseRows_ = on; }
    // The serial when its spans reuse rows, else 0.
    uint64_t ReusedRowsSerial() const { return reuseRows_ ? serial_ : 0; }
    // Per row and per column of level 0 (View()): 1 where every texel is clear (alpha 0), 0
    // elsewhere; found again after the pixels change. For spans that would change nothing.
    const uint8_t* ClearRows();
    const uint8_t* ClearColumns();
    // Per row of level 0: 1 where every texel is the same as the row's first. Null until the
    // pixels have stayed the same for two asks (a texture changed on every frame is not
    // scanned on every frame); found again after a change. For spans along even rows.
    const uint8_t* EvenRows();
    // Found with EvenRows (valid while it gives the same rows): each row's runs of at least
    // kShortestRun like texels, left to right; row y's are Runs()[RunOffsets()[y] to
    // RunOffsets()[y + 1]).
    static constexpr uint32_t kShortestRun = 32;
    const uint32_t* RunOffsets() const { return runOffsets_.data(); }
    const TexelRun* Runs() const { return runs_.data(); }
    // The device's number for the texture, unique among those it made (0: none).
    void SetSerial(uint64_t serial) { serial_ = serial; }
    uint64_t Serial() const { return serial_; }

private:
    struct ConvertedLevel {
        std::vector<uint32_t> texels;
        uint64_t generation = ~uint64_t(0);
    };

    D3DFORMAT format_;
    D3DPOOL pool_;
    DWORD usage_;
    std::vector<std::unique_ptr<Surface>> levels_;
    std::vector<uint32_t, PageBackedAllocator<uint32_t>> converted_;
    uint64_t convertedGeneration_ = ~uint64_t(0);
    std::vector<ConvertedLevel> convertedLevels_; // levels 1.. of formats other than A8R8G8B8
    uint64_t serial_ = 0;
    bool reuseRows_ = true;
    void FindClearLines();
    std::vector<uint8_t> clearRows_, clearColumns_;
    uint64_t clearLinesGeneration_ = ~uint64_t(0);
    std::vector<uint8_t> evenRows_;
    std::vector<uint32_t> runOffsets_;
    std::vector<TexelRun> runs_;
    uint64_t evenRowsGeneration_ = ~uint64_t(0), evenRowsAskedAt_ = ~uint64_t(0);
};

class VertexBuffer : public Resource {
public:
    VertexBuffer(uint32_t length, DWORD usage, DWORD fvf, D3DPOOL pool);
    // Locks a byte range (size 0 = to the end).
    HRESULT Lock(uint32_t offset, uint32_t size, void** data, DWORD flags);
    HRESULT Unlock();
    uint32_t Length() const { return static_cast<uint32_t>(data_.size()); }
    DWORD Fvf() const { return fvf_; }
    D3DPOOL Pool() const { return pool_; }
    const uint8_t* Data() const { return data_.data(); }

private:
    std::vector<uint8_t> data_;
    DWORD usage_;
    DWORD fvf_;
    D3DPOOL pool_;
    bool locked_ = false;
};

class IndexBuffer : public Resource {
public:
    IndexBuffer(uint32_t length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    HRESULT Lock(uint32_t offset, uint32_t size, void** data, DWORD flags);
    HRESULT Unlock();
    uint32_t Length() const { return static_cast<uint32_t>(data_.size()); }
    D3DFORMAT Format() const { return format_; }
    D3DPOOL Pool() const { return pool_; }
    const uint8_t* Data() const { return data_.data(); }

private:
    std::vector<uint8_t> data_;
    DWORD usage_;
    D3DFORMAT format_;
    D3DPOOL pool_;
    bool locked_ = false;
};

// The end-of-frame query. The software device finishes each draw before returning, so an
// issued query is always signalled.
class Query : public Resource {
public:
    HRESULT Issue(DWORD flags);
    // Writes TRUE (a 32-bit 1) when data is given; S_FALSE before the first Issue.
    HRESULT GetData(void* data, uint32_t size, DWORD flags);

private:
    bool issued_ = false;
};

// Pixel format conversions shared by the device, the D3DX helpers and screenshots.
D3DCOLOR DecodePixel(D3DFORMAT format, const uint8_t* pixel);
void EncodePixel(D3DFORMAT format, D3DCOLOR argb, uint8_t* pixel);

} // namespace gfx
