// Orders the session executes on the game: a group's order (the group goes SuperNova) and
// the groups' action budgets from UPDATE_MORPH_COUNT, with what a hostile record may hold.
#include "../support/LogCapture.h"
#include "../support/TestWorld.h"

#include "game/GameController.h"
#include "world/GameHooks.h"
#include "game/LevelConfig.h"
#include "session/ClientCommandState.h"
#include "session/CommandRooms.h"
#include "session/NetCommand.h"
#include "traps/Trap.h"
#include "world/Flimb.h"
#include "world/FlimbTable.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Feeds single records to the command executor and reads their effect from the flimbs, the traps,
// the controller and the log. The tests cover orders to a group or a single flimb, the budgets in
// an XML document, and which kinds of record have a handler. A result of 0 means that a handler
// took the record, even if it refused part of the contents; -1 means that the kind has none. The
// command state is shared by the process and is reset before and after each test.
Trap* AddStartTrap(uint8_t group, int32_t flimbs)
{
    std::unique_ptr<Trap> made = Trap::Create(kTrapStart);
    // The plain pointer is taken before ownership moves into the registry. From then on the
    // registry owns the trap, and callers must not delete it.
    Trap* trap = made.get();
    trap->SetGroup(group);
    trap->activated = 1;
    trap->SetFlimbsLeft(flimbs);
    RegisterTrap(std::move(made));
    return trap;
}

class SessionOrders : public ::testing::Test {
protected:
    void SetUp() override { ResetCommandState(); }
    void TearDown() override { ResetCommandState(); }
    static int Execute(const NetRecord& record) { return ExecuteCommand(record.data()); }

    TestWorld world;
    LogCapture log;
};

class GroupOrder : public SessionOrders {};

TEST_F(GroupOrder, TheGroupGoesSuperNovaItsSupplyStopsAndOtherGroupsPlayOn)
{
    Trap* ordered = AddStartTrap(1, 5);
    Trap* other = AddStartTrap(2, 4);
    // Flimbs 1 and 2 belong to group 1 and flimb 3 to group 2, so the test can tell the ordered
    // group from a bystander.
    Flimb* first = AddFlimb(100, 50, 1, 1, kWalk, 0, 13023, 0, 1);
    Flimb* second = AddFlimb(140, 50, 2, 1, kWalk, 0, 13023, 0, 1);
    Flimb* bystander = AddFlimb(180, 50, 3, 2, kWalk, 0, 13023, 0, 1);
    ASSERT_TRUE(first && second && bystander);

    // The 1 names a group here, not the flimb with id 1: flimb 2 lights its fuse as well.
    EXPECT_EQ(Execute(MakeUpdateFlimbType(1, 2, 'B', 0)), 0);
    EXPECT_EQ(Controller().detonation[1], 1);
    // The five flimbs still waiting in the group's trap are cancelled, while the other group's
    // trap keeps its four.
    EXPECT_EQ(ordered->FlimbsLeft(), 0);
    EXPECT_EQ(other->FlimbsLeft(), 4);
    EXPECT_TRUE(first->flags & kFlimbFuseLit);
    EXPECT_TRUE(second->flags & kFlimbFuseLit);
    EXPECT_LT(first->fuse, second->fuse) << "the fuses burn one after another";
    EXPECT_FALSE(bystander->flags & kFlimbFuseLit);
    EXPECT_EQ(Controller().detonation[2], 0);
}

TEST_F(GroupOrder, AboveTheGroupsTheOrderIsTheFlimbsOfThatId)
{
    Flimb* flimb = AddFlimb(100, 50, 9, 1, kWalk, 0, 13023, 0, 1);
    ASSERT_NE(flimb, nullptr);
    // The number 9 is above the groups, so the order goes to the one flimb with that id.
    EXPECT_EQ(Execute(MakeUpdateFlimbType(9, kClob, 'B', 7)), 0);
    // The order is queued together with its delay of 7 rather than carried out at once.
    EXPECT_EQ(flimb->queuedAction, kClob) << "the flimb takes the order";
    EXPECT_EQ(flimb->queuedDelay, 7);
    // No group may detonate, which shows that the number was not taken for a group.
    for (uint8_t detonated : Controller().detonation)
        EXPECT_EQ(detonated, 0);
    EXPECT_EQ(Execute(MakeUpdateFlimbType(300, kClob, 'B', 0)), 0) << "no such flimb: nothing happens";
}

TEST_F(GroupOrder, AnOrderEntersTheHistoryStripOnceWhenItIsGiven)
{
    Flimb* flimb = AddFlimb(100, 50, 9, 1, kWalk, 0, 13023, 0, 1);
    ASSERT_NE(flimb, nullptr);
    GameHooks& hooks = CurrentGameHooks();
    // The replacement below refers to the local strip, so the kept hook has to be back before the
    // test returns.
    const auto kept = hooks.addToHistoryStrip;
    std::vector<int16_t> strip;
    hooks.addToHistoryStrip = [&](Flimb* added) { strip.push_back(added->id); };
    // The game runs and the group has five uses left, so neither a stopped game nor a spent budget
    // can explain an empty strip.
    Controller().runState = kRunRunning;
    Controller().groups[1].uses[kClob] = 5;
    NoteFlimbSelected(kClob, 0, flimb); // the player's click
    EXPECT_EQ(Execute(MakeUpdateFlimbType(9, kClob, 'X', 0)), 0); // the order comes back and runs
    hooks.addToHistoryStrip = kept;
    EXPECT_EQ(flimb->type, kClob);
    // Exactly one entry is expected: a second 9 would mean that running the order had added the
    // flimb again after the click.
    EXPECT_EQ(strip, std::vector<int16_t>{9});
}

