// What the modes show on a software device: the statistics widgets and the HUD's list of
// them, the score panel and its meters, the options panel, and the Corral score window over
// a strip of stat widgets written to <build>/corral-score-window.png.
#include "../gui/DeviceFixture.h"
#include "../support/FakeMatch.h"

#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/GuiClock.h"
#include "gui/PrimContainer.h"
#include "gui/UiScale.h"
#include "media/FontManager.h"
#include "media/PngFile.h"
#include "modes/CorralTheFlimbMode.h"
#include "modes/GameModeStatsWidget.h"
#include "modes/MatchEnd.h"
#include "modes/MatchOptions.h"
#include "modes/ModeServices.h"
#include "modes/ScorePanels.h"
#include "world/AnimationSpec.h"
#include "app/StandardFileManager.h"
#include "../support/LogCapture.h"

#include <memory>
#include <set>

namespace {

// Runs the mode user interface against a fake match world and a real software device, then checks
// widget state, panel figures and drawn pixels. Each test fills in the world, creates a mode,
// widget or panel that reads it, refreshes it and compares texts, colours or counts. Time moves
// only when a test sets the frame's elapsed time, so timer steps are exact. Some tests also write
// PNG pictures to be looked at. World, effects, options, current mode, fonts and screen size are
// shared by the whole process, so setup installs them and teardown puts them back.
class ModeScreenTest : public DeviceFixture {
protected:
    // The base fixture runs first, then the fakes are installed, since modes and widgets read the
    // world and report through the effects. Screen comes last and replaces the device with one of
    // a known size.
    void SetUp() override
    {
        DeviceFixture::SetUp();
        SetMatchWorld(&world);
        SetMatchEffects(&effects);
        ResetMatchOptions();
        Screen(1024, 768);
    }
    // Undoes the setup while its parts still exist: the fonts go before the base fixture takes the
    // device down, and the current mode goes before the world and effects pointers become null.
    // The screen size is set back last so that the 1024 or 1280 wide screens do not carry over
    // into the next test.
    void TearDown() override
    {
        FontManager::ReleaseFonts();
        ClearCurrentGameMode();
        ResetMatchOptions();
        SetMatchWorld(nullptr);
        SetMatchEffects(nullptr);
        DeviceFixture::TearDown();
        SetScreenSize(1000, 1000);
    }
    // The device at that size, with the fonts made on it (before any widget is made).
    void Screen(int width, int height)
    {
        // Fonts and cached images are given up before the device they were made on is shut down,
        // and the fonts start again only once the new device exists. A test that wants another
        // size calls this first, because widgets made earlier would belong to the old device.
        FontManager::ReleaseFonts();
        ImageCache::Clear();
        DXManager::Shutdown();
        StartScreen(width, height);
        FontManager::Start();
    }
    // Updates the widget the given number of times and records the pulse amount after each update,
    // so a whole pulse can be compared as one list.
    static std::vector<int> Pulse(GameModeStatsWidget& widget, int updates)
    {
        std::vector<int> amounts;
        for (int i = 0; i < updates; ++i) {
            widget.Update();
            amounts.push_back(widget.PulseAmount());
        }
        return amounts;
    }
    // Two groups with players: blue (local) and red, red having stolen one blue flimb.
    void TwoGroupsOneSteal()
    {
        world.multiplayer = true;
        world.localGroup = 0;
        world.AddPlayer(0, 0, "Ann");
        world.AddPlayer(1, 2, "Bo");
        world.AddPlayer(2, 0, "Cy");
        // The last argument makes Dee a spectator, so she belongs to red but must not appear in
        // its player list.
        world.AddPlayer(3, 2, "Dee", true);
        // The arguments are the group, the flimbs already saved and the minimum to save. Blue has
        // 18 saved and red 25, with no minimum.
        world.AddExit(0, 18, 0);
        world.AddExit(2, 25, 0);
        world.stats[0].savedFrom.assign(18, 0);
        // savedFrom has one entry per saved flimb, in the order of saving, holding the group it
        // came from. Its length therefore has to match the exit's saved count, here 25.
        world.stats[2].savedFrom.assign(25, 2);
        world.stats[2].savedFrom[2] = 0; // the third save was a blue flimb
        world.stats[2].stolen = 1;
        world.stats[0].lost = 2;
        world.SetInPlay(0, 12);
        world.SetInPlay(2, 9);
        world.startWaiting[0] = 10;
        world.startWaiting[2] = 6;
        world.trapCounts[kTrapKindQdot] = 3;
    }

