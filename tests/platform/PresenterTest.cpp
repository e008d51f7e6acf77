// Frames reach the window whole and unchanged, whichever way they are handed on.
#include "platform/gfx/AreaScale.h"
#include "platform/gfx/Presenter.h"
#include "platform/gfx/Resources.h"
#include "platform/window/FrameFit.h"
#include "platform/window/MainWindow.h"
#include "../support/SanitizedBuild.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace gfx;

namespace {

class PresenterTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 40, kHeight = 24;

    void SetUp() override
    {
        ASSERT_TRUE(platform::InitVideo());
        window_ = SDL_CreateWindow("presenter", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                frame_.WritePixel(x, y, 0xFF000000u | (x * 6u << 16) | (y * 10u << 8) | ((x ^ y) * 7u & 0xFFu));
    }
    void TearDown() override
    {
        SetPresentPath(PresentPath::Automatic);
        if (window_)
            SDL_DestroyWindow(window_);
    }

    // The window surface's pixels against the frame's (X8R8G8B8 both: alpha left out).
    void ExpectWindowShowsFrame()
    {
        SDL_Surface* screen = SDL_GetWindowSurface(window_);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->w, kWidth);
        SDL_LockSurface(screen);
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t shown = static_cast<const uint32_t*>(screen->pixels)[y * screen->pitch / 4 + x];
                Uint8 r, g, b;
                SDL_GetRGB(shown, screen->format, &r, &g, &b);
                const uint32_t want = frame_.ReadPixel(uint32_t(x), uint32_t(y)) & 0xFFFFFFu;
                differing += ((uint32_t(r) << 16) | (uint32_t(g) << 8) | b) != want ? 1 : 0;
            }
        SDL_UnlockSurface(screen);
        EXPECT_EQ(differing, 0);
    }

    SDL_Window* window_ = nullptr;
    Surface frame_{kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET};
};

TEST_F(PresenterTest, WithoutAHardwareRendererTheFramebufferShowsTheFrameUnchanged)
{
    std::string reason;
    std::unique_ptr<Presenter> presenter = MakePresenter(window_, PresentPath::Automatic, reason);
    ASSERT_NE(presenter, nullptr);
    EXPECT_STREQ(presenter->Name(), "framebuffer");
    EXPECT_NE(reason.find("renderer"), std::string::npos) << reason;
    EXPECT_TRUE(presenter->Show(frame_));
    ExpectWindowShowsFrame();

    presenter = MakePresenter(window_, PresentPath::Framebuffer, reason);
    EXPECT_STREQ(presenter->Name(), "framebuffer");
    EXPECT_EQ(reason, "forced");
}

// A forced texture takes the accelerated renderer where there is one (the offscreen driver
// offers one) and else falls back, saying why; the framebuffer works again afterwards.
TEST_F(PresenterTest, AForcedTextureShowsTheFrameAndGivesTheWindowBackAfterwards)
{
    // Without a GPU the texture goes through the system's software GL driver, whose
    // allocations are only reported once SDL has unloaded it, without a name to suppress.
    if (kSanitizedBuild)
        GTEST_SKIP() << "the software GL driver's own allocations would be reported as leaks";
    std::string reason;
    std::unique_ptr<Presenter> presenter = MakePresenter(window_, PresentPath::Texture, reason);
    ASSERT_NE(presenter, nullptr);
    if (std::string(presenter->Name()) == "framebuffer") {
        EXPECT_NE(reason.find("no accelerated renderer"), std::string::npos) << reason;
    }
    EXPECT_TRUE(presenter->Show(frame_));
    EXPECT_TRUE(presenter->Show(frame_)) << "the second frame reuses the texture";

    presenter.reset();
    presenter = MakePresenter(window_, PresentPath::Framebuffer, reason);
    EXPECT_STREQ(presenter->Name(), "framebuffer");
    EXPECT_TRUE(presenter->Show(frame_));
    ExpectWindowShowsFrame();
}

