// The main and extras menus, the intro, the credits, the quit menu and movie mode.
#include "FrontEndFixture.h"

#include "app/ConsoleSettings.h"
#include "app/GameClock.h"
#include "app/Log.h"
#include "app/UserFolders.h"
#include "frontend/FrontEndServices.h"
#include "frontend/menus/Credits.h"
#include "frontend/menus/IntroWindow.h"
#include "gui/MessageBox.h"
#include "gui/FlimbsMessageBox.h"
#include "frontend/menus/MainMenu.h"
#include "frontend/menus/PromptForNewUser.h"
#include "frontend/menus/QuitMenu.h"
#include "gui/Animators.h"
#include "gui/FlimbsMenuBar.h"
#include "gui/FlimbsWindow.h"
#include "gui/ScreenVideo.h"
#include "gui/ToolTip.h"
#include "media/MSManager.h"

#include <cstdlib>

namespace {

using MenusTest = FrontEndFixture;

// Tests delete this file and look for it again after a step. Without the delete, a copy left by an
// earlier write would pass the check.
std::string ConfigFile()
{
    return GetUserPath("Cache\\Settings\\global_config.xml");
}

// The menu bar used as the title of a screen.
FlimbsMenuBar* TitleOf(Primitive* screen)
{
    // The cast is not checked, so the caller has to pass a non-null screen that is a container.
    // The tests assert the menu pointer before they call this.
    auto* container = dynamic_cast<Container<Primitive>*>(screen);
    for (Primitive* child : container->Children())
        if (auto* title = dynamic_cast<FlimbsMenuBar*>(child))
            return title;
    // Just the direct children are searched. A menu bar nested deeper also ends here with null,
    // the same answer as a screen without a title.
    return nullptr;
}

TEST_F(MenusTest, MainMenuTitleRowsAndFirstUpdate)
{
    MakeProfile("Ann", true);
    // Set to something other than the expected 0, so that the first pass shows that opening the
    // main menu puts it back.
    SetVariable("demigod", "1");
    for (const char* name : {"", "Ann"}) {
        SetVariable("username", name);
        // Deleted before the menu opens, so the two checks below can place the write: the file is
        // still missing after ShowMainMenu and present after one step. It is the first update that
        // writes it, not the opening.
        std::filesystem::remove(ConfigFile());
        // On the second pass the menu of the first is still open. Without this, Find could return
        // the old menu, whose first update is already done.
        CloseAllWindows();
        ShowMainMenu(false);
        auto* menu = dynamic_cast<MainMenu*>(Find(MainMenu::kName));
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(TitleOf(menu), nullptr);
        // The session's filter gives an empty name one of its own.
        EXPECT_EQ(TitleOf(menu)->GetText(), "Welcome " + Variable("username"));
        // The title check alone would also pass with an empty name, as both sides would read
        // "Welcome ". This makes sure a name was really filled in.
        EXPECT_NE(Variable("username"), "");
        EXPECT_EQ(Variable("demigod"), "0");
        EXPECT_FALSE(menu->FirstUpdateDone());
        EXPECT_FALSE(std::filesystem::exists(ConfigFile()));
        Step(16);
        EXPECT_TRUE(menu->FirstUpdateDone());
        EXPECT_NE(ReadText(ConfigFile()).find("<last-profile>Ann</last-profile>"), std::string::npos);
    }
    // Five rows, each an icon and a captioned plate with the row's tip.
    for (const char* caption : {"Pilgrimage", "Tournaments", "Extras", "Options", "Quit"})
        EXPECT_NE(Find(caption), nullptr) << caption;
    for (int i = 0; i < kMenuRowCount; ++i)
        EXPECT_NE(Find("icon_" + std::to_string(i)), nullptr);
}

TEST_F(MenusTest, ExtrasRowsBackAndTheCreditsRowWithoutATip)
{
    MakeProfile("Ann", true);
    ShowMainMenu(false);
    Step(16);
    Press("Extras");
    Step(16);
    Primitive* extras = Find("Extra Menu");
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(Find(MainMenu::kName), nullptr) << "the row closed the main menu";
    for (const char* caption : {"Level Editor", "Flimbs Player", "Package Creator", "Package Installer", "Credits"})
        EXPECT_NE(Find(caption), nullptr) << caption;
    // The Credits row has no tip on either of its buttons; the others have theirs.
    auto* block = dynamic_cast<FlimbsWindow2*>(Find("Credits")->parent);
    ASSERT_NE(block, nullptr);
    ToolTip* tips = nullptr;
    // There is no break, so the last tool tip among the children is kept. The rows are expected to
    // share one.
    for (Primitive* child : block->Children())
        if (auto* tip = dynamic_cast<ToolTip*>(child))
            tips = tip;
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->TipFor(Find("Credits")), "");
    // Icons are numbered from 0, so the fifth row, Credits, has icon_4. An empty string means that
    // no tip is set. The "Level Editor" check that follows shows that the tool tip holds texts at
    // all, or the two empty answers would prove nothing.
    EXPECT_EQ(tips->TipFor(Find("icon_4")), "");
    EXPECT_EQ(tips->TipFor(Find("Level Editor")), "Create new maps or edit existing ones");

