// The liquid, teleport, size, anti-gravity and shock traps as real classes: each saves,
// loads and saves again with the same text; each loads from the shipped level defaults
// alone; a child missing from trap and defaults stops the load; every runtime field of
// theirs reaches the world state hash.
#include "tests/support/TrapFixture.h"

#include "app/GameException.h"
#include "game/GameServices.h"
#include "traps/AntiGravTrap.h"
#include "traps/StandInTrap.h"
#include "traps/ShockTrap.h"
#include "traps/SizeTrap.h"
#include "traps/TelePortTrap.h"
#include "traps/WaterTrap.h"
#include "world/StateHash.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs five trap kinds through the same checks, driven by one table that names a child element and
// a set of field changes for each kind. The changes feed two tests: one pushes them through save,
// load and duplicate and compares the text, the other registers the trap and compares the world
// hash before and after. The child name serves the test that cuts this element out of the defaults
// and expects the load to throw. Loading needs the profile resources, which the fixture holds for
// the length of a test.
struct RoundTripCase {
    int32_t kind;
    const char* ownChild; // a child of the kind's own
    std::function<void(Trap&)> change; // non-default values of the kind's own fields
};

// The table is built on the first call and then shared by the tests, so they must treat it as
// constant. The dynamic_cast to a reference in the lambdas throws if Create hands back another
// class for the kind.
const std::vector<RoundTripCase>& Kinds()
{
    static const std::vector<RoundTripCase> kinds = {
        {WaterTrap::kKind, "water_type",
         [](Trap& t) {
             auto& w = dynamic_cast<WaterTrap&>(t);
             w.sizex = 500, w.sizey = 200, w.hightide = -12, w.hightime = 7, w.lowtime = 8, w.changetime = 9,
             w.water_type = 2;
         }},
        {TelePortTrap::kKind, "teleport_max",
         [](Trap& t) {
             auto& p = dynamic_cast<TelePortTrap&>(t);
             p.destx = -40, p.desty = 300, p.mode = TelePortTrap::kRelativeLocal, p.solid_base = 0,
             p.teleport_max = 6;
         }},
        {SizeTrap::kKind, "size-out",
         [](Trap& t) {
             auto& s = dynamic_cast<SizeTrap&>(t);
             s.SetSizes(2.0f, 0.5f);
         }},
        {AntiGravTrap::kKind, "random_grav",
         [](Trap& t) {
             auto& a = dynamic_cast<AntiGravTrap&>(t);
             a.oldGravity = {0, 4, 2, -1}, a.newGravity = {1, 3, 0, -1}, a.useArea = 1, a.areaWidth = 300,
             a.areaHeight = 40, a.randomGravity = 1;
         }},
        {ShockTrap::kKind, "sections",
         [](Trap& t) { dynamic_cast<ShockTrap&>(t).sections = 12; }},
    };
    return kinds;
}

class TrapKindsRoundTripTest : public TrapFixture {
protected:
    // The base fixture comes up first and goes down last, so the profile resources are loaded and
    // freed while it is in place.
    void SetUp() override
    {
        TrapFixture::SetUp();
        LoadProfileResources();
    }
    void TearDown() override
    {
        FreeProfileResources();
        TrapFixture::TearDown();
    }
    // The parsed document lives until the end of this helper, which spans the whole Load. A failed
    // ASSERT leaves the helper only, not the test that called it.
    static void LoadWithShippedDefaults(Trap& trap, const std::string& element)
    {
        XmlDocument doc = XmlParseBuffer(element.data(), element.size(), "trap");
        ASSERT_TRUE(doc);
        trap.Load(XmlRoot(doc.get()), LevelDefaultsElement("traps", "trap"), kTrapLoadAll);
    }
};

TEST_F(TrapKindsRoundTripTest, SaveLoadSaveKeepsTheTextOfEveryKind)
{
    for (const RoundTripCase& c : Kinds()) {
        std::unique_ptr<Trap> source = Trap::Create(c.kind);
        EXPECT_EQ(dynamic_cast<StandInTrap*>(source.get()), nullptr) << c.kind;
        source->x = 40.0f;
        source->y = 90.0f;
        source->rotation = 90.0f;
        source->tint = 0x203040;
        source->SetLink({0, 77});
        c.change(*source);
        const std::string first = SaveText(*source);
        // Without this check, a save that left the kind's own fields out would still compare equal
        // to itself further down.
        EXPECT_NE(first.find(std::string("<") + c.ownChild + ">"), std::string::npos) << first;
        std::unique_ptr<Trap> copy = Trap::Create(c.kind);
        LoadWithShippedDefaults(*copy, first);
        EXPECT_EQ(SaveText(*copy), first) << c.kind;
        // A copy made by the trap itself keeps its own fields too.
        std::unique_ptr<Trap> twin = copy->Duplicate();
        ASSERT_TRUE(twin);
        EXPECT_EQ(SaveText(*twin), first) << c.kind;
    }
}

TEST_F(TrapKindsRoundTripTest, TheDefaultsHoldEveryChildAndAChildMissingFromBothStopsTheLoad)
{
    for (const RoundTripCase& c : Kinds()) {
        std::unique_ptr<Trap> trap = Trap::Create(c.kind);
        // The element is empty, so whatever Load asks for has to come from the shipped defaults.
        EXPECT_NO_THROW(LoadWithShippedDefaults(*trap, "<trap/>")) << c.kind;
        // The kind's own child missing from the trap and from a defaults element without it.
        std::unique_ptr<Trap> bare = Trap::Create(c.kind);
        // An untouched trap's own save serves as the defaults element, so it holds the children
        // the kind writes until one is cut out.
        std::string defaultsText = SaveText(*bare);
        const std::string open = std::string("<") + c.ownChild + ">", close = std::string("</") + c.ownChild + ">";
        const size_t from = defaultsText.find(open), to = defaultsText.find(close);
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        // Removes the opening tag, the value and the closing tag. For sections with a one-digit
        // value found at 40, the closing tag starts at 51 and is 11 long, so 51 + 11 - 40 = 22
        // characters go.
        defaultsText.erase(from, to + close.size() - from);
        XmlDocument doc = XmlParseBuffer("<trap/>", 7, "trap");
        XmlDocument defaults = XmlParseBuffer(defaultsText.data(), defaultsText.size(), "defaults");
        try {
            bare->Load(XmlRoot(doc.get()), XmlRoot(defaults.get()), kTrapLoadAll);
            // Reached when Load returns normally; without it a load that accepts the gap would
            // pass unnoticed.
            ADD_FAILURE() << "no exception for " << c.ownChild;
        } catch (const GameException& e) {
            EXPECT_EQ(std::string(e.what()), std::string("The requested tag [") + c.ownChild +
                                                 "] was not found in level and in defaults\n");
        }
    }
}

TEST_F(TrapKindsRoundTripTest, RuntimeFieldsReachTheStateHash)
{
    for (const RoundTripCase& c : Kinds()) {
        Trap* trap = nullptr;
        {
            std::unique_ptr<Trap> made = Trap::Create(c.kind);
            // The raw pointer is taken before the move, because made is empty afterwards.
            trap = made.get();
            RegisterTrap(std::move(made));
        }
        // The trap is already registered here, so its field changes are all that separates the two
        // hashes.
        const uint64_t before = WorldStateHash();
        c.change(*trap);
        EXPECT_NE(WorldStateHash(), before) << c.kind;
        // Ends the life of the registered trap, so the pointer must not be used past this line.
        // The next kind starts without it.
        DeleteAllTraps();
    }
}

} // namespace
