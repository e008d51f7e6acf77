// The campaign globe's overlays: the callout line, the medallion badge and the coordinate
// picker dialog, on the software device at 1280 x 720 with the game folder's art.
#include "FrontEndFixture.h"

#include "app/LanguageTexts.h"
#include "frontend/planet/CoordinatePicker.h"
#include "frontend/planet/FlimbsPlanetScene.h"
#include "frontend/planet/Medallion.h"
#include "frontend/planet/PlanetLedgerLine.h"
#include "gui/ComboBox.h"
#include "gui/UiScale.h"
#include "media/AnimSurface.h"
#include "media/ImageCache.h"

#include <cmath>
#include <memory>

namespace {

// Lit pixels (any channel above 0x40) in a square of side 2r + 1 round (x, y).
int LitAround(int x, int y, int r)
{
    int lit = 0;
    for (int py = y - r; py <= y + r; ++py)
        for (int px = x - r; px <= x + r; ++px) {
            const uint32_t p = DXManager::GetBackBuffer()->ReadPixel(uint32_t(px), uint32_t(py));
            lit += ((p >> 16) & 0xFF) > 0x40 || ((p >> 8) & 0xFF) > 0x40 || (p & 0xFF) > 0x40 ? 1 : 0;
        }
    return lit;
}

using PlanetLedgerLineTest = FrontEndFixture;

TEST_F(PlanetLedgerLineTest, RunsGoFromTheElbowToStartAndEnd)
{
    PlanetLedgerLine line;
    ASSERT_NE(line.tail, nullptr);
    ASSERT_NE(line.head, nullptr);
    EXPECT_EQ(line.tail->bitmap->scaleY, ScreenImageScale());
    EXPECT_FLOAT_EQ(line.head->bitmap->scaleX, 0.9375f) << "720 / 768";
    EXPECT_EQ(line.tail->hotspotY, 2);
    EXPECT_EQ(line.head->hotspotX, 7);
    const float w = 16.0f;
    struct Case {
        float sx, sy, ex, ey;
        float horizontalLength; // signed: negative runs from the elbow to the left
        float ax, ay, rotation, slantedLength;
    };
    const float slant = std::sqrt(300.0f * 300.0f + 300.0f * 300.0f);
    for (const Case& c : {
             // One row: the slanted run lies flat and is half the whole length.
             Case{100, 300, 500, 300, -199, 300, 300, 0.0f, 200},
             // Start right of the end: the horizontal run turns round, the slanted one
             // starts at the end point.
             Case{900, 200, 300, 500, 301, 300, 500, -0.7853982f, slant},
             // The usual callout: the end below and right of the start.
             Case{200, 200, 800, 500, -299, 500, 200, 0.7853982f, slant},
         }) {
        line.startX = c.sx, line.startY = c.sy, line.endX = c.ex, line.endY = c.ey;
        PlanetLedgerLine::Run horizontal, slanted;
        line.ComputeRuns(w, &horizontal, &slanted);
        EXPECT_FLOAT_EQ(horizontal.x, (c.sx + c.ex) / 2) << c.sx;
        EXPECT_FLOAT_EQ(horizontal.y, c.sy);
        EXPECT_EQ(horizontal.rotation, 0.0f);
        EXPECT_FLOAT_EQ(horizontal.scaleX * w, c.horizontalLength) << c.sx;
        EXPECT_FLOAT_EQ(slanted.x, c.ax) << c.sx;
        EXPECT_FLOAT_EQ(slanted.y, c.ay) << c.sx;
        EXPECT_NEAR(slanted.rotation, c.rotation, 1e-6f) << c.sx;
        EXPECT_NEAR(slanted.scaleX * w, c.slantedLength, 1e-3f) << c.sx;
        EXPECT_EQ(slanted.scaleY, ScreenImageScale());
    }
    line.endX = 641, line.endY = 361;
    EXPECT_EQ(line.GetEndPoint(), (IntPoint{501, 501}));
}

TEST_F(PlanetLedgerLineTest, DrawsTheCalloutOntoTheBullet)
{
    PlanetLedgerLine line;
    line.startX = 200, line.startY = 200, line.endX = 800, line.endY = 500;
    DrawFrame([&] { line.Draw(); });
    EXPECT_GT(LitAround(350, 200, 1), 0) << "the horizontal run";
    EXPECT_GT(LitAround(650, 350, 1), 0) << "the slanted run towards the end point";
    EXPECT_EQ(LitAround(650, 50, 3), 0) << "not mirrored above the elbow";
    EXPECT_GT(LitAround(800, 500, 3), 20) << "the bullet";
    EXPECT_EQ(LitAround(150, 200, 3), 0) << "nothing beyond the start";
    // Without its tail the line still draws the bullet, and nothing else.
    ImageCache::ReleaseImage(line.tail);
    line.tail = nullptr;
    DrawFrame([&] { line.Draw(); });
    EXPECT_EQ(LitAround(350, 200, 1), 0);
    EXPECT_GT(LitAround(800, 500, 3), 20);
}

class MedallionBadge : public FrontEndFixture {
protected:
    // A pixel of an image's texture at a clockwise angle (degrees from straight up) and
    // radius round the pie centre.
    static uint32_t TexturePixel(const BitmapAnimSurface* image, float degrees, float radius)
    {
        const float a = degrees * 3.14159265f / 180.0f;
        const int x = int(Medallion::kPieCentreX + radius * std::sin(a));
        const int y = int(Medallion::kPieCentreY - radius * std::cos(a));
        gfx::D3DLOCKED_RECT locked;
        gfx::Texture* texture = image->bitmap->texture;
        if (gfx::FAILED(texture->LockRect(0, &locked, nullptr, gfx::D3DLOCK_READONLY)))
            return 0;
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits)
                                                                 + y * locked.Pitch)[x];
        texture->UnlockRect(0);
        return pixel;
    }
    // Whether the coloured badge shows at that angle on the badge's grey image.
    bool Painted(const Medallion& badge, float degrees)
    {
        const uint32_t on = TexturePixel(badge.OnImage(), degrees, 20);
        EXPECT_NE(on, TexturePixel(pristine_.get(), degrees, 20)) << degrees << " tells the images apart";
        return TexturePixel(badge.OffImage(), degrees, 20) == on;
    }
    void TearDown() override
    {
        pristine_.reset();
        FrontEndFixture::TearDown();
    }
    // The grey image as it comes from its file.
    std::unique_ptr<BitmapAnimSurface> pristine_ = std::make_unique<BitmapAnimSurface>();
};