    // "Level Editor" opens the editor's start menu, whose "Back" leads to the main menu.
    Press("Level Editor");
    Step(16);
    EXPECT_EQ(Find("Extra Menu"), nullptr);
    ASSERT_NE(Find("premap_menu"), nullptr);
    // The extras menu names its button back_button too. The check above that the extras are gone
    // is what makes this press reach the editor's start menu.
    Press("back_button");
    Step(16);
    EXPECT_EQ(Find("premap_menu"), nullptr);
    EXPECT_NE(Find(MainMenu::kName), nullptr);

    // The way back from the editor's start menu led to the main menu, so the extras have to be
    // opened again before their own "Back" can be tried.
    Press("Extras");
    Step(16);
    Press("back_button");
    Step(16);
    EXPECT_EQ(Find("Extra Menu"), nullptr);
    EXPECT_NE(Find(MainMenu::kName), nullptr) << "Back returns to the main menu";
}

// The package creator is taller than the room under the logo: it opens higher up, whole
// from its title to its last row of buttons.
TEST_F(MenusTest, PackageCreatorOpensWithItsFootOnTheScreen)
{
    MakeProfile("Ann", true);
    ShowMainMenu(false);
    Step(16);
    Press("Extras");
    Step(16);
    Press("Package Creator");
    // One long step of 2 s, so that the place is measured well after the opening and not on the
    // window's first frame.
    Step(2000);
    Primitive* creator = Find("package_creator");
    ASSERT_NE(creator, nullptr);
    // Position and size are in virtual units, where the screen is 1000 high at any resolution. A
    // window 900 high, for example, has to start between 0 and 100; the extra 0.01 allows for
    // rounding in the sum.
    const FloatPoint at = creator->GetPositionVirtual();
    const FloatPoint size = creator->GetSizeVirtual();
    EXPECT_GE(at.y, 0.0f);
    EXPECT_LE(at.y + size.y, 1000.0f + 0.01f);
    EXPECT_NE(Find("createPackage"), nullptr);
}

TEST_F(MenusTest, CreditsFromTheExtrasGiveTheExtrasBackWhenClosed)
{
    MakeProfile("Ann", true);
    ShowMainMenu(false);
    Step(16);
    Press("Extras");
    Step(16);
    Press("Credits");
    // Looked up without a step in between: the press itself opens the credits and disables the
    // extras. The extras stay open, so this pointer can still be used after the credits have
    // closed.
    Primitive* extras = Find("Extra Menu");
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(extras->enabled, 0) << "the extras ignore input under the credits";
    auto* credits = dynamic_cast<CreditsWindow*>(Find("CreditsWindow"));
    ASSERT_NE(credits, nullptr);
    PressKey(57);
    Step(16);
    EXPECT_EQ(Find("CreditsWindow"), nullptr);
    EXPECT_EQ(extras->enabled, 1);
    // These credits must not end the program when they close, unlike the ones that the quit menu
    // opens in the tests further down.
    EXPECT_FALSE(platform::QuitRequested());
}

