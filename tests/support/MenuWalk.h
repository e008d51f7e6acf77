#pragma once
// Walking the game's menus by control name, as the multi-process journeys do: one frame of
// the game, presses, the main menu on its backdrop, the server browser's rows, the lobby's
// group buttons and the end-of-match boxes as text; and a process of such a journey with
// the world, the game folder's files and (optionally) a drawing device.
#include "tests/support/GameFiles.h"
#include "tests/support/MatchRun.h"
#include "tests/support/StatsBaseScope.h"

#include <memory>
#include <string>
#include <vector>

class Primitive;
namespace platform {
class MainWindow;
}

// A frame of the game: 16 ms of GUI time, every open window (the sessions among them).
void MenuFrame();
// Presses the button (its click handler, then a frame); false when it is none.
bool PressButton(Primitive* control);
// A frame, then presses the button of that name in the open windows.
bool PressControl(const std::string& name);
bool IsOpen(const std::string& name);
// The main menu on the menu backdrop, as the game shows it to a player with a profile.
bool OpenMainMenuOnBackdrop();

// From the main menu: Tournaments, Host Tournament, the level in the chooser, port 0 (a
// free one), Start level. False (with a failure) when a control is missing.
bool StartHostingFromTheMenus(const std::string& level);

// The flimb of a group in the group selector of that name among the open windows.
Primitive* GroupSelectorFlimb(const std::string& selectorName, int group);
// The texts of the end-of-match statistics boxes, box by box ("group N: text|text|...;").
std::string EndOfMatchRows();

// Ticks the source's check box ("LAN" or "Internet") in the open server browser.
bool ChooseBrowserSource(const std::string& source);
// The server browser's rows, each its cells joined by "|"; empty without a browser.
std::vector<std::string> ServerBrowserRows();
// Selects the row at that position of the open server browser as a click does.
bool SelectServerRow(int position);

// What a process of a menu journey holds: the world with the level, the game folder's
// files (and those of the user folders named), no statistics server unless given, and with
// `drawing` a device (1280 x 720 unless asked) and its fonts, so that the HUD opens with the level.
struct MenuProcessOptions {
    bool drawing = false;
    int width = 1280; // the device's size with `drawing`
    int height = 720;
    std::vector<std::string> userFolders;
    std::string statsUrl;
};

class MenuProcessScope {
public:
    MenuProcessScope(const std::string& level, const MenuProcessOptions& options);
    ~MenuProcessScope();
    MenuProcessScope(const MenuProcessScope&) = delete;
    MenuProcessScope& operator=(const MenuProcessScope&) = delete;

    bool HasDevice() const;
    ScopedGameFiles& Files() { return files_; }

private:
    std::string savedFolder_;
    MatchScope match_;
    ScopedGameFiles files_;
    StatsBaseScope stats_;
    std::unique_ptr<platform::MainWindow> window_;
};
