/*
 * Manages what the landscape holds besides its tiles: the vertex buffer of tile quads, the tile
 * textures, the minimap surface and the cache of stamps. InitGlobal and ShutdownGlobal bracket the
 * panel's use, and Clear drops what belongs to one terrain. CreateVertexBuffer and
 * RecreateMinimapSurface each release the old object before building a new one, so they can be
 * called again. The small overrides give the tile store its clock and run state and pass its
 * terrain changes to the minimap.
 */
#include "world/Landscape.h"

#include "app/FileManager.h"
#include "app/Log.h"
#include "world/SimulationState.h"
#include "world/PlayKeyHooks.h"
#include "world/WorldClock.h"
#include "gui/WindowList.h"
#include "media/DXManager.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"
#include "world/MinimapSurface.h"
#include "world/TileQuads.h"
#include "world/TileTextures.h"

#include <algorithm>

namespace {

// One factory shared by every landscape, built on first use so that it can be installed at any
// point of start-up.
Landscape::MinimapFactory& Factory()
{
    static Landscape::MinimapFactory factory;
    return factory;
}

// Must match the layout of TileVertex: position 12 bytes, colour 4 and one texture coordinate pair
// 8, together 24.
constexpr gfx::DWORD kTileFvf = gfx::D3DFVF_XYZ | gfx::D3DFVF_DIFFUSE | gfx::D3DFVF_TEX1;

} // namespace

Landscape::Landscape() = default;

Landscape::~Landscape()
{
    Clear();
    // Has to come before ClearPrimitives, which empties the cache in use and would otherwise empty
    // the borrowed one.
    UsePrimitiveCache(nullptr); // a borrowed cache belongs to its owner
    ClearPrimitives();
}

void Landscape::InitGlobal()
{
    SetName("LandScape");
    containerFlags = kContainerTransparent;
    deleteWhenClosed = 0; // the viewports hold it as a child; it outlives them
    FreePredefinedMasks();
    ClearPrimitives();
    edgeModes = kDefaultEdgeModes;
}

void Landscape::ShutdownGlobal()
{
    FreePredefinedMasks();
    Clear();
    ClearPrimitives();
    CloseWindow(this);
}

void Landscape::Clear()
{
    // Only the pointers are forgotten here; the flimbs themselves are not deleted.
    focusFlimb = nullptr;
    focusExtra = nullptr;
    pickCandidates.clear();
    drawnFlimbs.Clear();
    ReleaseVertexBuffer();
    textures_.reset();
    TileStore::Clear();
    minimapSurface_.reset();
}

void Landscape::ReleaseVertexBuffer()
{
    if (vertexBuffer_) {
        vertexBuffer_->Release();
        // Nulling the pointer makes a second call harmless, as when the destructor clears a
        // landscape that was already cleared.
        vertexBuffer_ = nullptr;
    }
}

void Landscape::CreateVertexBuffer()
{
    ReleaseVertexBuffer();
    const int columns = TileColumns(), rows = TileRows();
    // A terrain of 8 x 6 tiles needs 48 x 6 x 24 = 6912 bytes.
    const uint32_t length = static_cast<uint32_t>(columns * rows) * kVerticesPerTile * sizeof(TileVertex);
    // Starts as a failure, so having neither a device nor tiles ends in the log line below.
    gfx::HRESULT hr = gfx::D3DERR_INVALIDCALL;
    if (gfx::Device* device = DXManager::GetDevice()) {
        hr = device->CreateVertexBuffer(length, gfx::D3DUSAGE_WRITEONLY, kTileFvf, gfx::D3DPOOL_MANAGED,
                                        &vertexBuffer_, nullptr);
    } else if (length > 0) {
        // A managed buffer needs no device in the software layer: tools and tests run without one.
        vertexBuffer_ = new gfx::VertexBuffer(length, gfx::D3DUSAGE_WRITEONLY, kTileFvf, gfx::D3DPOOL_MANAGED);
        hr = gfx::D3D_OK;
    }
    if (gfx::FAILED(hr) || !vertexBuffer_) {
        vertexBuffer_ = nullptr;
        WriteLogChannel(6, "Couldn't create landscape vertex buffer\n");
        return;
    }
    void* data = nullptr;
    if (gfx::FAILED(vertexBuffer_->Lock(0, 0, &data, 0)) || !data) {
        WriteLog("Couldn't lock fore vertex buffer for landscape\n");
        return;
    }
    BuildTileQuads(static_cast<TileVertex*>(data), columns, rows, float(kTileSize), float(kTileSize), 0.0f, 0.0f,
                   1.0f, 1.0f);
    vertexBuffer_->Unlock();
}

