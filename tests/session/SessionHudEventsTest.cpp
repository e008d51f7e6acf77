// What the command executor tells the in-game HUD: the local player's new group, and the
// HUD's pop-ups closed when the server resets the level.
#include "../support/LogCapture.h"
#include "../support/TestWorld.h"

#include "world/GameHooks.h"
#include "hud/HudServices.h"
#include "session/ClientCommandState.h"
#include "session/NetCommand.h"
#include "session/SessionHooks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts counting functions in place of the HUD's hooks, feeds records to the command executor and
// compares the calls that came back. Group changes are collected in shownGroups, closed pop-ups
// counted in popupCloses. Both functions hold a pointer to the fixture, so TearDown has to replace
// them before the fixture is destroyed.
class SessionHudEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCommandState();
        SessionHudHooks hooks;
        hooks.showLocalGroup = [this](int group) { shownGroups.push_back(group); };
        SetSessionHudHooks(std::move(hooks));
        // The hook in force is kept before it is overwritten, because TearDown puts this copy
        // back.
        keptClosePopups = CurrentGameHooks().closePopups;
        CurrentGameHooks().closePopups = [this] { ++popupCloses; };
    }
    void TearDown() override
    {
        CurrentGameHooks().closePopups = keptClosePopups;
        InstallHudHooks();
        ResetCommandState();
    }

    // The controller owns the record. The list holds pointers, so the returned reference survives
    // further additions and ends when the list is cleared.
    PlayerRecord& AddPlayer(uint8_t id, uint8_t group)
    {
        auto player = std::make_unique<PlayerRecord>();
        player->id = id;
        player->group = group;
        Controller().players.push_back(std::move(player));
        return *Controller().players.back();
    }

    TestWorld world;
    LogCapture log;
    std::vector<int> shownGroups;
    int popupCloses = 0;
    std::function<void()> keptClosePopups;
};

TEST_F(SessionHudEvents, OnlyTheLocalPlayersMoveIntoAGroupReachesTheBelt)
{
    const struct {
        const char* name;
        bool local;
        uint8_t from;
        uint8_t to;
        std::vector<int> shown;
    } cases[] = {
        {"local player joins another group", true, 1, 3, {3}},
        {"local player becomes a spectator", true, 1, kSpectatorGroup, {}},
        {"local spectator joins a group", true, kSpectatorGroup, 2, {2}},
        {"same group again", true, 2, 2, {}},
        {"another player changes group", false, 1, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing destroys the record that localPlayer pointed to in the previous case; it is set
        // again below, before a command runs.
        Controller().players.clear();
        shownGroups.clear();
        PlayerRecord& mover = AddPlayer(1, c.from);
        // The record always moves player 1. In the last case the local player is a second one, so
        // the belt must hear nothing.
        PlayerRecord& local = c.local ? mover : AddPlayer(2, 0);
        Controller().localPlayer = &local;
        ExecuteCommand(MakeTeamChange(1, c.to, 0).data());
        EXPECT_EQ(shownGroups, c.shown);
    }
}

TEST_F(SessionHudEvents, TheServersResetClosesTheHudsPopups)
{
    ExecuteCommand(MakeNetResult(kNrReset, 0, 0).data());
    EXPECT_EQ(popupCloses, 1);
}

} // namespace
