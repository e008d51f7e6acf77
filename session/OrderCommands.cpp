// The simulation's orders among the commands: flimbs made and ordered, the world's update,
// traps, modes, morph counts, decorations and the host's pace.
#include "app/FileManager.h"
#include "app/GameClock.h"
#include "app/Log.h"
#include "game/GameController.h"
#include "game/OrderEffects.h"
#include "game/WorldUpdate.h"
#include "modes/ModeServices.h"
#include "session/ClientCommandState.h"
#include "session/CommandRooms.h"
#include "session/LoadingWindows.h"
#include "session/SessionGame.h"
#include "session/SessionHooks.h"
#include "traps/Trap.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/GameHooks.h"
#include "world/TrapRegistry.h"
#include "world/WorldServices.h"

using namespace netfield;

namespace {

// Serves two requests with one record: kind 'c' moves a flimb that exists, and every other kind
// spawns one through SpawnFlimb.
void CreateFlimb(const uint8_t* r)
{
    SpawnArgs a;
    a.x = static_cast<int32_t>(GetU32(r, kCreateFlimbX));
    a.y = static_cast<int32_t>(GetU32(r, kCreateFlimbY));
    // Only the low seven bits pick the kind, so a byte of 0xE3 reads as 0x63, which is 'c', and
    // takes the placement branch below.
    a.kind = r[kCreateFlimbKind] & 0x7F;
    a.flags = r[kCreateFlimbFlags];
    // Placement uses just the id and the position, and an id that names no flimb is ignored
    // without a log line. The return keeps a move from also spawning a second flimb.
    if (a.kind == 'c') {
        if (Flimb* flimb = FindFlimbById(static_cast<int16_t>(GetU16(r, kCreateFlimbId))))
            PlaceFlimbAt(*flimb, a.x, a.y);
        return;
    }
    // Flag bit 0x80 takes 40 off y, so a y of 200 spawns at 160. The bit stays set in the flags
    // handed to SpawnFlimb.
    if (a.flags & 0x80)
        a.y -= 40;
    a.b20 = r[kCreateFlimbGravity];
    a.b21 = r[kCreateFlimbBehaviour];
    a.b22 = r[kCreateFlimbType];
    a.u24 = GetU16(r, kCreateFlimbFacing);
    a.u26 = GetU16(r, kCreateFlimbEnergy);
    a.b28 = r[kCreateFlimbAttributes];
    SessionGame().SpawnFlimb(a);
}

void UpdateFlimbType(const uint8_t* r)
{
    const uint16_t id = GetU16(r, kFlimbTypeFlimb);
    const uint8_t type = r[kFlimbTypeType];
    const uint8_t sub = r[kFlimbTypeSubKind];
    // With sub 'B' the id field is a group number and the order goes to the whole group. A 'B'
    // whose id is kControllerGroups or more falls through and is looked up as a flimb.
    if (sub == 'B' && id < kControllerGroups) {
        SessionGame().OrderGroup(static_cast<uint8_t>(id));
        return;
    }
    // The unsigned field is read again as signed, so 0xFFFF looks up flimb -1, and the warning
    // below prints the same signed value.
    Flimb* flimb = FindFlimbById(static_cast<int16_t>(id));
    if (!flimb) {
        // In these two modes an unknown id is dropped silently; elsewhere it is dropped with a
        // warning.
        const int mode = CurrentGameModeIndex();
        if (mode != kMultiverseMode && mode != kLoopMode)
            WriteLog("WARNING: Bad flimb id for update type %d\n", static_cast<int16_t>(id));
        return;
    }
    OrderFlimbType(*flimb, type, sub, GetU32(r, kFlimbTypeArgument));
}

void UpdateFlimbs()
{
    ClientCommandState& state = CommandState();
    // ModeNotifyModifiers comes before UpdateWorld, so whatever it changes already counts in this
    // update rather than the next.
    ModeNotifyModifiers();
    UpdateWorld();
    // The stamp is taken after the world has been updated, so a gap measured from it leaves out
    // the time the update itself took.
    state.lastPlaybackUpdate = gameClock.Now();
    if (state.waiting)
        AnimateNetLoadThrobber(SteadyMilliseconds);
}

void UpdateTrap(const uint8_t* r)
{
    const uint32_t trapId = GetU32(r, kUpdateTrapId);
    // The lookup takes a signed id, so a value above INT32_MAX, such as 0x80000000, counts as no
    // trap instead of turning negative in the cast.
    Trap* trap = trapId <= static_cast<uint32_t>(INT32_MAX) ? FindTrapById(static_cast<int32_t>(trapId)) : nullptr;
    if (!trap) {
        WriteLog("UPDATE_TRAP names no trap %u; dropped\n", trapId);
        return;
    }
    // A state that cannot be taken is dropped whole: no activation either.
    if (!SessionGame().LoadTrapState(*trap, VariableText(r)))
        return;
    // Activation follows the state load, so the trap acts from its new state. The flimb id is 32
    // bits wide here, and Activate receives null when it names no flimb.
    if (r[kUpdateTrapTrigger])
        trap->Activate(FindFlimbById(static_cast<int32_t>(GetU32(r, kUpdateTrapFlimb))));
}

void SetHostVariable(const uint8_t* r)
{
    const uint32_t variable = GetU32(r, kHostVariable);
    const uint32_t value = GetU32(r, kHostVariableValue);
    if (variable == kHostVarMsPerUpdate) {
        // A pace of zero is ignored and the previous one stays in force.
        if (value)
            CommandState().msPerUpdate = value;
    } else if (variable == kHostVarPause) {
        // Pausing works only from running, and resuming only from paused. A repeated pause, any
        // other run state or a value other than 0 and 1 leaves runState as it was.
        int32_t& run = Controller().runState;
        if (value == 1 && run == kRunRunning)
            run = kRunPaused;
        else if (value == 0 && run == kRunPaused)
            run = kRunRunning;
        // This runs for every pause record, even one that changed nothing, so gameState equals
        // runState afterwards.
        Controller().gameState = run;
    }
}

void GulpChange(const uint8_t* r)
{
    if (Flimb* flimb = FindFlimbById(static_cast<int16_t>(GetU16(r, kGulpChangeFlimb))))
        SetFlimbGulpVariant(*flimb, r[kGulpChangeOn] != 0);
}

void NetBash(const uint8_t* record)
{
    const NetBashArgs args = ReadNetBash(record);
    // Stays 0 when the brush file cannot be opened, which then logs a mismatch unless the record's
    // own checksum is 0 too.
    uint32_t local = 0;
    if (fileManager)
        if (const int handle = fileManager->Open(args.brushFile)) {
            local = fileManager->GetCrc(handle);
            fileManager->Close(handle);
        }
    if (local != args.crc)
        WriteLog("BAD CRC ON BRUSH FILE! net:%u curr:%u\n", args.crc, local);
    // The bash goes ahead even after a mismatch, since the checksum only decides the log line. The
    // factor is 180 divided by pi, turning radians into degrees: 1.5708 becomes about 90.
    SessionGame().BashBrushFile(args, args.rotation * 57.29577951308232f);
}

void Decoration(const uint8_t* record)
{
    if (Flimb* flimb = FindFlimbById(static_cast<int16_t>(GetU16(record, kDecorationFlimb))))
        SessionGame().SetDecoration(*flimb, GetText(record, kDecorationName, kDecorationNameBytes));
}

} // namespace

