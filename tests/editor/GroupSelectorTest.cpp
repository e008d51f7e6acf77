// The group selector: which groups its filter shows and where they stand on the ring, the
// press that selects before the click handler runs, and the players circling their group
// with their labels, and the spectators under the grid.
#include "EditorWindowsFixture.h"

#include "editor/FlimbGroupSelector.h"
#include "game/GameController.h"
#include "gui/LayoutEngine.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "session/SessionServices.h"

#include <cmath>

namespace {

// Checks the group selector against the controller's own group and player lists, which outlive a
// single test. SetUp therefore keeps a copy of the groups, and TearDown puts it back, empties the
// players and resets the ready mark switch. MakeSelector hangs a selector under the editor at a
// fixed place. Players added after that still show up, because the marks and spectator lines are
// worked out from the list when they are asked for.
class GroupSelector : public EditorWindowsFixture {
protected:
    void SetUp() override
    {
        EditorWindowsFixture::SetUp();
        savedGroups_ = Controller().groups;
    }
    void TearDown() override
    {
        Controller().groups = savedGroups_;
        Controller().players.clear();
        SetPlayerReadyMarkOff(false);
        EditorWindowsFixture::TearDown();
    }
    // The list holds its players by pointer, so the returned reference stays good while more
    // players are added, until TearDown clears the list. Callers use it to set ping or ready
    // afterwards.
    static PlayerRecord& AddPlayer(uint8_t id, const char* name, uint8_t team, bool spectator = false)
    {
        auto player = std::make_unique<PlayerRecord>();
        player->id = id;
        player->name = name;
        player->team = team;
        player->spectator = spectator ? 1 : 0;
        Controller().players.push_back(std::move(player));
        return *Controller().players.back();
    }
    FlimbGroupSelector* MakeSelector(uint32_t filter, FlimbGroupSelector::ChangeHandler handler = nullptr)
    {
        auto* selector = new FlimbGroupSelector(std::move(handler), filter);
        editor.AddChild(selector);
        selector->SetPosition(100.0f, 100.0f);
        return selector;
    }

private:
    std::array<GroupEntry, kControllerGroups> savedGroups_{};
};

TEST_F(GroupSelector, TheFilterChoosesTheGroupsAndTheRingPlacesThem)
{
    // Blanks every entry first, so that the three flags set below alone decide what the filters
    // find.
    for (GroupEntry& entry : Controller().groups)
        entry = {};
    Controller().groups[2].listed = 1;
    Controller().groups[5].listed = 1;
    Controller().groups[1].inUse = 1;
    // Filter 0 shows all eight groups whatever their flags. Filter 1 finds group 1 by inUse,
    // filter 2 finds 2 and 5 by listed, and filter 3 finds none with these flags.
    const struct {
        uint32_t filter;
        std::vector<int> shown;
    } cases[] = {{0, {0, 1, 2, 3, 4, 5, 6, 7}}, {1, {1}}, {2, {2, 5}}, {3, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        FlimbGroupSelector* selector = MakeSelector(c.filter);
        EXPECT_EQ(selector->name, "GroupSelector");
        std::vector<int> shown;
        // Button gives null for a group that the filter left out, which is how the shown ones are
        // collected.
        for (int group = 0; group < 8; ++group)
            if (selector->Button(group))
                shown.push_back(group);
        EXPECT_EQ(shown, c.shown);
        editor.RemoveChild(selector, true);
    }

    // Two groups are left on the ring, so they stand half a turn apart at the same height: the
    // lower number at the right, the other at the left.
    FlimbGroupSelector* selector = MakeSelector(FlimbGroupSelector::kOnlyAvailableGroups);
    const FloatRect grid = selector->Grid()->GetRelativeRectVirtual();
    const float cy = (grid.top + grid.bottom) / 2.0f;
    FloatPoint right, left, none;
    ASSERT_TRUE(selector->GetButtonPosition(2, &right));
    ASSERT_TRUE(selector->GetButtonPosition(5, &left));
    // The result tells whether the group is shown at all; the point is of no interest for group 3.
    EXPECT_FALSE(selector->GetButtonPosition(3, &none));
    EXPECT_NEAR(right.x, grid.right, 1.0f) << "group 2 at the right of the ring";
    EXPECT_NEAR(left.x, grid.left, 1.0f) << "group 5 at the left";
    EXPECT_NEAR(right.y, cy, 0.5f);
    EXPECT_NEAR(left.y, cy, 0.5f);
    EXPECT_LT(selector->Button(5)->GetPositionVirtual().x, selector->Button(2)->GetPositionVirtual().x);

    // The size: the children's box, 40 pixels wider and 50 units higher.
    float w = 0.0f, h = 0.0f, childW = 0.0f, childH = 0.0f;
    selector->GetSize(&w, &h);
    // Naming PrimContainer bypasses the selector's own GetSize and gives the bare box of the
    // children. The width is only checked to be larger, because 40 pixels are not a fixed number
    // of the units returned here.
    selector->PrimContainer::GetSize(&childW, &childH);
    EXPECT_NEAR(h - childH, 50.0f, 0.01f);
    EXPECT_GT(w, childW);
}

TEST_F(GroupSelector, APressSelectsBeforeTheClickHandlerRuns)
{
    // The value -2 is neither a group nor the -1 that a selector can also hold, so a variable
    // still at -2 proves that the handler has not run.
    int seenSelection = -2, seenGroup = -2;
    FlimbGroupSelector* selector = MakeSelector(0, [&](FlimbGroupSelector* s, int group) {
        seenSelection = s->GetIntValue();
        seenGroup = group;
    });
    EXPECT_EQ(selector->GetIntValue(), 0);
    FlimbSelectAnimButton* button = selector->Button(6);
    const int x = static_cast<int>((button->rect.left + button->rect.right) / 2.0f);
    const int y = static_cast<int>((button->rect.top + button->rect.bottom) / 2.0f);
    // The press alone moves the selection from 0 to 6 and starts the button's animation.
    button->OnLeftButton(x, y, kPhaseDown);
    EXPECT_EQ(selector->GetIntValue(), 6);
    EXPECT_EQ(button->JoyState(), FlimbSelectAnimButton::kJoyRunning);
    EXPECT_EQ(seenGroup, -2) << "the click handler waits for the release";
    button->OnLeftButton(x, y, kPhaseUp);
    EXPECT_EQ(seenGroup, 6);
    // The handler read the selection through the selector itself, so a handler can rely on
    // GetIntValue agreeing with the group it is given.
    EXPECT_EQ(seenSelection, 6);
}

TEST_F(GroupSelector, PlayersSpreadRoundTheirGroupWithTheirLabels)
{
    FlimbGroupSelector* selector = MakeSelector(0);
    // Fixed start angles make the places predictable: the three players of group 3 belong at 30,
    // 150 and 270 degrees, and the only one of group 1 at 200.
    selector->SetStartAngle(3, 30.0f);
    selector->SetStartAngle(1, 200.0f);
    // The label table further down rests on these values: ann has a ping of 40 and is not ready,
    // bob is ready with a ping of 0.
    AddPlayer(0, "ann", 3).ping = 40;
    AddPlayer(4, "bob", 3).ready = 1;
    AddPlayer(9, "cy", 3);
    AddPlayer(2, "dee", 1);
    AddPlayer(5, "eve", 7, true).ping = 12;

    const FlimbSelectAnimButton* button = selector->Button(3);
    const float cx = (button->rect.left + button->rect.right) / 2.0f;
    const float cy = (button->rect.top + button->rect.bottom) / 2.0f;
    const std::vector<GroupPlayerMark> three = selector->PlayerMarks(3);
    ASSERT_EQ(three.size(), 3u);
    for (size_t i = 0; i < three.size(); ++i) {
        // The angle is measured from the button's centre. Since atan2 answers within -180 to 180,
        // the expected value is folded the same way, 270 becoming -90. The remainder of the
        // difference then keeps two angles on either side of the 180 degree seam from looking a
        // full turn apart.
        const double degrees = std::atan2(three[i].y - cy, three[i].x - cx) * 180.0 / 3.14159265358979;
        const double expected = std::remainder(30.0 + 120.0 * static_cast<double>(i), 360.0);
        EXPECT_NEAR(std::remainder(degrees - expected, 360.0), 0.0, 0.5) << i;
        // The marks are in screen pixels, so the distance of 65 has to be multiplied by the
        // interface scale.
        EXPECT_NEAR(std::hypot(three[i].x - cx, three[i].y - cy), 65.0 * GetUiScale(), 0.5);
    }
    const std::vector<GroupPlayerMark> one = selector->PlayerMarks(1);
    ASSERT_EQ(one.size(), 1u);
    const FlimbSelectAnimButton* single = selector->Button(1);
    const double angle = std::atan2(one[0].y - (single->rect.top + single->rect.bottom) / 2.0f,
                                    one[0].x - (single->rect.left + single->rect.right) / 2.0f);
    EXPECT_NEAR(std::remainder(angle * 180.0 / 3.14159265358979 - 200.0, 360.0), 0.0, 0.5)
        << "a single player sits at the group's start angle";
    EXPECT_TRUE(selector->PlayerMarks(7).empty()) << "spectators are not round their group";

    // Labels: the name, then a star, the ping and the ready mark as the options say.
    const struct {
        // One option is on in each row after the first. The star goes to the players for whom
        // starFlag answers false, so ann stays plain while bob and cy get one.
        bool stars, pings, readyMarks;
        std::vector<std::string> labels;
    } cases[] = {
        {false, false, false, {"ann", "bob", "cy"}},
        {true, false, false, {"ann", "bob*", "cy*"}},
        {false, true, false, {"ann(40)", "bob(0)", "cy(0)"}},
        {false, false, true, {"ann [X]", "bob [OK]", "cy [X]"}},
    };
    selector->starFlag = [](const PlayerRecord& player) { return player.name == "ann"; };
    for (const auto& c : cases) {
        selector->showStars = c.stars;
        selector->showPings = c.pings;
        // True is what makes the [OK] and [X] marks appear, whatever the name suggests.
        SetPlayerReadyMarkOff(c.readyMarks);
        std::vector<std::string> labels;
        for (const GroupPlayerMark& mark : selector->PlayerMarks(3))
            labels.push_back(mark.label);
        EXPECT_EQ(labels, c.labels);
    }
    // The last row left the pings off, so they are switched on again. The ready marks are still on
    // from that row, yet the spectator's line carries none.
    selector->showPings = true;
    EXPECT_EQ(selector->SpectatorLines(), std::vector<std::string>{"eve(12)"});
    // Drawing with every option on (avatars too) goes through.
    selector->showAvatars = selector->highlightSelected = true;
    selector->Draw();
}

TEST_F(GroupSelector, TheLayoutEnginesMakerPlacesItUnderItsKey)
{
    PrimContainer panel;
    LayoutEngine layout(&panel);
    // The key replaces the default name "GroupSelector" and is what Find and ReadInt go by.
    FlimbGroupSelector* selector = AddGroupSelector(layout, "JOIN_GROUP", nullptr, 0);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->name, "JOIN_GROUP");
    EXPECT_EQ(layout.Find("JOIN_GROUP"), selector);
    // A selector keeps -1 as it is, unlike the group picker, which turns it into 0.
    selector->SetIntValue(-1);
    EXPECT_EQ(layout.ReadInt("JOIN_GROUP"), -1);
}

} // namespace
