/*
 * Turns the level held by the editor into files on disk: the real level, numbered backups and the
 * copy used for test plays. A save runs in a fixed order, because validation may still fill in or
 * change settings: validate, build the file name from the settings, ask about overwriting, back
 * up, then write. The three kinds of save meet in SaveLevelDocument, which gathers settings
 * through DescribeLevel and hands them with the placed objects to the level writer. Settings are
 * read as text fields of the MapEditor, while the message handler and the tested level's name are
 * kept in globals here.
 */
#include "editor/EditorSave.h"

#include "app/FileManager.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/SteamStats.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "editor/EditorServices.h"
#include "editor/EditorToolBar.h"
#include "game/LevelFile.h"
#include "game/LevelManager.h"
#include "game/LevelNames.h"
#include "gui/MessageBox.h"
#include "levelmodel/LevelWriter.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "media/KBManager.h"
#include "modes/GameMode.h"
#include "modes/ModeServices.h"
#include "traps/ModifyLandTrap.h"
#include "view/EditorViewPort.h"
#include "world/ConsoleValues.h"
#include "world/Flimb.h"
#include "world/TrapKinds.h"

#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>

bool trackTestCheckpoints = false;

namespace {

// The underscore is refused because MakeLevelFileName joins type, mode and name with it. The last
// character of the list is a blank.
constexpr const char* kForbiddenNameChars = "/\\:*?\"<>|^&!$_ ";
constexpr int32_t kModifyLandKind = 50;
constexpr int32_t kBackgroundKind = 34;
constexpr int kBackupSlots = 9999; // 0000..9998
// A bit of a flimb's attributes, tested with &, so other bits may be set beside it.
constexpr uint8_t kCaptureableStyle = 0x04;

EditorMessageSink g_messageSink = nullptr;
std::string g_testLevelName;

void Tell(const std::string& title, const std::string& text)
{
    ShowEditorMessage(title, text);
}

// The tool bar's windows close and the settings window that holds what the user must fix is
// shown and highlighted (also when it was open already: it is where the fix goes).
void ShowSettingsWindowForFix(int row, const char* name)
{
    CloseEditorWindows(row);
    if (row == kGroupSettingsToolRow)
        OpenGroupSettingsWindow();
    else
        ShowKeptEditorWindow(name);
}

// An empty field, or one that does not start with a number, reads as 0. Callers that must tell
// "unset" from 0 have to look at the text itself, as SaveLevel does for "dobackup".
int32_t FieldInt(const MapEditor& editor, const char* key)
{
    return static_cast<int32_t>(std::strtol(editor.FieldText(key).c_str(), nullptr, 10));
}

// The mode index of the level's settings; -1 while none is chosen.
int32_t EditorGameMode(const MapEditor& editor)
{
    const std::string name = editor.FieldText("gamemode");
    if (name.empty())
        return -1;
    const int index = GameModeIndexFromName(name);
    // An index whose short code is empty counts as no mode, so a name that leads to such an index
    // gives -1 just as an empty field does.
    return *GameModeShortCode(index) ? index : -1;
}

// The settings field wins when it is positive. With the field empty or 0 the editor's own width is
// used, so "" with editor.width 2000 gives 2000.
int32_t LevelWidth(const MapEditor& editor)
{
    const int32_t w = FieldInt(editor, "width");
    return w > 0 ? w : editor.width;
}

int32_t LevelHeight(const MapEditor& editor)
{
    const int32_t h = FieldInt(editor, "height");
    return h > 0 ? h : editor.height;
}

// Null both for an object that is not a trap and for a placed trap that holds no Trap, so each
// caller tests the result before using it.
Trap* TrapOfObject(const MapObject* object)
{
    const auto* placed = dynamic_cast<const MapTrap*>(object);
    return placed ? placed->GetTrap() : nullptr;
}

// Borrowed pointers in the list's order. The editor's list keeps ownership, so the result is good
// only while that list is left unchanged.
template <class List>
std::vector<const MapObject*> Pointers(const List& list)
{
    std::vector<const MapObject*> out;
    out.reserve(list.size());
    for (const auto& object : list)
        out.push_back(object.get());
    return out;
}

// The test file name may stand anywhere in the path and in any letter case. The answer matters
// twice in SaveLevelDocument: it lifts the read-only refusal and it fixes the permission written
// to the file.
bool IsTestCopy(const std::string& path)
{
    return FindNoCase(path, kEditorTestLevel) != std::string::npos;
}

bool FileExistsOnDisk(const std::string& gamePath)
{
    // The error_code overload does not throw. A path that cannot be examined reads as not
    // existing.
    std::error_code error;
    return std::filesystem::exists(GetUserPath(gamePath), error);
}

} // namespace

