/*
 * Collects the traps that meet the visible world rectangle and draws them in layers around the
 * terrain and the flimbs. RebuildTrapDrawList comes first in a frame and settles the list; the
 * back, middle and front passes then walk it, each picking traps by zorder, flimborder and
 * renderUnderShadow. The list, its id map and the rectangle live in the world's trap registries,
 * where registering a trap sets drawListDirty and unregistering one takes its entry out.
 */
#include "world/TrapDraw.h"

#include "world/SimulationState.h"
#include "media/AnimSurface.h"
#include "media/DXManager.h"
#include "platform/gfx/Device.h"
#include "world/WorldTrap.h"
#include "world/ConsoleValues.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"
#include "world/TrapSpecs.h"
#include "world/ViewServices.h"
#include "world/WorldClock.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>

namespace {

TrapRegistries& Registries()
{
    return World().traps;
}

bool Drawable(const WorldTrap& trap)
{
    return KindTraits(trap.kind).layered || GodModeOn();
}

bool Meets(const gfx::RECT& a, const gfx::RECT& b)
{
    gfx::RECT ignored;
    return gfx::IntersectRect(&ignored, &a, &b);
}

void DrawHighlightMarker()
{
    TrapRegistries& registries = Registries();
    if (registries.highlightedTrapId < 0)
        return;
    WorldTrap* trap = FindWorldTrap(registries.highlightedTrapId);
    AnimSurface* marker = GroupSelectImage();
    if (!trap || !marker || !marker->bitmap)
        return;
    const gfx::RECT bounds = trap->GetBounds();
    const float seconds = static_cast<float>(CurrentGameTime() / 1000);
    // The integer division above makes the size change once per whole second of game time; the
    // factor stays between 2 and 3 and is 2.5 at second 0.
    const float scale = 2.5f + 0.5f * std::sin(3.0f * seconds); // drawing only: not simulation
    BaseSurface& image = *marker->bitmap;
    // The image belongs to the shared marker, so its scale and rotation are saved here and put
    // back after drawing; otherwise this trap's values would stay on it.
    const float oldX = image.scaleX, oldY = image.scaleY, oldRotation = image.rotation;
    // The marker stands in the world: its point, size and turn go through the current view.
    float x = static_cast<float>(bounds.left + bounds.right) / 2.0f;
    float y = static_cast<float>(bounds.top + bounds.bottom) / 2.0f;
    WorldToScreen(x, y);
    image.scaleX = image.scaleY = std::fabs(scale) * CurrentViewScale();
    // The trap's rotation is in degrees: 90 becomes pi/2, the added three quarter turn brings it
    // to 2 pi, and the view's rotation is then taken off.
    image.rotation = trap->rotation * 3.14159265f / 180.0f + 3.0f * 3.14159265f / 2.0f - GameViewRotation();
    marker->Draw(x, y);
    image.scaleX = oldX, image.scaleY = oldY, image.rotation = oldRotation;
}

int g_backgroundTilesDrawn = 0;

} // namespace

int& BackgroundTilesDrawn()
{
    return g_backgroundTilesDrawn;
}

void AddTrapToDrawList(WorldTrap* trap)
{
    TrapRegistries& registries = Registries();
    // The map lookup keeps a trap that is offered repeatedly from being listed, and so drawn,
    // twice.
    if (!trap || !Drawable(*trap) || registries.drawMap.count(trap->id))
        return;
    if (!Meets(trap->GetBounds(), registries.visibleRect))
        return;
    // Inserts before the first trap with a larger registration number, which keeps the list
    // ascending: with 2, 5 and 9 listed, 7 goes before 9. If none is larger, the trap goes to the
    // end.
    auto after = std::find_if(registries.drawList.begin(), registries.drawList.end(),
                              [trap](const WorldTrap* t) { return t->registration > trap->registration; });
    registries.drawList.insert(after, trap);
    registries.drawMap[trap->id] = trap;
}

void ResetTrapDrawState()
{
    TrapRegistries& registries = Registries();
    registries.drawList.clear();
    registries.drawMap.clear();
    // With the dirty flag off, this rectangle is what makes the next rebuild refill the list, as
    // soon as the view differs from it.
    registries.visibleRect = {-1, -1, -1, -1};
    registries.drawListDirty = false;
    registries.registrationCounter = 0;
    registries.highlightedTrapId = -1;
}

void RebuildTrapDrawList()
{
    TrapRegistries& registries = Registries();
    g_backgroundTilesDrawn = 0;
    const gfx::RECT visible = VisibleWorldRect();
    if (registries.drawListDirty || !(visible == registries.visibleRect)) {
        registries.drawList.clear();
        registries.drawMap.clear();
        registries.visibleRect = visible;
        registries.drawListDirty = false;
        for (const auto& trap : registries.all) {
            if (!Drawable(*trap) || !Meets(trap->GetBounds(), visible))
                continue;
            registries.drawList.push_back(trap.get());
            registries.drawMap[trap->id] = trap.get();
        }
    }
    // Steps every registered trap, not just the draw list, so frames keep advancing for traps out
    // of view.
    if (Simulation().runState != kRunPaused)
        for (const auto& trap : registries.all)
            trap->StepFrame();
    for (WorldTrap* trap : registries.drawList) {
        if (!trap->visible)
            continue;
        trap->DrawBack();
        if (trap->zorder && trap->flimborder && trap->renderUnderShadow)
            trap->Draw();
    }
}

void DrawTrapsBackLayer()
{
    for (WorldTrap* trap : Registries().drawList)
        if (trap->visible && trap->zorder && trap->flimborder && !trap->renderUnderShadow)
            trap->Draw();
}

void DrawTrapsMiddleLayer()
{
    for (WorldTrap* trap : Registries().drawList)
        if (trap->visible && trap->flimborder && !trap->zorder)
            trap->Draw();
}

void DrawTrapsFrontLayer()
{
    gfx::Device* device = DXManager::GetDevice();
    gfx::DWORD zEnable = 0, zFunc = 0;
    if (device) {
        // The depth settings are read once up front, so the loop below can restore them after each
        // depth-tested trap.
        device->GetRenderState(gfx::D3DRS_ZENABLE, &zEnable);
        device->GetRenderState(gfx::D3DRS_ZFUNC, &zFunc);
    }
    // The extra passes go by kind and not by the draw list, so they also reach traps outside the
    // visible rectangle.
    for (int32_t kind = 0; kind < kTrapKindCount; ++kind) {
        if (!KindTraits(kind).extra_pass)
            continue;
        for (WorldTrap* trap : WorldTrapsOfKind(static_cast<uint32_t>(kind)))
            if (trap->visible)
                trap->ExtraPass();
    }
    for (WorldTrap* trap : Registries().drawList) {
        if (!trap->visible)
            continue;
        trap->DrawExtra();
        // Traps with flimborder were drawn by an earlier layer; here they get only their
        // DrawExtra.
        if (trap->flimborder)
            continue;
        // A trap with zorder needs the depth test switched on around its draw. Without a device
        // there is no state to change, so it is drawn plainly.
        if (!trap->zorder || !device) {
            trap->Draw();
            continue;
        }
        device->SetRenderState(gfx::D3DRS_ZENABLE, 1);
        device->SetRenderState(gfx::D3DRS_ZFUNC, gfx::D3DCMP_LESS);
        trap->Draw();
        device->SetRenderState(gfx::D3DRS_ZENABLE, zEnable);
        device->SetRenderState(gfx::D3DRS_ZFUNC, zFunc);
    }
    DrawHighlightMarker();
}
