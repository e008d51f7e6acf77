#pragma once
// The round progress badge: the grey medallion with the coloured one painted over it as a
// pie slice from 12 o'clock clockwise to the percentage, and the percentage printed
// across it. The badge fades in over three seconds from its first draw; AnimateTo counts
// the percentage up (or down) to a new value over three seconds.

#include "gui/Primitive.h"
#include "gui/Transforms.h"

#include <memory>

class BitmapAnimSurface;

class Medallion : public Primitive {
public:
    static constexpr const char* kOnImage = "Graphics\\Menu\\Planet\\medallion_on.png";
    static constexpr const char* kOffImage = "Graphics\\Menu\\Planet\\medallion_off.png";
    // The image point the pie turns round.
    static constexpr float kPieCentreX = 36.0f, kPieCentreY = 34.0f;
    static constexpr float kFadeMs = 3000.0f, kCountMs = 3000.0f;

    Medallion();
    ~Medallion() override;

    void AnimateTo(int percent);
    // Clamped to 0..100. A lower value than shown starts again from a clean grey badge.
    void SetPercent(int percent);
    int Percent() const { return percent_; }

    void Update() override;
    void Draw() override;

    const BitmapAnimSurface* OnImage() const { return on_.get(); }
    const BitmapAnimSurface* OffImage() const { return off_.get(); }

    LinearFloatTransform fade{0.0f, 255.0f};
    // Inert (start = end) until AnimateTo aims it.
    LinearFloatTransform count{0.0f, 0.0f};

private:
    int percent_ = 0;
    std::unique_ptr<BitmapAnimSurface> on_;
    std::unique_ptr<BitmapAnimSurface> off_;
};