// The message is logged before it is shown, whichever way it goes out. A handler receives a
// temporary, so it must copy whatever it wants to keep after it returns.
void ShowEditorMessage(const std::string& title, const std::string& text)
{
    WriteLog("%s: %s\n", title.c_str(), text.c_str());
    if (g_messageSink)
        g_messageSink({title, text});
    else
        ShowMessageBox(title, text);
}

void SetEditorMessageSink(EditorMessageSink sink)
{
    g_messageSink = sink;
}

std::string MakeRandomLevelCode()
{
    static std::mutex lock;
    // Seeded once, on the first call, and shared by later calls; the lock keeps two threads from
    // drawing from it at the same time.
    static std::minstd_rand generator(static_cast<uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    std::lock_guard<std::mutex> hold(lock);
    std::string code;
    while (code.size() < 5) {
        generator(); // one draw is dropped before each character
        for (;;) {
            // The draw covers 48 to 90, which is '0' to 'Z'. The seven characters between '9' and
            // 'A' are drawn again: a remainder of 10 gives 58, ':', and is rejected, while 17
            // gives 65, 'A'. The 36 accepted characters stay equally likely this way.
            const int c = static_cast<int>(generator() % 43u) + 48;
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
                code.push_back(static_cast<char>(c));
                break;
            }
        }
    }
    return code;
}

bool IsValidLevelName(const std::string& name)
{
    return name.find_first_of(kForbiddenNameChars) == std::string::npos;
}

std::string SuggestLevelName(const std::string& name)
{
    std::string legal = name;
    // strchr also finds the terminating zero of the list, so a zero character in the name would
    // count as forbidden without the second test.
    for (char& c : legal)
        if (std::strchr(kForbiddenNameChars, c) && c != '\0')
            c = '-';
    return legal;
}

// The title "My Big Level 2" is cut to "My Big Lev", becomes "My-Big-Lev" and ends up as
// "My-Big-Lev-" plus five characters. The result passes IsValidLevelName, since the dash, digits
// and capitals are all allowed.
std::string SanitizeFileName(const std::string& text)
{
    std::string name = text.substr(0, 10);
    for (char& c : name)
        if (std::strchr(kForbiddenNameChars, c) && c != '\0')
            c = '-';
    return name + "-" + MakeRandomLevelCode();
}

// Gives the bare file name without a folder; callers put "Level\" or the backup folder in front.
// With no mode chosen the code of mode 0 is used, so SaveLevel refuses a level without a mode
// before it asks for the name.
std::string MakeLevelFileName(const MapEditor& editor, bool withExtension)
{
    const int32_t mode = EditorGameMode(editor);
    std::string name = std::string(LevelKindLetter(FieldInt(editor, "filetype"))) + "_" +
                       GameModeShortCode(mode < 0 ? 0 : mode) + "_" + editor.FieldText("LevelName");
    return withExtension ? name + kLevelExtension : name;
}

// Works in two passes: collect the groups in use from start traps, exit traps and flimbs, then
// store the result in each group's present flag. Apart from the default group, the available flags
// are left as the designer set them.
void RefreshGroupUse(MapEditor& editor)
{
    std::array<bool, kLevelGroupCount> used{};
    for (const auto& object : editor.Traps())
        if (Trap* trap = TrapOfObject(object.get());
            trap && (trap->kind == kTrapStart || trap->kind == kTrapExit) && trap->Group() < kLevelGroupCount)
            used[trap->Group()] = true;
    for (const auto& object : editor.Flimbs())
        if (const auto* placed = dynamic_cast<const MapFlimb*>(object.get()); placed && placed->GetFlimb())
            if (placed->GetFlimb()->group < kLevelGroupCount)
                used[placed->GetFlimb()->group] = true;
    for (size_t g = 0; g < used.size(); ++g)
        editor.groups[g].present = used[g] ? 1 : 0;
    int32_t defaultGroup = std::clamp(FieldInt(editor, "default_group"), 0, kLevelGroupCount - 1);
    // With default group 3 and only groups 1 and 2 in use, the search finds 1 and writes it to the
    // settings. When no group is used at all, the default stays as it was.
    if (!used[static_cast<size_t>(defaultGroup)]) {
        const auto first = std::find(used.begin(), used.end(), true);
        if (first != used.end()) {
            defaultGroup = static_cast<int32_t>(first - used.begin());
            editor.SetFieldValue("default_group", defaultGroup);
        }
    }
    editor.groups[static_cast<size_t>(defaultGroup)].available = 1;
}