    // The setup hands out the addresses of these two members, so they have to outlive every mode
    // and panel that uses them. Teardown clears the pointers before the fixture is destroyed.
    FakeMatchWorld world;
    RecordingMatchEffects effects;
};

TEST_F(ModeScreenTest, WidgetPulsesOncePerNewValue)
{
    // The {group-label} part of the name is replaced by the group's colour word, here red for
    // group 2.
    GameModeStatsWidget widget(2, "Graphics\\HUD\\InGame\\stat_flimb_{group-label}.png");
    EXPECT_EQ(widget.IconName(), "Graphics\\HUD\\InGame\\stat_flimb_red.png");
    widget.SetValue(5);
    EXPECT_EQ(widget.PulsesLeft(), 0) << "the first value shown does not pulse";
    widget.SetValue(5);
    EXPECT_EQ(widget.PulsesLeft(), 0);
    EXPECT_EQ(Pulse(widget, 3), (std::vector<int>{0, 0, 0}));
    widget.SetValue(6);
    EXPECT_EQ(widget.GetText(), "6");
    // The pulse climbs by 60 per update, is capped at 200 and falls by 60 to a floor of 0: 180 +
    // 60 stops at 200, and 20 - 60 stops at 0. That makes seven updates with a visible pulse.
    EXPECT_EQ(Pulse(widget, 10), (std::vector<int>{60, 120, 180, 200, 140, 80, 20, 0, 0, 0}));
    // SetText with the text already shown starts no pulse, just like SetValue with an unchanged
    // number.
    widget.SetText("6");
    EXPECT_EQ(Pulse(widget, 2), (std::vector<int>{0, 0}));
}

TEST_F(ModeScreenTest, WidgetRegroupsAndSizesToItsText)
{
    GameModeStatsWidget widget(1, "Graphics\\HUD\\InGame\\stat_lost_{group-label}.png");
    EXPECT_EQ(widget.IconName(), "Graphics\\HUD\\InGame\\stat_lost_green.png");
    // The widget keeps the name with its placeholder and resolves it again for each new group.
    // LabelText below still returns that unresolved name.
    widget.SetGroup(7);
    EXPECT_EQ(widget.IconName(), "Graphics\\HUD\\InGame\\stat_lost_purple.png");
    widget.SetGroup(255); // a spectator: no group to index
    EXPECT_EQ(widget.IconName(), "Graphics\\HUD\\InGame\\stat_lost_all.png");
    EXPECT_EQ(widget.LabelText(), "Graphics\\HUD\\InGame\\stat_lost_{group-label}.png");
    widget.SetShade(0.5f);
    EXPECT_FLOAT_EQ(widget.Shade(), 0.5f);
    widget.SetValue(1);
    const float narrow = widget.GetSizeVirtual().x;
    widget.SetValue(123456);
    EXPECT_GT(widget.GetSizeVirtual().x, narrow);
    // The width shrinks again after the long number, but not below the minimum, so 1 and 7 give
    // the same width and the strip does not jitter between single digits.
    widget.SetValue(7);
    EXPECT_FLOAT_EQ(widget.GetSizeVirtual().x, narrow) << "at least as wide as \"HH\"";
    // A name without the placeholder is used as it stands, whatever the group.
    GameModeStatsWidget plain(0, "Graphics\\HUD\\InGame\\stats_end.png");
    EXPECT_EQ(plain.IconName(), "Graphics\\HUD\\InGame\\stats_end.png");
}

TEST_F(ModeScreenTest, HudStatIconsOfTheRescueMode)
{
    // The figures are chosen so that each icon shows a different number: 7 in play, 2 at the start
    // plus 1 at a copier giving 3 waiting, 1 of 3 Qdots, 4 lost, and 2 saved of a minimum of 5.
    world.localGroup = 1;
    world.SetInPlay(1, 7);
    world.startWaiting[1] = 2;
    world.copierWaiting[1] = 1;
    world.stats[1].lost = 4;
    world.trapCounts[kTrapKindQdot] = 3;
    world.AddExit(1, 2, 5);
    world.AddPlayer(0, 1, "Ann");
    CorralTheFlimbMode mode;
    mode.CreateStatsWidget(nullptr);
    mode.StartMatch();
    mode.qdotCounts[1] = 1;
    std::vector<GameModeStatsWidget*> list;
    mode.AddHudStatIcons(list);
    ASSERT_EQ(list.size(), 6u);
    // The sixth entry is the group bar, which sits in the same list but has neither an icon nor a
    // text.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Graphics\\HUD\\InGame\\stat_flimb_green.png", "7"}, {"Graphics\\HUD\\InGame\\stat_start_green.png", "3"},
        {"Graphics\\HUD\\InGame\\stat_qdot.png", "1/3"},      {"Graphics\\HUD\\InGame\\stat_lost_green.png", "4"},
        {"Graphics\\HUD\\InGame\\stats_end.png", "2/5"},      {"", ""}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i]->IconName(), expected[i].first);
        EXPECT_EQ(list[i]->GetText(), expected[i].second);
    }
    EXPECT_EQ(list[1]->Colour(), 0xCCBBBBBBu);
    EXPECT_EQ(list[2]->ToolTipText(), "QDots");
    EXPECT_EQ(list[5], mode.GroupBar());
    mode.GroupBar()->Refresh();
    // The maximum adds up what the group could still bring home: 2 saved + 7 in play + 3 waiting =
    // 12.
    EXPECT_EQ(mode.GroupBar()->ToolTipText(), "Beamed 2, Min Save 5, and Max Possible 12");
    // The widgets are kept: a second call refreshes the same ones.
    mode.qdotCounts[1] = 3;
    // Both goals are now met, 3 of 3 Qdots and 5 of 5 saved, and the two icons change colour to
    // show it.
    world.exits[0].saved = 5;
    list.clear();
    mode.AddHudStatIcons(list);
    EXPECT_EQ(list[0], mode.hudStats[0].get());
    EXPECT_EQ(list[2]->Colour(), 0x88FF8800u);
    EXPECT_EQ(list[4]->Colour(), 0xCC44CC44u);

    // Multiplayer: no Qdots, the saved count as a number, the shorter bar tooltip.
    world.multiplayer = true;
    // A second mode reads the same world, so the 5 saved flimbs carry over. Without the Qdot entry
    // the later ones move up: the saved count is now at index 3 and the bar is last. The bar's
    // maximum is 5 + 7 + 3 = 15.
    CorralTheFlimbMode match;
    match.CreateStatsWidget(nullptr);
    list.clear();
    match.AddHudStatIcons(list);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[3]->GetText(), "5");
    match.GroupBar()->Refresh();
    EXPECT_EQ(match.GroupBar()->ToolTipText(), "Beamed 5 and Group Max 15");
}

