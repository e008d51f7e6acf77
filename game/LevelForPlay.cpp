/*
 * Takes a level from file to running match and handles the view and result around it.
 * LoadLevelForPlay judges the file, has the level loader build the world, then copies the mode and
 * groups into the controller. StartLevel and the view placement read that controller and world
 * state rather than arguments, so they need a successful load first. WriteReceivedLevelPreview
 * stands apart: it uses the loader's preview mode and leaves the match alone.
 */
#include "game/LevelForPlay.h"

#include "app/ConsoleParam.h"
#include "app/FileManager.h"
#include "app/GameClock.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "world/Directions.h"
#include "game/GameController.h"
#include "world/GameHooks.h"
#include "game/LevelFile.h"
#include "game/LevelLoader.h"
#include "game/LevelManager.h"
#include "gui/LoadingScreen.h"
#include "gui/MessageBox.h"
#include "media/DXManager.h"
#include "media/SoundManager.h"
#include "modes/ModeServices.h"
#include "platform/desktop/OpenUrl.h"
#include "traps/Trap.h"
#include "world/FlimbTable.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"
#include "world/ViewServices.h"
#include "world/WorldState.h"

#include <algorithm>

namespace {

constexpr uint32_t kViewMoveMs = 500;

void SetConsoleInt(const char* name, int value)
{
    if (ConsoleParam* param = ConsoleParam::Find(name))
        param->SetInt(value);
}

// The fallback covers only a parameter that is not found; a stored 0 comes back as 0.
int ConsoleIntOr(const char* name, int fallback)
{
    const ConsoleParam* param = ConsoleParam::Find(name);
    return param ? param->GetInt() : fallback;
}

// The level's groups as the reader found them become the controller's group entries.
void TakeGroups(const LevelLoader& loader)
{
    GameController& controller = Controller();
    for (size_t g = 0; g < controller.groups.size(); ++g) {
        const GroupSetup& setup = loader.info.groups[g];
        GroupEntry& entry = controller.groups[g];
        // A group that is present but not available stays listed without being in use. In a
        // single-player level of mode 0 the loader leaves only the default group available.
        entry.inUse = setup.present && setup.available ? 1 : 0;
        entry.listed = setup.present;
        std::copy(setup.actions.begin(), setup.actions.end(), entry.uses.begin());
        entry.team = static_cast<uint8_t>(g);
        entry.gravity = setup.gravity;
    }
    if (controller.modeIndex == 4) {
        // Multiverse: every universe's group starts with the same budgets.
        const int32_t source = controller.sessionKind == kSessionNetworked ? 0 : std::max(loader.defaultGroup, 0);
        // The source is slot 0 in a networked session and the level's default group otherwise,
        // where the loader's initial -1 becomes 0.
        const auto uses = controller.groups[static_cast<size_t>(source)].uses;
        for (GroupEntry& entry : controller.groups)
            entry.uses = uses;
    }
    controller.stats = {};
}

// The group whose view is placed: the local player's team, for a spectator (or without a
// local player) the first group in use.
int32_t ViewGroup()
{
    const GameController& controller = Controller();
    const PlayerRecord* local = controller.localPlayer;
    // A team outside the group table falls through to the search below, so any result but -1 can
    // index the controller's groups.
    if (local && !local->spectator && local->team < kControllerGroups)
        return local->team;
    for (size_t g = 0; g < controller.groups.size(); ++g)
        if (controller.groups[g].inUse)
            return static_cast<int32_t>(g);
    return -1;
}

// The first match in table order wins; the test is only that the record is not free and belongs to
// the group.
const Flimb* FirstAliveFlimb(uint8_t group)
{
    for (const Flimb& flimb : World())
        if (!flimb.IsFree() && flimb.group == group)
            return &flimb;
    return nullptr;
}

void PlaceView()
{
    if (!GameViewOpen())
        return;
    // Done before a group is looked for, so the direction is reset even when no group is found and
    // the view stays where it is.
    ResetGameViewDirection();
    const int32_t group = ViewGroup();
    if (group < 0)
        return;
    const auto g = static_cast<uint8_t>(group);
    if (Trap* camera = FindCameraTrapOfGroup(g)) {
        // Each peer places its own view: the camera moves the view only.
        camera->MoveViewToTarget();
    } else if (const Flimb* followed = FollowedFlimb()) {
        CentreGameViewOn(*followed);
    } else {
        // Only a group with any gravity turns the view: to the Start trap's rotation as a
        // direction, or to the flimb's own gravity.
        const bool anyGravity = Controller().groups[g].gravity == kAnyGravity;
        if (const Trap* start = FindStartTrapOfGroup(g)) {
            ScrollGameViewTo(start->x, start->y, kViewMoveMs);
            if (anyGravity)
                TurnGameViewTo(AngleToDirection(static_cast<int32_t>(start->rotation)));
        } else if (const Flimb* flimb = FirstAliveFlimb(g)) {
            ScrollGameViewTo(flimb->x, flimb->y, kViewMoveMs);
            if (anyGravity)
                TurnGameViewTo(flimb->gravity);
        }
    }
}

void ShowLonelyMatch()
{
    ShowClosableMessageBox(
        TranslateText("Lonely Match"),
        TranslateText("It seems you've started a multiplayer match by yourself, how sad.\n\nWould you like some help "
                      "finding other online players?"),
        {{TranslateText("Yes"), [](Primitive*, Button*) { platform::OpenUrl(kLonelyMatchHelpUrl); }}, {TranslateText("No"), nullptr}});
}

} // namespace

