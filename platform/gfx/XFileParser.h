#pragma once
// Reader of text .x mesh files into plain data: a frame tree with transforms and meshes,
// materials and animation sets. Binary and compressed files are refused. Templates and
// unknown data objects are skipped. Every count, index and nesting level is checked
// before use; a refused file gives false and a one-line reason.
//
//   XFileData data;
//   std::string why;
//   if (!ParseXFile(bytes.data(), bytes.size(), &data, &why)) Log(why);

#include "platform/gfx/D3DMath.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gfx {

struct XMaterialData {
    float diffuse[4] = {1, 1, 1, 1}; // r, g, b, a
    float power = 0;
    float specular[3] = {0, 0, 0};
    float emissive[3] = {0, 0, 0};
    std::string textureFile; // as written in the file (may be empty)
};

struct XMeshData {
    std::string name;
    std::vector<D3DXVECTOR3> positions;
    std::vector<D3DXVECTOR3> normals;     // one per position, or empty
    std::vector<D3DXVECTOR2> texCoords;   // one per position, or empty
    std::vector<uint32_t> colours;        // ARGB, one per position, or empty
    std::vector<uint32_t> triangles;      // three position indices a triangle (n-gons as fans)
    std::vector<uint32_t> triangleMaterial; // one per triangle
    std::vector<XMaterialData> materials; // at least one
};

struct XFrameData {
    std::string name;
    D3DXMATRIX transform; // identity unless the file gives one
    std::vector<XMeshData> meshes;
    std::vector<std::unique_ptr<XFrameData>> children;
    XFrameData() { D3DXMatrixIdentity(&transform); }
};

struct XAnimationKeyData {
    uint32_t type = 0; // 0 rotation (w, x, y, z), 1 scale, 2 position, 4 matrix
    std::vector<uint32_t> times;
    std::vector<float> values; // times.size() x (4, 3, 3 or 16)
};

struct XAnimationData {
    std::string frameName;
    std::vector<XAnimationKeyData> keys;
};

struct XAnimationSetData {
    std::string name;
    std::vector<XAnimationData> animations;
};

struct XFileData {
    XFrameData root; // unnamed; top-level frames and meshes hang below it
    std::vector<XAnimationSetData> animationSets;
};

// Limits of what a file may ask for.
constexpr uint32_t kXFileMaxVertices = 1u << 20;
constexpr uint32_t kXFileMaxFaces = 1u << 20;
constexpr uint32_t kXFileMaxCorners = 64;
constexpr uint32_t kXFileMaxMaterials = 256;
constexpr int kXFileMaxDepth = 32;

bool ParseXFile(const void* data, size_t size, XFileData* out, std::string* error);

// Number of values of one animation key of the given type; 0 for an unknown type.
uint32_t XAnimationKeyWidth(uint32_t type);

} // namespace gfx
