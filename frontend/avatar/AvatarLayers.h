#pragma once
// The six image layers of an avatar (background, antenna, body, hair, eyes, mouth) with
// their offsets from the preview box's centre, scales and rotations, and the rule that puts
// each layer image's anchor (its hot spot) where the part meets the head.
#include <array>
#include <string>

class AnimSurface;

constexpr int kAvatarLayerCount = 6;
enum AvatarLayerIndex : int {
    kAvatarBackground = 0,
    kAvatarAntenna = 1,
    kAvatarBody = 2,
    kAvatarHair = 3,
    kAvatarEyes = 4,
    kAvatarMouth = 5,
};
// The avatar canvas: 128 x 128 pixels, the layers placed about its centre.
constexpr int kAvatarCanvasSide = 128;
constexpr float kAvatarCanvasCentre = 64.0f;

// "Backgrounds", "Antennas", "Body", "Hair", "Eyes", "Mouth"; empty out of range.
const char* AvatarCategoryFolder(int layer);
// The hair part that stands for no hair at all.
constexpr const char* kNoHairImage = "Graphics\\Avatar\\Hair\\hair_none_all.png";

// The style of a part image: the text after the last backslash and before the last
// underscore ("body_chubby" for "...\Body\body_chubby_blue.png").
std::string AvatarStyleName(const std::string& imagePath);

struct AvatarPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The anchor of a layer image of width x height pixels: the centre for background, eyes and
// mouth, the bottom centre for the body, the style table for antennas and hair ((0, 0) for
// an unlisted style). Halves by integer division.
AvatarPoint AvatarAnchor(int layer, const std::string& imagePath, int width, int height);

// The anchor relative to the image centre, scaled by s and turned by -rotation degrees as a
// row vector (scaling first): where the anchor lies from the centre on the canvas.
AvatarPoint AvatarAnchorOffset(AvatarPoint anchor, int width, int height, float scale, float rotationDegrees);

// One layer: one image-cache reference (or none), the image's name as the cache knows it,
// and the placement.
struct AvatarLayer {
    AnimSurface* image = nullptr;
    std::string imageName;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float scale = 1.0f;
    float rotation = 0.0f;
};

class AvatarLayers {
public:
    AvatarLayers() = default;
    ~AvatarLayers();
    AvatarLayers(const AvatarLayers&) = delete;
    AvatarLayers& operator=(const AvatarLayers&) = delete;

    AvatarLayer& operator[](int layer) { return layers_[static_cast<size_t>(layer)]; }
    const AvatarLayer& operator[](int layer) const { return layers_[static_cast<size_t>(layer)]; }

    // Releases the layer's image, then takes the named one from the image cache with its
    // anchor as hot spot. A name outside the game's folders leaves the layer empty (logged).
    void SetImage(int layer, const std::string& name);
    void ClearImage(int layer);
    void ClearAll();
    bool HasImage(int layer) const { return layers_[static_cast<size_t>(layer)].image != nullptr; }
    // The start offsets, scale 1 for the background and 0.7 for the others, rotation 0.
    void ResetPlacement();

private:
    std::array<AvatarLayer, kAvatarLayerCount> layers_{};
};
