// The pop-ups over the HUD on a fake game: the level intro, the match result pop-up with
// its buttons, the world-record comparison and hiding behind "Restore", the unlock pop-ups
// and the queue that shows them one after another.
#include "HudFixture.h"

#include "../support/LocalHttpServer.h"
#include "../support/StatsBaseScope.h"

#include "../support/FakeMatch.h"

#include "game/GameController.h"
#include "world/GameHooks.h"
#include "world/GameTimeFormat.h"
#include "gui/CheckBox.h"
#include "gui/EditBox.h"
#include "gui/Label.h"
#include "gui/StretchGraphicButton.h"
#include "hud/EOMGroupStat.h"
#include "hud/EndOfMatchExpressions.h"
#include "hud/HudGame.h"
#include "hud/EndOfLevelPopups.h"
#include "hud/LevelIntro.h"
#include "hud/MatchResultVoice.h"
#include "hud/RestoreWatcher.h"
#include "hud/UnlockPopups.h"
#include "media/PngFile.h"
#include "modes/GameMode.h"
#include "modes/ModeServices.h"
#include "net/StatsSnapshot.h"
#include "net/WebStats.h"
#include "net/flimbs.pb.h"
#include "session/SessionServices.h"

namespace {

// Runs the HUD's pop-ups over a fake game that writes down what it is asked to do. CorralPass sets
// up a won level, ShowResult queues its result, and a test clicks the pop-up's buttons and reads
// game.calls. OpenScene has to come before queuing, since the queue refuses without a HUD. The
// match world, the effects, the current mode, the match result and the pop-ups carried past a HUD
// are shared by the process, so TearDown clears them. The last two tests draw the result to a
// picture and check how titles and faces are picked.
class PopupTest : public HudFixture {
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        // The modes get plain pointers to two members of this fixture, so TearDown has to clear
        // them before the fixture is destroyed.
        SetMatchWorld(&world);
        SetMatchEffects(&effects);
    }
    void TearDown() override
    {
        // The scene goes first, while the mode and match world that its pop-ups read are still
        // set.
        HudFixture::TearDown();
        ClearCurrentGameMode();
        Controller().matchResult = -1;
        SetMatchWorld(nullptr);
        SetMatchEffects(nullptr);
        // Carried pop-ups outlive the HUD by design and would otherwise turn up in the next test.
        DropCarriedEndOfLevelPopups();
    }
    static constexpr const char* kSite = "http://127.0.0.1:8080";
    // The service lives under /stats/, but ranking links start at the site itself. The member
    // lasts as long as the fixture, so a test can lay another scope over it.
    StatsBaseScope stats{std::string(kSite) + "/stats/"};
    // A Corral match of the local group that passed, with its figures.
    void CorralPass()
    {
        CreateCurrentGameMode(0);
        // The rows are checked against these figures: the Flimbs row reads 12, and the time row is
        // made from the 845 updates.
        world.AddExit(0, 12, 10);
        world.SetInPlay(0, 14);
        world.stats[0].lost = 2;
        world.updateCounter = 845;
        // The fake game's mode number is separate from the current mode made above; tests change
        // it alone to see how a pop-up looks in another mode.
        game.modeIndex = 0;
        Controller().matchResult = 6; // a single-player level won
    }
    // Queues a single result and returns the open pop-up. It opens at once, without a frame in
    // between; the pointer is null if it didn't, so tests assert it first.
    MatchResultVoice* ShowResult(const std::string& outcome = "You have passed this puzzle!")
    {
        EXPECT_TRUE(HudQueueEndOfLevelPopups({{EndOfLevelPopup::Kind::MatchResult, outcome, {}, {}, {}}}));
        return FindInUpper<MatchResultVoice>();
    }
    // Buttons are found by name. The result is null when the child is absent or of another type.
    static StretchGraphicButton* ButtonOf(PrimContainer* popup, const std::string& name)
    {
        return dynamic_cast<StretchGraphicButton*>(popup->FindChild(name));
    }

    FakeMatchWorld world;
    RecordingMatchEffects effects;
};

TEST_F(PopupTest, IntroNeedsTheHudAndOnlyTheMultiverseMatchStartsTheBossMusic)
{
    game.modeIndex = 4;
    // Called before OpenScene on purpose: without a HUD the intro must leave no trace in the call
    // list.
    ShowLevelIntro();
    EXPECT_TRUE(game.calls.empty()) << "no HUD: no pop-up, no music";

    OpenScene();
    game.level = {"Rolling Hills", "Get them home.", "", ""};
    ShowLevelIntro();
    EXPECT_TRUE(game.Called("music boss_intro 1 0.50"));
    EXPECT_TRUE(game.Called("effect 19"));
    EXPECT_EQ(scene->MasterDisplay()->EmblemPath(), FlimbMasterDisplay::kUnknownShield);

    for (int mode : {0, 1, 2, 3, 5, 6}) {
        // The list is emptied for each mode, or the music call of mode 4 above would still be
        // found.
        game.calls.clear();
        game.modeIndex = mode;
        ShowLevelIntro();
        EXPECT_FALSE(game.Called("music boss_intro 1 0.50")) << "mode " << mode;
        EXPECT_TRUE(game.Called("effect 19"));
    }
}

