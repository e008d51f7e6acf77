#pragma once
// The award of a beaten FlimbMaster's medallion: once the globe's camera has come to rest
// on the FlimbMaster, a medallion flies from the end of its window's callout line to the
// player's medallion badge, which then counts up. The medallion turns as it flies: the
// "medallion" animation of the shared sprite sheet (media/SharedSprites.h), or the still
// badge picture when the sheet lacks it.
#include "gui/PrimContainer.h"

#include <string>

class AvatarWindow;
class FlimbMasterWindow;
class ScreenImage;

class MedallionAcquiredEffect : public PrimContainer {
public:
    static constexpr const char* kWindowName = "MedallionAcquiredEffect";
    static constexpr const char* kAnimation = "medallion";
    static constexpr const char* kImage = "Graphics\\Menu\\Planet\\medallion_on.png";
    // Milliseconds per frame when the animation gives no delay.
    static constexpr uint32_t kFrameMs = 60;
    static constexpr uint32_t kFlightMs = 3000;

    MedallionAcquiredEffect();

    // The flight from the callout's end to the badge.
    void Start();
    void OnMedallionArrived();

    ScreenImage* FlyingMedallion() const { return medallion_; }
    bool Started() const { return medallion_ != nullptr; }

    // The sprite-sheet description the medallion's animation is read from.
    std::string spriteSheet;

private:
    FlimbMasterWindow* window_ = nullptr;
    AvatarWindow* avatar_ = nullptr;
    ScreenImage* medallion_ = nullptr;
};
