// The landscape's frame draw: the tiles of the current view in three dimensions, with the
// traps, particles, flimbs and overlays in between.
#include "gui/GuiDevice.h"
#include "world/EditorOpen.h"
#include "media/DXManager.h"
#include "media/Draw2D.h"
#include "media/Font.h"
#include "media/FontManager.h"
#include "platform/gfx/Device.h"
#include "world/WorldTrap.h"
#include "world/ConsoleValues.h"
#include "world/Landscape.h"
#include "world/TileQuads.h"
#include "world/TileTextures.h"
#include "world/TrapDraw.h"
#include "world/TrapRegistry.h"
#include "world/ViewServices.h"
#include "world/WorldServices.h"
#include "world/WorldState.h"

#include <algorithm>

namespace {

// Paints one frame of the landscape from back to front, so the order of the steps decides what
// covers what. The tile passes share one vertex buffer and one range of visible tiles, and differ
// in their textures, world matrix and depth settings. Traps and particles are drawn between them,
// and flimbs, text, child controls and the debugging grid follow. Device state carries over from
// step to step, so each tile pass sets again what the drawing before it may have changed.
constexpr int kSkyTrapKind = 35;
// Has to match the memory layout of TileVertex: position, diffuse colour, then one pair of texture
// coordinates.
constexpr gfx::DWORD kDrawTileFvf = gfx::D3DFVF_XYZ | gfx::D3DFVF_DIFFUSE | gfx::D3DFVF_TEX1;
constexpr uint32_t kStatusColour = 0xFFFFFF80u;
constexpr uint32_t kGridColour = 0xFF40FF40u;

// Both ends are inclusive, so the default of 0 to -1 is an empty range.
struct TileRange {
    int firstColumn = 0, lastColumn = -1;
    int firstRow = 0, lastRow = -1;
};

// The stride comes from TileVertex and the format from kDrawTileFvf; the two must change together
// or the device misreads the vertices.
void SetTileStream(gfx::Device& device, gfx::VertexBuffer* buffer)
{
    device.SetStreamSource(0, buffer, 0, sizeof(TileVertex));
    device.SetFVF(kDrawTileFvf);
}

// Without clamping, linear filtering at a tile's border would blend in texels from the opposite
// edge and show seams between tiles.
void SetClampedSampler(gfx::Device& device)
{
    device.SetSamplerState(0, gfx::D3DSAMP_ADDRESSU, gfx::D3DTADDRESS_CLAMP);
    device.SetSamplerState(0, gfx::D3DSAMP_ADDRESSV, gfx::D3DTADDRESS_CLAMP);
}

} // namespace

