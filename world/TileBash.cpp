// Bashing: every change of the terrain by a mask goes through TileStore::Bash.
//
// Arguments of Bash, in order:
//  1. dest: the rectangle (right and bottom exclusive; mask column c lands on left + c).
//  2. source: the mask (or any image the reader understands).
//  3. material: 0 removes terrain; another adds terrain of it. 6 paints without changing the
//     material; 16 sets material 1, but only where the terrain is empty or material 5.
//  4. useSourceColour: lay the mask's tinted colour (else the material's colour).
//  5. affectedMaterials: a pixel whose material m has bit m clear is left alone.
//  6. options: forceOpaque, alphaThreshold, shadowDarken.
//  7. reader: turns the source into mask pixels (no function: the plain reader).
//  8. tint: its alpha scales the mask alpha; its channels offset (additive, 0x80 neutral) or
//     scale (multiplicative, 0xFF neutral) the laid colour.
//  9. emitter: called for cleared pixels on its step grid, its random generator reseeded first
//     (SimRandom, or DrawRandom for a visual emitter).
// 10. multiplyTint. 11. noWrap: set on the copies Bash makes of itself at wrapping edges.
// 12. copyOut: receives the old front pixel of every visited mask pixel.
// 13. eraseOutside: clears affected terrain where the mask is transparent.
// 14. shadow: also writes the back (shadow) colours.
#include "world/TileStore.h"

#include "app/Log.h"
#include "app/Random.h"

#include <algorithm>
#include <limits>

// One bash request, handed by const reference from Bash or BashBrush to BashWrapped and on to
// BashTiles. BashWrapped works on its own copies, so a caller's job is not altered. The pointers
// are borrowed and must stay valid until the bash returns.
struct TileStore::BashJob {
    const BashMask* source = nullptr;
    int material = 0;
    bool useSourceColour = false;
    uint32_t affected = 0;
    BashOptions options;
    MaskReader reader;
    uint32_t tint = 0;
    BashEmitter* emitter = nullptr;
    bool multiplyTint = false;
    BashMask* copyOut = nullptr;
    bool eraseOutside = false;
    bool shadow = false;
    uint32_t updateCounter = 0;
};

namespace {

// Stands in for a null source, so that BashTiles can dereference job.source without a test.
const BashMask kEmptyMask{};

constexpr uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFFu; }

// Bash edges are 64-bit because a brush position less its hotspot may leave the int range, while
// the log's %d takes an int. Clamping keeps such an edge at the limit instead of wrapping it
// round.
int ClampToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The generator an emitter's particles draw from: the drawing's own for a visual emitter.
RandomGenerator& EmitterRandom(const BashEmitter& emitter)
{
    return emitter.visual ? DrawRandom() : SimRandom();
}

// With step 4 the offsets 0, 4, 8 and so on match. A step of 0 or less matches offset 0 alone,
// which also keeps the modulo from dividing by zero.
bool OnStep(int64_t offset, int32_t step)
{
    return step > 0 ? offset % step == 0 : offset == 0;
}

// The tint split once per bash, as lookup tables of the exact per-pixel formulas.
struct TintParts {
    // A multiplied tint is neutral only if all four bytes are 0xFF; an additive one is judged by
    // its colour bytes, whatever its alpha. For a neutral tint the channels table stays unfilled,
    // so it may be read only after testing neutral, as Apply does.
    TintParts(uint32_t tint, bool multiply)
        : neutral(multiply ? tint == 0xFFFFFFFFu : (tint | 0xFF000000u) == 0xFF808080u)
    {
        const float alphaFactor = static_cast<float>(tint >> 24) / 255.0f;
        // Products are cut, not rounded: with a tint alpha of 128, mask alpha 100 becomes 50 and
        // mask alpha 1 becomes 0, which then counts as transparent.
        for (int a = 0; a < 256; ++a)
            tintedAlpha[a] = static_cast<uint8_t>(static_cast<int>(static_cast<float>(a) * alphaFactor));
        if (neutral)
            return;
        for (int i = 0; i < 3; ++i) {
            const uint32_t channel = Channel(tint, 16 - 8 * i);
            // An additive channel of 0x90 gives offset 16, so 100 becomes 116 and 250 stops at
            // 255. Multiplied, a channel of 128 turns 200 into 100.
            const int offset = static_cast<int>(channel) - 128;
            const float factor = static_cast<float>(channel) / 255.0f;
            for (int v = 0; v < 256; ++v)
                channels[i][v] = multiply ? static_cast<uint8_t>(static_cast<float>(v) * factor)
                                          : static_cast<uint8_t>(std::clamp(v + offset, 0, 255));
        }
    }
    // The mask colour's red, green and blue after the tint.
    void Apply(uint32_t c, uint32_t rgb[3]) const
    {
        for (int i = 0; i < 3; ++i) {
            const uint32_t channel = Channel(c, 16 - 8 * i);
            rgb[i] = neutral ? channel : channels[i][channel];
        }
    }

