// The modify-land trap on the game's landscape: stepping on multiples of mod_speed, finals
// that point away, endless runs, forceAir, the shrinking stamp, shared primitives, pushing
// and crushing, riding a platform, and the level file's primitives.
#include "tests/support/RecordingTrap.h"
#include "tests/support/TrapHarness.h"

#include "game/LevelReaders.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/PrimitiveRecords.h"
#include "traps/ModifyLandTrap.h"
#include "world/Flimb.h"
#include "world/FlimbTable.h"
#include "world/Landscape.h"
#include "world/TrapRegistry.h"
#include "world/WorldState.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kSlab = "Graphics\\Terrain\\slab.png";   // 64 x 64, every pixel solid
constexpr const char* kPlate = "Graphics\\Terrain\\plate.png"; // 96 x 16

// Traps name primitives by object id and share them through ModifyLandPrimStore, which is not part
// of the fixture. It is therefore cleared before and after each test: the first primitive read
// under an id is the one kept, so a leftover 7 would replace the next test's own.
class ModifyLandTrapTest : public TrapHarness {
protected:
    void SetUp() override
    {
        TrapHarness::SetUp();
        if (HasFatalFailure())
            return;
        ModifyLandPrimStore::Clear();
        LoadMap(AsciiMap(300, std::string(400, '.')));
    }
    void TearDown() override
    {
        // Tests may have swapped the handlers for all flimb types, and these do not belong to the
        // fixture either, so they are put back for whatever runs next.
        ResetFlimbTypeHandlers();
        TrapHarness::TearDown();
        ModifyLandPrimStore::Clear();
    }
    // The position is the primitive's centre: the 64 x 64 slab at (100, 100) covers 68 to 131 on
    // both axes.
    static std::string Prim(int id, int x, int y, const char* file = kSlab, const char* bashType = "1")
    {
        return "<modify_prim><objectID>" + std::to_string(id) + "</objectID><posX>" + std::to_string(x) +
               "</posX><posY>" + std::to_string(y) + "</posY><bashtype>" + bashType + "</bashtype><filename>" +
               file + "</filename></modify_prim>";
    }
    // A trap moving the primitives (stamped first, as the level reader stamps them).
    ModifyLandTrap* AddModifyLand(const std::string& children, const std::string& prims)
    {
        // can_trigger is 0, so a flimb nearby cannot start the trap and a run begins only when the
        // test calls Activate.
        auto* trap = dynamic_cast<ModifyLandTrap*>(
            AddTrapXml("<trap><type>ModifyLand</type><x>10</x><y>10</y><can_trigger>0</can_trigger>" + children +
                       prims + "</trap>"));
        if (!trap)
            return nullptr;
        // Targets without a loaded primitive are passed over, so a trap with a refused or missing
        // picture can still be built.
        for (const ModifyLandTarget& target : trap->targets)
            if (target.prim && target.prim->prim)
                StampLevelPrimitive(Land(), *PlacedPrimitiveOf(*target.prim->prim), 1.0f, 0, 0, false);
        return trap;
    }
    // The index is checked by at(), the two pointers behind it are not, so call this only for a
    // target whose primitive was loaded.
    static const PrimitiveRecord& PrimOf(const ModifyLandTrap& trap, size_t i = 0) { return *trap.targets.at(i).prim->prim; }
    // Both corners are included: 68 to 131 counts 64 columns.
    int32_t Solid(int x0, int y0, int x1, int y1) { return Land().CountSolidPixels(x0, y0, x1, y1); }
    // A listener that keeps the flimb of each activation.
    RecordingTrap* Listener(Trap& source, uint32_t eventId)
    {
        // The registry takes ownership, so the returned pointer is good until the traps are
        // deleted. In these tests event 0 marks the end of a run and event 1 a crushed flimb.
        auto listener = std::make_unique<RecordingTrap>(42, journal);
        RecordingTrap* raw = listener.get();
        RegisterTrap(std::move(listener));
        source.SetLink({eventId, raw->id});
        return raw;
    }
    // Flimbs that stay where they are put (no type handler moves them).
    static void HoldFlimbsStill()
    {
        // Covers every type, and stays in force until ResetFlimbTypeHandlers is called.
        for (uint8_t type = 0; type < kFlimbTypeCount; ++type)
            SetFlimbTypeHandler(type, [](Flimb&) {});
    }

    std::vector<std::string> journal;
};