TEST_F(PopupTest, IntroShowsTheObjectiveLineAndStartsTheLevelFromItsFocusedButton)
{
    OpenScene();
    game.level = {"Rolling Hills", "Get them home.", "", ""};
    ShowLevelIntro();
    auto* bubble = FindInUpper<VoiceBubble>();
    ASSERT_NE(bubble, nullptr);
    // The objective's text is left empty in the level, so its heading is looked for among the
    // bubble's children as an exact text.
    bool objective = false;
    for (Primitive* child : bubble->Children())
        objective = objective || child->GetText() == "Objective:\n";
    EXPECT_TRUE(objective) << "an empty objective still shows \"Objective:\" on its own line";
    Primitive* start = bubble->FindChild("START");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(GetKeyboardFocus(), start);
    EXPECT_EQ(bubble->alpha, 0) << "it fades in";
    // 40 frames let the fade run to its end, from alpha 0 to 255.
    Frames(40);
    EXPECT_EQ(bubble->alpha, 255);
    // The bubble stays 140 design pixels above the bottom.
    EXPECT_LE(bubble->GetScreenRect().bottom, 1000.0f - DesignUnitsY(140.0f) + 0.5f);
    static_cast<Button*>(start)->Click();
    EXPECT_TRUE(game.Called("start-level"));
}

TEST_F(PopupTest, ResultTitleComesFromTheFlimbMasterInAMultiverseMatch)
{
    OpenScene();
    CorralPass();
    // Only the fake game's mode becomes 4; the match itself stays the Corral one. With no
    // FlimbMaster record set, the title falls back to "No FlimbMaster".
    game.modeIndex = 4;
    MatchResultVoice* voice = ShowResult();
    ASSERT_NE(voice, nullptr);
    bool noMaster = false;
    for (Primitive* child : voice->Children())
        noMaster = noMaster || child->GetText() == "No FlimbMaster";
    EXPECT_TRUE(noMaster);

    FlimbMasterRecord master;
    master.texts[0] = "Beaten, narrowly";
    master.texts[3] = "Crushed";
    game.flimbMaster = master;
    struct Case {
        int detail;
        const char* title;
    };
    // The result detail picks one of the master's texts: 0 and 1 give the first, 129 the one at
    // index 3.
    for (const Case& c : {Case{0, "Beaten, narrowly"}, Case{1, "Beaten, narrowly"}, Case{129, "Crushed"}}) {
        game.resultDetail = c.detail;
        // The title is chosen while the pop-up is built, so each detail gets a new one, made
        // directly without the queue.
        MatchResultVoice other("x");
        bool found = false;
        for (Primitive* child : other.Children())
            found = found || child->GetText() == c.title;
        EXPECT_TRUE(found) << c.detail;
    }
}

TEST_F(PopupTest, ResultButtonsAreDisabledWhereTheyCannotAct)
{
    OpenScene();
    CorralPass();
    struct Case {
        int mode;
        bool checkpoint;
        bool review;
    };
    // Checkpoint depends only on whether the game lists one, so it works in mode 4 too. Review is
    // off in modes 4 and 5, and a disabled button is also drawn in a darker tint.
    for (const Case& c : {Case{0, false, true}, Case{4, true, false}, Case{5, false, false}, Case{1, true, true}}) {
        game.modeIndex = c.mode;
        game.checkpoints = c.checkpoint ? std::vector<std::string>{"a.flimbs"} : std::vector<std::string>{};
        MatchResultVoice voice("x");
        EXPECT_EQ(ButtonOf(&voice, "Checkpoint")->enabled != 0, c.checkpoint) << c.mode;
        EXPECT_EQ(ButtonOf(&voice, "Review")->enabled != 0, c.review) << c.mode;
        EXPECT_EQ(ButtonOf(&voice, "Review")->tint, c.review ? 0xFF808080u : 0xFF303030u);
        EXPECT_TRUE(ButtonOf(&voice, "Rankings")->enabled);
    }
}

