// Text .x mesh files from untrusted bytes: parse, build the device meshes, animate and
// cast a ray through them on the software device.
#include "platform/gfx/D3DXMesh.h"

#include <cstdint>
#include <string>

namespace {
// Held until exit, so that the leak check finds the device released.
gfx::Ref<gfx::Direct3D> g_d3d;
gfx::Ref<gfx::Device> g_devicePtr;
gfx::Device* g_device = nullptr;

void Visit(gfx::XFrame& frame, const gfx::D3DXVECTOR3& origin, const gfx::D3DXVECTOR3& dir)
{
    for (gfx::XMeshContainer& c : frame.meshes) {
        bool hit = false;
        gfx::D3DXIntersect(c.mesh.get(), &origin, &dir, &hit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        for (const gfx::D3DXATTRIBUTERANGE& r : c.mesh->AttributeTable())
            c.mesh->DrawSubset(r.AttribId);
    }
    for (auto& child : frame.children)
        Visit(*child, origin, dir);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_d3d = gfx::Ref<gfx::Direct3D>(gfx::Direct3DCreate9(gfx::D3D_SDK_VERSION));
    gfx::D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 32;
    pp.BackBufferHeight = 32;
    pp.BackBufferFormat = gfx::D3DFMT_A8R8G8B8;
    g_d3d->CreateDevice(0, gfx::D3DDEVTYPE_HAL, nullptr, gfx::D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                        g_devicePtr.out());
    g_device = g_devicePtr.get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gfx::XMeshHierarchy hierarchy;
    std::string why;
    if (gfx::D3DXLoadMeshHierarchyFromXInMemory(data, size, g_device, &hierarchy, &why) != gfx::D3D_OK)
        return 0;
    for (size_t i = 0; i < hierarchy.animationSets.size(); ++i)
        hierarchy.Animate(i, 12345.0);
    gfx::D3DXMATRIX world;
    gfx::D3DXMatrixIdentity(&world);
    hierarchy.UpdateCombined(world);
    g_device->SetTransform(gfx::D3DTS_WORLD, &world);
    Visit(*hierarchy.root, gfx::D3DXVECTOR3(0.1f, 0.2f, -10.0f), gfx::D3DXVECTOR3(0, 0, 1));
    return 0;
}
