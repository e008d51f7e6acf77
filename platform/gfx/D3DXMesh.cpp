/*
 * Builds drawable meshes from vertex and triangle lists, intersects rays with them, and turns a
 * parsed X file into a tree of frames with animation tracks. A mesh keeps its triangles sorted by
 * attribute both in device buffers for drawing and in memory for ray tests, with a table back to
 * the caller's face numbers. Loading a hierarchy builds frames and meshes recursively, then binds
 * tracks to frames by name. During playback Animate writes the frames' local matrices, and
 * UpdateCombined must follow to carry them down the tree.
 */
#include "platform/gfx/D3DXMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace gfx {

// --- Mesh ----------------------------------------------------------------------------------

HRESULT D3DXMesh::Create(Device* device, std::vector<MeshVertex> vertices, const std::vector<uint32_t>& triangles,
                         const std::vector<uint32_t>& faceAttributes, D3DXMesh** mesh)
{
    // Each face needs three indices and one attribute, and empty input is refused, so the ranges
    // and buffers made below are never empty.
    if (!device || !mesh || vertices.empty() || triangles.empty() || triangles.size() % 3 != 0
        || faceAttributes.size() != triangles.size() / 3)
        return D3DERR_INVALIDCALL;
    // Checking the indices once here lets MeshIntersect look up vertices without a bounds check.
    for (const uint32_t i : triangles)
        if (i >= vertices.size())
            return D3DERR_INVALIDCALL;
    // The local reference owns the mesh through the early returns below, so a failed buffer or
    // lock releases the half-built object.
    auto* m = new D3DXMesh;
    Ref<D3DXMesh> hold(m);
    m->device_ = Ref<Device>::Share(device);
    const size_t faces = faceAttributes.size();
    // Faces sorted by attribute, keeping their order within one attribute.
    std::vector<DWORD> order(faces);
    std::iota(order.begin(), order.end(), DWORD(0));
    // Attributes 1, 0, 1, 0 give the order 1, 3, 0, 2: attribute 0 gets faces 0 and 1 of the
    // sorted list, attribute 1 gets faces 2 and 3.
    std::stable_sort(order.begin(), order.end(),
                     [&](DWORD a, DWORD b) { return faceAttributes[a] < faceAttributes[b]; });
    // Maps a sorted face back to the caller's face number, which ray tests report.
    m->faceOriginal_ = order;
    m->indices_.resize(faces * 3);
    for (size_t f = 0; f < faces; ++f) {
        const DWORD from = order[f];
        const uint32_t attrib = faceAttributes[from];
        // The faces are sorted, so an attribute change starts a new range and each attribute has
        // exactly one. DrawSubset relies on this when it stops at the first match.
        if (m->ranges_.empty() || m->ranges_.back().AttribId != attrib) {
            D3DXATTRIBUTERANGE r;
            r.AttribId = attrib;
            r.FaceStart = DWORD(f);
            m->ranges_.push_back(r);
        }
        m->ranges_.back().FaceCount++;
        for (int k = 0; k < 3; ++k)
            m->indices_[f * 3 + k] = triangles[from * 3 + k];
    }
    // The vertex range spans the lowest to the highest index used: indices 4, 9 and 6 give start 4
    // and count 6. Vertices are not reordered, so the span may include some that the range does
    // not use.
    for (D3DXATTRIBUTERANGE& r : m->ranges_) {
        uint32_t lo = UINT32_MAX, hi = 0;
        for (DWORD i = r.FaceStart * 3; i < (r.FaceStart + r.FaceCount) * 3; ++i) {
            lo = std::min(lo, m->indices_[i]);
            hi = std::max(hi, m->indices_[i]);
        }
        r.VertexStart = lo;
        r.VertexCount = hi - lo + 1;
    }
    const uint32_t vbBytes = uint32_t(vertices.size() * sizeof(MeshVertex));
    const uint32_t ibBytes = uint32_t(m->indices_.size() * 4);
    HRESULT hr = device->CreateVertexBuffer(vbBytes, 0, kMeshVertexFvf, D3DPOOL_MANAGED, m->vb_.out());
    if (FAILED(hr))
        return hr;
    hr = device->CreateIndexBuffer(ibBytes, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, m->ib_.out());
    if (FAILED(hr))
        return hr;
    void* p = nullptr;
    if (FAILED(m->vb_->Lock(0, 0, &p, 0)))
        return E_FAIL;
    std::memcpy(p, vertices.data(), vbBytes);
    m->vb_->Unlock();
    if (FAILED(m->ib_->Lock(0, 0, &p, 0)))
        return E_FAIL;
    std::memcpy(p, m->indices_.data(), ibBytes);
    m->ib_->Unlock();
    // Moved only now because the copy into the vertex buffer above still reads from it. This copy
    // in memory serves the ray tests.
    m->vertices_ = std::move(vertices);
    m->AddRef(); // the reference handed out; hold drops its own
    *mesh = m;
    return D3D_OK;
}