// For a level 2000 wide, x = 2800 lies beyond 2768 and moves to 2736, while x = 2768 stays. The
// landing place is 32 pixels inside the limit, so a moved object is not moved again by the next
// save. MoveTo is called only when a coordinate changes.
void ClampObjectToLevel(const MapEditor& editor, MapObject& object)
{
    const int32_t w = LevelWidth(editor), h = LevelHeight(editor);
    int x = 0, y = 0;
    object.GetPosition(x, y);
    const int nx = x < -768 ? -736 : x > w + 768 ? w + 736 : x;
    const int ny = y < -768 ? -736 : y > h + 768 ? h + 736 : y;
    if (nx != x || ny != y)
        object.MoveTo(nx, ny);
}

// Changes the level as well as checking it: group use is refreshed first, an empty or illegal
// LevelName is replaced, and stray objects are pulled in at the end. Callers must therefore build
// the file name after this call. A failed rule returns before the objects are moved.
bool ValidateLevelForSave(MapEditor& editor, int checks)
{
    RefreshGroupUse(editor);
    const int32_t fileType = FieldInt(editor, "filetype");
    const int32_t mode = EditorGameMode(editor);
    // Image findings are warnings: they are told to the user and the objects are selected, but the
    // result stays true and the save goes on.
    if (checks & kValidateImages) {
        std::vector<MapObject*> flagged;
        bool deprecated = false, cached = false;
        for (const auto& object : editor.Primitives())
            if (const auto* prim = dynamic_cast<const MapPrimitive*>(object.get());
                prim && FindNoCase(prim->fileName, "Deprecated\\") != std::string::npos) {
                deprecated = true;
                flagged.push_back(object.get());
            }
        for (const auto& object : editor.Traps()) {
            Trap* trap = TrapOfObject(object.get());
            // Only traps of this kind are searched for image paths; their object name holds the
            // path.
            if (!trap || trap->kind != kBackgroundKind)
                continue;
            const std::string image = object->name;
            const bool isDeprecated = FindNoCase(image, "Deprecated\\") != std::string::npos;
            const bool isCached = FindNoCase(image, "Cache\\") != std::string::npos;
            deprecated = deprecated || isDeprecated;
            cached = cached || isCached;
            if (isDeprecated || isCached)
                flagged.push_back(object.get());
        }
        if (deprecated)
            Tell("Deprecated Images", "There are some objects that are using deprecated images.  Please remap/fix.");
        if (cached)
            Tell("Cached Images", "There are some objects that are using cached images.  Please remap/fix.");
        if (!flagged.empty()) {
            // The old selection is emptied first so that only the objects to be fixed end up
            // selected. The loop takes the front each time because every toggle shortens the list
            // it reads.
            while (!editor.selection.empty())
                editor.ToggleSelection(editor.selection.front(), false);
            for (MapObject* object : flagged)
                editor.ToggleSelection(object, true);
        }
    }
    if (checks & kValidateRules) {
        // Tells the user and yields false in one step, so a rule can be written as a single
        // return.
        const auto fail = [](const char* title, const char* text) {
            Tell(title, text);
            return false;
        };
        // Types 0 and 1 need a start and pass the group rules. Type 2 skips these, but still needs
        // a title and a legal name.
        if (fileType == 0 || fileType == 1) {
            // A preplaced flimb is enough by itself; the search for a start trap matters only when
            // there is none.
            bool start = !editor.Flimbs().empty();
            for (const auto& object : editor.Traps())
                if (Trap* trap = TrapOfObject(object.get()); trap && trap->kind == kTrapStart)
                    start = true;
            if (!start)
                return fail("ERROR", "You must include at least one flimb or one start trap.");
        }
        int available = 0;
        for (const GroupSetup& group : editor.groups)
            available += group.available ? 1 : 0;
        if (fileType == 0 || fileType == 1) {
            if (available == 0) {
                ShowSettingsWindowForFix(kGroupSettingsToolRow, "Group Settings");
                return fail("ERROR", "You must make at least one group available.");
            }
            const int32_t defaultGroup = std::clamp(FieldInt(editor, "default_group"), 0, kLevelGroupCount - 1);
            if (!editor.groups[static_cast<size_t>(defaultGroup)].available)
                return fail("ERROR", "The default group is not marked as available");
            if (mode == 4 && fileType == 0)
                return fail("ERROR", "Multiverse Match singleplayer puzzles are not permitted at this time.");
            if (mode == 4 && available > 1)
                return fail("ERROR", "You must have only 1 available group in Multiverse Match.");
        }
        // The title is checked before the name because an empty name is made from the title just
        // below.
        if (editor.FieldText("LevelTitle").empty()) {
            ShowSettingsWindowForFix(kLevelSettingsToolRow, "Level-Settings");
            return fail("ERROR", "You must enter a level title on the Level Settings screen.");
        }
        if (editor.FieldText("LevelName").empty())
            editor.SetFieldText("LevelName", SanitizeFileName(editor.FieldText("LevelTitle")));
        if (const std::string name = editor.FieldText("LevelName"); !IsValidLevelName(name)) {
            // The level keeps its old file; the legal name is taken for the next save.
            const std::string legal = SuggestLevelName(name);
            editor.SetFieldText("LevelName", legal);
            const std::string text = "Invalid character in level name ( / \\ : * ? \" ! $ ^ & < > | _ SPACE)\n\nThe "
                                     "level is now named \"" + legal + "\": save again to keep it under that name.";
            return fail("ERROR", text.c_str());
        }
        // One flimb with the captureable bit is enough. This rule looks at the mode alone, so it
        // holds for each file type.
        if (mode == 1) {
            bool captureable = false;
            for (const auto& object : editor.Flimbs())
                if (const auto* placed = dynamic_cast<const MapFlimb*>(object.get());
                    placed && placed->GetFlimb() && (placed->GetFlimb()->attributes & kCaptureableStyle))
                    captureable = true;
            if (!captureable)
                return fail("Missing Requirements",
                            "You do not have any captureable flimbs.  This game mode requires at least one.");
        }
    }
    // Reached only when no rule has failed, and also when the image checks alone were asked for.
    for (const auto& object : editor.Primitives())
        ClampObjectToLevel(editor, *object);
    for (const auto& object : editor.Traps())
        ClampObjectToLevel(editor, *object);
    for (const auto& object : editor.Flimbs())
        ClampObjectToLevel(editor, *object);
    return true;
}