TEST_F(PopupTest, TheWorldRecordComparisonIsFilledOnceWhenTheReplyArrives)
{
    OpenScene();
    CorralPass();
    MatchResultVoice* voice = ShowResult();
    ASSERT_NE(voice, nullptr);
    Primitive* throbber = voice->FindChild("THROBBER");
    ASSERT_NE(throbber, nullptr);
    Primitive* time = voice->FindChild("STAT_15");
    ASSERT_NE(time, nullptr);
    // Tips are kept by the statistics box around the cell, not by the cell, hence the step up to
    // its parent.
    auto* row = dynamic_cast<EOMGroupStat*>(time->parent);
    ASSERT_NE(row, nullptr);
    // Kept from before the reply, so that the final tip can be checked as this text plus one added
    // line.
    const std::string plainTip = row->TipOf(time);

    // The pop-up asks for the reply once per frame, so three frames make three polls.
    Frames(3);
    EXPECT_EQ(game.statsPolls, 3);
    EXPECT_TRUE(throbber->visible) << "no reply yet";
    EXPECT_EQ(row->TipOf(time), plainTip);
    EXPECT_FALSE(voice->ResultsShown());

    // Rows: Qdots, Flimbs, Lost, Morphs, Time; the reply has records for the first four.
    StatsReply reply;
    reply.rank = 7;
    // The second number of each pair is the value. Records go to rows by position, so the second
    // one, 20, becomes the world record of the Flimbs row.
    reply.records = {{18, 3}, {0, 20}, {2, 0}, {4, 9}};
    game.statsReply = reply;
    Frames(1);
    EXPECT_TRUE(voice->ResultsShown());
    EXPECT_FALSE(throbber->visible);
    EXPECT_EQ(voice->FindChild("RANK")->GetText(), "7");
    Primitive* flimbs = voice->FindChild("STAT_0");
    EXPECT_EQ(row->TipOf(flimbs), "Personal Record: 12\nWorld Record: 20");
    // No record for the time row: the local value, as game time.
    EXPECT_EQ(row->TipOf(time), plainTip + "\nWorld Record: " + FormatGameTime(845, true));
    // Three polls without an answer and one with it make four; five more frames must add none, nor
    // a second line to the tip.
    Frames(5);
    EXPECT_EQ(game.statsPolls, 4) << "asked no more once filled";
    EXPECT_EQ(row->TipOf(flimbs), "Personal Record: 12\nWorld Record: 20") << "filled once";
    EXPECT_EQ(voice->Description()->GetText(), "You have passed this puzzle!");
}

TEST_F(PopupTest, TheResultRowsAreGroupStatisticsBoxesWithTheLocalRanking)
{
    OpenScene();
    CorralPass();
    MatchResultVoice* voice = ShowResult();
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->Rows()->Children().size(), 1u);
    auto* box = dynamic_cast<EOMGroupStat*>(voice->Rows()->Children().front());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->FindChild("GROUP_PICTURE"), nullptr) << "no group picture in the single-player result";
    EXPECT_FALSE(box->HasHistory());
    // The time cell's hint reads the freeze penalty without counting a freeze.
    EXPECT_EQ(CurrentGameMode()->freezeCount, 0);
    // The won level's ranking cell ends the row, with the rank and the throbber.
    auto* ranking = dynamic_cast<PrimContainer*>(box->FindChild("STAT_19"));
    ASSERT_NE(ranking, nullptr);
    EXPECT_NE(ranking->FindChild("RANK"), nullptr);
    EXPECT_NE(ranking->FindChild("THROBBER"), nullptr);
    // Without a personal best nothing is compared: no ribbon, no record message.
    EXPECT_EQ(box->FindChild("STAT_ICON_0"), nullptr);
    EXPECT_EQ(box->Message(), "");

    // A lost level has no ranking cell.
    Controller().matchResult = 5;
    // The cells are chosen when the pop-up is built, so the lost result needs a new pop-up; the
    // first one keeps its ranking cell.
    MatchResultVoice lost("x");
    auto* lostBox = dynamic_cast<EOMGroupStat*>(lost.Rows()->Children().front());
    ASSERT_NE(lostBox, nullptr);
    EXPECT_EQ(lostBox->FindChild("STAT_19"), nullptr);
    EXPECT_EQ(lostBox->FindChild("RANK"), nullptr);
}

TEST(StatisticsSiteTest, IsTheSchemeAndAuthorityOfTheServiceUrl)
{
    for (const auto& [url, site] : {std::pair{"http://127.0.0.1:8080/stats/", "http://127.0.0.1:8080"},
                                    {"https://stats.example.org/a/b?c", "https://stats.example.org"},
                                    {"https://stats.example.org", "https://stats.example.org"},
                                    {"", ""}, {"stats/", ""}, {"http:///x", ""}, {"://x/", ""}})
        EXPECT_EQ(StatisticsSiteOf(url), site) << url;
}

// A game built without a statistics site: Rankings says why in a message box, and the world
// rank says it is unavailable instead of waiting for ever.
TEST_F(PopupTest, WithoutAStatisticsSiteRankingsAndTheWorldRankSaySo)
{
    // Lies over the fixture's own scope for this test and takes the site away before the pop-up is
    // built.
    StatsBaseScope noSite("");
    OpenScene();
    CorralPass();
    MatchResultVoice* voice = ShowResult();
    ASSERT_NE(voice, nullptr);
    ButtonOf(voice, "Rankings")->Click();
    ASSERT_FALSE(game.calls.empty());
    EXPECT_EQ(game.calls.back(),
              "message Rankings|The rankings are not available: this game was built without a statistics site.");
    // The message must be in place of opening a page, so no recorded call may start with "url ".
    for (const std::string& call : game.calls)
        EXPECT_NE(call.rfind("url ", 0), 0u) << call;
    Frames(3);
    Primitive* rank = voice->FindChild("STAT_19");
    ASSERT_NE(rank, nullptr);
    // The ranking cell is still there but has no throbber, because no reply will come to end the
    // wait; it reads "n/a" instead.
    EXPECT_EQ(voice->FindChild("THROBBER"), nullptr);
    bool saysSo = false;
    for (Primitive* child : dynamic_cast<PrimContainer*>(rank)->Children())
        saysSo = saysSo || child->GetText() == "n/a";
    EXPECT_TRUE(saysSo);
}

