// The editor's HUD over the real editor screen: the tool bar and its keys, the windows they
// open and close, the status line, the selection preview's icon, the lower panel's view
// areas, saving with the overwrite question, leaving, and the flimb added from the group
// settings closing the tool bar's windows.
#include "EditorScreenFixture.h"
#include "EditorWindowsFixture.h"

#include "../support/LogCapture.h"
#include "app/ConsoleParam.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "editor/AddTrapWindow.h"
#include "editor/EditorTestPlay.h"
#include "editor/EditorToolBar.h"
#include "editor/LevelEditorHUD.h"
#include "editor/LevelSettingsWindow.h"
#include "editor/PlanetReference.h"
#include "frontend/planet/FlimbsPlanetScene.h"
#include "platform/input/ScanCodes.h"
#include "gui/DrawnLayout.h"
#include "gui/GraphicButtons.h"
#include "gui/Label.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/ToolTip.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "hud/ChatWindows.h"
#include "gui/FlimbsScrollBar.h"
#include "media/ButtonPresses.h"
#include "media/ImageCache.h"
#include "media/InputClock.h"
#include "media/KBManager.h"

#include <cmath>
#include <filesystem>

namespace {

constexpr int kF1 = 0x3B, kF2 = 0x3C, kF4 = 0x3E, kF6 = 0x40, kF9 = 0x43, kF12 = 0x58;

class EditorHud : public EditorScreenFixture {
protected:
    void SetUp() override
    {
        EditorScreenFixture::SetUp();
        LevelEditorHUD::foregroundTest = [] { return true; };
        Hud().lowerPanel->visible = 1; // the tool bar and the status line are what these tests press and read
    }
    void TearDown() override
    {
        LevelEditorHUD::foregroundTest = keptForeground_;
        std::error_code ignored;
        std::filesystem::remove(GetUserPath("Level\\m_lcs_hud-hill.flevel"), ignored);
        EditorScreenFixture::TearDown();
    }
    LevelEditorHUD& Hud()
    {
        LevelEditorHUD* hud = FindLevelEditorHUD(editor);
        if (!hud)
            throw std::runtime_error("the editor has no HUD");
        return *hud;
    }
    bool Open(const char* name) { return editor.FindChild(name) != nullptr; }
    bool Shown(const char* name)
    {
        Primitive* window = editor.FindChild(name);
        return window && window->visible;
    }
    // A level the save accepts: a multiplayer Quantum quarrel with a start trap and a flimb.
    void MakeSavableLevel()
    {
        editor.SetFieldValue("filetype", 1);
        editor.SetFieldText("gamemode", "QuantumQuarrel");
        editor.SetFieldText("LevelTitle", "Hud Hill");
        editor.SetFieldText("LevelName", "hud-hill");
        editor.SetFieldText("permission", "Full");
        editor.SetFieldValue("default_group", 0);
        editor.groups[0].available = 1;
        PlaceTrap(21, 300, 500);
        PlaceFlimb(400, 600)->GetFlimb()->group = 0;
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : editor.messages.Entries())
            texts.push_back(entry.text);
        return texts;
    }

private:
    bool (*keptForeground_)() = LevelEditorHUD::foregroundTest;
};

TEST_F(EditorHud, TheToolBarHoldsElevenButtonsWhoseTipsNameTheirKeys)
{
    auto* bar = dynamic_cast<PrimContainer*>(Hud().FindChild("LEVEL_EDITOR_TOOLBAR"));
    ASSERT_NE(bar, nullptr);
    std::vector<GraphicButton*> buttons;
    ToolTip* tip = nullptr;
    for (Primitive* child : bar->CopyChildList()) {
        if (auto* button = dynamic_cast<GraphicButton*>(child))
            buttons.push_back(button);
        if (auto* found = dynamic_cast<ToolTip*>(child))
            tip = found;
    }
    ASSERT_EQ(buttons.size(), 11u);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->TipFor(buttons[2]), "Add Terrain - Hold CTRL To Add Multiple (F3)");
    EXPECT_EQ(tip->TipFor(buttons[8]), "Save (F9)");
    EXPECT_EQ(tip->TipFor(buttons[10]), "Exit (F12)");
    for (size_t i = 1; i < buttons.size(); ++i)
        EXPECT_GT(buttons[i]->GetPositionVirtual().x, buttons[i - 1]->GetPositionVirtual().x) << "one row";
    EXPECT_EQ(ToolBarRowOfKey(kKeyF11), -1);
    // A button's command runs on the HUD's next update.
    Hud().Update();
    buttons[1]->onClick(bar, buttons[1]);
    EXPECT_FALSE(Shown("Level-Settings"));
    Hud().Update();
    EXPECT_TRUE(Shown("Level-Settings"));
}

