/*
 * Keeps pixels, vertices and indices in plain memory behind the reference-counted objects of a
 * Direct3D-style device. A surface's pixels can lag behind what was asked of it, through draws
 * recorded but not made and row fills not yet written, so locks and pixel accesses call BeforeRead
 * or BeforeWrite first. Changes raise the surface's generation number. A texture owns its levels,
 * which pass reference counting on to it, and it compares their generations with those stored
 * beside its converted texels and row tables to know when to rebuild them.
 */
#include "platform/gfx/Resources.h"

#include "platform/gfx/PixelKernels.h"

#include <algorithm>
#include <cstring>

namespace gfx {

bool IntersectRect(RECT* out, const RECT* a, const RECT* b)
{
    // Built in a local first, so out may be the same rectangle as a or b.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Right and bottom are exclusive: rectangles that merely touch along an edge count as not
    // meeting, and out becomes all zeros.
    if (r.left >= r.right || r.top >= r.bottom) {
        *out = RECT{};
        return false;
    }
    *out = r;
    return true;
}

int BytesPerPixel(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D24S8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_A4R4G4B4:
        return 2;
    default:
        // Callers that multiply by this get 0 for a format not listed; the Surface constructor
        // raises it to 1 for its pitch.
        return 0;
    }
}

uint32_t FvfVertexSize(DWORD fvf)
{
    uint32_t size = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: size = 12; break;
    case D3DFVF_XYZRHW: size = 16; break;
    default: return 0;
    }
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    // Each texture coordinate set counts as two floats. A vertex with XYZRHW, diffuse and one set
    // is 16 + 4 + 8 = 28 bytes. A position type other than the two above gives 0 for the whole
    // format.
    size += 8 * ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    return size;
}

static uint32_t Expand4(uint32_t v) { return v * 17; }
// The top bits are repeated in the low ones so that the full range is reached: 31 gives 248 | 7 =
// 255, and 16 gives 128 | 4 = 132. Expand4 does the same by multiplying, 15 x 17 = 255.
static uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
static uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }

D3DCOLOR DecodePixel(D3DFORMAT format, const uint8_t* p)
{
    switch (format) {
    case D3DFMT_A8R8G8B8: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case D3DFMT_X8R8G8B8: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        // The stored top byte is ignored, so texels of a format without alpha come out opaque.
        return v | 0xFF000000u;
    }
    case D3DFMT_R8G8B8:
        return 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    case D3DFMT_R5G6B5: {
        const uint32_t v = p[0] | (uint32_t(p[1]) << 8);
        return 0xFF000000u | (Expand5(v >> 11) << 16) | (Expand6((v >> 5) & 63) << 8) | Expand5(v & 31);
    }
    case D3DFMT_A4R4G4B4: {
        const uint32_t v = p[0] | (uint32_t(p[1]) << 8);
        return (Expand4(v >> 12) << 24) | (Expand4((v >> 8) & 15) << 16) | (Expand4((v >> 4) & 15) << 8)
               | Expand4(v & 15);
    }
    default:
        return 0;
    }
}

// Narrow formats drop each channel's low bits without rounding: a red of 132 becomes 16 in R5G6B5,
// which DecodePixel turns back into 132, but 135 also becomes 16. A format not listed leaves p
// untouched.
void EncodePixel(D3DFORMAT format, D3DCOLOR c, uint8_t* p)
{
    const uint32_t a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    switch (format) {
    case D3DFMT_A8R8G8B8:
        std::memcpy(p, &c, 4);
        break;
    case D3DFMT_X8R8G8B8: {
        const uint32_t v = c | 0xFF000000u;
        std::memcpy(p, &v, 4);
        break;
    }
    case D3DFMT_R8G8B8:
        p[0] = uint8_t(b);
        p[1] = uint8_t(g);
        p[2] = uint8_t(r);
        break;
    case D3DFMT_R5G6B5: {
        const uint32_t v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        break;
    }
    case D3DFMT_A4R4G4B4: {
        const uint32_t v = ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        break;
    }
    default:
        break;
    }
}

// --- Resource ---------------------------------------------------------------------------

uint32_t Resource::AddRef() { return ++refs_; }

