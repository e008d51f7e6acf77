// Primitive stamping: images turned into masks at any scale and rotation and laid onto the
// terrain, the predefined brush masks, the editor's profile measure and the generator.
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/SimMath.h"
#include "app/StringUtil.h"
#include "gui/LoadingScreen.h"
#include "media/AnimSurface.h"
#include "media/PngFile.h"
#include "world/Landscape.h"
#include "world/LockedBitmap.h"
#include "world/MaskReaders.h"
#include "world/MaskTransform.h"
#include "world/PredefinedMasks.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

// An error of a stamp: logged as "Bash Error: %s\n" by the operation that catches it.
class StampError : public std::exception {
public:
    // Keeps the pointer and not a copy of the text, so the message must outlive the exception; the
    // throws below pass string literals.
    explicit StampError(const char* message) : message_(message) {}
    const char* what() const noexcept override { return message_; }

private:
    const char* message_;
};

// The part of the image inside the rectangle (right and bottom exclusive; null = all of
// it), clipped; false when nothing is left.
bool SubImage(const BashMask& image, const BashRect* rect, BashMask& out)
{
    // On success out is a window onto the source's own pixels and nothing is copied, so the source
    // must stay alive and locked while the part is read. For a 64 x 64 image, the rectangle {-8,
    // 10, 40, 100} clips to {0, 10, 40, 64}: a part of 40 x 54 that starts at row 10, column 0.
    if (!image.pixels || image.width <= 0 || image.height <= 0)
        return false;
    BashRect r{0, 0, image.width, image.height};
    if (rect) {
        r.left = std::max(rect->left, 0);
        r.top = std::max(rect->top, 0);
        r.right = std::min(rect->right, image.width);
        r.bottom = std::min(rect->bottom, image.height);
    }
    // Tested before out is written, so a refused rectangle leaves out as it was.
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    // The whole struct is taken over first so that Row() on the part still steps by the source's
    // rows; after that only the size and the start are narrowed.
    out = image;
    out.width = r.right - r.left;
    out.height = r.bottom - r.top;
    out.pixels = image.Row(r.top) + r.left;
    return true;
}

bool Finite(float a, float b, float c)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

// A float position as a whole pixel (truncated), kept well inside the int range.
int32_t WholePixel(float v)
{
    // The limit leaves another 2^30 before int32_t overflows, which is the room callers use when
    // they add a mask's size to the result. Truncation goes towards zero, so 0.9 and -0.9 both
    // give 0. NaN would pass through the clamp, so callers must test for finite values first.
    constexpr float kLimit = 1073741824.0f; // 2^30
    return static_cast<int32_t>(std::clamp(v, -kLimit, kLimit));
}

// The options block of a transformed mask's cache key: the reader kind, then (for masks of
// part of an image) the rectangle and the hot spot.
std::string KeyOptions(bool nearest, const BashRect* rect, int hotspotX, int hotspotY)
{
    // With the nearest reader, the rectangle {0, 0, 32, 16} and the hot spot (4, 5) the result is
    // "n0,0,32,16@4,5". The reader kind has to be part of it because the two readers can produce
    // different pixels for the same scale and angle.
    std::string options = nearest ? "n" : "";
    if (rect)
        options += StringPrintf("%d,%d,%d,%d@%d,%d", rect->left, rect->top, rect->right, rect->bottom, hotspotX,
                                hotspotY);
    return options;
}

// Decodes a primitive file as a mask-shaped image; none (logged by the reader) on failure.
BashMaskPtr LoadPrimitiveImage(const std::string& fileName)
{
    PNGReader reader;
    if (!reader.Init(fileName, 1))
        return nullptr;
    BashMaskPtr image = AllocateBashMask(reader.Width(), reader.Height());
    if (!image)
        return nullptr;
    // Copied as one run, which relies on the mask holding its rows in the same packed order as the
    // reader.
    std::copy(reader.Pixels().begin(), reader.Pixels().end(), image->pixels);
    return image;
}

// A kept copy of a transform that differs from the requested one by a right-angle turn or a
// mirror, and the fixed-orientation reader (scale 1) that turns it into the requested one.
struct TurnedCopy {
    // Null means that no usable copy was found; orientation has no meaning then.
    const BashMask* copy = nullptr;
    int orientation = 0;
};