// A function key held past the repeat delay, through the keyboard's dispatch and repeats: the
// window its press opened stays open, and only a second press closes it.
TEST_F(EditorHud, AHeldKeysRepeatsDoNotRunItsCommandAgain)
{
    static uint32_t now = 1000;
    SetInputClock([] { return now; });
    buttonPresses.SetGuiRouter(RouteKeyToGui);
    DispatchButtonEvent(0x80, kF4, false, kbManager);
    EXPECT_TRUE(Open("Add Contraption"));
    for (int step = 1; step <= 4; ++step) {
        now += 60;
        RepeatHeldButtons();
        EXPECT_TRUE(Open("Add Contraption")) << "repeat " << step << " of the held key";
    }
    DispatchButtonEvent(0, kF4, false, kbManager);
    EXPECT_TRUE(Open("Add Contraption"));
    DispatchButtonEvent(0x80, kF4, false, kbManager);
    DispatchButtonEvent(0, kF4, false, kbManager);
    EXPECT_FALSE(Open("Add Contraption")) << "a second press";
    buttonPresses.Clear();
    SetInputClock(nullptr);
}

TEST_F(EditorHud, ASecondPressClosesItsWindowAndOpeningOneClosesTheOthers)
{
    Press(kF2);
    EXPECT_TRUE(Shown("Level-Settings"));
    Press(kF2);
    EXPECT_FALSE(Shown("Level-Settings"));
    EXPECT_TRUE(Open("Level-Settings")) << "kept, only hidden";

    Press(kF6);
    EXPECT_TRUE(Open("Editor Options"));
    Press(kF1);
    EXPECT_FALSE(Open("Editor Options"));
    EXPECT_TRUE(Open("Help"));
    Press(kF2);
    EXPECT_FALSE(Open("Help"));
    EXPECT_TRUE(Shown("Level-Settings"));
    // A window whose controls changed marks the level modified as it closes.
    editor.modified = false;
    FindLevelSettingsWindow(editor)->GenerateLevelName();
    Press(kF2);
    EXPECT_TRUE(editor.modified);
}

TEST_F(EditorHud, F11OtherKeysAndKeysWhileAnotherProgramIsInFrontAreNotTheHuds)
{
    EXPECT_EQ(Hud().OnKey(1, kKeyF11, false, kbManager), 0);
    EXPECT_EQ(Hud().OnKey(1, 0x2C, false, kbManager), 0) << "Z";
    EXPECT_EQ(Hud().OnKey(0, kF2, false, kbManager), 0) << "a release";
    LevelEditorHUD::foregroundTest = [] { return false; };
    EXPECT_EQ(Hud().OnKey(1, kF2, false, kbManager), 0);
    EXPECT_FALSE(Shown("Level-Settings"));
    LevelEditorHUD::foregroundTest = [] { return true; };
    EXPECT_EQ(Hud().OnKey(1, kF2, false, kbManager), 1);
    EXPECT_TRUE(Shown("Level-Settings"));
}

TEST_F(EditorHud, TheStatusLineShowsTheSelectionOrDashesAndAlwaysTheCounts)
{
    MapPrimitive* prim = Prim(600, 300);
    MapTrap* trap = PlaceTrap(21, 900, 400);
    Hud().Update();
    EXPECT_EQ(Hud().posLabel->GetText(), "Pos: --");
    EXPECT_EQ(Hud().sizeLabel->GetText(), "Size: --");
    EXPECT_EQ(Hud().boundsLabel->GetText(), "Bounds: --");
    EXPECT_EQ(Hud().objectLabel->GetText(), "");
    EXPECT_EQ(Hud().objectsLabel->GetText(), "Objects: [1,1,0]");

    editor.ToggleSelection(prim, true);
    editor.ToggleSelection(trap, true);
    Hud().Update();
    const gfx::RECT a = prim->GetBounds(), b = trap->GetBounds();
    const int left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    const int right = std::max(a.right, b.right), bottom = std::max(a.bottom, b.bottom);
    EXPECT_EQ(Hud().posLabel->GetText(), "Pos: (600,300)");
    EXPECT_EQ(Hud().sizeLabel->GetText(), StringPrintf("Size: (%d,%d)", right - left, bottom - top));
    EXPECT_EQ(Hud().boundsLabel->GetText(), StringPrintf("Bounds: (%d,%d,%d,%d)", left, top, right, bottom));
    EXPECT_EQ(Hud().objectLabel->GetText(), prim->GetLabel());
}