// A game with a statistics site (a server on 127.0.0.1): the level's query is answered, the
// world rank shows the site's rank and its spinner goes, the statistics' tips carry the
// world records, and Rankings opens the level's page on that site.
TEST_F(PopupTest, WithAStatisticsSiteTheWorldRankArrivesAndRankingsOpensTheLevelsPage)
{
    // Declared before the scope that points at it, so the scope ends first.
    LocalHttpServer server;
    pb::StatsReply answer;
    answer.set_rank(7);
    for (const auto& [kind, value] : {std::pair{1u, 12u}, std::pair{16u, 845u}}) {
        pb::Stat* record = answer.add_records();
        record->set_kind(kind);
        record->set_value(value);
    }
    // The answer has to be in place before the query is sent further down, since the query goes
    // out in the background.
    server.SetReply("/stats/querystat", HttpAnswer(200, answer.SerializeAsString()));
    StatsBaseScope site(server.Url("/stats/"));
    OpenScene();
    CorralPass();
    game.levelFile = "dm_rolling_hills.flevel";
    // Makes the pop-up's polls see the reply fetched by GlobalWebStats, where the other tests put
    // one into game.statsReply.
    game.realStatsReply = true;
    StatsSnapshot match;
    match.modeIndex = 0;
    GlobalWebStats().QueryLevelStats("Level\\dm_rolling_hills.flevel", match);
    MatchResultVoice* voice = ShowResult();
    ASSERT_NE(voice, nullptr);
    ASSERT_NE(voice->FindChild("THROBBER"), nullptr) << "waiting for the site";
    // First the request has to reach the server, then the client has to finish with the answer.
    // Only after both can the next frames find a reply; polling sooner would make the test depend
    // on timing.
    ASSERT_TRUE(server.WaitForRequests("/stats/querystat", 1));
    ASSERT_TRUE(GlobalWebStats().WaitIdle(20000));
    Frames(2);
    Primitive* rank = voice->FindChild("RANK");
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(rank->GetText(), "7");
    EXPECT_FALSE(voice->FindChild("THROBBER")->visible) << "the spinner settles";
    // The reply's records go with the local rows in order: the first two rows get one.
    int compared = 0;
    // Goes through the possible kinds 0 to 31 and skips those without a cell, so the check doesn't
    // depend on which kinds the rows show.
    for (int kind = 0; kind < 32; ++kind)
        if (Primitive* item = voice->FindChild("STAT_" + std::to_string(kind)))
            if (auto* cell = dynamic_cast<EOMGroupStat*>(item->parent))
                compared += cell->TipOf(item).find("World Record: ") != std::string::npos ? 1 : 0;
    EXPECT_GE(compared, 2);

    ButtonOf(voice, "Rankings")->Click();
    ASSERT_FALSE(game.calls.empty());
    // The link uses the site with the server's own port and the level's file name without its
    // extension.
    EXPECT_EQ(game.calls.back(), "url http://127.0.0.1:" + std::to_string(server.Port()) +
                                     "/flimbstats/singleplayer/by_level/dm_rolling_hills");
}

TEST_F(PopupTest, ANewWorldRecordWinsOverTies)
{
    OpenScene();
    CorralPass();
    struct Case {
        bool record;
        bool tie;
        int gameType;
        const char* text;
    };
    // With both flags set the new record wins. Game type 3 shows neither message, even with both
    // set, and without a flag the original text stays.
    for (const Case& c : {Case{true, true, 1, "Incredible! You have set a new WORLD RECORD!!"},
                          Case{false, true, 6, "Some of your stats tied the World Record!"},
                          Case{false, false, 1, "passed"}, Case{true, true, 3, "passed"}}) {
        game.gameType = c.gameType;
        StatsReply reply;
        reply.newRecord = c.record;
        reply.tiedRecord = c.tie;
        game.statsReply = reply;
        MatchResultVoice voice("passed");
        // One update is enough: it polls the reply and sets the description.
        voice.Update();
        EXPECT_EQ(voice.Description()->GetText(), c.text);
    }
}