// With T(a, sx, sy) the scale then the turn by a: T(a) = R(-c) T(a + c) for the turns, and
// T(a, sx, sy) = R(c) M T(c - a, sx, -sy) for the mirrors (M flips y), so a copy of either
// is read through the orientation of R(-c) or R(c) M.
TurnedCopy FindTurnedCopy(PrimitiveCache& cache, int angle, float scaleX, float scaleY, const std::string& name,
                          const std::string& options)
{
    struct Equivalent {
        int sign, offset; // the copy's angle: sign * angle + offset
        bool mirror;      // the copy's scale y has the other sign
        int orientation;
    };
    // Tried in this order and the first hit wins. For an angle of 30 the turned copies are looked
    // up at 120, 210 and 300, the mirrored ones at 330, 60, 150 and 240 with scale y negated.
    // Orientations from 4 upwards belong to the quarter turns, where width and height change
    // places; BashPrimitiveFile depends on that split.
    static constexpr Equivalent kEquivalents[] = {{1, 90, false, 7},   {1, 180, false, 3},  {1, 270, false, 4},
                                                  {-1, 360, true, 2},  {-1, 450, true, 6},  {-1, 540, true, 1},
                                                  {-1, 630, true, 5}};
    for (const Equivalent& e : kEquivalents) {
        // The second remainder keeps the result in 0..359 even for a negative sum, since % keeps
        // the sign in C++. An angle of 300 with the offset 270 gives 570 and so 210.
        const int turned = ((e.sign * angle + e.offset) % 360 + 360) % 360;
        // Scale x, name and options stay those of the request, so a copy made with the other
        // reader kind is not picked up.
        const std::string key = MaskCacheKey(turned, scaleX, e.mirror ? -scaleY : scaleY, name, options);
        if (const BashMask* copy = cache.FindImage(key))
            return {copy, e.orientation};
    }
    return {};
}

} // namespace

// Builds a new mask that the caller owns: the source is cut to the rectangle, the transform and
// the resulting size are worked out for that part alone, and the part is drawn through the reader
// into a mask of exactly that size. Null on any refusal.
BashMaskPtr Landscape::GenerateBashMask(const BashMask& source, const BashRect* sourceRect, float scaleX, float scaleY,
                                        float rotation, bool nearest, int hotspotX, int hotspotY)
{
    // Tested first because the angle and the size are derived from these values, and NaN or
    // infinity has no sensible whole number.
    if (!Finite(scaleX, scaleY, rotation)) {
        WriteLog("Mask refused: scale (%f, %f), rotation %f\n", double(scaleX), double(scaleY), double(rotation));
        return nullptr;
    }
    BashMask part;
    if (!SubImage(source, sourceRect, part)) {
        WriteLog("Cannot lock the GenerateBashMask source data\n");
        return nullptr;
    }
    const int angle = NormaliseMaskAngle(rotation);
    MaskTransform transform;
    MaskReader reader;
    MaskGeometry geometry;
    if (!ComputeMaskTransform(scaleX, scaleY, angle, nearest, part.width, part.height, transform, reader) ||
        !ComputeMaskGeometry(scaleX, scaleY, angle, part.width, part.height, false, geometry))
        return nullptr;
    BashMaskPtr mask = AllocateBashMask(geometry.width, geometry.height);
    if (!mask) {
        WriteLog("Mask refused: no memory for %d x %d\n", geometry.width, geometry.height);
        return nullptr;
    }
    // The hot spot goes through the same scale and turn as the pixels. BashPrimitive subtracts the
    // stored result from the stamp position, so the same image point lands on x, y whatever the
    // rotation.
    TransformMaskPoint(scaleX, scaleY, angle, geometry, hotspotX, hotspotY, mask->hotspotX, mask->hotspotY);
    BlitImage(*mask, 0, 0, part, &reader);
    return mask;
}