// Collects the settings in one structure for the writer. Although the editor is const here, the
// call can replace the current game mode object, which is shared state outside the editor.
LevelDescription DescribeLevel(const MapEditor& editor, bool testCopy)
{
    LevelDescription level;
    level.title = editor.FieldText("LevelTitle");
    level.author = editor.FieldText("author");
    level.description = editor.FieldText("LevelDesc");
    level.objective = editor.FieldText("objective");
    level.objectiveFailure = editor.FieldText("objective_failure");
    level.preLevelIcon = editor.FieldText("prelevelicon");
    level.width = LevelWidth(editor);
    level.height = LevelHeight(editor);
    level.music = editor.FieldText("music");
    // File types outside 0 to 2 are brought to the nearest end here, so 5 is written as 2.
    level.kind = std::clamp(FieldInt(editor, "filetype"), 0, 2);
    level.gameMode = EditorGameMode(editor);
    // The test copy gets a fixed permission, whatever the settings say; the settings field itself
    // is not touched.
    level.permission = testCopy ? 3 : PermissionFromName(editor.FieldText("permission"));
    level.difficulty = FieldInt(editor, "difficulty");
    level.theme = FieldInt(editor, "theme");
    level.tags = editor.FieldEntries("tags");
    level.boundaryTop = FieldInt(editor, "boundary_top");
    level.boundaryLeft = FieldInt(editor, "boundary_left");
    level.boundaryRight = FieldInt(editor, "boundary_right");
    level.boundaryBottom = FieldInt(editor, "boundary_bottom");
    // With a live view its present position is stored, rounded to whole units, so 10.5 becomes 11.
    // Without one, the values kept in the editor are used.
    if (editor.view) {
        level.lastEditorX = static_cast<int32_t>(std::lround(editor.view->X()));
        level.lastEditorY = static_cast<int32_t>(std::lround(editor.view->Y()));
        level.lastEditorZoom = editor.view->GetZoom();
    } else {
        level.lastEditorX = editor.viewX;
        level.lastEditorY = editor.viewY;
        level.lastEditorZoom = editor.viewZoom;
    }
    level.zoomFlimbId = static_cast<uint32_t>(FieldInt(editor, "zoomFlimbID"));
    level.groups = editor.groups;
    level.defaultGroup = FieldInt(editor, "default_group");
    // The mode's own options: from the editor's mode object (the level settings' choice),
    // made with its defaults when the level has none of that mode yet.
    if (level.gameMode >= 0 && (!CurrentGameMode() || CurrentGameModeIndex() != level.gameMode))
        CreateCurrentGameMode(level.gameMode);
    // The callback holds a plain pointer to the current mode object. The description must be used
    // up before that mode is replaced, as SaveLevelDocument does by building the document at once.
    if (GameMode* mode = CurrentGameMode(); mode && CurrentGameModeIndex() == level.gameMode)
        level.writeModeData = [mode](xmlNode* node) { mode->WriteOptions(node); };
    return level;
}