int32_t LoadLevelForPlay(const PlayLevelRequest& request)
{
    if (!EqualsNoCase(GetFileTitle(request.name, true), "editor-test-level"))
        SetConsoleInt("demigod", 0);
    // "Cave" becomes "Cave.flevel" and then "Level\Cave.flevel"; a part the name already has is
    // not added twice.
    const std::string name = EndsWithNoCase(request.name, ".flevel") ? request.name : request.name + ".flevel";
    const std::string path = StartsWithNoCase(name, "Level\\") ? name : "Level\\" + name;
    int32_t code = kLoadedForPlay;
    std::shared_ptr<LevelFileRead> file = request.file;
    if (!file || !EqualsNoCase(file->path, path))
        file = ReadLevelFile(path);
    // A damaged file is not turned away here: it takes the checksum test like a readable one, and
    // the load below decides.
    if (file->outcome == LevelFileRead::kMissing) {
        WriteLog("Error : [%s] not found!!!!!\n", path.c_str());
        code = kLoadFileMissing;
    } else if (file->crc != request.checksum) {
        if (PlaybackRunning())
            WriteLog("WARNING: playback level crc doesn't match crc from savegame, playback may be incorrect\n");
        else
            code = kLoadChecksumDiffers;
    }
    // On a host the code set above is dropped, and the result of the load itself is returned
    // instead.
    if (code != kLoadedForPlay && !GameServerExists())
        return code;

    LevelChooserEntry summary;
    Levels().ResolveRead(name, *file, summary);
    // Stands while the level loads; a load that succeeds replaces it with the loader's own record.
    Controller().currentLevel = summary;

    LoadingScreen screen;
    screen.StartWorker();
    soundManager.PlayMusic("intro", true, false, 0.5f);

    // Moves the parsed document out of the file read when the paths agree, so the same read cannot
    // supply it to a second load.
    std::unique_ptr<LevelLoader> loader = LoadFlimbsLevel(*file, kLevelLoadGame);
    // Primitives count once and traps once per universe: 30 primitives and 10 traps in two
    // universes give 30 + 10 * 2 = 50. The minimum of 1 keeps the range from being zero for an
    // empty or unreadable level.
    screen.SetProgressRange(std::max(CountLevelLoadItems(*loader), 1));
    // Holds the screen by reference, so the screen must outlive the loader; declaring it first
    // ensures that.
    loader->progress = [&screen] { LevelLoadProgress(&screen); };
    const bool read = LoadLevel(*loader);
    // The match hears what the load found (a missing primitive, a single player's group).
    SendLevelLoadWarnings(*loader);
    if (read) {
        GameController& controller = Controller();
        // Must come before TakeGroups, which tests the mode index to decide whether the groups
        // share one budget.
        controller.modeIndex = loader->info.gameMode;
        TakeGroups(*loader);
        if (!controller.frontEndFlag && controller.sessionKind == kSessionNetworked && GameServerExists()) {
            CurrentProfile().SetSetting("last_multiplayer_hosted_level", name);
            CurrentProfile().Save();
            // Unlike the reset at the top, this one also applies to the editor's test level.
            SetConsoleInt("demigod", 0);
        }
    }
    CloseLevelDocument(*loader);
    screen.StopWorker();
    return read ? kLoadedForPlay : kLoadUnreadable;
}

