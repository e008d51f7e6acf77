// A presented frame copied out of the target row by row while the band threads draw the
// next one over it: the copy holds the whole finished frame and nothing of the next.
#include "platform/gfx/FrameRecorder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gfx;
using namespace gfx::detail;

namespace {

// 1021 leaves a remainder of 1 when divided by 2, 3 or 4, so the rows never split evenly over the
// band counts tried below.
constexpr int kCopyWidth = 256, kCopyHeight = 1021;

// The hook's context: frame is borrowed and must outlive the recorder's use of it, pixels holds
// tightly packed 32-bit rows, and copies counts the hook calls that asked for a copy.
struct CopiedWindow {
    Surface* frame;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kCopyWidth) * kCopyHeight, 0);
    int copies = 0;
};

// Describes the copy instead of making it. Returning false without overlap leaves both the request
// and the counter untouched.
bool CopyIntoWindow(void* context, bool overlap, FrameCopy& copy)
{
    auto& window = *static_cast<CopiedWindow*>(context);
    if (!overlap)
        return false;
    copy.from = window.frame->MadeBits();
    copy.fromPitch = window.frame->Pitch();
    copy.to = reinterpret_cast<uint8_t*>(window.pixels.data());
    copy.toPitch = kCopyWidth * 4;
    copy.rowBytes = kCopyWidth * 4;
    copy.rows = kCopyHeight;
    ++window.copies;
    return true;
}

} // namespace

TEST(FrameRecorder, AFrameCopiedOutWhileTheNextIsDrawnIsWholeAndAlone)
{
    Surface target(kCopyWidth, kCopyHeight, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    CopiedWindow window{&target};
    for (int bands : {2, 3, 4}) {
        SCOPED_TRACE(bands);
        FrameRecorder recorder(bands);
        recorder.SetSubmittedHook(&CopyIntoWindow, &window);
        RasterSetup setup;
        setup.target = &target;
        setup.clip = RECT{0, 0, kCopyWidth, kCopyHeight};
        Texture* const noTextures[2] = {nullptr, nullptr};
        const int before = window.copies;
        for (uint32_t frame = 1; frame <= 8; ++frame) {
            const uint32_t colour = 0xFF000000u | (frame * 0x10203u);
            recorder.Begin(setup, noTextures);
            recorder.Fill(&target, RECT{0, 0, kCopyWidth, kCopyHeight}, 0, colour);
            // A triangle over every row, in the frame's colour.
            RasterVertex a, b, c;
            // The corners are (-1, -1), (768, -1) and (-1, 3063), so the slanted edge passes well
            // outside the far pixel (255, 1020).
            a.x = -1, a.y = -1, b.x = 3 * kCopyWidth, b.y = -1, c.x = -1, c.y = 3 * kCopyHeight;
            for (RasterVertex* v : {&a, &b, &c}) {
                v->diffuse[0] = 255;
                v->diffuse[1] = double((colour >> 16) & 0xFF);
                v->diffuse[2] = double((colour >> 8) & 0xFF);
                v->diffuse[3] = double(colour & 0xFF);
            }
            recorder.Triangle(a, b, c);
            recorder.Submit();
            // Submitting frame n brings out frame n - 1, so the first submit has nothing to
            // compare and eight frames give the seven copies expected below.
            if (frame == 1)
                continue;
            const uint32_t shown = 0xFF000000u | ((frame - 1) * 0x10203u);
            size_t differing = 0;
            // The X8 format gives the top byte no meaning, so it is forced to 0xFF before
            // comparing.
            for (uint32_t pixel : window.pixels)
                differing += (pixel | 0xFF000000u) != shown ? 1 : 0;
            ASSERT_EQ(differing, 0u) << "frame " << frame - 1;
        }
        EXPECT_EQ(window.copies - before, 7);
        recorder.Flush(); // the last frame is made, not copied out
        EXPECT_EQ(target.ReadPixel(5, kCopyHeight - 1), 0xFF000000u | (8 * 0x10203u));
    }
}