bool SaveLevelDocument(MapEditor& editor, const std::string& path)
{
    // Must come before anything is read from the objects, or edits still waiting in the open panel
    // would miss the file.
    editor.CloseObjectPanel(true);
    const bool testCopy = IsTestCopy(path);
    if (editor.readOnly && !testCopy) {
        WriteLog("Level [%s] is read only; not written\n", path.c_str());
        return false;
    }
    // The primitives a land-modifying trap moves are never cached.
    std::set<uint32_t> moved;
    for (const auto& object : editor.Traps())
        if (Trap* trap = TrapOfObject(object.get()); trap && trap->kind == kModifyLandKind)
            if (const auto* modify = dynamic_cast<const ModifyLandTrap*>(trap))
                for (const ModifyLandTarget& target : modify->targets)
                    moved.insert(static_cast<uint32_t>(target.prim_id));
    // The flag is set anew for every primitive on each save, so one that is no longer a target of
    // such a trap loses it again.
    for (const auto& object : editor.Primitives())
        if (auto* prim = dynamic_cast<MapPrimitive*>(object.get()))
            prim->noCache = moved.count(prim->id) ? 1 : 0;
    XmlDocument doc = BuildLevelDocument(DescribeLevel(editor, testCopy), Pointers(editor.Traps()),
                                         Pointers(editor.Flimbs()), Pointers(editor.Primitives()));
    // Both must hold at the moment of writing: the "god" console value is not 0 and Shift is down.
    // In every other case the writer gets true as its third argument.
    const bool plain = ConsoleInt("god") != 0 && kbManager.IsShiftDown();
    // The four arguments select the level writer's overload, so this is not a call back into this
    // function.
    const bool written = ::SaveLevelDocument(doc.get(), path, !plain, false);
    if (!written)
        return false;
    editor.modified = false;
    SteamStats::UnlockAchievement("ACH_SAVE_NEW_LEVEL");
    return true;
}

bool WriteBackup(MapEditor& editor)
{
    // Runs before the name is built, because validation fills in an empty LevelName. Without it
    // the copy could carry a name that has no last part.
    if (!ValidateLevelForSave(editor, kValidateRules))
        return false;
    const std::string name = MakeLevelFileName(editor, true);
    // The level's file name is part of the candidate, so each name counts its own numbers: a level
    // saved for the first time starts at 0000 even when other levels have copies. A change of
    // type, mode or name starts a new series.
    const auto candidate = [&](int n) { return StringPrintf("Cache\\LevelBackups\\%04d_%s", n, name.c_str()); };
    int chosen = -1;
    for (int n = 0; n < kBackupSlots; ++n)
        if (!FileExistsOnDisk(candidate(n))) {
            chosen = n;
            break;
        }
    if (chosen < 0) {
        // Every number is taken: the oldest copy makes room.
        std::filesystem::file_time_type oldestTime = std::filesystem::file_time_type::max();
        // Starting from the largest time lets any readable file win, and the strict comparison
        // keeps the lowest number among equal times. Files whose time cannot be read are passed
        // over; if that happens to all of them, chosen is still -1 and becomes 0 below.
        for (int n = 0; n < kBackupSlots; ++n) {
            std::error_code error;
            const auto time = std::filesystem::last_write_time(GetUserPath(candidate(n)), error);
            if (!error && time < oldestTime) {
                oldestTime = time;
                chosen = n;
            }
        }
        chosen = std::max(chosen, 0);
        WriteLog("Level backups of [%s] are full; the oldest, %04d, is overwritten\n", name.c_str(), chosen);
    }
    return SaveLevelDocument(editor, candidate(chosen));
}

