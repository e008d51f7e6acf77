// The campaign planet's windows: the FlimbMaster window and its prompt, the ribbon, the
// avatar and president windows, on the software device at 1280 x 720.
#include "FrontEndFixture.h"

#include "../support/LogCapture.h"
#include "../support/PlanetInterfaceStandIn.h"
#include "frontend/planet/AvatarWindow.h"
#include "frontend/planet/CampaignProgress.h"
#include "frontend/planet/FlimbMasterRibbon.h"
#include "frontend/planet/FlimbMasterWindow.h"
#include "frontend/planet/FlimbsPlanetScene.h"
#include "frontend/planet/Medallion.h"
#include "frontend/planet/PlanetLedgerLine.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/FlimbsDoor.h"
#include "gui/GraphicButtons.h"
#include "gui/Label.h"
#include "gui/TextButtons.h"
#include "gui/WindowList.h"
#include "hud/transitions/TransitionedCutscene.h"
#include "media/AnimSurface.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The lock on a boss depends on the "god" variable and on the profile's totals, both of which live
// outside the fixture object. They are reset here so that a test starts with every boss that needs
// points locked.
class CampaignWindows : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        SetVariable("god", "0");
        CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{});
    }
    void TearDown() override
    {
        // Windows are closed before the base fixture takes its own state down.
        CloseAllWindows();
        SetVariable("god", "0");
        FrontEndFixture::TearDown();
    }
    // A boss of the game folder's art; its films are those of the game folder's boss.
    std::unique_ptr<FlimbMasterEntry> Boss(const std::string& name, int minPoints)
    {
        auto e = std::make_unique<FlimbMasterEntry>();
        e->bossName = name;
        e->image = "Graphics\\Traps\\FlimbMaster\\crest.png";
        e->silhouette = "Graphics\\Traps\\FlimbMaster\\crest_silhouette.png";
        e->introVideo = "Graphics\\Videos\\TheGardener-intro.ogv";
        e->outroVideo = "Graphics\\Videos\\TheGardener-outro.ogv";
        // The callout test turns the globe to these same coordinates and to the point opposite
        // them.
        e->longitude = 20;
        e->latitude = 35;
        e->elevation = 720; // just above the surface (radius 0.7)
        e->minPoints = minPoints;
        return e;
    }
    // A missing image or name gives an empty string, so the searches in the tests fail as ordinary
    // expectations instead of reading through null.
    static std::string ImageName(const AnimSurface* image) { return image && image->GetName() ? image->GetName() : ""; }
};

TEST_F(CampaignWindows, LockedBossIsUnknownWithItsSilhouetteAndInert)
{
    LogCapture log;
    const auto boss = Boss("The Sage", 1000);
    auto* locked = new FlimbMasterWindow(boss.get());
    OpenWindow(locked, true);
    // A full second, long enough for an opening door to show if the boss were wrongly taken as
    // unlocked.
    Steps(10, 100);
    EXPECT_EQ(locked->name, "FlimbMasterWindow");
    EXPECT_EQ(locked->Title()->title, "Unknown");
    EXPECT_NE(ImageName(locked->Portrait()->image).find("crest_silhouette.png"), std::string::npos);
    EXPECT_EQ(locked->ZoomButton(), nullptr);
    EXPECT_FALSE(locked->CloseButton()->visible);
    EXPECT_EQ(locked->Door()->Fraction(), 0.0f) << "the door stays shut";
    ClickOn(locked->Portrait());
    EXPECT_FALSE(log.Contains("ContinueToTraining"));
    CloseAllWindows();

    // Enough points, or "god": the name, the picture, the door opens and a click goes on.
    for (bool byGod : {false, true}) {
        SetVariable("god", byGod ? "1" : "0");
        // The third total holds the points. The first round has exactly the 1000 that the boss
        // asks for, so reaching the minimum is enough.
        CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{0, 0, byGod ? 0 : 1000, 0});
        auto* open = new FlimbMasterWindow(boss.get());
        OpenWindow(open, true);
        Steps(20, 100);
        EXPECT_EQ(open->Title()->title, "The Sage") << byGod;
        // "crest.png" is not part of "crest_silhouette.png", so the locked picture cannot satisfy
        // this.
        EXPECT_NE(ImageName(open->Portrait()->image).find("crest.png"), std::string::npos);
        ASSERT_NE(open->ZoomButton(), nullptr);
        EXPECT_GT(open->Door()->Fraction(), 0.8f);
        // Removes the line logged by the round before, which would otherwise satisfy this round
        // without a click.
        log.Clear();
        ClickOn(open->Portrait());
        EXPECT_TRUE(log.Contains("ContinueToTraining")) << byGod;
        CloseAllWindows();
    }
}