// The kept variant: the mask belongs to the primitive cache and the caller must not free it. The
// key holds the name but nothing of the pixels, so different images need different names, and an
// image whose pixels change under the same name still gets the old mask.
const BashMask* Landscape::GenerateBashMask(const BashMask& source, const BashRect* sourceRect, float scaleX,
                                            float scaleY, float rotation, bool nearest, const std::string& name,
                                            int hotspotX, int hotspotY)
{
    if (name.empty()) {
        WriteLog("Mask refused: a kept mask needs a name\n");
        return nullptr;
    }
    // A null rectangle is written into the key as the full image, so passing null and passing the
    // whole rectangle share one entry.
    const BashRect whole{0, 0, source.width, source.height};
    const std::string key = MaskCacheKey(NormaliseMaskAngle(rotation), scaleX, scaleY, name,
                                         KeyOptions(nearest || QuickLoadNearest(), sourceRect ? sourceRect : &whole,
                                                    hotspotX, hotspotY));
    if (const BashMask* kept = Primitives().FindMask(key))
        return kept;
    return Primitives().AddMask(
        key, GenerateBashMask(source, sourceRect, scaleX, scaleY, rotation, nearest, hotspotX, hotspotY));
}

// Builds the transformed mask for this one stamp and frees it on return. The result is that of
// Bash, or 0 when the position or the mask is refused.
uint32_t Landscape::BashPrimitive(const BashMask& image, const BashRect* frame, int hotspotX, int hotspotY,
                                  int material, float scaleX, float scaleY, float rotation, uint32_t affectedMaterials,
                                  BashOptions options, uint32_t tint, bool nearest, float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y)) {
        WriteLog("Stamp refused: position (%f, %f)\n", double(x), double(y));
        return 0;
    }
    const BashMaskPtr mask =
        GenerateBashMask(image, frame, scaleX, scaleY, rotation, nearest, hotspotX, hotspotY);
    if (!mask)
        return 0;
    // The position names where the hot spot goes, not the corner. With x = 100.7 and a hot spot at
    // 16, left is 84.7 and the stamp starts at pixel 84.
    const float left = x - float(mask->hotspotX), top = y - float(mask->hotspotY);
    BashRect dest;
    dest.left = WholePixel(left);
    dest.top = WholePixel(top);
    // Derived from the truncated left, not from a second float, so the rectangle is exactly as
    // large as the mask and no column is lost or repeated by rounding.
    dest.right = dest.left + mask->width;
    dest.bottom = dest.top + mask->height;
    // The plain reader is right here because the scale and turn are already in the mask's pixels.
    return Bash(dest, mask.get(), material, true, affectedMaterials, options, MaskReader{}, tint, nullptr, false,
                false, nullptr, false, false);
}

uint32_t Landscape::BashPrimitive(const AnimSurface* image, int material, float scaleX, float scaleY, float rotation,
                                  uint32_t affectedMaterials, BashOptions options, uint32_t tint, bool nearest,
                                  const BashRect* inset, float x, float y)
{
    if (!image || !image->bitmap)
        return 0;
    // The lock must last until the stamp is done, since the image passed on below reads the
    // bitmap's own pixels.
    const LockedBitmap locked(image->bitmap);
    if (!locked.Locked()) {
        WriteLog("Cannot lock the GenerateBashMask source data\n");
        return 0;
    }
    BashRect frame{image->sourceRect.left, image->sourceRect.top, image->sourceRect.right, image->sourceRect.bottom};
    // An empty or inverted source rectangle stands for the whole bitmap.
    if (frame.right <= frame.left || frame.bottom <= frame.top)
        frame = {0, 0, locked.Image().width, locked.Image().height};
    // The inset's four values are distances inwards, not coordinates: {2, 2, 4, 4} turns the frame
    // {0, 0, 64, 32} into {2, 2, 60, 28}. An inset that uses up the frame leaves nothing, which
    // GenerateBashMask refuses, so the result is 0.
    if (inset) {
        frame.left += inset->left;
        frame.top += inset->top;
        frame.right -= inset->right;
        frame.bottom -= inset->bottom;
    }
    return BashPrimitive(locked.Image(), &frame, image->hotspotX, image->hotspotY, material, scaleX, scaleY, rotation,
                         affectedMaterials, options, tint, nearest, x, y);
}

uint32_t Landscape::BashPrimitiveAt(const AnimSurface* image, int material, float scaleX, float scaleY, float rotation,
                                    uint32_t affectedMaterials, BashOptions options, uint32_t tint, bool nearest,
                                    const BashRect* inset, int x, int y)
{
    return BashPrimitive(image, material, scaleX, scaleY, rotation, affectedMaterials, options, tint, nearest, inset,
                         float(x), float(y));
}

