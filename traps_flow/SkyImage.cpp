// Preparing the sky: reading its image, blending it over the base colour into one texture
// (or 128 x 128 tiles for an image of the landscape's size) and building its quad grid.
#include "traps_flow/SkyTrap.h"

#include "app/FileManager.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "world/SimulationState.h"
#include "media/DXManager.h"
#include "media/ImageCache.h"
#include "media/Surface.h"
#include "platform/gfx/D3DX.h"
#include "platform/gfx/Device.h"
#include "platform/image/ImageCodec.h"
#include "world/Landscape.h"
#include "world/TileQuads.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cstring>

namespace {

// Has to match the layout of TileVertex, since the buffer is filled through that type: position,
// colour, one pair of texture coordinates.
constexpr gfx::DWORD kSkyFvf = gfx::D3DFVF_XYZ | gfx::D3DFVF_DIFFUSE | gfx::D3DFVF_TEX1;

// A pixel blended over the (opaque) base colour: each channel in its place, alpha 255.
uint32_t OverBase(uint32_t pixel, uint32_t base)
{
    // Alpha 255 keeps the pixel's colour and alpha 0 gives the base colour; values between are
    // mixed and cut to whole numbers. The base's own alpha byte is ignored.
    const float a = static_cast<float>(pixel >> 24) / 255.0f;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float c = static_cast<float>((pixel >> shift) & 0xFFu);
        const float b = static_cast<float>((base >> shift) & 0xFFu);
        out |= static_cast<uint32_t>(static_cast<int>(c * a + b * (1.0f - a))) << shift;
    }
    return out;
}

// 300 gives 512 and 512 stays 512. Growth stops at 16384, so a larger value gets a result smaller
// than itself; 0 or less gives 1.
int PowerOfTwoAtLeast(int value)
{
    int p = 1;
    while (p < value && p < (1 << 14))
        p <<= 1;
    return p;
}

// Without a landscape both sizes are 0, which no decoded image can match.
void LandscapeSize(int& width, int& height)
{
    const Landscape* land = GameLandscape();
    width = land ? land->Width() : 0;
    height = land ? land->Height() : 0;
}

// Writes the pixels (a width x height block of the image, row pitch `imageWidth`) into a
// locked texture.
void CopyPixels(const gfx::D3DLOCKED_RECT& locked, const uint32_t* pixels, int imageWidth, int width, int height)
{
    // Copied row by row because the texture's pitch, in bytes, can be larger than a row of pixels;
    // the source is stepped in pixels.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch, pixels + size_t(y) * imageWidth,
                    size_t(width) * 4);
}

} // namespace

// Replaces the sky only after the new image has been read and loaded. On any other result
// sky_image, the preview and the vertex buffer stay as they were.
int SkyTrap::SetSkyImage(const std::string& path)
{
    platform::image::Image image;
    // A path that fails this test is not opened and ends in the same log line and result as an
    // unreadable file.
    bool read = IsConfinedRelativePath(path);
    if (read) {
        FileHandle file = FileHandle::FromString(path);
        const uint8_t* data = file.IsOpen() ? file.ReadAll() : nullptr;
        read = data && platform::image::DecodeImage(data, size_t(file.Size()), image) && image.width > 0 &&
               image.height > 0;
    }
    if (!read) {
        WriteLog("[SetSkyImage] Could not open %s\n", path.c_str());
        return kFailed;
    }
    std::vector<uint32_t> blended(image.argb.size());
    // The base colour is baked into the pixels here, so a change of sky_base_color shows only
    // after the image is set again.
    for (size_t i = 0; i < blended.size(); ++i)
        blended[i] = OverBase(image.argb[i], sky_base_color);
    int landWidth = 0, landHeight = 0;
    LandscapeSize(landWidth, landHeight);
    const bool jpeg = ToLowerAscii(path).find(".jpg") != std::string::npos;
    int result = kFailed;
    // Tested before the size limit, so an image of exactly the landscape's size is accepted as
    // tiles even when it is larger than kLargestImage. A path containing ".jpg" in any case skips
    // both tests and becomes a single texture.
    if (!jpeg && image.width == landWidth && image.height == landHeight) {
        result = LoadTiles(blended, image.width, image.height);
    } else if (!jpeg && (image.width > kLargestImage || image.height > kLargestImage)) {
        Simulation().messages.Add(TranslateText("Sky texture might be a tile, but it's too big."), -2);
        return kTooBig;
    } else {
        result = LoadTexture(blended, image.width, image.height);
    }
    if (result != kDone)
        return result;
    sky_image = path;
    // The pointer is cleared after the release so that the preview is not given back twice.
    if (previewImage) {
        ImageCache::ReleaseImage(previewImage);
        previewImage = nullptr;
    }
    // Comes last because the quad grid is sized from the texture or the tile counts just loaded.
    RebuildVertexBuffer();
    return kDone;
}