// The window's buffer handed out for a frame of its size and layout: rows copied into it
// and sent show the frame; a frame of another size gets none.
TEST_F(PresenterTest, TheFramebufferLendsItsBufferToAFrameOfItsShape)
{
    std::string reason;
    std::unique_ptr<Presenter> presenter = MakePresenter(window_, PresentPath::Framebuffer, reason);
    uint8_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(presenter->TakeTarget(frame_, pixels, pitch));
    ASSERT_NE(pixels, nullptr);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(pixels + size_t(y) * size_t(pitch), frame_.MadeBits() + size_t(y) * size_t(frame_.Pitch()),
                    size_t(kWidth) * 4);
    EXPECT_TRUE(presenter->Send());
    ExpectWindowShowsFrame();

    Surface wider(kWidth + 2, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    EXPECT_FALSE(presenter->TakeTarget(wider, pixels, pitch));
    EXPECT_TRUE(presenter->Show(wider)) << "scaled into the window instead";
}

// A frame moved into the window's buffer is shown from there, copying nothing; when the
// window makes its buffer anew (a resize) the loan is lost, never read, and the frame goes
// home; a frame moved home before another is taken leaves the buffer to be lent again.
TEST_F(PresenterTest, AFrameLivingInTheWindowsBufferIsShownFromThereUntilTheBufferIsMadeAnew)
{
    std::string reason;
    std::unique_ptr<Presenter> presenter = MakePresenter(window_, PresentPath::Framebuffer, reason);
    ASSERT_TRUE(presenter->Show(frame_));
    uint8_t* lent = presenter->Lend(frame_);
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(presenter->Lend(frame_), nullptr) << "one loan at a time";
    frame_.MoveInto(lent);
    ASSERT_TRUE(frame_.LivesElsewhere());
    EXPECT_EQ(frame_.MadeBits(), lent);
    frame_.WritePixel(3, 4, 0xFF123456u);
    EXPECT_TRUE(presenter->Show(frame_));
    EXPECT_FALSE(presenter->LoanLost());
    ExpectWindowShowsFrame();

    // Home with its pixels, then lent again once shown.
    frame_.MoveHome(true);
    presenter->EndLoan();
    EXPECT_FALSE(frame_.LivesElsewhere());
    EXPECT_EQ(frame_.ReadPixel(3, 4), 0xFF123456u);
    ASSERT_TRUE(presenter->Show(frame_));
    lent = presenter->Lend(frame_);
    ASSERT_NE(lent, nullptr);
    frame_.MoveInto(lent);

    SDL_SetWindowSize(window_, kWidth + 8, kHeight);
    EXPECT_FALSE(presenter->Take(frame_));
    EXPECT_TRUE(presenter->LoanLost());
    frame_.MoveHome(false);
    EXPECT_FALSE(frame_.LivesElsewhere());
    EXPECT_EQ(frame_.ReadPixel(3, 4) & 0xFFFFFFu, 0u) << "the pixels that lived there are gone, not read";

    Surface wider(kWidth + 8, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    wider.WritePixel(1, 1, 0xFF00FF00u);
    EXPECT_TRUE(presenter->Show(wider));
    EXPECT_FALSE(presenter->LoanLost());
    uint8_t* again = presenter->Lend(wider);
    ASSERT_NE(again, nullptr);
    wider.MoveInto(again);
    EXPECT_EQ(wider.ReadPixel(1, 1), 0xFF00FF00u);
    EXPECT_TRUE(presenter->Show(wider));
    wider.MoveHome(true);
    presenter->EndLoan();
}

// Rows named the same as in the frame taken before are left in a buffer that took that
// frame whole, and copied into one that did not (a frame scaled in between).
TEST_F(PresenterTest, TheFramebufferLeavesRowsTheSameAsTheFrameItHolds)
{
    std::string reason;
    std::unique_ptr<Presenter> presenter = MakePresenter(window_, PresentPath::Framebuffer, reason);
    ASSERT_TRUE(presenter->Show(frame_));
    std::vector<uint8_t> same(kHeight, 0);
    for (int y = 5; y < 12; ++y)
        same[size_t(y)] = 1;
    const auto showChanged = [&](uint32_t colour) {
        for (uint32_t y = 0; y < kHeight; ++y)
            if (!same[y])
                frame_.WritePixel(7, y, colour);
        presenter->SetSameRows(same.data());
        EXPECT_TRUE(presenter->Show(frame_));
        presenter->SetSameRows(nullptr);
    };
    showChanged(0xFF112233u);
    ExpectWindowShowsFrame();

    // Were they left, a row that did change would show the frame before.
    frame_.WritePixel(3, 8, 0xFF445566u);
    showChanged(0xFF778899u);
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    ASSERT_NE(screen, nullptr);
    Uint8 r, g, b;
    SDL_GetRGB(static_cast<const uint32_t*>(screen->pixels)[8 * screen->pitch / 4 + 3], screen->format, &r, &g, &b);
    EXPECT_NE((uint32_t(r) << 16) | (uint32_t(g) << 8) | b, 0x445566u) << "row 8 was named the same and left";

    Surface wider(kWidth + 2, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    ASSERT_TRUE(presenter->Show(wider));
    showChanged(0xFFAABBCCu);
    ExpectWindowShowsFrame();
}

// Rows of any length and alignment reach the window whole: a row shorter than one store,
// and rows whose starts fall between the buffer's 16-byte lines.
TEST_F(PresenterTest, FramesOfAnyWidthReachTheWindowUnchanged)
{
    for (const int width : {1, 3, 17, 41, 67}) {
        SCOPED_TRACE(width);
        constexpr int kRows = 5;
        SDL_Window* window = SDL_CreateWindow("widths", 0, 0, width, kRows, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        Surface frame(uint32_t(width), kRows, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
        for (uint32_t y = 0; y < kRows; ++y)
            for (uint32_t x = 0; x < uint32_t(width); ++x)
                frame.WritePixel(x, y, 0xFF000000u | (x * 3u << 16) | (y * 40u << 8) | ((x * 7u + y) & 0xFFu));
        std::string reason;
        std::unique_ptr<Presenter> presenter = MakePresenter(window, PresentPath::Framebuffer, reason);
        EXPECT_TRUE(presenter->Show(frame));
        SDL_Surface* screen = SDL_GetWindowSurface(window);
        ASSERT_NE(screen, nullptr);
        int differing = 0;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < width; ++x) {
                Uint8 r, g, b;
                SDL_GetRGB(static_cast<const uint32_t*>(screen->pixels)[y * screen->pitch / 4 + x], screen->format, &r,
                           &g, &b);
                differing += ((uint32_t(r) << 16) | (uint32_t(g) << 8) | b) !=
                                     (frame.ReadPixel(uint32_t(x), uint32_t(y)) & 0xFFFFFFu)
                                 ? 1
                                 : 0;
            }
        EXPECT_EQ(differing, 0);
        presenter.reset();
        SDL_DestroyWindow(window);
    }
}

TEST_F(PresenterTest, AskingForAPathCountsAsANewChoice)
{
    const unsigned before = PresentPathGeneration();
    SetPresentPath(PresentPath::Texture);
    EXPECT_EQ(RequestedPresentPath(), PresentPath::Texture);
    EXPECT_NE(PresentPathGeneration(), before);
}

} // namespace

// A window smaller than the frame (a desktop that shrank it) shows every one pixel line of
// the frame, thinner, none dropped: the frame is scaled by area, not by picking pixels.
TEST_F(PresenterTest, AFrameShownSmallerKeepsEveryThinLine)
{
    SDL_Window* small = SDL_CreateWindow("smaller", 0, 0, 36, 21, SDL_WINDOW_HIDDEN);
    ASSERT_NE(small, nullptr) << SDL_GetError();
    std::string reason;
    std::unique_ptr<Presenter> presenter = MakePresenter(small, PresentPath::Framebuffer, reason);
    ASSERT_NE(presenter, nullptr);
    for (const bool across : {false, true}) {
        SCOPED_TRACE(across ? "lines across" : "lines down");
        int lines = 0;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                frame_.WritePixel(x, y, ((across ? y : x) % 3 == 0) ? 0xFFFFFFFFu : 0xFF000000u);
        for (int i = 0; i < (across ? kHeight : kWidth); i += 3)
            ++lines;
        ASSERT_TRUE(presenter->Show(frame_));
        SDL_Surface* screen = SDL_GetWindowSurface(small);
        ASSERT_NE(screen, nullptr);
        SDL_LockSurface(screen);
        const auto green = [&](int x, int y) {
            Uint8 r, g, b;
            SDL_GetRGB(static_cast<const uint32_t*>(screen->pixels)[y * screen->pitch / 4 + x], screen->format, &r, &g, &b);
            return int(g);
        };
        // Along the middle of the picture, across the lines: one lit run a line.
        int runs = 0, brightest = 0;
        bool inRun = false;
        const int length = across ? screen->h : screen->w;
        for (int i = 0; i < length; ++i) {
            const int value = across ? green(screen->w / 2, i) : green(i, screen->h / 2);
            if (value >= 0x40 && !inRun)
                ++runs;
            inRun = value >= 0x40;
            brightest = inRun ? std::max(brightest, value) : brightest;
        }
        SDL_UnlockSurface(screen);
        EXPECT_EQ(runs, lines);
        EXPECT_GE(brightest, 0x60);
    }
    presenter.reset();
    SDL_DestroyWindow(small);
}

// A window of another shape than the frame shows the picture with black bars beside it,
// whatever the window showed there before.
TEST_F(PresenterTest, BarsBesideAPictureShownSmallerAreBlack)
{
    for (const auto& [width, height] : {std::pair{36, 16}, std::pair{20, 20}, std::pair{39, 23}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        SDL_Window* window = SDL_CreateWindow("bars", 0, 0, width, height, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        std::string reason;
        std::unique_ptr<Presenter> presenter = MakePresenter(window, PresentPath::Framebuffer, reason);
        ASSERT_NE(presenter, nullptr);
        SDL_Surface* screen = SDL_GetWindowSurface(window);
        ASSERT_NE(screen, nullptr);
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
        ASSERT_TRUE(presenter->Show(frame_));
        screen = SDL_GetWindowSurface(window);
        const platform::FrameFit fit = platform::FitFrame(kWidth, kHeight, screen->w, screen->h);
        int barsLit = 0, pictureWhite = 0;
        for (int y = 0; y < screen->h; ++y)
            for (int x = 0; x < screen->w; ++x) {
                Uint8 r, g, b;
                SDL_GetRGB(static_cast<const uint32_t*>(screen->pixels)[y * screen->pitch / 4 + x], screen->format,
                           &r, &g, &b);
                const bool inPicture =
                    x >= fit.left && x < fit.left + fit.width && y >= fit.top && y < fit.top + fit.height;
                barsLit += !inPicture && (r | g | b) != 0 ? 1 : 0;
                pictureWhite += inPicture && (r & g & b) == 255 ? 1 : 0;
            }
        EXPECT_EQ(barsLit, 0);
        EXPECT_EQ(pictureWhite, 0);
        presenter.reset();
        SDL_DestroyWindow(window);
    }
}

// Each pixel of a frame scaled smaller is the mean of the part of the frame it covers, whatever
// the sizes: a little smaller, odd widths, many times smaller, one pixel; rows padded in both;
// nothing written beyond a row's pixels; the same by every kernel. The shares are 1/256ths: the more input pixels an
// output pixel covers, the more their rounding adds up (the slack).
TEST(AreaScale, EachPixelIsTheMeanOfWhatItCovers)
{
    struct Case {
        int fromWidth, fromHeight, toWidth, toHeight, slack;
    };
    const Case cases[] = {{128, 72, 123, 69, 1}, {101, 33, 100, 32, 1}, {60, 40, 7, 5, 2}, {97, 61, 13, 61, 2},
                          {50, 50, 50, 3, 4},    {9, 9, 1, 1, 2},       {3, 2, 2, 1, 1},   {640, 4, 17, 4, 4}};
    std::mt19937 random(17);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromWidth) + "x" + std::to_string(c.fromHeight) + " to " +
                     std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight));
        const int fromPitch = c.fromWidth * 4 + 12, toPitch = c.toWidth * 4 + 8;
        std::vector<uint8_t> frame(size_t(fromPitch) * size_t(c.fromHeight));
        for (uint8_t& byte : frame)
            byte = uint8_t(random());
        std::vector<uint8_t> shown(size_t(toPitch) * size_t(c.toHeight), 0xA5);
        detail::ScaleByArea(frame.data(), c.fromWidth, c.fromHeight, fromPitch, shown.data(), c.toWidth, c.toHeight,
                            toPitch);
        std::vector<uint8_t> shownBySse2(shown.size(), 0xA5);
        detail::ScaleByArea(frame.data(), c.fromWidth, c.fromHeight, fromPitch, shownBySse2.data(), c.toWidth,
                            c.toHeight, toPitch, detail::AreaScaleKernel::Sse2);
        EXPECT_EQ(shown, shownBySse2) << "the kernels agree";
        const double sx = double(c.fromWidth) / c.toWidth, sy = double(c.fromHeight) / c.toHeight;
        int worst = 0;
        bool padKept = true;
        for (int y = 0; y < c.toHeight; ++y) {
            for (int x = 0; x < c.toWidth; ++x)
                for (int channel = 0; channel < 4; ++channel) {
                    double sum = 0.0;
                    for (int fy = int(y * sy); fy < c.fromHeight && fy < (y + 1) * sy; ++fy)
                        for (int fx = int(x * sx); fx < c.fromWidth && fx < (x + 1) * sx; ++fx) {
                            const double cover = (std::min((x + 1) * sx, fx + 1.0) - std::max(x * sx, double(fx))) *
                                                 (std::min((y + 1) * sy, fy + 1.0) - std::max(y * sy, double(fy)));
                            sum += cover * frame[size_t(fy) * size_t(fromPitch) + size_t(fx) * 4 + size_t(channel)];
                        }
                    const int got = shown[size_t(y) * size_t(toPitch) + size_t(x) * 4 + size_t(channel)];
                    worst = std::max(worst, std::abs(got - int(std::lround(sum / (sx * sy)))));
                }
            for (int i = c.toWidth * 4; i < toPitch; ++i)
                padKept = padKept && shown[size_t(y) * size_t(toPitch) + size_t(i)] == 0xA5;
        }
        EXPECT_LE(worst, c.slack);
        EXPECT_TRUE(padKept);
    }
}
