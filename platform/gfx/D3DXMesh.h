#pragma once
// Meshes on the device: a triangle list in managed vertex and index buffers, grouped by
// attribute (material) for DrawSubset; the sphere maker; ray intersection; and the frame
// hierarchy built from a text .x file, with its animation sets.
//
//   Ref<D3DXMesh> sphere;
//   D3DXCreateSphere(device, 1.0f, 20, 20, sphere.out(), nullptr);
//   bool hit; DWORD face; float u, v, dist;
//   D3DXIntersect(sphere.get(), &origin, &dir, &hit, &face, &u, &v, &dist, nullptr, nullptr);
//
// Vertices are XYZ | NORMAL | DIFFUSE | TEX1. Buffers are managed: they survive a reset.

#include "platform/gfx/Device.h"
#include "platform/gfx/XFileParser.h"

#include <memory>
#include <string>
#include <vector>

namespace gfx {

struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kMeshVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct D3DXATTRIBUTERANGE {
    DWORD AttribId = 0;
    DWORD FaceStart = 0;
    DWORD FaceCount = 0;
    DWORD VertexStart = 0;
    DWORD VertexCount = 0;
};

class D3DXMesh : public Resource {
public:
    DWORD GetNumFaces() const { return DWORD(indices_.size() / 3); }
    DWORD GetNumVertices() const { return DWORD(vertices_.size()); }
    DWORD GetFVF() const { return kMeshVertexFvf; }
    DWORD GetNumBytesPerVertex() const { return sizeof(MeshVertex); }
    const std::vector<D3DXATTRIBUTERANGE>& AttributeTable() const { return ranges_; }
    const std::vector<MeshVertex>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    // Draws the faces of one attribute with the device's present state.
    HRESULT DrawSubset(DWORD attribId);

    // Builds a mesh from triangles; faceAttributes gives each triangle's attribute. Indices
    // must be < vertices.size() (checked). Null when creation fails.
    static HRESULT Create(Device* device, std::vector<MeshVertex> vertices, const std::vector<uint32_t>& triangles,
                          const std::vector<uint32_t>& faceAttributes, D3DXMesh** mesh);

private:
    D3DXMesh() = default;
    Ref<Device> device_;
    Ref<VertexBuffer> vb_;
    Ref<IndexBuffer> ib_;
    std::vector<MeshVertex> vertices_; // CPU copies for intersection
    std::vector<uint32_t> indices_;    // sorted by attribute
    std::vector<DWORD> faceOriginal_;  // sorted face -> face as given
    std::vector<D3DXATTRIBUTERANGE> ranges_;
    friend bool MeshIntersect(const D3DXMesh&, const D3DXVECTOR3&, const D3DXVECTOR3&, DWORD*, float*, float*, float*);
};

// A sphere about the origin; poles on the z axis, slices round it, stacks from pole to pole.
HRESULT D3DXCreateSphere(Device* device, float radius, uint32_t slices, uint32_t stacks, D3DXMesh** mesh,
                         void* adjacency);

// Nearest hit of the ray with the mesh's triangles (faces numbered as given at creation).
// allHits and hitCount are not supported (pass null).
HRESULT D3DXIntersect(const D3DXMesh* mesh, const D3DXVECTOR3* rayPos, const D3DXVECTOR3* rayDir, bool* hit,
                      DWORD* faceIndex, float* u, float* v, float* dist, void* allHits, DWORD* hitCount);

// --- Frame hierarchy ----------------------------------------------------------------------

struct XMeshContainer {
    std::string name;
    Ref<D3DXMesh> mesh;
    std::vector<XMaterialData> materials; // attribute i uses materials[i]
};

struct XFrame {
    std::string name;
    D3DXMATRIX transform;    // as loaded; animations replace it while they run
    D3DXMATRIX animated;     // the transform in use
    D3DXMATRIX combined;     // animated x parent's combined
    std::vector<XMeshContainer> meshes;
    std::vector<std::unique_ptr<XFrame>> children;
};

// A track of one frame's keys, sampled at a time in file ticks.
struct XAnimationTrack {
    XFrame* frame = nullptr;
    std::vector<XAnimationKeyData> keys;
};

struct XAnimationSet {
    std::string name;
    std::vector<XAnimationTrack> tracks;
    uint32_t length = 0; // last key time
};

struct XMeshHierarchy {
    std::unique_ptr<XFrame> root;
    std::vector<XAnimationSet> animationSets;

    // Poses every animated frame at time `ticks` of set `index` (looping over the set's
    // length) and recomputes the combined transforms under `world`.
    void Animate(size_t index, double ticks);
    void UpdateCombined(const D3DXMATRIX& world);
};

// Builds device meshes for a parsed file. A mesh without triangles is dropped. Fails only
// when the device refuses a buffer.
HRESULT BuildMeshHierarchy(Device* device, const XFileData& data, XMeshHierarchy* out);

// Parses and builds in one step; error gets the reason of a refusal.
HRESULT D3DXLoadMeshHierarchyFromXInMemory(const void* data, size_t size, Device* device, XMeshHierarchy* out,
                                            std::string* error);

} // namespace gfx
