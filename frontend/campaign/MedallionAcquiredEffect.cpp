/*
 * Plays the medallion award as a one-shot window on top of the planet screen. The constructor
 * finds the windows it needs, puts the badge back to its previous percentage and hooks the globe's
 * camera. When the camera stops, OnPlanetCameraSettled calls Start, which sends the medallion on
 * its flight, and the end of the flight leads to OnMedallionArrived, which lets the badge count up
 * and closes the effect. Either window may be missing; the screen centre then stands in for its
 * end of the flight.
 */
#include "frontend/campaign/MedallionAcquiredEffect.h"

#include "frontend/planet/AvatarWindow.h"
#include "frontend/planet/FlimbMasterWindow.h"
#include "frontend/planet/FlimbsPlanetScene.h"
#include "frontend/planet/PlanetLedgerLine.h"
#include "gui/Animators.h"
#include "gui/ScreenImage.h"
#include "gui/WindowList.h"
#include "media/SharedSprites.h"

#include <climits>
#include <cmath>

namespace {

// The turning medallion of the shared sprite sheet, from its first frame, centred on its
// position; the still badge picture when the sheet has no such animation.
ScreenImage* MakeMedallion(const std::string& spriteSheet)
{
    ScreenImage* image = nullptr;
    if (const std::optional<SharedSprite> sprite =
            FindSharedSprite(MedallionAcquiredEffect::kAnimation, spriteSheet)) {
        const SpriteAnimation& frames = sprite->animation;
        const uint32_t delay = frames.frameDelay > 0 ? uint32_t(frames.frameDelay) : MedallionAcquiredEffect::kFrameMs;
        // Without a frame size the whole strip is one frame.
        const int width = frames.frameWidth > 0 ? frames.frameWidth : INT_MAX;
        const int height = frames.frameHeight > 0 ? frames.frameHeight : INT_MAX;
        image = new AnimScreenImage(sprite->imagePath, width, height, delay);
    } else {
        image = new ScreenImage(MedallionAcquiredEffect::kImage);
    }
    image->hAlign = kAlignHCentre;
    image->vAlign = kAlignVCentre;
    return image;
}

void OnPlanetCameraSettled(void*, PlanetScene* scene)
{
    // Both hooks are cleared first, so a later camera stop cannot start the award again. The
    // effect is looked up by name because it may have closed while the camera was moving.
    scene->onCameraMoved = nullptr;
    scene->onCameraStopped = nullptr;
    if (auto* effect = dynamic_cast<MedallionAcquiredEffect*>(FindOpenWindow(MedallionAcquiredEffect::kWindowName)))
        effect->Start();
}

} // namespace

MedallionAcquiredEffect::MedallionAcquiredEffect() : spriteSheet(kSharedSpriteSheet)
{
    SetName(kWindowName);
    SetPosition(0.0f, 0.0f);
    SetSize(1000.0f, 1000.0f);
    containerFlags |= kContainerTransparent;
    window_ = dynamic_cast<FlimbMasterWindow*>(FindOpenWindow(FlimbMasterWindow::kWindowName));
    avatar_ = dynamic_cast<AvatarWindow*>(FindOpenWindow(AvatarWindow::kWindowName));
    if (avatar_)
        avatar_->ShowPreviousMedallionPercent();
    if (auto* scene = dynamic_cast<PlanetScene*>(FindOpenWindow("PLANET_SCENE"))) {
        scene->onCameraMoved = nullptr;
        scene->onCameraStopped = OnPlanetCameraSettled;
    }
}

void MedallionAcquiredEffect::Start()
{
    // medallion_ doubles as the started flag; a second call would add a second medallion and
    // flight.
    if (medallion_)
        return;
    float startX = 500.0f, startY = 500.0f;
    if (window_ && window_->CalloutLine()) {
        const PlanetLedgerLine* line = window_->CalloutLine();
        startX = ToVirtualX(std::round(line->endX));
        startY = ToVirtualY(std::round(line->endY));
    }
    const FloatPoint target = avatar_ ? avatar_->MedallionCentre() : FloatPoint{500.0f, 500.0f};
    medallion_ = MakeMedallion(spriteSheet);
    medallion_->SetPosition(startX, startY);
    AddChild(medallion_);
    auto* flight = new AnimatePosition(medallion_);
    flight->onFinished = [](Primitive*, Primitive*) {
        if (auto* effect = dynamic_cast<MedallionAcquiredEffect*>(FindOpenWindow(kWindowName)))
            effect->OnMedallionArrived();
    };
    AddChild(flight);
    // The flight lasts 3000 ms, so at the fallback of 60 ms per frame the medallion goes through
    // 50 frame steps on its way.
    flight->Start(target.x, target.y, kFlightMs);
}

void MedallionAcquiredEffect::OnMedallionArrived()
{
    // The badge counts up with sound effect 2.
    if (avatar_)
        avatar_->CountUpMedallion();
    Deactivate();
}