uint32_t Resource::Release()
{
    // The count is copied first because the object, refs_ included, is gone after the delete.
    const uint32_t left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

// Moves this resource's count of one from its old tally to the new one. A null tally just takes it
// out of the old. The destructor gives back whatever count is still held, so a tally shows how
// many live resources are in it.
void Resource::TrackIn(std::shared_ptr<std::atomic<int>> tally)
{
    if (tally_)
        --*tally_;
    tally_ = std::move(tally);
    if (tally_)
        ++*tally_;
}

Resource::~Resource()
{
    if (tally_)
        --*tally_;
}

// --- Surface ----------------------------------------------------------------------------

Surface::Surface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool, DWORD usage, Texture* container)
    : width_(width), height_(height), format_(format), pool_(pool), usage_(usage),
      pitch_(static_cast<int>(((width * std::max(1, BytesPerPixel(format))) + 3u) & ~3u)),
      bits_(size_t(pitch_) * height), store_(bits_.data()), container_(container)
{
    // Widens the cells until at most 64 span a row, the last one possibly partial. A width of 1000
    // makes 125 cells at shift 3, still too many, and 63 at shift 4.
    while ((uint64_t(width) + (uint64_t(1) << cellShift_) - 1) >> cellShift_ > 64)
        ++cellShift_;
    if (format == D3DFMT_D24S8)
        rowFills_.resize(height);
}

// Notes a fill for each row instead of writing it. A fill turns a stored word w into (w & keep) |
// value. Rows past the end of rowFills_ are dropped, so on a surface that defers no fills this
// does nothing.
void Surface::FillRowsLater(uint32_t top, uint32_t bottom, uint32_t keep, uint32_t value)
{
    bottom = std::min(bottom, uint32_t(rowFills_.size()));
    for (uint32_t y = top; y < bottom; ++y) {
        RowFill& fill = rowFills_[y];
        if (fill.pending) { // one fill that does both
            // Applying the old fill and then the new one equals a single fill with both keeps
            // combined. A pending keep 0, value 0x00FFFFFF followed by keep 0x00FFFFFF, value
            // 0x05000000 becomes keep 0, value 0x05FFFFFF. The value must be masked before the new
            // one is added.
            fill.value = (fill.value & keep) | value;
            fill.keep &= keep;
        } else {
            fill.keep = keep;
            fill.value = value;
            fill.pending = true;
        }
        // Keeping only top bytes that are all alike is setting them.
        if (fill.evenTop && (fill.keep & 0x00FFFFFFu) == 0) {
            // With top bytes all 5, keep 0xFF000000 and value 0x00FFFFFF become keep 0 and value
            // 0x05FFFFFF, so nothing of the old row matters any more.
            fill.value |= (uint32_t(fill.top) << 24) & fill.keep;
            fill.keep = 0;
        }
    }
    if (top < bottom)
        rowFillsPending_.store(true, std::memory_order_relaxed);
}

void Surface::SetRowFillsDeferred(bool on)
{
    // D24S8 surfaces have row fills from construction and keep them; for other formats a call that
    // asks for the present state changes nothing.
    if (format_ == D3DFMT_D24S8 || on == !rowFills_.empty())
        return;
    if (on) {
        rowFills_.resize(height_);
        return;
    }
    // Pending fills exist only as entries in rowFills_, so they must reach the pixels before the
    // entries are cleared.
    MakeRowFills();
    rowFills_.clear();
}

// Writes one row's fill into the store and updates what is known of the row. It does not look at
// pending itself: called on a row already made, it would apply the last fill again over newer
// pixels.
void Surface::MakeRowFill(uint32_t y) const
{
    RowFill& fill = rowFills_[y];
    detail::FillWords(reinterpret_cast<uint32_t*>(store_ + size_t(y) * pitch_), int(width_),
                      fill.keep, fill.value);
    fill.pending = false;
    fill.written = true;
    fill.cells = ~uint64_t(0);
    // No old top bit survives, so every top byte in the row is now the value's. If some survive,
    // the bytes stay alike only if they were before: a top of 0x35 with 0x0F kept and 0x40 set
    // becomes 0x45.
    if ((fill.keep >> 24) == 0) {
        fill.evenTop = true;
        fill.top = uint8_t(fill.value >> 24);
    } else if (fill.evenTop) {
        fill.top = uint8_t((fill.top & (fill.keep >> 24)) | (fill.value >> 24));
    }
}

void Surface::MakeAllRowFills() const
{
    for (uint32_t y = 0; y < rowFills_.size(); ++y)
        if (rowFills_[y].pending)
            MakeRowFill(y);
    // Cleared once no row is pending. MakeRowFill leaves this flag alone, so it may stay set after
    // single rows have been made one by one.
    rowFillsPending_.store(false, std::memory_order_relaxed);
}

Surface::~Surface()
{
    // Runs while the pixel store still exists, since members are destroyed after this body.
    SettleDraws(true);
}

