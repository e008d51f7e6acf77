// The current world follows the innermost scope alive, whatever order the scopes end in.
#include "world/WorldState.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ScopedWorld, ScopesEndingOutOfOrderLeaveNoFreedWorldCurrent)
{
    WorldState& outside = World();
    auto first = std::make_unique<WorldState>();
    auto firstScope = std::make_unique<ScopedWorld>(*first);
    EXPECT_EQ(&World(), first.get());

    // An owner replaced in place: the new scope begins before the old one ends.
    auto second = std::make_unique<WorldState>();
    auto secondScope = std::make_unique<ScopedWorld>(*second);
    firstScope.reset();
    first.reset();
    EXPECT_EQ(&World(), second.get());

    secondScope.reset();
    EXPECT_EQ(&World(), &outside) << "the freed first world must not come back";
}

TEST(ScopedWorld, NestedScopesRestoreInOrder)
{
    WorldState& outside = World();
    WorldState a, b;
    {
        ScopedWorld useA(a);
        {
            ScopedWorld useB(b);
            EXPECT_EQ(&World(), &b);
        }
        EXPECT_EQ(&World(), &a);
    }
    EXPECT_EQ(&World(), &outside);
}

} // namespace
