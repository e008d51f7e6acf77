#pragma once
// A .x mesh hierarchy on the device, loaded through the file manager, and instances of it.
//
//   std::unique_ptr<AnimatedMesh> planet = AnimatedMesh::LoadFromFile("Graphics\\Models\\planet.x", device);
//   if (planet) { planet->SetWorldMatrix(m); planet->Update(elapsedMs); planet->Draw(device); }
//
// Textures named by the materials are loaded from the mesh's own folder, with full mip
// chains; a name that leaves the game's roots or a texture that does not load is logged and
// the subset draws untextured. A refused file logs its reason and gives null.
// Animation ticks are milliseconds; the first animation set plays, looping.
// Loading may run on a loader thread (the device's Create calls, the file manager and the
// device lock are thread-safe); everything else belongs to the thread that draws.

#include "platform/gfx/D3DXMesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IMesh3d {
public:
    virtual ~IMesh3d() = default;
    virtual void Update(float elapsedMs) = 0;
    virtual void SetWorldMatrix(const gfx::D3DXMATRIX& world) = 0;
    // Nearest hit of a world ray; dist is in units of the direction's length.
    virtual bool Intersect(const gfx::D3DXVECTOR3& origin, const gfx::D3DXVECTOR3& direction, float* dist) = 0;
    virtual void SetAlpha(uint8_t alpha) = 0;
    virtual void Draw(gfx::Device* device) = 0;
};

class AnimatedMesh : public IMesh3d {
public:
    static std::unique_ptr<AnimatedMesh> LoadFromFile(const std::string& name, gfx::Device* device);
    // From bytes already read; textureFolder ends with a backslash (or is empty).
    static std::unique_ptr<AnimatedMesh> LoadFromMemory(const void* data, size_t size, const std::string& textureFolder,
                                                        gfx::Device* device, const std::string& nameForLog);
    ~AnimatedMesh() override;

    void Update(float elapsedMs) override;
    void SetWorldMatrix(const gfx::D3DXMATRIX& world) override { world_ = world; }
    bool Intersect(const gfx::D3DXVECTOR3& origin, const gfx::D3DXVECTOR3& direction, float* dist) override;
    void SetAlpha(uint8_t alpha) override { alpha_ = alpha; }
    void Draw(gfx::Device* device) override;

    // Drawing and picking with another world matrix and alpha (the instances').
    void DrawAt(gfx::Device* device, const gfx::D3DXMATRIX& world, uint8_t alpha);
    bool IntersectAt(const gfx::D3DXMATRIX& world, const gfx::D3DXVECTOR3& origin, const gfx::D3DXVECTOR3& direction,
                     float* dist);
    const gfx::D3DXMATRIX& WorldMatrix() const { return world_; }
    uint8_t Alpha() const { return alpha_; }
    // A closed body (a globe) hides its own back faces while opaque: they are culled then
    // (cull names the back faces' winding, D3DCULL_CW or D3DCULL_CCW; D3DCULL_NONE draws all).
    void SetClosedBody(gfx::D3DCULL cull) { backFaces_ = cull; }
    const gfx::XMeshHierarchy& Hierarchy() const { return hierarchy_; }
    // Textures per mesh container and attribute, in frame order (null: untextured).
    size_t TextureCount() const;

private:
    AnimatedMesh() = default;
    struct Part {
        gfx::XMeshContainer* container;
        gfx::XFrame* frame;
        std::vector<gfx::Ref<gfx::Texture>> textures; // one per material
    };

    gfx::XMeshHierarchy hierarchy_;
    std::vector<Part> parts_;
    gfx::D3DXMATRIX world_;
    uint8_t alpha_ = 255;
    gfx::D3DCULL backFaces_ = gfx::D3DCULL_NONE;
    double clockMs_ = 0;
};

// An instance sharing one AnimatedMesh (not owned), with its own world matrix (identity at
// first) and alpha (255).
class AnimatedMeshReference : public IMesh3d {
public:
    explicit AnimatedMeshReference(AnimatedMesh* mesh);
    void Update(float) override {} // the shared mesh runs the animation
    void SetWorldMatrix(const gfx::D3DXMATRIX& world) override { world_ = world; }
    bool Intersect(const gfx::D3DXVECTOR3& origin, const gfx::D3DXVECTOR3& direction, float* dist) override;
    void SetAlpha(uint8_t alpha) override { alpha_ = alpha; }
    void Draw(gfx::Device* device) override;
    const gfx::D3DXMATRIX& WorldMatrix() const { return world_; }
    uint8_t Alpha() const { return alpha_; }

private:
    AnimatedMesh* mesh_;
    gfx::D3DXMATRIX world_;
    uint8_t alpha_ = 255;
};