TEST_F(MenusTest, CreditsStartBelowTheViewScrollAndStopNearTheirEndAtEveryHeight)
{
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 600}, std::pair{1024, 1024}}) {
        // The screen of the previous pass has to be shut down before one of another size is
        // started. The windows of that pass were closed at the end of the loop body.
        DXManager::Shutdown();
        StartScreen(width, height);
        auto* credits = ShowCredits();
        OpenWindow(credits, true);
        CreditsScroller* scroller = credits->Scroller();
        // The height of the view in pixels. A scroll offset of minus this height puts the top of
        // the list exactly at the lower edge of the view, so a start near that value is out of
        // sight.
        const float viewHeight = scroller->rect.bottom - scroller->rect.top;
        EXPECT_LT(scroller->scrollY, -viewHeight + float(height) * 0.02f) << "the list starts below the view";
        float last = scroller->scrollY;
        Step(1000);
        EXPECT_NEAR(scroller->scrollY - last, float(height) * 0.035f, 0.5f) << "3.5 % of the height a second";
        // 400 steps of 100 ms are 40 s. With the second above, that is time for 143.5 % of the
        // screen height, which has to be enough to bring the list to its stop.
        Steps(400, 100);
        EXPECT_FLOAT_EQ(scroller->scrollY, credits->StopOffset()) << width << "x" << height;
        // Stopped with the end of the list in the upper quarter of the view, in pixels.
        EXPECT_NEAR(scroller->contentHeight - scroller->scrollY, viewHeight * 0.25f, 1.0f);
        // One step more after the stop: the offset must be held there and not creep on with the
        // clock.
        Step(100);
        EXPECT_FLOAT_EQ(scroller->scrollY, credits->StopOffset()) << "it stays";
        CloseAllWindows();
    }
}

TEST_F(MenusTest, QuitMenuHasTwoButtonsFromTheMenuThreeInAGame)
{
    MakeProfile("Ann", true);
    ShowMainMenu(false);
    Step(16);
    Press("Quit");
    auto* quit = dynamic_cast<QuitGameMenu*>(Find(QuitGameMenu::kName));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->ButtonCount(), 2);
    EXPECT_EQ(Find("quit_to_main_menu"), nullptr);
    EXPECT_NE(quit->parent, nullptr) << "in the backdrop";
    // "No Way!" (any key) goes back to the main menu.
    PressKey(57);
    Step(16);
    EXPECT_EQ(Find(QuitGameMenu::kName), nullptr);
    EXPECT_NE(Find(MainMenu::kName), nullptr);

    // The key action: three buttons over whatever is shown, once.
    ShowQuitMenuInGame();
    // The second call must not add a second menu. The press outside further down closes one menu,
    // and Find then has to return nothing.
    ShowQuitMenuInGame();
    quit = dynamic_cast<QuitGameMenu*>(Find(QuitGameMenu::kName));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->ButtonCount(), 3);
    // The front of the list is the topmost window. Opened by the key action, the menu is a window
    // of its own, while from the main menu it was a child of the backdrop.
    EXPECT_EQ(OpenWindows().front(), quit);
    // A press outside closes it and the menus stay as they were.
    RouteLeftButton(kPhaseDown, now_, 5, 5);
    RouteLeftButton(kPhaseUp, now_, 5, 5);
    Step(16);
    EXPECT_EQ(Find(QuitGameMenu::kName), nullptr);
    EXPECT_NE(Find(MainMenu::kName), nullptr);
}

TEST_F(MenusTest, QuittingWritesTheConfigurationBeforeTheCreditsWhoseCloseEndsTheProgram)
{
    MakeProfile("Ann", true);
    // A bare container with the name FLIMBS_HUD plays the part of a running game. The test does
    // not delete it; closing the windows takes care of it, so later checks go by name and not by
    // this pointer.
    auto* game = new PrimContainer;
    game->SetName("FLIMBS_HUD");
    OpenWindow(game, true);
    ShowQuitMenuInGame();
    // Deleted after the quit menu is up, so that the file found below can only come from the press
    // on quit_game.
    std::filesystem::remove(ConfigFile());
    Press("quit_game");
    // No step lies between the press and this check, so the write has to happen inside the
    // button's own handler.
    EXPECT_TRUE(std::filesystem::exists(ConfigFile())) << "written before the credits show";
    Primitive* credits = Find("CreditsWindow");
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(Find("FLIMBS_HUD"), nullptr) << "the backdrop with the credits is the only window";
    Step(16);
    EXPECT_EQ(OpenWindows().size(), 1u);
    EXPECT_FALSE(platform::QuitRequested());
    PressKey(57);
    // Checked right after the key and without a step: the request to quit is made as the credits
    // close.
    EXPECT_TRUE(platform::QuitRequested()) << "closing the credits ends the program";
}

