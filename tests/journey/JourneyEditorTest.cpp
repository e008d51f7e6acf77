// A level designer's round trip on a real X server: the level made in the editor reached from
// the main menu, saved, test played, edited again, loaded by levelrun and packed by the
// package creator.
#include "app/LevelPackage.h"
#include "app/Log.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "platform/image/ImageCodec.h"
#include "tests/support/GameDesktop.h"
#include "tests/support/PointerWalk.h"
#include "tests/support/WalkDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace game_desktop;

namespace {

struct SavedTrap {
    std::string type;
    int id = -1;
    float x = 0.0f, y = 0.0f;
    std::vector<int> targets; // the trigger actions' trap ids
};

// The traps of a level file's text, in file order.
std::vector<SavedTrap> TrapsOf(const std::string& text)
{
    std::vector<SavedTrap> traps;
    const std::regex block(R"(<trap>([\s\S]*?)</trap>)");
    const auto number = [](const std::string& body, const char* tag) -> std::string {
        std::smatch m;
        return std::regex_search(body, m, std::regex(std::string("<") + tag + ">([^<]*)</" + tag + ">")) ? m[1].str()
                                                                                                     : std::string();
    };
    for (auto it = std::sregex_iterator(text.begin(), text.end(), block); it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[1].str();
        SavedTrap trap;
        trap.type = number(body, "type");
        trap.id = std::atoi(number(body, "objectID").c_str());
        trap.x = std::strtof(number(body, "x").c_str(), nullptr);
        trap.y = std::strtof(number(body, "y").c_str(), nullptr);
        const std::regex target(R"(<trigger_id>(-?\d+)</trigger_id>)");
        for (auto t = std::sregex_iterator(body.begin(), body.end(), target); t != std::sregex_iterator(); ++t)
            trap.targets.push_back(std::stoi((*t)[1].str()));
        traps.push_back(trap);
    }
    return traps;
}

const SavedTrap* TrapOfType(const std::vector<SavedTrap>& traps, const std::string& type)
{
    const auto it = std::find_if(traps.begin(), traps.end(), [&](const SavedTrap& t) { return t.type == type; });
    return it == traps.end() ? nullptr : &*it;
}

int Count(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

} // namespace

// Main menu, Extras, "Level Editor", New: a girder from the terrain picker (F3, the
// Girders folder, a double click on a picture) and its copy (Ctrl+C), a Start (3 flimbs,
// its panel) and an Exit from the palette's Machines (F4) moved onto the girder by the arrow
// keys, a Shock from its Hazards moved 100 pixels right, and a Proximity from its Logic whose
// panel (a right click on it) adds an "Enable" action on the Shock; the level settings (F2)
// make it a single-player level; F9 asks the file name and
// Enter saves under the one offered. F8 test plays the
// level: its intro's Start, then the flimbs walk into the Exit and the level is passed;
// Escape and the in-game menu's Exit come back. The Shock is moved
// three steps down, the three steps undone (Ctrl+Z) and saved, redone (Ctrl+Y) and saved:
// each save leaves a backup. F12, Back, Extras, "Package Creator": a search for the level,
// "Add level" and "Create/Refresh Package" pack it with its preview. The screen is
// 1024 x 768 and the new level's view is the template's, so what is clicked lies where this
// test clicks; each step waits for its log line, bounded in time, and a palette step that
// left no line is given again.
TEST(Journey, LevelDesignerRoundTrip)
{
    WALK_ON_DESKTOP(desktop, "1024x768x24", false, "Xvfb", "xdotool");
    const std::string& d = desktop.Display();
    UsePlayerWindowFilling1024x768();
    const std::string& layout = desktop.Layout();
    std::error_code ignored;
    std::filesystem::remove_all(GetUserPath("Cache\\LevelBackups"), ignored);
    std::filesystem::remove(GetUserPath("User\\Packages\\MyPackage.fpak"), ignored);
    for (const auto& entry : std::filesystem::directory_iterator(GetUserPath("Level"), ignored))
        if (entry.path().filename().string().find("Untitled-") != std::string::npos)
            std::filesystem::remove(entry.path(), ignored);

    // Held modifier keys span frames, so that the game sees them with the keys, and are let go
    // well after them: the game reads the modifier from the key state of the frame that
    // handles the keys, and a busy machine may draw a frame a second. A tap of the modifier
    // after its release leaves it up for what follows.
    const auto withHeld = [&](const char* modifier, const std::string& names) {
        return std::string("xdotool keydown --window \"$w\" ") + modifier + " && sleep 0.3 && " + Keys(names) +
               " && sleep 1.5 && xdotool keyup --window \"$w\" " + modifier + " && sleep 0.3 && " + Keys(modifier);
    };
    // A double click `dx`, `dy` client pixels from the named control's top left.
    const auto doubleClickInside = [&](const char* name, int dx, int dy) {
        return pointer_walk::PointInside(layout, name, dx, dy, std::chrono::seconds(10)) +
               " && xdotool click --repeat 2 --delay 80 --window \"$w\" 1";
    };
    const auto step = [&](const std::string& commands, const std::string& text, int count) {
        return ScreenStep(d, commands, text, count);
    };
    // A palette step: up to three times, slower each time, Escape closing what a lost click
    // left open and a tap of each modifier releasing one a slow frame left held.
    const auto add = [&](const std::function<bool(const std::string&)>& steps, const std::string& line) {
        const int want = LogCount(line) + 1;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const std::string pause = attempt == 1 ? "1.5" : attempt == 2 ? "3" : "5";
            if (OnWindow(d, "sleep 1") && steps(pause) && LogHas(line, want, 10))
                return true;
            OnWindow(d, "sleep 1 && " + Keys("Escape shift ctrl"));
        }
        return false;
    };
    // The terrain picker's Girders folder, its first picture.
    const auto girder = [&] {
        return add(
            [&](const std::string& pause) {
                return OnWindow(d, Keys("F3") + " && sleep " + pause) &&
                       OnWindow(d, doubleClickInside("folder_list", 45, 112) + " && sleep " + pause) &&
                       OnWindow(d, doubleClickInside("thumbnails", 74, 74));
            },
            "girder_01.png] at (");
    };
    // The palette's tab, then the kind's button on it.
    const auto trap = [&](const char* tab, const char* button, const char* type) {
        return add(
            [&, tab, button](const std::string& pause) {
                return OnWindow(d, Keys("F4") + " && sleep " + pause) &&
                       OnWindow(d, desktop.ClickOn(tab) + " && sleep " + pause) && OnWindow(d, desktop.ClickOn(button));
            },
            std::string("Level editor: added [Trap: ") + type + "]");
    };
    // The search box drawn with the text typed into it: the list below it is filtered by then
    // (a slow frame can leave the typing unread when the first row is clicked).
    const auto searched = [&](const std::string& text) {
        return pointer_walk::WaitForCaption(layout, "search", text, std::chrono::seconds(20));
    };
    // A label drawn with `text`, within 10 s.
    const auto captionShows = [&](const std::string& name, const std::string& text) {
        return pointer_walk::WaitForCaption(layout, name, text, std::chrono::seconds(10));
    };
    constexpr int kViewX = 512, kViewY = 330;    // the view's centre, where the palette places
    constexpr int kShockX = 928;                 // 100 level pixels to its right
    constexpr int kFlimbsX = 720, kFlimbsY = 594; // the Start's panel: its "Flimbs" box
    bool editing = false, built = false, linked = false, single = false, saved = false, played = false, back = false,
         undone = false, redone = false, packed = false;
    platform::image::Image picture;
    const auto started = std::chrono::steady_clock::now();
    const ProgramRun run = RunProgram(
        {}, desktop.Environment(), "Front end: IntroMenu",
        std::chrono::milliseconds(0), std::string(FLIMBS_GAME_DIR) + "/Bin/FlimbsGame", [&] {
            const bool mainMenu = PassIntroToMainMenu(d, 2);
            editing = mainMenu && step(desktop.ClickOn("Extras"), "Front end: Extra Menu", 1) &&
                      step(desktop.ClickOn("Level Editor"), "Front end: premap_menu", 1) &&
                      step(desktop.ClickOn("new_level"), "Level editor: new level from [Level\\new.flevel]", 1);
            // The Start gives 3 flimbs (its panel's "Flimbs", a click on the view closing it)
            // and stands above the girder, 300 pixels left and 400 up; the Exit stands on the
            // girder below it.
            built = editing && girder() && OnWindow(d, "sleep 0.5 && " + withHeld("ctrl", "c")) &&
                    trap("Machines", "add_trap_21", "Start") &&
                    OnWindow(d, "sleep 1 && " + PointAt(kViewX, kViewY) + " && xdotool click --window \"$w\" 3 && sleep 2.5 && " +
                                    ClickAt(kFlimbsX, kFlimbsY) + " && " + Keys("End BackSpace BackSpace BackSpace") +
                                    " && xdotool type --window \"$w\" --delay 60 3 && " + Keys("Return") + " && sleep 0.5 && " +
                                    ClickAt(kViewX, kViewY) + " && sleep 0.5 && " +
                                    withHeld("shift", "Left Left Left Up Up Up Up")) &&
                    trap("Machines", "add_trap_22", "Exit") &&
                    OnWindow(d, "sleep 0.5 && " + withHeld("shift", "Left Left Left Up Up Up") + " && " +
                                    withHeld("ctrl", "Up Up Up")) &&
                    trap("Hazards", "add_trap_8", "Shock") && OnWindow(d, "sleep 0.5 && " + withHeld("shift", "Right")) &&
                    trap("Logic", "add_trap_24", "Proximity");
            // The new Proximity is selected: its panel, "Enable", "Add Action", the Shock and the
            // picking window's "Add Action".
            linked = built && OnWindow(d, "sleep 1 && " + PointAt(kViewX, kViewY) + " && xdotool click --window \"$w\" 3 && " +
                                              "sleep 2.5 && " + ClickAt(608, 210) + " && sleep 1 && " +
                                              ClickAt(614, 379) + " && sleep 2.5 && " + ClickAt(kShockX, kViewY) +
                                              " && sleep 1 && " + ClickAt(60, 67));
            // The level settings (F2), as tall as the room above the tool bar: a click on the
            // "Level Type" list's first row picks "Single-Player"; Close.
            single = linked && OnWindow(d, "sleep 1 && " + Keys("F2") + " && sleep 1.5") &&
                     OnWindow(d, pointer_walk::ClickInside(layout, "filetype", -1, 16) + " && sleep 0.5") &&
                     OnWindow(d, desktop.ClickOn("level_settings_close"));
            // The first save asks the file name and type: Enter takes what it offers.
            saved = single && step(Keys("F9") + " && sleep 1.5 && " + Keys("Return"), "Level editor: saved [", 1);
            picture = saved ? GrabScreen(d, "journey-editor.png")
                            : platform::image::Image{};
            // The test play: once the level has loaded (the lag set at its start), Space on its
            // intro's Start (again while a slow frame lost it; in play the key does nothing);
            // the three flimbs walk into the Exit.
            played = saved && step(Keys("F8"), "Game Map and Info loaded successfully!", 1) &&
                     LogHas("lag is now 75", 1, 30);
            bool won = false;
            for (int attempt = 0; attempt < 4 && played && !won; ++attempt)
                won = OnWindow(d, "sleep 1 && " + Keys("space")) &&
                      LogHas("End of level pop-up 0: You have passed this puzzle!", 1, 30);
            played = won;
            back = played && OnWindow(d, Keys("Escape")) &&
                   step(desktop.ClickOn("Exit"), "Level editor: back from the test play of", 1);
            // Three steps on the Shock, undone and saved (over the level's own file: no question).
            undone = back && OnWindow(d, "sleep 1 && " + ClickAt(kShockX, kViewY) + " && sleep 0.5 && " +
                                             Keys("Down Down Down") + " && sleep 0.5 && " + withHeld("ctrl", "z z z")) &&
                     step(Keys("F9"), "Level editor: saved [", 2) && LogCount("File Exists: ") == 0;
            redone = undone && OnWindow(d, "sleep 1 && " + withHeld("ctrl", "y y y")) &&
                     step(Keys("F9"), "Level editor: saved [", 3) && LogCount("File Exists: ") == 0;
            // The package creator: the level searched for, added, packed. The list refills after
            // the search (a busy game first finishes the preview it is making); the row and Add
            // are clicked again while a slow frame lost the click and the package lists nothing.
            const bool creator = redone && step(Keys("F12"), "Front end: premap_menu", 2) &&
                                 step(desktop.ClickOn("back_button"), "Front end: main_menu", 2) &&
                                 step(desktop.ClickOn("Extras"), "Front end: Extra Menu", 2) &&
                                 step(desktop.ClickOn("Package Creator"), "Front end: package_creator", 1);
            // The search is typed again, its field emptied first, while a slow frame lost the
            // click on the field or a key and the list did not refill.
            bool found = false;
            for (int attempt = 0; attempt < 3 && creator && !found; ++attempt)
                found = TypeLevelSearch(d, desktop.ClickOn("search"), "Untitled") && searched("Untitled");
            bool added = false;
            for (int attempt = 0; attempt < 3 && found && !added; ++attempt)
                added = OnWindow(d, "sleep 1.5 && " + pointer_walk::ClickInside(layout, "levels", -1, 21) + " && sleep 0.5") &&
                        OnWindow(d, desktop.ClickOn("addLevel")) && captionShows("total_levels", "1");
            packed = added &&
                     step(desktop.ClickOn("createPackage"),
                          "Package: built [User\\Packages\\MyPackage.fpak] with 1 levels", 1);
        });
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    std::printf("The round trip took %lld s\n", static_cast<long long>(took.count()));
    EXPECT_TRUE(editing) << "Extras, Level Editor and New\n" << run.log;
    EXPECT_TRUE(built) << "a girder and its copy, a Start, an Exit, a Shock and a Proximity\n" << run.log;
    EXPECT_TRUE(saved) << "F9\n" << run.log;
    EXPECT_TRUE(single) << "the level settings make the level a single-player one";
    EXPECT_TRUE(played) << "F8 plays the level to a win\n" << run.log;
    EXPECT_TRUE(back) << "the in-game menu's Exit returns to the editor";
    EXPECT_TRUE(undone) << "three steps undone and saved over the file\n" << run.log;
    EXPECT_TRUE(redone) << "three steps redone and saved";
    EXPECT_TRUE(packed) << "the package creator packs the level\n" << run.log;
    EXPECT_EQ(run.log.find("Couldn't play test"), std::string::npos);

