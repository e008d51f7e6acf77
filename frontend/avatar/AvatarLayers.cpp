/*
 * Manages the layers' cached images and works out where an image's anchor lies. SetImage swaps the
 * image and makes the result of AvatarAnchor its hot spot; AvatarAnchorOffset turns the same
 * anchor into a scaled, rotated vector from the image centre. Images and placement are
 * independent: setting or clearing an image leaves offsets, scale and rotation alone, and
 * ResetPlacement leaves the images alone.
 */
#include "frontend/avatar/AvatarLayers.h"

#include "app/Log.h"
#include "app/UserFolders.h"
#include "media/ImageCache.h"

#include <cmath>
#include <cstring>

namespace {

struct StyleAnchor {
    const char* style;
    int x;
    int y;
};

// Keyed by style without the colour suffix, so all colours of a part share one anchor, in unscaled
// image pixels. The match is exact.
constexpr StyleAnchor kStyleAnchors[] = {
    {"antenna_down", 90, 49},   {"antenna_natural", 59, 67}, {"antenna_straight", 67, 100},
    {"antenna_up", 71, 92},     {"hair_wave", 26, 38},       {"hair_upright", 28, 51},
    {"hair_spiky", 31, 44},     {"hair_natural", 6, 36},     {"hair_mushroom", 28, 28},
    {"hair_mohawk", 10, 51},    {"hair_bushy", 31, 35},
};

constexpr float kAvatarPi = 3.1415927f;

} // namespace

const char* AvatarCategoryFolder(int layer)
{
    static const char* const kFolders[kAvatarLayerCount] = {"Backgrounds", "Antennas", "Body", "Hair", "Eyes", "Mouth"};
    return layer >= 0 && layer < kAvatarLayerCount ? kFolders[layer] : "";
}

std::string AvatarStyleName(const std::string& imagePath)
{
    const size_t slash = imagePath.find_last_of('\\');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t underscore = imagePath.find_last_of('_');
    // An underscore that occurs only in a folder name does not count; the whole file name is then
    // returned, extension included.
    if (underscore == std::string::npos || underscore < start)
        return imagePath.substr(start);
    return imagePath.substr(start, underscore - start);
}

AvatarPoint AvatarAnchor(int layer, const std::string& imagePath, int width, int height)
{
    switch (layer) {
    case kAvatarBody:
        return {static_cast<float>(width / 2), static_cast<float>(height)};
    case kAvatarAntenna:
    case kAvatarHair: {
        const std::string style = AvatarStyleName(imagePath);
        for (const StyleAnchor& entry : kStyleAnchors)
            if (style == entry.style)
                return {static_cast<float>(entry.x), static_cast<float>(entry.y)};
        // The no-hair image ends here too: its style "hair_none" is not in the table.
        return {};
    }
    default:
        return {static_cast<float>(width / 2), static_cast<float>(height / 2)};
    }
}

// The halves use the same integer division as AvatarAnchor, so a centred anchor gives exactly (0,
// 0) even for odd sizes. For a 100 x 100 body at scale 0.7 and rotation 90, (0, 35) turns into
// about (35, 0).
AvatarPoint AvatarAnchorOffset(AvatarPoint anchor, int width, int height, float scale, float rotationDegrees)
{
    const float dx = (anchor.x - static_cast<float>(width / 2)) * scale;
    const float dy = (anchor.y - static_cast<float>(height / 2)) * scale;
    const float angle = -(rotationDegrees / 180.0f * kAvatarPi);
    const float c = std::cos(angle), s = std::sin(angle);
    // Row vector times the z rotation matrix [[c, s], [-s, c]].
    return {dx * c - dy * s, dx * s + dy * c};
}

AvatarLayers::~AvatarLayers()
{
    ClearAll();
}

// The index is not checked here. Pointer and name are cleared together, so an empty layer never
// keeps a name.
void AvatarLayers::ClearImage(int layer)
{
    AvatarLayer& entry = layers_[static_cast<size_t>(layer)];
    ImageCache::ReleaseImage(entry.image);
    entry.image = nullptr;
    entry.imageName.clear();
}

void AvatarLayers::ClearAll()
{
    for (int layer = 0; layer < kAvatarLayerCount; ++layer)
        ClearImage(layer);
}

// Do not pass the layer's own imageName: ClearImage empties that string before it is used, and the
// layer would end up empty.
void AvatarLayers::SetImage(int layer, const std::string& name)
{
    if (layer < 0 || layer >= kAvatarLayerCount)
        return;
    ClearImage(layer);
    if (name.empty())
        return;
    // A colon is refused as well, which rules out drive letters.
    if (!IsConfinedRelativePath(name) || name.find(':') != std::string::npos) {
        WriteLog("Avatar: image [%.200s] lies outside the game's folders; layer %d left empty\n", name.c_str(), layer);
        return;
    }
    AvatarLayer& entry = layers_[static_cast<size_t>(layer)];
    entry.image = ImageCache::GetImage(name);
    // The name is stored only once the image is there, so a failed load leaves the layer empty.
    if (!entry.image)
        return;
    entry.imageName = name;
    const AvatarPoint anchor = AvatarAnchor(layer, name, entry.image->imageWidth, entry.image->imageHeight);
    entry.image->SetHotspot(static_cast<int>(anchor.x), static_cast<int>(anchor.y));
}

void AvatarLayers::ResetPlacement()
{
    // The body's anchor is its bottom centre, so 64 puts it at 64 + 64 = 128, the lower edge of
    // the canvas.
    static constexpr float kStartY[kAvatarLayerCount] = {0.0f, -17.0f, 64.0f, -14.0f, 3.0f, 39.0f};
    for (int layer = 0; layer < kAvatarLayerCount; ++layer) {
        AvatarLayer& entry = layers_[static_cast<size_t>(layer)];
        entry.offsetX = 0.0f;
        entry.offsetY = kStartY[layer];
        entry.scale = layer == kAvatarBackground ? 1.0f : 0.7f;
        entry.rotation = 0.0f;
    }
}