// From the main menu: the credits come up over a bare backdrop (no menu under them) and,
// once the list has stood at its end for a moment, the program ends without a key.
TEST_F(MenusTest, QuitFromTheMainMenuShowsOnlyTheCreditsAndEndsByItself)
{
    MakeProfile("Ann", true);
    ShowMainMenu(false);
    Step(16);
    Press("Quit");
    Step(16);
    Press("quit_game");
    Step(16);
    auto* credits = dynamic_cast<CreditsWindow*>(Find("CreditsWindow"));
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(Find(MainMenu::kName), nullptr) << "the main menu does not show under the credits";
    EXPECT_EQ(Find(QuitGameMenu::kName), nullptr);
    EXPECT_EQ(OpenWindows().size(), 1u);
    int waited = 0;
    // The limit of 600 steps of 100 ms is one minute. The assertion after the loop tells a list
    // that arrived from one that ran out of time.
    while (credits->Scroller()->scrollY < credits->StopOffset() && waited < 600) {
        Step(100);
        ++waited;
    }
    ASSERT_LT(waited, 600) << "the list reaches its end";
    EXPECT_FALSE(platform::QuitRequested()) << "the end stands a moment";
    // The linger time in steps of 100 ms, plus two steps for the rounding down and for the step in
    // which the time runs out. A linger of 3000 ms, for example, would give 32 steps.
    Steps(kCreditsLingerMs / 100 + 2, 100);
    EXPECT_TRUE(platform::QuitRequested()) << "the program ends by itself";
}

TEST_F(MenusTest, QuitToMainMenuLeavesTheGame)
{
    MakeProfile("Ann", true);
    auto* game = new PrimContainer;
    game->SetName("FLIMBS_HUD");
    OpenWindow(game, true);
    ShowQuitMenuInGame();
    Press("quit_to_main_menu");
    Step(16);
    EXPECT_EQ(Find("FLIMBS_HUD"), nullptr);
    EXPECT_NE(Find(MainMenu::kName), nullptr);
}

TEST_F(MenusTest, MovieModeOneAndTwoLeaveAGameForTheFrontEnd)
{
    MakeProfile("Ann", true);
    // What one value of the movie mode must lead to. leavesGame stands for two checks: the game's
    // window is gone, and the main menu has come up in its place.
    struct Case {
        int value;
        bool leavesGame;
        int clockMode;
        InputMode input;
        bool capture;
    };
    // The order matters at the end: 0 comes last, which leaves the clock in real time and the
    // capture off when the loop is done.
    for (const Case c : {Case{1, true, GameClock::kFixedStep, InputMode::Record, false},
                         Case{2, true, GameClock::kFixedStep, InputMode::Playback, true},
                         Case{3, false, GameClock::kFixedStep, InputMode::Off, true},
                         Case{0, false, GameClock::kRealTime, InputMode::Off, false}}) {
        CloseAllWindows();
        auto* game = new PrimContainer;
        game->SetName("FLIMBS_HUD");
        OpenWindow(game, true);
        // Setting the parameter applies the mode at once, so the checks follow without a step.
        MovieModeParam().SetInt(c.value);
        EXPECT_EQ(Find("FLIMBS_HUD") == nullptr, c.leavesGame) << c.value;
        EXPECT_EQ(Find(MainMenu::kName) != nullptr, c.leavesGame) << c.value;
        EXPECT_EQ(gameClock.mode, c.clockMode) << c.value;
        EXPECT_EQ(kbManager.Mode(), c.input) << c.value;
        EXPECT_EQ(msManager.Mode(), c.input) << c.value;
        EXPECT_EQ(DXManager::IsMovieRecording(), c.capture) << c.value;
    }
    // Both input managers are global. A failed expectation does not end the test, so this still
    // runs and no recording or playback is carried into the next one.
    kbManager.SetMode(InputMode::Off);
    msManager.SetMode(InputMode::Off);
}

