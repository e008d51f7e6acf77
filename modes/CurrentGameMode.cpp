// The current game mode and the operations other subsystems call on it.
#include "app/Log.h"
#include "world/SimulationState.h"
#include "world/CampaignContext.h"
#include "modes/GameMode.h"
#include "modes/GameModifier.h"
#include "modes/MatchOptions.h"
#include "modes/MatchWorld.h"
#include "modes/ModeServices.h"
#include "modes/MultiverseMatchMode.h"
#include "modes/OrderFields.h"
#include "world/WorldServices.h"

namespace {

// Holds the one owning pointer to the mode. As a function-local static it is built on first use,
// so a call during static initialization still finds a valid, empty pointer.
std::unique_ptr<GameMode>& Current()
{
    static std::unique_ptr<GameMode> mode;
    return mode;
}

// Set by MarkMatchStarted, which GameMode::StartMatch calls. Replacing or clearing the mode leaves
// it set, because it belongs to no mode object.
bool g_matchStarted = false;

// The simulation's calls on the current mode (world/ModePort.h), installed when the library loads.
class CurrentModePort final : public ModePort {
public:
    // Each override has to cope with there being no mode: questions then get a neutral answer and
    // events are dropped.
    int ModeIndex() override;
    bool AcceptsCommand(int32_t flimbId) override;
    bool MaySelect(int32_t flimbId) override;
    int SelectionFilter() override;
    void FlimbDied(int32_t flimbId) override;
    void FlimbTypeChange(int32_t flimbId, int newType, int oldType) override;
    bool FlimbSaved(int32_t flimbId, int32_t exitTrapId) override;
    void SetResult(int32_t code, int32_t group) override;
    void OnPickup(int32_t trapId, int32_t flimbId) override;
    void OnObjectLost(int32_t trapId) override;
    void OnBlast(int32_t sourceFlimbId, float x, float y, int kind) override;
    bool QdotCollected(int32_t flimbId) override;
    bool OnKey(int code, int state, const IInputDevice* device) override;
    uint64_t StateHash() override;
    uint32_t NextFlimbId(int localFlag, int group, int originTrapId, int count) override;
    void FlimbCreated(int32_t flimbId) override;
};

CurrentModePort g_modePort;
// The comma expression runs SetModePort during static initialization and then yields true. The
// constant exists only for that side effect, hence maybe_unused.
[[maybe_unused]] const bool g_modePortInstalled = (SetModePort(&g_modePort), true);

} // namespace

GameMode* CurrentGameMode()
{
    return Current().get();
}

// Takes ownership. The reset empties the pointer before the old mode's destructor runs, so a
// CurrentGameMode call from that destructor gets null.
void SetCurrentGameMode(std::unique_ptr<GameMode> mode)
{
    Current().reset(); // the old mode goes before the new one takes its place
    Current() = std::move(mode);
}

// The old mode is destroyed before the new constructor runs, so two modes never overlap here. An
// index outside 0 to 6 leaves no current mode and returns null. The returned pointer is not owned
// by the caller and dies with the next create, set or clear.
GameMode* CreateCurrentGameMode(int index)
{
    Current().reset();
    Current() = GameMode::Create(index);
    return Current().get();
}

void ClearCurrentGameMode()
{
    Current().reset();
}

int CurrentModePort::ModeIndex()
{
    return Current() ? Current()->modeIndex : kNoModeIndex;
}

// The order of the tests sets the priority: a networked match of mode 4 is a network game, not a
// battle. The campaign flag counts only for a local game whose mode is neither 4 nor 5.
int GameTypeOf(bool networked, int modeIndex, bool campaignLevel)
{
    if (networked)
        return kGameTypeNetwork;
    if (modeIndex == 4)
        return kGameTypeFlimbMasterBattle;
    if (modeIndex == 5)
        return kGameTypeQuantumLoop;
    return campaignLevel ? kGameTypeCampaign : kGameTypeSinglePlayer;
}

int CurrentGameType()
{
    return GameTypeOf(Simulation().sessionKind == kSessionNetworked, CurrentGameModeIndex(),
                      CurrentFlimbMaster() != nullptr);
}

// An index outside the table gives the entry with null names, which becomes an empty string here
// so callers need no null check.
const char* GameModeKeyName(int index)
{
    const char* name = GameMode::Info(index).keyName;
    return name ? name : "";
}

const char* GameModeShortCode(int index)
{
    const char* prefix = GameMode::Info(index).prefix;
    return prefix ? prefix : "";
}

int GameModeIndexFromName(const std::string& name)
{
    return GameMode::IndexFromName(name);
}

int GameModeIndexFromPrefix(const std::string& prefix)
{
    return GameMode::IndexFromPrefix(prefix);
}

bool IsMatchStarted()
{
    return g_matchStarted;
}

void MarkMatchStarted()
{
    g_matchStarted = true;
    // Every game of a level switches its particles on here, alike.
    SetParticlesEnabled(true);
}