// A surface is tied to one PendingDraws at a time, so another one's draws are flushed before this
// one takes over. Both reads and writes move usedBy_ on; writtenBy_ keeps the record of the last
// write.
void Surface::MarkPending(PendingDraws* draws, bool written, uint64_t record)
{
    if (pending_ && pending_ != draws)
        pending_->Flush();
    pending_ = draws;
    usedBy_ = record;
    if (written)
        writtenBy_ = record;
}

// A texture level has no life of its own: its references count on the texture, which is what gets
// deleted at zero. Counting here instead would let a level delete itself while the texture still
// owns it.
uint32_t Surface::AddRef() { return container_ ? container_->AddRef() : Resource::AddRef(); }
uint32_t Surface::Release() { return container_ ? container_->Release() : Resource::Release(); }

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) const
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = format_;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage_;
    desc->Pool = pool_;
    desc->Width = width_;
    desc->Height = height_;
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // One lock at a time; a second fails until UnlockRect.
    if (!locked || locked_)
        return D3DERR_INVALIDCALL;
    RECT r{0, 0, int32_t(width_), int32_t(height_)};
    if (rect) {
        // An empty rectangle passes, as does one starting at the right or bottom edge; reversed or
        // outside ones fail before any state changes.
        if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(width_) || rect->bottom > int32_t(height_)
            || rect->left > rect->right || rect->top > rect->bottom)
            return D3DERR_INVALIDCALL;
        r = *rect;
    }
    if (flags & D3DLOCK_READONLY)
        BeforeRead();
    else
        BeforeWrite();
    locked_ = true;
    lockedForWrite_ = (flags & D3DLOCK_READONLY) == 0;
    // Callers must step rows by this and not by width: it is rounded up to four bytes, so three
    // R8G8B8 pixels take 9 bytes but a pitch of 12.
    locked->Pitch = pitch_;
    locked->pBits = store_ + size_t(r.top) * pitch_ + size_t(r.left) * BytesPerPixel(format_);
    return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
    if (!locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    // Raised here and not in LockRect because the caller writes between the two; copies made from
    // the old pixels are then found stale. A read-only lock leaves them valid.
    if (lockedForWrite_)
        ++generation_;
    return D3D_OK;
}

D3DCOLOR Surface::ReadPixel(uint32_t x, uint32_t y) const
{
    if (x >= width_ || y >= height_)
        return 0;
    BeforeRead();
    return DecodePixel(format_, store_ + size_t(y) * pitch_ + size_t(x) * BytesPerPixel(format_));
}

void Surface::WritePixel(uint32_t x, uint32_t y, D3DCOLOR argb)
{
    if (x >= width_ || y >= height_)
        return;
    BeforeWrite();
    EncodePixel(format_, argb, store_ + size_t(y) * pitch_ + size_t(x) * BytesPerPixel(format_));
    // Every written pixel raises the generation, so a texture's converted texels are rebuilt at
    // the next view after even one.
    ++generation_;
}

void Surface::MarkModified() { ++generation_; }

// Moves the pixels into memory the caller provides, which must hold pitch times height bytes and
// stay valid until MoveHome or the surface's end. The generation stays as it is because the
// contents do not change.
void Surface::MoveInto(uint8_t* pixels)
{
    if (!pixels || pixels == store_)
        return;
    // Draws and fills must land in the old store before the copy, or their results would be
    // missing from the new one.
    SettleDraws(true);
    MakeRowFills();
    std::memcpy(pixels, store_, size_t(pitch_) * height_);
    store_ = pixels;
    elsewhere_ = true;
    // Swapping with an empty temporary releases the old storage, where clear() would keep its
    // capacity.
    std::vector<uint8_t, PageBackedAllocator<uint8_t>>().swap(bits_);
}

// Returns the pixels to storage of the surface's own. With keep false the old contents are given
// up: nothing is copied, and the raised generation makes copies derived from them stale.
void Surface::MoveHome(bool keep)
{
    if (!elsewhere_)
        return;
    std::vector<uint8_t, PageBackedAllocator<uint8_t>> own(size_t(pitch_) * height_);
    if (keep) {
        SettleDraws(true);
        MakeRowFills();
        std::memcpy(own.data(), store_, own.size());
    } else {
        ++generation_; // draws still pending are made into the new store
        ++wholeWrites_; // the pixels are gone
    }
    bits_.swap(own);
    store_ = bits_.data();
    elsewhere_ = false;
}

// --- Texture ----------------------------------------------------------------------------