TEST_F(PopupTest, ResultButtonsActThroughTheGameAndTheSession)
{
    OpenScene();
    CorralPass();
    // The blank and the plus sign have to come out as %20 and %2B in the ranking link.
    game.levelFile = "dm_Up Hill+1.flevel";
    // The session names its playback with a path that climbs out of its folder. Only the last
    // part, "run 3.flimbs", may be used, inside Playbacks.
    game.lastPlayback = "Profiles\\x\\..\\..\\evil\\run 3.flimbs";
    game.playbackFails = true;
    MatchResultVoice* voice = ShowResult();
    ASSERT_NE(voice, nullptr);

    ButtonOf(voice, "Rankings")->Click();
    EXPECT_TRUE(game.Called(std::string("url ") + kSite +
                            "/flimbstats/singleplayer/by_level/dm_Up%20Hill%2B1"));

    ButtonOf(voice, "Review")->Click();
    ASSERT_GE(game.calls.size(), 3u);
    // A failed replay leaves three calls at the end of the list: the playback tried, the reload,
    // then the message. The pop-up stays, so the same one serves the buttons below.
    const std::string playback = game.calls[game.calls.size() - 3];
    EXPECT_EQ(playback.rfind("playback ", 0), 0u);
    EXPECT_NE(playback.find("\\Playbacks\\run 3.flimbs"), std::string::npos) << playback;
    EXPECT_EQ(playback.find(".."), std::string::npos) << "the session's playback is a file name only";
    EXPECT_EQ(game.calls[game.calls.size() - 2], "reload-fm");
    EXPECT_EQ(game.calls.back(), "message Error|Error in playback!");

    // Without a browser the player is told where the rankings are.
    game.urlOpens = false;
    ButtonOf(voice, "Rankings")->Click();
    EXPECT_EQ(game.calls.back(), std::string("message Rankings|No web browser could be started for\n") +
                                     kSite + "/flimbstats/singleplayer/by_level/dm_Up%20Hill%2B1");

    ButtonOf(voice, "Continue")->Click();
    EXPECT_EQ(game.calls.back(), "planet");
    // The same button leads back to the editor with the level's file when the level was started
    // from there.
    game.editorTest = true;
    ButtonOf(voice, "Continue")->Click();
    EXPECT_EQ(game.calls.back(), "editor dm_Up Hill+1.flevel");

    ButtonOf(voice, "Play Again")->Click();
    // Play Again goes through the session, not through the game: the request names the level file
    // to load.
    EXPECT_EQ(session.requests.back(), "gamedata dm_Up Hill+1.flevel");
    EXPECT_FALSE(voice->active) << "Play Again closes the pop-up";
}

// A test play from the editor keeps no session: Review plays the test play's own recording,
// and its end leads back to the editor.
TEST_F(PopupTest, ReviewAfterAnEditorTestPlaysItsRecordingAndLeadsBackToTheEditor)
{
    OpenScene();
    CorralPass();
    game.levelFile = "editor-test-level.flevel";
    game.editorTest = true;
    MatchResultVoice* voice = ShowResult();
    ASSERT_NE(voice, nullptr);
    ButtonOf(voice, "Review")->Click();
    ASSERT_FALSE(game.calls.empty());
    EXPECT_EQ(game.calls.back().rfind("playback ", 0), 0u) << game.calls.back();
    // The recording is named after the level file: editor-test-level.flevel gives
    // editor-test-level.flimbs.
    EXPECT_NE(game.calls.back().find("\\Playbacks\\editor-test-level.flimbs"), std::string::npos) << game.calls.back();
    EXPECT_TRUE(RunPlaybackReturnCallback());
    EXPECT_EQ(game.calls.back(), "editor editor-test-level.flevel");
    // The callback is global and was set by the Review button, so it is cleared here and can't run
    // in a later test.
    SetPlaybackReturnCallback(nullptr);
}

TEST_F(PopupTest, ReviewTakesTheScreenFromThePopupAndItsEndLeadsToThePlanet)
{
    OpenScene();
    CorralPass();
    game.levelFile = "dm_Up Hill+1.flevel";
    game.lastPlayback = "run 3.flimbs";
    MatchResultVoice* voice = ShowResult();
    ASSERT_NE(voice, nullptr);
    ButtonOf(voice, "Review")->Click();
    EXPECT_FALSE(voice->active) << "the replay is not played behind the pop-up";
    EXPECT_EQ(game.calls.back().rfind("playback ", 0), 0u);
    // Does what the end of the replay does: runs the way back that Review left, here to the
    // planet.
    EXPECT_TRUE(RunPlaybackReturnCallback());
    EXPECT_EQ(game.calls.back(), "planet");
    SetPlaybackReturnCallback(nullptr);
}

