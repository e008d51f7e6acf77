// Moving about the level as a designer does: both buttons drag the view, the keys scroll it
// with nothing selected, the wheel zooms out until the whole level shows, Space shows it all.
#include "EditorScreenFixture.h"

#include "editor/AddTrapWindow.h"
#include "editor/EditorKeys.h"
#include "levelmodel/EditorViewHook.h"
#include "platform/input/ScanCodes.h"

#include <gtest/gtest.h>

namespace {

using namespace editorkeys;

class EditorView : public EditorScreenFixture {
protected:
    void Settle()
    {
        for (int i = 0; i < 80; ++i) {
            EditorTestNow() += 10;
            editor.view->Update();
        }
    }
    void Resize(int w, int h)
    {
        editor.SetLevelSize(w, h);
        GameLandscape()->SetSize(w, h);
        Settle();
    }
    // The level rectangle the view shows.
    FloatRect Shown()
    {
        FloatRect shown{float(screen().viewArea.left), float(screen().viewArea.top), float(screen().viewArea.right),
                        float(screen().viewArea.bottom)};
        Landscape::CurrentViewScope current(GameLandscape(), editor.view);
        Landscape::ScreenRectToWorld(shown);
        return shown;
    }
    void ExpectWholeLevel(int w, int h, const char* what)
    {
        const FloatRect shown = Shown();
        EXPECT_LE(shown.left, 0.5f) << what;
        EXPECT_LE(shown.top, 0.5f) << what;
        EXPECT_GE(shown.right, w - 0.5f) << what;
        EXPECT_GE(shown.bottom, h - 0.5f) << what;
    }
};

// Both buttons held, in either order: the level point under the pointer stays under it.
TEST_F(EditorView, BothButtonsDragTheView)
{
    MapTrap* trap = PlaceTrap(21, 900, 500);
    MouseTo(640, 360); // away from the edges, where the view scrolls by itself
    for (const bool rightFirst : {true, false}) {
        editor.view->PanTo(800, 500, -1, false);
        Settle();
        editor.selection.clear();
        MouseTo(700, 400);
        const EditorPoint grabbed = screen().ToWorld(editor, 700, 400);
        MouseButton(rightFirst, true);
        MouseButton(!rightFirst, true);
        for (int step = 1; step <= 4; ++step) {
            MouseTo(700 - 50 * step, 400 - 40 * step);
            editor.view->Update();
        }
        EXPECT_EQ(screen().cursorName, "hand");
        MouseButton(!rightFirst, false);
        MouseButton(rightFirst, false);
        editor.view->Update();
        const EditorPoint under = screen().ToWorld(editor, 500, 240);
        EXPECT_NEAR(under.x, grabbed.x, 2) << rightFirst;
        EXPECT_NEAR(under.y, grabbed.y, 2) << rightFirst;
        EXPECT_NEAR(editor.view->X(), 1000.0f, 2.0f) << rightFirst;
        EXPECT_NEAR(editor.view->Y(), 660.0f, 2.0f) << rightFirst;
        EXPECT_TRUE(editor.selection.empty()) << "a pan selects nothing";
        EXPECT_EQ(Pos(trap), std::make_pair(900, 500)) << "and moves nothing";
        EXPECT_EQ(screen().cursorName, "regular");
    }
}

// With nothing selected the arrows and the page keys scroll the view; with a selection the
// arrows move it and the view stays.
TEST_F(EditorView, KeysScrollTheViewWithNothingSelected)
{
    MouseTo(640, 360);
    Resize(4096, 4096);
    editor.view->PanTo(1000, 1000, -1, false);
    Settle();
    const float zoom = editor.view->GetZoom();
    struct Case {
        int code;
        float dx, dy;
    };
    for (const Case& c : {Case{kDown, 0, 72}, Case{kUp, 0, -72}, Case{kRight, 128, 0}, Case{kLeft, -128, 0},
                          Case{kPageDown, 0, 648}, Case{kPageUp, 0, -648}}) {
        const float x = editor.view->X(), y = editor.view->Y();
        Press(c.code);
        Settle();
        EXPECT_NEAR(editor.view->X() - x, c.dx, 2.0f) << c.code;
        EXPECT_NEAR(editor.view->Y() - y, c.dy, 2.0f) << c.code;
        EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom) << c.code;
    }
    MapTrap* trap = PlaceTrap(21, 1000, 1000);
    editor.selection = {trap};
    const float x = editor.view->X();
    Press(kRight);
    Settle();
    EXPECT_EQ(Pos(trap), std::make_pair(1001, 1000));
    EXPECT_FLOAT_EQ(editor.view->X(), x);
    Press(kPageDown); // with a selection the page keys zoom, as in every view
    Settle();
    EXPECT_GT(editor.view->GetZoom(), zoom);
}

