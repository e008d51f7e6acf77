// The in-game menu (its entries by role and session, sliding in and out, its actions), the
// level-change window and the HUD's button actions (placing over the HUD, restart, the
// prompts, camera, zoom, view options, the minimap).
#include "../hud/HudFixture.h"

#include "../support/FakeMatch.h"
#include "../support/ScopedConsoleInt.h"

#include "frontend/options/OptionsMenu.h"
#include "gui/Animators.h"
#include "gui/CheckBox.h"
#include "game/GameController.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/Label.h"
#include "gui/WindowList.h"
#include "gui/TextButtons.h"
#include "hud/HudActions.h"
#include "hud/InGameMenu.h"
#include "hud/LevelChangeWindow.h"
#include "media/KBManager.h"
#include "modes/ModeServices.h"
#include "session/GameServer.h"

#include <numbers>

namespace {

using Labels = std::vector<std::string>;

// Keeps the entries in the order the menu gives them, so the comparisons below check the order as
// well as the filtering.
Labels LabelsOf(const InGameMenuContext& context)
{
    Labels labels;
    for (const InGameMenuEntry& entry : InGameMenuEntries(context))
        labels.push_back(entry.label);
    return labels;
}

// Each row gives one set of flags and the exact list expected. A multiplayer client loses Restart
// and New Level, and an admin gets them back along with Players. An editor test adds Test Mode
// after Options and drops New Level. Show Solution and Load Checkpoint appear in neither
// multiplayer row, though the client and admin rows set their flags.
TEST(InGameMenuEntries, FilteredByRoleSessionEditorSolutionAndCheckpoints)
{
    struct Case {
        const char* what;
        InGameMenuContext context;
        Labels labels;
    };
    // Going by the rows, the six flags are, in order: multiplayer, admin, editor test, solution
    // present, checkpoint present, and a mode that gives single-player aid. Load Checkpoint needs
    // both of the last two: {.., true, false} and {.., false, true} each leave it out.
    const Case cases[] = {
        {"single player", {}, {"Restart", "New Level", "Options", "Save", "Exit"}},
        {"single player with a solution and a checkpoint",
         {false, false, false, true, true, true},
         {"Show Solution", "Load Checkpoint", "Restart", "New Level", "Options", "Save", "Exit"}},
        {"a checkpoint where the mode gives no single-player aid",
         {false, false, false, false, true, false},
         {"Restart", "New Level", "Options", "Save", "Exit"}},
        {"no checkpoint", {false, false, false, false, false, true}, {"Restart", "New Level", "Options", "Save", "Exit"}},
        {"multiplayer client", {true, false, false, true, true, true}, {"Options", "Save", "Exit"}},
        {"multiplayer client in an editor test", {true, false, true, false, false, false},
         {"Options", "Test Mode", "Save", "Exit"}},
        {"multiplayer admin", {true, true, false, true, true, true},
         {"Restart", "New Level", "Options", "Players", "Save", "Exit"}},
        {"editor test", {false, false, true, false, false, true}, {"Restart", "Options", "Test Mode", "Save", "Exit"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelsOf(c.context), c.labels) << c.what;
}

// Runs the menu and HUD actions on an open scene with a fake match world and recorded effects.
// What an action does is read back from the recorded calls of the game, the session and the view.
class MenuActionsTest : public HudFixture {
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        // The world and effects are members of this fixture and are registered by address before
        // the scene opens.
        SetMatchWorld(&world);
        SetMatchEffects(&effects);
        OpenScene();
        game.levelFile = "kpt_cliffs.flevel";
    }
    void TearDown() override
    {
        HudFixture::TearDown();
        // Some tests create a game mode, so it is cleared here to keep it out of the next test.
        // The world and effects are still registered at this point and are unregistered only
        // afterwards, before the members they point to are destroyed.
        ClearCurrentGameMode();
        SetMatchWorld(nullptr);
        SetMatchEffects(nullptr);
    }
    // Null until the menu has been opened, since it is looked up by name in the upper layer. It is
    // also found while it is hidden.
    InGameMenu* Menu() const { return dynamic_cast<InGameMenu*>(scene->UpperLayer()->FindChild(InGameMenu::kName)); }
    // An entry's child name is its label. The result is null when the menu does not offer that
    // entry, as the context filter decides.
    static Button* Entry(InGameMenu* menu, const std::string& label)
    {
        return dynamic_cast<Button*>(menu->FindChild(label));
    }
    // A named prompt stand-in of the game modes.
    static std::unique_ptr<PrimContainer> Prompt(const char* name)
    {
        auto prompt = std::make_unique<PrimContainer>();
        prompt->SetName(name);
        prompt->SetSize(300.0f, 200.0f);
        return prompt;
    }

    FakeMatchWorld world;
    RecordingMatchEffects effects;
};

TEST_F(MenuActionsTest, TheMenuSlidesInOnceAndOutOnEscapeOrAClickOutside)
{
    OpenInGameMenu(nullptr);
    InGameMenu* menu = Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_LT(menu->GetPositionVirtual().y, 0.0f) << "it starts above the top edge";
    Frames(20, 16);
    EXPECT_NEAR(menu->GetPositionVirtual().y, 52.0f, 0.01f);
    EXPECT_NEAR(menu->GetScreenRect().right, InGameMenu::RightEdge(), 0.5f);
    // Opening a menu that is already shown must not add another. The loop counts by type rather
    // than by name, so a second menu under a different name would be counted too.
    OpenInGameMenu(nullptr);
    int menus = 0;
    for (Primitive* child : scene->UpperLayer()->Children())
        menus += dynamic_cast<InGameMenu*>(child) ? 1 : 0;
    EXPECT_EQ(menus, 1);

    // The key goes straight to the menu instead of through the GUI's key routing, so the keyboard
    // focus plays no part here.
    menu->OnKey(1, 1, false, kbManager);
    Frames(20, 16);
    EXPECT_FALSE(menu->visible) << "slid out and hidden";
    EXPECT_LT(menu->GetPositionVirtual().y, 0.0f);

    // Sliding out only hides the menu. The same object is shown again, which is why the pointer
    // taken at the start is still good for the checks below.
    OpenInGameMenu(nullptr);
    Frames(20, 16);
    EXPECT_TRUE(menu->visible);
    // The click does two things: it starts the slide out, and by returning null it leaves the
    // click for whatever lies under it.
    EXPECT_EQ(menu->OnLeftButton(10, 700, kPhaseDown), nullptr) << "a click outside is not taken";
    Frames(20, 16);
    EXPECT_FALSE(menu->visible);
}

TEST_F(MenuActionsTest, SaveRefusesInTheQuantumLoopAndExitLeaves)
{
    OpenInGameMenu(nullptr);
    InGameMenu* menu = Menu();
    ASSERT_NE(menu, nullptr);
    // The mode is read when Save is clicked, not when the menu opens, so one open menu can show
    // both the refusal and the save. The refusal is checked first because the recorded calls
    // accumulate: after the second click "save-recording" would be found either way.
    game.modeIndex = 5;
    Entry(menu, "Save")->Click();
    EXPECT_TRUE(game.Called(
        "message Warning|Cannot save during a Quantum Loop puzzle.  Solution will be auto-saved after end of puzzle."));
    EXPECT_FALSE(game.Called("save-recording"));
    game.modeIndex = 0;
    Entry(menu, "Save")->Click();
    EXPECT_TRUE(game.Called("save-recording"));
    EXPECT_TRUE(game.Called("notice Game has been saved"));
    Entry(menu, "Exit")->Click();
    EXPECT_EQ(session.requests.back(), "leave") << "an explicit leave, not an empty status";
    // The session only records requests, so the menu's entries can still be clicked after the
    // leave. The level name in the request is the one set in SetUp.
    Entry(menu, "Restart")->Click();
    EXPECT_EQ(session.requests.back(), "gamedata kpt_cliffs.flevel");
    // In single player New Level goes to the planet. A multiplayer admin gets the level-change
    // window instead, as the last test shows.
    Entry(menu, "New Level")->Click();
    EXPECT_TRUE(game.Called("planet"));
}

// Exit leaves a multiplayer match as its end screen's Quit does: a host with players to drop
// asks first ("No" stays); a host alone and a single-player level (its own host) leave at once.
TEST_F(MenuActionsTest, ExitAsksBeforeAHostDropsItsPlayers)
{
    GameServer server(false, 0, [] { return 1000u; });
    // The current server is a plain pointer to a local object, so it has to be reset before this
    // test returns.
    SetCurrentServer(&server);
    const auto addPlayer = [](uint8_t id) {
        auto player = std::make_unique<PlayerRecord>();
        player->id = id;
        player->group = player->team = id;
        Controller().players.push_back(std::move(player));
    };
    // Takes the first message box that is still active, so a box that has been answered but is
    // still listed is not mistaken for a new question.
    const auto frontBox = [] {
        for (Primitive* window : OpenWindows())
            if (auto* box = dynamic_cast<FlimbsMessageBox*>(window); box && box->active)
                return box;
        // The cast gives both returns the same type. A bare nullptr would make the lambda's return
        // type ambiguous and fail to compile.
        return static_cast<FlimbsMessageBox*>(nullptr);
    };
    // The question needs both a multiplayer match and more than one player. The single-player row
    // has two players to show that the count alone does not bring it up.
    const struct {
        const char* what;
        bool multiplayer;
        int players;
        bool asks;
    } cases[] = {
        {"single player", false, 2, false},
        {"host alone", true, 1, false},
        {"host with a joiner", true, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The players and the requests outlive a pass of the loop, so each case starts from empty
        // lists.
        Controller().players.clear();
        for (int id = 0; id < c.players; ++id)
            addPlayer(static_cast<uint8_t>(id));
        game.multiplayer = c.multiplayer;
        session.requests.clear();
        OpenInGameMenu(nullptr);
        ASSERT_NE(Menu(), nullptr);
        Entry(Menu(), "Exit")->Click();
        FlimbsMessageBox* question = frontBox();
        ASSERT_EQ(question != nullptr, c.asks);
        if (!question) {
            EXPECT_EQ(session.requests, std::vector<std::string>{"leave"});
            continue;
        }
        EXPECT_EQ(question->Text(), "Are you sure you want to drop all clients and exit multiplayer?");
        EXPECT_TRUE(session.requests.empty()) << "nobody is dropped before the answer";
        // Button 1 is No and button 0 is Yes. After No the menu must still accept Exit, which
        // brings up a new question.
        question->Press(1);
        EXPECT_TRUE(session.requests.empty()) << "No stays";
        Entry(Menu(), "Exit")->Click();
        ASSERT_NE(frontBox(), nullptr);
        frontBox()->Press(0);
        EXPECT_EQ(session.requests, std::vector<std::string>{"leave"});
    }
    Controller().players.clear();
    SetCurrentServer(nullptr);
}

TEST_F(MenuActionsTest, LoadCheckpointActsBySavedCount)
{
    // The mode has to exist before the menu opens: Load Checkpoint is offered only in a mode with
    // single-player aid, and the entries are chosen on opening.
    CreateCurrentGameMode(0);
    game.checkpoints = {"kpt_cliffs1.flimbs"};
    OpenInGameMenu(nullptr);
    InGameMenu* menu = Menu();
    Button* load = Entry(menu, "Load Checkpoint");
    ASSERT_NE(load, nullptr) << "offered with a checkpoint in a single-player aid mode";
    load->Click();
    EXPECT_EQ(game.calls.back(), "checkpoint-file kpt_cliffs1.flimbs");
    // The button stays from the first opening while the list changes under it, so the count is
    // taken at each click: one checkpoint loads at once, none gives a notice, and two open the
    // prompt.
    game.checkpoints.clear();
    load->Click();
    EXPECT_EQ(game.calls.back(), "notice No checkpoints have been saved for this puzzle.");
    game.checkpoints = {"a", "b"};
    game.makeCheckpoint = [] { return Prompt("CheckpointPrompt"); };
    load->Click();
    // The last number tells the prompt's purpose: 0 here for loading, 1 when SetCheckpoint opens
    // it for saving.
    EXPECT_EQ(game.calls.back(), "checkpoint-prompt 1 0");
    EXPECT_NE(scene->UpperLayer()->FindChild("CheckpointPrompt"), nullptr);
}

TEST_F(MenuActionsTest, ThePromptsOpenOnceAndCheckpointsPause)
{
    // The prompt arrives with another name and is found below as "SuperNovaPrompt", so GoSuperNova
    // must name it itself. That name is also how an open prompt can be recognised.
    game.makeSuperNova = [] { return Prompt("anything"); };
    GoSuperNova(nullptr);
    GoSuperNova(nullptr);
    int prompts = 0;
    for (Primitive* child : scene->UpperLayer()->Children())
        prompts += child->name == "SuperNovaPrompt" ? 1 : 0;
    EXPECT_EQ(prompts, 1) << "a second press while the prompt is open does nothing";
    Primitive* prompt = scene->UpperLayer()->FindChild("SuperNovaPrompt");
    ASSERT_NE(prompt, nullptr);
    Frames(20, 16);
    EXPECT_NEAR(prompt->GetPositionVirtual().x, 500.0f, 0.01f);
    EXPECT_NEAR(prompt->GetPositionVirtual().y, HudGameViewCentreY(), 0.01f);

    game.sessionPaused = true;
    // The first prompt is closed and a frame is run, so that a prompt found after the next press
    // could only be a new one.
    prompt->Deactivate();
    Frames(1);
    GoSuperNova(nullptr);
    EXPECT_EQ(scene->UpperLayer()->FindChild("SuperNovaPrompt"), nullptr) << "nothing while paused";

    SetCheckpoint(nullptr);
    EXPECT_TRUE(session.requests.empty()) << "no mode: no single-player aid";
    CreateCurrentGameMode(0);
    game.makeCheckpoint = [] { return Prompt("CheckpointPrompt"); };
    SetCheckpoint(nullptr);
    EXPECT_EQ(game.calls.back(), "checkpoint-prompt 1 1");
    // Comparing the whole list also proves that the earlier calls, the one without a mode
    // included, sent nothing to the session.
    EXPECT_EQ(session.requests, std::vector<std::string>{"hostvar 18 1"});
}

TEST_F(MenuActionsTest, PositionOverHudPicksTheLayerAndRestartSendsTheLevel)
{
    // The prompt is handed over to the chosen layer, and the returned pointer only refers to it.
    // False picks the lower layer, true the upper.
    PrimContainer* lower = PositionOverHud(Prompt("below"), false);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->parent, scene->LowerLayer()) << "under the HUD's pop-ups";
    EXPECT_EQ(lower->hAlign, kAlignHCentre);
    EXPECT_NEAR(lower->GetPositionVirtual().y, HudGameViewCentreY(), 0.01f);
    PrimContainer* upper = PositionOverHud(Prompt("above"), true);
    EXPECT_EQ(upper->parent, scene->UpperLayer());

    CreateCurrentGameMode(0);
    RestartLevel();
    EXPECT_EQ(session.requests, std::vector<std::string>{"gamedata kpt_cliffs.flevel"});
}

TEST_F(MenuActionsTest, TheGamesOptionsAreTheFrontEndsReducedOptionsOverTheHud)
{
    bool returned = false;
    // The qualified name calls HudGame's own ShowOptions even if the fixture's game overrides it,
    // so the real options window is opened.
    game.HudGame::ShowOptions([&] { returned = true; });
    auto* options = FindInUpper<OptionsMenu>();
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->FullMode());
    // This control is absent from the reduced options.
    EXPECT_EQ(options->Control("pros"), nullptr);
    options->Close();
    EXPECT_TRUE(returned) << "the way back refreshes the HUD";
    EXPECT_EQ(options->active, 0);
}

TEST_F(MenuActionsTest, CameraZoomAndViewOptionsReachTheGameView)
{
    constexpr float kPi = std::numbers::pi_v<float>;
    OrientCameraUp(nullptr);
    EXPECT_FLOAT_EQ(scene->View()->rotation, kPi / 2.0f);
    OrientCameraDown(nullptr);
    EXPECT_FLOAT_EQ(scene->View()->rotation, 3.0f * kPi / 2.0f);
    OrientCameraLeft(nullptr);
    EXPECT_FLOAT_EQ(scene->View()->rotation, 0.0f);
    OrientCameraRight(nullptr);
    EXPECT_FLOAT_EQ(scene->View()->rotation, kPi);
    ZoomIn(nullptr);
    ZoomOut(nullptr);
    ZoomNominal(nullptr);
    const FloatRect view = scene->View()->VisibleRect();
    // The nominal zoom scales the visible height by 1005/720 and cuts off the fraction: a height
    // of 720 gives 1005, and 1000 gives 1395.
    const int nominal = int((view.bottom - view.top) * 1005.0f / 720.0f);
    EXPECT_EQ(scene->View()->calls.back(), "zoom-to " + std::to_string(nominal) + " 500");
    // The three zoom calls are the last ones recorded, so the third from the end is ZoomIn's.
    EXPECT_EQ(scene->View()->calls[scene->View()->calls.size() - 3], "zoom-by -150 200");

    CheckBox box;
    // The handlers read the box's state and do not change it, so the test sets it by hand before
    // each call.
    box.checked = 1;
    ShowFlimbCountsToggled(&box);
    EXPECT_TRUE(scene->View()->showCounts);
    // Starting from 0 makes sure that the 1 read below comes from the toggle.
    ScopedConsoleInt follow("follow_selected", 0);
    AutoAlignToggled(&box);
    EXPECT_EQ(ConsoleParam::Find("follow_selected")->GetInt(), 1);
    FocusGameView(nullptr);
    EXPECT_EQ(GetKeyboardFocus(), scene->View());

    ShowOtherView(nullptr);
    EXPECT_FALSE(game.Called("other-view 1 0")) << "only in a Multiverse match";
    game.modeIndex = 4;
    ShowOtherView(nullptr);
    EXPECT_TRUE(game.Called("other-view 1 0"));
}

TEST_F(MenuActionsTest, TheMinimapFadesInAndOut)
{
    game.makeMinimap = [] { return Prompt("minimap"); };
    CheckBox box;
    box.checked = 1;
    MiniMapToggled(&box);
    // The minimap is a child of the scene itself, not of the upper layer, and gets the name
    // "MinimapWindow" whatever name it was made with.
    Primitive* minimap = scene->FindChild("MinimapWindow");
    ASSERT_NE(minimap, nullptr);
    Frames(10, 16);
    EXPECT_EQ(minimap->alpha, 255);
    box.checked = 0;
    MiniMapToggled(&box);
    Frames(10, 16);
    EXPECT_FALSE(minimap->visible);
    box.checked = 1;
    // Showing it again makes it visible at once, before any frame runs. Only the fade needs
    // frames.
    MiniMapToggled(&box);
    EXPECT_TRUE(minimap->visible);
    EXPECT_EQ(scene->FindChild("MinimapWindow"), minimap) << "made once";
}

// A chooser stand-in: a label whose text is the selected level.
class LabelChooser : public LevelChooserView {
public:
    LabelChooser() : label_(new Label(0, 0xFFFFFFFF, 0, "kpt_next.flevel")) { label_->SetSize(200.0f, 100.0f); }
    // The chooser owns its label. Panel only lends it, so whoever shows the panel must not delete
    // it.
    ~LabelChooser() override { delete label_; }
    Primitive* Panel() override { return label_; }
    std::string SelectedLevel() const override { return label_->GetText(); }
    Label* label_;
};

TEST_F(MenuActionsTest, TheLevelChangeWindowOffersTheCategoryAndStartsTheChosenLevel)
{
    // Both flags are needed to reach the chooser from New Level: without multiplayer the entry
    // goes to the planet, and a client who is not an admin is not offered it.
    game.multiplayer = true;
    game.admin = true;
    game.makeChooser = [] { return std::make_unique<LabelChooser>(); };
    ScopedConsoleInt quick("loadquick", 0);
    OpenInGameMenu(nullptr);
    Entry(Menu(), "New Level")->Click();
    // The category comes from the current level's name: "kpt_cliffs.flevel" gives "kpt".
    EXPECT_TRUE(game.Called("chooser kpt"));
    auto* window = dynamic_cast<LevelChangeWindow*>(scene->UpperLayer()->FindChild("LevelChangeWindow"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Title()->title, "Levels");
    window->LowQuality()->Toggle();
    EXPECT_EQ(ConsoleParam::Find("loadquick")->GetInt(), 1);
    window->StartButton()->Click();
    // The request names the level selected in the chooser, not the one being played.
    EXPECT_EQ(session.requests.back(), "gamedata kpt_next.flevel");
    window->BackButton()->Click();
    EXPECT_FALSE(window->active);
    // The folder is dropped and the name is cut at its first underscore, so the result is "dm" and
    // not "dm_one". A name without an underscore has no category.
    EXPECT_EQ(LevelChangeWindow::CategoryOf("Level\\dm_one_two.flevel"), "dm");
    EXPECT_EQ(LevelChangeWindow::CategoryOf("plain.flevel"), "");
}

} // namespace