TEST_F(MedallionBadge, PercentClampsAndThePieFollowsIt)
{
    ASSERT_EQ(pristine_->Init(Medallion::kOffImage, 0, false), 0);
    Medallion badge;
    ASSERT_NE(badge.OnImage(), nullptr);
    ASSERT_NE(badge.OffImage(), nullptr);
    EXPECT_FLOAT_EQ(badge.OffImage()->bitmap->scaleX, 0.9375f);
    EXPECT_NEAR(badge.GetSizeVirtual().x, Primitive::ToVirtualX(72 * 0.9375f), 1e-3f);

    struct Case {
        int set, shown;
    };
    for (const Case& c : {Case{150, 100}, Case{-5, 0}, Case{50, 50}}) {
        badge.SetPercent(c.set);
        EXPECT_EQ(badge.Percent(), c.shown) << c.set;
    }
    EXPECT_TRUE(Painted(badge, 80));
    EXPECT_FALSE(Painted(badge, 200));

    // Counting down from 80 to 30 clears the pie at the first lower value and paints it
    // again up to each new value.
    badge.SetPercent(80);
    EXPECT_TRUE(Painted(badge, 285.75f)); // below 80 % (288 degrees)
    badge.AnimateTo(30);
    DrawFrame([&] { badge.Draw(); });
    SetGuiFrameElapsed(100);
    badge.Update();
    EXPECT_EQ(badge.Percent(), 78);
    EXPECT_FALSE(Painted(badge, 285.75f));
    EXPECT_TRUE(Painted(badge, 250));
    for (int frame = 0; frame < 40; ++frame)
        badge.Update();
    EXPECT_EQ(badge.Percent(), 30);
    EXPECT_FALSE(Painted(badge, 200));
    EXPECT_TRUE(Painted(badge, 80));
}

TEST_F(MedallionBadge, FadesInOverThreeSecondsFromItsFirstDraw)
{
    Medallion badge;
    badge.SetPercent(40);
    SetGuiFrameElapsed(1500);
    badge.Update();
    DrawFrame([&] { badge.Draw(); });
    EXPECT_EQ(badge.OffImage()->bitmap->alpha, 0) << "transparent until drawn, however long it waits";
    EXPECT_EQ(badge.Percent(), 40) << "the count stays put until AnimateTo";
    badge.Update();
    DrawFrame([&] { badge.Draw(); });
    EXPECT_EQ(badge.OffImage()->bitmap->alpha, 128);
    badge.Update();
    DrawFrame([&] { badge.Draw(); });
    EXPECT_EQ(badge.OffImage()->bitmap->alpha, 255);
    badge.Update();
    DrawFrame([&] { badge.Draw(); });
    EXPECT_EQ(badge.OffImage()->bitmap->alpha, 255);
    EXPECT_EQ(badge.Percent(), 40);
    // Drawn opaque: the badge shows where it lies, with its percentage.
    EXPECT_GT(LitAround(int(badge.rect.left) + 34, int(badge.rect.top) + 32, 10), 200);
}

