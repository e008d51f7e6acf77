/*
 * Loads a mesh hierarchy with its textures, plays its first animation set, and draws or ray-tests
 * it for its instances. Loading flattens the frame tree into parts_, pairing each mesh container
 * with its frame and textures. Update poses the frames; DrawAt and IntersectAt then combine that
 * pose with the world matrix they are given and walk the parts. The combined matrices live in the
 * shared hierarchy, so both recompute them before use and their calls must not overlap.
 */
#include "media/AnimatedMesh.h"

#include "app/FileManager.h"
#include "app/Log.h"
#include "app/UserFolders.h"
#include "media/DXManager.h"
#include "platform/gfx/D3DX.h"

#include <algorithm>
#include <cmath>

using namespace gfx;

namespace {

// Goes depth first, a frame's own containers before its children's. The pairs point into the tree,
// so its frames and containers must stay where they are as long as the pairs are used.
void CollectParts(XFrame& frame, std::vector<std::pair<XMeshContainer*, XFrame*>>& out)
{
    for (XMeshContainer& c : frame.meshes)
        out.emplace_back(&c, &frame);
    for (auto& child : frame.children)
        CollectParts(*child, out);
}

// Halves both sides, holding each at 1, until both reach 1: 256 x 64 passes through 4 x 1 and 2 x
// 1 and gives 9 levels.
uint32_t FullChainLevels(uint32_t w, uint32_t h)
{
    uint32_t levels = 1;
    while (w > 1 || h > 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++levels;
    }
    return levels;
}

Ref<Texture> LoadMeshTexture(const std::string& folder, const std::string& file, Device* device,
                             const std::string& meshName)
{
    if (file.empty())
        return {};
    if (!IsConfinedRelativePath(file)) {
        WriteLog("AnimatedMesh: %s names texture '%s' outside the game folder\n", meshName.c_str(), file.c_str());
        return {};
    }
    const std::string path = folder + file;
    FileHandle handle = FileHandle::FromString(path);
    const uint8_t* bytes = handle.IsOpen() ? handle.ReadAll() : nullptr;
    if (!bytes) {
        WriteLog("AnimatedMesh: %s texture '%s' not found\n", meshName.c_str(), path.c_str());
        return {};
    }
    D3DXIMAGE_INFO info;
    const uint32_t size = uint32_t(handle.Size());
    if (FAILED(D3DXGetImageInfoFromFileInMemory(bytes, size, &info))) {
        WriteLog("AnimatedMesh: %s texture '%s' does not decode\n", meshName.c_str(), path.c_str());
        return {};
    }
    Ref<Texture> texture;
    // The device lock is taken only now, so it is not held while the file is read and its header
    // checked.
    auto lock = DXManager::LockDevice();
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(device, bytes, size, D3DX_DEFAULT, D3DX_DEFAULT,
                                                   FullChainLevels(info.Width, info.Height), 0, D3DFMT_A8R8G8B8,
                                                   D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, nullptr,
                                                   nullptr, texture.out()))) {
        WriteLog("AnimatedMesh: %s texture '%s' does not decode\n", meshName.c_str(), path.c_str());
        return {};
    }
    return texture;
}

// Packs the diffuse colour as ARGB, with the material's alpha scaled by the instance's. Channels
// are clamped and rounded to 0..255, and adding 127 rounds the alpha product to nearest. A diffuse
// alpha of 0.5 becomes 128; with an instance alpha of 128 the result is 16511 / 255 = 64.
D3DCOLOR MaterialColour(const XMaterialData& m, uint8_t alpha)
{
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const uint32_t a = (byte(m.diffuse[3]) * alpha + 127) / 255;
    return a << 24 | byte(m.diffuse[0]) << 16 | byte(m.diffuse[1]) << 8 | byte(m.diffuse[2]);
}

} // namespace

std::unique_ptr<AnimatedMesh> AnimatedMesh::LoadFromFile(const std::string& name, Device* device)
{
    if (!device)
        return nullptr;
    FileHandle handle = FileHandle::FromString(name);
    const uint8_t* bytes = handle.IsOpen() ? handle.ReadAll() : nullptr;
    if (!bytes) {
        WriteLog("AnimatedMesh: cannot open %s\n", name.c_str());
        return nullptr;
    }
    const size_t slash = name.find_last_of("\\/");
    // The slash stays on the folder because texture names are appended directly; a name without
    // one gives an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    return LoadFromMemory(bytes, size_t(handle.Size()), folder, device, name);
}

std::unique_ptr<AnimatedMesh> AnimatedMesh::LoadFromMemory(const void* data, size_t size,
                                                           const std::string& textureFolder, Device* device,
                                                           const std::string& nameForLog)
{
    std::unique_ptr<AnimatedMesh> mesh(new AnimatedMesh);
    std::string why;
    if (FAILED(D3DXLoadMeshHierarchyFromXInMemory(data, size, device, &mesh->hierarchy_, &why))) {
        WriteLog("AnimatedMesh: %s refused: %s\n", nameForLog.c_str(), why.empty() ? "device error" : why.c_str());
        return nullptr;
    }
    std::vector<std::pair<XMeshContainer*, XFrame*>> parts;
    CollectParts(*mesh->hierarchy_.root, parts);
    for (auto& [container, frame] : parts) {
        Part part{container, frame, {}};
        // One entry per material, null ones included, keeps the texture index equal to the
        // material index that DrawAt looks up by attribute id.
        for (const XMaterialData& m : container->materials)
            part.textures.push_back(LoadMeshTexture(textureFolder, m.textureFile, device, nameForLog));
        mesh->parts_.push_back(std::move(part));
    }
    D3DXMatrixIdentity(&mesh->world_);
    // Poses the frames at time 0, so the mesh can be drawn before the first Update.
    mesh->hierarchy_.Animate(0, 0.0);
    return mesh;
}