    bool neutral;
    uint8_t tintedAlpha[256];
    uint8_t channels[3][256];
};

// Front pixel after laying `colour` at `alpha` over `old`.
uint32_t Blend(uint32_t colour, uint32_t old, uint32_t alpha)
{
    // A fully transparent old pixel contributes no colour, whatever its colour bytes hold.
    // Otherwise alpha 128 laying 200 over 100 gives 150 after truncation.
    const uint32_t oldAlpha = old >> 24;
    const float s = oldAlpha == 0 ? 1.0f : static_cast<float>(alpha) / 255.0f;
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float mixed =
            s * static_cast<float>(Channel(colour, shift)) + (1.0f - s) * static_cast<float>(Channel(old, shift));
        result |= (static_cast<uint32_t>(mixed) & 0xFFu) << shift;
    }
    // Coverage adds up and cannot drop: an old alpha of 100 under a laid alpha of 128 gives 100 +
    // 77 = 177. The alpha byte inside colour is ignored.
    const uint32_t outAlpha =
        oldAlpha + static_cast<uint32_t>(static_cast<float>(255 - oldAlpha) * static_cast<float>(alpha) / 255.0f);
    return result | (std::min(outAlpha, 255u) << 24);
}

} // namespace

uint32_t TileStore::Bash(const BashRect& dest, const BashMask* source, int material, bool useSourceColour,
                         uint32_t affectedMaterials, const BashOptions& options, const MaskReader& reader,
                         uint32_t tint, BashEmitter* emitter, bool multiplyTint, bool noWrap, BashMask* copyOut,
                         bool eraseOutside, bool shadow)
{
    // The material is later stored as a byte, so larger values must not get through. The result of
    // a bash is the old front pixel of the last visible pixel removed, or 0 if there was none,
    // hence 0 for a refusal too.
    if (material < 0 || material > 255) {
        WriteLog("Bash refused: material %d\n", material);
        return 0;
    }
    BashJob job;
    job.source = source ? source : &kEmptyMask;
    job.material = material;
    job.useSourceColour = useSourceColour;
    job.affected = affectedMaterials;
    job.options = options;
    job.reader = reader;
    job.tint = tint;
    job.emitter = emitter;
    job.multiplyTint = multiplyTint;
    // A copyOut without pixels counts as none. Otherwise it would make the bash special and switch
    // off the early exits in BashTiles for nothing.
    job.copyOut = copyOut && copyOut->pixels ? copyOut : nullptr;
    job.eraseOutside = eraseOutside;
    job.shadow = shadow;
    return BashWrapped(job, dest.left, dest.top, dest.right, dest.bottom, noWrap);
}

const BashMask* TileStore::BrushMask(int mask, int size, int direction, int flip)
{
    const int slot = PredefinedSlot(mask, size, direction, flip);
    if (slot < 0)
        return nullptr;
    // Brush masks are loaded on first use and kept in their slot; a load that gave null is tried
    // again on the next call. The store owns the mask, so callers must not free it. The slot test
    // above has to come before size is used as an index.
    if (!predefinedMasks_[size_t(slot)])
        predefinedMasks_[size_t(slot)] = LoadPredefinedMask(mask, kBrushScales[size], direction, flip);
    return predefinedMasks_[size_t(slot)].get();
}

uint32_t TileStore::BashBrush(int mask, int size, int direction, int flip, int material, bool useSourceColour,
                              uint32_t affectedMaterials, BashEmitter* emitter, uint32_t tint, int x, int y)
{
    if (material < 0 || material > 255)
        return 0;
    const BashMask* brushMask = BrushMask(mask, size, direction, flip);
    if (!brushMask)
        return 0;
    const BashMask& brush = *brushMask;
    BashJob job;
    job.source = &brush;
    job.material = material;
    job.useSourceColour = useSourceColour;
    job.affected = affectedMaterials;
    job.tint = tint;
    job.emitter = emitter;
    // The hotspot lands on x, y: with x 100, hotspotX 8 and width 16, columns 92 to 107 are
    // covered and right is 108. Widening x and y first keeps the subtraction from overflowing.
    const int64_t left = int64_t(x) - brush.hotspotX;
    const int64_t top = int64_t(y) - brush.hotspotY;
    return BashWrapped(job, left, top, left + brush.width, top + brush.height, false);
}