TEST_F(EditorHud, CollapsingThePanelGivesTheViewTheWholeScreen)
{
    Hud().SetLowerPanelCollapsed(true);
    EXPECT_EQ(screen().viewArea.left, 0);
    EXPECT_EQ(screen().viewArea.top, 0);
    EXPECT_EQ(screen().viewArea.right, 1280);
    EXPECT_EQ(screen().viewArea.bottom, 720);
    Hud().SetLowerPanelCollapsed(false);
    const float s = GetUiScale();
    EXPECT_EQ(screen().viewArea.left, std::lround(20.0f * s));
    EXPECT_EQ(screen().viewArea.top, std::lround(12.0f * s));
    EXPECT_EQ(screen().viewArea.right, 1280 - std::lround(20.0f * s));
    EXPECT_EQ(screen().viewArea.bottom, 720 - std::lround(120.0f * s));
}

// The pointer resting on a tool bar button or on a palette kind over the level view finds that
// control (not the panel's backdrop strip, not the view under the palette), and its tooltip
// shows the name after the delay.
TEST_F(EditorHud, ThePointerRestingOnAToolOrAPaletteKindShowsItsTip)
{
    static uint32_t now = 1000;
    SetInputClock([] { return now; });
    Hud().SetLowerPanelCollapsed(false);
    const auto restOn = [&](Primitive* control) -> ToolTip* {
        control->SetSize(40.0f, 40.0f); // without a device icons have no size
        control->UpdateAbsolutePosition();
        MouseTo(int((control->rect.left + control->rect.right) / 2), int((control->rect.top + control->rect.bottom) / 2));
        ToolTip* tip = nullptr;
        if (auto* container = dynamic_cast<PrimContainer*>(control->parent))
            for (Primitive* child : container->CopyChildList())
                if (auto* found = dynamic_cast<ToolTip*>(child))
                    tip = found;
        if (tip) {
            tip->Update();
            now += ToolTip::kDefaultDelay + 1;
            tip->Update();
        }
        return tip;
    };
    const struct {
        const char* control;
        const char* tip;
    } cases[] = {{"tool_add-trap", "Add Contraption (F4)"}, {"add_trap_14", "Actions"}};
    for (const auto& c : cases) {
        if (std::string(c.control) == "add_trap_14")
            Press(kF4);
        Primitive* control = editor.FindChild(c.control);
        ASSERT_NE(control, nullptr) << c.control;
        ToolTip* tip = restOn(control);
        EXPECT_EQ(GetHoverPrimitive(), control) << c.control << " under "
                                                << (GetHoverPrimitive() ? GetHoverPrimitive()->name : "nothing");
        ASSERT_NE(tip, nullptr) << c.control;
        EXPECT_TRUE(tip->IsShowing()) << c.control;
        EXPECT_EQ(tip->ShownText(), c.tip);
    }
    SetInputClock(nullptr);
}