TEST_F(ModifyLandTrapTest, ModSpeedThreeStepsOnlyOnItsMultiples)
{
    ModifyLandTrap* trap = AddModifyLand(
        "<mod_speed>3</mod_speed><x_pos_delta>2</x_pos_delta><x_final_pos>6</x_final_pos>", Prim(7, 100, 100));
    ASSERT_NE(trap, nullptr);
    Listen(*trap, 0);
    trap->Activate(nullptr);
    std::vector<float> xs;
    // A step of 2 falls on updates 1, 4 and 7, giving 102, 104 and 106. The change of 6 is then
    // complete, and the eighth update shows that nothing moves any more.
    for (int i = 0; i < 8; ++i) {
        Run(1);
        xs.push_back(PrimOf(*trap).posX);
    }
    EXPECT_EQ(xs, (std::vector<float>{102, 102, 102, 104, 104, 104, 106, 106}));
    EXPECT_EQ(trap->active, 0);
    EXPECT_EQ(events, (std::vector<std::string>{std::to_string(trap->id) + ":0"}));
    // Moving from 100 to 106 frees the six columns 68 to 73; the slab now covers 74 to 137.
    EXPECT_EQ(Solid(68, 68, 73, 131), 0) << "the old place was taken out";
    EXPECT_EQ(Solid(106 - 32, 68, 106 + 31, 131), 64 * 64) << "the new one stamped";
}

// The target lies 20 to the right but each step goes 2 to the left, so it could never be reached.
// The change is taken as finished on the first update, the end event is sent and the primitive
// does not move.
TEST_F(ModifyLandTrapTest, AChangePointingAwayCountsAsDoneAtOnce)
{
    ModifyLandTrap* trap =
        AddModifyLand("<x_pos_delta>-2</x_pos_delta><x_final_pos>20</x_final_pos>", Prim(7, 100, 100));
    Listen(*trap, 0);
    trap->Activate(nullptr);
    Run(1);
    EXPECT_EQ(PrimOf(*trap).posX, 100.0f);
    EXPECT_EQ(trap->active, 0);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(ModifyLandTrapTest, EndlessTurnsAndMouseLinkNeverFinish)
{
    ModifyLandTrap* turning =
        AddModifyLand("<rot_delta>5</rot_delta><infinite_rot>1</infinite_rot>", Prim(7, 100, 100));
    // The final x equals the starting x, so there is no distance left to cover, and still the run
    // must not end.
    ModifyLandTrap* linked = AddModifyLand("<mouseLink>1</mouseLink><x_pos_delta>2</x_pos_delta><x_final_pos>250</x_final_pos>",
                                           Prim(8, 250, 100));
    Listen(*turning, 0);
    Listen(*linked, 0);
    EXPECT_EQ(linked->relative, 0) << "mouseLink makes the finals absolute";
    turning->Activate(nullptr);
    linked->Activate(nullptr);
    Run(80);
    EXPECT_EQ(turning->active, 1);
    EXPECT_EQ(linked->active, 1);
    // 80 updates of 5 degrees make 400; the angle is not wrapped at 360.
    EXPECT_EQ(PrimOf(*turning).rotation, 400.0f);
    EXPECT_EQ(PrimOf(*linked).posX, 250.0f);
    EXPECT_TRUE(events.empty());
}

TEST_F(ModifyLandTrapTest, ForceAirErasesOnceAndFinishesInTheSameUpdate)
{
    ModifyLandTrap* trap = AddModifyLand("<forceAir>1</forceAir>", Prim(7, 100, 100));
    Listen(*trap, 0);
    // Shows that the slab was there to begin with, so the zero below is the trap's work.
    ASSERT_EQ(Solid(68, 68, 131, 131), 64 * 64);
    trap->Activate(nullptr);
    Run(1);
    // The window reaches 8 pixels or more past the slab on each side, so stray pixels around its
    // edge would be noticed too.
    EXPECT_EQ(Solid(60, 60, 140, 140), 0);
    EXPECT_EQ(trap->active, 0);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(PrimOf(*trap).posX, 100.0f);
}

TEST_F(ModifyLandTrapTest, AShrinkingTargetIsStampedInThreeCallsAGrowingOneInOne)
{
    // The final scale is a change, not a size: from 1 by -0.5 in steps of -0.25, which takes two
    // updates, through 0.75 to 0.5.
    ModifyLandTrap* shrinking =
        AddModifyLand("<x_delta>-0.25</x_delta><x_final_scale>-0.5</x_final_scale>", Prim(7, 100, 100));
    ModifyLandTrap* growing =
        AddModifyLand("<x_delta>0.25</x_delta><x_final_scale>0.5</x_final_scale>", Prim(8, 300, 100));
    shrinking->Activate(nullptr);
    growing->Activate(nullptr);
    Run(1);
    EXPECT_EQ(PrimOf(*shrinking).scaleX, 0.75f);
    // Marked as 1, the new shape laid as 2, the loose rest of the old one cleared.
    EXPECT_EQ(Land().HitTestPoint(100, 100), 2);
    // At 0.75 the slab is 48 pixels wide and covers about 76 to 123. Columns 70 and 129 belonged
    // only to the old shape, so they must be empty.
    EXPECT_EQ(Land().HitTestPoint(70, 100), 0);
    EXPECT_EQ(Land().HitTestPoint(129, 100), 0);
    EXPECT_EQ(PrimOf(*growing).scaleX, 1.25f);
    EXPECT_EQ(Land().HitTestPoint(300, 100), 1) << "a single stamp keeps the primitive's own bash type";
    // At 1.25 the slab is 80 pixels wide and starts near 260, while the old one started at 268, so
    // 263 is solid only because of the new stamp.
    EXPECT_EQ(Land().HitTestPoint(263, 100), 1);
    Run(1);
    EXPECT_EQ(PrimOf(*shrinking).scaleX, 0.5f);
    EXPECT_EQ(shrinking->active, 0);
}

TEST_F(ModifyLandTrapTest, TwoTrapsNamingOnePrimitiveMoveOneObject)
{
    const std::string moves = "<x_pos_delta>2</x_pos_delta><x_final_pos>20</x_final_pos>";
    ModifyLandTrap* first = AddModifyLand(moves, Prim(7, 100, 100));
    // Asks for (180, 180) under an id that is already in the store, so its position is ignored.
    ModifyLandTrap* second = AddModifyLand(moves, Prim(7, 180, 180));
    EXPECT_EQ(ModifyLandPrimStore::Count(), 1u);
    EXPECT_EQ(first->targets[0].prim, second->targets[0].prim);
    EXPECT_EQ(PrimOf(*second).posX, 100.0f) << "the first one read is the one kept";
    first->Activate(nullptr);
    second->Activate(nullptr);
    Run(1);
    // Both traps move the same object by 2 within one update: 100 + 2 + 2.
    EXPECT_EQ(PrimOf(*first).posX, 104.0f);
    // Duplicating shares the primitive too, with records of its own.
    std::unique_ptr<Trap> copy = first->Duplicate();
    auto* typed = dynamic_cast<ModifyLandTrap*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->targets[0].prim, first->targets[0].prim);
    EXPECT_NE(&typed->targets[0], &first->targets[0]);
}