// Review closes the HUD: the notices queued behind the result do not open behind the
// replay nor go with the HUD; they wait for the screen after it and show there, in turn, once.
TEST_F(PopupTest, ReviewKeepsTheQueuedNoticesForTheScreenAfterTheReplay)
{
    OpenScene();
    CorralPass();
    game.levelFile = "dm_Up Hill+1.flevel";
    game.lastPlayback = "run 3.flimbs";
    ASSERT_TRUE(HudQueueEndOfLevelPopups(
        {{EndOfLevelPopup::Kind::MatchResult, "You have passed this puzzle!", {}, {}, {}},
         {EndOfLevelPopup::Kind::FlimbMasterUnlocked, "The Astronomer", "Graphics\\missing.png", {}, {}},
         {EndOfLevelPopup::Kind::BonusItemUnlocked, "overlook", "Level\\bonus_missing.flevel", "Level",
          "The scenic overlook"}}));
    auto* voice = FindInUpper<MatchResultVoice>();
    ASSERT_NE(voice, nullptr);
    ButtonOf(voice, "Review")->Click();
    Frames(1);
    EXPECT_EQ(FindInUpper<VoiceBubble>(), nullptr) << "no notice opens behind the replay";
    // The result was shown and is done; the two unlocks queued behind it are kept.
    EXPECT_EQ(CarriedEndOfLevelPopups(), 2u);
    ASSERT_TRUE(RunPlaybackReturnCallback());
    EXPECT_EQ(game.calls.back(), "planet");
    SetPlaybackReturnCallback(nullptr);

    // A bare container is enough to show them in: the carried pop-ups need no HUD.
    auto screen = std::make_unique<PrimContainer>();
    screen->SetSize(1000.0f, 1000.0f);
    ASSERT_TRUE(ShowCarriedEndOfLevelPopups(*screen));
    auto* unlocked = FindIn<FlimbMasterUnlockedVoice>(screen.get());
    ASSERT_NE(unlocked, nullptr);
    EXPECT_EQ(FindIn<BonusItemUnlockVoice>(screen.get()), nullptr) << "one at a time";
    // Okay closes the first and opens the second in the same container at once, without a frame in
    // between. Close on the second has the same effect as its button.
    dynamic_cast<Button*>(unlocked->FindChild("OKAY"))->Click();
    auto* level = FindIn<BonusItemUnlockVoice>(screen.get());
    ASSERT_NE(level, nullptr);
    level->Close();
    EXPECT_EQ(FindIn<VoiceBubble>(screen.get()), nullptr);
    EXPECT_EQ(CarriedEndOfLevelPopups(), 0u);
    EXPECT_FALSE(ShowCarriedEndOfLevelPopups(*screen)) << "each is shown once";
}

// Play Again and Continue leave the HUD too (a restart opens a new one, the planet replaces
// it): the notices behind the result wait for the planet rather than open over a HUD that goes.
TEST_F(PopupTest, PlayAgainAndContinueKeepTheQueuedNoticesForThePlanet)
{
    OpenScene();
    CorralPass();
    game.levelFile = "dm_Up Hill+1.flevel";
    for (const char* way : {"Play Again", "Continue"}) {
        // Each way out is counted on its own. Notices kept from the first round would make the
        // second count 2 instead of 1.
        DropCarriedEndOfLevelPopups();
        ASSERT_TRUE(HudQueueEndOfLevelPopups(
            {{EndOfLevelPopup::Kind::MatchResult, "You have passed this puzzle!", {}, {}, {}},
             {EndOfLevelPopup::Kind::FlimbMasterUnlocked, "The Astronomer", "Graphics\\missing.png", {}, {}}}));
        auto* voice = FindInUpper<MatchResultVoice>();
        ASSERT_NE(voice, nullptr) << way;
        ButtonOf(voice, way)->Click();
        // Closing the result is what lets the next pop-up open, so it is done here for both
        // buttons to show that none does.
        voice->Close();
        Frames(1);
        EXPECT_EQ(FindInUpper<FlimbMasterUnlockedVoice>(), nullptr) << way;
        EXPECT_EQ(CarriedEndOfLevelPopups(), 1u) << way;
    }
    // Continue was the last round, so its call to the planet ends the list.
    EXPECT_EQ(game.calls.back(), "planet");
}

TEST_F(PopupTest, RankingsPathEscapesEveryByteButTheUnreservedOnes)
{
    EXPECT_EQ(RankingsPath("kpt_one"), "/flimbstats/singleplayer/by_level/kpt_one");
    // Escaping works on bytes: the two bytes C3 BC of one UTF-8 letter become two escapes. The
    // slash is escaped too, so a name can't add a path level, while "~", "." and "-" stay as they
    // are.
    EXPECT_EQ(RankingsPath("a b/c?d&e%\xC3\xBC~.-"),
              "/flimbstats/singleplayer/by_level/a%20b%2Fc%3Fd%26e%25%C3%BC~.-");
}