int SkyTrap::LoadTiles(const std::vector<uint32_t>& argb, int width, int height)
{
    // Rounded up so that a partial tile is kept: an image 300 wide with tiles of 128 needs 3
    // columns, the last holding 44 pixels.
    const int columns = (width + kTileSize - 1) / kTileSize, rows = (height + kTileSize - 1) / kTileSize;
    // Collected in a local list, so a failure halfway leaves the members alone.
    std::vector<std::unique_ptr<MemBaseSurface>> tiles;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            auto tile = std::make_unique<MemBaseSurface>();
            if (tile->Create(kTileSize, kTileSize) != 0)
                return kFailed; // logged by Create; the sky keeps what it had
            gfx::D3DLOCKED_RECT locked;
            if (tile->Lock(locked)) {
                // The block starts filled with the opaque base colour, which remains where an edge
                // tile reaches past the image.
                std::vector<uint32_t> block(size_t(kTileSize) * kTileSize, 0xFF000000u | (sky_base_color & 0xFFFFFFu));
                const int w = std::min(kTileSize, width - column * kTileSize);
                const int h = std::min(kTileSize, height - row * kTileSize);
                for (int y = 0; y < h; ++y)
                    std::memcpy(&block[size_t(y) * kTileSize],
                                &argb[size_t(row * kTileSize + y) * size_t(width) + size_t(column * kTileSize)],
                                size_t(w) * 4);
                CopyPixels(locked, block.data(), kTileSize, kTileSize, kTileSize);
                tile->Unlock();
            }
            tiles.push_back(std::move(tile));
        }
    // Dropping the texture switches the sky to tiles: the cell size, the origin and the grid all
    // depend on whether skyTexture is set. The tiles are stored row by row, as TilePixel expects.
    skyTexture.reset();
    skyTiles = std::move(tiles);
    tileColumns = columns;
    tileRows = rows;
    return kDone;
}

int SkyTrap::LoadTexture(const std::vector<uint32_t>& argb, int width, int height)
{
    auto loaded = std::make_unique<MemBaseSurface>();
    if (loaded->Create(width, height) != 0)
        return kFailed;
    gfx::D3DLOCKED_RECT locked;
    if (loaded->Lock(locked)) {
        CopyPixels(locked, argb.data(), width, width, height);
        loaded->Unlock();
    } else {
        WriteLog("Unable to blend sky trap image\n");
    }
    // The sky is laid with a texture of powers of two (at least kSmallestTexture a side), the
    // image stretched into it.
    const int w = std::max(PowerOfTwoAtLeast(width), kSmallestTexture);
    const int h = std::max(PowerOfTwoAtLeast(height), kSmallestTexture);
    // An image that already has the right size is used directly.
    if (w != width || h != height) {
        auto stretched = std::make_unique<MemBaseSurface>();
        gfx::Surface* target = nullptr;
        gfx::Surface* source = nullptr;
        // The chain stops at the first step that fails, and loaded then keeps the texture in the
        // image's own size.
        if (stretched->Create(w, h) == 0 && gfx::SUCCEEDED(stretched->texture->GetSurfaceLevel(0, &target)) &&
            gfx::SUCCEEDED(loaded->texture->GetSurfaceLevel(0, &source)) &&
            gfx::SUCCEEDED(gfx::D3DXLoadSurfaceFromSurface(target, nullptr, nullptr, source, nullptr, nullptr,
                                                      gfx::D3DX_DEFAULT, 0)))
            loaded = std::move(stretched);
        // GetSurfaceLevel hands out a reference each time, which has to be released whether or not
        // the stretch worked.
        if (target)
            target->Release();
        if (source)
            source->Release();
    }
    // The tile counts are not set here; RebuildVertexBuffer works them out for a texture, so it
    // has to follow.
    ReleaseTiles();
    skyTexture = std::move(loaded);
    return kDone;
}

void SkyTrap::ReleaseTiles()
{
    skyTiles.clear();
}

// Clearing the pointer makes a second call do nothing.
void SkyTrap::ReleaseVertexBuffer()
{
    if (skyVertexBuffer) {
        skyVertexBuffer->Release();
        skyVertexBuffer = nullptr;
    }
}

float SkyTrap::CellWidth() const
{
    // Without a texture a cell is one tile. A texture 256 wide at scale 2 gives cells 512 wide.
    return static_cast<float>(skyTexture ? skyTexture->width : kTileSize) * skyScale;
}

float SkyTrap::CellHeight() const
{
    return static_cast<float>(skyTexture ? skyTexture->height : kTileSize) * skyScale;
}

float SkyTrap::OriginX() const
{
    const float w = static_cast<float>(skyTexture ? skyTexture->width : kTileSize);
    // Centres the scaled grid on the unscaled one: 4 columns of 256 at scale 2 grow from 1024 to
    // 2048, so the grid starts at -512. Scale 1 gives 0, and a smaller scale moves the start
    // inwards.
    return -(static_cast<float>(tileColumns) * w * skyScale - static_cast<float>(tileColumns) * w) / 2.0f;
}

