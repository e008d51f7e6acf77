#pragma once
// A primitive that draws meshes with a camera inside its own rectangle: the depth buffer is
// cleared there, the meshes drawn, and the device's 2-D state put back afterwards.
//
// Meshes in the list are drawn and updated each frame; the scene owns those given to
// AdoptMesh, others (AddMesh) belong to the caller and must be removed before they die.

#include "gui/Primitive.h"
#include "media/AnimatedMesh.h"
#include "media/Camera.h"

#include <memory>
#include <vector>

class Animated3dScene : public Primitive {
public:
    Animated3dScene();
    ~Animated3dScene() override;

    void AddMesh(IMesh3d* mesh);
    IMesh3d* AdoptMesh(std::unique_ptr<IMesh3d> mesh);
    void RemoveMesh(IMesh3d* mesh);
    const std::vector<IMesh3d*>& Meshes() const { return meshes_; }

    // The nearest mesh under a screen pixel and the world point hit; null when none.
    IMesh3d* Pick(int x, int y, gfx::D3DXVECTOR3* point);
    // A world point to screen pixels; false when it lies behind the eye or off the scene.
    bool Project(const gfx::D3DXVECTOR3& point, float* x, float* y);
    // Fits the camera's projection to the scene's rectangle (pixels).
    void SyncCamera();

    void Draw() override;
    void Update() override;
    int GetPrimitiveKind() override { return 0; }

    Camera camera;

private:
    std::vector<IMesh3d*> meshes_;
    std::vector<std::unique_ptr<IMesh3d>> owned_;
};