TEST_F(ModifyLandTrapTest, LandPushedIntoAFlimbAgainstAWallCrushesItOnlyWithCanCrush)
{
    for (const bool crush : {false, true}) {
        SCOPED_TRACE(crush);
        // Makes the second pass read primitive 7 afresh at x 100, rather than get the one the
        // first pass has pushed to the right.
        ModifyLandPrimStore::Clear();
        LoadMap(AsciiMap(300, std::string(400, '.')));
        Fill(2, 0, 160, 399, 170);  // ground
        // The wall's left face is at 160. The slab's right edge starts at 131 and moves 4 per
        // update, so it passes the flimb at 140 on the third update and would be at 179 after
        // twelve, leaving the flimb no room.
        Fill(2, 160, 90, 180, 159); // a wall
        HoldFlimbsStill();
        // With platform off the flimb is not carried along, so a change in its x comes from the
        // push alone.
        ModifyLandTrap* trap = AddModifyLand(std::string("<can_crush>") + (crush ? "1" : "0") +
                                                 "</can_crush><platform>0</platform><x_pos_delta>4</x_pos_delta>"
                                                 "<x_final_pos>80</x_final_pos>",
                                             Prim(7, 100, 128));
        RecordingTrap* listener = Listener(*trap, 1);
        Flimb* flimb = PlaceAt(140, 159, 0);
        // Drops whatever the setup played, so the single sound expected below belongs to the
        // crush.
        sounds.clear();
        trap->Activate(nullptr);
        const int16_t startX = flimb->x;
        Run(12);
        EXPECT_GT(flimb->x, startX) << "the land pushed it";
        if (crush) {
            // Either being out of the world or having its slot freed counts as gone.
            EXPECT_FALSE(flimb->InWorld() && !flimb->IsFree());
            EXPECT_EQ(listener->lastBy, flimb);
            ASSERT_EQ(sounds.size(), 1u);
            // rfind with position 0 is a prefix test; the place written after "at" is left open.
            EXPECT_EQ(sounds[0].rfind("32 at ", 0), 0u) << sounds[0];
        } else {
            EXPECT_TRUE(flimb->InWorld());
            EXPECT_EQ(listener->lastBy, nullptr);
            EXPECT_TRUE(sounds.empty());
        }
        // Handlers, traps and flimbs are cleared by hand, because the second pass runs inside the
        // same test and SetUp is not called again.
        ResetFlimbTypeHandlers();
        DeleteAllTraps();
        ClearWorldFlimbs(World());
    }
}

