#pragma once
// What the landscape reads of the view it is seen through (Landscape::MakeCurrent): the
// panel's rectangle and the camera. The viewports (view/ViewPort.h) derive from it.
#include "gui/PrimContainer.h"
#include "media/Camera.h"

class LandscapeViewport : public PrimContainer {
public:
    Camera camera;
};
