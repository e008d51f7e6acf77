// Drawing one flimb in the current view. Reads the record and changes nothing of it: the
// in-between frame of 26-frame sheets and the halfway position are locals.
#include "view/FlimbDraw.h"

#include "app/StringUtil.h"
#include "view/ViewDraw.h"
#include "gui/Primitive.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/Font.h"
#include "media/FontManager.h"
#include "media/ImageCache.h"
#include "world/AnimationSpec.h"
#include "world/ConsoleValues.h"
#include "world/Flimb.h"
#include "world/Groups.h"
#include "world/Landscape.h"
#include "world/ViewServices.h"
#include "world/WorldClock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr const char* kSplatFlash = "Graphics\\Primitives\\Common\\Overlays\\radial-gradient-reverse.png";

// Frames run left to right and carry on in the next row. In an image 320 wide with 32x40 frames,
// frame 12 starts at offset 384, so it is in row 1 at left 64: {64, 40, 96, 80}. The image width
// has to be a multiple of the frame width, or a frame would run over the right edge.
gfx::RECT FlimbFrameRect(const AnimSurface& surface, int frame)
{
    // Without these sizes the division below could be by zero; the first frame's rectangle is
    // returned instead.
    if (surface.imageWidth <= 0 || surface.frameWidth <= 0)
        return gfx::RECT{0, 0, surface.frameWidth, surface.frameHeight};
    const int p = frame * surface.frameWidth;
    const int row = p / surface.imageWidth;
    const int left = p % surface.imageWidth;
    return gfx::RECT{left, row * surface.frameHeight, left + surface.frameWidth, (row + 1) * surface.frameHeight};
}

gfx::Texture* TextureOf(const AnimSurface* surface)
{
    return surface && surface->bitmap ? surface->bitmap->texture : nullptr;
}

// One placement of the sprite on the screen.
struct Placement {
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
};

// centred: the frame's middle goes on the point (images without a hot spot of their own).
void DrawFrame(const AnimSurface& surface, int frame, const Placement& at, gfx::D3DCOLOR colour, bool centred = false)
{
    gfx::Texture* texture = TextureOf(&surface);
    if (!texture)
        return;
    const int count = std::max(1, surface.frameCount);
    // The double remainder brings a frame number of either sign into range: of 8 frames, -1 gives
    // 7 and 9 gives 1. An overlay with fewer frames than the body therefore repeats its own.
    const gfx::RECT source = FlimbFrameRect(surface, ((frame % count) + count) % count);
    const float cx = centred ? static_cast<float>(surface.frameWidth) / 2.0f : static_cast<float>(surface.hotspotX);
    const float cy = centred ? static_cast<float>(surface.frameHeight) / 2.0f : static_cast<float>(surface.hotspotY);
    Draw2D::DrawTexturedQuad(texture, &source, at.x, at.y, at.scaleX, at.scaleY, cx, cy, at.rotation, colour);
}

// Thins out the flimbs around the followed one so that it stays readable. Inside a box of 60 by 90
// the result replaces the given alpha and grows with the squared distance: a walker 20 across and
// 40 down gets 2000 / 32 + 50 = 112, other types start from 100. The followed flimb and those
// outside the box keep their alpha.
uint8_t CrowdAlpha(const Flimb& flimb, uint8_t alpha)
{
    const Flimb* followed = FollowedFlimb();
    if (!followed || followed == &flimb)
        return alpha;
    const int dx = flimb.x - followed->x, dy = flimb.y - followed->y;
    if (std::abs(dx) >= 60 || std::abs(dy) >= 90)
        return alpha;
    const int base = flimb.type == kWalk || flimb.type == kFall ? 50 : 100;
    // Near the box's corner the sum passes 255 (59 and 89 give 356 + base), so it is capped before
    // the cast, which would otherwise wrap to a low alpha.
    return static_cast<uint8_t>(std::min(255, (dx * dx + dy * dy) / 32 + base));
}

} // namespace

// A group beyond the table gets opaque white instead of reading past its end.
uint32_t FlimbGroupColour(uint8_t group)
{
    return group < kGroupColours.size() ? kGroupColours[group] : 0xFFFFFFFFu;
}