TEST_F(MenusTest, IntroPlaysItsClipThenThePartnerLogosThenTheMenus)
{
    ShowIntro();
    auto* intro = dynamic_cast<IntroWindow*>(Find(IntroWindow::kName));
    ASSERT_NE(intro, nullptr);
    ASSERT_NE(intro->Video(), nullptr) << "the generated clip loads";
    EXPECT_EQ(intro->StillLogo(), nullptr);
    const int64_t duration = intro->Video()->GetDuration();
    // A clip shorter than the lead would start its fade on the first update, and the loop below
    // would measure nothing.
    ASSERT_GT(duration, IntroWindow::kFadeLead);
    // The fade starts 1.2 s before the end.
    while (!intro->FadeStarted() && intro->Video()->GetPosition() < duration)
        Step(50);
    // The loop also ends if the clip runs out. The lower bound rejects a fade that starts early,
    // the upper one a late fade or none. Its slack covers the one step of 50 ms by which the
    // position can run past the mark.
    EXPECT_GE(intro->Video()->GetPosition(), duration - IntroWindow::kFadeLead);
    EXPECT_LT(intro->Video()->GetPosition(), duration - IntroWindow::kFadeLead + 600000);
    Steps(25, 50); // the fade-out of 1 s
    EXPECT_NE(Find("PartnerLogos"), nullptr);
    // 85 steps of 50 ms are 4.25 s, a little more than the logos need, as the 1.25 s above are for
    // the fade.
    Steps(85, 50); // the logos' 4 s
    Step(16);
    EXPECT_EQ(Find(IntroWindow::kName), nullptr);
    EXPECT_NE(Find(PromptForNewUser::kName), nullptr) << "a new player is asked for a name";
}

// A refusal shown at start-up (a file named on the command line) stays in front of the
// intro and of the menus that follow it until the player answers it.
TEST_F(MenusTest, AMessageBoxOutlastsTheIntroUntilAnswered)
{
    FlimbsMessageBox* box = ShowMessageBox("Error", "The level was not opened.");
    ShowIntro();
    // The intro opened after the box and would lie over it, so the boxes are brought to the front
    // again.
    RaiseMessageBoxes();
    EXPECT_EQ(OpenWindows().front(), static_cast<Primitive*>(box));
    // Ends as soon as the intro has closed, and after 20 s at the latest. The assertion below then
    // catches an intro that never ended.
    for (int i = 0; i < 400 && Find(IntroWindow::kName); ++i)
        Step(50);
    Step(16);
    ASSERT_EQ(Find(IntroWindow::kName), nullptr);
    ASSERT_NE(Find(PromptForNewUser::kName), nullptr);
    ASSERT_TRUE(IsWindowOpen(box)) << "the box is still there";
    EXPECT_EQ(OpenWindows().front(), static_cast<Primitive*>(box)) << "and in front";
    // As the modal window the box takes the key that follows. The name prompt under it must not
    // see that Enter and has to be open still.
    EXPECT_EQ(GetModalWindow(), static_cast<Primitive*>(box));
    PressKey(28); // Enter answers it
    Step(16);
    EXPECT_NE(Find(PromptForNewUser::kName), nullptr);
    // An answered box may still be in the list while it closes, so the check is that none is
    // active, not that none is there.
    for (Primitive* window : OpenWindows())
        EXPECT_FALSE(dynamic_cast<FlimbsMessageBox*>(window) && window->active) << "answered";
}

TEST_F(MenusTest, AKeyOrAClickSkipsTheIntroAtAnyMoment)
{
    for (int way = 0; way < 3; ++way) {
        CloseAllWindows();
        ShowIntro();
        // The first pass skips at once, as zero steps are run; the second after 40 steps, which is
        // 2 s; the third after 80 steps, which is 4 s.
        Steps(way * 40, 50);
        if (way == 1) {
            RouteLeftButton(kPhaseDown, now_, 600, 300);
            RouteLeftButton(kPhaseUp, now_, 600, 300);
        } else {
            // Two different key codes are used, so that a skip bound to one key would fail on one
            // of the passes.
            PressKey(way == 0 ? 57 : 0x58);
        }
        Step(16);
        // A single step is enough, which shows that the skip passes over the partner logos as well
        // as the clip.
        EXPECT_EQ(Find(IntroWindow::kName), nullptr) << way;
        EXPECT_NE(Find(PromptForNewUser::kName), nullptr) << way;
    }
}

