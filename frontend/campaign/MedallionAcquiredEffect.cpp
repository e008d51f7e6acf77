#include "frontend/campaign/MedallionAcquiredEffect.h"

#include "frontend/planet/AvatarWindow.h"
#include "frontend/planet/FlimbMasterWindow.h"
#include "frontend/planet/FlimbsPlanetScene.h"
#include "frontend/planet/PlanetLedgerLine.h"
#include "gui/Animators.h"
#include "gui/ScreenImage.h"
#include "gui/WindowList.h"

#include <cmath>

namespace {

void OnPlanetCameraSettled(void*, PlanetScene* scene)
{
    scene->onCameraMoved = nullptr;
    scene->onCameraStopped = nullptr;
    if (auto* effect = dynamic_cast<MedallionAcquiredEffect*>(FindOpenWindow(MedallionAcquiredEffect::kWindowName)))
        effect->Start();
}

} // namespace

MedallionAcquiredEffect::MedallionAcquiredEffect()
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
    if (medallion_)
        return;
    float startX = 500.0f, startY = 500.0f;
    if (window_ && window_->CalloutLine()) {
        const PlanetLedgerLine* line = window_->CalloutLine();
        startX = ToVirtualX(std::round(line->endX));
        startY = ToVirtualY(std::round(line->endY));
    }
    const FloatPoint target = avatar_ ? avatar_->MedallionCentre() : FloatPoint{500.0f, 500.0f};
    medallion_ = new ScreenImage(kImage);
    const FloatPoint size = medallion_->GetSizeVirtual();
    // Centred on its place.
    medallion_->SetPosition(startX - size.x * 0.5f, startY - size.y * 0.5f);
    AddChild(medallion_);
    auto* flight = new AnimatePosition(medallion_);
    flight->onFinished = [](Primitive*, Primitive*) {
        if (auto* effect = dynamic_cast<MedallionAcquiredEffect*>(FindOpenWindow(kWindowName)))
            effect->OnMedallionArrived();
    };
    AddChild(flight);
    flight->Start(target.x - size.x * 0.5f, target.y - size.y * 0.5f, kFlightMs);
}

void MedallionAcquiredEffect::OnMedallionArrived()
{
    // The badge counts up with sound effect 2.
    if (avatar_)
        avatar_->CountUpMedallion();
    Deactivate();
}