void Landscape::Draw()
{
    if (!IsCreated() || LevelEditorOpen())
        return;
    gfx::Device* device = DXManager::GetDevice();
    // Without a device or a vertex buffer, everything up to step 7 is skipped, but the later steps
    // still run.
    if (device && vertexBuffer_) {
        // Made on the first draw that has a device, with the texture format set at that moment.
        if (!textures_)
            textures_ = std::make_unique<TileTextures>(textureFormat);

        // 1. The tiles under the back buffer's corners.
        const int screenW = GetScreenWidth(), screenH = GetScreenHeight();
        // All four corners are converted, so the range holds whichever corner the view maps to the
        // lowest or highest tile.
        const int corners[4][2] = {{0, 0}, {screenW, screenH}, {0, screenH}, {screenW, 0}};
        // Starts inside out, first past the end and last at -1, so the first corner replaces both
        // ends unless it lies off the map.
        TileRange range{TileColumns(), -1, TileRows(), -1};
        for (const auto& corner : corners) {
            int32_t wx = 0, wy = 0;
            ScreenToWorld(corner[0], corner[1], wx, wy);
            // The shift rounds down where a division would round towards zero: a world x of -1
            // lands in column -1, not 0, and is clamped below.
            range.firstColumn = std::min(range.firstColumn, wx >> kTileShift);
            range.lastColumn = std::max(range.lastColumn, wx >> kTileShift);
            range.firstRow = std::min(range.firstRow, wy >> kTileShift);
            range.lastRow = std::max(range.lastRow, wy >> kTileShift);
        }
        // The inner max keeps the upper limit from dropping below 0 when there are no tiles, since
        // std::clamp needs ordered limits. A view wholly left of the map still ends up with column
        // 0.
        range.firstColumn = std::clamp(range.firstColumn, 0, std::max(0, TileColumns() - 1));
        range.lastColumn = std::clamp(range.lastColumn, 0, std::max(0, TileColumns() - 1));
        range.firstRow = std::clamp(range.firstRow, 0, std::max(0, TileRows() - 1));
        range.lastRow = std::clamp(range.lastRow, 0, std::max(0, TileRows() - 1));

        const auto drawTiles = [&](bool back) {
            for (int row = range.firstRow; row <= range.lastRow; ++row) {
                for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
                    const int slot = TileSlot(column, row);
                    gfx::Texture* texture = back ? textures_->Back(device, *this, slot)
                                                 : textures_->Front(device, *this, slot);
                    // A slot without a texture for this layer is simply left undrawn.
                    if (!texture)
                        continue;
                    device->SetTexture(0, texture);
                    // The buffer holds the tiles row by row: with 10 columns, column 3 of row 2 is
                    // tile 23 and starts at vertex 23 * kVerticesPerTile. This position is
                    // separate from the slot that selects the texture.
                    device->DrawPrimitive(gfx::D3DPT_TRIANGLELIST,
                                          static_cast<uint32_t>((TileColumns() * row + column) * kVerticesPerTile),
                                          2);
                }
            }
        };

        // 2. Device state.
        gfx::D3DXMATRIX identity;
        gfx::D3DXMatrixIdentity(&identity);
        device->SetTransform(gfx::D3DTS_WORLD, &identity);
        device->SetTexture(0, nullptr);
        device->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 0);
        device->SetRenderState(gfx::D3DRS_ALPHATESTENABLE, 1);
        // Together with the GREATER test this drops pixels whose alpha is 0 or 1 out of 255.
        device->SetRenderState(gfx::D3DRS_ALPHAREF, 1);
        device->SetRenderState(gfx::D3DRS_ALPHAFUNC, gfx::D3DCMP_GREATER);
        device->SetRenderState(gfx::D3DRS_CULLMODE, gfx::D3DCULL_NONE);
        device->SetRenderState(gfx::D3DRS_ZENABLE, 1);
        device->SetRenderState(gfx::D3DRS_ZFUNC, gfx::D3DCMP_LESS);
        device->SetRenderState(gfx::D3DRS_ZWRITEENABLE, 0);
        device->SetRenderState(gfx::D3DRS_STENCILENABLE, 0);
        device->SetRenderState(gfx::D3DRS_LIGHTING, 0);
        device->SetTextureStageState(0, gfx::D3DTSS_COLOROP, gfx::D3DTOP_MODULATE);
        // Alpha comes from the first argument alone until step 4 switches to MODULATE, which
        // multiplies both arguments.
        device->SetTextureStageState(0, gfx::D3DTSS_ALPHAOP, gfx::D3DTOP_SELECTARG1);
        device->SetTextureStageState(1, gfx::D3DTSS_COLOROP, gfx::D3DTOP_DISABLE);
        SetClampedSampler(*device);
        device->SetSamplerState(0, gfx::D3DSAMP_MINFILTER, gfx::D3DTEXF_LINEAR);
        device->SetSamplerState(0, gfx::D3DSAMP_MAGFILTER, gfx::D3DTEXF_LINEAR);
        SetTileStream(*device, vertexBuffer_);

        // 3. The sky layer's world matrix.
        const bool showSky = ConsoleIntOr("showsky", 1) != 0;
        if (showSky) {
            // Only the first trap of this kind sets the matrix. It stays in force for the back
            // tiles, which use the identity matrix if there is no such trap.
            const std::vector<WorldTrap*> skies = WorldTrapsOfKind(kSkyTrapKind);
            if (!skies.empty())
                skies.front()->SetupWorldMatrix();
        }

        // 4. Blending and the traps' draw list.
        device->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(gfx::D3DRS_SRCBLEND, gfx::D3DBLEND_SRCALPHA);
        device->SetRenderState(gfx::D3DRS_DESTBLEND, gfx::D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, gfx::D3DTSS_ALPHAOP, gfx::D3DTOP_MODULATE);
        SetClampedSampler(*device);
        // Comes before the first trap layer is drawn in step 6, so the layers work from this
        // frame's list.
        RebuildTrapDrawList();

        // 5. The back tiles.
        SetTileStream(*device, vertexBuffer_);
        // Turning "showsky" off removes the back tiles altogether, not just their matrix.
        if (showSky)
            drawTiles(true);
        // Ends the sky's matrix; otherwise the front terrain would be moved along with the sky.
        device->SetTransform(gfx::D3DTS_WORLD, &identity);

        // 6. Behind the front terrain.
        DrawTrapsBackLayer();
        DrawParticlesBehindTerrain();

        // 7. The front tiles write depth for what sinks behind them.
        device->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 1);
        // Discarded pixels write no depth either, so holes in the terrain do not hide what is
        // drawn behind them later.
        device->SetRenderState(gfx::D3DRS_ALPHATESTENABLE, 1);
        device->SetRenderState(gfx::D3DRS_ZENABLE, 1);
        // ALWAYS paints the front tiles over the earlier layers whatever depth is stored, while
        // the line below still records their own depth.
        device->SetRenderState(gfx::D3DRS_ZFUNC, gfx::D3DCMP_ALWAYS);
        device->SetRenderState(gfx::D3DRS_ZWRITEENABLE, 1);
        device->SetTextureStageState(0, gfx::D3DTSS_COLOROP, gfx::D3DTOP_MODULATE);
        device->SetTextureStageState(0, gfx::D3DTSS_ALPHAOP, gfx::D3DTOP_MODULATE);
        SetClampedSampler(*device);
        SetTileStream(*device, vertexBuffer_);
        drawTiles(false);
        device->SetSamplerState(0, gfx::D3DSAMP_MINFILTER, gfx::D3DTEXF_LINEAR);
        device->SetSamplerState(0, gfx::D3DSAMP_MAGFILTER, gfx::D3DTEXF_LINEAR);
        device->SetRenderState(gfx::D3DRS_ZWRITEENABLE, 0);
        // Depth testing is off from here, so later drawing that should sink behind the terrain has
        // to turn it on itself.
        device->SetRenderState(gfx::D3DRS_ZENABLE, 0);
    }

    // 8. Traps, flimbs with their overlays, particles, traps in front.
    DrawTrapsMiddleLayer();
    DrawFlimbsAndOverlay(World());
    // Recorded right after the flimbs are drawn, so that SelectFlimbAt can match a click against
    // the picture the player saw.
    drawnFlimbs.Record(World());
    DrawParticlesInFront();
    DrawTrapsFrontLayer();

    // 9. Plain state again.
    if (device) {
        device->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 0);
        device->SetRenderState(gfx::D3DRS_ALPHATESTENABLE, 0);
        device->SetRenderState(gfx::D3DRS_ZFUNC, gfx::D3DCMP_LESSEQUAL);
        // Unbinding the stream and the texture makes the device let go of its references to them.
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetTexture(0, nullptr);
    }

    // 10. The pixel-info text.
    if (statusTextShown) {
        // OnLeftButton sets the text while Shift is held and hides it when the button is released.
        if (Font* font = FontManager::GetFont(0)) {
            font->DrawTextLines(static_cast<float>(GetScreenWidth()) / 2.0f,
                                static_cast<float>(GetScreenHeight()) / 2.0f, 1.0f, 1.0f, kStatusColour, statusText,
                                kTextCentre | kTextVCentre);
        }
    }

    // 11. Children and the input delegate.
    PrimContainer::Draw();

    // 12. The tile grid.
    if (gridDebugFlags[0] && gridDebugFlags[1]) {
        const float right = static_cast<float>(TileColumns() * kTileSize);
        const float bottom = static_cast<float>(TileRows() * kTileSize);
        // The loop includes the end value, because 10 columns need 11 lines to close the right
        // edge.
        for (int column = 0; column <= TileColumns(); ++column) {
            const float x = static_cast<float>(column * kTileSize);
            // Both ends are converted to screen positions separately, so the line follows the
            // current view.
            const FloatPoint a = WorldToScreenF(0.0f, x, 0.0f), b = WorldToScreenF(0.0f, x, bottom);
            Draw2D::DrawLine(a.x, a.y, b.x, b.y, kGridColour);
        }
        for (int row = 0; row <= TileRows(); ++row) {
            const float y = static_cast<float>(row * kTileSize);
            const FloatPoint a = WorldToScreenF(0.0f, 0.0f, y), b = WorldToScreenF(0.0f, right, y);
            Draw2D::DrawLine(a.x, a.y, b.x, b.y, kGridColour);
        }
    }
}