float SkyTrap::OriginY() const
{
    const float h = static_cast<float>(skyTexture ? skyTexture->height : kTileSize);
    return -(static_cast<float>(tileRows) * h * skyScale - static_cast<float>(tileRows) * h) / 2.0f;
}

void SkyTrap::RebuildVertexBuffer()
{
    ReleaseVertexBuffer();
    int landWidth = 0, landHeight = 0;
    LandscapeSize(landWidth, landHeight);
    if (skyTexture) {
        // The extra cell covers the remainder: a landscape 1000 wide with a texture of 256 gets 3
        // + 1 = 4 columns. In tile mode the counts from LoadTiles are kept.
        tileColumns = landWidth / std::max(1, skyTexture->width) + 1;
        tileRows = landHeight / std::max(1, skyTexture->height) + 1;
    }
    const char* createError = skyTexture ? "Couldn't create sky vertex buffer" : "Couldn't create landscape vertex buffer";
    const char* lockError =
        skyTexture ? "Couldn't lock sky vertex buffer\n" : "Couldn't lock back vertex buffer for landscape\n";
    const uint32_t length = static_cast<uint32_t>(tileColumns * tileRows) * kVerticesPerTile * sizeof(TileVertex);
    gfx::HRESULT hr = gfx::D3DERR_INVALIDCALL;
    // A grid without cells takes the same failure path as a refused buffer.
    if (length == 0) {
        hr = gfx::D3DERR_INVALIDCALL;
    } else if (gfx::Device* device = DXManager::GetDevice()) {
        hr = device->CreateVertexBuffer(length, gfx::D3DUSAGE_WRITEONLY, kSkyFvf, gfx::D3DPOOL_MANAGED,
                                        &skyVertexBuffer, nullptr);
    } else {
        // Without a device the buffer object is made directly, so the filling below runs in the
        // same way.
        skyVertexBuffer = new gfx::VertexBuffer(length, gfx::D3DUSAGE_WRITEONLY, kSkyFvf, gfx::D3DPOOL_MANAGED);
        hr = gfx::D3D_OK;
    }
    if (gfx::FAILED(hr) || !skyVertexBuffer) {
        // After a failure the pointer is null, so users of the buffer have to allow for a sky
        // without one.
        skyVertexBuffer = nullptr;
        WriteLog("%s\n", createError);
        WriteLog("ERROR: %s\n", skyTexture ? "sky vertex buffer" : "landscape vertex buffer");
        return;
    }
    void* data = nullptr;
    if (gfx::FAILED(skyVertexBuffer->Lock(0, 0, &data, 0)) || !data) {
        WriteLog("%s", lockError);
        return;
    }
    auto* vertices = static_cast<TileVertex*>(data);
    BuildTileQuads(vertices, tileColumns, tileRows, CellWidth(), CellHeight(), OriginX(), OriginY(), 1.0f, 1.0f);
    // The depth is written over the finished quads, so a new skyDepth needs a rebuild to show. The
    // loop covers the same number of vertices as the length above.
    for (size_t i = 0; i < size_t(tileColumns) * size_t(tileRows) * kVerticesPerTile; ++i)
        vertices[i].z = skyDepth;
    skyVertexBuffer->Unlock();
}

int SkyTrap::TileTextureCount() const
{
    return static_cast<int>(skyTiles.size());
}

int SkyTrap::TextureWidth() const
{
    return skyTexture ? skyTexture->width : 0;
}

int SkyTrap::TextureHeight() const
{
    return skyTexture ? skyTexture->height : 0;
}

namespace {

// Gives 0 for no surface, a point outside it or a failed lock. Blended pixels have alpha 255, so 0
// cannot be mistaken for one of them.
uint32_t ReadTexel(MemBaseSurface* surface, int x, int y)
{
    gfx::D3DLOCKED_RECT locked;
    if (!surface || x < 0 || y < 0 || x >= surface->width || y >= surface->height || !surface->Lock(locked))
        return 0;
    uint32_t pixel = 0;
    std::memcpy(&pixel, static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch + size_t(x) * 4, 4);
    surface->Unlock();
    return pixel;
}

} // namespace

uint32_t SkyTrap::TexturePixel(int x, int y) const
{
    return ReadTexel(skyTexture.get(), x, y);
}

uint32_t SkyTrap::TilePixel(int column, int row, int x, int y) const
{
    // Each axis is checked by itself: with 4 columns, column 4 of row 0 would otherwise read the
    // first tile of row 1.
    if (column < 0 || row < 0 || column >= tileColumns || row >= tileRows)
        return 0;
    const size_t index = size_t(row) * size_t(tileColumns) + size_t(column);
    // The counts also describe the grid of a single texture, when skyTiles is empty, so the index
    // needs its own check.
    return index < skyTiles.size() ? ReadTexel(skyTiles[index].get(), x, y) : 0;
}
