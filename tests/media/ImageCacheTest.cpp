/*
 * Exercises the image cache, the 2D drawing helpers and the sprite sheet reader on a rendering
 * device supplied by the fixture. Each test calls StartDevice before it loads or draws anything,
 * then judges the result by its pixels, sizes and reference counts. Texture pixels are read by
 * locking the texture, and back buffer pixels by copying the finished frame to system memory.
 * Images taken from the cache are counted references, so the tests hand them back with
 * ReleaseImage; one left over would spoil the checks on the number of cached images.
 */
#include "SurfaceFixture.h"

#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "media/Draw2D.h"
#include "media/SpriteSheet.h"
#include "platform/gfx/D3DX.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace gfx;

namespace {

using ImageCacheTest = SurfaceFixture;

// Reads one texel of the top mip level as 32 bits with alpha in the high byte, so callers shift by
// 24 to get the alpha. It assumes four bytes per texel and coordinates inside the image, as it
// checks neither.
uint32_t BitmapPixel(const AnimSurface* image, int x, int y)
{
    D3DLOCKED_RECT locked;
    EXPECT_EQ(image->bitmap->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch counts bytes and may be larger than four times the width, so the row offset is added
    // to the byte pointer before the cast to 32-bit texels.
    const uint32_t pixel =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
    image->bitmap->texture->UnlockRect(0);
    return pixel;
}

// Four requests for one file must give one surface with a count of 4, however the path is spelled:
// with or without the graphics folder, in other letter case, or split into folder and file. Three
// releases leave the entry cached with a count of 1, and the fourth removes it.
TEST_F(ImageCacheTest, SharedImagesAreCountedAndMissingOnesGetTheDefault)
{
    StartDevice();
    AnimSurface* first = ImageCache::GetImage("Common\\marker.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ImageCache::GetImage("graphics\\common\\MARKER.png"), first);
    EXPECT_EQ(ImageCache::GetImageFromParts("Common", "marker.png"), first);
    // A blur radius of zero shares the plain image instead of making a blurred copy, so it adds to
    // the same count.
    EXPECT_EQ(ImageCache::GetBlurredImage("Common\\marker.png", 0.0f, true), first);
    EXPECT_EQ(ImageCache::ReferenceCount(first), 4);
    for (int i = 0; i < 3; ++i)
        ImageCache::ReleaseImage(first);
    EXPECT_EQ(ImageCache::ReferenceCount(first), 1);
    EXPECT_EQ(ImageCache::CachedImageCount(), 1u);
    ImageCache::ReleaseImage(first);
    EXPECT_EQ(ImageCache::CachedImageCount(), 0u);
    ImageCache::ReleaseImage(nullptr);

    // A file that does not exist still yields a usable image, the 64 x 64 default. It holds a
    // cache reference like any other image and has to be released too.
    AnimSurface* missing = ImageCache::GetImage("Nowhere\\gone.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing->GetName(), "Graphics\\default.png");
    EXPECT_EQ(missing->GetSize(), std::make_pair(64, 64));
    ImageCache::ReleaseImage(missing);
    EXPECT_EQ(ImageCache::CachedImageCount(), 0u);
}

TEST_F(ImageCacheTest, BlurredCopyIsWrittenOnceAndReadBackFromItsFile)
{
    StartDevice();
    // A white square in the middle of a transparent image: the blur spreads it outward.
    AddImage("Graphics\\square.png", 32, 32,
             [](int x, int y) { return x >= 12 && x < 20 && y >= 12 && y < 20 ? 0xFFFFFFFFu : 0u; });
    // The name is built from "square.png" while the load below asks for "Graphics\\square.png";
    // both spellings must lead to the same cache file.
    const std::string cacheFile = GetUserPath(ImageCache::BlurredCacheName("square.png", 2.0f, false));
    EXPECT_NE(cacheFile.find("BlurredImages"), std::string::npos);
    // A file left from an earlier run would make the later existence check pass without anything
    // having been written, so the test stops here if there is one.
    ASSERT_FALSE(std::filesystem::exists(cacheFile));

    AnimSurface* blurred = ImageCache::GetBlurredImage("Graphics\\square.png", 2.0f, false);
    ASSERT_NE(blurred, nullptr);
    ASSERT_TRUE(std::filesystem::exists(cacheFile));
    EXPECT_EQ(blurred->GetSize(), std::make_pair(32, 32));
    // Pixel (10, 16) lies two pixels left of the square, which starts at x = 12, so a partial
    // alpha there can only come from the blur. The corner (0, 0) is 12 pixels away on both axes
    // and must stay clear.
    const uint32_t spread = BitmapPixel(blurred, 10, 16) >> 24;
    EXPECT_GT(spread, 0u);
    EXPECT_LT(spread, 255u);
    EXPECT_EQ(BitmapPixel(blurred, 0, 0) >> 24, 0u);
    AnimSurface* plain = ImageCache::GetImage("square.png");
    EXPECT_NE(plain, blurred);
    // The plain image is still clear at the same spot, which shows that the blur worked on a copy
    // and not on the shared source.
    EXPECT_EQ(BitmapPixel(plain, 10, 16), 0u);
    ImageCache::ReleaseImage(plain);
    ImageCache::ReleaseImage(blurred);
    // Both entries must be gone before the next load, or the blurred image could be served from
    // memory and the file would not be tested.
    EXPECT_EQ(ImageCache::CachedImageCount(), 0u);

    // The next load reads the cache file, not the image: replace the file to tell.
    std::vector<uint32_t> red(16 * 16, 0xFFFF0000u);
    std::vector<uint8_t> bytes;
    // The 64 matches one row of the buffer in bytes: 16 pixels of 4 bytes.
    ASSERT_TRUE(platform::image::EncodePng(red.data(), 16, 16, 64, true, bytes));
    ASSERT_TRUE(platform::image::WriteFileBytes(cacheFile, bytes));
    blurred = ImageCache::GetBlurredImage("square.png", 2.0f, false);
    ASSERT_NE(blurred, nullptr);
    // Recomputing the blur would give 32 x 32 with white in it; 16 x 16 in pure red can only come
    // from the replaced file.
    EXPECT_EQ(blurred->GetSize(), std::make_pair(16, 16));
    EXPECT_EQ(BitmapPixel(blurred, 3, 3), 0xFFFF0000u);
    ImageCache::ReleaseImage(blurred);
}

TEST_F(ImageCacheTest, DrawingHelpersPaintTheBackBuffer)
{
    StartDevice();
    Device* device = DXManager::GetDevice();
    // Copies the whole back buffer to a system memory surface of the same size and format, as
    // GetRenderTargetData requires, and drops the alpha so that only the colour is compared. It is
    // used after EndScene, when the frame is complete.
    auto pixel = [&](int x, int y) {
        Ref<Surface> copy;
        Surface* back = DXManager::GetBackBuffer();
        device->CreateOffscreenPlainSurface(64, 48, back->Format(), D3DPOOL_SYSTEMMEM, copy.out(), nullptr);
        EXPECT_EQ(device->GetRenderTargetData(back, copy.get()), D3D_OK);
        return copy->ReadPixel(uint32_t(x), uint32_t(y)) & 0xFFFFFFu;
    };
    AddImage("Graphics\\quad.png", 4, 4, [](int x, int) { return x < 2 ? 0xFF00FF00u : 0xFF0000FFu; });
    BitmapBaseSurface quad;
    ASSERT_EQ(quad.Load("Graphics\\quad.png", 0, false), 0);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    // The right and bottom edges are exclusive: a rectangle from 2 to 6 paints pixels 2 to 5, so
    // (5, 5) is red and (6, 6) is still black.
    EXPECT_EQ(Draw2D::DrawFilledRect(2, 2, 6, 6, 0xFFFF0000u), D3D_OK);
    EXPECT_EQ(quad.Draw(20, 20), D3D_OK); // 1:1 at its top-left corner
    quad.scaleX = quad.scaleY = 2.0f;
    quad.centreX = quad.centreY = 2.0f; // centred on (40, 20), twice the size
    // The colour multiplies the texels: 255 * 128 / 255 = 128, so green 0x00FF00 comes out as
    // 0x008000 and blue as 0x000080.
    quad.colour = 0x808080;
    EXPECT_EQ(quad.DrawRectSimple(40, 20, nullptr), D3D_OK);
    EXPECT_EQ(Draw2D::DrawLine(0, 40, 63, 40, 0xFFFFFFFFu), D3D_OK);
    device->EndScene();

    EXPECT_EQ(pixel(2, 2), 0xFF0000u);
    EXPECT_EQ(pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(pixel(6, 6), 0u);
    EXPECT_EQ(pixel(20, 20), 0x00FF00u);
    EXPECT_EQ(pixel(23, 23), 0x0000FFu);
    EXPECT_EQ(pixel(24, 20), 0u);
    // The centre (2, 2) is in unscaled image pixels. Doubled, it puts the left edge at 40 - 4 = 36
    // and the top at 20 - 4 = 16, and the 8 pixel wide quad ends before (44, 24).
    EXPECT_EQ(pixel(36, 16), 0x008000u);
    EXPECT_EQ(pixel(43, 23), 0x000080u);
    EXPECT_EQ(pixel(44, 24), 0u);
    EXPECT_EQ(pixel(30, 40), 0xFFFFFFu);
}

TEST_F(ImageCacheTest, AQuadBatchPaintsWhatItsQuadsPaintOneByOne)
{
    StartDevice();
    Device* device = DXManager::GetDevice();
    // The alpha varies from texel to texel and wraps at 256: at (5, 4) it is 200 + 120 = 320, of
    // which the shift keeps 64.
    AddImage("Graphics\\icon.png", 6, 5, [](int x, int y) { return (uint32_t(40 * x + 30 * y) << 24) | 0x3080C0u; });
    BitmapBaseSurface icon;
    ASSERT_EQ(icon.Load("Graphics\\icon.png", 0, false), 0);
    Texture* texture = icon.texture;
    ASSERT_NE(texture, nullptr);
    // Overlapping, turned, mirrored and magnified quads, one reaching past the guard band
    // (clipped, so the halves of the quads after it pair across quads).
    std::vector<Draw2D::TexturedQuad> quads;
    uint32_t seed = 5;
    // A small generator with a fixed seed, so that a failure can be repeated. The low 8 bits are
    // dropped because they repeat after short periods in this kind of generator. From seed 5 the
    // first state is 1222621274, shifted to 4775864, so next(2) gives 0.
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(range));
    };
    for (int i = 0; i < 24; ++i) {
        Draw2D::TexturedQuad q;
        // Left and top are 0 or 1, right is 4 to 6 and bottom 3 to 5, so the source stays inside
        // the 6 x 5 image and is never empty.
        q.source = RECT{next(2), next(2), 4 + next(3), 3 + next(3)};
        q.x = float(next(640)) / 10.0f;
        q.y = float(next(480)) / 10.0f;
        q.scaleX = float(next(5) + 1) * (next(2) ? 1.0f : -1.0f);
        q.scaleY = float(next(4) + 1) / 2.0f;
        q.centreX = 2.0f;
        q.centreY = 1.5f;
        q.rotation = i % 3 == 0 ? 0.0f : float(next(628)) / 100.0f;
        // The OR keeps the alpha at 0x80 or more, so no quad is too faint to count; a drawn 0x13
        // becomes 0x93.
        q.colour = 0x80FFFFFFu | (uint32_t(next(256)) << 24);
        quads.push_back(q);
    }
    // Index 9 is a multiple of 3, so this quad is not turned. Its left edge lies near 20000 - 2 *
    // 3000 = 14000, far off the 64 pixel wide target, and it has quads on both sides of it in the
    // batch.
    quads[9].x = 20000.0f;
    quads[9].scaleX = 3000.0f;
    // Clears to the same colour each time and returns all 64 * 48 = 3072 pixels row by row, so the
    // two ways of drawing can be compared as whole vectors.
    auto picture = [&](bool batched) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
        device->BeginScene();
        if (batched) {
            EXPECT_EQ(Draw2D::DrawTexturedQuads(texture, quads.data(), quads.size()), D3D_OK);
        } else {
            for (const Draw2D::TexturedQuad& q : quads)
                EXPECT_EQ(Draw2D::DrawTexturedQuad(texture, &q.source, q.x, q.y, q.scaleX, q.scaleY, q.centreX,
                                                   q.centreY, q.rotation, q.colour),
                          D3D_OK);
        }
        device->EndScene();
        Ref<Surface> copy;
        Surface* back = DXManager::GetBackBuffer();
        device->CreateOffscreenPlainSurface(64, 48, back->Format(), D3DPOOL_SYSTEMMEM, copy.out(), nullptr);
        EXPECT_EQ(device->GetRenderTargetData(back, copy.get()), D3D_OK);
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                pixels.push_back(copy->ReadPixel(x, y));
        return pixels;
    };
    const std::vector<uint32_t> oneByOne = picture(false);
    // Two empty pictures would also be equal, so more than 500 pixels must differ from the
    // background before the comparison means anything.
    EXPECT_GT(std::count_if(oneByOne.begin(), oneByOne.end(), [](uint32_t p) { return (p & 0xFFFFFFu) != 0x102030u; }),
              500);
    EXPECT_EQ(picture(true), oneByOne);
    // An empty batch succeeds and draws nothing, while a missing texture is refused.
    EXPECT_EQ(Draw2D::DrawTexturedQuads(texture, quads.data(), 0), D3D_OK);
    EXPECT_EQ(Draw2D::DrawTexturedQuads(nullptr, quads.data(), 1), D3DERR_INVALIDCALL);
}

TEST_F(ImageCacheTest, TransformedBoundsAndPieCopy)
{
    // The box is 40 x 20. Doubled in width about its centre (30, 30) it runs from 30 - 40 = -10 to
    // 30 + 40 = 70. Turned by 90 degrees about its corner (10, 20), its width points down, to 20 +
    // 40 = 60, and its height points left, to 10 - 20 = -10.
    struct Case {
        float sx, sy, degrees;
        bool centred;
        RECT expected;
    } cases[] = {
        {1, 1, 0, false, {10, 20, 50, 40}},
        {2, 1, 0, true, {-10, 20, 70, 40}},
        {1, 1, 90, false, {-10, 20, 10, 60}},
        {1, 1, 180, true, {10, 20, 50, 40}},
    };
    for (const auto& c : cases) {
        RECT out;
        // The position means the centre of the box when centred is set and its top-left corner
        // otherwise, so the same box is passed as (30, 30) or (10, 20).
        Draw2D::TransformedBounds(c.sx, c.sy, c.degrees, &out, c.centred, 40, 20, c.centred ? 30 : 10,
                                  c.centred ? 30 : 20);
        EXPECT_EQ(out, c.expected) << c.degrees << (c.centred ? " centred" : "");
    }

    StartDevice();
    Ref<Texture> on, off;
    for (Ref<Texture>* t : {&on, &off})
        ASSERT_EQ(D3DXCreateTexture(DXManager::GetDevice(), 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t->out()),
                  D3D_OK);
    // White against opaque black lets each pixel show whether the pie copy reached it.
    DXManager::GetDevice()->ColorFill(on->Level(0), nullptr, 0xFFFFFFFFu);
    DXManager::GetDevice()->ColorFill(off->Level(0), nullptr, 0xFF000000u);
    // A quarter turn from straight up: the top-right quarter only.
    ASSERT_TRUE(Draw2D::PieCopyTexture(on.get(), off.get(), 4, 4, 3.14159265f / 2));
    EXPECT_EQ(off->Level(0)->ReadPixel(6, 1), 0xFFFFFFFFu);
    EXPECT_EQ(off->Level(0)->ReadPixel(1, 1), 0xFF000000u);
    EXPECT_EQ(off->Level(0)->ReadPixel(6, 6), 0xFF000000u);
    // An angle of 7 is more than a full turn of about 6.28 and must copy everything. Wrapped round
    // to 0.72 it would leave the bottom-left pixel black.
    ASSERT_TRUE(Draw2D::PieCopyTexture(on.get(), off.get(), 4, 4, 7.0f));
    EXPECT_EQ(off->Level(0)->ReadPixel(1, 6), 0xFFFFFFFFu);
}

TEST_F(ImageCacheTest, SpriteSheetDescriptionGivesFramedImages)
{
    StartDevice();
    // The attributes of the sheet are defaults for its animations. The second animation overrides
    // the frame size and hotspotX but not hotspotY, so it ends up with the hotspot (2, 12).
    const std::string xml = R"(<sprites frameWidth="24" frameHeight="24" hotspotX="12" hotspotY="12">
        <select><animation name="throbber" file="throbber.png"/>
                <animation name="big" file="throbber.png" frameWidth="48" frameHeight="48" hotspotX="2"/></select>
        </sprites>)";
    XmlDocument doc = XmlParseBuffer(xml.data(), xml.size(), "sheet");
    SpriteSheet sheet;
    ASSERT_TRUE(SpriteSheet::Load(sheet, doc.get(), "Graphics\\Common", 0));
    EXPECT_EQ(sheet.rootPath, "Graphics\\Common");
    SpriteSet set;
    EXPECT_EQ(SpriteSheet::LoadAnimations("select", sheet, doc.get(), set), 2);
    // A section that is not in the document gives -1, which keeps it apart from a count of
    // animations.
    EXPECT_EQ(SpriteSheet::LoadAnimations("missing", sheet, doc.get(), set), -1);
    ASSERT_NE(set.Find("BIG"), nullptr);
    EXPECT_EQ(set.Find("big")->hotspotX, 2);
    EXPECT_EQ(set.Find("big")->hotspotY, 12);

    // The file name is joined to the sheet's root path, and the image comes back with the sheet's
    // frame data applied. The caller owns one reference and releases it below.
    AnimSurface* throbber = SpriteSheet::GetAnimationImage(sheet, *set.Find("throbber"));
    ASSERT_NE(throbber, nullptr);
    EXPECT_STREQ(throbber->GetName(), "Graphics\\Common\\throbber.png");
    EXPECT_EQ(throbber->frameCount, 16);
    EXPECT_EQ(throbber->hotspotX, 12);
    ImageCache::ReleaseImage(throbber);
}

} // namespace