class CoordinatePickerTest : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        picker_ = new CoordinatePicker(0, 0, 0, 700);
        OpenWindow(picker_, true);
        Steps(20, 100); // the look-at glide (1.5 s) and the turn end
    }
    int Field(const char* name) { return std::stoi(picker_->GetChildText(name)); }
    // The middle of the globe on the screen.
    std::pair<int, int> Middle()
    {
        const FloatRect r = picker_->Scene()->rect;
        return {int((r.left + r.right) / 2), int((r.top + r.bottom) / 2)};
    }
    CoordinatePicker* picker_ = nullptr;
};

TEST_F(CoordinatePickerTest, RightClickOnTheGlobeWritesThePlace)
{
    EXPECT_EQ(picker_->containerFlags & (kContainerModal | kContainerWindow), kContainerModal | kContainerWindow);
    for (const char* name : {"planet_id", "longitude", "latitude", "elevation", "ok_button"})
        EXPECT_NE(picker_->FindChild(name), nullptr) << name;
    EXPECT_EQ(Field("elevation"), 700);

    // Off the globe nothing changes.
    const FloatRect r = picker_->Scene()->rect;
    EXPECT_NE(picker_->OnRightButton(int(r.right) - 3, int(r.bottom) - 3, kPhaseDown), nullptr);
    EXPECT_EQ(Field("elevation"), 700);
    picker_->OnRightButton(int(r.right) - 3, int(r.bottom) - 3, kPhaseUp);

    // The middle of the globe faces the viewer at (0, 0); the elevation is the model's
    // radius (0.7, a little less on a facet), not the pick sphere's.
    picker_->FindChild("elevation")->SetText("1");
    const auto [mx, my] = Middle();
    picker_->OnRightButton(mx, my, kPhaseDown);
    EXPECT_NEAR(Field("longitude"), 0, 1);
    EXPECT_NEAR(Field("latitude"), 0, 1);
    EXPECT_GE(Field("elevation"), 695);
    EXPECT_LE(Field("elevation"), 700);
    // Held and moved, the fields follow: a point right of the middle lies east.
    picker_->OnRightButton(mx + 60, my, kPhaseHeld);
    const int east = Field("longitude");
    EXPECT_NE(east, 0);
    picker_->OnRightButton(mx + 60, my, kPhaseUp);
    EXPECT_EQ(Field("longitude"), east);
}

TEST_F(CoordinatePickerTest, MoonGlidesIntoViewAndTheWheelZooms)
{
    auto* combo = dynamic_cast<ComboBox*>(picker_->FindChild("planet_id"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetText(), "Planet");
    picker_->FindChild("longitude")->SetText("12");
    combo->SetSelection(1, true);
    EXPECT_EQ(picker_->Scene()->currentBody, 1);
    Steps(14, 100);
    EXPECT_GT(std::fabs(picker_->Scene()->camera.target.y - 4.0f), 1e-3f) << "still on its way at 1.4 s";
    Step(100);
    const gfx::D3DXVECTOR3 target = picker_->Scene()->camera.target;
    EXPECT_NEAR(target.x, 0.0f, 1e-4f);
    EXPECT_NEAR(target.y, 4.0f, 1e-4f);
    EXPECT_NEAR(target.z, 0.0f, 1e-4f);
    EXPECT_EQ(Field("longitude"), 12) << "the fields wait for the next right click";

    const float distance = picker_->Scene()->camera.EyeDistance();
    EXPECT_EQ(picker_->OnWheel(1), picker_);
    EXPECT_NEAR(picker_->Scene()->camera.EyeDistance(), distance * 0.9f, 1e-4f);
    picker_->OnWheel(0);
    EXPECT_NEAR(picker_->Scene()->camera.EyeDistance(), distance * 0.9f * 1.1f, 1e-4f);
}

TEST_F(CoordinatePickerTest, PictureOfTheDialog)
{
    const auto [mx, my] = Middle();
    picker_->OnRightButton(mx + 40, my - 30, kPhaseDown);
    picker_->OnRightButton(mx + 40, my - 30, kPhaseUp);
    Steps(20, 100); // the clicked place turns to the viewer
    DrawFrameLikeTheGame();
    WritePicture("planet-picker.png", 1280, 720);
    const FloatRect r = picker_->Scene()->rect;
    EXPECT_GT(LitAround(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2), 20), 400) << "the globe";
}

} // namespace