AnimatedMesh::~AnimatedMesh() = default;

size_t AnimatedMesh::TextureCount() const
{
    size_t n = 0;
    for (const Part& p : parts_)
        for (const auto& t : p.textures)
            n += t ? 1 : 0;
    return n;
}

void AnimatedMesh::Update(float elapsedMs)
{
    // The negated comparison turns away NaN along with zero and negative times.
    if (hierarchy_.animationSets.empty() || !(elapsedMs > 0.0f))
        return;
    clockMs_ += elapsedMs;
    const uint32_t length = hierarchy_.animationSets[0].length;
    // Wrapping carries the remainder into the next loop: at length 1000, 950 plus 100 gives 50.
    // With a zero length fmod would return NaN, so the wrap is left out.
    if (length > 0)
        clockMs_ = std::fmod(clockMs_, double(length));
    hierarchy_.Animate(0, clockMs_);
}

bool AnimatedMesh::Intersect(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float* dist)
{
    return IntersectAt(world_, origin, direction, dist);
}

bool AnimatedMesh::IntersectAt(const D3DXMATRIX& world, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                               float* dist)
{
    hierarchy_.UpdateCombined(world);
    bool any = false;
    float best = 0;
    for (const Part& p : parts_) {
        D3DXMATRIX inverse;
        // A part whose matrix cannot be inverted, such as one scaled to zero, cannot be hit.
        if (!D3DXMatrixInverse(&inverse, nullptr, &p.frame->combined))
            continue;
        // The local direction is not normalised, so distances stay in units of the world direction
        // and can be compared between parts. In a part scaled by 2, a surface 10 away lies at 5,
        // the direction shrinks to half its length, and the distance is 10 again.
        D3DXVECTOR3 o, d;
        D3DXVec3TransformCoord(&o, &origin, &inverse);
        D3DXVec3TransformNormal(&d, &direction, &inverse);
        bool hit = false;
        float t = 0;
        D3DXIntersect(p.container->mesh.get(), &o, &d, &hit, nullptr, nullptr, nullptr, &t, nullptr, nullptr);
        if (hit && (!any || t < best)) {
            any = true;
            best = t;
        }
    }
    if (any && dist)
        *dist = best;
    return any;
}

void AnimatedMesh::Draw(Device* device) { DrawAt(device, world_, alpha_); }

void AnimatedMesh::DrawAt(Device* device, const D3DXMATRIX& world, uint8_t alpha)
{
    if (!device || alpha == 0)
        return;
    hierarchy_.UpdateCombined(world);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, alpha < 255 ? 1 : 0);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DWORD cull = D3DCULL_NONE;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    // Back faces are culled only at full opacity, since a translucent body shows them through its
    // front. The caller's mode is read beforehand because it is put back at the end.
    if (alpha == 255 && backFaces_ != D3DCULL_NONE)
        device->SetRenderState(D3DRS_CULLMODE, backFaces_);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    // Stage 1 multiplies the result of stage 0 by the texture factor, which carries the material
    // colour and the instance alpha.
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    for (Part& p : parts_) {
        device->SetTransform(D3DTS_WORLD, &p.frame->combined);
        for (const D3DXATTRIBUTERANGE& r : p.container->mesh->AttributeTable()) {
            // Materials and textures are both indexed by this id, so a subset without a material
            // is skipped.
            if (r.AttribId >= p.container->materials.size())
                continue;
            Texture* texture = p.textures[r.AttribId].get();
            const D3DCOLOR factor = MaterialColour(p.container->materials[r.AttribId], alpha);
            device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
            // An opaque white material changes nothing: the second stage is left out, which
            // lets the device take its one-stage path (the same pixels).
            const DWORD factorOp = factor == 0xFFFFFFFFu ? D3DTOP_DISABLE : D3DTOP_MODULATE;
            device->SetTextureStageState(1, D3DTSS_COLOROP, factorOp);
            device->SetTextureStageState(1, D3DTSS_ALPHAOP, factorOp);
            device->SetTexture(0, texture);
            // Without a texture, stage 0 passes the diffuse colour on alone.
            const DWORD op = texture ? D3DTOP_MODULATE : D3DTOP_SELECTARG2;
            device->SetTextureStageState(0, D3DTSS_COLOROP, op);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, op);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            p.container->mesh->DrawSubset(r.AttribId);
        }
    }
    // Unbinds the texture and switches stage 1 off, or later draws could still be multiplied by
    // the last factor. The blend, address and world settings stay as this draw left them.
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->SetRenderState(D3DRS_CULLMODE, cull);
}

// The mesh must outlive the instance; with a null mesh nothing is drawn or hit.
AnimatedMeshReference::AnimatedMeshReference(AnimatedMesh* mesh) : mesh_(mesh) { D3DXMatrixIdentity(&world_); }

bool AnimatedMeshReference::Intersect(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float* dist)
{
    return mesh_ && mesh_->IntersectAt(world_, origin, direction, dist);
}

void AnimatedMeshReference::Draw(Device* device)
{
    if (mesh_)
        mesh_->DrawAt(device, world_, alpha_);
}
