// The world's part of the orders: a flimb's type order (moving, waiting or taken at once),
// its partner taking it too, the gulp variant, the groups' action budgets and a created
// flimb.
#include "../support/TestWorld.h"

#include "game/GameController.h"
#include "game/OrderEffects.h"
#include "world/Flimb.h"
#include "world/FlimbTable.h"

#include <gtest/gtest.h>

namespace {

// A world with a walking flimb of group 1 linked to a partner; the group has 5 Clobs.
struct LinkedPair {
    LinkedPair()
    {
        flimb = AddFlimb(100, 50, 9, 1, kWalk, 0, 13023, 0, 1);
        partner = AddFlimb(140, 50, 10, 1, kWalk, 0, 13023, 0, 1);
        // The link is set on flimb alone, so the tests give their orders to flimb and look for the
        // effect on partner. If either could not be added it is left out, and the tests stop on
        // the null pointer.
        if (flimb && partner)
            flimb->linkedId = partner->id;
        // Group 1 is the group of both flimbs, so this is the budget their orders draw on.
        Controller().groups[1].uses[kClob] = 5;
    }

    // As a member it is built before the constructor body runs, so the world exists when the
    // flimbs are added to it.
    TestWorld world;
    Flimb* flimb = nullptr;
    Flimb* partner = nullptr;
};

// Inherits the pair, so a test starts with a new world and fresh flimbs. The check stands in SetUp
// because gtest's fatal assertions cannot be used in a constructor.
class OrderEffects : public ::testing::Test, protected LinkedPair {
protected:
    void SetUp() override { ASSERT_TRUE(flimb && partner); }
};

TEST(OrderEffectsTable, ATypeOrderMovesWaitsOrIsTakenByTheFlimbAndItsPartner)
{
    // usesAfter counts down from the 5 Clobs of the pair's group.
    const struct {
        const char* what;
        uint8_t type;
        uint8_t sub;
        uint32_t argument;
        uint8_t typeAfter;
        uint8_t queued;
        uint8_t delay;
        uint8_t usesAfter;
    } cases[] = {
        {"a movement order lets go of the keys", 255, 'M', 0, kWalk, 0, 0, 5},
        {"an order with a delay waits on the flimb", kClob, 'X', 7, kWalk, kClob, 7, 5},
        {"a forced order is taken at once, a use each", kClob, 'X', 0, kClob, 0, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new pair for each case, so both flimbs walk again and the budget is back at 5.
        LinkedPair pair;
        ASSERT_TRUE(pair.flimb && pair.partner);
        Flimb* flimb = pair.flimb;
        Flimb* partner = pair.partner;
        for (Flimb* f : {flimb, partner}) {
            // Not zero, so that letting go of the keys can be told from leaving them alone.
            f->steerKeys = 3;
            f->queuedAction = 0;
            f->queuedDelay = 0;
        }
        // Given to one flimb; the loop below expects the same result on both.
        OrderFlimbType(*flimb, c.type, c.sub, c.argument);
        for (const Flimb* f : {flimb, partner}) {
            EXPECT_EQ(f->type, c.typeAfter) << f->id;
            EXPECT_EQ(f->queuedAction, c.queued) << f->id;
            EXPECT_EQ(f->queuedDelay, c.delay) << f->id;
            // Only the movement order clears the keys; a queued or forced type leaves them at 3.
            EXPECT_EQ(f->steerKeys, c.sub == 'M' ? 0 : 3) << f->id;
        }
        // The forced order costs one use per flimb, 5 - 2 = 3. A waiting order has spent nothing
        // yet.
        EXPECT_EQ(Controller().groups[1].uses[kClob], c.usesAfter);
    }
}

TEST_F(OrderEffects, TheGulpVariantFollowsTheOrderOnBothFlimbs)
{
    SetFlimbGulpVariant(*flimb, true);
    EXPECT_TRUE(flimb->flags & kFlimbGulpVariant);
    EXPECT_TRUE(partner->flags & kFlimbGulpVariant);
    SetFlimbGulpVariant(*flimb, false);
    EXPECT_FALSE(flimb->flags & kFlimbGulpVariant);
    EXPECT_FALSE(partner->flags & kFlimbGulpVariant);
}

TEST_F(OrderEffects, ABudgetOutsideTheActionsOrGroupsChangesNothing)
{
    // A valid order first, to show that the call does set a budget: action, group, count.
    SetGroupActionBudget(kClob, 2, 9);
    EXPECT_EQ(Controller().groups[2].uses[kClob], 9);
    // A copy, taken after the valid change, to compare with once the three refused orders are
    // through.
    const auto before = Controller().groups;
    // Out of range by the action, then by the group, then by both.
    SetGroupActionBudget(kActionCount, 2, 1);
    SetGroupActionBudget(kClob, 8, 1);
    SetGroupActionBudget(255, 255, 1);
    for (size_t g = 0; g < before.size(); ++g)
        EXPECT_EQ(Controller().groups[g].uses, before[g].uses) << g;
}

// A created flimb takes the order's values; a type beyond the table walks; a group beyond
// the game's groups makes nothing.
TEST_F(OrderEffects, ACreatedFlimbTakesTheOrdersValues)
{
    // walkSign is the direction expected from the sign of facing; its size does not matter here.
    const struct {
        const char* what;
        uint8_t group;
        uint8_t type;
        int16_t facing;
        bool made;
        uint8_t typeAfter;
        int walkSign;
    } cases[] = {
        {"a Clob facing left", 3, kClob, -40, true, kClob, -1},
        {"a type no table holds walks", 3, 250, 7, true, kWalk, 1},
        {"no such group", 8, kWalk, 1, false, kWalk, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OrderedFlimb order;
        order.x = 300;
        order.y = 80;
        order.group = c.group;
        order.sizeClass = 2;
        order.gravity = 1;
        order.type = c.type;
        order.facing = c.facing;
        order.energy = 500;
        order.attribute = kAttrMarked;
        Flimb* made = SpawnOrderedFlimb(order);
        // Stops the test on a mismatch, so a null pointer goes on to the next line only where none
        // was expected.
        ASSERT_EQ(made != nullptr, c.made);
        if (!made)
            continue;
        EXPECT_EQ(made->x, 300);
        EXPECT_EQ(made->group, c.group);
        EXPECT_EQ(made->type, c.typeAfter);
        EXPECT_EQ(made->gravity, 1);
        // Size class 2 comes out as a scale of 2.0.
        EXPECT_FLOAT_EQ(made->scale, 2.0f);
        EXPECT_EQ(made->energy, 500);
        EXPECT_NE(made->attributes & kAttrMarked, 0);
        // A speed of 0 would count as -1, so a flimb facing right needs a speed above zero.
        EXPECT_EQ(made->walkSpeed > 0 ? 1 : -1, c.walkSign);
    }
}

} // namespace
