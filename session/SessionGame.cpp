#include "session/SessionGame.h"

#include "app/FileManager.h"
#include "app/GameException.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "game/GameController.h"
#include "game/GameServices.h"
#include "game/LevelConfig.h"
#include "game/LevelFile.h"
#include "game/LevelForPlay.h"
#include "game/LevelLoader.h"
#include "game/OrderEffects.h"
#include "modes/ModeServices.h"
#include "session/ClientCommandState.h"
#include "session/GameServer.h"
#include "session/NetCommand.h"
#include "traps/Trap.h"
#include "world/ActionChecks.h"
#include "world/AnimationSpec.h"
#include "world/Flimb.h"
#include "world/FlimbTable.h"
#include "world/Landscape.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"
#include "world/WorldServices.h"
#include "world/WorldState.h"

#include <filesystem>
#include <system_error>

namespace {

SessionGameState* g_installed = nullptr;

} // namespace

SessionGameState& SessionGame()
{
    static SessionGameState adapter;
    return g_installed ? *g_installed : adapter;
}

void SetSessionGame(SessionGameState* game)
{
    g_installed = game;
}

std::string SessionGameState::MakeLevelPath(const std::string& name)
{
    std::string path = name.find_first_of("\\/") == std::string::npos ? "Level\\" + name : name;
    if (!EndsWithNoCase(path, ".flevel"))
        path += ".flevel";
    return path;
}

bool SessionGameState::ResolveLevel(const std::string& name, SessionLevelInfo& info)
{
    resolved_ = ReadLevelFile(MakeLevelPath(name));
    return InfoFromRead(name, *resolved_, info);
}

bool SessionGameState::ResolveLevelAsked(const std::string& name, uint32_t crc, SessionLevelInfo& info)
{
    if (CurrentServer() && resolved_ && resolved_->outcome == LevelFileRead::kRead && resolved_->crc == crc &&
        resolved_->path == MakeLevelPath(name))
        return InfoFromRead(name, *resolved_, info);
    return ResolveLevel(name, info);
}

bool SessionGameState::InfoFromRead(const std::string& name, const LevelFileRead& read, SessionLevelInfo& info)
{
    levelProblem_.clear();
    const std::string& path = read.path;
    if (read.outcome == LevelFileRead::kMissing) {
        // A file the game's folders do not hold: one elsewhere on this machine is named so.
        std::error_code error;
        const bool elsewhere = !IsConfinedRelativePath(path) && std::filesystem::is_regular_file(name, error);
        levelProblem_ = elsewhere ? name + " is outside the game's folders" : path + " not found";
        return false;
    }
    if (read.outcome == LevelFileRead::kDamaged) {
        if (read.problemThrown)
            WriteLog("Level %s: %s\n", path.c_str(), read.problem.c_str());
        else
            WriteLog("Level %s has no readable summary\n", path.c_str());
        levelProblem_ = path + " is damaged: " + read.problem;
        return false;
    }
    const LevelChooserEntry& entry = read.summary;
    info = {};
    info.name = name;
    info.path = path;
    info.crc = read.crc;
    info.hash = entry.hash;
    info.title = entry.title;
    // The edit-only permissions (2 "EditOnly", 3 "PlayTestOnly") stand for the level's kind.
    if (entry.permission == 2 || entry.permission == 3)
        info.kind = entry.permission;
    else
        info.kind = entry.playerKind == kLevelMultiplayer ? 1 : 0;
    info.modeIndex = entry.gameMode;
    for (size_t g = 0; g < info.groupsInUse.size(); ++g)
        info.groupsInUse[g] = entry.groups[g].present;
    return true;
}

int SessionGameState::LoadLevelForGameData(const std::string& name, uint32_t crc)
{
    // The session's rules on the server's checksum (0: none to compare; a playback warns and
    // plays on; the host loads what it has), then the controller loads the level. The file
    // this start resolved is loaded as read when it is the one the server names; any other
    // is read here, once.
    const std::string path = MakeLevelPath(name);
    std::shared_ptr<LevelFileRead> read = std::move(resolved_);
    resolved_.reset();
    if (!read || read->outcome != LevelFileRead::kRead || crc == 0 || read->crc != crc || read->path != path)
        read = ReadLevelFile(path);
    if (read->outcome == LevelFileRead::kMissing) {
        WriteLog("Error : [%s] not found!!!!!\n", path.c_str());
        return kNrFileNotFound;
    }
    const uint32_t fileCrc = read->crc;
    if (crc != 0 && fileCrc != crc) {
        if (CommandState().sessionKind != kSessionLive)
            WriteLog("WARNING: playback level crc doesn't match crc from savegame, playback may be incorrect\n");
        else if (!CurrentServer())
            return kNrBadCrc;
    }
    SessionLevelInfo info;
    if (!InfoFromRead(name, *read, info))
        return kNrBadFormat;
    if (!GameLandscape())
        InitLandscape();
    static_assert(int(kLoadFileMissing) == int(kNrFileNotFound) && int(kLoadedForPlay) == int(kNrLoadLevelOk)
                  && int(kLoadChecksumDiffers) == int(kNrBadCrc) && int(kLoadUnreadable) == int(kNrBadFormat));
    // The checksum accepted above is the file's own.
    const int32_t code = LoadLevelForPlay(PlayLevelRequest{name, fileCrc, std::move(read)});
    if (code != kLoadedForPlay)
        return code;
    loaded_ = info;
    return kNrLoadLevelOk;
}

