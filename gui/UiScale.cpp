/*
 * Converts between design pixels, screen pixels and virtual units, of which 1000 span the screen
 * on each axis. Every conversion reads the present screen size, so a stored result goes stale when
 * that size changes.
 */
#include "gui/UiScale.h"

#include "gui/GuiDevice.h"
#include "media/AnimSurface.h"

#include <cmath>

float GetUiScale()
{
    const float width = static_cast<float>(GetScreenWidth());
    const float height = static_cast<float>(GetScreenHeight());
    // A 1920 x 1080 screen gives 1080 / 768 = 1.40625, while 1280 x 1024 is narrower than 4:3 and
    // gives 1280 / 1024 = 1.25.
    if (width / height >= 4.0f / 3.0f)
        return height / 768.0f;
    return width / 1024.0f;
}

float DesignToVirtualX(float designPixels)
{
    return designPixels * GetUiScale() * 1000.0f / static_cast<float>(GetScreenWidth());
}

float DesignToVirtualY(float designPixels)
{
    return designPixels * GetUiScale() * 1000.0f / static_cast<float>(GetScreenHeight());
}

float ScreenImageScale()
{
    constexpr float kInverse768 = 0.0013020833721384406f;
    return static_cast<float>(static_cast<double>(GetScreenHeight()) * static_cast<double>(kInverse768));
}

void ScaleSurfaceToScreen(BaseSurface* surface)
{
    if (!surface)
        return;
    const float scale = ScreenImageScale();
    surface->scaleX = scale;
    surface->scaleY = scale;
}

void ScaleSurfaceToScreen(AnimSurface* surface)
{
    if (surface)
        ScaleSurfaceToScreen(surface->bitmap);
}

IntPoint RoundToPoint(float x, float y)
{
    // The rounding follows the current floating-point mode; under the default one 2.5 becomes 2
    // and 3.5 becomes 4.
    return IntPoint{static_cast<int>(std::lrint(x)), static_cast<int>(std::lrint(y))};
}

float DesignUnitsX(float pixels)
{
    return static_cast<float>(pixels * GetUiScale() / static_cast<float>(GetScreenWidth()) * 1000.0);
}

float DesignUnitsY(float pixels)
{
    return static_cast<float>(pixels * GetUiScale() / static_cast<float>(GetScreenHeight()) * 1000.0);
}