TEST_F(ModeScreenTest, TurnModeAndSpectatorsShowTheAllIcons)
{
    // Two separate reasons lead to the same icons: mode 5 shows them even though the local group 2
    // is a valid one, and mode 0 shows them because 255 is no group.
    for (const auto& [index, local] : {std::pair{5, 2}, std::pair{0, 255}}) {
        SCOPED_TRACE(index);
        world.localGroup = local;
        std::unique_ptr<GameMode> mode = GameMode::Create(index);
        // The list holds plain pointers to widgets the mode keeps, so they may be used only while
        // that mode lives.
        std::vector<GameModeStatsWidget*> list;
        mode->AddHudStatIcons(list);
        ASSERT_GE(list.size(), 4u);
        EXPECT_EQ(list[0]->IconName(), "Graphics\\HUD\\InGame\\stat_flimb_all.png");
        EXPECT_EQ(list[1]->IconName(), "Graphics\\HUD\\InGame\\stat_start_all.png");
        EXPECT_EQ(list[3]->IconName(), "Graphics\\HUD\\InGame\\stat_lost_all.png");
    }
}

TEST_F(ModeScreenTest, MetersWithNothingToCountKeepTheScaleAt100)
{
    world.AddPlayer(0, 0, "Ann");
    ScoreMeter meter(0, 0);
    meter.Refresh();
    // The scale is the divisor when a count is turned into a width on the bar, so it must not drop
    // to 0 in an empty match.
    EXPECT_EQ(meter.scaleMaximum, 100);
    EXPECT_EQ(meter.current, 0);
    EXPECT_EQ(meter.predicted, 0);
    EXPECT_EQ(meter.maximum, 0);
    EXPECT_EQ(meter.waitingAll, 0);
}