// Presses go to the editor's windows over the level first; what the level took stays the
// level's until the button is up, wherever the pointer has gone meanwhile.
TEST_F(EditorHud, ClicksOnThePaletteStayOnThePaletteAndTheRestReachTheLevel)
{
    Hud().SetLowerPanelCollapsed(false);
    // Without a device icons have no size: the buttons get one (40 units square).
    const auto sized = [](Primitive* control) {
        if (control) {
            control->SetSize(40.0f, 40.0f);
            control->UpdateAbsolutePosition();
        }
        return control;
    };
    const auto centre = [](Primitive* control) {
        return std::pair<int, int>{int((control->rect.left + control->rect.right) / 2),
                                   int((control->rect.top + control->rect.bottom) / 2)};
    };
    const auto click = [this](bool right, std::pair<int, int> from, std::pair<int, int> to) {
        MouseTo(from.first, from.second);
        MouseButton(right, true);
        MouseTo((from.first + to.first) / 2, (from.second + to.second) / 2);
        MouseTo(to.first, to.second);
        MouseButton(right, false);
    };
    const std::pair<int, int> onTrap{120, 200}, empty{160, 420};
    const EditorPoint trapAt = screen().ToWorld(editor, onTrap.first, onTrap.second);
    MapTrap* placed = PlaceTrap(21, trapAt.x, trapAt.y);

    Press(kF4);
    Primitive* paletteButton = sized(editor.FindChild("add_trap_14"));
    ASSERT_NE(paletteButton, nullptr);
    const auto [px, py] = centre(paletteButton);
    ASSERT_TRUE(px > screen().viewArea.left && px < screen().viewArea.right && py > screen().viewArea.top &&
                py < screen().viewArea.bottom)
        << "the palette lies over the level view";
    ASSERT_EQ(screen().PickObjectAtCursor(editor, px, py), nullptr) << "no object under the palette's button";
    click(false, {px, py}, {px, py});
    ASSERT_EQ(editor.Traps().size(), 2u) << "the palette's button added its trap";
    EXPECT_EQ(editor.selection.size(), 1u);
    EXPECT_NE(editor.selection.front(), placed);

    click(false, onTrap, onTrap);
    EXPECT_EQ(editor.selection, std::vector<MapObject*>{placed}) << "a click beside the windows is the level's";

    // Drags from the level ending on the tool bar's "Add Contraption": neither button clicks it.
    Primitive* addButton = sized(Hud().FindChild("tool_add-trap"));
    ASSERT_NE(addButton, nullptr);
    for (bool right : {false, true}) {
        click(right, empty, centre(addButton));
        EXPECT_FALSE(Open("Add Contraption")) << (right ? "right" : "left");
        EXPECT_FALSE(screen().HoldsPointer(editor));
    }
    EXPECT_EQ(editor.Traps().size(), 2u);
    EXPECT_TRUE(editor.selection.empty()) << "the press on empty level cleared the selection";
}

// The lower panel takes what lands on it: a press or the wheel between the tool bar's buttons,
// beside them or on the status line neither picks the piece behind nor zooms the level; just
// above the panel the level has them again.
TEST_F(EditorHud, PressesAndTheWheelOnTheLowerPanelStayOffTheLevel)
{
    Hud().SetLowerPanelCollapsed(false);
    Hud().UpdateAbsolutePosition();
    const float zoom = editor.view->GetZoom();
    const auto wheelAt = [this](int x, int y) {
        MouseTo(x, y);
        RouteWheel(0);
        for (int i = 0; i < 30; ++i) {
            EditorTestNow() += 10;
            editor.view->Update();
        }
    };
    const auto pieceAt = [this](int x, int y) {
        const EditorPoint at = screen().ToWorld(editor, x, y);
        MapTrap* piece = PlaceTrap(21, at.x, at.y);
        EXPECT_EQ(screen().PickObjectAtCursor(editor, x, y), piece) << "a piece lies under " << x << "," << y;
        return piece;
    };
    const int panelTop = screen().viewArea.bottom;
    const std::pair<int, int> onPanel[] = {{1150, 672}, {1150, 650}, {640, 705}, {30, panelTop + 8}, {1270, 716}};
    for (const auto& [x, y] : onPanel) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        pieceAt(x, y);
        editor.selection.clear();
        for (const bool right : {false, true}) {
            MouseTo(x, y);
            MouseButton(right, true);
            MouseButton(right, false);
            EXPECT_TRUE(editor.selection.empty()) << (right ? "right" : "left");
            EXPECT_EQ(editor.propsPanel, nullptr);
        }
        wheelAt(x, y);
        EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom);
    }
    MapTrap* above = pieceAt(1150, panelTop - 12);
    MouseTo(1150, panelTop - 12);
    MouseButton(false, true);
    MouseButton(false, false);
    EXPECT_EQ(editor.selection, std::vector<MapObject*>{above});
    wheelAt(1150, panelTop - 12);
    EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom + 300.0f);
}