void ModeStartMatch()
{
    if (GameMode* mode = CurrentGameMode())
        mode->StartMatch();
}

void ModeUpdate()
{
    if (GameMode* mode = CurrentGameMode())
        mode->UpdateMessages();
}

bool ModeIsMatchOver()
{
    GameMode* mode = CurrentGameMode();
    return mode && mode->IsMatchOver();
}

void ModeGameOver()
{
    if (GameMode* mode = CurrentGameMode())
        mode->GameOver();
}

// Without a mode nothing restricts commands, so the answer is yes; MaySelect follows the same
// rule.
bool CurrentModePort::AcceptsCommand(int32_t flimbId)
{
    GameMode* mode = CurrentGameMode();
    return !mode || mode->MayIssueMorph(flimbId, 0);
}

bool CurrentModePort::MaySelect(int32_t flimbId)
{
    GameMode* mode = CurrentGameMode();
    return !mode || mode->IsFlimbControllable(flimbId);
}

int CurrentModePort::SelectionFilter()
{
    GameMode* mode = CurrentGameMode();
    return mode ? mode->SelectionFilter() : kAllGroups;
}

void CurrentModePort::FlimbCreated(int32_t flimbId)
{
    if (GameMode* mode = CurrentGameMode())
        mode->OnFlimbCreated(flimbId);
}

void CurrentModePort::FlimbDied(int32_t flimbId)
{
    if (GameMode* mode = CurrentGameMode())
        mode->OnFlimbDied(flimbId);
}

void CurrentModePort::FlimbTypeChange(int32_t flimbId, int newType, int oldType)
{
    if (GameMode* mode = CurrentGameMode())
        mode->OnFlimbTypeChange(flimbId, newType, oldType);
}

// True says only that a mode was there to handle the exit. It is also returned when OnFlimbExited
// does not find the flimb and does nothing.
bool CurrentModePort::FlimbSaved(int32_t flimbId, int32_t exitTrapId)
{
    GameMode* mode = CurrentGameMode();
    if (!mode)
        return false;
    mode->OnFlimbExited(flimbId, exitTrapId);
    return true;
}

// Without a mode the id comes straight from the world, the same source that GameMode::NextFlimbId
// uses, so ids keep running on one counter.
uint32_t CurrentModePort::NextFlimbId(int localFlag, int group, int originTrapId, int count)
{
    GameMode* mode = CurrentGameMode();
    return mode ? mode->NextFlimbId(localFlag, group, originTrapId, count) : CurrentMatchWorld().TakeFlimbId();
}

void CurrentModePort::SetResult(int32_t code, int32_t group)
{
    if (GameMode* mode = CurrentGameMode())
        mode->SetResult(code, group);
}

void CurrentModePort::OnPickup(int32_t trapId, int32_t flimbId)
{
    if (GameMode* mode = CurrentGameMode())
        mode->OnPickup(trapId, flimbId);
}

void CurrentModePort::OnObjectLost(int32_t trapId)
{
    if (GameMode* mode = CurrentGameMode())
        mode->OnObjectLost(trapId);
}

void CurrentModePort::OnBlast(int32_t sourceFlimbId, float x, float y, int kind)
{
    if (GameMode* mode = CurrentGameMode())
        mode->OnBlast(sourceFlimbId, x, y, kind);
}

bool CurrentModePort::QdotCollected(int32_t flimbId)
{
    GameMode* mode = CurrentGameMode();
    return mode && mode->OnQdotCollected(flimbId);
}

bool CurrentModePort::OnKey(int code, int state, const IInputDevice* device)
{
    GameMode* mode = CurrentGameMode();
    return mode && mode->OnKey(code, state, device);
}

int ModeCountFreeze()
{
    GameMode* mode = CurrentGameMode();
    return mode ? mode->CountFreeze() : 0;
}

int ModeFreezePenaltySeconds()
{
    GameMode* mode = CurrentGameMode();
    return mode ? mode->FreezePenaltySeconds() : 0;
}

void ModeReadOptions(xmlNode* node, xmlNode* defaults)
{
    if (GameMode* mode = CurrentGameMode())
        mode->ReadOptions(node, defaults);
}

void ModeWriteOptions(xmlNode* node)
{
    if (GameMode* mode = CurrentGameMode())
        mode->WriteOptions(node);
}

std::string ModeStateDocument()
{
    GameMode* mode = CurrentGameMode();
    return mode ? WriteModeStateDocument(*mode) : std::string();
}

bool ModeReadStateDocument(const std::string& xml)
{
    GameMode* mode = CurrentGameMode();
    return mode && ReadModeStateDocument(*mode, xml);
}

// Overwrites the cached objective directly, since GetObjectiveTextCached rebuilds only an empty
// text and would otherwise go on returning the old one.
void ModeRefreshTexts()
{
    if (GameMode* mode = CurrentGameMode()) {
        mode->ResetStatLabels();
        mode->objectiveText = mode->GetObjectiveText();
    }
}