TEST_F(ModeScreenTest, MeterFigures)
{
    TwoGroupsOneSteal();
    // Raises blue's waiting flimbs from 10 to 70 to lift the figures over the scale's floor of
    // 100. With 10 the potentials would be 18 + 21 + 16 = 55 and 25 + 21 + 16 = 62, and the scale
    // would stay at 100.
    world.startWaiting[0] = 70;
    ScoreMeter blue(0, 0), red(2, 0);
    blue.Refresh();
    red.Refresh();
    EXPECT_EQ(blue.waitingAll, 76);
    EXPECT_EQ(blue.current, 18);
    // The prediction counts only the group's own flimbs: 18 saved, 12 in play and 70 waiting.
    EXPECT_EQ(blue.predicted, 18 + 12 + 70);
    // The maximum assumes that the group gets every flimb in the match, stolen ones included: its
    // own 18 saved, all 12 + 9 in play and all 70 + 6 waiting, 115 in total. Red reaches 25 + 21 +
    // 76 = 122, which becomes the common scale so that bars of different groups can be compared.
    EXPECT_EQ(blue.maximum, 18 + 21 + 76);
    EXPECT_EQ(red.maximum, 25 + 21 + 76);
    EXPECT_EQ(blue.scaleMaximum, 122) << "the largest potential of all groups";
    EXPECT_EQ(red.scaleMaximum, 122);
    ScoreMeter other(0, 3);
    other.Refresh();
    EXPECT_EQ(other.scaleMaximum, 100) << "other modes leave the figures at 0";
    EXPECT_EQ(other.current, 0);
}

TEST_F(ModeScreenTest, ScorePanelListsThePlayersOfEachGroup)
{
    TwoGroupsOneSteal();
    world.AddPlayer(4, 5, "Eve", true); // a group whose only player watches
    world.allGroupsActive = false;
    CorralTheFlimbMode mode;
    std::unique_ptr<FlimbsWindow5> panel = mode.CreateScorePanel();
    auto* scores = dynamic_cast<SavedMeterScoreWindow*>(panel.get());
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->Title(), "Corral The Flimb");
    // Each name is followed by the player's id in brackets, not by a score. Group 2 lists only Bo
    // because Dee is watching.
    EXPECT_EQ(scores->GroupLabelText(0), "Ann(0), Cy(2)");
    EXPECT_EQ(scores->GroupLabelText(2), "Bo(1)");
    EXPECT_EQ(SavedMeterScoreWindow::PlayerListOf(5), "");
    EXPECT_NE(scores->Meter(0), nullptr);
    EXPECT_NE(scores->Meter(2), nullptr);
    EXPECT_EQ(scores->Meter(5), nullptr);
    EXPECT_EQ(scores->Card()->Group(), 0);
    // The card shows the local group's flimbs in play, waiting and lost, in that order.
    EXPECT_EQ(scores->Card()->Values(), (std::array<std::string, 3>{"12", "10", "2"}));
    float width = 0.0f, height = 0.0f;
    scores->GetSize(&width, &height);
    EXPECT_NEAR(scores->GetSizeVirtual().x, Primitive::ToVirtualX(700.0f * GetUiScale()), 0.01f);
    // The labels follow the players list on the refresh timer.
    world.players[2].name = "Cyd";
    // One full period makes the next Update rebuild the labels. The elapsed time goes back to 0
    // afterwards so that no later update sees it again.
    SetGuiFrameElapsed(SavedMeterScoreWindow::kRefreshPeriod);
    scores->Update();
    SetGuiFrameElapsed(0);
    EXPECT_EQ(scores->GroupLabelText(0), "Ann(0), Cyd(2)");
}

