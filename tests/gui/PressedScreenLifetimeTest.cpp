// A control's handler may take away the screen the control stands on: the routing that runs
// the handler finishes on a living control, and the screen goes once the routing returns.
#include "GuiFixture.h"

#include "gui/Button.h"
#include "gui/DrawnLayout.h"
#include "gui/Label.h"

#include <algorithm>
#include <functional>

namespace {

using PressedScreenLifetimeTest = GuiFixture;

struct CountedWindow : PrimContainer {
    static inline int destroyed = 0;
    ~CountedWindow() override { ++destroyed; }
};

struct CountedButton : Button {
    static inline int destroyed = 0;
    ~CountedButton() override { ++destroyed; }
};

Button* AddButton(PrimContainer* into, const std::string& buttonName, float x, float y)
{
    auto* button = new CountedButton;
    button->SetName(buttonName.c_str());
    button->SetPosition(x, y);
    button->SetSize(100, 40);
    into->AddChild(button);
    return button;
}

TEST_F(PressedScreenLifetimeTest, AHandlerThatTakesAwayItsOwnScreenFinishesOnALivingControl)
{
    struct Case {
        const char* what;
        std::function<void(PrimContainer* window, PrimContainer* panel)> takeAway;
    };
    const Case cases[] = {
        {"every window closed", [](PrimContainer*, PrimContainer*) { CloseAllWindows(); }},
        {"the panel removed", [](PrimContainer* window, PrimContainer* panel) { window->RemoveChild(panel, true); }},
        {"the panel emptied", [](PrimContainer*, PrimContainer* panel) { panel->ClearChildren(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* window = new CountedWindow;
        window->SetName("menu");
        window->SetSize(1000, 1000);
        auto* panel = new PrimContainer;
        panel->SetSize(500, 500);
        window->AddChild(panel);
        Button* button = AddButton(panel, "row", 100, 100);
        OpenWindow(window, true);
        CountedWindow::destroyed = 0;
        CountedButton::destroyed = 0;
        Probe::destroyed = 0;
        int destroyedDuringHandler = -1;
        button->onClick = [&](Primitive*, Button*) {
            c.takeAway(window, panel);
            destroyedDuringHandler = CountedWindow::destroyed + CountedButton::destroyed;
            // The handler opens the next screen, as a menu row does.
            auto* next = MakeWindow("next", 0, 0, 1000, 1000);
            next->AddChild(new Probe("next_probe"));
            OpenWindow(next, true);
        };
        UpdateGuiInput(150, 120);
        RouteLeftButton(kPhaseDown, GuiTestNow(), 150, 120);
        RouteLeftButton(kPhaseUp, GuiTestNow(), 150, 120);
        EXPECT_EQ(destroyedDuringHandler, 0);
        UpdateGuiInput(150, 120);
        UpdateOpenWindows();
        ASSERT_NE(FindOpenWindow("next"), nullptr);
        EXPECT_EQ(FindOpenWindow("row"), nullptr);
        EXPECT_EQ(CountedButton::destroyed, 1);
        EXPECT_EQ(Probe::destroyed, 0);
        CloseAllWindows();
    }
}

// What the handler takes away elsewhere (a window of another screen) goes at once: its
// destructor's own work (an owner's pointer cleared) is done before the handler goes on.
TEST_F(PressedScreenLifetimeTest, WhatIsTakenAwayElsewhereGoesAtOnce)
{
    auto* window = MakeWindow("menu", 0, 0, 1000, 1000);
    Button* button = AddButton(window, "row", 100, 100);
    auto* other = new CountedWindow;
    other->SetName("other");
    other->SetSize(200, 200);
    auto* holder = MakeWindow("holder", 600, 600, 300, 300);
    holder->AddChild(other);
    OpenWindow(holder, false);
    OpenWindow(window, true);
    CountedWindow::destroyed = 0;
    int destroyedDuringHandler = -1;
    button->onClick = [&](Primitive*, Button*) {
        holder->RemoveChild(other, true);
        destroyedDuringHandler = CountedWindow::destroyed;
    };
    UpdateGuiInput(150, 120);
    RouteLeftButton(kPhaseDown, GuiTestNow(), 150, 120);
    RouteLeftButton(kPhaseUp, GuiTestNow(), 150, 120);
    EXPECT_EQ(destroyedDuringHandler, 1);
    CloseAllWindows();
}

// The layout follows the press order: a window drawn over an earlier child takes the press
// first, so what it covers is not listed as uncovered.
TEST_F(PressedScreenLifetimeTest, PressOrderOfAContainerDecidesWhatIsUncovered)
{
    auto* screen = new PrimContainer;
    screen->SetName("screen");
    screen->SetSize(1000, 1000);
    auto* view = MakeWindow("view", 0, 0, 1000, 1000);
    screen->AddChild(view);
    auto* palette = MakeWindow("palette", 100, 100, 300, 300);
    AddButton(palette, "tab", 0, 0);
    screen->AddChild(palette);
    OpenWindow(screen, true);
    bool listed = false;
    for (const DrawnControl& c : CollectDrawnControls())
        if (c.name == "tab") {
            listed = true;
            EXPECT_TRUE(c.uncovered);
        }
    EXPECT_TRUE(listed);
    CloseAllWindows();
}

// The layout a walk reads: a row covered by a later window's button is not reachable, a
// picture drawn over a row lets the press through, a row cut by its panel is not whole.
TEST_F(PressedScreenLifetimeTest, DrawnLayoutTellsWhatAPressReaches)
{
    auto* back = MakeWindow("back", 0, 0, 1000, 1000);
    AddButton(back, "covered", 100, 100);
    AddButton(back, "under_picture", 300, 100);
    auto* picture = new SimpleLabel(0, 0xFFFFFFFF, 0, "over");
    picture->SetPosition(300, 100);
    picture->SetSize(100, 40);
    back->AddChild(picture);
    auto* panel = MakeWindow("panel", 500, 500, 100, 100);
    AddButton(panel, "cut", 550 - 500, 0);
    back->AddChild(panel);
    auto* front = MakeWindow("front", 80, 80, 200, 100);
    AddButton(front, "cover", 0, 0)->SetSize(200, 100);
    OpenWindow(back, true);
    OpenWindow(front, true);
    const auto find = [](const std::vector<DrawnControl>& all, const std::string& name) {
        for (const DrawnControl& c : all)
            if (c.name == name)
                return c;
        ADD_FAILURE() << name << " is not listed";
        return DrawnControl{};
    };
    const std::vector<DrawnControl> all = CollectDrawnControls();
    EXPECT_FALSE(find(all, "covered").uncovered);
    EXPECT_TRUE(find(all, "cover").uncovered);
    EXPECT_TRUE(find(all, "under_picture").uncovered);
    const DrawnControl cut = find(all, "cut");
    EXPECT_FALSE(cut.whole);
    EXPECT_EQ(cut.right, 600);
    EXPECT_EQ(PressTargetAt(150, 120), FindOpenWindow("cover"));
}

} // namespace
