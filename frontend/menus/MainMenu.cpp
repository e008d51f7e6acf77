/*
 * Builds the main menu and the extras menu and holds the handlers behind their rows. Both menus
 * come from row tables that BuildMenuColumn turns into an icon column and a caption column sharing
 * one handler per row. A handler usually removes its own screen, then creates the next, adds it to
 * the backdrop, places it and animates it in. Main menu handlers close their screen, while extras
 * handlers deactivate theirs, because closing the extras menu leads back to the main menu. Where a
 * target cannot be opened, the handler shows a menu again so that the backdrop is not left empty.
 */
#include "frontend/menus/MainMenu.h"

#include "app/ConsoleParam.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "editor/EditorServices.h"
#include "frontend/PendingScreens.h"
#include "frontend/menus/Credits.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "frontend/menus/GlobalConfigWriter.h"
#include "frontend/menus/MenuButtons.h"
#include "frontend/menus/QuitMenu.h"
#include "frontend/menus/ScreenLayout.h"
#include "frontend/options/OptionsMenu.h"
#include "frontend/playback/PlaybackMenu.h"
#include "gui/Animators.h"
#include "gui/FlimbsMenuBar.h"
#include "gui/FlimbsTabControl.h"
#include "gui/FlimbsWindow.h"
#include "gui/FlimbsWindow3.h"
#include "gui/ScreenImage.h"
#include "gui/ToolTip.h"
#include "media/DXManager.h"
#include "multiplayer/MultiplayerServices.h"
#include "platform/window/MainWindow.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// The POSIX environment of this process, handed on to programs started by StartProgram.
extern char** environ;

namespace {

constexpr const char* kIconFolder = "Graphics\\Menu\\MenuIcons";
constexpr const char* kLevelSharingSite = "FlimbsWorld";


// Adds the title and the block to the screen: the block under the title, the title centred
// over the block; the screen is sized to both.
void AddTitleAndBlock(PrimContainer* screen, FlimbsMenuBar* title, PrimContainer* block)
{
    title->SetPosition(0.0f, 0.0f);
    screen->AddChild(title);
    // BuildMenuColumn marks the block as a window root. The mark is removed here so that a button
    // looking for its owning window reaches the screen, not the block.
    block->containerFlags &= ~uint32_t(kContainerWindow);
    block->SetPosition(0.0f, title->GetSizeVirtual().y);
    screen->AddChild(block);
    title->hAlign = kAlignHCentre;
    // Half the block's width: a block 400 wide puts the title's centre at 200.
    title->SetPosition(block->GetSizeVirtual().x / 2.0f, 0.0f);
    FitToChildren(screen);
}

// The main menu's handlers close their own screen first.
void CloseScreenOf(Button* button)
{
    if (button)
        button->CloseOwningWindow();
}

// The extras handlers deactivate the extras screen directly: its close callback does not run.
void DeactivateScreenOf(Button* button)
{
    // Closing instead would run ReturnToMainMenuOnClose and bring up the main menu beside the
    // screen the handler is about to open.
    if (button)
        button->DeactivateOwningWindow();
}

MenuRow MakeRow(const char* icon, ButtonCallback handler, const std::string& caption, const std::string& tip)
{
    return MenuRow{icon, std::move(handler), caption, tip};
}

class ExtrasScreen : public PrimContainer {
public:
    ExtrasScreen()
    {
        SetName("Extra Menu");
        containerFlags |= kContainerWindow;
        closeHandler = ReturnToMainMenuOnClose;
        FlimbsMenuBar* title = MakeMenuTitle(TranslateText("Extra"));
        FlimbsWindow2* block = BuildMenuColumn(ExtrasMenuRows(), kMenuRowCount);
        AddTitleAndBlock(this, title, block);
        auto* back = new FlimbsTabButton(TranslateText("Back"));
        float width = 0.0f, height = 0.0f;
        back->GetSize(&width, &height);
        // Fixes the button at the size it reports for itself.
        back->SetSize(width, height);
        back->SetName("back_button");
        // Closes rather than deactivates, so the close handler above runs and the main menu
        // returns.
        back->onClick = [](Primitive*, Button* button) { button->CloseOwningWindow(); };
        const FloatRect blockRect = block->GetRelativeRectVirtual();
        back->SetPosition(0.0f, blockRect.bottom + DesignX(20.0f));
        AddChild(back);
        // Needed a second time: AddTitleAndBlock sized the screen before the back button was
        // there.
        FitToChildren(this);
    }
};

} // namespace