void AddOrderCommands(CommandTable& table)
{
    // The lambdas wrap handlers that return nothing, because a table entry has to return a value;
    // here that is 0 throughout.
    table.Add(kCmdCreateFlimb, [](const uint8_t* r) { CreateFlimb(r); return 0; });
    table.Add(kCmdUpdateFlimbType, [](const uint8_t* r) { UpdateFlimbType(r); return 0; });
    table.Add(kCmdUpdateFlimbs, [](const uint8_t*) { UpdateFlimbs(); return 0; });
    table.Add(kCmdGulpChange, [](const uint8_t* r) { GulpChange(r); return 0; });
    // Registered with an empty handler, so a key change record is accepted and alters nothing
    // here.
    table.Add(kCmdKeyChange, [](const uint8_t*) { return 0; });
    table.Add(kCmdActionSelect, [](const uint8_t* r) {
        SetGroupActionBudget(r[kActionSelectAction], r[kActionSelectGroup], r[kActionSelectUses]);
        return 0;
    });
    table.Add(kCmdNetBash, [](const uint8_t* r) { NetBash(r); return 0; });
    table.Add(kCmdUpdateTrap, [](const uint8_t* r) { UpdateTrap(r); return 0; });
    table.Add(kCmdGameModeOptions, [](const uint8_t* r) { ModeReadStateDocument(VariableText(r)); return 0; });
    table.Add(kCmdUpdateModifier, [](const uint8_t* r) { ModeApplyModifierRecord(r, RecordLength(r)); return 0; });
    table.Add(kCmdUpdateMorphCount, [](const uint8_t* r) { SessionGame().ReadMorphCounts(VariableText(r)); return 0; });
    table.Add(kCmdSetHostVariable, [](const uint8_t* r) { SetHostVariable(r); return 0; });
    table.Add(kCmdDecoration, [](const uint8_t* r) { Decoration(r); return 0; });
    table.Add(kCmdBattleSkill, [](const uint8_t* r) {
        // The value is stored before the mode is told, so mode code that reads the command state
        // sees the new skill.
        CommandState().battleSkill = GetU32(r, kBattleSkillValue);
        ModeApplyBattleSkill(r, RecordLength(r));
        return 0;
    });
    table.Add(kCmdFreezeTime, [](const uint8_t*) { ModeCountFreeze(); return 0; });
}