// Stamps a primitive file, or with a destination only draws it into that mask. The decoded image
// is taken from the cache or loaded into it; then the pixels come from an exact transformed copy,
// from a turned or mirrored copy, or from the original through a transforming reader. A result of
// 0 is returned for refusals and also for every drawing into a destination, so it does not tell
// the two apart.
uint32_t Landscape::BashPrimitiveFile(int material, const std::string& fileName, BashOptions options,
                                      uint32_t affectedMaterials, float scaleX, float scaleY, float rotation,
                                      bool centred, BashMask* destination, uint32_t tint, int cacheFlags,
                                      bool nearest, BashEmitter* emitter, bool multiplyTint, BashMask* copyOut,
                                      bool shadow, float x, float y)
{
    if (verboseLog)
        WriteLog("BASH: %s; Scale (%f, %f), Rotation: (%f)\n", fileName.c_str(), double(scaleX), double(scaleY),
                 double(rotation));
    if (!Finite(scaleX, scaleY, rotation) || !std::isfinite(x) || !std::isfinite(y)) {
        WriteLog("Stamp refused: %s with scale (%f, %f), rotation %f at (%f, %f)\n", fileName.c_str(),
                 double(scaleX), double(scaleY), double(rotation), double(x), double(y));
        return 0;
    }
    // Must come before the cache and the loader, as the name is used as a file path from here on.
    if (!IsPrimitiveNameAllowed(fileName)) {
        WriteLog("Primitive name refused [%s]: not a path below Graphics\\\n", fileName.c_str());
        return 0;
    }
    try {
        PrimitiveCache& cache = Primitives();
        const int angle = NormaliseMaskAngle(rotation);
        // An exact comparison is enough: a scale that is merely close to 1 takes the general path.
        // For the identity, source stays the original and reader stays plain.
        const bool identity = angle == 0 && scaleX == 1.0f && scaleY == 1.0f;
        const bool useNearest = nearest || QuickLoadNearest();

        // The untransformed image is kept without reader options, since no filtering has touched
        // it. LoadPredefinedMask looks it up under the same key, so the two must stay in step.
        const std::string baseKey = MaskCacheKey(0, 1.0f, 1.0f, fileName);
        const BashMask* image = cache.FindImage(baseKey);
        if (!image) {
            image = cache.AddImage(baseKey, LoadPrimitiveImage(fileName));
            if (!image) {
                WriteLog("Failed to load primitive [%s]\n", fileName.c_str());
                return 0;
            }
        }

        MaskGeometry geometry;
        // Gives the size of the result and the offset of its corner from x, y; centred only has an
        // influence here.
        if (!ComputeMaskGeometry(scaleX, scaleY, angle, image->width, image->height, centred, geometry))
            return 0;
        const BashMask* source = image;
        MaskTransform transform;
        MaskReader reader;
        if (!identity) {
            const std::string options = useNearest ? "n" : "";
            const std::string fullKey = MaskCacheKey(angle, scaleX, scaleY, fileName, options);
            TurnedCopy turned;
            // An exact copy is used whatever cacheFlags says; kCacheLookup governs only the search
            // for turned copies. The reader stays plain because the copy already has the requested
            // scale and angle.
            if (const BashMask* copy = cache.FindImage(fullKey)) {
                source = copy;
            } else if ((cacheFlags & kCacheLookup) &&
                       (turned = FindTurnedCopy(cache, angle, scaleX, scaleY, fileName, options)).copy) {
                source = turned.copy;
                // The copy already carries the scale, so only the quarter turn or mirror is left
                // to do.
                reader = OrientationReader(kMaskScalePlain, turned.orientation);
                const bool across = turned.orientation >= 4;
                // The size is taken from the copy so that every pixel of it maps to one pixel of
                // the stamp: a 40 x 24 copy read across gives 24 x 40. The corner offset from
                // ComputeMaskGeometry is kept.
                geometry.width = across ? source->height : source->width;
                geometry.height = across ? source->width : source->height;
            } else {
                if (!ComputeMaskTransform(scaleX, scaleY, angle, nearest, image->width, image->height, transform,
                                          reader))
                    return 0;
                // Without a kept copy the transforming reader remains set, and the blit or Bash
                // below reads the original through it directly. That is the path for a
                // destination, for calls without kCacheStore and for results with a side above
                // kLargestCachedCopy.
                if (!destination && (cacheFlags & kCacheStore) && geometry.width <= kLargestCachedCopy &&
                    geometry.height <= kLargestCachedCopy) {
                    if (verboseLog)
                        WriteLog("CACHE ");
                    BashMaskPtr copy = AllocateBashMask(geometry.width, geometry.height);
                    if (!copy)
                        throw StampError("Cannot lock the cache buffer");
                    BlitImage(*copy, 0, 0, *image, &reader);
                    source = cache.AddImage(fullKey, std::move(copy));
                    // The transform is now in the copy's pixels; leaving the reader set would
                    // apply it a second time.
                    reader = {};
                }
            }
        }

        if (destination) {
            if (!destination->pixels)
                throw StampError("Cannot lock the bash mask");
            // Here x, y is the corner within the destination. The geometry's offset is not added,
            // so centred has no effect, and material, tint and the other stamp options are not
            // used.
            BlitImage(*destination, RoundToInt(x), RoundToInt(y), *source, &reader);
            return 0;
        }
        // Summed in 64 bits so that a large offset cannot overflow on the way; the casts below
        // hold as long as offset and size together stay under 2^30.
        const int64_t left = int64_t(WholePixel(x)) + geometry.left;
        const int64_t top = int64_t(WholePixel(y)) + geometry.top;
        const BashRect dest{int32_t(left), int32_t(top), int32_t(left + geometry.width),
                            int32_t(top + geometry.height)};
        // The reader must match the source chosen above: plain for the original at identity and
        // for exact copies, an orientation for turned ones, the full transform otherwise.
        return Bash(dest, source, material, true, affectedMaterials, options, reader, tint, emitter, multiplyTint,
                    false, copyOut, false, shadow);
    } catch (const std::exception& error) {
        // Anything derived from std::exception ends here, a failed allocation in the standard
        // containers included, so one bad stamp is logged and skipped and does not unwind into the
        // caller.
        WriteLog("Bash Error: %s\n", error.what());
        return 0;
    }
}

