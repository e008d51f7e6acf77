/*
 * Drives the game's menus without real input: controls are looked up by name among the open
 * windows and their handlers are called directly. MenuFrame advances GUI time and updates the
 * windows, and the press functions build on it so that a click's effects are processed before they
 * return. Other functions turn the server browser and the end-of-match boxes into plain text for
 * comparison. MenuProcessScope has to outlive all of this, since it holds the world, the files
 * and, if asked for, the window and drawing device.
 */
#include "tests/support/MenuWalk.h"

#include "app/ConsoleParam.h"
#include "app/UserFolders.h"
#include "editor/LevelChooser.h"
#include "editor/FlimbGroupSelector.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "frontend/menus/MainMenu.h"
#include "gui/Button.h"
#include "gui/CheckBox.h"
#include "gui/DataGridView.h"
#include "gui/GuiClock.h"
#include "gui/GuiDevice.h"
#include "gui/WindowList.h"
#include "hud/EOMGroupStat.h"
#include "media/DXManager.h"
#include "media/FontManager.h"
#include "media/ImageCache.h"
#include "multiplayer/ServerBrowser.h"
#include "net/BackgroundWorkers.h"
#include "platform/window/MainWindow.h"

#include <gtest/gtest.h>

void MenuFrame()
{
    // Set before the update, so that the windows see 16 ms as this frame's elapsed time.
    SetGuiFrameElapsed(16);
    UpdateOpenWindows();
}

bool PressButton(Primitive* control)
{
    auto* button = dynamic_cast<Button*>(control);
    if (!button || !button->onClick)
        return false;
    // The handler may close the button's own window, so the button is not touched after this call.
    button->onClick(button->parent, button);
    MenuFrame();
    return true;
}

bool PressControl(const std::string& name)
{
    // This frame runs before the lookup, so the name is searched among the windows as they stand
    // after the update.
    MenuFrame();
    return PressButton(FindOpenWindow(name));
}

bool IsOpen(const std::string& name)
{
    return FindOpenWindow(name) != nullptr;
}

bool OpenMainMenuOnBackdrop()
{
    PrimContainer* backdrop = FlimbsMenuTemplate::Show();
    if (!backdrop)
        return false;
    FlimbsMenuTemplate::AddScreen(backdrop, ShowMainMenuScreen());
    return IsOpen(MainMenu::kName);
}

bool StartHostingFromTheMenus(const std::string& level)
{
    EXPECT_TRUE(PressControl("Tournaments"));
    EXPECT_TRUE(PressControl("Host Tournament"));
    auto* chooser = dynamic_cast<LevelChooser*>(FindOpenWindow("LevelChooser"));
    Primitive* port = FindOpenWindow("serverport");
    EXPECT_NE(chooser, nullptr);
    EXPECT_NE(port, nullptr);
    // The EXPECT checks above record a failure but do not stop the function, so this return keeps
    // null pointers from being used below.
    if (!chooser || !port)
        return false;
    chooser->SelectLevel(level, true);
    port->SetText("0");
    // The port is set both in the edit field and in the console parameter before the level is
    // started.
    ConsoleParam::Find("serverPORT")->SetInt(0);
    const bool started = PressControl("Start level");
    EXPECT_TRUE(started);
    return started;
}

Primitive* GroupSelectorFlimb(const std::string& selectorName, int group)
{
    auto* selector = dynamic_cast<FlimbGroupSelector*>(FindOpenWindow(selectorName));
    return selector ? selector->Button(group) : nullptr;
}

namespace {

// Walks depth first, a parent's text before its children's, and skips empty texts: a box "A"
// holding "B" and "C" appends "A|B|C|".
void CollectTexts(Primitive* item, std::string& out)
{
    if (!item->GetText().empty())
        out += item->GetText() + "|";
    if (auto* container = dynamic_cast<PrimContainer*>(item))
        for (Primitive* child : container->Children())
            CollectTexts(child, out);
}

DataGridView* BrowserGrid()
{
    return dynamic_cast<DataGridView*>(FindOpenWindow("DATA_GRID"));
}

} // namespace

std::string EndOfMatchRows()
{
    auto* column = dynamic_cast<PrimContainer*>(FindOpenWindow("STATS_COLUMN"));
    if (!column)
        return {};
    std::string rows;
    for (Primitive* child : column->Children())
        if (auto* box = dynamic_cast<EOMGroupStat*>(child)) {
            rows += "group " + std::to_string(box->Group()) + ": ";
            CollectTexts(box, rows);
            rows += ";";
        }
    return rows;
}

bool ChooseBrowserSource(const std::string& source)
{
    auto* box = dynamic_cast<CheckBox*>(FindOpenWindow(source));
    if (!box)
        return false;
    // Toggle would clear a box that is already ticked, so choosing the same source twice leaves it
    // on.
    if (!box->checked)
        box->Toggle();
    return true;
}

std::vector<std::string> ServerBrowserRows()
{
    std::vector<std::string> rows;
    DataGridView* grid = BrowserGrid();
    if (!grid)
        return rows;
    for (size_t position = 0; position < grid->RowCount(); ++position) {
        const DataRowBase* row = grid->RowAt(int(position));
        std::string text;
        for (size_t column = 0; row && column < grid->ColumnCount(); ++column)
            text += grid->Column(column)->CellText(*row) + "|";
        // A null row is still added, as an empty string, so indexes here match the positions
        // SelectServerRow takes.
        rows.push_back(text);
    }
    return rows;
}

bool SelectServerRow(int position)
{
    DataGridView* grid = BrowserGrid();
    auto* browser = dynamic_cast<ServerGridWindow*>(FindOpenWindow(ServerGridWindow::kName));
    // The negative test comes before the cast to size_t, which would turn -1 into a huge number.
    if (!grid || !browser || position < 0 || size_t(position) >= grid->RowCount())
        return false;
    grid->SetSelectedIndex(position);
    browser->OnSelectionChanged();
    return true;
}

// Members are built in their declared order, so the old program folder is saved before the body
// replaces it.
MenuProcessScope::MenuProcessScope(const std::string& level, const MenuProcessOptions& options)
    : savedFolder_(GetProgramFolder()), match_(level), files_(true, options.userFolders), stats_(options.statsUrl)
{
    SetProgramFolder(FLIMBS_GAME_DIR);
    if (!options.drawing)
        return;
    window_ = std::make_unique<platform::MainWindow>();
    if (!window_->Create("Flimbs", {0, 0, options.width, options.height}))
        return;
    DXManager::Init(window_.get(), options.width, options.height);
    SetScreenSize(options.width, options.height);
    FontManager::Start();
}

MenuProcessScope::~MenuProcessScope()
{
    // Windows are closed and workers joined while the device, fonts and world still exist; the
    // members go only after this body, window_ first and match_ last.
    CloseAllWindows();
    JoinBackgroundWorkers();
    SetGuiFrameElapsed(0);
    if (window_) {
        FontManager::ReleaseFonts();
        ImageCache::Clear();
        DXManager::Shutdown();
        SetScreenSize(1000, 1000);
    }
    SetProgramFolder(savedFolder_);
}

bool MenuProcessScope::HasDevice() const
{
    // A window alone is not enough: window_ stays set when Create fails and the constructor
    // returns early.
    return window_ && DXManager::GetDevice() != nullptr;
}
