/*
 * Draws a list of meshes in 3-D inside a GUI rectangle and converts between screen pixels and
 * world points. Drawing, picking and projecting all fit the camera to the rectangle first, so they
 * agree after it has moved or changed size. The mesh list decides what is drawn, updated and
 * picked; a second list only keeps the adopted meshes alive.
 */
#include "gui/Animated3dScene.h"

#include "gui/GuiClock.h"
#include "media/DXManager.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kSceneNear = 0.05f;
constexpr float kSceneFar = 100.0f;
} // namespace

Animated3dScene::Animated3dScene()
{
    camera.LookAt(gfx::D3DXVECTOR3(2.6f, 0.0f, 0.0f), gfx::D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                  gfx::D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    // The 4 to 3 shape holds only until SyncCamera sees a rectangle that is not empty.
    camera.SetProjection(4.0f, 3.0f, kSceneNear, kSceneFar);
    camera.SetFieldOfView(Camera::kQuarterPi);
}

Animated3dScene::~Animated3dScene() = default;

void Animated3dScene::AddMesh(IMesh3d* mesh)
{
    // Null and repeated meshes are ignored, so that none is drawn or updated twice in a frame.
    if (mesh && std::find(meshes_.begin(), meshes_.end(), mesh) == meshes_.end())
        meshes_.push_back(mesh);
}

IMesh3d* Animated3dScene::AdoptMesh(std::unique_ptr<IMesh3d> mesh)
{
    IMesh3d* raw = mesh.get();
    if (!raw)
        return nullptr;
    owned_.push_back(std::move(mesh));
    AddMesh(raw);
    return raw;
}

void Animated3dScene::RemoveMesh(IMesh3d* mesh)
{
    // The pointer leaves the draw list before its owner is destroyed. After this call an adopted
    // mesh is gone and the caller's pointer to it is dead.
    meshes_.erase(std::remove(meshes_.begin(), meshes_.end(), mesh), meshes_.end());
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [&](const auto& m) { return m.get() == mesh; }),
                 owned_.end());
}

void Animated3dScene::SyncCamera()
{
    const float w = rect.right - rect.left, h = rect.bottom - rect.top;
    // An empty rectangle keeps the last projection; only the screen origin follows it.
    if (w > 0.0f && h > 0.0f) {
        const float field = camera.fov;
        camera.SetProjection(w, h, kSceneNear, kSceneFar);
        camera.SetFieldOfView(field);
    }
    camera.SetScreenOrigin(rect.left, rect.top);
}

IMesh3d* Animated3dScene::Pick(int x, int y, gfx::D3DXVECTOR3* point)
{
    SyncCamera();
    gfx::D3DXVECTOR3 origin, direction;
    camera.ScreenToWorldRay(float(x), float(y), &origin, &direction);
    IMesh3d* nearest = nullptr;
    float best = 0.0f;
    for (IMesh3d* mesh : meshes_) {
        float t = 0.0f;
        // The first hit must pass without a comparison, because best starts at 0. On equal
        // distances the mesh added earlier wins.
        if (mesh->Intersect(origin, direction, &t) && (!nearest || t < best)) {
            nearest = mesh;
            best = t;
        }
    }
    if (nearest && point)
        *point = origin + direction * best;
    return nearest;
}

bool Animated3dScene::Project(const gfx::D3DXVECTOR3& point, float* x, float* y)
{
    SyncCamera();
    float w = 0.0f;
    const gfx::D3DXVECTOR3 screen = camera.ProjectWithDepth(point, &w);
    // Written as a negation so that a NaN depth fails too. Here x and y stay untouched, while a
    // point that is merely outside the rectangle still gets its coordinates written before false
    // is returned.
    if (!(w > 0.0f) || screen.z < 0.0f || screen.z > 1.0f)
        return false;
    if (x)
        *x = screen.x;
    if (y)
        *y = screen.y;
    return screen.x >= rect.left && screen.x <= rect.right && screen.y >= rect.top && screen.y <= rect.bottom;
}

void Animated3dScene::Draw()
{
    gfx::Device* device = DXManager::GetDevice();
    if (!device || !visible)
        return;
    SyncCamera();
    // Taken before the viewport and render states change, so that ApplyState can put back what the
    // 2-D drawing had.
    const gfx::DeviceState saved = device->CaptureState();
    gfx::D3DVIEWPORT9 vp;
    // The viewport needs whole pixels that are not negative. A rectangle from -10.5 to 200.7 gives
    // X = 0 and Width = 200.
    vp.X = uint32_t(std::max(0.0f, std::floor(rect.left)));
    vp.Y = uint32_t(std::max(0.0f, std::floor(rect.top)));
    vp.Width = uint32_t(std::max(0.0f, std::floor(rect.right) - float(vp.X)));
    vp.Height = uint32_t(std::max(0.0f, std::floor(rect.bottom) - float(vp.Y)));
    if (vp.Width == 0 || vp.Height == 0)
        return;
    // For drawing, the camera is fitted to the rounded and cut viewport instead of the rectangle;
    // the SyncCamera at the end returns it to the rectangle.
    camera.SetScreenOrigin(float(vp.X), float(vp.Y));
    camera.SetProjection(float(vp.Width), float(vp.Height), kSceneNear, kSceneFar);
    camera.SetFieldOfView(camera.fov);
    if (gfx::FAILED(device->SetViewport(&vp)))
        return;
    // Only depth is cleared, so the GUI already drawn behind the meshes stays visible.
    device->Clear(0, nullptr, gfx::D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->SetRenderState(gfx::D3DRS_ZENABLE, gfx::D3DZB_TRUE);
    device->SetRenderState(gfx::D3DRS_ZWRITEENABLE, 1);
    device->SetRenderState(gfx::D3DRS_ZFUNC, gfx::D3DCMP_LESSEQUAL);
    device->SetRenderState(gfx::D3DRS_CULLMODE, gfx::D3DCULL_NONE);
    device->SetRenderState(gfx::D3DRS_ALPHATESTENABLE, 0);
    device->SetRenderState(gfx::D3DRS_LIGHTING, 0);
    camera.Apply(device);
    for (IMesh3d* mesh : meshes_)
        mesh->Draw(device);
    camera.Restore(device);
    device->ApplyState(saved);
    SyncCamera();
}

void Animated3dScene::Update()
{
    const float elapsed = float(GuiFrameElapsed());
    for (IMesh3d* mesh : meshes_)
        mesh->Update(elapsed);
}