Texture::Texture(uint32_t width, uint32_t height, uint32_t levels, D3DFORMAT format, D3DPOOL pool, DWORD usage)
    : format_(format), pool_(pool), usage_(usage)
{
    uint32_t w = width, h = height;
    // Zero levels counts as one, and the chain ends early at 1 x 1: an 8 x 2 texture asked for ten
    // levels gets 8 x 2, 4 x 1, 2 x 1 and 1 x 1. Odd sizes halve downwards, 5 to 2.
    for (uint32_t i = 0; i < std::max(1u, levels); ++i) {
        levels_.push_back(std::make_unique<Surface>(w, h, format, pool, usage, this));
        if (w == 1 && h == 1)
            break;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
}

Texture::~Texture()
{
    // Pending draws may sample the converted texels, which go before the levels do.
    for (const auto& level : levels_)
        level->BeforeWrite();
}

HRESULT Texture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) const
{
    if (level >= levels_.size())
        return D3DERR_INVALIDCALL;
    HRESULT hr = levels_[level]->GetDesc(desc);
    // The level describes itself as a surface; asked through the texture, its type is replaced.
    if (SUCCEEDED(hr))
        desc->Type = D3DRTYPE_TEXTURE;
    return hr;
}

HRESULT Texture::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (level >= levels_.size())
        return D3DERR_INVALIDCALL;
    return levels_[level]->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(uint32_t level)
{
    if (level >= levels_.size())
        return D3DERR_INVALIDCALL;
    return levels_[level]->UnlockRect();
}

HRESULT Texture::GetSurfaceLevel(uint32_t level, Surface** surface)
{
    if (!surface || level >= levels_.size())
        return D3DERR_INVALIDCALL;
    // The level shares the texture's count, so this reference is the one the caller's Release on
    // the surface gives back.
    AddRef();
    *surface = levels_[level].get();
    return D3D_OK;
}

// Gives the top level as 32-bit texels: straight from the surface when it is A8R8G8B8, otherwise
// from a converted copy remade when the generation has changed. The view's pitch counts texels,
// not bytes, and its pointer holds only until the texels are changed or moved.
TexelView Texture::View()
{
    const Surface& top = *levels_[0];
    TexelView view;
    view.width = int(top.Width());
    view.height = int(top.Height());
    if (format_ == D3DFMT_A8R8G8B8) {
        view.texels = top.Row<uint32_t>(0);
        view.pitch = top.Pitch() / 4;
        return view;
    }
    if (convertedGeneration_ != top.Generation()) {
        top.BeforeWrite(); // pending draws sample the texels converted before
        converted_.resize(size_t(view.width) * view.height);
        const int bpp = BytesPerPixel(format_);
        for (int y = 0; y < view.height; ++y) {
            const uint8_t* row = top.Row<uint8_t>(uint32_t(y));
            for (int x = 0; x < view.width; ++x)
                converted_[size_t(y) * view.width + x] = DecodePixel(format_, row + size_t(x) * bpp);
        }
        convertedGeneration_ = top.Generation();
    }
    view.texels = converted_.data();
    view.pitch = view.width;
    return view;
}

void Texture::FindClearLines()
{
    const Surface& top = *levels_[0];
    if (clearLinesGeneration_ == top.Generation())
        return;
    top.BeforeWrite(); // pending draws read the lines found before
    const TexelView view = View();
    // Every line starts as clear, and one texel with any alpha rules out both its row and its
    // column. In a 2 x 2 texture with only the top right texel visible, the rows become 0, 1 and
    // the columns 1, 0.
    clearRows_.assign(size_t(view.height), 1);
    clearColumns_.assign(size_t(view.width), 1);
    for (int y = 0; y < view.height; ++y) {
        const uint32_t* row = view.texels + size_t(y) * size_t(view.pitch);
        for (int x = 0; x < view.width; ++x)
            if (row[x] >> 24) {
                clearRows_[size_t(y)] = 0;
                clearColumns_[size_t(x)] = 0;
            }
    }
    clearLinesGeneration_ = top.Generation();
}

const uint8_t* Texture::ClearRows()
{
    FindClearLines();
    return clearRows_.data();
}

const uint8_t* Texture::ClearColumns()
{
    FindClearLines();
    return clearColumns_.data();
}

