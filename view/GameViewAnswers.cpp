// The game view's own answers to the world's view questions (world/ViewServices.h): the
// game viewport ("MOUSEPORT") and the game's landscape's current view; the flimb and overlay
// pass of the landscape's draw, one flimb's drawing and the players' name tags. Installed
// when the library loads.
#include "gui/Label.h"
#include "gui/WindowList.h"
#include "media/SpriteDepth.h"
#include "view/FlimbDraw.h"
#include "view/FlimbOverlay.h"
#include "view/GameViewPort.h"
#include "world/ConsoleValues.h"
#include "world/Flimb.h"
#include "world/FlimbUpdate.h"
#include "world/Landscape.h"
#include "world/ViewServices.h"
#include "world/WorldState.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr float kUprightViewRotation = 4.712389f; // the untouched view: world y down on the screen

// The current view of the game's landscape, or null. Every landscape viewport is a ViewPort.
ViewPort* CurrentGameLandscapeView()
{
    const Landscape* land = GameLandscape();
    return land ? static_cast<ViewPort*>(land->CurrentView()) : nullptr;
}

int32_t Rounded(float value)
{
    return std::isfinite(value) ? static_cast<int32_t>(std::lround(value)) : 0;
}

int Milliseconds(uint32_t ms)
{
    return ms == 0 ? -1 : static_cast<int>(std::min<uint32_t>(ms, INT32_MAX));
}

GameViewHooks GameViewAnswers()
{
    GameViewHooks answers;
    answers.makeGameViewCurrent = [](void*& previous) {
        GameViewPort* view = FindGameViewPort();
        Landscape* land = GameLandscape();
        if (view && land)
            previous = land->MakeCurrent(view);
        return view != nullptr;
    };
    answers.restoreView = [](void* previous) {
        if (Landscape* land = GameLandscape())
            land->MakeCurrent(static_cast<LandscapeViewport*>(previous));
    };
    answers.visibleWorldRect = [] {
        const ViewPort* view = CurrentGameLandscapeView();
        if (!view)
            return gfx::RECT{};
        FloatRect area = view->rect;
        Landscape::ScreenRectToWorld(area);
        return gfx::RECT{Rounded(area.left), Rounded(area.top), Rounded(area.right), Rounded(area.bottom)};
    };
    answers.viewWidth = [] {
        const ViewPort* view = CurrentGameLandscapeView();
        return view ? view->rect.right - view->rect.left : 0.0f;
    };
    answers.viewHeight = [] {
        const ViewPort* view = CurrentGameLandscapeView();
        return view ? view->rect.bottom - view->rect.top : 0.0f;
    };
    answers.viewCentre = [](float& x, float& y) {
        if (const ViewPort* view = CurrentGameLandscapeView()) {
            x = view->camera.target.x;
            y = view->camera.target.y;
        }
    };
    answers.panToX = [](float x) {
        if (GameViewPort* view = FindGameViewPort())
            view->PanTo(static_cast<int>(x), static_cast<int>(view->Y()), 500, true);
    };
    answers.viewScale = [] {
        const ViewPort* view = CurrentGameLandscapeView();
        if (!view)
            return 1.0f;
        const float scale = view->camera.PixelsPerUnit(view->camera.EyeDistance() - SpriteDepth());
        return scale > 0.0f ? scale : 1.0f;
    };
    answers.followedFlimb = []() -> const Flimb* {
        // The view follows the selected flimb while "follow_selected" is on, and a player's
        // own (steered) flimb always.
        const Flimb* selected = World().selected;
        if (!selected || !FindGameViewPort())
            return nullptr;
        return ConsoleInt("follow_selected") != 0 || (selected->flags2 & 0x80) ? selected : nullptr;
    };
    answers.stopFollowing = [] {
        if (GameViewPort* view = FindGameViewPort())
            view->lastFollowed = nullptr;
    };
    answers.shake = [] {
        if (GameViewPort* view = FindGameViewPort())
            view->Shake();
    };
    answers.viewRotation = [] {
        const ViewPort* view = CurrentGameLandscapeView();
        return view ? view->GetRotation() : kUprightViewRotation;
    };
    answers.openViewRotation = [](float& radians) {
        const auto* view = dynamic_cast<const ViewPort*>(FindOpenWindow("MOUSEPORT"));
        if (!view)
            return false;
        radians = view->GetRotation();
        return true;
    };
    answers.gameViewOpen = [] { return FindGameViewPort() != nullptr; };
    answers.resetViewDirection = [] {
        if (GameViewPort* view = FindGameViewPort())
            view->InteractiveVP::SetRotation(kUprightViewRotation, -1, -1.0f);
    };
    answers.scrollTo = [](float x, float y, uint32_t ms) {
        if (GameViewPort* view = FindGameViewPort())
            view->PanTo(Rounded(x), Rounded(y), Milliseconds(ms), true);
    };
    answers.turnTo = [](uint8_t direction) {
        // The view's rotation that shows a gravity direction's floor at the bottom.
        constexpr float kHalfPi = kUprightViewRotation / 3.0f;
        constexpr float kTurns[4] = {kUprightViewRotation, kHalfPi, 0.0f, 2.0f * kHalfPi};
        if (GameViewPort* view = FindGameViewPort())
            view->SetRotation(kTurns[direction & 3], 500u);
    };
    answers.lookAt = [](const Flimb& flimb) {
        if (GameViewPort* view = FindGameViewPort())
            view->InteractiveVP::LookAt(flimb.x, flimb.y, view->GetZoom());
    };
    answers.zoomToFit = [](uint32_t ms) {
        if (GameViewPort* view = FindGameViewPort())
            view->SetZoom(view->GetFitZoom(true), Milliseconds(ms));
    };
    return answers;
}

// A player's name over the flimb: a centred label in the group's colour, marked as a name tag.
void ShowNameTagLabel(Flimb& flimb, const std::string& name)
{
    auto* label = new Label(0, NameTagColour(flimb.group), kLabelCentre, name);
    label->SetScale(0.8f);
    label->tag = kNameTagMark;
    DestroyFlimbTag(flimb);
    flimb.tag = label;
}

[[maybe_unused]] const bool g_gameViewAnswersInstalled =
    (SetBuiltInGameViewHooks(GameViewAnswers()), SetFlimbOverlayDraw(&DrawFlimbOverlay), SetFlimbDraw(&DrawFlimb),
     SetNameTagShow(&ShowNameTagLabel), true);

} // namespace
