// The modify-flimb trap's eight modes, its refusals and its spawn.
#include "game/GameController.h"
#include "tests/support/ScopedConsoleInt.h"
#include "tests/support/TrapHarness.h"
#include "traps/ModifyFlimbTrap.h"
#include "world/Flimb.h"
#include "world/ParticleManager.h"
#include "world/TrapRegistry.h"
#include "world/WorldState.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Every test starts on a 200 x 100 map whose rows 90 to 99 are ground, so the trap at (40, 89) and
// the flimbs placed at y 89 sit directly above the surface.
class ModifyFlimbTrapTest : public TrapHarness {
protected:
    void SetUp() override
    {
        TrapHarness::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this test the
        // map would be loaded into a harness that never finished its own setup.
        if (HasFatalFailure())
            return;
        AsciiMap rows(100, std::string(200, '.'));
        for (size_t y = 90; y < 100; ++y)
            rows[y] = std::string(200, '#');
        LoadMap(rows);
    }
    // Goes through the level XML, so mode and group arrive as they would from a level file. The
    // cast yields null if the trap made is of another class. The tests pass group 255 when the
    // trap is to have no group of its own.
    ModifyFlimbTrap* AddModify(int mode, int group)
    {
        return dynamic_cast<ModifyFlimbTrap*>(AddTrapXml("<trap><type>ModifyFlimb</type><x>40</x><y>89</y><mcm>" +
                                                         std::to_string(mode) + "</mcm><group>" +
                                                         std::to_string(group) + "</group></trap>"));
    }
};