HRESULT D3DXMesh::DrawSubset(DWORD attribId)
{
    // Binds the vertex format, stream and indices and leaves them set on the device. Materials and
    // textures are not touched, so the caller sets them before the call.
    for (const D3DXATTRIBUTERANGE& r : ranges_) {
        if (r.AttribId != attribId)
            continue;
        Device& d = *device_;
        d.SetFVF(kMeshVertexFvf);
        d.SetStreamSource(0, vb_.get(), 0, sizeof(MeshVertex));
        d.SetIndices(ib_.get());
        return d.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, r.VertexStart, r.VertexCount, r.FaceStart * 3,
                                      r.FaceCount);
    }
    return D3D_OK; // no faces of that attribute
}

HRESULT D3DXCreateSphere(Device* device, float radius, uint32_t slices, uint32_t stacks, D3DXMesh** mesh, void*)
{
    if (!device || !mesh || radius < 0.0f || slices < 2 || stacks < 2 || slices > 4096 || stacks > 4096)
        return D3DERR_INVALIDCALL;
    constexpr double kPi = 3.14159265358979323846;
    std::vector<MeshVertex> vertices;
    // The unit normal scaled by the radius is also the position, so the sphere is centred on the
    // origin. Texture coordinates stay zero.
    auto add = [&](double nx, double ny, double nz) {
        MeshVertex v{};
        v.nx = float(nx);
        v.ny = float(ny);
        v.nz = float(nz);
        v.x = float(nx * radius);
        v.y = float(ny * radius);
        v.z = float(nz * radius);
        v.colour = 0xFFFFFFFFu;
        vertices.push_back(v);
    };
    // Vertex order is the +z pole, then stacks - 1 rings of slices vertices, then the -z pole.
    // With 4 slices and 3 stacks that is 1 + 8 + 1 = 10 vertices, and bottom is 9. The ring
    // arithmetic below depends on this layout.
    add(0, 0, 1);
    for (uint32_t i = 1; i < stacks; ++i) {
        const double phi = kPi * i / stacks;
        for (uint32_t j = 0; j < slices; ++j) {
            const double theta = 2 * kPi * j / slices;
            add(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi));
        }
    }
    add(0, 0, -1);
    const uint32_t bottom = uint32_t(vertices.size() - 1);
    std::vector<uint32_t> tris;
    // Wrapping j joins the last slice to the first without a second seam vertex: with 4 slices,
    // ring(2, 4) is 5, the same as ring(2, 0).
    auto ring = [&](uint32_t i, uint32_t j) { return 1 + (i - 1) * slices + (j % slices); };
    for (uint32_t j = 0; j < slices; ++j) {
        // The caps and the quads are all wound the same way as seen from outside, so changing the
        // index order in one group would make culling treat it differently from the others.
        tris.insert(tris.end(), {0u, ring(1, j + 1), ring(1, j)});
    }
    // With 2 stacks there is only one ring, so this loop adds nothing and the two caps meet.
    for (uint32_t i = 1; i + 1 < stacks; ++i)
        for (uint32_t j = 0; j < slices; ++j) {
            tris.insert(tris.end(), {ring(i, j), ring(i, j + 1), ring(i + 1, j)});
            tris.insert(tris.end(), {ring(i, j + 1), ring(i + 1, j + 1), ring(i + 1, j)});
        }
    for (uint32_t j = 0; j < slices; ++j)
        tris.insert(tris.end(), {bottom, ring(stacks - 1, j), ring(stacks - 1, j + 1)});
    // All faces get attribute 0, so DrawSubset(0) draws the whole sphere.
    return D3DXMesh::Create(device, std::move(vertices), tris, std::vector<uint32_t>(tris.size() / 3, 0), mesh);
}