// Lays out the icons from top to bottom, then starts a second column with the captions, each
// between a top and a bottom separator. The rows are read during the call and their handlers
// copied, so the caller may pass a local array, as MainMenu does. The returned block has no
// parent; AddTitleAndBlock gives it one.
FlimbsWindow2* BuildMenuColumn(const MenuRow* rows, int count)
{
    auto* block = new FlimbsWindow2;
    block->containerFlags |= kContainerWindow;
    ScreenLayoutEngine engine(block);
    engine.SetDirection(FlowDirection::Columns);
    engine.SetSpacing(0.0f, 0.0f);
    engine.SetMargins(DesignX(12.0f), DesignY(10.0f), DesignX(12.0f), DesignY(10.0f));

    float iconColumn = 0.0f;
    for (int i = 0; i < count; ++i) {
        auto icon = std::make_unique<MenuIconButton>(kIconFolder, rows[i].icon);
        icon->onClick = rows[i].handler;
        MenuIconButton* placed = engine.Place(std::move(icon), StringPrintf("icon_%d", i));
        // The engine may give back null for a button it did not place; that row then has no icon,
        // but its caption is still tried below.
        if (!placed)
            continue;
        iconColumn = std::max(iconColumn, placed->GetSizeVirtual().x);
        if (!rows[i].toolTip.empty())
            engine.SetTip(placed, rows[i].toolTip);
    }
    // Makes up the difference to 68 design units, so the captions begin at the same place whatever
    // the icons' width: if the 68 come to 60 virtual units and the widest icon is 50, the gap is
    // 10.
    engine.NewColumn(DesignX(68.0f) - iconColumn);
    // The row number is part of the picture's name, as in "separator-top-00.png" for the first
    // row, so a longer menu needs further pictures.
    const auto addSeparator = [&engine](const char* part, int row) {
        ScreenImage* separator =
            engine.AddImage(StringPrintf("separator_%s_%d", part, row),
                            StringPrintf("Graphics\\Menu\\FlimbsWindow2\\separator-%s-%02d.png", part, row));
        if (separator)
            separator->SetScale(1.1640625f, 1.10625f);
    };
    for (int i = 0; i < count; ++i) {
        addSeparator("top", i);
        auto button = std::make_unique<MenuCaptionButton>("Graphics\\Menu", "main_menu_button.png", rows[i].caption);
        // The same handler as the icon of this row, so a click on either does the same.
        button->onClick = rows[i].handler;
        MenuCaptionButton* placed = engine.Place(std::move(button), rows[i].caption);
        if (placed && !rows[i].toolTip.empty())
            engine.SetTip(placed, rows[i].toolTip);
        addSeparator("bottom", i);
    }
    engine.FitContainer();
    return block;
}

const MenuRow* MainMenuRows()
{
    // Built once, on the first call, and shared after that. BuildMenuColumn reads kMenuRowCount
    // rows, so a new row means changing that count too, and the extras table with it.
    static const MenuRow rows[kMenuRowCount] = {
        MakeRow("league_president_01.png", PilgrimageHandler, "Pilgrimage", "Visit the Flimbs Planet"),
        MakeRow("multiplay_mode.png", TournamentsHandler, "Tournaments", "Internet and local multiplayer"),
        MakeRow("extra_01.png", ExtrasHandler, "Extras", "Level Editor, Playback Savegames, and Package Tools"),
        MakeRow("settings.png", OptionsHandler, "Options", "Display the sound, video, and input options menu"),
        MakeRow("exit.png", QuitHandler, "Quit", "Quit Game"),
    };
    return rows;
}

const MenuRow* ExtrasMenuRows()
{
    static const MenuRow rows[kMenuRowCount] = {
        MakeRow("level_editor.png", LevelEditorRowHandler, "Level Editor", "Create new maps or edit existing ones"),
        MakeRow("movies.png", FlimbsPlayerRowHandler, "Flimbs Player", "Playback saved games"),
        MakeRow("package_creator.png", PackageCreatorRowHandler, "Package Creator",
                std::string("Create a package of levels to upload to ") + kLevelSharingSite),
        MakeRow("package_installer.png", PackageInstallerRowHandler, "Package Installer",
                "Install a package you've downloaded"),
        MakeRow("single_player.png", CreditsRowHandler, "Credits", ""),
    };
    return rows;
}