// The short form for whole-pixel positions: no destination, emitter, copy or shadow, and nearest
// reading is not asked for.
uint32_t Landscape::BashPrimitiveFileAt(int material, const std::string& fileName, BashOptions options,
                                        uint32_t affectedMaterials, float scaleX, float scaleY, float rotation,
                                        bool centred, uint32_t tint, int cacheFlags, bool multiplyTint, int x, int y)
{
    return BashPrimitiveFile(material, fileName, options, affectedMaterials, scaleX, scaleY, rotation, centred,
                             nullptr, tint, cacheFlags, false, nullptr, multiplyTint, nullptr, false, float(x),
                             float(y));
}

// Builds a brush mask that the caller owns. The shape depends on the file's size, so the size is
// found first, then the mask is allocated and BashPrimitiveFile draws the file into it.
BashMaskPtr Landscape::LoadPredefinedMask(int mask, float scale, int direction, int flip)
{
    const char* file = PredefinedMaskFile(mask);
    if (!file)
        return nullptr;
    const std::string path = std::string("Graphics\\") + file;
    // The file's size: from the primitive cache when the image is there, else decoded.
    int width = 0, height = 0;
    if (const BashMask* kept = Primitives().FindImage(MaskCacheKey(0, 1.0f, 1.0f, path))) {
        width = kept->width;
        height = kept->height;
    } else {
        // This decode serves only to learn the size and is not kept; BashPrimitiveFile decodes the
        // file again and puts it in the cache, so later calls take the branch above.
        PNGReader reader;
        if (!reader.Init(path, 1))
            return nullptr;
        width = reader.Width();
        height = reader.Height();
    }
    PredefinedMaskShape shape;
    if (!PredefinedMaskShapeFor(mask, width, height, scale, direction, flip, shape)) {
        WriteLog("Brush mask %d refused: scale %f, direction %d, flip %d\n", mask, double(scale), direction, flip);
        return nullptr;
    }
    BashMaskPtr built = AllocateBashMask(shape.width, shape.height);
    if (!built)
        return nullptr;
    built->hotspotX = shape.hotspotX;
    built->hotspotY = shape.hotspotY;
    // With a destination set, material 1, kAllMaterials and the tint play no part, and kCacheStore
    // does not add a transformed copy. The return value is 0 in any case and says nothing here.
    BashPrimitiveFile(1, path, BashOptions{}, kAllMaterials, shape.scaleX, shape.scaleY, shape.rotation, false,
                      built.get(), 0xFFFFFFFFu, kCacheLookup | kCacheStore, true, nullptr, false, nullptr, false, 0.0f,
                      0.0f);
    return built;
}