void LevelLoadProgress(LoadingScreen* screen)
{
    // The count runs on from one load to the next, so a load's first clock update may come after
    // up to nine calls.
    static uint32_t calls = 0;
    if (calls++ % 10 == 0)
        gameClock.Update();
    if (screen)
        screen->AddProgress(1);
    PumpClientConnections();
    if (GameServerExists())
        CheckServerReceived();
}

void PlaceGameViewForLevel()
{
    PlaceView();
}

void StartLevel(const std::function<void(const char* step)>& trace)
{
    // Called after a step has finished, so a step that was skipped, or a mode that could not be
    // created, is not named.
    const auto note = [&](const char* step) {
        if (trace)
            trace(step);
    };
    GameController& controller = Controller();
    // Trap ids are reset by each game load, so an id kept from the last level could point at
    // another trap.
    World().traps.highlightedTrapId = -1;
    note("highlight");
    AssignControl();
    note("control");
    DisableUnusedGroupTraps();
    note("disable");
    StampTrapsIntoLand();
    note("stamp");

    controller.runState = kRunRunning;
    note("run");
    PlayLevelMusic();
    note("music");

    controller.levelStartTime = gameClock.Now();
    controller.counters = {};
    note("counters");

    if (controller.modeIndex == 3 || controller.modeIndex == 4) {
        ComputeHealthScale();
        note("health");
    }
    PlaceView();
    note("view");

    // A mode that exists already is kept; one is created only when there is none.
    if (!CurrentGameMode() && !CreateCurrentGameMode(controller.modeIndex))
        WriteLog("ERROR: could not create game mode\n");
    else
        note("mode");
    ModeStartMatch();
    note("start");

    // Without a publicServer parameter the server counts as public.
    if (!controller.frontEndFlag && controller.sessionKind == kSessionNetworked &&
        ConsoleIntOr("publicServer", 1) == 1 && controller.CountPlayers(-1, true) < 2 && controller.localPlayer &&
        controller.localPlayer->admin) {
        ShowLonelyMatch();
        note("lonely");
    }
    if (GameServerExists() && SessionStateWord() == 0 && !controller.frontEndFlag) {
        ReportMatchStart(controller.GetLevelName(true));
        note("stats");
    }
}

void ShowGameOverView()
{
    // Cleared before ModeGameOver, because clearing it afterwards would wipe the result the mode
    // decides.
    Controller().matchResult = -1;
    if (GameViewOpen())
        ZoomGameViewToFit(kViewMoveMs);
    ModeGameOver();
    for (Trap* trap : GetTrapsOfKind(kTrapAnnotation))
        trap->Deactivate();
}

bool WriteReceivedLevelPreview(const std::string& levelPath)
{
    ReleasePlayerAvatars();
    // Preview mode builds into the loader's private world and landscape, which keeps the running
    // match untouched.
    std::unique_ptr<LevelLoader> loader = LoadFlimbsLevel(levelPath, kLevelLoadPreview);
    bool written = false;
    if (LoadLevel(*loader) && loader->previewSurface) {
        std::string picture = levelPath;
        // Drops the seven characters of ".flevel", so "Cave.flevel" gives "Cave.jpg"; a path
        // without that ending just gets ".jpg" added.
        if (EndsWithNoCase(picture, ".flevel"))
            picture.resize(picture.size() - 7);
        picture += ".jpg";
        written = DXManager::SurfaceToFile(DXManager::kFormatJpeg, nullptr, loader->previewSurface.get(), picture, 95);
        if (!written)
            WriteLog("WARNING: the preview of %s could not be written\n", levelPath.c_str());
    }
    // Releases the preview surface, so the picture has to be written before this.
    CloseLevelDocument(*loader);
    return written;
}