// Finds rows of one single colour and, in runs_, stretches of equal texels. The first call after a
// change returns null and just notes the generation; the second does the scan. A texture changed
// between calls thus never pays for it, and callers must cope with null.
const uint8_t* Texture::EvenRows()
{
    const Surface& top = *levels_[0];
    const uint64_t generation = top.Generation();
    if (evenRowsGeneration_ == generation)
        return evenRows_.data();
    if (evenRowsAskedAt_ != generation) {
        evenRowsAskedAt_ = generation;
        return nullptr;
    }
    // No pending draw reads the rows found before: the change that made them stale made
    // those draws, and the draws since found none.
    top.BeforeRead();
    const TexelView view = View();
    evenRows_.assign(size_t(view.height), 1);
    runOffsets_.assign(size_t(view.height) + 1, 0);
    runs_.clear();
    const uint32_t width = uint32_t(view.width);
    for (int y = 0; y < view.height; ++y) {
        const uint32_t* row = view.texels + size_t(y) * size_t(view.pitch);
        // Each pass covers one run of equal texels, and the next begins where it ended.
        for (uint32_t begin = 0, end = 0; begin < width; begin = end) {
            for (end = begin + 1; end < width && row[end] == row[begin];)
                ++end;
            if (end - begin >= kShortestRun)
                runs_.push_back({begin, end});
            // Overwritten by every run, so the last one decides, and it starts at 0 only when it
            // is the whole row: 7 7 7 2 ends with the run from 3 to 4 and gives 0.
            evenRows_[size_t(y)] = begin == 0 && end == width;
        }
        // Row y's runs lie from entry y up to entry y + 1. Rows with 2, 0 and 1 runs give offsets
        // 0, 2, 2, 3.
        runOffsets_[size_t(y) + 1] = uint32_t(runs_.size());
    }
    evenRowsGeneration_ = generation;
    return evenRows_.data();
}

TexelView Texture::LevelView(uint32_t level)
{
    // A level past the last falls back to the top one instead of failing.
    if (level == 0 || level >= levels_.size())
        return View();
    const Surface& surface = *levels_[level];
    TexelView view;
    view.width = int(surface.Width());
    view.height = int(surface.Height());
    if (format_ == D3DFMT_A8R8G8B8) {
        view.texels = surface.Row<uint32_t>(0);
        view.pitch = surface.Pitch() / 4;
        return view;
    }
    if (convertedLevels_.size() < levels_.size()) {
        for (const auto& other : levels_)
            other->BeforeWrite(); // the caches move
        convertedLevels_.resize(levels_.size());
    }
    ConvertedLevel& cache = convertedLevels_[level];
    // Each level is compared with its own surface's generation, so changing one level does not
    // reconvert the others.
    if (cache.generation != surface.Generation()) {
        surface.BeforeWrite();
        cache.texels.resize(size_t(view.width) * view.height);
        const int bpp = BytesPerPixel(format_);
        for (int y = 0; y < view.height; ++y) {
            const uint8_t* row = surface.Row<uint8_t>(uint32_t(y));
            for (int x = 0; x < view.width; ++x)
                cache.texels[size_t(y) * view.width + x] = DecodePixel(format_, row + size_t(x) * bpp);
        }
        cache.generation = surface.Generation();
    }
    view.texels = cache.texels.data();
    view.pitch = view.width;
    return view;
}

// --- Buffers and query ------------------------------------------------------------------

VertexBuffer::VertexBuffer(uint32_t length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : data_(length, 0), usage_(usage), fvf_(fvf), pool_(pool)
{
}

HRESULT VertexBuffer::Lock(uint32_t offset, uint32_t size, void** data, DWORD)
{
    // A size of 0 skips the length test, so any offset up to the buffer's end is accepted. The
    // flags are ignored.
    if (!data || locked_ || offset > data_.size() || (size && offset + size > data_.size()))
        return D3DERR_INVALIDCALL;
    locked_ = true;
    *data = data_.data() + offset;
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock()
{
    if (!locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
}

IndexBuffer::IndexBuffer(uint32_t length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : data_(length, 0), usage_(usage), format_(format), pool_(pool)
{
}

HRESULT IndexBuffer::Lock(uint32_t offset, uint32_t size, void** data, DWORD)
{
    // The offset is not checked against the index format's size.
    if (!data || locked_ || offset > data_.size() || (size && offset + size > data_.size()))
        return D3DERR_INVALIDCALL;
    locked_ = true;
    *data = data_.data() + offset;
    return D3D_OK;
}

HRESULT IndexBuffer::Unlock()
{
    if (!locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
}

HRESULT Query::Issue(DWORD flags)
{
    if (flags & D3DISSUE_END)
        issued_ = true;
    return D3D_OK;
}

HRESULT Query::GetData(void* data, uint32_t size, DWORD)
{
    // There is nothing to wait for: the query is answered from the moment an end has been issued,
    // and S_FALSE means none has been yet.
    if (!issued_)
        return S_FALSE;
    // A null or too short buffer still gets D3D_OK, so a caller can poll without taking the value.
    if (data && size >= 4) {
        const uint32_t signalled = 1;
        std::memcpy(data, &signalled, 4);
    }
    return D3D_OK;
}

} // namespace gfx