MainMenu::MainMenu()
{
    SetName(kName);
    containerFlags |= kContainerWindow;
    const ConsoleParam* username = ConsoleParam::Find("username");
    // Main menu rows translate both texts; the table holds the English ones.
    MenuRow rows[kMenuRowCount];
    for (int i = 0; i < kMenuRowCount; ++i) {
        // A copy is translated and the shared table stays as it was, so the next menu starts from
        // the English texts again and can follow a changed language.
        rows[i] = MainMenuRows()[i];
        rows[i].caption = TranslateText(rows[i].caption);
        rows[i].toolTip = TranslateText(rows[i].toolTip);
    }
    // Without a "username" parameter the title is the greeting alone.
    FlimbsMenuBar* title = MakeMenuTitle(TranslateText("Welcome") + " " + (username ? username->GetString() : ""));
    AddTitleAndBlock(this, title, BuildMenuColumn(rows, kMenuRowCount));
    if (ConsoleParam* demigod = ConsoleParam::Find("demigod"))
        demigod->SetInt(0);
    firstUpdateDone_ = 0;
}

void MainMenu::Update()
{
    // One-time work, left to the first frame rather than the constructor. Without a device the
    // render states are skipped for good, since the flag is set in either case.
    if (!firstUpdateDone_) {
        if (gfx::Device* device = DXManager::GetDevice()) {
            device->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 1);
            // The alpha test is off, so the reference value 15 and the comparison GREATER take
            // effect only if the test is switched on later.
            device->SetRenderState(gfx::D3DRS_ALPHATESTENABLE, 0);
            device->SetRenderState(gfx::D3DRS_ALPHAREF, 15);
            device->SetTextureStageState(0, gfx::D3DTSS_ALPHAOP, gfx::D3DTOP_MODULATE);
            device->SetRenderState(gfx::D3DRS_ALPHAFUNC, gfx::D3DCMP_GREATER);
        }
        WriteGlobalConfigNow();
        firstUpdateDone_ = 1;
    }
    PrimContainer::Update();
}

MainMenu* ShowMainMenuScreen()
{
    return new MainMenu;
}

PrimContainer* ShowExtrasMenu()
{
    auto* extras = new ExtrasScreen;
    PrimContainer* backdrop = FlimbsMenuTemplate::Show();
    // The screen has to be in the backdrop and placed before FlyInChildren animates it.
    FlimbsMenuTemplate::AddScreen(backdrop, extras);
    PlaceScreen(extras);
    FlyInChildren(extras);
    LogScreen(extras->name);
    return extras;
}

void PilgrimageHandler(Primitive*, Button*)
{
    // The menu is not closed here and stays in place behind the visit.
    VisitPlanet();
}

void TournamentsHandler(Primitive*, Button* button)
{
    CloseScreenOf(button);
    // The menu has already been closed, so a failure has to show it afresh.
    if (!OpenMultiplayerMenu(0, 0))
        ShowMainMenu(false);
}

void ExtrasHandler(Primitive*, Button* button)
{
    CloseScreenOf(button);
    ShowExtrasMenu();
}

void OptionsHandler(Primitive*, Button* button)
{
    CloseScreenOf(button);
    OptionsMenu* options = ShowOptionsMenu(ReturnToMainMenuOnClose, true);
    PrimContainer* backdrop = FlimbsMenuTemplate::Show();
    FlimbsMenuTemplate::AddScreen(backdrop, options);
    // Slightly higher than the default of 380 that the other menus use.
    PlaceScreen(options, 368.0f);
    FlyInChildren(options);
    LogScreen(options->name);
}

void QuitHandler(Primitive*, Button* button)
{
    CloseScreenOf(button);
    // Given the same close handler as the other screens, so backing out of quitting returns to the
    // main menu.
    auto* quit = new QuitGameMenu(ReturnToMainMenuOnClose, false);
    PrimContainer* backdrop = FlimbsMenuTemplate::Show();
    FlimbsMenuTemplate::AddScreen(backdrop, quit);
    PlaceScreen(quit);
    SlideInFromBelow(quit, quit->GetPositionVirtual().x);
    LogScreen(quit->name);
}