bool MeshIntersect(const D3DXMesh& mesh, const D3DXVECTOR3& pos, const D3DXVECTOR3& dir, DWORD* face, float* u,
                   float* v, float* dist)
{
    // Tests every triangle and keeps the nearest hit. On a miss the output pointers are not
    // written.
    bool found = false;
    float best = 0, bu = 0, bv = 0;
    DWORD bestFace = 0;
    const auto& idx = mesh.indices_;
    const auto& vx = mesh.vertices_;
    for (size_t f = 0; f * 3 < idx.size(); ++f) {
        const MeshVertex& a = vx[idx[f * 3]];
        const MeshVertex& b = vx[idx[f * 3 + 1]];
        const MeshVertex& c = vx[idx[f * 3 + 2]];
        const D3DXVECTOR3 p0(a.x, a.y, a.z), p1(b.x, b.y, b.z), p2(c.x, c.y, c.z);
        float tu, tv, td;
        if (!D3DXIntersectTri(&p0, &p1, &p2, &pos, &dir, &tu, &tv, &td))
            continue;
        const DWORD original = mesh.faceOriginal_[f];
        // At equal distance the lower original face number wins, so a hit on a shared edge does
        // not depend on how the faces were sorted.
        if (!found || td < best || (td == best && original < bestFace)) {
            found = true;
            best = td;
            bu = tu;
            bv = tv;
            bestFace = original;
        }
    }
    if (found) {
        *face = bestFace;
        *u = bu;
        *v = bv;
        *dist = best;
    }
    return found;
}

HRESULT D3DXIntersect(const D3DXMesh* mesh, const D3DXVECTOR3* rayPos, const D3DXVECTOR3* rayDir, bool* hit,
                      DWORD* faceIndex, float* u, float* v, float* dist, void* allHits, DWORD* hitCount)
{
    // No list of hits is built, so a request for one through allHits is refused.
    if (!mesh || !rayPos || !rayDir || !hit || allHits)
        return D3DERR_INVALIDCALL;
    DWORD f = 0;
    float bu = 0, bv = 0, d = 0;
    *hit = MeshIntersect(*mesh, *rayPos, *rayDir, &f, &bu, &bv, &d);
    if (*hit) {
        if (faceIndex) *faceIndex = f;
        if (u) *u = bu;
        if (v) *v = bv;
        if (dist) *dist = d;
    }
    // Counts only the reported nearest hit, so it is 1 or 0 however many triangles the ray
    // crosses.
    if (hitCount)
        *hitCount = *hit ? 1 : 0;
    return D3D_OK;
}

// --- Hierarchy -------------------------------------------------------------------------------