TEST_F(ModeScreenTest, CaptureAndTurnModesHaveTheirOwnPanels)
{
    // The mode and its panel are temporaries that both live until the end of the expectation, so
    // the cast pointer is still valid when it is compared.
    EXPECT_NE(dynamic_cast<CaptureTheFlimbScore*>(GameMode::Create(1)->CreateScorePanel().get()), nullptr);
    EXPECT_NE(dynamic_cast<QuantumLoopScore*>(GameMode::Create(5)->CreateScorePanel().get()), nullptr);
    EXPECT_NE(dynamic_cast<SavedMeterScoreWindow*>(GameMode::Create(6)->CreateScorePanel().get()), nullptr);

    // The capture panel shows the group of the exit nearest to the target flimb.
    CaptureTheFlimbScore capture;
    // The target stands at x 30, so the exit at 100 is 70 away and the one at 20 is 10 away. Group
    // 6 has to win although its exit was added second.
    world.AddExit(3, 0, 0).x = 100.0f;
    world.AddExit(6, 0, 0).x = 20.0f;
    FlimbInfo target;
    target.x = 30.0f;
    world.specialFlimbs = {target};
    // No group is chosen when the panel is made. The search runs in Update once the animation
    // period has passed.
    EXPECT_EQ(capture.ShownGroup(), -1);
    SetGuiFrameElapsed(ScoreMeter::kAnimationPeriod);
    capture.Update();
    SetGuiFrameElapsed(0);
    EXPECT_EQ(capture.ShownGroup(), 6);
}

TEST_F(ModeScreenTest, OptionsPanelRowsDriveTheCurrentMode)
{
    CreateCurrentGameMode(0);
    // These values are set before the panel is built, because the rows take their first state from
    // the current options.
    CurrentMatchOptions().doubleSpeedMorph = 4;
    CurrentMatchOptions().shatterDoppel = true;
    std::unique_ptr<PrimContainer> panel = CurrentGameMode()->BuildOptionsPanel(nullptr);
    ASSERT_NE(panel, nullptr);
    for (const char* key : {"allow_paint", "allow_stun", "shatter_doppel", "double_fall", "showMinSave"})
        EXPECT_NE(dynamic_cast<CheckBox*>(panel->FindChild(key)), nullptr) << key;
    EXPECT_TRUE(panel->FindChild("shatter_doppel")->IsChecked());
    auto* combo = dynamic_cast<ComboBox*>(panel->FindChild("doublespeed_morph"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 11);
    // The selection is one higher than the option's value, since row 0 stands for -1: the value 4
    // shows as row 5, and choosing row 0 below writes -1.
    EXPECT_EQ(combo->GetSelection(), 5);
    EXPECT_EQ(combo->GetText(), "Gulp");
    auto* stun = dynamic_cast<CheckBox*>(panel->FindChild("allow_stun"));
    stun->SetChecked(true, true, true);
    EXPECT_TRUE(CurrentMatchOptions().allowStun);
    // The list is compared as a whole, so building the panel and its preset rows must not have
    // announced anything. Only the user's change does.
    EXPECT_EQ(effects.chats, (std::vector<std::string>{"Flimb stunning is now ENABLED"}));
    combo->SetSelection(0, true);
    EXPECT_EQ(CurrentMatchOptions().doubleSpeedMorph, -1);

    world.multiplayer = true;
    std::unique_ptr<PrimContainer> lobby = EmbedOptionsPanel();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->FindChild("showMinSave"), nullptr) << "the minimum stat is a single-player option";
    EXPECT_NE(lobby->FindChild("allow_paint"), nullptr);
    // The embedded panel is built from the current mode, so without one there is nothing to
    // return.
    ClearCurrentGameMode();
    EXPECT_EQ(EmbedOptionsPanel(), nullptr);
}

// Draws every stat image once, magnified, for a look at the art.
TEST_F(ModeScreenTest, StatIconSheet)
{
    Screen(1280, 720);
    std::vector<std::string> names;
    for (const char* label : {"blue", "green", "red", "grey", "white", "yellow", "orange", "purple", "all"})
        for (const char* stem : {"stat_flimb_", "stat_start_", "stat_lost_"})
            names.push_back(std::string("Graphics\\HUD\\InGame\\") + stem + label + ".png");
    names.push_back("Graphics\\HUD\\InGame\\stat_qdot.png");
    names.push_back("Graphics\\HUD\\InGame\\stats_end.png");
    for (const char* stem : {"flimbs", "stolen", "lost", "nova", "morphs", "onside", "pickup", "drop", "melt", "multi",
                             "lop", "clob", "score", "first", "time", "lead", "mold", "qdot"})
        names.push_back(std::string(kStatIconFolder) + "\\" + stem + ".png");
    // This folder constant is joined directly to the file name, while the one above needs a
    // separator added.
    for (const char* stem : {"out", "stored", "lost", "score"})
        names.push_back(std::string(kScoreImageFolder) + stem + ".png");
    std::vector<std::unique_ptr<GameModeStatsWidget>> icons;
    for (size_t i = 0; i < names.size(); ++i) {
        auto icon = std::make_unique<GameModeStatsWidget>(0, names[i]);
        ASSERT_NE(icon->IconName().find(".png"), std::string::npos);
        // Twelve icons to a row, 100 pixels apart, with rows 80 apart. The 51 names fill five
        // rows, the last icon (index 50) landing at x 220, y 340, well inside the screen.
        PlacePixels(*icon, 20.0f + float(i % 12) * 100.0f, 20.0f + float(i / 12) * 80.0f, 64.0f, 64.0f);
        icons.push_back(std::move(icon));
    }
    DrawFrame([&] {
        for (auto& icon : icons)
            icon->Draw();
    });
    std::vector<uint32_t> pixels(1280u * 720u);
    std::set<uint32_t> colours;
    // Each pixel is made opaque for the picture and its colour is collected in the same pass. A
    // blank or nearly blank sheet would stay far below the number of colours expected next.
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            colours.insert(pixels[size_t(y) * 1280 + size_t(x)] = 0xFF000000u | Pixel(x, y));
    EXPECT_GT(colours.size(), 300u);
    EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/mode-stat-icons.png", pixels.data(), 1280, 720));
}