TEST_F(EditorHud, SavingTellsTheMessageListAndAnExistingFileIsOverwrittenOnlyOnYes)
{
    MakeSavableLevel();
    LogCapture log;
    editor.messages.Clear(false); // the first editor screen of a run also says "Welcome back!"
    Press(kF9);
    ASSERT_TRUE(std::filesystem::exists(GetUserPath("Level\\m_lcs_hud-hill.flevel")));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Your level has been saved."});
    EXPECT_TRUE(log.Contains("Level editor: saved [Level\\m_lcs_hud-hill.flevel]\n"));
    Press(kF9);
    EXPECT_EQ(GetModalWindow(), nullptr) << "the level's own file is saved over at once";
    EXPECT_EQ(Messages().size(), 2u);
    // Opened from elsewhere and named like that level: its file is another level's.
    editor.path = "Level\\new.flevel";
    editor.modified = true;
    Press(kF9);
    auto* question = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->Text(), "File exists!  Do you want to overwrite?");
    EXPECT_EQ(Messages().size(), 2u);
    question->Press(0);
    EXPECT_EQ(Messages().size(), 3u) << "yes saved with overwrite";
    EXPECT_FALSE(editor.modified);
}

TEST_F(EditorHud, TestPlayAndSavingWithoutATitleShowTheLevelSettings)
{
    editor.SetFieldText("LevelTitle", "");
    Press(kF2); // already open: it stays in view all the same
    StartTestPlay();
    EXPECT_TRUE(Shown("Level-Settings"));
    ASSERT_FALSE(EditorTestMessages().empty());
    EXPECT_EQ(EditorTestMessages().back().text, "You must first enter a level title.");
    EXPECT_FALSE(EditorTestPlayRunning());

    Press(kF2);
    MakeSavableLevel();
    editor.SetFieldText("LevelTitle", "");
    Press(kF9);
    EXPECT_TRUE(Shown("Level-Settings"));
    EXPECT_EQ(EditorTestMessages().back().text, "You must enter a level title on the Level Settings screen.");
}

TEST_F(EditorHud, ExitAsksAboutUnsavedChangesAndLeavesWithTouchscreenBack)
{
    ConsoleParam* touchscreen = ConsoleParam::Find("touchscreen");
    ASSERT_NE(touchscreen, nullptr);
    const int before = touchscreen->GetInt();
    touchscreen->SetInt(0);
    editor.rememberedTouchscreen = 1;
    editor.modified = true;
    Press(kF12);
    auto* question = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->Text(), "Would you like to save your changes first?");
    EXPECT_TRUE(editor.IsOpen());
    question->Press(1); // "No"
    EXPECT_FALSE(editor.IsOpen());
    EXPECT_EQ(touchscreen->GetInt(), 1);
    EXPECT_NE(FindOpenWindow("premap_menu"), nullptr);
    touchscreen->SetInt(before);
}

TEST_F(EditorHud, AFlimbAddedFromTheGroupSettingsClosesTheToolBarsWindows)
{
    Press(kF1);
    ASSERT_TRUE(Open("Help"));
    MapObject* flimb = AddFlimb(editor);
    ASSERT_NE(flimb, nullptr);
    EXPECT_FALSE(Open("Help"));
    EXPECT_EQ(editor.selection, std::vector<MapObject*>{flimb});
}

// On the software device, where images load.
class EditorHudDrawing : public EditorWindowsFixture {};

TEST_F(EditorHudDrawing, ATrapsPreviewIconIsHeldWhileItsKindStaysSelected)
{
    editor.Open();
    auto* hud = new LevelEditorHUD(editor);
    editor.AddChild(hud);
    auto placed = std::make_unique<MapTrap>(Trap::Create(21));
    placed->SetPosition(900, 400);
    MapObject* trap = editor.AddObject(std::move(placed));
    editor.ToggleSelection(trap, true);
    AnimSurface* icon = Trap::LoadIcon(21);
    ASSERT_NE(icon, nullptr);
    const int references = ImageCache::ReferenceCount(icon);
    for (int frame = 0; frame < 3; ++frame) {
        hud->Draw();
        EXPECT_EQ(hud->previewIcon, icon) << "one icon kept, not one taken a frame";
        EXPECT_EQ(ImageCache::ReferenceCount(icon), references + 1) << frame;
    }
    EXPECT_EQ(hud->previewsDrawn, 3u);
    // Another kind selected: the first icon is given back.
    auto other = std::make_unique<MapTrap>(Trap::Create(22));
    other->SetPosition(700, 400);
    MapObject* second = editor.AddObject(std::move(other));
    editor.selection.clear();
    editor.ToggleSelection(second, true);
    hud->Draw();
    EXPECT_EQ(ImageCache::ReferenceCount(icon), references);
    EXPECT_EQ(hud->previewIconKind, 22);
    editor.selection.clear();
    hud->Draw();
    EXPECT_EQ(hud->previewsDrawn, 4u) << "no preview without a selection";
    EXPECT_EQ(hud->previewIcon, nullptr) << "nothing kept without a selection";
    editor.ToggleSelection(trap, true);
    hud->Draw();
    ASSERT_EQ(hud->previewIcon, icon);
    EXPECT_EQ(ImageCache::ReferenceCount(icon), references + 1);
    editor.RemoveChild(hud, true);
    EXPECT_EQ(ImageCache::ReferenceCount(icon), references) << "the HUD gives its icon back when it goes";
    ImageCache::ReleaseImage(icon);
}

