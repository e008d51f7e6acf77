#pragma once
// The callout from a window to a place on the globe, drawn over the whole screen: a
// horizontal run from the start point to the half-way column, a straight run from there to
// the end point, and a bullet on the end. The owner writes the two points (screen pixels)
// every frame, so the line follows the turning globe.
//
// The tail strand is stretched along each run; a missing image only drops its own part.

#include "gui/Primitive.h"

class AnimSurface;
struct IntPoint;

class PlanetLedgerLine : public Primitive {
public:
    static constexpr const char* kFolder = "Graphics\\Menu\\Planet\\";

    PlanetLedgerLine();
    ~PlanetLedgerLine() override;

    // The end point in screen thousandths, each coordinate rounded to the nearest integer.
    IntPoint GetEndPoint() const;
    void Draw() override;

    // The placement of one run of the tail: drawn at (x, y), turned by rotation (radians),
    // stretched by scaleX along the run.
    struct Run {
        float x = 0, y = 0, rotation = 0, scaleX = 0, scaleY = 0;
    };
    // The horizontal run and the slanted one for the present points and a tail of the
    // given frame width (pixels).
    void ComputeRuns(float tailWidth, Run* horizontal, Run* slanted) const;

    float startX = 0, startY = 0;
    float endX = 0, endY = 0;
    AnimSurface* tail = nullptr; // from the image cache
    AnimSurface* head = nullptr;
};