TEST_F(CampaignWindows, VideoOrDeleteAndWhatTheyDo)
{
    struct Case {
        const char* boss;
        bool introSeen, introFile, outroSeen, userMade;
        const char* button; // "" none
        const char* click;  // "prompt", "intro", "delete"
    };
    // The film comes first: an intro that has been seen and whose file exists gives "video", even
    // for a user-made boss as in F. Failing that, a user-made boss gives "delugc", and the others
    // get no button. A click on "video" plays the intro directly, or opens the prompt once the
    // outro has been seen too, as in D.
    const Case cases[] = {
        {"A", false, true, false, false, "", ""},
        {"B", true, false, false, false, "", ""},             // seen, but no film file
        {"C", true, true, false, false, "video", "intro"},
        {"D", true, true, true, false, "video", "prompt"},
        {"E", false, true, false, true, "delugc", "delete"},
        {"F", true, true, false, true, "video", "intro"},     // user-made, intro seen: Video
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boss);
        // The bosses need 0 points, so empty totals leave them all open and the button depends on
        // the case alone.
        CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{});
        auto boss = Boss(c.boss, 0);
        if (!c.introFile)
            boss->introVideo = "Graphics\\Videos\\missing-intro.ogv";
        boss->fromUserLevels = c.userMade;
        CurrentProfile().SetIntroViewed(c.boss, c.introSeen);
        CurrentProfile().SetOutroViewed(c.boss, c.outroSeen);
        // Stands in for the planet's interface. It is opened before the window, and the replay
        // prompt is looked for among its children.
        auto* planet = new PlanetInterfaceStandIn;
        OpenWindow(planet, true);
        FlimbMasterWindow* window = nullptr;
        {
            // This capture covers the construction alone; the one below starts just before the
            // click.
            LogCapture built;
            window = new FlimbMasterWindow(boss.get());
            EXPECT_FALSE(built.Contains("Could not load the bitmap")) << "every picture of the window is found";
        }
        OpenWindow(window, true);
        Step(100);
        IconButton* action = window->ActionButton();
        if (!*c.button) {
            EXPECT_EQ(action, nullptr);
            // The window must go before the next case, whose search covers everything that is
            // open.
            CloseAllWindows();
            continue;
        }
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->name, c.button);
        // The caption stands clear of the icon, which is drawn a few pixels in from the edge.
        EXPECT_GT(action->iconInset, 0.0f);
        // The left margin has to cover the icon's inset plus its width, or the caption would run
        // into the picture.
        EXPECT_GE(action->margins.left, action->iconInset + action->IconWidth());
        LogCapture log;
        ClickOn(action);
        const std::string click = c.click;
        ChooseReplayPrompt* prompt = nullptr;
        // The two results turn up in different places: the prompt as a child of the planet, the
        // film as an open window of its own.
        for (Primitive* child : planet->Children())
            if (auto* p = dynamic_cast<ChooseReplayPrompt*>(child))
                prompt = p;
        TransitionedCutscene* film = nullptr;
        for (Primitive* open : OpenWindows())
            if (auto* f = dynamic_cast<TransitionedCutscene*>(open))
                film = f;
        // All three outcomes are checked in every case, so a click that did the right thing and
        // another as well would fail too.
        EXPECT_EQ(prompt != nullptr, click == "prompt");
        EXPECT_EQ(film != nullptr, click == "intro");
        if (film) {
            EXPECT_EQ(film->VideoFile(), boss->introVideo);
        }
        EXPECT_EQ(log.Contains("ConfirmDeleteUserFlimbMaster(" + std::string(c.boss) + ")"), click == "delete");
        if (prompt) {
            ASSERT_NE(prompt->OutroButton(), nullptr);
            // Calls the handler directly, with the prompt as the owner, so the button's place on
            // the screen plays no part.
            prompt->OutroButton()->onClick(prompt, prompt->OutroButton());
            bool outro = false;
            for (Primitive* open : OpenWindows())
                if (auto* f = dynamic_cast<TransitionedCutscene*>(open))
                    outro = outro || f->VideoFile() == boss->outroVideo;
            EXPECT_TRUE(outro);
        }
        CloseAllWindows();
    }
}