// "Show Planet" through the simulation's hook: the globe of the chosen body, turned to the
// place, covers the editor's view in a 1000 x 1000 panel while the HUD hides; a second
// press takes it down and brings the HUD back. A closed editor has no view to show it in.
TEST_F(EditorHud, ThePlanetPreviewCoversTheViewAndASecondPressTakesItDown)
{
    const auto kept = CurrentGameHooks().togglePlanetReference;
    InstallEditorPlanetReference();
    LogCapture log;
    ASSERT_TRUE(TogglePlanetReference(PlanetPlace{1, 30, -20, 800}));
    PrimContainer* preview = FindEditorPlanetReference();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->parent, editor.view);
    EXPECT_EQ(preview->GetSizeVirtual().x, 1000.0f);
    EXPECT_EQ(preview->GetSizeVirtual().y, 1000.0f);
    FlimbsPlanetScene* globe = nullptr;
    for (Primitive* child : preview->Children())
        if (!globe)
            globe = dynamic_cast<FlimbsPlanetScene*>(child);
    ASSERT_NE(globe, nullptr);
    EXPECT_EQ(globe->currentBody, 1);
    EXPECT_TRUE(globe->Markers().empty()) << "no campaign markers, only the place's own";
    EXPECT_FALSE(Shown(LevelEditorHUD::kName));
    EXPECT_NE(log.Text().find("Planet preview: planet 1, longitude 30, latitude -20, elevation 800\n"), std::string::npos);
    editor.Update();
    editor.Draw();

    ASSERT_TRUE(TogglePlanetReference(PlanetPlace{}));
    EXPECT_EQ(FindEditorPlanetReference(), nullptr);
    EXPECT_TRUE(Shown(LevelEditorHUD::kName));

    MapEditor closed;
    SetCurrentEditor(&closed);
    EXPECT_FALSE(TogglePlanetReference(PlanetPlace{}));
    EXPECT_NE(log.Text().find("Cannot show the planet preview: no level editor view\n"), std::string::npos);
    SetCurrentEditor(&editor);
    CurrentGameHooks().togglePlanetReference = kept;
}

} // namespace

namespace {

// The drawn layout that walks read calls the editor's windows uncovered where a press
// reaches them: the palette over the HUD (the HUD spans the screen but takes presses only
// on its own controls, after the windows over the view).
TEST_F(EditorHud, TheLayoutCallsThePaletteOverTheHudUncovered)
{
    OpenWindow(&editor, false);
    ShowAddTrapWindow();
    ASSERT_TRUE(Open("Add Contraption"));
    bool seenPalette = false;
    for (const DrawnControl& control : CollectDrawnControls()) {
        if (control.name == "add_contraption_close") {
            seenPalette = true;
            EXPECT_TRUE(control.uncovered) << control.name;
        }
    }
    EXPECT_TRUE(seenPalette);
    CloseWindow(&editor);
}

} // namespace