bool SessionGameState::GroupHasStartTrap(uint8_t group) const
{
    for (const Trap* trap : GetTrapsOfKind(kTrapStart))
        if (trap->Group() == group)
            return true;
    return false;
}

void SessionGameState::ResetLevel()
{
    DeleteAllTraps();
    ClearWorldFlimbs(World());
    World().clock = {};
    if (Landscape* land = GameLandscape())
        land->Clear();
    ClearLandscapePrimitives();
    // The pool starts empty (and off until the match starts) on every load, so that a
    // level played again, or a playback rewound, runs as it did the first time.
    ResetParticles();
    ClearCurrentGameMode();
    ResetGameController();
    GameController& controller = Controller();
    // The clock starts again: the chat's lines of the level left are history now, not new.
    controller.messages.RetireAll();
    controller.levelFile.clear();
    controller.levelTitle.clear();
    controller.gameState = kRunNone;
    controller.matchRunning = 0;
    loaded_ = {};
}

void SessionGameState::StartMatch()
{
    // The controller's match start: control, unused groups' traps, the traps stamped into
    // the land, the run state, the view and the game mode.
    ::StartLevel();
    GameController& controller = Controller();
    controller.gameState = controller.runState;
    controller.matchRunning = 1;
}

void SessionGameState::EndMatch()
{
    GameController& controller = Controller();
    controller.gameState = controller.runState;
    controller.matchRunning = 0;
    ShowGameOverView();
}

Flimb* SessionGameState::SpawnFlimb(const SpawnArgs& a)
{
    // CREATE_FLIMB's fields in record order: the kind is the group, the flags the size class
    // (bit 7 is the record's own), byte 20 the gravity, byte 21 the behaviour, byte 22 the
    // type, u16 24 the facing, u16 26 the energy, byte 28 the attribute bit.
    OrderedFlimb order;
    order.x = a.x;
    order.y = a.y;
    order.group = a.kind;
    order.sizeClass = static_cast<int8_t>(a.flags & 0x7F);
    order.gravity = static_cast<uint8_t>(a.b20 & 3);
    order.behaviour = a.b21;
    order.type = a.b22;
    order.facing = static_cast<int16_t>(a.u24);
    order.energy = a.u26;
    order.attribute = a.b28;
    return SpawnOrderedFlimb(order);
}

bool SessionGameState::CanTakeType(const Flimb& flimb, uint8_t type)
{
    return FlimbCanTakeType(flimb, type);
}

void SessionGameState::ApplyType(Flimb& flimb, uint8_t type)
{
    flimb.SetType(type);
}

void SessionGameState::OrderMovement(Flimb& flimb, uint8_t order)
{
    OrderFlimbMovement(flimb, order);
}

void SessionGameState::OrderGroup(uint8_t group)
{
    DetonateGroup(group);
}

void SessionGameState::HighlightFlimb(Flimb& flimb, int, bool on)
{
    SetFlimbHighlighted(flimb, on);
}

void SessionGameState::SetDecoration(Flimb& flimb, const std::string& name)
{
    SetFlimbDecoration(flimb, name);
}

void SessionGameState::BashBrushFile(const NetBashArgs& args, float degrees)
{
    // The record's integers are the point, its further arguments the material, the affected
    // materials and the tint; the flag centres the brush on the point.
    OrderedBash order;
    order.brushFile = args.brushFile;
    order.x = args.a;
    order.y = args.b;
    order.material = args.c;
    order.affectedMaterials = args.e;
    order.tint = args.d;
    order.scaleX = args.scaleX;
    order.scaleY = args.scaleY;
    order.degrees = degrees;
    order.centred = args.flag != 0;
    BashOrderedBrush(order);
}

bool SessionGameState::LoadTrapState(Trap& trap, const std::string& xml)
{
    return LoadTrapStateDocument(trap, xml);
}

std::string SessionGameState::TrapStateXml(const Trap& trap)
{
    return TrapStateDocument(trap);
}

void SessionGameState::ReadMorphCounts(const std::string& xml)
{
    ReadManagerStateDocument(xml);
}

bool SessionGameState::EditorTest() const
{
    return Controller().editorTest != 0;
}