// The Corral score window of a two-group match with one stolen flimb, over the HUD's strip
// of stat widgets (every other one shaded).
TEST_F(ModeScreenTest, CorralScoreWindowOverTheStatStrip)
{
    Screen(1280, 720);
    TwoGroupsOneSteal();
    CorralTheFlimbMode mode;
    mode.CreateStatsWidget(nullptr);
    mode.StartMatch();
    mode.qdotCounts[0] = 2;

    PrimContainer strip;
    PlacePixels(strip, 0.0f, 0.0f, 1280.0f, 27.0f * GetUiScale());
    std::vector<GameModeStatsWidget*> widgets;
    mode.AddHudStatIcons(widgets);
    float x = Primitive::ToVirtualX(75.0f * GetUiScale());
    for (size_t i = 0; i < widgets.size(); ++i) {
        widgets[i]->SetShade(i % 2 == 0 ? 0.5f : 0.0f);
        // The widgets are laid end to end, each starting where the previous one's own width ends,
        // because the width depends on the text.
        widgets[i]->SetPosition(x, 0.0f);
        strip.AddChild(widgets[i]);
        x += widgets[i]->GetSizeVirtual().x;
    }
    mode.GroupBar()->Refresh();

    std::unique_ptr<FlimbsWindow5> panel = mode.CreateScorePanel();
    const FloatPoint size = panel->GetSizeVirtual();
    // Positions are in virtual units, where the screen is 1000 wide and high, so 500 minus half
    // the size centres the panel.
    panel->SetPosition(500.0f - size.x / 2.0f, 500.0f - size.y / 2.0f);
    // The absolute positions have to be worked out after the last move and before drawing. The
    // pixel checks below also read the meter's rect.
    panel->UpdateAbsolutePosition();
    strip.UpdateAbsolutePosition();
    panel->Update();

    DrawFrame([&] {
        strip.Draw();
        panel->Draw();
    });
    std::vector<uint32_t> pixels(1280u * 720u);
    for (int y = 0; y < 720; ++y)
        for (int x2 = 0; x2 < 1280; ++x2)
            pixels[size_t(y) * 1280 + size_t(x2)] = 0xFF000000u | Pixel(x2, y);
    EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/corral-score-window.png", pixels.data(), 1280, 720));

    // The red meter starts with a blue segment (the stolen flimb) among its red ones.
    ScoreMeter* red = static_cast<SavedMeterScoreWindow*>(panel.get())->Meter(2);
    ASSERT_NE(red, nullptr);
    const int y = int((red->rect.top + red->rect.bottom) / 2.0f);
    // The width of one flimb on the bar. The largest potential here is red's 25 + 21 + 16 = 62, so
    // the scale stays at 100 and each flimb takes a hundredth of the bar.
    const float unit = (red->rect.right - red->rect.left) / float(red->scaleMaximum);
    // Offsets of 0.5 and 2.5 units hit the middle of the first and third saved flimb, away from
    // the segment edges. The third is savedFrom[2], the one taken from blue.
    const uint32_t first = Pixel(int(red->rect.left + unit * 0.5f), y);
    const uint32_t third = Pixel(int(red->rect.left + unit * 2.5f), y);
    EXPECT_GT(first >> 16 & 0xFF, first & 0xFF) << std::hex << first;  // red
    EXPECT_GT(third & 0xFF, third >> 16 & 0xFF) << std::hex << third;   // blue
    // The mode still keeps these widgets, so they are taken out of the strip before it is
    // destroyed at the end of the test.
    for (GameModeStatsWidget* widget : widgets)
        strip.RemoveChild(widget, false);
}