namespace {

// However many notices the editor has written, the message list stays above the status line
// and shows the newest one.
TEST_F(EditorHudDrawing, TheMessageListScrollsAboveTheStatusLine)
{
    editor.Open();
    auto* hud = new LevelEditorHUD(editor);
    editor.AddChild(hud);
    editor.messages.Clear(false);
    auto* list = dynamic_cast<ChatHistoryView*>(hud->FindChild("LEVEL_EDITOR_MESSAGES"));
    ASSERT_NE(list, nullptr);
    for (int i = 1; i <= 12; ++i) {
        editor.messages.Add(StringPrintf("Notice %d", i), -1);
        for (int frame = 0; frame < 2; ++frame) {
            hud->Update();
            hud->UpdateAbsolutePosition();
        }
        SCOPED_TRACE(i);
        for (const SimpleLabel* label : {hud->posLabel, hud->cursorLabel, hud->objectsLabel}) {
            ASSERT_GT(label->rect.bottom, label->rect.top);
            EXPECT_LE(list->rect.bottom, label->rect.top + 0.5f);
        }
        const int shown = int(std::lround((list->rect.bottom - list->rect.top) / list->RowHeight()));
        EXPECT_GE(shown, 2);
        if (i > shown) {
            ASSERT_NE(list->ScrollBar(), nullptr);
            EXPECT_EQ(list->ScrollBar()->DistanceFromEnd(), 0);
            // The bar stands beside the rows' texts, not over their ends.
            list->Draw();
            hud->Update();
            hud->UpdateAbsolutePosition();
            EXPECT_GE(list->ScrollBar()->rect.left + 0.5f, list->rect.left + Primitive::ToPixelsX(list->RowsWidth()));
        }
    }
}

// The selection's preview stands wholly inside the screen, on the lower panel between its top
// and the status line, clear of the tool bar and the collapse box, at each screen size.
TEST_F(EditorHudDrawing, TheSelectionsPreviewStandsInsideTheLowerPanelAboveTheStatusLine)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1024, 768}, Size{1235, 695}, Size{1280, 720}, Size{1920, 1080}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        StartScreen(size.width, size.height);
        editor.Open();
        auto* hud = new LevelEditorHUD(editor);
        editor.AddChild(hud);
        hud->UpdateAbsolutePosition();
        const FloatRect a = hud->PreviewArea();
        const float panelTop = float(size.height) - 120.0f * GetUiScale();
        EXPECT_GT(a.right - a.left, 0.5f * 120.0f * GetUiScale()) << "large enough to see";
        EXPECT_GE(a.left, 0.0f);
        EXPECT_LE(a.right, float(size.width));
        EXPECT_GE(a.top, panelTop);
        for (const Primitive* label : {(const Primitive*)hud->posLabel, (const Primitive*)hud->objectsLabel}) {
            ASSERT_GT(label->rect.bottom, label->rect.top);
            EXPECT_LE(a.bottom, label->rect.top) << "over the status line";
        }
        Primitive* box = hud->FindChild("collapse_lower_panel");
        Primitive* bar = hud->FindChild("LEVEL_EDITOR_TOOLBAR");
        ASSERT_NE(box, nullptr);
        ASSERT_NE(bar, nullptr);
        for (const Primitive* other : {box, bar}) {
            const FloatRect b = other->rect;
            EXPECT_FALSE(a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top)
                << (other == box ? "the collapse box" : "the tool bar");
        }
        // As drawn: what a selected Exit adds to the picture (the status line's texts aside)
        // lies in that square.
        const auto picture = [&] {
            for (int frame = 0; frame < 2; ++frame)
                DrawFrame([&] { hud->Draw(); });
            std::vector<uint32_t> pixels(size_t(size.width) * size_t(size.height));
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    pixels[size_t(y) * size_t(size.width) + size_t(x)] = Pixel(x, y);
            return pixels;
        };
        const std::vector<uint32_t> bare = picture();
        auto placed = std::make_unique<MapTrap>(Trap::Create(22));
        placed->SetPosition(10, 10);
        MapObject* exit = editor.AddObject(std::move(placed));
        editor.selection = {exit};
        const std::vector<uint32_t> shown = picture();
        const int statusTop = int(hud->posLabel->rect.top), statusBottom = int(hud->posLabel->rect.bottom) + 1;
        int left = size.width, top = size.height, right = -1, bottom = -1;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                if ((y < statusTop || y > statusBottom) &&
                    bare[size_t(y) * size_t(size.width) + size_t(x)] != shown[size_t(y) * size_t(size.width) + size_t(x)]) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << "the preview is drawn";
        EXPECT_GE(left, int(a.left) - 1);
        EXPECT_LE(right, int(a.right) + 1);
        EXPECT_GE(top, int(a.top) - 1);
        EXPECT_LE(bottom, int(a.bottom) + 1);
        editor.selection.clear();
        editor.ClearObjects();
        editor.RemoveChild(hud, true);
    }
}

