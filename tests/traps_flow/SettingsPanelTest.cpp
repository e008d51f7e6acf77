// The start and exit traps' in-match settings panels: what the user changed is applied to the
// panel's trap or to every trap of the kind, by the admin only.
#include "game/GameController.h"
#include "gui/Button.h"
#include "gui/CheckBox.h"
#include "gui/EditBox.h"
#include "gui/LayoutPanel.h"
#include "tests/support/TrapHarness.h"
#include "traps_flow/ExitTrap.h"
#include "traps_flow/PathTrap.h"
#include "traps_flow/StartTrap.h"
#include "world/TrapKinds.h"
#include "trap_panels/TrapPanels.h"

#include <gtest/gtest.h>

namespace {

// Works the start and exit traps' panels through their controls and checks which traps take the
// change. The in-match settings panels are applied by their own buttons, which look at the local
// player's admin flag, so the tests set that flag before clicking. The level designer's edit
// panels are applied by a direct call instead. In both, a control the user left alone must not
// overwrite its field.
class SettingsPanelTest : public TrapHarness {
protected:
    static void Type(LayoutPanel& panel, const std::string& key, const std::string& text)
    {
        auto* box = dynamic_cast<EditBox*>(panel.Find(key));
        // The cast gives null for a missing control as well as for one of another type. A failed
        // ASSERT returns from this helper only, so the calling test runs on with the failure
        // recorded.
        ASSERT_NE(box, nullptr) << key;
        box->SetText(text);
        box->Commit();
    }
    static void Check(LayoutPanel& panel, const std::string& key, bool on)
    {
        auto* box = dynamic_cast<CheckBox*>(panel.Find(key));
        ASSERT_NE(box, nullptr) << key;
        box->SetChecked(on, true, true);
    }
    static void Click(LayoutPanel& panel, const std::string& key)
    {
        auto* button = dynamic_cast<Button*>(panel.Find(key));
        ASSERT_NE(button, nullptr) << key;
        button->Click();
    }
};

TEST_F(SettingsPanelTest, StartSettingsGoToOneOrEveryStartThroughTheAdmin)
{
    LoadMap({"........", "########"}, {}, 64, 32);
    StartTrap* first = Add<StartTrap>(kTrapStart, 10.0f, 10.0f);
    StartTrap* second = Add<StartTrap>(kTrapStart, 40.0f, 10.0f);
    ASSERT_TRUE(first && second);
    std::unique_ptr<LayoutPanel> panel = first->BuildSettingsPanel();
    ASSERT_NE(panel, nullptr);
    Type(*panel, "flimbCount", "2000");
    Check(*panel, "activated", false);

    Controller().localPlayer->admin = 0;
    Controller().sessionKind = kSessionNetworked;
    Click(*panel, "applyButton");
    // 100 is the count the start had before the edit, so the refused click changed nothing.
    EXPECT_EQ(first->FlimbsLeft(), 100);
    EXPECT_TRUE(log->Contains("Access Denied"));

    Controller().localPlayer->admin = 1;
    // Nothing is typed again: the refused click left the edits pending in the panel, and this one
    // applies them, taking 2000 down to 999.
    Click(*panel, "applyButton");
    EXPECT_EQ(first->FlimbsLeft(), 999); // kept within 0..999
    EXPECT_FALSE(first->activated);
    EXPECT_EQ(second->FlimbsLeft(), 100);
    EXPECT_EQ(first->releaseRate, StartTrap::kDefaultRate); // untouched: not changed by the user
    // The second button sends the same edits to every start, the first one included.
    Click(*panel, "applyButton2");
    EXPECT_EQ(second->FlimbsLeft(), 999);
    // One request for each start changed: the first button gives one, the second gives two. The
    // denied click adds none.
    EXPECT_EQ(session->requests, (std::vector<std::string>{"trap " + std::to_string(first->id) + " 0 -1",
                                                           "trap " + std::to_string(first->id) + " 0 -1",
                                                           "trap " + std::to_string(second->id) + " 0 -1"}));
}

TEST_F(SettingsPanelTest, TheExitPanelSwitchesTheExitOnOrOff)
{
    LoadMap({"........", "########"}, {}, 64, 32);
    ExitTrap* exit = Add<ExitTrap>(kTrapExit, 30.0f, 10.0f);
    Controller().localPlayer->admin = 1;
    std::unique_ptr<LayoutPanel> panel = exit->BuildSettingsPanel();
    Check(*panel, "default_on", false);
    Click(*panel, "applyButton");
    // The single check box clears both the current state and the default.
    EXPECT_FALSE(exit->on);
    EXPECT_FALSE(exit->defaultOn);
}

TEST_F(SettingsPanelTest, EditPanelsTakeWhatTheUserChanged)
{
    LoadMap({"........", "########"}, {}, 64, 32);
    ExitTrap* exit = Add<ExitTrap>(kTrapExit, 30.0f, 10.0f);
    std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(*exit);
    ASSERT_NE(panel, nullptr);
    Type(*panel, "min_flimbs", "4");
    Check(*panel, "bogus", true);
    // No admin flag is set and no button clicked in this test; the edit panel is applied directly.
    EXPECT_TRUE(ApplyTrapPanel(*exit, panel.get()));
    EXPECT_EQ(exit->minFlimbs, 4);
    EXPECT_TRUE(exit->bogus);
    EXPECT_EQ(exit->maxFlimbs, ExitTrap::kNoMaximum); // not changed by the user

    auto* path = Add<PathTrap>(27, 10.0f, 10.0f);
    panel = BuildTrapPanel(*path);
    Type(*panel, "path_ordinal", "3");
    Check(*panel, "can_trigger", false);
    EXPECT_TRUE(ApplyTrapPanel(*path, panel.get()));
    EXPECT_EQ(path->ordinal, 3);
    EXPECT_FALSE(path->canTrigger);

    StartTrap* start = Add<StartTrap>(kTrapStart, 10.0f, 10.0f);
    panel = BuildTrapPanel(*start);
    Type(*panel, "spawn_energy", "20000");
    // The level designer sets how many flimbs the start gives and how fast.
    Type(*panel, "flimbCount", "3");
    Type(*panel, "releaseRate", "10");
    EXPECT_TRUE(ApplyTrapPanel(*start, panel.get()));
    // The typed 20000 is cut to the upper limit, 13023, just as the rate of 10 is raised to its
    // lower one.
    EXPECT_EQ(start->spawnEnergy, 13023);
    EXPECT_EQ(start->FlimbsLeft(), 3);
    EXPECT_EQ(start->releaseRate, 50); // kept within 50..20000
    EXPECT_EQ(start->facing, 0);       // not changed by the user
}

} // namespace