uint64_t CurrentModePort::StateHash()
{
    GameMode* mode = CurrentGameMode();
    return mode ? mode->StateHash() : 0;
}

bool ModeCopiesFlimbsAcrossUniverses()
{
    GameMode* mode = CurrentGameMode();
    return mode && mode->CopiesFlimbsAcrossUniverses();
}

namespace {

constexpr size_t kModifierRecordSize = 10;
constexpr size_t kBattleSkillRecordSize = 12;

// Reads the low byte first on any host: 02 01 00 00 gives 258. Each byte is widened to uint32_t
// before the shift, because a byte of 0x80 or more shifted by 24 as a signed int would reach the
// sign bit.
uint32_t ReadU32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace

// The length is checked before any field is read, and Apply runs only once both the modifier and
// the flimb are known to exist. Every refusal is logged and returns false with the match
// unchanged.
bool ModeApplyModifierRecord(const uint8_t* record, size_t length)
{
    if (!record || length < kModifierRecordSize) {
        WriteLog("UPATE_MODIFIER of %u bytes is too short; ignored\n", unsigned(length));
        return false;
    }
    GameMode* mode = CurrentGameMode();
    const uint8_t index = record[orderfield::kModifierIndex];
    GameModifier* modifier = mode ? mode->FindModifier(index) : nullptr;
    if (!modifier) {
        WriteLog("UPATE_MODIFIER for modifier %d that the match does not have; ignored\n", int(index));
        return false;
    }
    // The record carries the flimb id as 16 bits, so ids from 0 to 65535 are all it can name.
    const int32_t flimbId = orderfield::ReadU16At(record, orderfield::kModifierFlimb);
    FlimbInfo flimb;
    if (!CurrentMatchWorld().FindFlimb(flimbId, flimb)) {
        WriteLog("UPATE_MODIFIER for flimb %d that is gone; ignored\n", flimbId);
        return false;
    }
    modifier->Apply(flimbId);
    return true;
}

bool ModeApplyBattleSkill(const uint8_t* record, size_t length)
{
    if (!record || length < kBattleSkillRecordSize) {
        WriteLog("BATTLESKILL of %u bytes is too short; ignored\n", unsigned(length));
        return false;
    }
    // The cast gives null both for no mode and for a mode of another type, so one test covers the
    // two cases.
    auto* race = dynamic_cast<MultiverseMatchMode*>(CurrentGameMode());
    if (!race) {
        WriteLog("BATTLESKILL outside a Multiverse match; ignored\n");
        return false;
    }
    // The value fills bytes 8 to 11, which is why a record needs at least 12 bytes.
    return race->SetDifficulty(int32_t(ReadU32(record + 8)));
}

// Gives the result as the local player sees it, or kResultRunning while the match goes on. A code
// set by the mode comes first; otherwise the exits decide a single-player game.
int ModeSettledResult()
{
    GameMode* mode = CurrentGameMode();
    if (!mode || !mode->IsMatchOver())
        return kResultRunning;
    const MatchWorld& world = CurrentMatchWorld();
    if (mode->resultCode != kResultRunning) {
        int result = mode->resultCode;
        // The stored code is told from the winning group's side. If group 2 won with kResultWon, a
        // player in group 0 gets kResultLost. With kNoGroup there is no side to turn, and codes
        // outside the four cases pass unchanged.
        if (mode->winningGroup != kNoGroup && world.LocalGroup() != mode->winningGroup) {
            switch (result) {
            case kResultWon: result = kResultLost; break;
            case kResultLost: result = kResultWon; break;
            case kResultSingleLost: result = kResultSingleWon; break;
            case kResultSingleWon: result = kResultSingleLost; break;
            default: break;
            }
        }
        return result;
    }
    // A multiplayer match that is over but has no code yet still counts as running, because the
    // exits alone cannot name a winner.
    if (world.IsMultiplayerMatch())
        return kResultRunning;
    // Only exits both enabled and active count, and one that falls short loses the level: 9 saved
    // of 10 required is a loss, even if another exit has a surplus. With no such exit the level is
    // won.
    for (const ExitInfo& exit : world.Exits())
        if (exit.enabled && exit.active && exit.saved < exit.required)
            return kResultSingleLost;
    return kResultSingleWon;
}

void ModeNotifyModifiers()
{
    if (GameMode* mode = CurrentGameMode()) {
        mode->NotifyModifiers();
        mode->AllModifiersReady();
    }
}

// With no mode every record is accepted, in line with AcceptsCommand.
bool ModeAcceptCommand(const uint8_t* record, size_t length)
{
    GameMode* mode = CurrentGameMode();
    return !mode || mode->AcceptCommand(record, length);
}

// Returns the stored code as it is, without the change of side that ModeSettledResult makes for
// players outside the winning group.
int ModeResultCode()
{
    GameMode* mode = CurrentGameMode();
    return mode ? mode->resultCode : 0;
}