namespace {

// The path is the file the level was opened from or last saved to.
bool IsOwnLevelFile(const MapEditor& editor, const std::string& path)
{
    std::string own = editor.path;
    std::replace(own.begin(), own.end(), '/', '\\');
    return !own.empty() && EqualsNoCase(own, path);
}

} // namespace

// False means "not saved by this call", which covers a refusal, a failed write and a question
// still waiting for its answer.
bool SaveLevel(MapEditor& editor, bool overwrite)
{
    if (editor.readOnly) {
        Tell("Access Denied", "This level has been flagged as read only.");
        return false;
    }
    // The switch is unset until the options window is first built, and again after the
    // editor's reset for a test play: then the box's default, on, holds.
    const bool backup = editor.FieldText("dobackup").empty() || FieldInt(editor, "dobackup") != 0;
    if (!ValidateLevelForSave(editor, kValidateAll))
        return false;
    if (EditorGameMode(editor) < 0) {
        Tell("Error", "There is no game mode selected.  Please edit the level settings.");
        return false;
    }
    const std::string fileName = MakeLevelFileName(editor, true);
    const std::string path = "Level\\" + fileName;
    // Saving the level over its own file needs no question; over another level's it does.
    if (!overwrite && !IsOwnLevelFile(editor, path) && FileExistsOnDisk(path)) {
        WriteLog("File Exists: %s\n", path.c_str());
        // The box does not hold up this call. False is returned at once, and the "Yes" handler
        // carries the save on later.
        ShowClosableMessageBox("File Exists", "File exists!  Do you want to overwrite?",
                               {{TranslateText("Yes"), [](Primitive*, Button* button) { OnOverwriteConfirmed(button); }},
                                {TranslateText("No"), nullptr}});
        return false;
    }
    // Comes after the overwrite question, so an unanswered question leaves no copy behind. The
    // result is not looked at: a failed backup does not stop the save itself.
    if (backup)
        WriteBackup(editor);
    if (trackTestCheckpoints)
        SetTestedLevel(MakeLevelFileName(editor, false));
    if (!SaveLevelDocument(editor, path)) {
        // The write is atomic: a file that was there is as it was, and the level stays open.
        Tell("Error", "The level could not be written to " + GetUserPath(path) +
                          " (the folder cannot be written to). Nothing is lost: the level is still open in the "
                          "editor, and a file that was there is unchanged.");
        return false;
    }
    // Taken only after a successful write. From then on this file counts as the level's own, and
    // the next save to it asks no question.
    editor.path = path;
    WriteLog("Level editor: saved [%s]\n", path.c_str());
    return true;
}

bool Save(MapEditor& editor)
{
    if (editor.readOnly) {
        Tell("Access Denied", "This level has been flagged as read only.");
        return false;
    }
    // An unset "do_overwrite" reads as 0, so by default an existing file of another level leads to
    // the question.
    return SaveLevel(editor, FieldInt(editor, "do_overwrite") != 0);
}

// Leaves editor.path alone, so the next normal save still goes to the level's own file. The
// returned name has no "Level\" in front, and a read-only level can be tested too.
std::string SaveTestLevel(MapEditor& editor)
{
    if (!ValidateLevelForSave(editor, kValidateAll))
        return "";
    return SaveLevelDocument(editor, std::string("Level\\") + kEditorTestLevel) ? kEditorTestLevel : "";
}

void SetTestedLevel(const std::string& levelName)
{
    // Saving the same level again during a test keeps its checkpoints; only a change of name
    // clears them.
    if (g_testLevelName == levelName)
        return;
    g_testLevelName = levelName;
    PlayerProfile& profile = CurrentProfile();
    for (const std::string& leaf : profile.ListCheckpoints(kEditorTestLevel)) {
        // Failures to delete are ignored, and the loop goes on with the remaining checkpoints.
        std::error_code error;
        std::filesystem::remove(GetUserPath(profile.GetPath() + "\\Checkpoints\\" + leaf), error);
    }
}

const std::string& TestedLevelName()
{
    return g_testLevelName;
}