TEST_F(PopupTest, OkayClosesItsPopupAndTheNextOpens)
{
    OpenScene();
    // Three notices of two types. None of the pictures can be loaded, so the pop-ups must also
    // cope without one.
    std::vector<EndOfLevelPopup> popups{
        {EndOfLevelPopup::Kind::FlimbMasterUnlocked, "Grumbold", "Graphics\\missing.png", {}, {}},
        {EndOfLevelPopup::Kind::BonusItemUnlocked, "hat", "Level\\bonus_missing.flevel", "Level", "A new level!"},
        {EndOfLevelPopup::Kind::BonusItemUnlocked, "odd", "x.png", "Trophy", "Odd one"}};
    ASSERT_TRUE(HudQueueEndOfLevelPopups(popups));
    EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), "effect 19"), 1);
    auto* first = FindInUpper<FlimbMasterUnlockedVoice>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FindInUpper<BonusItemUnlockVoice>(), nullptr) << "one at a time";

    auto* okay = dynamic_cast<Button*>(first->FindChild("OKAY"));
    ASSERT_NE(okay, nullptr);
    okay->Click();
    // A closed pop-up leaves the scene in the next frame; then the one behind it is found in its
    // place.
    Frames(1);
    EXPECT_EQ(FindInUpper<FlimbMasterUnlockedVoice>(), nullptr);
    auto* level = FindInUpper<BonusItemUnlockVoice>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Picture(), nullptr) << "a level whose preview cannot be made shows no picture";
    EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), "effect 19"), 1) << "only the first sounds";
    level->Close();
    Frames(1);
    auto* odd = FindInUpper<BonusItemUnlockVoice>();
    ASSERT_NE(odd, nullptr);
    // Both are bonus pop-ups, so the pointers are compared to make sure that the second isn't the
    // first one still open.
    EXPECT_NE(odd, level);
    EXPECT_EQ(odd->Picture(), nullptr) << "an unknown type shows no picture";
    odd->Close();
    Frames(1);
    EXPECT_EQ(FindInUpper<VoiceBubble>(), nullptr);
}

// A beaten FlimbMaster's result: Continue goes on to the queued pop-ups (the unlocks, then
// the final video, whose Okay plays the outro) rather than straight back to the planet.
TEST_F(PopupTest, ContinueAfterABeatenFlimbMasterLeadsToItsOutro)
{
    OpenScene();
    CorralPass();
    // The final video in the queue is what keeps Continue here. With an unlock alone behind the
    // result, as in the Play Again and Continue test, the same button goes to the planet and the
    // unlock waits.
    ASSERT_TRUE(HudQueueEndOfLevelPopups({{EndOfLevelPopup::Kind::MatchResult, "You have passed this puzzle!", {}, {}, {}},
                                          {EndOfLevelPopup::Kind::FlimbMasterUnlocked, "Grumbold", "Graphics\\missing.png", {}, {}},
                                          {EndOfLevelPopup::Kind::FinalVideo, {}, {}, {}, {}}}));
    auto* voice = FindInUpper<MatchResultVoice>();
    ASSERT_NE(voice, nullptr);
    ButtonOf(voice, "Continue")->Click();
    Frames(1);
    EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), "planet"), 0) << "not yet back on the planet";
    EXPECT_EQ(FindInUpper<MatchResultVoice>(), nullptr);
    auto* unlocked = FindInUpper<FlimbMasterUnlockedVoice>();
    ASSERT_NE(unlocked, nullptr);
    dynamic_cast<Button*>(unlocked->FindChild("OKAY"))->Click();
    Frames(1);
    auto* final = FindInUpper<FinalVideoVoicePopup>();
    ASSERT_NE(final, nullptr);
    // Only the campaign's last FlimbMaster is "the final" one; another is named.
    FinalVideoVoicePopup named("The Gardener");
    bool namesIt = false, final_ = false;
    for (Primitive* child : named.Children()) {
        namesIt |= child->GetText() == "You have beaten The Gardener!";
        final_ |= child->GetText().find("final") != std::string::npos;
    }
    EXPECT_TRUE(namesIt);
    EXPECT_FALSE(final_);
    // Takes the pop-up's button by type, not by name.
    auto* okay = FindIn<Button>(final);
    ASSERT_NE(okay, nullptr);
    okay->Click();
    EXPECT_EQ(game.calls.back(), "outro");
    EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), "planet"), 0);
}

TEST_F(PopupTest, NoHudMeansTheQueueRefusesAndTheModesLogInstead)
{
    // OpenScene is not called here, so the queue has no HUD to show the result in and returns
    // false, which tells the caller that nothing was shown.
    EXPECT_FALSE(HudQueueEndOfLevelPopups({{EndOfLevelPopup::Kind::MatchResult, "x", {}, {}, {}}}));
}

