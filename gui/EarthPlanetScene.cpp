/*
 * Builds a globe scene from one body and turns a screen pixel into a point on that globe. The
 * constructor fills bodies[0] and, if the model loads, hands the mesh over. PickRay later relies
 * on the centre and pickRadius set there.
 */
#include "gui/EarthPlanetScene.h"

#include "media/DXManager.h"

EarthPlanetScene::EarthPlanetScene()
{
    SetName("EARTH_SCENE");
    Body& earth = bodies[0];
    earth.centre = gfx::D3DXVECTOR3(0, 0, 0);
    earth.fovDivisor = 1.0f;
    earth.focusOffsetScale = 1.0f;
    earth.pickRadius = 0.75f;
    if (auto mesh = AnimatedMesh::LoadFromFile("Graphics\\Models\\earth.x", DXManager::GetDevice())) {
        gfx::D3DXMATRIX turn, scale;
        gfx::D3DXMatrixRotationX(&turn, 1.57079632679f);
        gfx::D3DXMatrixScaling(&scale, 0.004f, 0.004f, 0.004f);
        mesh->SetWorldMatrix(turn * scale);
        mesh->SetClosedBody(gfx::D3DCULL_CW); // the globe's outside faces wind counter-clockwise on screen
        earth.mesh = AdoptMesh(std::move(mesh));
    }
}

bool EarthPlanetScene::PickRay(int x, int y, float maxDistance, gfx::D3DXVECTOR3* origin,
                               gfx::D3DXVECTOR3* direction, gfx::D3DXVECTOR3* hit)
{
    // The camera has to be brought up to date before the ray is taken from it. The origin and
    // direction are written even when the result is false; hit is written only on success.
    SyncCamera();
    gfx::D3DXVECTOR3 o, d;
    camera.ScreenToWorldRay(float(x), float(y), &o, &d);
    if (origin)
        *origin = o;
    if (direction)
        *direction = d;
    gfx::D3DXVECTOR3 local;
    if (!PickBody(x, y, &local))
        return false;
    const gfx::D3DXVECTOR3 world = bodies[0].centre + local * bodies[0].pickRadius;
    const gfx::D3DXVECTOR3 offset = world - o;
    if (gfx::D3DXVec3Length(&offset) > maxDistance)
        return false;
    if (hit)
        *hit = world;
    return true;
}