namespace {

HRESULT BuildMeshContainer(Device* device, const XMeshData& data, XMeshContainer* out)
{
    // Normals, colours and texture coordinates are optional, but an array that is not empty must
    // have an entry for every position, as it is indexed by position.
    std::vector<MeshVertex> vertices(data.positions.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        MeshVertex& v = vertices[i];
        v.x = data.positions[i].x;
        v.y = data.positions[i].y;
        v.z = data.positions[i].z;
        if (!data.normals.empty()) {
            v.nx = data.normals[i].x;
            v.ny = data.normals[i].y;
            v.nz = data.normals[i].z;
        }
        v.colour = data.colours.empty() ? 0xFFFFFFFFu : data.colours[i];
        if (!data.texCoords.empty()) {
            v.u = data.texCoords[i].x;
            v.v = data.texCoords[i].y;
        }
    }
    out->name = data.name;
    out->materials = data.materials;
    // A triangle's material number becomes its attribute, so DrawSubset(n) draws the triangles of
    // material n.
    return D3DXMesh::Create(device, std::move(vertices), data.triangles, data.triangleMaterial, out->mesh.out());
}

HRESULT BuildXFrame(Device* device, const XFrameData& data, XFrame* out)
{
    out->name = data.name;
    out->transform = data.transform;
    // Starts at the file's transform, so a frame without an animation track keeps its place in the
    // pose.
    out->animated = data.transform;
    out->combined = data.transform;
    for (const XMeshData& m : data.meshes) {
        // D3DXMesh::Create refuses a mesh without triangles, which would make the whole load fail.
        if (m.triangles.empty())
            continue;
        XMeshContainer c;
        const HRESULT hr = BuildMeshContainer(device, m, &c);
        if (FAILED(hr))
            return hr;
        out->meshes.push_back(std::move(c));
    }
    for (const auto& child : data.children) {
        auto f = std::make_unique<XFrame>();
        const HRESULT hr = BuildXFrame(device, *child, f.get());
        if (FAILED(hr))
            return hr;
        out->children.push_back(std::move(f));
    }
    return D3D_OK;
}

XFrame* FindXFrame(XFrame* frame, const std::string& name)
{
    // Searches depth first, a frame before its children, so the first match in that order wins
    // when names repeat.
    if (frame->name == name)
        return frame;
    for (auto& child : frame->children)
        if (XFrame* f = FindXFrame(child.get(), name))
            return f;
    return nullptr;
}

// Position of `ticks` between keys: index of the key at or before, and the fraction.
void LocateKey(const std::vector<uint32_t>& times, double ticks, size_t* index, double* fraction)
{
    // With keys at 0, 10 and 30, 15 ticks give index 1 and fraction 0.25. Before the first key or
    // after the last, the fraction is 0 and that key holds. Of keys with equal times the last is
    // taken, and the check below avoids dividing by zero.
    size_t i = 0;
    while (i + 1 < times.size() && times[i + 1] <= ticks)
        ++i;
    *index = i;
    *fraction = 0;
    if (i + 1 < times.size() && times[i + 1] > times[i] && ticks > times[i])
        *fraction = (ticks - times[i]) / double(times[i + 1] - times[i]);
}

void QuaternionMatrix(double w, double x, double y, double z, D3DXMATRIX* m)
{
    // Blended quaternions are not exactly unit length, so they are normalised here. An all-zero
    // one becomes the identity rotation.
    const double n = std::sqrt(w * w + x * x + y * y + z * z);
    if (n > 0) {
        w /= n;
        x /= n;
        y /= n;
        z /= n;
    } else {
        w = 1;
    }
    D3DXMatrixIdentity(m);
    // Laid out for row vectors: w = z = 0.7071 is a quarter turn about z, with m[0][1] = 1 and
    // m[1][0] = -1, which takes +x to +y.
    m->m[0][0] = float(1 - 2 * (y * y + z * z));
    m->m[0][1] = float(2 * (x * y + z * w));
    m->m[0][2] = float(2 * (x * z - y * w));
    m->m[1][0] = float(2 * (x * y - z * w));
    m->m[1][1] = float(1 - 2 * (x * x + z * z));
    m->m[1][2] = float(2 * (y * z + x * w));
    m->m[2][0] = float(2 * (x * z + y * w));
    m->m[2][1] = float(2 * (y * z - x * w));
    m->m[2][2] = float(1 - 2 * (x * x + y * y));
}

D3DXMATRIX SampleTrack(const XAnimationTrack& track, double ticks)
{
    // Parts without keys stay identity; they do not fall back to the frame's own transform from
    // the file.
    D3DXMATRIX scale, rotation, translation, result;
    D3DXMatrixIdentity(&scale);
    D3DXMatrixIdentity(&rotation);
    D3DXMatrixIdentity(&translation);
    bool matrixKey = false;
    for (const XAnimationKeyData& key : track.keys) {
        if (key.times.empty())
            continue;
        const uint32_t width = XAnimationKeyWidth(key.type);
        size_t i = 0;
        double f = 0;
        LocateKey(key.times, ticks, &i, &f);
        // At the last key both indices are the same, so nothing is read past the end of the
        // values.
        const size_t j = std::min(i + 1, key.times.size() - 1);
        const float* a = &key.values[i * width];
        const float* b = &key.values[j * width];
        double v[16];
        for (uint32_t k = 0; k < width; ++k)
            v[k] = a[k] + (b[k] - a[k]) * f;
        switch (key.type) {
        case 0: {
            // Spherical interpolation along the shorter arc.
            double dot = 0;
            for (int k = 0; k < 4; ++k)
                dot += double(a[k]) * b[k];
            // q and -q are the same rotation, so a negative dot product flips the second key to
            // turn the shorter way.
            const double sign = dot < 0 ? -1.0 : 1.0;
            dot *= sign;
            double wa = 1 - f, wb = f * sign;
            // Near a dot product of 1, sin(theta) approaches zero, so keys less than about 1.8
            // degrees apart in theta keep the linear weights; QuaternionMatrix restores the
            // length.
            if (dot < 0.9995) {
                const double theta = std::acos(std::min(1.0, dot));
                wa = std::sin((1 - f) * theta) / std::sin(theta);
                wb = std::sin(f * theta) / std::sin(theta) * sign;
            }
            for (int k = 0; k < 4; ++k)
                v[k] = a[k] * wa + b[k] * wb;
            QuaternionMatrix(v[0], v[1], v[2], v[3], &rotation);
            break;
        }
        case 1: D3DXMatrixScaling(&scale, float(v[0]), float(v[1]), float(v[2])); break;
        case 2: D3DXMatrixTranslation(&translation, float(v[0]), float(v[1]), float(v[2])); break;
        // A matrix key is blended element by element and replaces any scale, rotation and
        // translation keys of the track.
        case 4:
            for (int k = 0; k < 16; ++k)
                result.m[k / 4][k % 4] = float(v[k]);
            matrixKey = true;
            break;
        default: break;
        }
    }
    // With row vectors the leftmost matrix applies first: scale, then rotate, then translate.
    if (!matrixKey)
        result = scale * rotation * translation;
    return result;
}

void CombineFrameTransforms(XFrame* frame, const D3DXMATRIX& parent)
{
    // The parent's combined matrix must be complete before the children use it, so the walk goes
    // from the root down.
    frame->combined = frame->animated * parent;
    for (auto& child : frame->children)
        CombineFrameTransforms(child.get(), frame->combined);
}

} // namespace