TEST_F(ModifyLandTrapTest, AStandingFlimbRidesTheRoundedStep)
{
    HoldFlimbsStill();
    ModifyLandTrap* trap = AddModifyLand("<platform>1</platform><x_pos_delta>1.5</x_pos_delta><x_final_pos>60</x_final_pos>",
                                         Prim(7, 100, 150, kPlate));
    // The plate is 16 high and centred on y 150, so its top row is 142 and a flimb at y 141 stands
    // on it. The plate spans 52 to 147, which leaves the flimb at 300 off it.
    Flimb* rider = PlaceAt(100, 141, 0);
    Flimb* beside = PlaceAt(300, 141, 0);
    trap->Activate(nullptr);
    Run(4);
    EXPECT_EQ(PrimOf(*trap).posX, 106.0f);
    // The plate moves by the exact 1.5, to 106 after four updates, but a flimb's x is whole, so
    // the rider gets 2 each time and ends at 108, two pixels ahead.
    EXPECT_EQ(rider->x, 108) << "carried by the rounded 1.5 each step";
    EXPECT_EQ(beside->x, 300);
}

TEST_F(ModifyLandTrapTest, TheLevelFormRoundTripsAndRefusesForeignFiles)
{
    // Two values are changed on loading: with liquid_bash set, atomizeMode -1 becomes
    // kAtomizeBridge, and a mod_speed of 0 is raised to 1.
    ModifyLandTrap* trap = AddModifyLand("<rot_delta>2.5000</rot_delta><atomizeMode>-1</atomizeMode>"
                                         "<liquid_bash>1</liquid_bash><add_to_landscape>1</add_to_landscape>"
                                         "<mod_speed>0</mod_speed>",
                                         Prim(7, 100, 100) + Prim(7, 100, 100) + Prim(9, 200, 100, kPlate));
    ASSERT_NE(trap, nullptr);
    EXPECT_EQ(trap->atomizeMode, ModifyLandTrap::kAtomizeBridge);
    EXPECT_EQ(trap->mod_speed, 1);
    // The repeated id 7 keeps its own record in memory; only saving folds the two into one child.
    EXPECT_EQ(trap->targets.size(), 3u);
    const std::string saved = SaveText(*trap);
    size_t children = 0;
    for (size_t at = saved.find("<modify_prim>"); at != std::string::npos; at = saved.find("<modify_prim>", at + 1))
        ++children;
    EXPECT_EQ(children, 2u) << "one child per object id";
    // A second trap is reset to its defaults, loaded from the saved text and saved again. Equal
    // texts mean that nothing is lost or altered on the way.
    auto again = Trap::Create(ModifyLandTrap::kKind);
    again->ResetToStart(kLoadModeGame);
    LoadInto(*again, saved);
    EXPECT_EQ(SaveText(*again), saved);

    // Emptied so that the message looked for below must come from this load.
    log->Clear();
    // The file name climbs out of the graphics folder. The trap is still made, with a logged
    // message, and can be activated, but it must leave the land untouched.
    ModifyLandTrap* foreign = AddModifyLand("<x_pos_delta>1</x_pos_delta><x_final_pos>3</x_final_pos>",
                                            Prim(11, 50, 250, "..\\..\\secret.png"));
    ASSERT_NE(foreign, nullptr);
    EXPECT_TRUE(log->Contains("lies outside the game's graphics"));
    foreign->Activate(nullptr);
    Run(5);
    EXPECT_EQ(Solid(0, 200, 99, 299), 0) << "nothing stamped";
    ModifyLandTrap* missing = AddModifyLand("<forceAir>1</forceAir>", Prim(12, 50, 50, "Graphics\\Terrain\\none.png"));
    missing->Activate(nullptr);
    Run(1);
    EXPECT_EQ(missing->active, 0) << "a primitive that cannot be loaded never blocks the end";
}