TEST_F(CampaignWindows, CalloutHidesBehindTheGlobeAndCollapseFoldsThePanel)
{
    auto* scene = new FlimbsPlanetScene;
    scene->SetPosition(0.0f, 0.0f);
    // In virtual units this fills the screen, which is 1000 by 1000 whatever the pixel size.
    scene->SetSize(1000.0f, 1000.0f);
    OpenWindow(scene, false);
    const auto boss = Boss("The Sage", 0);
    auto* window = new FlimbMasterWindow(boss.get());
    window->SetPosition(20.0f, 100.0f);
    OpenWindow(window, true);
    Steps(20, 100); // the globe turns to the boss
    // Called by hand so that the line reflects where the globe stands now.
    window->UpdateCalloutLine();
    PlanetLedgerLine* line = window->CalloutLine();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->visible) << "the marker faces the viewer";
    EXPECT_NEAR(line->startX, window->Title()->rect.right, 0.5f);
    // Kept to compare with after the globe has turned away and back.
    const float endX = line->endX;
    DrawFrameLikeTheGame();
    WritePicture("campaign-flimbmaster-window.png", 1280, 720);

    // The point opposite the boss: 20 + 180 = 200 degrees of longitude, and latitude 35 with its
    // sign changed.
    scene->RotateTo(200.0f, -35.0f, 100.0f);
    Steps(5, 100);
    window->UpdateCalloutLine();
    EXPECT_FALSE(line->visible) << "behind the globe";
    scene->RotateTo(20.0f, 35.0f, 100.0f);
    Steps(5, 100);
    window->UpdateCalloutLine();
    EXPECT_TRUE(line->visible);
    EXPECT_NEAR(line->endX, endX, 2.0f);

    // Read before folding, because the panel must return to this width.
    const float built = window->BuiltWidth();
    EXPECT_GT(built, 0.0f);
    window->SetCollapsed(1);
    // The portrait stops taking input at once, while the panel's width needs the steps below to
    // shrink to 0.
    EXPECT_EQ(window->Portrait()->enabled, 0);
    Steps(20, 100);
    EXPECT_NEAR(window->AvatarPanel()->GetSizeVirtual().x, 0.0f, 0.5f);
    window->SetCollapsed(0);
    Steps(20, 100);
    EXPECT_NEAR(window->AvatarPanel()->GetSizeVirtual().x, built, 0.5f);
    EXPECT_EQ(window->Portrait()->enabled, 1);
}