// Frame, alpha, colour and placement are worked out once, then drawn for the flimb and for its
// copy over a wrapping edge. The text and the name tag come last and are drawn once, at the main
// place.
void DrawFlimb(const Flimb& flimb)
{
    if (!flimb.InWorld())
        return;
    const AnimSurface* surface = flimb.animation;
    // The layout needs at least one frame: the clamp below is undefined when its upper bound is
    // under 0.
    const FrameLayout layout = flimb.Layout();
    // 1. The frame shown: in the second half of an update a 26-frame sheet shows the
    // in-between frame of its pair.
    int shown = std::clamp(static_cast<int>(flimb.frame), 0, layout.count - 1);
    const bool paired = layout.count == 26;
    // Pairs are 0 and 1, 2 and 3, and so on: a recorded frame 6 is shown as 7 in the second half.
    // An odd recorded frame stays as it is.
    if (paired && InBetweenFrame() && shown % 2 == 0 && shown + 1 < layout.count)
        ++shown;

    // 2. Alpha.
    uint8_t shownAlpha = CrowdAlpha(flimb, flimb.alpha);
    // This replaces the crowd alpha, and the quiet-end cap below can only lower a value, so a
    // dimmed group stays at 16.
    if (GroupDimmedInView(flimb.group))
        shownAlpha = 16;

    // 3. Colour.
    uint32_t colour = 0xFFFFFF;
    // The three colour tests run from weakest to strongest, each overwriting the last: steered
    // wins over sure-footed, which wins over quiet end. The alpha cap set here stays even when a
    // later test changes the colour.
    if (flimb.attributes & kAttrQuietEnd) {
        colour = 0x000000;
        shownAlpha = std::min<uint8_t>(shownAlpha, 0x95);
    }
    if (flimb.attributes & kAttrSureFooted)
        colour = 0x303030;
    if (flimb.attributes & kAttrSteered)
        colour = 0xA4A4A4;

    // 4. Position and turn.
    float px = static_cast<float>(flimb.x), py = static_cast<float>(flimb.y);
    // An odd frame belongs halfway through the step, so the sprite is put midway: from x 100 to
    // 103 it is drawn at 101.5.
    if (paired && (shown & 1)) {
        px = (static_cast<float>(flimb.prevX) + px) / 2.0f;
        py = (static_cast<float>(flimb.prevY) + py) / 2.0f;
    }
    if (flimb.type == kDrill && flimb.walkSpeed < 0)
        px -= 0.5f;
    // Kept because WorldToScreen overwrites px and py, and the wrapped copy has to be shifted in
    // world units before it is projected.
    const float worldX = px, worldY = py;
    WorldToScreen(px, py);
    Placement at;
    at.x = px;
    at.y = py;
    const float zoom = CurrentViewScale();
    // Under gravity 1 and 3 the sense is reversed: there a flimb with a non-negative walk speed is
    // the mirrored one. The flip is a negative scaleX.
    const bool mirrored = (flimb.walkSpeed < 0) != (flimb.gravity == 1 || flimb.gravity == 3);
    at.scaleX = flimb.drawScaleX * zoom * flimb.scale * (mirrored ? -1.0f : 1.0f);
    at.scaleY = flimb.scale * flimb.drawScaleY * zoom;
    // An untouched view is turned by 3 pi / 2, so the last two terms cancel and only the gravity's
    // angle is left.
    at.rotation = GravitySpriteAngle(flimb.gravity) + 3.0f * kPi / 2.0f - GameViewRotation(); // the view's turn
    if (flimb.type == kGraviturn)
        at.rotation += static_cast<float>(flimb.angle) * kPi / 180.0f;
    const gfx::D3DCOLOR tint = (static_cast<uint32_t>(shownAlpha) << 24) | colour;

    // 8. The copies over wrapping edges.
    std::array<Placement, 2> places{at, at};
    int placeCount = 1;
    if (const Landscape* land = GameLandscape(); land && land->Width() > 0 && land->Height() > 0) {
        const gfx::RECT r = flimb.GetCurrentSprite();
        const auto wraps = [&](int edge) { return land->edgeModes[size_t(edge)] == TileStore::kEdgeWrap; };
        // In a world 2000 wide with a wrapping right edge, a sprite reaching 2005 is drawn again
        // 2000 to the left, so the part past the edge shows at the left side. The copy keeps the
        // scale and rotation of the first place.
        float shiftX = 0, shiftY = 0;
        if (wraps(TileStore::kEdgeRight) && r.right > land->Width() - 1)
            shiftX = -static_cast<float>(land->Width());
        else if (wraps(TileStore::kEdgeLeft) && r.left < 0)
            shiftX = static_cast<float>(land->Width());
        if (wraps(TileStore::kEdgeBottom) && r.bottom > land->Height() - 1)
            shiftY = -static_cast<float>(land->Height());
        else if (wraps(TileStore::kEdgeTop) && r.top < 0)
            shiftY = static_cast<float>(land->Height());
        if (shiftX != 0.0f || shiftY != 0.0f) {
            float wx = worldX + shiftX, wy = worldY + shiftY;
            WorldToScreen(wx, wy);
            places[1].x = wx;
            places[1].y = wy;
            placeCount = 2;
        }
    }

    const bool special = (flimb.attributes & (kAttrQuietEnd | kAttrSureFooted | kAttrSteered)) != 0;
    for (int i = 0; i < placeCount; ++i) {
        const Placement& place = places[size_t(i)];
        if (surface) {
            // 5. Drown and Burn sink behind the scenery.
            const bool sinks = flimb.type == kDrown || flimb.type == kBurn;
            // Both scopes are optional so that they start only when needed, and they end with this
            // block, before the halo and the overlay are drawn.
            std::optional<Draw2D::DepthTestScope> depth;
            if (sinks)
                depth.emplace(gfx::D3DCMP_LESS);
            // 6. Special flimbs: the colour is added to the texture, with a pulsing halo.
            std::optional<Draw2D::SignedAddScope> signedAdd;
            if (special)
                signedAdd.emplace();
            DrawFrame(*surface, shown, place, tint);
        }
        if (special) {
            if (const AnimSurface* halo = AnimationSpec::HaloImage()) {
                // The id shifts the phase so that neighbours do not pulse together. The halo
                // swings between 0.73 and 0.87 of the flimb's alpha, which is 186 to 221 at full
                // alpha.
                const float t = static_cast<float>(CurrentGameTime()) * 4.08407f / 1000.0f;
                const float pulse = (0.8f + 0.07f * std::sin(static_cast<float>(flimb.id) + t)) * shownAlpha;
                const uint32_t haloAlpha = static_cast<uint32_t>(std::min(255.0f, pulse));
                const uint32_t haloColour = (flimb.attributes & (kAttrSteered | kAttrQuietEnd)) ? 0xFFFFFF : 0x000000;
                // Round the body: half the frame's height above the feet.
                float ux = 0, uy = 0;
                HeadDirection(flimb.gravity, ux, uy);
                // scaleY already holds the zoom, so the lift is in screen units: a height of 40 at
                // scale 1.5 lifts the halo by 30.
                const float lift = static_cast<float>(layout.height) * place.scaleY / 2.0f;
                Placement haloPlace = place;
                haloPlace.x += ux * lift;
                haloPlace.y += uy * lift;
                // The mirroring sign is dropped here; the halo does not turn with the walking
                // direction.
                haloPlace.scaleX = std::fabs(place.scaleX) * 0.66f;
                haloPlace.scaleY = place.scaleY * 0.66f;
                DrawFrame(*halo, 0, haloPlace, (haloAlpha << 24) | haloColour, true);
            }
        }
        // 7. The overlay.
        if (flimb.overlay)
            DrawFrame(*flimb.overlay, shown, place, tint);
        // A splat flashes in its group's colour in its first steps.
        if (flimb.type == kSplat && (flimb.typeAge == 2 || flimb.typeAge == 4)) {
            if (AnimSurface* flash = ImageCache::GetImage(kSplatFlash)) {
                // The radius is 6 at age 2 and 18 at age 4. The scale is taken from the image's
                // width, so a 64 wide image is drawn 12 and then 36 wide.
                const float radius = 6.0f * static_cast<float>(flimb.typeAge - 1);
                const float size = static_cast<float>(std::max(1, flash->frameWidth));
                Placement flashPlace = place;
                flashPlace.scaleX = flashPlace.scaleY = 2.0f * radius / size;
                flashPlace.rotation = 0;
                const uint32_t groupColour = kGroupColours[flimb.group & 7] & 0xFFFFFF;
                DrawFrame(*flash, 0, flashPlace, 0x40000000u | groupColour, true);
                ImageCache::ReleaseImage(flash);
            }
        }
    }

    // 9. Debug and fuse text over the head.
    const bool debug = ConsoleInt("debug_mode") != 0;
    if (debug || (flimb.flags & kFlimbFuseLit)) {
        std::string text;
        if (debug)
            text = StringPrintf("(%d,%d) s%d i%d ", flimb.x, flimb.y, flimb.typeAge, flimb.id);
        if (flimb.flags & kFlimbFuseLit)
            text += StringPrintf("%d", flimb.fuse);
        if (Font* font = FontManager::GetFont(0)) {
            // Selected flimbs get 30 more so the text clears what is drawn above them: height 40
            // at zoom 1.5 gives 60, or 90 when selected.
            const float rise =
                static_cast<float>(layout.height) * flimb.scale * zoom + (flimb.IsSelected() ? 30.0f : 0.0f);
            font->DrawTextTransformed(at.x, at.y - rise, (kGroupColours[flimb.group & 7] & 0xFFFFFF) | 0xFF000000u, text,
                                      kTextCentre);
        }
    }

    // 10. The name tag takes the flimb's alpha.
    if (flimb.tag) {
        flimb.tag->SetFlag(shownAlpha, 0);
        flimb.tag->Draw();
    }
}