// For each line of the transformed image, writes how many pixels lie before the first solid one,
// counted from the side that direction selects: 0 from the bottom, 1 from the top, 2 from the
// left, 3 from the right. Returns 0 when measured and -1 when refused.
int Landscape::MeasureImageProfile(const BashMask& image, int direction, float rotation, float scaleX, float scaleY,
                                   int32_t* output, int lineCount)
{
    if (direction < 0 || direction > 3 || (!output && lineCount > 0))
        return -1;
    // Measured after the transform, so distances are in pixels of the scaled and turned image. The
    // hot spot is irrelevant here and passed as 0, 0.
    const BashMaskPtr mask = GenerateBashMask(image, nullptr, scaleX, scaleY, rotation, true, 0, 0);
    if (!mask)
        return -1;
    constexpr uint32_t kSolidAlpha = 150;
    const bool columns = direction < 2;
    // Entries of output beyond the mask's own columns or rows are not written, and a negative
    // lineCount measures nothing.
    const int lines = std::min(lineCount, columns ? mask->width : mask->height);
    const int length = columns ? mask->height : mask->width;
    for (int i = 0; i < lines; ++i) {
        for (int k = 0; k < length; ++k) {
            int x = 0, y = 0;
            switch (direction) {
            // For a height of 32 and a lowest solid pixel at y = 28, k runs 0, 1, 2, 3 and stops
            // at 31 - 3 = 28, so the entry becomes 3.
            case 0: x = i, y = length - 1 - k; break;
            case 1: x = i, y = k; break;
            case 2: x = k, y = i; break;
            default: x = length - 1 - k, y = i; break;
            }
            // A line with no solid pixel leaves its entry untouched, so the caller has to fill
            // output beforehand with the value that should mean empty.
            if ((mask->Row(y)[x] >> 24) >= kSolidAlpha) {
                output[i] = k;
                break;
            }
        }
    }
    return 0;
}

int Landscape::MeasureImageProfile(const BitmapBaseSurface* image, int direction, float rotation, float scaleX,
                                   float scaleY, int32_t* output, int lineCount)
{
    const LockedBitmap locked(image);
    if (!locked.Locked())
        return -1;
    return MeasureImageProfile(locked.Image(), direction, rotation, scaleX, scaleY, output, lineCount);
}

// Clears the cache that primitives_ points to as well as the landscape's own. Masks from the named
// GenerateBashMask belong to the cache, so pointers to them must not be used afterwards.
void Landscape::ClearPrimitives()
{
    primitives_->Clear();
    ownPrimitives_.Clear();
}

void Landscape::Generate(int offset)
{
    if (suppressed) {
        WriteLog("Generate refused: the landscape is suppressed\n");
        return;
    }
    // The old terrain is gone from here on, even when Create then fails.
    Clear();
    if (Create(1024, 768) != kCreated)
        return;
    // One stamp for each cell of an 8 x 6 grid; the progress range below is the same 48, with one
    // step added per stamp.
    constexpr int kColumns = 8, kRows = 6;
    LoadingScreen* screen = LoadingScreen::Shown();
    if (screen) {
        screen->SetProgressRange(kColumns * kRows);
        screen->SetCaption(TranslateText("Generating landscape"));
    }
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kRows; ++row) {
            // The offset shifts the whole grid by adding to x and subtracting from y: with 10, the
            // first cell is stamped at (10, -10).
            BashBrush(kNovaMask, 1, 0, 0, 1, false, kLooseMaterials, nullptr, 0xFF808080u, column * kTileSize + offset,
                      row * kTileSize - offset);
            if (screen)
                screen->AddProgress(1);
        }
    }
    if (screen)
        screen->SetCaption({});
}
