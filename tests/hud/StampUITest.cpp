// The stamp overlay over a game view: the wheel by mode, the mode button, the terrain-bash
// request of a click, Ctrl keeping it open and its release closing it, and no view.
#include "HudFixture.h"

#include "hud/StampUI.h"
#include "media/KBManager.h"
#include "platform/input/ScanCodes.h"
#include "world/ViewServices.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kStampUiPi = std::numbers::pi_v<float>;
const char* const kStamp = "Graphics\\Stamps\\star.png";

class StampUITest : public HudFixture {
protected:
    void TearDown() override
    {
        // The hooks are set through a free function and not held by the fixture, so they are
        // dropped here before the base class tears down.
        ResetGameViewHooks();
        HudFixture::TearDown();
    }
    // The view turns screen points into world points by adding (1000, 2000).
    void OpenView(float rotation)
    {
        OpenScene();
        // The rotation has to be in place before AddStampUI, because the tests expect the overlay
        // to start at minus this angle minus pi/2.
        scene->View()->rotation = rotation;
        GameViewHooks hooks;
        hooks.screenToWorld = [](float sx, float sy, float& wx, float& wy) {
            wx = sx + 1000.0f;
            wy = sy + 2000.0f;
        };
        SetGameViewHooks(hooks);
    }
    void Click(int x, int y)
    {
        RouteLeftButton(kPhaseDown, now_, x, y);
        RouteLeftButton(kPhaseUp, now_ + 5, x, y);
    }
};

TEST_F(StampUITest, AClickBashesThePictureAtTheWorldPointAndCloses)
{
    OpenView(kStampUiPi / 2);
    StampUI* ui = AddStampUI(kStamp);
    EXPECT_EQ(FindOpenWindow("StampUI"), ui);
    // The view is turned by pi/2, so the overlay starts at -pi/2 - pi/2 = -pi, not yet brought
    // into the range 0 to 2 pi.
    EXPECT_NEAR(ui->Transform().rotation, -kStampUiPi / 2 - kStampUiPi / 2, 1e-5f);
    EXPECT_EQ(ui->GetCursorName(), "diagonal-right");
    // Wheel in each mode: up scales, the mode button turns to Rotate, down turns back by
    // pi / 16, then Flip mirrors.
    RouteWheel(1);
    EXPECT_FLOAT_EQ(ui->Transform().scaleX, 1.1f);
    RouteRightButton(kPhaseDown, now_, 10, 10);
    RouteRightButton(kPhaseUp, now_, 10, 10);
    EXPECT_EQ(ui->GetCursorName(), "rotate");
    // The angle is read after the mode change and before the wheel, so the later check measures
    // just the three wheel steps.
    const float before = ui->Transform().rotation;
    RouteWheel(0);
    RouteWheel(0);
    RouteWheel(1);
    // Two steps down and one up leave a net turn of -pi/16. Adding pi/16 back gives zero or a
    // whole turn, and the remainder removes the whole turn that wrapping may add.
    EXPECT_NEAR(std::remainder(ui->Transform().rotation - before + kStampUiPi / 16, 2 * kStampUiPi), 0.0f, 1e-4f);
    // The press alone changes the mode: the cursor is already checked before any release is sent.
    RouteRightButton(kPhaseDown, now_, 10, 10);
    EXPECT_EQ(ui->GetCursorName(), "horizontal");
    RouteWheel(1);
    EXPECT_FLOAT_EQ(ui->Transform().scaleX, -1.1f);
    EXPECT_FLOAT_EQ(ui->Transform().scaleY, 1.1f);

    // The angle is copied before the click, which sends the request and closes the overlay.
    const float rotation = ui->Transform().rotation;
    Click(300, 200);
    ASSERT_EQ(session.requests.size(), 1u);
    char expected[160];
    // The request carries the flipped scale -1.1 and 1.1 and the angle to one decimal. The point
    // is the click at (300, 200) moved by the hook's (1000, 2000), so 1300 2200.
    std::snprintf(expected, sizeof expected, "bash %s -1.1 1.1 16 6 ff808080 %.1f 0 1300 2200", kStamp, rotation);
    EXPECT_EQ(session.requests[0], expected);
    EXPECT_FALSE(ui->active);
    EXPECT_EQ(FindOpenWindow("StampUI"), nullptr);
}