uint32_t TileStore::BashWrapped(const BashJob& request, int64_t left, int64_t top, int64_t right, int64_t bottom,
                                bool noWrap)
{
    if (verboseLog) {
        WriteLog("BASH DEST = { %d , %d , %d , %d }\n", ClampToInt(left), ClampToInt(top), ClampToInt(right),
                 ClampToInt(bottom));
        WriteLog("BEFORE ");
        LogBlockChecksums();
    }
    // The copy takes the current update counter, which seeds the emitter here and again for each
    // emitting pixel in BashTiles. Emission thus depends on the update and the place, not on how
    // many numbers were drawn before.
    BashJob job = request;
    job.updateCounter = UpdateCounter();
    if (job.emitter)
        EmitterRandom(*job.emitter).Seed(job.updateCounter);

    uint32_t result = 0;
    // Wrapped copies are made only in run state 1. They pass noWrap as true, so the recursion ends
    // after one level.
    if (!noWrap && RunState() == 1) {
        BashJob copy = job;
        // The copies only lay or remove terrain: they record no old pixels, erase nothing outside
        // the mask and leave the back colours alone.
        copy.copyOut = nullptr;
        copy.eraseOutside = false;
        copy.shadow = false;
        auto stamp = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
            if (const uint32_t cleared = BashWrapped(copy, l, t, r, b, true))
                result = cleared;
        };
        const int64_t w = width_, h = height_;
        // With a width of 1024, a mask from 1016 to 1032 is stamped again from -8 to 8, which puts
        // its overhang on columns 0 to 7. The other three edges work alike.
        if (edgeModes[kEdgeRight] == kEdgeWrap && right > w - 1)
            stamp(left - w, top, right - w, bottom);
        if (edgeModes[kEdgeLeft] == kEdgeWrap && left < 0)
            stamp(left + w, top, right + w, bottom);
        if (edgeModes[kEdgeTop] == kEdgeWrap && top < 0)
            stamp(left, top + h, right, bottom + h);
        if (edgeModes[kEdgeBottom] == kEdgeWrap && bottom > h - 1)
            stamp(left, top - h, right, bottom - h);
    }
    // The bash at the requested place runs last, so its removed pixel wins over those of the
    // copies. If it removed nothing visible, the last copy that did supplies the result.
    if (const uint32_t cleared = BashTiles(job, left, top, right, bottom))
        result = cleared;

    // The change is reported after the tiles are written, cut to the world and with exclusive
    // right and bottom. It covers the whole rectangle even if no pixel changed; each wrapped copy
    // reports its own.
    const int64_t l = std::max<int64_t>(left, 0), t = std::max<int64_t>(top, 0);
    const int64_t r = std::min<int64_t>(right, width_), b = std::min<int64_t>(bottom, height_);
    if (l < r && t < b)
        OnTerrainChanged(int(l), int(t), int(r), int(b));

    if (verboseLog) {
        WriteLog("AFTER ");
        LogBlockChecksums();
    }
    return result;
}