// Page keys pressed faster than the view glides add up, page for page, and a page back
// from the bottom edge starts at the edge, however often Page Down was pressed there.
TEST_F(EditorView, QuickPageKeysAddUp)
{
    MouseTo(640, 360);
    Resize(4096, 4096);
    editor.view->PanTo(1000, 99999, -1, false);
    Settle();
    const float bottom = editor.view->Y();
    const auto pressQuickly = [&](int code, int times) {
        for (int i = 0; i < times; ++i) {
            Press(code);
            EditorTestNow() += 10; // one frame of the 200 ms glide
            editor.view->Update();
        }
    };
    editor.view->PanTo(1000, 1000, -1, false);
    Settle();
    pressQuickly(kPageDown, 3);
    Settle();
    EXPECT_NEAR(editor.view->Y() - 1000.0f, 3 * 648.0f, 3.0f);
    pressQuickly(kPageUp, 2);
    Settle();
    EXPECT_NEAR(editor.view->Y() - 1000.0f, 648.0f, 3.0f);
    pressQuickly(kPageDown, 10);
    pressQuickly(kPageUp, 1);
    Settle();
    EXPECT_NEAR(editor.view->Y(), bottom - 648.0f, 3.0f);
    EXPECT_FLOAT_EQ(editor.view->X(), 1000.0f);
}

// Space and the furthest zoom-out show the whole level, whatever its shape, also in the view
// the editor's lower panel leaves.
TEST_F(EditorView, SpaceAndTheWheelShowTheWholeLevel)
{
    MouseTo(640, 300);
    screen().SetViewArea(editor, gfx::RECT{20, 12, 1260, 560});
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{1280, 768}, Size{2048, 1024}, Size{4096, 2048}, Size{1024, 4096}}) {
        Resize(size.w, size.h);
        editor.view->LookAt(300.0f, 300.0f, editor.view->GetNormalZoom());
        Settle();
        RouteKeyToGui(1, kSpace, false, kbManager);
        Settle();
        ExpectWholeLevel(size.w, size.h, "Space");
        RouteKeyToGui(0, kSpace, false, kbManager);
        Settle();
        for (int notch = 0; notch < 60; ++notch) {
            RouteWheel(0);
            Settle();
        }
        // Centred by the designer: the furthest zoom shows it all.
        editor.view->PanTo(size.w / 2, size.h / 2, -1, false);
        Settle();
        ExpectWholeLevel(size.w, size.h, "wheel");
        // Close up, the view still reaches the bottom edge.
        editor.view->SetZoom(editor.view->GetNormalZoom(), -1);
        editor.view->PanTo(size.w / 2, size.h + 500, -1, false);
        Settle();
        EXPECT_GE(Shown().bottom, size.h) << size.w << "x" << size.h;
    }
}

} // namespace

namespace {

// New pieces, traps and flimbs land in the middle of what the view shows, inside the level,
// also when the view looks past the level's corner.
TEST_F(EditorView, NewPiecesLandInViewInsideTheLevel)
{
    MouseTo(640, 360);
    struct Look {
        int x, y;
    };
    for (const Look look : {Look{1000, 500}, Look{0, 0}, Look{2048, 1024}}) {
        editor.view->PanTo(look.x, look.y, -1, false);
        Settle();
        const gfx::RECT shown = screen().VisibleWorldRect(editor);
        screen().ResetPlacement(editor);
        std::vector<MapObject*> made{AddTrapToEditor(editor, 22), AddFlimb(editor),
                                     screen().PlacePrimitive(editor, "Graphics\\Terrain\\ground.png"),
                                     screen().PlacePrimitive(editor, "Graphics\\Terrain\\ground.png")};
        for (MapObject* object : made) {
            ASSERT_NE(object, nullptr);
            const auto [x, y] = Pos(object);
            EXPECT_TRUE(x >= 0 && x < kLevelWidth && y >= 0 && y < kLevelHeight) << look.x << " " << x << "," << y;
            EXPECT_TRUE(x >= shown.left && x <= shown.right && y >= shown.top && y <= shown.bottom)
                << look.x << " " << x << "," << y;
        }
        if (look.x == 1000) {
            EXPECT_EQ(Pos(made[0]), Pos(made[2])) << "the first piece in the middle, as a trap";
            EXPECT_EQ(Pos(made[0]), std::make_pair(1000, 500));
        }
        EXPECT_EQ(editor.selection.size(), 1u);
    }
}

// The model reaches the screen's view as the landscape viewport it is: a press in the middle
// of the level goes to the view, and the windows over the view never hand it the view.
TEST_F(EditorView, TheModelSendsPressesInTheViewToItsView)
{
    ASSERT_NE(editor.view, nullptr);
    EXPECT_EQ(EditorViewBase(editor.view), static_cast<LandscapeViewport*>(editor.view));
    EXPECT_EQ(EditorViewBase(nullptr), nullptr);
    Primitive* const viewItself = static_cast<LandscapeViewport*>(editor.view);
    EXPECT_NE(editor.WindowsOverViewButton(640, 360, kPhaseDown, false), viewItself);
    EXPECT_EQ(editor.ViewButton(640, 360, kPhaseDown, false), viewItself);
    EXPECT_EQ(editor.ViewButton(640, 360, kPhaseUp, false), viewItself);
}

} // namespace