TEST_F(MenusTest, WithoutTheClipTheStillLogoFadesAndAShortClipFadesAtOnce)
{
    // A clip of 0.6 s made by the video generator.
    const std::string folder = GetUserPath("Cache\\Data") + "/shortclip";
    std::filesystem::create_directories(folder);
    WriteText(folder + "/clips.xml", "<clips><clip name=\"short.ogv\" width=\"64\" height=\"36\" fps=\"10\" "
                                     "look=\"company-intro\" colour=\"#3b5bdb\" seconds=\"0.6\"/></clips>");
    const std::string command = std::string(FLIMBS_GAME_DIR) + "/Bin/videogen " + folder + "/clips.xml " + folder;
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Read from the disk now, because the file managers built below find nothing but the archive
    // and what is put into memory.
    const std::string shortClip = ReadText(folder + "/short.ogv");
    ASSERT_FALSE(shortClip.empty());

    for (const bool withShortClip : {false, true}) {
        CloseAllWindows();
        // Only the archive and memory: the game folder's clip is gone.
        manager_ = std::make_unique<FileManager>();
        manager_->AddMember(std::make_unique<ResourceFileManager>(std::string(FLIMBS_GAME_DIR) + "/Data/resource.dat"));
        auto memory = std::make_unique<MemoryFileManager>();
        if (withShortClip)
            memory->AddFile(IntroWindow::kVideo, shortClip.data(), shortClip.size());
        manager_->AddMember(std::move(memory));
        manager_->IndexNames(nullptr, 0, nullptr);
        // The global pointer still refers to the manager that was destroyed when manager_ was
        // assigned. It has to be set before ShowIntro loads anything.
        fileManager = manager_.get();
        ShowIntro();
        auto* intro = dynamic_cast<IntroWindow*>(Find(IntroWindow::kName));
        ASSERT_NE(intro, nullptr);
        if (withShortClip) {
            ASSERT_NE(intro->Video(), nullptr);
            // The fade is due at the duration minus the lead: 0.6 s less 1.2 s is before the start
            // of the clip, so it is already due at position zero.
            EXPECT_LT(intro->Video()->GetDuration(), IntroWindow::kFadeLead);
            Step(16);
            EXPECT_TRUE(intro->FadeStarted()) << "under 1.2 s the fade starts on the first update";
            Steps(25, 50);
        } else {
            EXPECT_EQ(intro->Video(), nullptr);
            ASSERT_NE(intro->StillLogo(), nullptr);
            Steps(70, 50); // 3.5 s: in, hold, out
        }
        EXPECT_NE(Find("PartnerLogos"), nullptr) << withShortClip;
        Steps(85, 50);
        EXPECT_NE(Find(PromptForNewUser::kName), nullptr) << withShortClip;
    }
    // Comes from the first pass. The still logo takes the place of the clip, yet the failed load
    // is reported in the log.
    EXPECT_NE(ReadLog().find("Error: ScreenVideo can't be loaded Graphics\\Logos\\quarvex_intro.ogv"),
              std::string::npos);
}

TEST_F(MenusTest, WithNoArtAtAllTheIntroStillReachesTheMenus)
{
    manager_ = std::make_unique<FileManager>();
    manager_->AddMember(std::make_unique<MemoryFileManager>());
    manager_->IndexNames(nullptr, 0, nullptr);
    fileManager = manager_.get();
    // Pictures loaded before the file manager was replaced would otherwise still be found in the
    // cache.
    ImageCache::Clear();
    ShowIntro();
    // 170 steps of 50 ms are 8.5 s: 3.5 s for the still logo and 4 s for the partner logos, with
    // one second to spare.
    Steps(170, 50);
    EXPECT_EQ(Find(IntroWindow::kName), nullptr);
    EXPECT_NE(Find(PromptForNewUser::kName), nullptr);
    MakeProfile("Ann", true);
    ReturnToMainMenu();
    Step(16);
    EXPECT_NE(Find(MainMenu::kName), nullptr);
    DrawFrameLikeTheGame(); // missing pictures draw as the cache's stand-in
}

TEST_F(MenusTest, APackageInstallerThatCannotStartIsLoggedAndTheWindowComesBack)
{
    EXPECT_FALSE(StartProgram("/nonexistent/FlimbsPackageInstaller"));
    EXPECT_NE(ReadLog().find("Cannot start /nonexistent/FlimbsPackageInstaller"), std::string::npos);
    window_.Show();
    // A program folder without the installer.
    const std::string programFolder = GetProgramFolder();
    SetProgramFolder(GetUserRoot() + "/no installer here");
    // Called directly and with null for both arguments, where a click passes the parent and the
    // button. The handler has to work without them.
    PackageInstallerRowHandler(nullptr, nullptr);
    EXPECT_FALSE(window_.IsMinimized()) << "not left minimised";
    EXPECT_NE(ReadLog().find("Cannot start " + PackageInstallerPath()), std::string::npos);
    // The program folder is a setting of the whole process, so it is put back for the tests that
    // follow.
    SetProgramFolder(programFolder);
}

} // namespace