// A meter draws the group's standing flimb (the "stander" sheet) at the end of its saved
// part, 1.5 times its size, the frame stepping every 38 ms; without the sheet a circle of
// the group's colour and one log line. The picture: <build>/score-meter.png.
TEST_F(ModeScreenTest, MeterDrawsTheGroupsStandingFlimb)
{
    Screen(1280, 720);
    TwoGroupsOneSteal();
    // The specs lie in the game folder beside the archive.
    manager_->AddMember(std::make_unique<StandardFileManager>(
        std::vector<StandardFileManager::Root>{{"", std::string(FLIMBS_GAME_DIR)}}));
    // The names are indexed again after the new member is added, so that the load on the next line
    // can find the specs.
    manager_->IndexNames(nullptr, 0, nullptr);
    AnimationSpec::Load();
    const AnimSurface* stander = AnimationSpec::GetGroupStander(2);
    ASSERT_NE(stander, nullptr);
    EXPECT_EQ(stander, AnimationSpec::GetGroupStander(2)) << "kept in the group-animation cache";
    EXPECT_GT(stander->frameCount, 1);

    ScoreMeter meter(2, 0);
    PlacePixels(meter, 200.0f, 400.0f, 800.0f, 24.0f);
    meter.UpdateAbsolutePosition();
    // A single long frame has to advance several steps: 3 x 38 + 5 = 119 ms gives three steps, and
    // the remaining 5 ms is too short for a fourth.
    SetGuiFrameElapsed(3 * ScoreMeter::kAnimationPeriod + 5);
    meter.Update();
    SetGuiFrameElapsed(0);
    EXPECT_EQ(meter.AnimationFrame(), 3);
    // The end of the saved part, where the sprite stands. Red has 25 saved on a scale of 100, a
    // quarter of the way along the bar.
    const float end = meter.rect.left + (meter.rect.right - meter.rect.left) * float(meter.current) /
                                            float(meter.scaleMaximum);
    // The sprite stands on the bar's foot and reaches far above it: 48 x 1.5 pixels tall.
    const float tall = 48.0f * kStanderScale * GetUiScale();
    // Counts the pixels that are not black in a 25 pixel wide column around the end of the saved
    // part, from the sprite's top down to just above the bar. The 2 pixel margins keep edge pixels
    // of the bar out of the count. It reads the last drawn frame, so it is called again after each
    // redraw.
    const auto litAbove = [&] {
        size_t lit = 0;
        for (int y = int(meter.rect.bottom - tall) + 2; y < int(meter.rect.top) - 2; ++y)
            for (int x = int(end) - 12; x <= int(end) + 12; ++x)
                lit += Pixel(x, y) != 0;
        return lit;
    };
    DrawFrame([&] { meter.Draw(); });
    EXPECT_GT(litAbove(), 100u);
    // The picture is a 700 x 140 cut from the screen, starting at x 150 and 120 pixels above the
    // bar's bottom, which leaves room for the sprite.
    std::vector<uint32_t> pixels(size_t(700) * 140);
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 700; ++x)
            pixels[size_t(y) * 700 + size_t(x)] = 0xFF000000u | Pixel(150 + x, int(meter.rect.bottom) - 120 + y);
    EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/score-meter.png", pixels.data(), 700, 140));

    // No sheet: a circle on the bar, one log line however often it is drawn.
    AnimationSpec::Release();
    LogCapture log;
    // Drawn twice because the message must come from the first draw alone. The second search below
    // starts just after the first hit and must find nothing.
    DrawFrame([&] { meter.Draw(); });
    DrawFrame([&] { meter.Draw(); });
    EXPECT_EQ(litAbove(), 0u) << "the circle keeps to the bar's height";
    const std::string text = log.Copy();
    const std::string line = "No standing animation (\"stander\") for group 2";
    const size_t first = text.find(line);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(text.find(line, first + 1), std::string::npos);
}

} // namespace
