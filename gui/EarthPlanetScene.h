#pragma once
// The Earth globe of the server browser: one body, the model "Graphics\Models\earth.x"
// turned upright and scaled to the scene. All behaviour is PlanetScene's; the thin calls
// the browser needs (FaceLatLong, CameraDistance, Project, PickRay) sit on PlanetScene.

#include "gui/PlanetScene.h"

class EarthPlanetScene : public PlanetScene {
public:
    EarthPlanetScene();
    // The picking ray through a screen pixel; false when it meets the globe further than
    // maxDistance (or not at all). origin and direction are world values.
    bool PickRay(int x, int y, float maxDistance, gfx::D3DXVECTOR3* origin, gfx::D3DXVECTOR3* direction,
                 gfx::D3DXVECTOR3* hit);
};
