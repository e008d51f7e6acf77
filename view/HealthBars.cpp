/*
 * Keeps a set of bar images and draws a flimb's energy with them. LoadHealthBarImages fills the
 * slots by fixed index, and DrawHealthBar finds an anchor beyond the flimb's head, then draws the
 * frame and both fills around that one point. Sharing the anchor, scale and rotation is what keeps
 * the pieces together when gravity or the view turns.
 */
#include "view/HealthBars.h"

#include "view/FlimbOverlay.h"
#include "view/ViewDraw.h"
#include "media/AnimSurface.h"
#include "media/ImageCache.h"
#include "world/AnimationSpec.h"
#include "world/Flimb.h"
#include "world/WorldState.h"

#include <algorithm>

namespace {

constexpr const char* kFolder = "Graphics\\HUD\\InGame\\HealthBar\\";
constexpr const char* kFillNames[4] = {"health_bar_bar_full.png", "health_bar_bar_empty.png",
                                       "health_bar_blocks_full.png", "health_bar_blocks_empty.png"};
constexpr float kBarScale = 1.55f;
constexpr float kHalfWidth = 41.0f;  // screen-scale pixels left of the anchor
constexpr float kHalfHeight = 18.0f; // and above it
constexpr uint8_t kBarAlpha = 196;
constexpr float kLift = 10.0f; // world pixels between the head and the bar
// Where the fills lie in the bar's frame (image pixels).
constexpr float kBlocksX = 4.0f, kBlocksY = 2.0f;
constexpr float kBarX = 4.0f, kBarY = 13.0f;

// Slots in the image set. They must follow the order of kFillNames, since loading stores name i in
// slot 8 + i: name 2, the full blocks, goes to slot 10.
constexpr int kBarFull = 8, kBarEmpty = 9, kBlocksFull = 10, kBlocksEmpty = 11;

} // namespace

void LoadHealthBarImages(HealthBarSet& set)
{
    // Gives back the images of an earlier load before their pointers are overwritten.
    ReleaseHealthBarImages(set);
    for (int group = 0; group < 8; ++group)
        set.images[size_t(group)] =
            LoadImageIfPresent(std::string(kFolder) + SubstituteGroupLabel("health_bar_{group-color}.png", group));
    for (int i = 0; i < 4; ++i)
        set.images[size_t(kBarFull + i)] = LoadImageIfPresent(std::string(kFolder) + kFillNames[i]);
    set.loaded = true;
}

void ReleaseHealthBarImages(HealthBarSet& set)
{
    for (AnimSurface*& image : set.images) {
        ImageCache::ReleaseImage(image);
        // A released image must not stay reachable, as drawing reads these slots without looking
        // at the loaded flag.
        image = nullptr;
    }
    set.loaded = false;
}

HealthBarSet& OverlayHealthBars()
{
    static HealthBarSet set;
    return set;
}

void DrawHealthBar(const HealthBarSet& set, const HealthBar& bar)
{
    const Flimb* flimb = bar.flimb;
    // Read once and tested here because the energy is divided by it below.
    const int32_t scale = World().healthScale;
    if (!flimb || scale == 0)
        return;
    const FloatPoint centre = GetFlimbCentre(*flimb);
    float headX = 0.0f, headY = 0.0f;
    HeadDirection(flimb->gravity & 3, headX, headY);
    // Measured from the sprite's centre: a height of 40 at scale 1 puts the anchor 50 world pixels
    // towards the head.
    const float rise = static_cast<float>(flimb->Layout().height) * flimb->scale + kLift;
    const ViewPlacement place = PlaceInView(centre.x + headX * rise, centre.y + headY * rise);
    const float rotation = GravitySpriteAngle(flimb->gravity & 3) + place.turn;
    const float drawScale = kBarScale * place.scale;
    // The half sizes are meant for the enlarged bar, so dividing by the scale turns them into
    // image pixels: 41 / 1.55 is about 26.5.
    const float pivotX = kHalfWidth / kBarScale, pivotY = kHalfHeight / kBarScale;
    const gfx::D3DCOLOR colour = (gfx::D3DCOLOR(kBarAlpha) << 24) | 0xFFFFFFu;
    DrawTurnedFrame(set.images[size_t(flimb->group & 7)], 0, place.x, place.y, drawScale, drawScale, rotation, colour,
                   pivotX, pivotY);

    // Energy above the scale counts as full: 150 against 100 gives 1.0, so the split never passes
    // the image's width.
    const double ratio = std::min(1.0, static_cast<double>(static_cast<uint32_t>(flimb->energy))
                                           / static_cast<double>(static_cast<uint32_t>(scale)));
    const auto fill = [&](int fullIndex, int emptyIndex, float left, float top) {
        const AnimSurface* full = set.images[size_t(fullIndex)];
        const AnimSurface* empty = set.images[size_t(emptyIndex)];
        // Either image can supply the size, so the split still works when one of the two is
        // missing.
        const AnimSurface* shape = full ? full : empty;
        if (!shape)
            return;
        const int width = shape->frameWidth, height = shape->frameHeight;
        // Width 45 at ratio 0.5 gives 22 after truncation: the full image covers columns 0 to 21,
        // the empty one the rest.
        const int split = static_cast<int>(static_cast<double>(width) * ratio);
        const gfx::RECT fullPart{0, 0, split, height};
        const gfx::RECT emptyPart{split, 0, width, height};
        // Taking left and top off the pivot shifts the fill inside the frame while it still turns
        // about the common anchor.
        DrawTurnedFrame(full, 0, place.x, place.y, drawScale, drawScale, rotation, colour, pivotX - left, pivotY - top,
                       &fullPart);
        // The empty part starts at column split, so its pivot moves by that much more; otherwise
        // it would lie over the full part.
        DrawTurnedFrame(empty, 0, place.x, place.y, drawScale, drawScale, rotation, colour,
                       pivotX - left - static_cast<float>(split), pivotY - top, &emptyPart);
    };
    fill(kBlocksFull, kBlocksEmpty, kBlocksX, kBlocksY);
    fill(kBarFull, kBarEmpty, kBarX, kBarY);
}