// The status line's fields stand side by side by their drawn widths: a long size or bounds
// text pushes the next field on instead of running under it, and every field shows whole.
TEST_F(EditorHudDrawing, TheStatusLinesFieldsNeverRunIntoEachOther)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1024, 768}, Size{1235, 695}, Size{1280, 720}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        StartScreen(size.width, size.height);
        editor.Open();
        auto* hud = new LevelEditorHUD(editor);
        editor.AddChild(hud);
        auto wide = std::make_unique<MapPrimitive>("Graphics\\Terrain\\ground.png");
        wide->SetPosition(-10234, 11234);
        wide->SetScale(40.0f, 40.0f);
        MapObject* piece = editor.AddObject(std::move(wide));
        auto trap = std::make_unique<MapTrap>(Trap::Create(34));
        trap->SetPosition(-10234, 11234);
        MapObject* background = editor.AddObject(std::move(trap));
        editor.selection = {background, piece};
        msManager.SetCursorPosition(size.width - 1, size.height - 1);
        hud->Update();
        hud->UpdateAbsolutePosition();
        const std::vector<SimpleLabel*> fields = {hud->posLabel,    hud->sizeLabel,   hud->boundsLabel,
                                                  hud->objectLabel, hud->cursorLabel, hud->objectsLabel};
        ASSERT_GE(hud->sizeLabel->GetText().size(), 17u) << hud->sizeLabel->GetText();
        for (size_t i = 0; i < fields.size(); ++i) {
            float need = 0.0f;
            fields[i]->GetSize(&need, nullptr);
            const float needPixels = Primitive::ToPixelsX(need);
            EXPECT_GE(fields[i]->rect.right - fields[i]->rect.left + 0.5f, needPixels) << fields[i]->GetText();
            EXPECT_LE(fields[i]->rect.right, float(size.width)) << fields[i]->GetText();
            if (i > 0 && !fields[i - 1]->GetText().empty())
                EXPECT_GE(fields[i]->rect.left, fields[i - 1]->rect.left + Primitive::ToPixelsX([&] {
                                                    float w = 0.0f;
                                                    fields[i - 1]->GetSize(&w, nullptr);
                                                    return w;
                                                }()))
                    << "\"" << fields[i - 1]->GetText() << "\" runs into \"" << fields[i]->GetText() << "\"";
        }
        editor.selection.clear();
        editor.RemoveChild(hud, true);
        editor.ClearObjects();
    }
}

// A contraption's panel opened from the lower right, where the pointer may be, keeps clear
// of the lower panel's collapse box: the box never shows inside the panel's edge.
TEST_F(EditorHudDrawing, APanelOpenedAtTheLowerRightLeavesTheCollapseBoxBesideIt)
{
    editor.Open();
    auto* hud = new LevelEditorHUD(editor);
    editor.AddChild(hud);
    hud->UpdateAbsolutePosition();
    Primitive* box = hud->FindChild("collapse_lower_panel");
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->rect.right, box->rect.left);
    auto placed = std::make_unique<MapTrap>(Trap::Create(22));
    placed->SetPosition(900, 400);
    MapObject* exit = editor.AddObject(std::move(placed));
    editor.ToggleSelection(exit, true);
    const int keptX = msManager.X(), keptY = msManager.Y();
    for (const int y : {300, 560, 640, 719}) {
        msManager.SetCursorPosition(1279, y);
        TheEditorScreen().OpenSelectionPanel(editor);
        Primitive* panel = editor.propsPanel;
        ASSERT_NE(panel, nullptr) << y;
        panel->UpdateAbsolutePosition();
        const FloatRect a = panel->rect, b = box->rect;
        const bool overlap = a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
        EXPECT_FALSE(overlap) << "pointer at y " << y << ": panel " << a.left << ".." << a.right << " x " << a.top
                              << ".." << a.bottom << ", box " << b.left << ".." << b.right << " x " << b.top << ".."
                              << b.bottom;
        EXPECT_GE(a.left, 0.0f);
        editor.CloseObjectPanel(true);
    }
    msManager.SetCursorPosition(keptX, keptY);
}

} // namespace