void XMeshHierarchy::Animate(size_t index, double ticks)
{
    if (index >= animationSets.size())
        return;
    const XAnimationSet& set = animationSets[index];
    // Playback loops: with length 100, 250 ticks become 50, -30 become 70 and 100 becomes 0. fmod
    // keeps the sign, hence the correction for negative results.
    if (set.length > 0) {
        ticks = std::fmod(ticks, double(set.length));
        if (ticks < 0)
            ticks += set.length;
    } else {
        ticks = 0;
    }
    // Only frames with a track in this set change; the others keep what an earlier call left in
    // them.
    for (const XAnimationTrack& track : set.tracks)
        if (track.frame)
            track.frame->animated = SampleTrack(track, ticks);
}

void XMeshHierarchy::UpdateCombined(const D3DXMATRIX& world)
{
    if (root)
        CombineFrameTransforms(root.get(), world);
}

HRESULT BuildMeshHierarchy(Device* device, const XFileData& data, XMeshHierarchy* out)
{
    if (!device || !out)
        return D3DERR_INVALIDCALL;
    // Built aside first, so a failure leaves the caller's existing hierarchy as it was.
    auto root = std::make_unique<XFrame>();
    const HRESULT hr = BuildXFrame(device, data.root, root.get());
    if (FAILED(hr))
        return hr;
    out->root = std::move(root);
    // The old tracks point into the tree just replaced, so they must go with it.
    out->animationSets.clear();
    for (const XAnimationSetData& setData : data.animationSets) {
        XAnimationSet set;
        set.name = setData.name;
        for (const XAnimationData& a : setData.animations) {
            // An empty name is not looked up, since it would match any unnamed frame.
            XFrame* frame = a.frameName.empty() ? nullptr : FindXFrame(out->root.get(), a.frameName);
            if (!frame)
                continue; // a track of a frame the file does not have
            XAnimationTrack track;
            track.frame = frame;
            track.keys = a.keys;
            // The set lasts until the latest final key of its bound tracks: tracks ending at 40
            // and 90 give 90. This takes each track's last key as its latest.
            for (const XAnimationKeyData& k : a.keys)
                if (!k.times.empty())
                    set.length = std::max(set.length, k.times.back());
            set.tracks.push_back(std::move(track));
        }
        out->animationSets.push_back(std::move(set));
    }
    // Fills the combined matrices for the file's pose, so the tree can be drawn before anything is
    // animated.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    out->UpdateCombined(identity);
    return D3D_OK;
}

HRESULT D3DXLoadMeshHierarchyFromXInMemory(const void* data, size_t size, Device* device, XMeshHierarchy* out,
                                            std::string* error)
{
    XFileData parsed;
    // When parsing fails, the output hierarchy is not touched.
    if (!ParseXFile(data, size, &parsed, error))
        return D3DXERR_INVALIDDATA;
    return BuildMeshHierarchy(device, parsed, out);
}

} // namespace gfx