    // The saved level: its name from the log, its hash verifies, it holds what was made.
    std::smatch savedName;
    ASSERT_TRUE(std::regex_search(run.log, savedName, std::regex(R"(Level editor: saved \[Level\\([A-Za-z0-9_-]+)\.flevel\])")));
    const std::string name = savedName[1].str();
    const std::string text = GameFileText("Level\\" + name + ".flevel");
    XmlDocument doc = XmlParseBuffer(text.data(), text.size(), "saved");
    ASSERT_TRUE(doc) << name;
    EXPECT_TRUE(XmlVerifyHash(XmlRoot(doc.get())));
    EXPECT_EQ(Count(text, "<singleplayer>1</singleplayer>"), 1) << "a single-player level";
    EXPECT_EQ(Count(text, "girder_01.png"), 2) << "a girder and its copy\n" << text;
    const std::vector<SavedTrap> traps = TrapsOf(text);
    // The new level's template brings its sky and background; the four placed come after.
    ASSERT_EQ(traps.size(), 6u) << text;
    EXPECT_NE(TrapOfType(traps, "Sky"), nullptr);
    EXPECT_NE(TrapOfType(traps, "Background"), nullptr);
    const SavedTrap* shock = TrapOfType(traps, "Shock");
    const SavedTrap* proximity = TrapOfType(traps, "Proximity");
    ASSERT_NE(shock, nullptr);
    ASSERT_NE(proximity, nullptr);
    const SavedTrap* start = TrapOfType(traps, "Start");
    const SavedTrap* exit = TrapOfType(traps, "Exit");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(Count(text, "<flimbCount>3</flimbCount>"), 1) << "the Start's panel gave it 3 flimbs";
    // Over the girder (x 554 to 746, top at 168), the Start above the Exit; a key a busy
    // machine repeated once moves one of them a step further.
    const auto overGirder = [](float x) { return x >= 560.0f && x <= 740.0f; };
    EXPECT_TRUE(overGirder(start->x)) << start->x;
    EXPECT_TRUE(overGirder(exit->x)) << exit->x;
    EXPECT_LT(start->y, exit->y - 50.0f);
    EXPECT_NEAR(exit->y, 182.0f, 10.0f) << "on the girder";
    EXPECT_EQ(proximity->targets, std::vector<int>{shock->id}) << "the Proximity enables the Shock";
    EXPECT_FLOAT_EQ(shock->x, proximity->x + 100.0f);
    EXPECT_FLOAT_EQ(shock->y, proximity->y + 3.0f) << "the three steps redone";