TEST_F(ModifyFlimbTrapTest, ModesChangeTheActivatingFlimb)
{
    struct Case {
        int mode, group;
        // Left empty in rows that need no preparation. Calling an empty std::function throws,
        // hence the check before it is used.
        std::function<void(Flimb&)> before;
        std::function<void(const Flimb&)> check;
    };
    // Modes 3 and 5 undo something, so their rows first set both flags or make the flimb the
    // selection; otherwise their checks would pass even if the trap did nothing.
    const Case cases[] = {
        {1, 255, {}, [](const Flimb& f) { EXPECT_TRUE(f.flags2 & kFlimbLight); }},
        {2, 255, {}, [](const Flimb& f) { EXPECT_TRUE(f.flags2 & kFlimbDark); }},
        {3, 255, [](Flimb& f) { f.flags2 |= kFlimbLight | kFlimbDark; },
         [](const Flimb& f) { EXPECT_FALSE(f.flags2 & (kFlimbLight | kFlimbDark)); }},
        {4, 6, {}, [](const Flimb& f) { EXPECT_EQ(f.group, 6); }},
        {6, 255, {}, [](const Flimb& f) { EXPECT_EQ(World().selected, &f); }},
        {5, 255, [](Flimb& f) { f.SetSelected(true, false), World().selected = &f; },
         [](const Flimb&) { EXPECT_EQ(World().selected, nullptr); }},
        {7, 255, {}, [](const Flimb& f) { EXPECT_FALSE(f.InWorld()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ModifyFlimbTrap* trap = AddModify(c.mode, c.group);
        ASSERT_NE(trap, nullptr);
        Flimb* flimb = PlaceAt(120, 89, 1);
        if (c.before)
            c.before(*flimb);
        trap->Activate(flimb);
        // After mode 7 the flimb is out of the world but is still read here, so its memory must
        // stay readable after removal.
        c.check(*flimb);
        if (c.mode == 5 || c.mode == 6) {
            const std::string flag = c.mode == 6 ? " on" : " off";
            EXPECT_EQ(session->requests, (std::vector<std::string>{"highlight " + std::to_string(flimb->id) + flag}));
        }
        // All rows share one fixture, so requests, selection, traps and flimbs are emptied by
        // hand. The selection is dropped before the flimbs are cleared, because mode 6 leaves it
        // pointing at one of them.
        session->requests.clear();
        World().selected = nullptr;
        DeleteAllTraps();
        ClearWorldFlimbs(World());
    }
}

// The trap has group 255, so the new flimb's group 4 can only come from the activating flimb,
// while its x of 40 comes from the trap.
TEST_F(ModifyFlimbTrapTest, SpawnMakesAFlimbAtTheTrapWithTheTrapAsOrigin)
{
    ModifyFlimbTrap* trap = AddModify(0, 255);
    Flimb* by = PlaceAt(120, 89, 4);
    trap->Activate(by);
    ASSERT_GE(mode.size(), 2u);
    EXPECT_EQ(mode[0], "next-id 0 4 " + std::to_string(trap->id) + " 0");
    Flimb* spawned = nullptr;
    // Skips free slots and the activator; what is left is the spawned flimb.
    for (Flimb& flimb : World())
        if (!flimb.IsFree() && &flimb != by)
            spawned = &flimb;
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->x, 40);
    EXPECT_EQ(spawned->group, 4);
    EXPECT_EQ(spawned->energy, 13023);
}

TEST_F(ModifyFlimbTrapTest, WithoutATargetGroupItRefusesWithAMessage)
{
    struct Case {
        int mode;
        const char* text;
    };
    for (const Case c : {Case{0, "Cannot spawn flimb.  Missing target group."},
                         Case{4, "Cannot change flimb group.  Missing target group."}}) {
        ModifyFlimbTrap* trap = AddModify(c.mode, 255);
        // Mode 0 gets no activator, since an activator's group would stand in for the missing one
        // and the spawn would go ahead.
        Flimb* by = c.mode == 4 ? PlaceAt(120, 89, 2) : nullptr;
        if (by)
            trap->group = 99; // out of range: no group
        // Counted after the mode 4 flimb is placed, so only a flimb made by the trap could change
        // the number.
        const int before = FlimbCount();
        trap->Activate(by);
        EXPECT_EQ(FlimbCount(), before);
        // Comparing whole lists also proves that there was just one message and one sound, which
        // is why both lists are emptied before the next case.
        EXPECT_EQ(Messages(), (std::vector<std::string>{std::string("-1: ") + c.text}));
        EXPECT_EQ(sounds, (std::vector<std::string>{"12 vol 1.00"}));
        if (by) {
            EXPECT_EQ(by->group, 2);
        }
        Controller().messages.Entries().clear();
        sounds.clear();
    }
}

// Select and Deselect send their own flag, whatever the flimb's highlight is now; a select
// during a playback changes no local selection but is still sent.
TEST_F(ModifyFlimbTrapTest, SelectAndDeselectSendTheirFlag)
{
    ModifyFlimbTrap* deselect = AddModify(5, 255);
    ModifyFlimbTrap* select = AddModify(6, 255);
    Flimb* plain = PlaceAt(120, 89, 1);
    Flimb* chosen = PlaceAt(150, 89, 1);
    deselect->Activate(plain); // never highlighted
    EXPECT_EQ(World().selected, nullptr);
    select->Activate(chosen);
    select->Activate(chosen); // already the selection
    EXPECT_EQ(World().selected, chosen);
    Controller().playbackRunning = 1;
    // The request still goes out, so the list below ends with plain's "on" although the local
    // selection stays with chosen.
    select->Activate(plain);
    Controller().playbackRunning = 0;
    EXPECT_EQ(World().selected, chosen) << "a playback keeps the local selection";
    EXPECT_FALSE(plain->IsSelected());
    const std::string p = std::to_string(plain->id), c = std::to_string(chosen->id);
    EXPECT_EQ(session->requests, (std::vector<std::string>{"highlight " + p + " off", "highlight " + c + " on",
                                                           "highlight " + c + " on", "highlight " + p + " on"}));
}

// Explode breaks the flimb's sprite into a burst that flies out from its head point.
TEST_F(ModifyFlimbTrapTest, ExplodeBurstsTheSpriteFromTheHead)
{
    ParticleManager particles;
    particles.Init();
    particles.SetEnabled(true);
    // Held in an optional so that the scope can be ended by hand before the manager it refers to
    // is shut down.
    std::optional<ScopedParticles> use(particles);
    ScopedConsoleInt detail("enableparticles", 1);
    ModifyFlimbTrap* trap = AddModify(7, 255);
    Flimb* flimb = PlaceAt(120, 89, 1);
    ASSERT_NE(flimb->animation, nullptr);
    int32_t headX = 0, headY = 0;
    // Read before the activation, because that takes the flimb out of the world.
    flimb->GetTopPoint(headX, headY);
    trap->Activate(flimb);
    EXPECT_FALSE(flimb->InWorld());
    size_t count = 0;
    // Speed grows with the distance from the head: a particle 8 pixels to its right has vx 6, and
    // one 8 pixels above it has vy -6.
    particles.VisualPool().ForEachLiveIncludingCurrent([&](const Particle& p) {
        ++count;
        EXPECT_FLOAT_EQ(p.vx, 0.75f * (p.x - float(headX)));
        EXPECT_FLOAT_EQ(p.vy, 0.75f * (p.y - float(headY)));
        EXPECT_FALSE(p.flags & kParticleFalls);
    });
    // With an empty pool the loop would check nothing and pass, so a minimum count is needed.
    EXPECT_GT(count, 10u);
    use.reset();
    particles.Shutdown();
}

} // namespace