class MorphCount : public SessionOrders {};

TEST_F(MorphCount, TheGroupsBudgetsComeFromTheDocument)
{
    Controller().groups[0].uses.fill(3);
    Controller().groups[6].uses[kWalk] = kUnlimitedUses;
    // A round trip: the budgets are written into a document, wiped, and read back from it.
    const std::string document = ManagerStateDocument();
    // Without the wipe the old values would still be there, and the checks would pass even if the
    // document were ignored.
    for (auto& group : Controller().groups)
        group.uses.fill(0);

    EXPECT_EQ(Execute(MakeUpdateMorphCount(document)), 0);
    EXPECT_EQ(Controller().groups[0].uses[kClob], 3);
    EXPECT_EQ(Controller().groups[0].uses[kWalk], 3);
    // The mark for unlimited uses has to come back as it was, and for this action only.
    EXPECT_EQ(Controller().groups[6].uses[kWalk], kUnlimitedUses);
    EXPECT_EQ(Controller().groups[6].uses[kClob], 0);
}

TEST_F(MorphCount, HostileDocumentsAreRefusedPartByPart)
{
    // Every count of group 1 starts at 4, a value that none of the documents holds, so any change
    // shows that a refused part was applied.
    Controller().groups[1].uses.fill(4);
    // Group numbers run from 0 to 7 and a count must fit in a byte, so 8, -1 and 256 each lie just
    // outside.
    const struct {
        const char* what;
        const char* xml;
        const char* logged;
    } cases[] = {
        {"not a document", "<game-manager-state><group id=\"1\">", "holds no game-manager-state"},
        {"another document", "<trap-state/>", "holds no game-manager-state"},
        {"a group beyond the eight", "<game-manager-state><group id=\"8\"><Clob>9</Clob></group></game-manager-state>",
         "group [8] refused"},
        {"a negative group", "<game-manager-state><group id=\"-1\"><Clob>9</Clob></group></game-manager-state>",
         "group [-1] refused"},
        {"a count beyond a byte", "<game-manager-state><group id=\"1\"><Clob>256</Clob></group></game-manager-state>",
         "morph count [256] of Clob for group 1 refused"},
        {"no number", "<game-manager-state><group id=\"1\"><Clob>many</Clob></group></game-manager-state>",
         "morph count [many] of Clob for group 1 refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        // A refused document still returns 0; the refusal shows only in the log.
        EXPECT_EQ(Execute(MakeUpdateMorphCount(c.xml)), 0);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_EQ(Controller().groups[1].uses[kClob], 4);
    }
    // What is sound in a document still applies.
    EXPECT_EQ(Execute(MakeUpdateMorphCount("<game-manager-state><group id=\"1\"><Clob>300</Clob><Mold>6</Mold>"
                                           "</group></game-manager-state>")),
              0);
    // 300 is refused and leaves the 4 in place, while its neighbour in the same group is applied
    // and becomes 6.
    EXPECT_EQ(Controller().groups[1].uses[kClob], 4);
    EXPECT_EQ(Controller().groups[1].uses[kMold], 6);
}

// The executor serves the kinds clients execute and no other: the server's own requests and
// unknown kinds stop the pass with the network error in the log.
class CommandKinds : public SessionOrders {};

TEST_F(CommandKinds, EachExecutedKindHasOneHandlerAndTheRestStopThePass)
{
    // This list has to change together with the handlers: the loop below compares it with the
    // command table in both directions.
    const std::set<int> served = {
        kCmdStartGame,     kCmdCreateFlimb,      kCmdUpdateFlimbType,  kCmdChat,         kCmdUpdateFlimbs,
        kCmdHighlight,     kCmdPlayerId,         kCmdUpdateUsername,   kCmdNewPlayer,    kCmdGameData,
        kCmdNetResult,     kCmdChecksum,         kCmdGameOver,         kCmdGulpChange,   kCmdRequestPing,
        kCmdTeamChange,    kCmdNetLoad,          kCmdKeyChange,        kCmdActionSelect, kCmdNetBash,
        kCmdUpdateTrap,    kCmdGameModeOptions,  kCmdUpdateModifier,   kCmdCameraView,   kCmdSession,
        kCmdUpdateMorphCount, kCmdSetHostVariable, kCmdDecoration,     kCmdFileData,     kCmdLevelQuery,
        kCmdProfileId,     kCmdBattleSkill,      kCmdFreezeTime,
    };
    // The kind is one byte, so 256 rounds cover every value, and a handler that is missing or
    // unexpected fails with its number.
    for (int kind = 0; kind < 256; ++kind)
        EXPECT_EQ(Commands().Find(static_cast<uint8_t>(kind)) != nullptr, served.count(kind) == 1) << kind;

    // A sample of kinds without a handler, up to 255, the highest value a byte can hold.
    for (const int kind : {int(kCmdSPing), int(kCmdAuthenticate), int(kCmdFileTx), int(kCmdKeepAlive),
                           int(kCmdNetInfoAck), 41, 255}) {
        log.Clear();
        EXPECT_EQ(Execute(NetRecord(static_cast<uint8_t>(kind), 8)), -1) << kind;
        EXPECT_TRUE(log.Contains("NETWORK ERROR:UNKNOWN Message")) << kind;
    }
    log.Clear();
    // The counterpart: a kind that has a handler returns 0 and leaves no network error in the log.
    EXPECT_EQ(Execute(NetRecord(kCmdKeyChange, 8)), 0);
    EXPECT_FALSE(log.Contains("NETWORK ERROR"));
}

} // namespace