    // Its backups: one per save, the second of the undone steps.
    std::vector<std::string> backups;
    for (int n = 0; n < 4; ++n) {
        char backup[160];
        std::snprintf(backup, sizeof backup, "Cache\\LevelBackups\\%04d_%s.flevel", n, name.c_str());
        if (std::filesystem::exists(GetUserPath(backup)))
            backups.push_back(backup);
    }
    ASSERT_EQ(backups.size(), 3u);
    const std::vector<SavedTrap> undoneTraps = TrapsOf(GameFileText(backups[1]));
    const SavedTrap* undoneShock = TrapOfType(undoneTraps, "Shock");
    ASSERT_NE(undoneShock, nullptr);
    EXPECT_FLOAT_EQ(undoneShock->y, proximity->y) << "the three steps undone";

    // levelrun plays it with a good hash.
    const std::string command = "FLIMBS_HOME='" + GetUserRoot() + "' SDL_VIDEODRIVER=offscreen '" +
                                std::string(FLIMBS_GAME_DIR) + "/Bin/levelrun' " + name + " --updates 50 2>&1";
    int status = -1;
    const std::string output = CommandOutput(command, &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("after 50 updates"), std::string::npos) << output;
    EXPECT_NE(output.find("state hash: "), std::string::npos) << output;

