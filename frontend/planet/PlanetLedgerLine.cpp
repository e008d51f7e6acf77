#include "frontend/planet/PlanetLedgerLine.h"

#include "app/FileManager.h"
#include "app/Log.h"
#include "gui/GuiDevice.h"
#include "gui/UiScale.h"
#include "media/ImageCache.h"

#include <cmath>
#include <string>

namespace {

// The cached image, or null (logged) when the file is missing: the line then goes without
// that part instead of showing the default picture.
AnimSurface* LoadLedgerImage(const char* file, int pivotX, int pivotY)
{
    const std::string path = std::string(PlanetLedgerLine::kFolder) + file;
    if (!fileManager || !fileManager->Exists(path, 0)) {
        WriteLog("PlanetLedgerLine: %s is missing; that part is not drawn\n", path.c_str());
        return nullptr;
    }
    AnimSurface* image = ImageCache::GetImage(path);
    if (!image)
        return nullptr;
    ScaleSurfaceToScreen(image);
    image->SetHotspot(pivotX, pivotY);
    return image;
}

void DrawLedgerRun(AnimSurface* tail, const PlanetLedgerLine::Run& run)
{
    tail->bitmap->rotation = run.rotation;
    tail->bitmap->scaleX = run.scaleX;
    tail->bitmap->scaleY = run.scaleY;
    tail->Draw(run.x, run.y);
}

} // namespace

PlanetLedgerLine::PlanetLedgerLine()
{
    SetPosition(0, 0);
    SetSize(1000, 1000);
    tail = LoadLedgerImage("bullet_tail.png", 0, 2);
    head = LoadLedgerImage("bullet_head.png", 7, 7);
}

PlanetLedgerLine::~PlanetLedgerLine()
{
    ImageCache::ReleaseImage(tail);
    ImageCache::ReleaseImage(head);
}

IntPoint PlanetLedgerLine::GetEndPoint() const
{
    return RoundToPoint(endX / float(GetScreenWidth()) * 1000.0f, endY / float(GetScreenHeight()) * 1000.0f);
}

void PlanetLedgerLine::ComputeRuns(float tailWidth, Run* horizontal, Run* slanted) const
{
    const float s = ScreenImageScale();
    const float elbowX = (startX + endX) * 0.5f, elbowY = startY;
    // From the elbow back to the start: a negative stretch when the start lies left of it.
    *horizontal = Run{elbowX, elbowY, 0.0f, (startX - elbowX + 1.0f) / tailWidth, s};
    // From the left one of elbow and end point to the other. The tail's rotation turns its
    // +x axis clockwise on the screen (y grows downwards), so the angle is that of b - a.
    const bool elbowLeft = startX < elbowX;
    const float ax = elbowLeft ? elbowX : endX, ay = elbowLeft ? elbowY : endY;
    const float bx = elbowLeft ? endX : elbowX, by = elbowLeft ? endY : elbowY;
    const float length = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
    *slanted = Run{ax, ay, std::atan2(by - ay, bx - ax), length / tailWidth, s};
}

void PlanetLedgerLine::Draw()
{
    if (!visible || !highlight)
        return;
    if (tail && tail->bitmap && tail->frameWidth > 0) {
        Run horizontal, slanted;
        ComputeRuns(float(tail->frameWidth), &horizontal, &slanted);
        DrawLedgerRun(tail, horizontal);
        DrawLedgerRun(tail, slanted);
    }
    if (head && head->bitmap) {
        head->bitmap->colour = 0xFFFFFF;
        head->bitmap->alpha = 255;
        head->Draw(endX, endY);
    }
}