void Landscape::CopyToSurface(gfx::Surface* target) const
{
    if (!target)
        return;
    const int width = static_cast<int>(target->Width()), height = static_cast<int>(target->Height());
    // Rounds up so that a partly covered tile counts: with 128-pixel tiles a width of 300 gives 3
    // columns.
    const int columns = std::min((width + kTileMask) >> kTileShift, kMaxTilesPerAxis);
    const int rows = std::min((height + kTileMask) >> kTileShift, kMaxTilesPerAxis);
    for (int tx = 0; tx < columns; ++tx) {
        for (int ty = 0; ty < rows; ++ty) {
            const uint32_t* front = FrontColours(TileSlot(tx, ty));
            // A tile without front colours leaves the target's pixels as they were.
            if (!front)
                continue;
            const int x0 = tx << kTileShift, y0 = ty << kTileShift;
            // Clips the last tile to the target: at width 300 the third column runs from 256 to
            // 300, not to 384.
            const int x1 = std::min(x0 + kTileSize, width), y1 = std::min(y0 + kTileSize, height);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    target->WritePixel(uint32_t(x), uint32_t(y), front[ColourIndex(x, y)]);
        }
    }
}

void Landscape::SetMinimapFactory(MinimapFactory factory)
{
    // Surfaces already made stay in place until RecreateMinimapSurface runs; an empty factory
    // brings back the default surface.
    Factory() = std::move(factory);
}

void Landscape::RecreateMinimapSurface()
{
    minimapSurface_.reset();
    // An installed factory is asked even before the terrain exists. The default surface waits for
    // a created terrain, and until then the pointer stays null.
    if (Factory())
        minimapSurface_ = Factory()(*this);
    else if (IsCreated())
        minimapSurface_ = std::make_unique<MinimapSurface>(*this);
}

uint32_t Landscape::UpdateCounter() const
{
    return CurrentUpdateCounter();
}

int Landscape::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    // The children first (a manned device's panel takes its arrow keys before the mode's
    // key bindings scroll the camera with them); then the debugging and mode keys.
    if (const int taken = PrimContainer::OnKey(value, code, shift, device))
        return taken;
    // RunLandscapeKey takes the code before the value, the reverse of this method's order.
    return RunLandscapeKey(code, value, &device) ? 1 : 0;
}

int32_t Landscape::RunState() const
{
    return Simulation().runState;
}

void Landscape::OnTerrainChanged(int left, int top, int right, int bottom)
{
    // There is no surface between Clear and the next RecreateMinimapSurface, so changes in that
    // time are not reported.
    if (minimapSurface_)
        minimapSurface_->TerrainChanged(left, top, right, bottom);
}

uint32_t GetFileCrcAndClose(IFileManager& files, int handle)
{
    // The CRC must be read while the handle is still open; the handle is closed whatever the
    // result.
    const uint32_t crc = files.GetCrc(handle);
    files.Close(handle);
    return crc;
}

uint32_t GetFileCrcAndClose(int handle)
{
    // A real CRC can also be 0, so 0 alone does not prove that the file manager is absent.
    return fileManager ? GetFileCrcAndClose(*fileManager, handle) : 0u;
}