TEST_F(CampaignWindows, RibbonScrollsMagnifiesAndFades)
{
    std::vector<std::unique_ptr<FlimbMasterEntry>> bosses;
    std::vector<const FlimbMasterEntry*> levels;
    // Fourteen bosses cover each reason for being shown or left out. Number 3 is locked but still
    // shown, 12 is user-made, 13 is both hidden and locked, so 14 - 2 = 12 portraits remain.
    for (int i = 0; i < 14; ++i) {
        bosses.push_back(Boss("Boss " + std::to_string(i), i == 3 ? 500 : 0));
        if (i == 12)
            bosses.back()->fromUserLevels = true; // never in the ribbon
        if (i == 13)
            bosses.back()->hidden = true, bosses.back()->minPoints = 500; // hidden and locked
        // The ribbon gets plain pointers; the bosses vector owns the entries and outlives the
        // ribbon's use in this test.
        levels.push_back(bosses.back().get());
    }
    CurrentProfile().SetIntroViewed("Boss 1", true);

    // Eleven or fewer: no arrows, no scrolling.
    {
        FlimbMasterRibbon few({levels.begin(), levels.begin() + 11});
        EXPECT_EQ(few.VisibleCount(), 11);
        EXPECT_EQ(few.LeftArrow(), nullptr);
        EXPECT_EQ(few.RightArrow(), nullptr);
        // The scroll value is the place along the row, in portraits, that lies at the middle of
        // the view. For eleven portraits that is 11 / 2 = 5.5, and with nothing beyond them
        // ScrollBy cannot move it.
        EXPECT_FLOAT_EQ(few.ScrollTarget(), 5.5f);
        few.ScrollBy(1);
        EXPECT_FLOAT_EQ(few.ScrollTarget(), 5.5f);
    }

    auto* ribbon = new FlimbMasterRibbon(levels);
    ribbon->SetPosition(0.0f, 600.0f);
    OpenWindow(ribbon, true);
    ASSERT_EQ(ribbon->Buttons().size(), 12u) << "the user-made and the hidden locked boss are left out";
    EXPECT_EQ(ribbon->Buttons()[0]->text, "Boss 0");
    EXPECT_EQ(ribbon->VisibleCount(), 11);
    ASSERT_NE(ribbon->LeftArrow(), nullptr);
    ASSERT_NE(ribbon->RightArrow(), nullptr);
    // The ribbon opens at its left end, so just the arrow that leads somewhere is shown.
    EXPECT_FALSE(ribbon->LeftArrow()->visible);
    EXPECT_TRUE(ribbon->RightArrow()->visible);

    // Locked: a silhouette, still. Open and not introduced: pulsing; introduced: still.
    const auto& buttons = ribbon->Buttons();
    EXPECT_NE(ImageName(buttons[3]->PortraitImage()).find("_silhouette"), std::string::npos);
    EXPECT_EQ(buttons[3]->Pulse().bouncesLeft, 0);
    EXPECT_EQ(buttons[0]->Pulse().bouncesLeft, -1);
    EXPECT_EQ(buttons[1]->Pulse().bouncesLeft, 0);

    // Far from the pointer every portrait is at 0.6; under it, 1.0. Past the eleventh the
    // portraits fade out over one width.
    ribbon->LayoutAt(-5000.0f, -5000.0f);
    for (FlimbMasterRibbonButton* b : buttons)
        EXPECT_FLOAT_EQ(b->ScaleFactor(), 0.6f);
    // Portrait i has its middle at i + 0.5, so at scroll 5.5 it is index 5 that sits at the centre
    // of the 1000-unit screen.
    EXPECT_NEAR(ribbon->NominalCentre(5), 500.0f, 0.01f) << "the middle portrait is centred";
    EXPECT_EQ(buttons[0]->Alpha(), 255);
    EXPECT_EQ(buttons[11]->Alpha(), 0);
    // A portrait that has faded out completely is also disabled, so it cannot be clicked while
    // unseen.
    EXPECT_EQ(buttons[11]->enabled, 0);
    // Taken while the portrait is at its small size; the vertical middle of this rectangle is
    // where the pointer is put next.
    const FloatRect five = buttons[5]->GetScreenRect();
    ribbon->LayoutAt(ribbon->NominalCentre(5), (five.top + five.bottom) / 2);
    EXPECT_NEAR(buttons[5]->ScaleFactor(), 1.0f, 1e-4f);
    EXPECT_LT(buttons[8]->ScaleFactor(), 0.7f);
    // For a fully opaque portrait the reflections are faint: 44 / 255 is about 17 percent, and 51
    // / 255 is 20 percent for the frame.
    EXPECT_EQ(FlimbMasterRibbonButton::PortraitReflectionAlpha(255), 44);
    EXPECT_EQ(FlimbMasterRibbonButton::FrameReflectionAlpha(255), 51);

    // Right once reaches the end; right again changes nothing.
    ribbon->ScrollBy(1);
    // With twelve portraits the furthest scroll is 12 - 5.5 = 6.5, one step from the start. That
    // is why a single step already swaps the arrows.
    EXPECT_FLOAT_EQ(ribbon->ScrollTarget(), 6.5f);
    EXPECT_FALSE(ribbon->RightArrow()->visible);
    EXPECT_TRUE(ribbon->LeftArrow()->visible);
    // The target changes at once but the position glides to it, here within 600 ms.
    Steps(6, 100);
    EXPECT_FLOAT_EQ(ribbon->ScrollPosition(), 6.5f);
    ribbon->ScrollBy(1);
    EXPECT_FLOAT_EQ(ribbon->ScrollTarget(), 6.5f);
    EXPECT_FLOAT_EQ(ribbon->ScrollPosition(), 6.5f);

    LogCapture log;
    // At scroll 6.5 the portrait in the middle is index 6, fully visible and enabled.
    ClickOn(buttons[6]);
    EXPECT_TRUE(log.Contains("SelectFlimbMaster(0, Boss 6)")) << "the ribbon asks for the boss's points";

    // Goes back to the left end so that the picture shows the ribbon as it first opens.
    ribbon->ScrollBy(-1);
    Steps(6, 100);
    DrawFrameLikeTheGame();
    WritePicture("campaign-ribbon.png", 1280, 720);
}