TEST_F(StampUITest, CtrlKeepsTheOverlayForMoreStampsAndItsReleaseCloses)
{
    OpenView(0.0f);
    // Either Ctrl key must work alone, so the whole sequence runs once for each with a new overlay
    // and an empty request list.
    for (int ctrl : {kKeyLeftCtrl, kKeyRightCtrl}) {
        session.requests.clear();
        StampUI* ui = AddStampUI(kStamp);
        game.heldKeys = {ctrl};
        Click(100, 100);
        Click(120, 100);
        EXPECT_EQ(session.requests.size(), 2u);
        EXPECT_TRUE(ui->active) << "Ctrl held: the overlay stays";
        // The held keys are cleared before any key event arrives. The overlay still stays open
        // after key 30, so it is the event of the Ctrl key itself that closes it, not the missing
        // held key.
        game.heldKeys.clear();
        RouteKeyToGui(0, 30, false, kbManager); // another key's release changes nothing
        EXPECT_TRUE(ui->active);
        RouteKeyToGui(0, ctrl, false, kbManager);
        EXPECT_FALSE(ui->active);
        EXPECT_EQ(session.requests.size(), 2u) << "the release stamps nothing";
        UpdateGuiInput(0, 0);
    }
}

TEST_F(StampUITest, WithoutAGameViewNothingIsSentAndTheOverlayCloses)
{
    // OpenView is not called here, so there is no view rotation to start from and the angle is
    // plain 0.
    StampUI* ui = AddStampUI(kStamp);
    EXPECT_FLOAT_EQ(ui->Transform().rotation, 0.0f);
    Click(200, 200);
    EXPECT_TRUE(session.requests.empty());
    EXPECT_FALSE(ui->active);

    // With Ctrl held it stays, still sending nothing.
    StampUI* kept = AddStampUI(kStamp);
    game.heldKeys = {kKeyLeftCtrl};
    Click(200, 200);
    EXPECT_TRUE(session.requests.empty());
    EXPECT_TRUE(kept->active);
}

TEST_F(StampUITest, TheOverlayIsDrawnHalfTransparentAtThePointer)
{
    OpenView(0.0f);
    // OpenView's hook would move the pointer's world point by (1000, 2000), so it is removed after
    // the scene has been opened.
    ResetGameViewHooks(); // screen and world alike
    AddStampUI("Graphics\\HUD\\InGame\\supernova.png");
    UpdateGuiInput(640, 330);
    DrawFrame([] { DrawOpenWindows(); });
    int x = 0, y = 0;
    GetPointerPosition(&x, &y);
    // The pointer is checked first and with an assertion, since the pixel below says nothing about
    // the picture if the pointer is elsewhere.
    ASSERT_EQ(x, 640);
    EXPECT_NE(Pixel(640, 330), 0x2A4A6Au) << "the picture over the sky";
}

TEST_F(StampUITest, TheStandInGameViewOpensTheOverlayWithTheChosenStamp)
{
    std::unique_ptr<Primitive> view = MakeHudGameView();
    auto* hudView = dynamic_cast<HudGameView*>(view.get());
    ASSERT_NE(hudView, nullptr);
    EXPECT_EQ(view->name, "MOUSEPORT");
    // Choosing a stamp is enough to open the overlay; no AddStampUI call is needed.
    hudView->SetCurrentStamp(kStamp);
    auto* ui = dynamic_cast<StampUI*>(FindOpenWindow("StampUI"));
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->ImageFile(), kStamp);
    hudView->SetCurrentStamp(kStamp); // one overlay at a time
    // The second choice deactivates the first overlay even though the stamp is the same one.
    EXPECT_FALSE(ui->active);
}

} // namespace