TEST_F(PopupTest, HiddenResultComesBackOnAClickOutsideTheChat)
{
    OpenScene();
    CorralPass();
    struct Case {
        bool network;
        bool clickOnChat;
        bool restored;
    };
    // Offline, a click on the chat box restores the pop-up like any other click. In a network game
    // that click is meant for the chat and leaves it hidden; a click elsewhere restores it.
    for (const Case& c : {Case{false, true, true}, Case{true, true, false}, Case{true, false, true}}) {
        game.multiplayer = c.network;
        auto chat = std::make_unique<EditBox>();
        chat->SetName("CHAT_BOX");
        chat->SetPosition(100.0f, 900.0f);
        chat->SetSize(200.0f, 40.0f);
        // release hands the box over to the scene, which is why the clean-up below deactivates it
        // instead of deleting it.
        scene->AddWidget(chat.release());

        MatchResultVoice* voice = ShowResult();
        ASSERT_NE(voice, nullptr);
        auto* hide = voice->FindChild("HIDE");
        ASSERT_NE(hide, nullptr);
        // Hiding leaves the pop-up in place but invisible and puts a RestoreWatcher into the scene
        // to wait for the click.
        static_cast<CheckBox*>(hide)->Toggle();
        EXPECT_FALSE(voice->visible);
        auto* watcher = FindIn<RestoreWatcher>(scene.get());
        ASSERT_NE(watcher, nullptr);
        // 150, 920 in virtual units lies inside the chat box, which covers 100 to 300 by 900 to
        // 940. The other click, at pixel 640, 100, is far above it.
        const int x = c.clickOnChat ? int(Primitive::ToPixelsX(150.0f)) : 640;
        const int y = c.clickOnChat ? int(Primitive::ToPixelsY(920.0f)) : 100;
        RouteLeftButton(kPhaseDown, now_, x, y);
        RouteLeftButton(kPhaseUp, now_, x, y);
        Frames(1);
        EXPECT_EQ(voice->visible != 0, c.restored) << c.network << c.clickOnChat;
        // The watcher goes exactly when the pop-up comes back; after a click on the chat in a
        // network game it keeps waiting.
        EXPECT_EQ(FindIn<RestoreWatcher>(scene.get()) == nullptr, c.restored);
        // The three cases share one scene. A watcher, chat box or Restore button left over would
        // be found by the next case's lookups, so each is deactivated and one frame clears them.
        HudClosePopups();
        if (Primitive* left = FindIn<RestoreWatcher>(scene.get()))
            left->Deactivate();
        if (Primitive* box = scene->FindChild("CHAT_BOX"))
            box->Deactivate();
        if (Primitive* button = scene->FindChild("Restore"))
            button->Deactivate();
        Frames(1);
    }
}

} // namespace

namespace {

// The result pop-up of a passed single-player Corral level, its rows filled and the rank
// given by the statistics reply, drawn at 1280 x 720 into <build>/result-popup.png.
TEST_F(PopupTest, TheResultPopupPicture)
{
    OpenScene();
    CorralPass();
    game.level.title = "Rolling Hills";
    game.checkpoints = {"dm_test1.flimbs"};
    MatchResultVoice* voice = ShowResult();
    ASSERT_NE(voice, nullptr);
    // Lets the bubble fade in fully before the reply is set, 40 frames of 16 ms.
    Frames(40, 16);
    StatsReply reply;
    reply.rank = 3;
    // Five records this time, one for each row, so the time row also gets its own world record and
    // not the local value.
    reply.records = {{18, 3}, {0, 14}, {2, 0}, {4, 6}, {15, 700}};
    reply.tiedRecord = true;
    game.statsReply = reply;
    Frames(1, 16);
    EXPECT_EQ(voice->FindChild("RANK")->GetText(), "3");
    EXPECT_EQ(voice->Description()->GetText(), "Some of your stats tied the World Record!");
    DrawFrame([&] { scene->Draw(); });
    // The bubble's fill is drawn where the pop-up lies.
    const FloatRect r = voice->rect;
    EXPECT_NE(Pixel(int(r.left + r.right) / 2, int(r.top + r.bottom) / 2), 0x2A4A6Au);
    std::vector<uint32_t> pixels(size_t(1280) * 720);
    // Copied row by row from the top, with the alpha byte set to 255 so that the picture is
    // opaque.
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            pixels[size_t(y) * 1280 + size_t(x)] = 0xFF000000u | Pixel(x, y);
    EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/result-popup.png", pixels.data(), 1280, 720));
}

} // namespace

namespace {

// A level of one player (no Multiverse detail): a win and a loss show their own titles and
// faces, never the fixed first row ("Absolute zero!").
TEST(ResultExpression, AWinAndALossOfALevelAloneShowTheirOwnTitleAndFace)
{
    // A HudGame on its own, without a scene: the picking needs only the controller's result and
    // detail.
    HudGame game;
    const std::string zero = ExpressionTable()[0].caption;
    std::set<std::string> wins, losses;
    // The row picked can vary from call to call, so the titles of 200 picks are gathered and
    // compared as sets.
    for (int i = 0; i < 200; ++i) {
        Controller().matchResult = 6;
        // A detail of 0 means that the level was not graded, so the row has to follow from win or
        // loss alone.
        Controller().matchResultDetail = 0;
        const ExpressionRow won = game.PickExpression(1, 0);
        wins.insert(won.title);
        Controller().matchResult = 5;
        const ExpressionRow lost = game.PickExpression(1, 0);
        losses.insert(lost.title);
        EXPECT_NE(won.picturePattern, lost.picturePattern);
    }
    EXPECT_EQ(wins.count(zero), 0u);
    EXPECT_EQ(losses.count(zero), 0u);
    // No title may serve both outcomes; a shared one is named in the failure text.
    for (const std::string& title : wins)
        EXPECT_EQ(losses.count(title), 0u) << title;
    // A graded detail keeps its rows.
    Controller().matchResult = 5;
    // With a grade, the row found must carry that same grade as its category: detail 129 leads to
    // a row of category 129.
    EXPECT_EQ(ExpressionTable()[size_t(PickExpressionIndex(5, 129))].category, 129);
    // The controller is shared, and this test has no fixture to reset the result.
    Controller().matchResult = 0;
}

} // namespace
