// A new level designer on a 1280 x 720 desktop with a window manager, every control pressed
// with the real pointer where the game draws it: a level from New, the view paned down to
// the level's bottom edge, an Exit placed there and a Start just above it (two flimbs, set in
// its panel), two undos and two redos, the first save asked for its name, the level opened
// again from the start menu, test played and won. The picture editor-bottom-edge.png shows
// the bottom edge with the two traps.
#include "app/Log.h"
#include "app/UserFolders.h"
#include "platform/image/ImageCodec.h"
#include "tests/support/GameDesktop.h"
#include "tests/support/PointerWalk.h"
#include "tests/support/WalkDesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace game_desktop;

namespace {

constexpr std::chrono::seconds kWalkLimit{30};

platform::image::Image GrabDesktop(const std::string& display, const std::string& name)
{
    platform::image::Image image;
    if (!OnPath("ffmpeg"))
        return image;
    const std::string file = std::string(FLIMBS_GAME_DIR) + "/" + name;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
    const std::string command = "ffmpeg -loglevel error -y -f x11grab -video_size 1280x720 -i " + display +
                                " -frames:v 1 '" + file + "' >/dev/null 2>&1";
    std::vector<uint8_t> bytes;
    if (std::system(command.c_str()) == 0 && platform::image::ReadFileBytes(file, bytes))
        platform::image::DecodeImage(bytes.data(), bytes.size(), image);
    return image;
}

// The place of the last "added [Trap: <type>] at (x, y)" line; y is -1 without one.
std::pair<int, int> AddedAt(const std::string& log, const std::string& type)
{
    std::pair<int, int> at{-1, -1};
    const std::regex line("added \\[Trap: " + type + "\\] at \\((-?\\d+), (-?\\d+)\\)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        at = {std::stoi((*it)[1].str()), std::stoi((*it)[2].str())};
    return at;
}

// Moves the pointer to (x, y) in the game's window and reads the level place the HUD's
// "Cursor: (x,y)" line then shows; nothing when it does not change within a few seconds.
std::optional<std::pair<int, int>> CursorAt(const std::string& display, const std::string& layout, int x, int y)
{
    const auto cursorLine = [&]() -> std::string {
        for (const pointer_walk::DrawnControl& control : pointer_walk::ReadLayout(layout).controls)
            if (control.caption.rfind("Cursor: (", 0) == 0)
                return control.caption;
        return {};
    };
    const std::string before = cursorLine();
    if (!OnWindow(display, PointAt(x, y)))
        return std::nullopt;
    const std::regex place(R"(Cursor: \((-?\d+),(-?\d+)\))");
    for (int poll = 0; poll < 25; ++poll) {
        const std::string now = cursorLine();
        std::smatch m;
        if (now != before && std::regex_search(now, m, place))
            return std::make_pair(std::stoi(m[1].str()), std::stoi(m[2].str()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return std::nullopt;
}

// The places of every "added [<image>] at (x, y)" line of a primitive, in order.
std::vector<std::pair<int, int>> PiecesAdded(const std::string& log)
{
    std::vector<std::pair<int, int>> places;
    const std::regex line(R"(Level editor: added \[Graphics\\[^\]]*\] at \((-?\d+), (-?\d+)\))");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        places.emplace_back(std::stoi((*it)[1].str()), std::stoi((*it)[2].str()));
    return places;
}

// The placed objects of a saved level: its primitives and traps as the file holds them.
std::string ObjectsOf(const std::string& text)
{
    const size_t traps = text.find("<traps>");
    return traps == std::string::npos ? std::string() : text.substr(traps);
}

// The positions the saved level gives its primitives (posX, posY) and its traps (x, y) but
// the sky and background, which the level's template lays across and around it.
std::vector<std::pair<float, float>> PlacesOf(const std::string& text)
{
    std::vector<std::pair<float, float>> places;
    const std::regex prim(R"(<posX>([-0-9.]+)</posX>\s*<posY>([-0-9.]+)</posY>)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), prim); it != std::sregex_iterator(); ++it)
        places.emplace_back(std::stof((*it)[1].str()), std::stof((*it)[2].str()));
    const std::regex trap(R"(<type>([A-Za-z]+)</type>\s*<x>([-0-9.]+)</x>\s*<y>([-0-9.]+)</y>)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), trap); it != std::sregex_iterator(); ++it)
        if ((*it)[1].str() != "Sky" && (*it)[1].str() != "Background")
            places.emplace_back(std::stof((*it)[2].str()), std::stof((*it)[3].str()));
    return places;
}

} // namespace

TEST(Journey, ADesignerBuildsAtTheBottomEdgeSavesReopensAndWins)
{
    WALK_ON_DESKTOP(desktop, "1280x720x24", true, "Xvfb", "xdotool", "openbox");
    const std::string& d = desktop.Display();
    game_desktop::WriteText(GetUserPath("Cache\\Settings\\global_config.xml"),
              "<flimbs-config><last-profile>player</last-profile><window-left>0</window-left><window-top>0</window-top>"
              "<window-right>1280</window-right><window-bottom>720</window-bottom></flimbs-config>");
    game_desktop::WriteText(GetUserPath("Profiles\\player.xml"), "<flimbs-profile><settings/></flimbs-profile>");
    const std::string& layout = desktop.Layout();
    const std::string saved = "Level\\s_dm_bottom-edge.flevel";
    std::error_code ignored;
    std::filesystem::remove(GetUserPath(saved), ignored);

    const auto click = [&](const std::string& control, const std::string& line, int count) {
        return pointer_walk::ClickControl(d, layout, control, kWalkLimit) && LogHas(line, count, 30);
    };
    const auto clickOnly = [&](const std::string& control) {
        return pointer_walk::ClickControl(d, layout, control, kWalkLimit);
    };
    // Held modifier keys span frames, so that the game sees them with the keys.
    const auto withHeld = [&](const char* modifier, const std::string& names) {
        return std::string("xdotool keydown --window \"$w\" ") + modifier + " && sleep 0.3 && " + Keys(names) +
               " && sleep 0.3 && xdotool keyup --window \"$w\" " + modifier + " && sleep 0.3";
    };
    std::string paletteLayout; // as the palette was drawn: what a failed step shows
    std::string startOnScreen;
    // The palette (its tool bar button), its Machines tab, then the contraption's button.
    const auto addTrap = [&](int kind, const std::string& type) {
        const std::string line = "Level editor: added [Trap: " + type + "]";
        const int want = LogCount(line) + 1;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const bool opened = clickOnly("tool_add-trap");
            std::this_thread::sleep_for(std::chrono::seconds(1));
            paletteLayout = ReadFile(layout);
            if (opened && clickOnly("Machines") && clickOnly("add_trap_" + std::to_string(kind)) &&
                LogHas(line, want, 10))
                return true;
            OnWindow(d, "sleep 1 && " + Keys("Escape"));
        }
        return false;
    };

    bool editing = false, panned = false, placed = false, counted = false, undoRedo = false, named = false,
         reopened = false, won = false, reviewed = false, found = false, doubled = false, wholeLevel = false;
    // A key pressed as people press one: down for 100 ms (with Ctrl held around it).
    const auto press = [](const std::string& key) {
        return "xdotool keydown --window \"$w\" " + key + " && sleep 0.1 && xdotool keyup --window \"$w\" " + key +
               " && sleep 0.7";
    };
    const auto ctrlPress = [&](const std::string& key) {
        return std::string("xdotool keydown --window \"$w\" ctrl && sleep 0.3 && ") + press(key) +
               " && xdotool keyup --window \"$w\" ctrl && sleep 0.3";
    };
    // F9 over the level's own file (saved at once, no question), then the objects of the file
    // as saved.
    std::vector<std::string> states; // the saved objects after each step of the undo walk
    const auto saveOver = [&]() -> bool {
        const int asked = LogCount("File Exists: "), saves = LogCount("Level editor: saved [");
        if (!(OnWindow(d, "sleep 0.5 && " + Keys("F9")) && LogHas("Level editor: saved [", saves + 1, 20) &&
              LogCount("File Exists: ") == asked))
            return false;
        states.push_back(ObjectsOf(GameFileText(saved)));
        return true;
    };
    // The terrain picker's first picture, double-clicked.
    const auto addFirstPicture = [&] {
        const int before = int(PiecesAdded(ReadFile(LogFilePath())).size());
        const std::string commands = pointer_walk::PointInside(layout, "thumbnails", 95, 53, kWalkLimit) +
                                     " && xdotool click --repeat 2 --delay 80 --window \"$w\" 1";
        for (int attempt = 0; attempt < 3 && OnWindow(d, commands); ++attempt)
            for (int poll = 0; poll < 10; ++poll) {
                if (int(PiecesAdded(ReadFile(LogFilePath())).size()) > before)
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        return false;
    };
    std::vector<std::pair<int, int>> fivePlaces;
    std::string undoFailure, wholeFailure;
    platform::image::Image wholePicture;
    platform::image::Image picture;
    const ProgramRun run = RunProgram(
        {}, desktop.Environment(), "Front end: IntroMenu",
        std::chrono::milliseconds(0), std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame", [&] {
            const bool mainMenu = PassIntroToMainMenu(d, 10);
            editing = mainMenu && click("Extras", "Front end: Extra Menu", 1) &&
                      click("Level Editor", "Front end: premap_menu", 1) &&
                      click("New", "Level editor: a new level", 1);
            // Nothing is selected: Page Down pans the view a page at a time, past the bottom;
            // quick presses add up. A slow machine may not have taken the presses in yet, so
            // the view's centre is read (the HUD's cursor line) and Page Down pressed again
            // until it lies at the bottom.
            panned = editing && OnWindow(d, "sleep 1 && " + Keys("Next Next Next Next"));
            for (int press = 0; panned && press < 6; ++press) {
                const std::optional<pointer_walk::DrawnControl> port =
                    pointer_walk::WaitForControl(layout, "MOUSEPORT", kWalkLimit);
                const auto centre = port ? CursorAt(d, layout, port->CentreX(), port->CentreY()) : std::nullopt;
                if (centre && centre->second > 950)
                    break;
                panned = OnWindow(d, Keys("Next") + " && sleep 1");
            }
            // The Exit lands at the view's centre, kept inside the level: on its bottom edge.
            // The Start above it: its flimbs appear in the Exit's mouth.
            placed = panned && addTrap(22, "Exit") && addTrap(21, "Start") &&
                     OnWindow(d, "sleep 0.5 && " + withHeld("ctrl", "Up Up Up Up Up"));
            // The Start's panel: a right click on the selection. Where the Start is drawn comes
            // from the HUD's "Cursor: (x,y)" line read at two pointer places in the view.
            std::optional<pointer_walk::DrawnControl> view =
                placed ? pointer_walk::WaitForControl(layout, "MOUSEPORT", kWalkLimit) : std::nullopt;
            if (view) {
                const int cx = view->CentreX(), cy = view->CentreY();
                const auto a = CursorAt(d, layout, cx, cy), b = CursorAt(d, layout, cx + 100, cy + 100);
                const auto start = AddedAt(ReadFile(LogFilePath()), "Start");
                if (a && b && b->first != a->first && b->second != a->second) {
                    const int sx = cx + (start.first - a->first) * 100 / (b->first - a->first);
                    const int sy = cy + (start.second - 50 - a->second) * 100 / (b->second - a->second);
                    counted = OnWindow(d, "sleep 0.3 && " + PointAt(sx, sy) + " && xdotool click --window \"$w\" 3") &&
                              pointer_walk::WaitForControl(layout, "flimbCount", std::chrono::seconds(10)).has_value();
                    startOnScreen = std::to_string(sx) + "," + std::to_string(sy);
                }
            }
            counted = counted && clickOnly("flimbCount") &&
                      OnWindow(d, "sleep 0.3 && " + Keys("End BackSpace BackSpace BackSpace") +
                                      " && xdotool type --window \"$w\" --delay 60 2 && " + Keys("Return Escape"));
            if (counted) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                picture = GrabDesktop(d, "editor-bottom-edge.png");
            }
            undoRedo = counted && OnWindow(d, "sleep 0.5 && " + withHeld("ctrl", "z z") + " && " + withHeld("ctrl", "y y"));
            // The first save asks the file name.
            named = undoRedo && OnWindow(d, "sleep 0.5 && " + Keys("F9")) &&
                    LogHas("Level editor: Save As asks for a file name", 1, 20) && clickOnly("save_name") &&
                    OnWindow(d, "sleep 0.3 && " + Keys("End") + " && xdotool key --window \"$w\" --repeat 30 --delay 20 "
                                                                 "BackSpace && xdotool type --window \"$w\" --delay 60 "
                                                                 "bottom-edge && " + Keys("Return")) &&
                    LogHas("Level editor: saved [Level\\s_dm_bottom-edge.flevel]", 1, 20);
            // Back to the start menu; the level found by a search and loaded once the list has
            // refilled (a busy game first finishes the preview it is making).
            const bool startMenu =
                named && OnWindow(d, "sleep 1 && " + Keys("F12")) && LogHas("Front end: premap_menu", 2, 30);
            const int refreshes = LogCount(" refreshed ");
            reopened = startMenu && clickOnly("search") &&
                       OnWindow(d, "sleep 0.3 && " + Keys("End BackSpace BackSpace") +
                                       " && xdotool type --window \"$w\" --delay 60 bottom-edge && " + Keys("Return")) &&
                       LogHas(" refreshed ", refreshes + 1, 60) &&
                       click("load_level", "Level editor: opened [s_dm_bottom-edge.flevel]", 1);
            // The test play: the intro's Start (Space), then the two flimbs go into the Exit.
            const bool playing = reopened && OnWindow(d, "sleep 1 && " + Keys("F8")) &&
                                 LogHas("Game Map and Info loaded successfully!", 1, 30);
            for (int attempt = 0; attempt < 6 && playing && !won; ++attempt)
                won = OnWindow(d, "sleep 1.5 && " + Keys("space")) &&
                      LogHas("End of level pop-up 0: You have passed this puzzle!", 1, 15);
            // Review on the result pop-up plays the test play; the player's Exit leads back to
            // the editor.
            reviewed = won && clickOnly("Review") &&
                       pointer_walk::WaitForControl(layout, "vcr_exit_UP.png", kWalkLimit).has_value() &&
                       OnWindow(d, "sleep 2") && clickOnly("vcr_exit_UP.png") &&
                       LogHas("Level editor: back from the test play of", 1, 30);
            // Add Terrain: a search for girders, the first one found added by a double-click;
            // four more, the picker opened again for each: five pieces on five spots.
            found = reviewed && OnWindow(d, "sleep 1") && clickOnly("tool_add-primitive") && clickOnly("search_box") &&
                    OnWindow(d, "sleep 0.3 && xdotool type --window \"$w\" --delay 80 girder") &&
                    pointer_walk::WaitForCaption(layout, "search_box", "girder", kWalkLimit) && OnWindow(d, "sleep 1.5") &&
                    addFirstPicture();
            bool five = found;
            for (int piece = 1; piece < 5 && five; ++piece)
                five = OnWindow(d, "sleep 1") && clickOnly("tool_add-primitive") && OnWindow(d, "sleep 1.5") &&
                       addFirstPicture();
            if (five) {
                const auto all = PiecesAdded(ReadFile(LogFilePath()));
                fivePlaces.assign(all.end() - 5, all.end());
            }
            // "=" twice on the last piece: it doubles twice. Saved, it is the first state of
            // the undo walk: add, scale, Ctrl+Z, Ctrl+Z, Ctrl+Y, Ctrl+Y.
            doubled = five && OnWindow(d, "sleep 0.5 && " + press("equal") + " && " + press("equal")) && saveOver();
            bool walked = doubled && clickOnly("tool_add-primitive") && OnWindow(d, "sleep 1.5") && addFirstPicture() &&
                          OnWindow(d, "sleep 0.5") && saveOver() && OnWindow(d, press("equal")) && saveOver();
            for (const char* key : {"z", "z", "y", "y"})
                walked = walked && OnWindow(d, ctrlPress(key)) && saveOver();
            if (!walked)
                undoFailure = "the walk stopped after " + std::to_string(states.size()) + " saves";
            // Nothing selected, the view panned right and down; Space held shows the whole
            // level. Where the view's corners lie in the level comes from the HUD's cursor line
            // at two pointer places.
            const std::optional<pointer_walk::DrawnControl> port =
                walked ? pointer_walk::WaitForControl(layout, "MOUSEPORT", kWalkLimit) : std::nullopt;
            if (port && OnWindow(d, "sleep 0.5 && " + Keys("Escape") + " && sleep 0.3 && " +
                                        withHeld("shift", "Right Right Down") + " && sleep 1 && " +
                                        "xdotool keydown --window \"$w\" space && sleep 1.5")) {
                const int cx = port->CentreX(), cy = port->CentreY();
                const auto a = CursorAt(d, layout, cx, cy), b = CursorAt(d, layout, cx + 100, cy + 100);
                wholePicture = GrabDesktop(d, "screens/editor-whole-level.png");
                OnWindow(d, "xdotool keyup --window \"$w\" space");
                if (a && b && b->first != a->first && b->second != a->second) {
                    const float sx = float(b->first - a->first) / 100.0f, sy = float(b->second - a->second) / 100.0f;
                    const float left = a->first + (port->left - cx) * sx, right = a->first + (port->right - cx) * sx;
                    const float top = a->second + (port->top - cy) * sy, bottom = a->second + (port->bottom - cy) * sy;
                    wholeLevel = !states.empty();
                    // The cursor line's whole pixels: a few pixels of slack.
                    for (const auto& [x, y] : PlacesOf(states.empty() ? std::string() : states.back()))
                        if (x < left - 4.0f || x > right + 4.0f || y < top - 4.0f || y > bottom + 4.0f) {
                            wholeLevel = false;
                            wholeFailure += std::to_string(int(x)) + "," + std::to_string(int(y)) + " ";
                        }
                    wholeFailure += "outside " + std::to_string(int(left)) + "," + std::to_string(int(top)) + " " +
                                    std::to_string(int(right)) + "," + std::to_string(int(bottom));
                } else {
                    wholeFailure = "no cursor line";
                }
            }
        });
    EXPECT_TRUE(editing) << run.log;
    EXPECT_TRUE(placed) << paletteLayout;
    const auto exitAt = AddedAt(run.log, "Exit");
    EXPECT_GT(exitAt.second, 900) << "the Exit stands at the bottom edge of the 1024 pixel high level";
    EXPECT_LE(exitAt.second, 1024);
    EXPECT_TRUE(counted) << "the Start at " << startOnScreen << "\n" << ReadFile(layout);
    EXPECT_TRUE(undoRedo);
    EXPECT_TRUE(named) << run.log;
    EXPECT_TRUE(reopened) << run.log;
    EXPECT_TRUE(won) << run.log;
    EXPECT_GT(picture.width, 0);
    const std::string text = GameFileText(saved);
    EXPECT_NE(text.find("<type>Exit</type>"), std::string::npos);
    EXPECT_NE(text.find("<flimbCount>2</flimbCount>"), std::string::npos) << "the panel's edit outlived undo and redo";
    EXPECT_FALSE(std::filesystem::exists(GetUserPath("Level\\editor-test-level.flevel")))
        << "the test copy went once the editor read it back";
    EXPECT_TRUE(reviewed) << "Review plays the test play\n" << run.log;
    EXPECT_EQ(run.log.find("No playback recorded"), std::string::npos);
    EXPECT_TRUE(found) << "a girder found by the search is added\n" << run.log;
    ASSERT_EQ(fivePlaces.size(), 5u) << run.log;
    for (size_t i = 0; i < fivePlaces.size(); ++i)
        for (size_t j = i + 1; j < fivePlaces.size(); ++j)
            EXPECT_NE(fivePlaces[i], fivePlaces[j]) << "pieces " << i << " and " << j << " on one spot";
    ASSERT_TRUE(doubled) << run.log;
    ASSERT_EQ(states.size(), 7u) << undoFailure << "\n" << run.log;
    EXPECT_NE(states[0].find("<scaleX>4.0000</scaleX>"), std::string::npos) << "= twice doubles twice\n" << states[0];
    EXPECT_EQ(states[0].find("<scaleX>8.0000</scaleX>"), std::string::npos) << states[0];
    // The saved states: before the add, added, scaled; then undo, undo, redo, redo.
    EXPECT_NE(states[1], states[0]);
    EXPECT_NE(states[2], states[1]);
    EXPECT_EQ(states[3], states[1]) << "Ctrl+Z: the piece back at its added size";
    EXPECT_EQ(states[4], states[0]) << "Ctrl+Z: the piece gone";
    EXPECT_EQ(states[5], states[1]) << "Ctrl+Y: the piece back as added";
    EXPECT_EQ(states[6], states[2]) << "Ctrl+Y: scaled again";
    EXPECT_TRUE(wholeLevel) << "Space after panning shows every object: " << wholeFailure;
    EXPECT_GT(wholePicture.width, 0) << "build/screens/editor-whole-level.png";
    std::filesystem::remove(GetUserPath(saved), ignored);
    std::filesystem::remove(GetUserPath("Level\\editor-test-level.flevel"), ignored);
}

// A designer on the same desktop places an Exit and a logic contraption whose panel is taller
// than the room, opens the panel of each with a right click and turns the wheel down over it
// with the real pointer, at points across it: the tall panel scrolls its rows (its lower rows
// come into view) and its scroll bar dragged up brings the first row back; the Exit's panel
// fits and stays put; the level behind keeps its zoom and place, read from the HUD's cursor
// line at two pointer places in the view before and after. The picture
// editor-panel-wheel.png shows the tall panel after the wheel.
TEST(Journey, TheWheelOverATrapPanelScrollsItAndLeavesTheViewAlone)
{
    WALK_ON_DESKTOP(desktop, "1280x720x24", true, "Xvfb", "xdotool", "openbox");
    const std::string& d = desktop.Display();
    UseWalker(1280, 720);
    const std::string& layout = desktop.Layout();
    const auto click = [&](const std::string& control, const std::string& line, int count) {
        return pointer_walk::ClickControl(d, layout, control, kWalkLimit) && LogHas(line, count, 30);
    };
    const auto clickOnly = [&](const std::string& control) {
        return pointer_walk::ClickControl(d, layout, control, kWalkLimit);
    };
    // The open panel as drawn: the control that is its own window.
    const auto drawnPanel = [&]() -> std::optional<pointer_walk::DrawnControl> {
        for (const pointer_walk::DrawnControl& control : pointer_walk::ReadLayout(layout).controls)
            if (control.name == control.window && control.window.rfind("Trap ID: ", 0) == 0)
                return control;
        return std::nullopt;
    };
    const auto drawnControl = [&](const std::string& name) -> std::optional<pointer_walk::DrawnControl> {
        for (const pointer_walk::DrawnControl& control : pointer_walk::ReadLayout(layout).controls)
            if (control.name == name)
                return control;
        return std::nullopt;
    };
    // The level places under two pointer places in the view's left part, away from the panels.
    std::optional<pointer_walk::DrawnControl> view;
    using Places = std::pair<std::pair<int, int>, std::pair<int, int>>;
    const auto levelUnder = [&]() -> std::optional<Places> {
        const int x = view->left + 100, y = view->top + 150;
        const auto a = CursorAt(d, layout, x, y), b = CursorAt(d, layout, x + 100, y + 100);
        if (!a || !b)
            return std::nullopt;
        return std::make_pair(*a, *b);
    };

    struct Kind {
        const char* tab;
        int button;
        const char* type;
    };
    // The Exit a designer met, and the logic contraption whose panel is taller than the room.
    const Kind kinds[] = {{"Machines", 22, "Exit"}, {"Logic", 50, "ModifyLand"}};
    struct Seen {
        bool opened = false;
        bool tall = false;      // taller than the room: drawn with its rows cut
        int firstTopBefore = 0; // where its first row stood before the wheel, and after (-1:
        int firstTopAfter = 0;  // scrolled out of the panel)
        bool revealed = false;  // a row cut before the wheel drawn whole after it
        int firstTopDragged = 0; // where the first row stands once the scroll bar is dragged up
        std::optional<Places> levelBefore, levelAfter;
        std::string layout;
    };
    std::vector<Seen> seen(std::size(kinds));
    platform::image::Image picture;
    const ProgramRun run = RunProgram(
        {}, desktop.Environment(), "Front end: IntroMenu",
        std::chrono::milliseconds(0), std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame", [&] {
            const bool mainMenu = PassIntroToMainMenu(d, 10);
            if (!(mainMenu && click("Extras", "Front end: Extra Menu", 1) &&
                  click("Level Editor", "Front end: premap_menu", 1) && click("New", "Level editor: a new level", 1)))
                return;
            for (size_t k = 0; k < std::size(kinds); ++k) {
                const Kind& kind = kinds[k];
                Seen& s = seen[k];
                // The palette's tab, the kind's button: placed in the view and selected.
                const std::string line = "Level editor: added [Trap: ";
                const int want = LogCount(line) + 1;
                bool added = false;
                for (int attempt = 0; attempt < 3 && !added; ++attempt) {
                    added = clickOnly("tool_add-trap") && OnWindow(d, "sleep 1") && clickOnly(kind.tab) &&
                            clickOnly("add_trap_" + std::to_string(kind.button)) && LogHas(line, want, 10);
                    if (!added)
                        OnWindow(d, "sleep 1 && " + Keys("Escape"));
                }
                view = added ? pointer_walk::WaitForControl(layout, "MOUSEPORT", kWalkLimit) : std::nullopt;
                if (!view)
                    return;
                // A right click on the view with the new trap selected opens its panel.
                std::optional<pointer_walk::DrawnControl> panel;
                if (OnWindow(d, "sleep 0.5 && " + PointAt(view->CentreX(), view->CentreY()) +
                                    " && xdotool click --window \"$w\" 3"))
                    for (int poll = 0; poll < 25 && !panel; ++poll) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                        panel = drawnPanel();
                    }
                s.opened = panel.has_value();
                if (!panel)
                    return;
                s.levelBefore = levelUnder();
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                panel = drawnPanel();
                const pointer_walk::DrawnLayout before = pointer_walk::ReadLayout(layout);
                std::optional<pointer_walk::DrawnControl> first;
                for (const pointer_walk::DrawnControl& control : before.controls)
                    if (control.window == panel->window && control.name != control.window && control.top > panel->top + 35 &&
                        (!first || control.top < first->top))
                        first = control;
                // Rows cut by the panel's foot: controls of it reaching below its client.
                std::vector<std::string> cut;
                for (const pointer_walk::DrawnControl& control : before.controls)
                    if (control.window == panel->window && control.name != control.window && !control.whole)
                        cut.push_back(control.name);
                s.tall = !cut.empty();
                s.firstTopBefore = first ? first->top : -1;
                // The wheel down, a notch at each of points across the panel, top to bottom.
                std::string turns = "true";
                for (int fy = 2; fy < 20; fy += 3)
                    for (int fx = 1; fx < 10; fx += 4)
                        turns += " && xdotool mousemove --window \"$w\" " +
                                 std::to_string(panel->left + (panel->right - panel->left) * fx / 10) + " " +
                                 std::to_string(panel->top + (panel->bottom - panel->top) * fy / 20) +
                                 " && sleep 0.25 && xdotool click --window \"$w\" 5 && sleep 0.25";
                OnWindow(d, turns + " && sleep 1");
                s.layout = ReadFile(layout);
                const std::optional<pointer_walk::DrawnControl> firstAfter = first ? drawnControl(first->name) : std::nullopt;
                s.firstTopAfter = firstAfter ? firstAfter->top : -1;
                for (const std::string& name : cut)
                    if (const std::optional<pointer_walk::DrawnControl> row = drawnControl(name); row && row->whole)
                        s.revealed = true;
                s.opened = drawnPanel().has_value();
                if (k + 1 == std::size(kinds))
                    picture = GrabDesktop(d, "screens/editor-panel-wheel.png");
                // The scroll bar along the panel's right edge, its thumb at the foot after the
                // wheel, dragged to the top: the first row back where it stood.
                if (s.tall && first) {
                    const int barX = panel->right - 8;
                    // A slow build may show fewer frames than the drag has steps: it is made
                    // again, slower, as a player would, until the first row is back.
                    for (const char* pause : {"0.3", "1", "2"}) {
                        const std::string wait = std::string(" && sleep ") + pause;
                        OnWindow(d, PointAt(barX, panel->bottom - 40) + wait + " && xdotool mousedown --window \"$w\" 1" +
                                        wait + " && xdotool mousemove --window \"$w\" " + std::to_string(barX) + " " +
                                        std::to_string((panel->top + panel->bottom) / 2) + wait +
                                        " && xdotool mousemove --window \"$w\" " + std::to_string(barX) + " " +
                                        std::to_string(panel->top) + wait + " && xdotool mouseup --window \"$w\" 1");
                        // The first row drawn back in its place, waited for as long as a slow build takes.
                        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
                        do {
                            const std::optional<pointer_walk::DrawnControl> back = drawnControl(first->name);
                            s.firstTopDragged = back ? back->top : -1;
                            if (std::abs(s.firstTopDragged - s.firstTopBefore) > 2)
                                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                        } while (std::abs(s.firstTopDragged - s.firstTopBefore) > 2 &&
                                 std::chrono::steady_clock::now() < deadline);
                        if (std::abs(s.firstTopDragged - s.firstTopBefore) <= 2)
                            break;
                    }
                }
                s.levelAfter = levelUnder();
                OnWindow(d, Keys("Escape") + " && sleep 1");
            }
        });
    for (size_t k = 0; k < std::size(kinds); ++k) {
        SCOPED_TRACE(kinds[k].type);
        const Seen& s = seen[k];
        ASSERT_TRUE(s.opened) << "a right click on the new trap opens its panel\n" << run.log;
        ASSERT_TRUE(s.opened) << "the panel stays open under the wheel\n" << s.layout;
        if (s.tall) {
            EXPECT_LT(s.firstTopAfter, s.firstTopBefore) << "the wheel scrolls the rows of a tall panel\n" << s.layout;
            EXPECT_TRUE(s.revealed) << "its lower rows come into view\n" << s.layout;
            EXPECT_NEAR(s.firstTopDragged, s.firstTopBefore, 2) << "the scroll bar dragged up shows the first row again";
        } else {
            EXPECT_EQ(s.firstTopAfter, s.firstTopBefore) << "a panel that fits stays put\n" << s.layout;
        }
        ASSERT_TRUE(s.levelBefore && s.levelAfter) << "the HUD's cursor line";
        EXPECT_EQ(*s.levelBefore, *s.levelAfter) << "the view behind the panel keeps its zoom and place";
        std::printf("%s panel: %s, first row from %d to %d\n", kinds[k].type, s.tall ? "taller than the room" : "fits",
                    s.firstTopBefore, s.firstTopAfter);
    }
    EXPECT_TRUE(seen.back().tall) << "the logic contraption's panel is cut to the room\n" << seen.back().layout;
    EXPECT_GT(picture.width, 0) << "build/screens/editor-panel-wheel.png";
}