// A moved primitive is written as the level model writes the placed primitive it stands
// for: every value, a pure white tint kept as 0xFFFFFE, a hand-set cut-off marked.
TEST_F(ModifyLandTrapTest, AMovedPrimitiveIsWrittenAsThePlacedOne)
{
    ModifyLandTrap* trap = AddModifyLand("", Prim(7, 100, 100));
    ASSERT_NE(trap, nullptr);
    // The values set here differ from what the XML gave, so a property that is skipped in writing
    // shows up in the comparison.
    PrimitiveRecord& moved = *trap->targets.at(0).prim->prim;
    moved.tint = 0xFFFFFFu;
    moved.alphaThreshold = 77;
    moved.rotation = 12.5f;
    moved.scaleX = -1.25f;
    moved.shadowMode = 1;
    std::unique_ptr<MapPrimitive> placed = PlacedPrimitiveOf(moved);
    XmlDocument expected = XmlNewDocument("trap");
    placed->WriteProps(XmlNewChild(XmlRoot(expected.get()), "modify_prim"));
    // Cuts out the first modify_prim element and returns an empty string if there is none. Two
    // empty strings would compare equal, so the search for high_quality below also makes sure that
    // something was written.
    const auto element = [](const std::string& text) {
        const size_t from = text.find("<modify_prim>"), to = text.find("</modify_prim>");
        return from == std::string::npos || to == std::string::npos ? std::string() : text.substr(from, to - from);
    };
    const std::string written = element(SaveText(*trap));
    EXPECT_NE(written.find("<high_quality>1</high_quality>"), std::string::npos) << written;
    EXPECT_EQ(written, element(XmlDocumentText(expected.get())));
    // The lowered tint is found in the record itself, not just in the saved text.
    EXPECT_EQ(moved.tint, 0xFFFFFEu);
}

TEST_F(ModifyLandTrapTest, AFlimbInTheTriggerAreaStartsTheRun)
{
    // Built without AddModifyLand, because that switches can_trigger off. The slab is not stamped
    // either, as only the start of the run matters here.
    auto* trap = dynamic_cast<ModifyLandTrap*>(AddTrapXml(
        "<trap><type>ModifyLand</type><x>300</x><y>100</y><can_trigger>1</can_trigger><trigger_width>40</trigger_width>"
        "<trigger_hight>80</trigger_hight><x_pos_delta>1</x_pos_delta><x_final_pos>50</x_final_pos>" +
        Prim(7, 100, 100) + "</trap>"));
    ASSERT_NE(trap, nullptr);
    // The area is centred on the trap: 300 minus and plus 20 across, 100 minus and plus 40 down.
    EXPECT_EQ(trap->GetBounds(), (gfx::RECT{280, 60, 320, 140}));
    HoldFlimbsStill();
    PlaceAt(300, 120, 0, 3);
    // Nothing calls Activate; the update itself has to find the flimb at (300, 120) inside the
    // area and start the run.
    Run(1);
    EXPECT_EQ(trap->active, 1);
    // Taken from the flimb that set the trap off, which was placed with direction 3.
    EXPECT_EQ(trap->activator_direction, 3);
}

} // namespace

namespace {

TEST_F(ModifyLandTrapTest, RemappingTakesTheNewIdsPrimitiveOrAMovedCopyOfItsOwn)
{
    // The final position is absolute and the centre is set by hand, so both are places on the map
    // and have to move with the offset.
    ModifyLandTrap* trap = AddModifyLand("<custom_center>1</custom_center><x_center>5</x_center><y_center>6</y_center>"
                                         "<relative>0</relative><x_final_pos>30</x_final_pos>",
                                         Prim(7, 100, 100) + Prim(8, 200, 100));
    // Must exist before the remapping, so that id 80 is already in the store while id 70 is not.
    ModifyLandTrap* other = AddModifyLand("", Prim(80, 250, 250));
    // Shifts by (10, 20): the centre goes from (5, 6) to (15, 26) and the final x from 30 to 40.
    // For 7 to 70 no primitive is stored, so a copy is made at (110, 120) and stored under 70; for
    // 8 to 80 the stored one is used.
    trap->RemapLinks({{7, 70}, {8, 80}}, 10, 20);
    EXPECT_EQ(trap->x_center, 15);
    EXPECT_EQ(trap->y_center, 26);
    EXPECT_EQ(trap->x_final_pos, 40);
    ASSERT_EQ(trap->targets.size(), 2u);
    EXPECT_EQ(trap->targets[0].prim_id, 70);
    EXPECT_EQ(trap->targets[0].prim, ModifyLandPrimStore::Find(70));
    EXPECT_EQ(PrimOf(*trap, 0).posX, 110.0f) << "a moved copy of its own";
    EXPECT_EQ(PrimOf(*trap, 0).posY, 120.0f);
    EXPECT_EQ(trap->targets[1].prim, other->targets[0].prim) << "the store's primitive of the new id";
}

} // namespace