TEST_F(CampaignWindows, AvatarBadgeAndPresidentBubble)
{
    struct Case {
        int medallions, percent;
    };
    // Each medallion is worth 10 percent, and the result stops at 100, so 14 give the same as 10.
    for (const Case& c : {Case{0, 0}, Case{5, 50}, Case{10, 100}, Case{14, 100}}) {
        EXPECT_EQ(MedallionPercentOf(c.medallions), c.percent) << c.medallions;
        // The second total holds the medallions. It is set before the window is made, because the
        // badge is checked straight after construction.
        CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{0, c.medallions, 0, 0});
        AvatarWindow avatar;
        EXPECT_EQ(avatar.name, "AvatarWindow");
        ASSERT_NE(avatar.Badge(), nullptr);
        EXPECT_EQ(avatar.Badge()->Percent(), c.percent) << c.medallions;
        if (c.medallions == 5) {
            avatar.ShowPreviousMedallionPercent();
            // One medallion fewer: 4 x 10 = 40.
            EXPECT_EQ(avatar.Badge()->Percent(), 40);
        }
    }

    auto* president = new PresidentWindow;
    president->SetPosition(500.0f, 100.0f);
    president->SetSize(400.0f, 600.0f); // room for the bubble beside the portrait
    OpenWindow(president, true);
    auto* bubble = new FlimbMasterVoiceBubble;
    // The president window's bubble is looked up by this name in the checks below.
    bubble->SetName(PresidentWindow::kBubbleName);
    bubble->SetPosition(150.0f, 200.0f);
    president->AddChild(bubble);
    bubble->SetText("Welcome to the planet.");
    Step(100);
    EXPECT_EQ(bubble->GetText(), "Welcome to the planet.");
    const FloatRect inner = bubble->TextLabel()->GetScreenRect(), outer = bubble->GetScreenRect();
    EXPECT_NEAR((inner.left + inner.right) / 2, (outer.left + outer.right) / 2, 1.0f) << "the text is centred";

    // A press outside the bubble leaves it; a press on it fades it out and closes it.
    ClickOn(president->Title());
    // 500 ms is twice the fade time, so a fade started by the press on the title would have
    // finished and removed the bubble.
    Steps(5, 100);
    EXPECT_EQ(president->FindChild(PresidentWindow::kBubbleName), bubble);
    ClickOn(bubble);
    // 100 ms into the 250 ms fade the bubble must still be a child of the window; the 500 ms that
    // follow take it past the end.
    Step(100);
    EXPECT_NE(president->FindChild(PresidentWindow::kBubbleName), nullptr) << "still fading";
    Steps(5, 100);
    // Looked up by name rather than through the bubble pointer, since the bubble has been closed
    // by now.
    EXPECT_EQ(president->FindChild(PresidentWindow::kBubbleName), nullptr) << "closed after its 250 ms fade";
}

} // namespace