uint32_t TileStore::BashTiles(const BashJob& job, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    if (right <= left || bottom <= top || tileColumns_ <= 0 || tileRows_ <= 0)
        return 0;
    const int64_t lastColumn = std::min<int64_t>(tileColumns_, kMaxTilesPerAxis) - 1;
    const int64_t lastRow = std::min<int64_t>(tileRows_, kMaxTilesPerAxis) - 1;
    // The range is cut to existing tiles, so TileSlot gets no column or row outside the store.
    // Since right and bottom are exclusive, their last pixel decides the last tile: an edge
    // exactly on a tile border leaves the next tile out.
    const int64_t firstTx = std::max<int64_t>(left >> kTileShift, 0);
    const int64_t lastTx = std::min<int64_t>((right - 1) >> kTileShift, lastColumn);
    const int64_t firstTy = std::max<int64_t>(top >> kTileShift, 0);
    const int64_t lastTy = std::min<int64_t>((bottom - 1) >> kTileShift, lastRow);
    if (firstTx > lastTx || firstTy > lastTy)
        return 0;

    // Everything the pixel loop reads lives in locals: the terrain is written through byte
    // pointers, which could alias any field the loop would otherwise read again.
    const BashMask& source = *job.source;
    const uint32_t* const sourcePixels = source.pixels;
    const int sourceWidth = source.width, sourceHeight = source.height;
    const MaskReader reader = job.reader;
    const bool plainReader = reader.read == nullptr;
    const TintParts tint(job.tint, job.multiplyTint);
    BashMask* const copyOut = job.copyOut;
    BashEmitter* const emitter = job.emitter;
    const bool eraseOutside = job.eraseOutside;
    const bool shadow = job.shadow;
    // Copying out needs old pixels under transparent mask pixels too, and erasing outside acts
    // exactly there. In these bashes the two early exits of the pixel loop must therefore not
    // apply.
    const bool special = copyOut || eraseOutside;
    const int material = job.material;
    const bool removing = material == 0;
    const bool useSourceColour = job.useSourceColour;
    // Covers each possible material byte, so the loop can index it without a range check.
    bool affectedTable[256];
    for (int m = 0; m < 256; ++m)
        affectedTable[m] = InMaterialSet(job.affected, m);
    const bool skipEmpty = removing || material == 16; // empty pixels take no part (but in special bashes)
    const int threshold = job.options.alphaThreshold;
    const bool forceOpaque = job.options.forceOpaque != 0;
    const int darken = job.options.shadowDarken;
    const uint32_t materialColour = MaterialColour(material);
    const uint32_t updateCounter = job.updateCounter;
    const bool recordUndo = undoRecording != 0;
    uint32_t result = 0;

    for (int64_t ty = firstTy; ty <= lastTy; ++ty) {
        for (int64_t tx = firstTx; tx <= lastTx; ++tx) {
            Tile& tile = tiles_[TileSlot(int(tx), int(ty))];
            // A tile without a material map has nothing to remove. It is skipped for copyOut as
            // well, whose pixels there keep their former contents.
            if (removing && !tile.material)
                continue;
            const int x0 = int(std::max<int64_t>(left, tx << kTileShift));
            const int x1 = int(std::min<int64_t>(right, (tx + 1) << kTileShift));
            const int y0 = int(std::max<int64_t>(top, ty << kTileShift));
            const int y1 = int(std::min<int64_t>(bottom, (ty + 1) << kTileShift));
            uint8_t* map = tile.material.get();
            uint32_t* front = tile.front.get();
            uint32_t* back = tile.back.get();
            // A tile is prepared at the first pixel that takes part. Tiles the mask merely
            // overlaps are thus not saved for undo, allocated or marked as changed.
            bool prepared = false;
            bool abandoned = false;
            for (int y = y0; y < y1 && !abandoned; ++y) {
                const int64_t my = y - top;
                // The mask is not stretched to dest. Where dest is larger than the mask, the plain
                // reader's pixels stay 0 and count as transparent.
                const uint32_t* sourceRow =
                    plainReader && sourcePixels && my >= 0 && my < sourceHeight ? source.Row(int(my)) : nullptr;
                for (int x = x0; x < x1; ++x) {
                    const int mi = MaterialIndex(x, y);
                    const int m = map ? map[mi] : 0;
                    const bool affected = affectedTable[m];
                    if (!special && (!affected || (m == 0 && skipEmpty)))
                        continue;
                    const int64_t mx = x - left;
                    uint32_t c = 0;
                    if (plainReader) {
                        if (sourceRow && mx >= 0 && mx < sourceWidth)
                            c = sourceRow[mx];
                    } else if (mx <= std::numeric_limits<int>::max() && my <= std::numeric_limits<int>::max()) {
                        // A custom reader is asked for offsets beyond the mask's width and height
                        // when dest is larger, so it has to handle them itself.
                        c = reader.read(source, int(mx), int(my), reader.context);
                    }
                    const uint32_t a = c >> 24;
                    const int tinted = tint.tintedAlpha[a];
                    // The threshold applies after the tint: mask alpha 200 under a tint alpha of
                    // 128 becomes 100 and fails a threshold of 128. The test against 0 keeps
                    // transparent pixels out even with a threshold of 0.
                    const bool passes = tinted != 0 && tinted >= threshold;
                    if (!special && !passes)
                        continue;
                    const uint32_t layAlpha = forceOpaque ? 255u : static_cast<uint32_t>(tinted);

                    if (!prepared) {
                        // Undo has to be saved before the tile is allocated or written, or it
                        // would hold the new state.
                        if (recordUndo)
                            SaveUndo(tile);
                        if (!removing) {
                            if (!MakeTerrain(tile)) {
                                // Without terrain memory only this tile is given up: both pixel
                                // loops end and the walk goes on with the next tile.
                                abandoned = true;
                                break;
                            }
                            if (shadow)
                                MakeBack(tile);
                        }
                        MarkChanged(tile);
                        prepared = true;
                        // The calls above may have allocated these buffers, so the pointers taken
                        // before the loop could still be null. back can remain null and is tested
                        // before each use.
                        map = tile.material.get();
                        front = tile.front.get();
                        back = tile.back.get();
                    }
                    const int ci = ColourIndex(x, y);
                    const uint32_t old = front ? front[ci] : 0u;
                    if (copyOut && copyOut->Contains(int(mx), int(my)))
                        copyOut->Row(int(my))[mx] = old;

                    // This looks at the raw mask alpha, not the tinted one: a pixel that only the
                    // tint made transparent is not outside. Such an erased pixel does not set the
                    // result and triggers no emitter.
                    if (eraseOutside && a == 0 && affected && m != 0) {
                        if (front)
                            front[ci] = MaterialColour(0);
                        map[mi] = 0;
                    }

                    if (removing) {
                        // In a special bash, pixels below the threshold get this far as well, and
                        // any raw alpha other than 0 removes them.
                        if (a == 0 || !map)
                            continue;
                        if (affected && (m != 0 || old != 0)) {
                            if (front)
                                front[ci] = MaterialColour(0);
                            map[mi] = 0;
                            if (old != 0) {
                                result = old;
                                if (emitter && OnStep(mx, emitter->stepX) && OnStep(my, emitter->stepY)) {
                                    // The seed comes from the place in the mask: column 4, row 8
                                    // at update 1000 gives 9 * 5 + 1000 = 1045. Adding 1 to both
                                    // keeps the whole first row and column from sharing one seed.
                                    // It must be set before the callback draws.
                                    EmitterRandom(*emitter).Seed(
                                        static_cast<uint32_t>((my + 1) * (mx + 1) + updateCounter));
                                    emitter->emitted = 1;
                                    if (emitter->callback)
                                        emitter->callback(*emitter, x, y, old);
                                }
                            }
                        }
                        if (shadow && back)
                            back[ci] = 0;
                        continue;
                    }

                    // Adding: only pixels that pass the alpha test are laid, forced opaque or not.
                    if (!passes || !affected)
                        continue;
                    // 16 is an instruction and is not stored. Empty pixels arrive here only in a
                    // special bash, because skipEmpty drops them otherwise. The colour is laid
                    // below even where the material stays.
                    if (material == 16) {
                        if (m == 0 || m == 5)
                            map[mi] = 1;
                    } else if (material != 6) {
                        map[mi] = static_cast<uint8_t>(material);
                    }
                    // Back colours take only pixels laid at more than half opacity. They come from
                    // the tinted mask colour even when the front gets the material's colour.
                    const bool shadowed = shadow && back && layAlpha > 127;
                    uint32_t colour = materialColour;
                    if (useSourceColour || shadowed) {
                        uint32_t rgb[3];
                        tint.Apply(c, rgb);
                        if (useSourceColour)
                            colour = (layAlpha << 24) | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
                        if (shadowed) {
                            auto dark = [darken](uint32_t v) {
                                // With a darkening of 40, 200 becomes 160 and 30 becomes 0. The
                                // clamp keeps a channel from spilling into its neighbour when the
                                // bytes are packed.
                                return static_cast<uint32_t>(std::clamp<int64_t>(int64_t(v) - darken, 0, 255));
                            };
                            back[ci] = (layAlpha << 24) | (dark(rgb[0]) << 16) | (dark(rgb[1]) << 8) | dark(rgb[2]);
                        }
                    }
                    // On an empty pixel the colour is stored with its own alpha, so a mask colour
                    // laid at 100 stays translucent there. Blending is needed only for a partial
                    // alpha over an existing pixel.
                    front[ci] = layAlpha == 255 || old == 0 ? colour : Blend(colour, old, layAlpha);
                }
            }
        }
    }
    return result;
}