    // The package: the level and its preview.
    const PackageContents package = ReadPackage(GetUserPath("User\\Packages\\MyPackage.fpak"));
    EXPECT_TRUE(package.opened) << package.error;
    const auto holds = [&](const std::string& entry) {
        return std::find(package.entryNames.begin(), package.entryNames.end(), entry) != package.entryNames.end();
    };
    EXPECT_TRUE(holds(name + ".flevel"));
    EXPECT_TRUE(holds(name + "_big.jpg")) << "the preview";
    ASSERT_EQ(package.levels.size(), 2u) << "the level and the FlimbMaster level made for a single-player one";
    EXPECT_EQ(package.levels[0].entryName, name + ".flevel");
    EXPECT_TRUE(package.levels[1].generated);
    EXPECT_EQ(package.levels[0].bytes, ReadFile(GetUserPath("Level\\" + name + ".flevel"))) << "the level as saved";

    // The picture: the editor over the made level (the Proximity's light frame in the middle
    // of the view, the Shock's yellow plates to its right, the tool bar's buttons along the
    // bottom).
    if (picture.width) {
        ASSERT_EQ(picture.width, 1024);
        EXPECT_GT(Share(picture, 380, 195, 645, 465, [](int r, int g, int b) { return g > 170 && b > 170 && r < 190; }),
                  0.03)
            << "the Proximity";
        EXPECT_GT(Share(picture, 865, 228, 990, 270, [](int r, int g, int b) { return r > 200 && g > 150 && b < 120; }),
                  0.2)
            << "the Shock";
        EXPECT_GT(Share(picture, 20, 690, 500, 740, [](int r, int g, int b) { return r + g + b > 200; }), 0.3)
            << "the tool bar";
    }
}