void LevelEditorRowHandler(Primitive*, Button* button)
{
    DeactivateScreenOf(button);
    // On failure a new extras menu is built to replace the deactivated one.
    if (!EnterLevelEditor())
        ShowExtrasMenu();
}

void FlimbsPlayerRowHandler(Primitive*, Button* button)
{
    DeactivateScreenOf(button);
    if (!ShowPlaybackMenu())
        ShowExtrasMenu();
}

void PackageCreatorRowHandler(Primitive*, Button* button)
{
    DeactivateScreenOf(button);
    PrimContainer* creator = CreatePackageCreatorWindow();
    // Checked before anything is done with the window: without one the player goes straight back
    // to the extras menu.
    if (!creator) {
        ShowExtrasMenu();
        return;
    }
    // Its Back, its close box and Escape lead back to the extras menu.
    creator->closeHandler = [](PrimContainer*) {
        ShowExtrasMenu();
        return false;
    };
    // Sends the close box through Close so that it runs the handler set above, like the other ways
    // out.
    if (auto* window = dynamic_cast<FlimbsWindow3*>(creator))
        window->CloseButton()->onClick = [window](Primitive*, Button*) { window->Close(); };
    PrimContainer* backdrop = FlimbsMenuTemplate::Show();
    FlimbsMenuTemplate::AddScreen(backdrop, creator);
    creator->hAlign = kAlignHCentre;
    // Under the logo where it fits; higher up where its foot would reach the version line.
    constexpr float kCreatorTop = 350.0f;
    const float height = creator->GetSizeVirtual().y;
    // With the bottom at 960, a window 400 high stays at 350, one 700 high moves up to 260, and
    // one 1000 high stops at 0.
    creator->SetPosition(500.0f, std::max(0.0f, std::min(kCreatorTop, ScreenAreaBottom() - height)));
    FlyInChildren(creator);
    LogScreen(creator->name);
}

void PackageInstallerRowHandler(Primitive*, Button*)
{
    platform::MainWindow* window = DXManager::GetWindow();
    // The game steps out of the installer's way first; without a window the program is still
    // started.
    if (window)
        window->Minimize();
    if (!StartProgram(PackageInstallerPath()) && window) {
        // Nothing will bring the game back: show it again at once.
        window->Restore();
        window->Raise();
    }
}

void CreditsRowHandler(Primitive*, Button* button)
{
    // The extras menu steps aside while the credits scroll where it stood.
    Primitive* extras = button ? button->FindOwningWindow() : nullptr;
    if (extras) {
        // Disabled and hidden, not closed, so the same menu can reappear. Being disabled also
        // keeps MenuBackdrop from picking it as the front screen on Escape.
        extras->enabled = 0;
        extras->visible = 0;
    }
    CreditsWindow* credits = ShowCredits();
    // Captures the bare pointer, so the extras menu must outlive the credits. Returning false lets
    // the closing credits window be deactivated.
    credits->closeHandler = [extras](PrimContainer*) {
        if (extras) {
            extras->enabled = 1;
            extras->visible = 1;
        }
        return false;
    };
    PrimContainer* backdrop = FlimbsMenuTemplate::Show();
    FlimbsMenuTemplate::AddScreen(backdrop, credits);
    LogScreen("Credits");
}

std::string PackageInstallerPath()
{
    return GetProgramFolder() + "/Bin/FlimbsPackageInstaller";
}

// Starts the program without waiting for it; true means that it was started, not that it
// succeeded. The process id is copied into a detached thread that waits for the end, since a
// finished child nobody waits for would remain as a zombie process while the game runs.
bool StartProgram(const std::string& path)
{
    // The argument list must end with a null pointer; the program's own path serves as its first
    // argument.
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t child = 0;
    const int error = posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        // posix_spawn returns its error number instead of setting errno, so the result itself goes
        // to strerror.
        WriteLog("Cannot start %s: %s\n", path.c_str(), std::strerror(error));
        return false;
    }
    WriteLog("Started %s\n", path.c_str());
    // Reaps the program when it ends, without holding the game up.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}
