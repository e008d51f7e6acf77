// The SuperNova and checkpoint prompts on the software device, with the frame clock and the
// input injected: fading buttons, keys and clicks, what they send, the slots a profile has,
// and both prompts drawn to <build>/supernova-prompt.png and <build>/checkpoint-prompt.png.
#include "../gui/DeviceFixture.h"
#include "../support/FakeMatch.h"

#include "app/PlayerProfile.h"
#include "app/UserFolders.h"
#include "gui/Animators.h"
#include "gui/GraphicButtons.h"
#include "gui/GuiClock.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "media/FontManager.h"
#include "media/KBManager.h"
#include "media/PngFile.h"
#include "modes/CheckpointPrompt.h"
#include "modes/SuperNovaPrompt.h"

#include <filesystem>
#include <fstream>

namespace {

// Value the tests hand to OnKey for a press; a release is sent as 0, and the prompts treat the two
// differently.
constexpr int kPromptPress = 0x80;

// A prompt built here talks to the fake world and the recording effects instead of a running
// match, so a test drives it with keys, clicks and frames and then reads the outcome from the
// vectors in `effects`. Most prompts live on the stack and are closed without being deleted, which
// lets a test look at them afterwards.
class PromptTest : public DeviceFixture {
protected:
    // The base class brings up the device first, since the screen and the fonts are started on it.
    // The profile is named after the running test, for instance "PromptSuperNovaPromptPicture", so
    // the slots one test fills do not appear in another.
    void SetUp() override
    {
        DeviceFixture::SetUp();
        SetMatchWorld(&world);
        SetMatchEffects(&effects);
        StartScreen(1280, 720);
        FontManager::Start();
        SetProgramFolder(FLIMBS_GAME_DIR);
        CurrentProfile().Load(std::string("Prompt") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Checkpoint paths are built from the level path. FillSlot and the prompt both read it
        // from the world, so it must be in place before a slot is filled or a prompt is built.
        world.levelPath = "Level\\s_dm_prompt.flevel";
    }
    // Windows are closed while the fake world and effects are still installed, because closing a
    // prompt can report to them. The two pointers are cleared before the members they point to are
    // destroyed.
    void TearDown() override
    {
        CloseAllWindows();
        SetGuiFrameElapsed(0);
        FontManager::ReleaseFonts();
        SetMatchWorld(nullptr);
        SetMatchEffects(nullptr);
        DeviceFixture::TearDown();
        SetScreenSize(1000, 1000);
    }
    // Runs the prompt's update for `ms` milliseconds of frames of 100 ms.
    static void Run(Primitive& prompt, uint32_t ms)
    {
        // The frame time is global state that Update reads. It goes back to 0 after the loop, so a
        // later update in the same test does not advance a fade by accident. Run(prompt, 400)
        // makes four updates; a time that is no multiple of 100 is rounded up to the next frame.
        SetGuiFrameElapsed(100);
        for (uint32_t t = 0; t < ms; t += 100)
            prompt.Update();
        SetGuiFrameElapsed(0);
    }
    // Either flag being cleared counts as closed. The prompt object still has to exist, which
    // holds for prompts on the stack.
    static bool Closed(const Primitive& prompt) { return !prompt.active || !prompt.visible; }
    static int Key(Primitive& prompt, int value, int code) { return prompt.OnKey(value, code, false, kbManager); }
    void FillSlot(bool automatic, int slot)
    {
        // The slot counts as taken because a file exists under the path the profile gives for it;
        // a single letter is content enough for these tests. Slots must be filled before the
        // prompt is built.
        const std::filesystem::path path = GetUserPath(CurrentProfile().CheckpointPath(world.levelPath, automatic, slot, false));
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is destroyed at the end of the statement, so the file is written
        // and closed before a prompt looks for it.
        std::ofstream(path) << "x";
    }
    void Picture(Primitive& prompt, const std::string& file)
    {
        const FloatPoint size = prompt.GetSizeVirtual();
        // Centres the prompt in a virtual space of 1000 by 1000: a width of 400 would give x =
        // 300. The absolute rectangle has to be updated after the move and before drawing.
        prompt.SetPosition((1000.0f - size.x) / 2.0f, (1000.0f - size.y) / 2.0f);
        prompt.UpdateAbsolutePosition();
        DrawFrame([&] { prompt.Draw(); });
        // The buffer is row by row and as large as the screen SetUp starts, so pixel (2, 1) lands
        // at index 1282. The top byte is forced to FF to make the picture opaque; the three
        // numbers 1280, 720 and StartScreen's size must change together.
        std::vector<uint32_t> pixels(1280u * 720u);
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x)
                pixels[size_t(y) * 1280 + size_t(x)] = 0xFF000000u | Pixel(x, y);
        EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/" + file, pixels.data(), 1280, 720));
    }

    FakeMatchWorld world;
    RecordingMatchEffects effects;
};

// The requested height of 400 is ignored in favour of 183, while the requested width is kept.
TEST_F(PromptTest, TheWindowIsAlways183DesignPixelsHigh)
{
    SuperNovaWindow window;
    window.SetSize(DesignToVirtualX(300.0f), DesignToVirtualY(400.0f));
    EXPECT_NEAR(window.GetSizeVirtual().y, DesignToVirtualY(183.0f), 0.01f);
    EXPECT_NEAR(window.GetSizeVirtual().x, DesignToVirtualX(300.0f), 0.01f);
}

// The buttons sit in a fading container and accept a click once 500 ms have passed. The test stops
// at 400 ms, tries Yes in vain, then adds the last 100 ms and tries again.
TEST_F(PromptTest, SuperNovaButtonsWaitForTheirFade)
{
    SuperNovaPrompt prompt;
    SuperNovaButton* yes = prompt.YesButton();
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yes->caption, "Yes");
    EXPECT_EQ(yes->fontId, 5);
    EXPECT_EQ(yes->tint, 0xFFAF6060u);
    EXPECT_NE(yes->Icon(), nullptr);
    EXPECT_EQ(yes->parent->name, "ANIMATE_ALPHA");
    EXPECT_EQ(prompt.CancelButton()->tint, 0xFF808080u);
    Run(prompt, 400);
    yes->Click();
    EXPECT_FALSE(Closed(prompt)) << "Yes within 500 ms does nothing";
    EXPECT_TRUE(effects.groupUpdates.empty());
    Run(prompt, 100);
    EXPECT_TRUE(yes->enabled);
    EXPECT_TRUE(prompt.CancelButton()->enabled);
    yes->Click();
    EXPECT_TRUE(Closed(prompt));
    // The one recorded update carries -1 rather than a group number; the early click left nothing
    // behind, or there would be two entries.
    EXPECT_EQ(effects.groupUpdates, std::vector<int>{-1}) << "the local group goes SuperNova";
}

TEST_F(PromptTest, KeysClicksCancelAndSpectatorsCloseWithoutSending)
{
    {
        SuperNovaPrompt prompt;
        // The key that opened the prompt may be released while it is already showing, so a release
        // must not count as an answer.
        EXPECT_EQ(Key(prompt, 0, 57), 0) << "a late release closes nothing";
        EXPECT_FALSE(Closed(prompt));
        EXPECT_EQ(Key(prompt, kPromptPress, 57), 1);
        EXPECT_TRUE(Closed(prompt));
    }
    {
        SuperNovaPrompt prompt;
        prompt.SetPosition(100.0f, 100.0f);
        prompt.UpdateAbsolutePosition();
        prompt.OnLeftButton(int(prompt.rect.left) + 5, int(prompt.rect.top) + 5, kPhaseDown);
        EXPECT_FALSE(Closed(prompt)) << "a press inside is the prompt's own";
        // With the prompt moved to (100, 100), the point (2, 2) lies outside it. The click closes
        // the prompt and returns null, so the prompt does not claim it.
        EXPECT_EQ(prompt.OnLeftButton(2, 2, kPhaseDown), nullptr);
        EXPECT_TRUE(Closed(prompt));
    }
    {
        SuperNovaPrompt prompt;
        Run(prompt, 500);
        prompt.CancelButton()->Click();
        EXPECT_TRUE(Closed(prompt));
    }
    // A spectator can still press Yes on a prompt that exists: it closes, but no order goes out.
    world.spectator = true;
    {
        SuperNovaPrompt prompt;
        Run(prompt, 500);
        prompt.YesButton()->Click();
        EXPECT_TRUE(Closed(prompt));
    }
    // Covers the four blocks above together: key, outside click, Cancel and a spectator's Yes.
    EXPECT_TRUE(effects.groupUpdates.empty());
    EXPECT_EQ(OpenSuperNovaPrompt(), nullptr) << "none for a spectator";
    world.spectator = false;
    // This prompt is registered in the window list, unlike the ones on the stack, and stays open
    // until TearDown closes the windows. The second call returns null because the first prompt is
    // found there.
    SuperNovaPrompt* open = OpenSuperNovaPrompt();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(FindOpenWindow("SuperNovaPrompt"), open);
    EXPECT_EQ(OpenSuperNovaPrompt(), nullptr) << "one at a time";
}

TEST_F(PromptTest, LoadModeWithoutCheckpoints)
{
    for (bool withCancel : {true, false}) {
        SCOPED_TRACE(withCancel);
        CheckpointPrompt prompt(withCancel, false);
        EXPECT_EQ(prompt.FindChild("a"), nullptr);
        for (int slot = 0; slot < CheckpointPrompt::kSlots; ++slot) {
            SuperNovaButton* button = prompt.Slot(slot);
            EXPECT_EQ(button->name, std::to_string(slot));
            EXPECT_FALSE(button->enabled);
            EXPECT_EQ(button->tint, 0xFFAAAAAAu);
            EXPECT_EQ(button->toolTip, "Empty slot.");
            EXPECT_EQ(button->fontId, 4);
            EXPECT_FLOAT_EQ(button->IconScale(), 0.48f);
        }
        // Key codes 2 to 5 stand for slots 0 to 3, so the slot is the code minus 2. With no
        // checkpoint on disk they neither load nor close the prompt.
        for (int code = 2; code <= 5; ++code)
            Key(prompt, kPromptPress, code);
        EXPECT_TRUE(effects.checkpointLoads.empty());
        EXPECT_FALSE(Closed(prompt));
        Key(prompt, kPromptPress, 30); // no automatic checkpoint: A is any other key
        // With Cancel, a key that has no meaning here dismisses the prompt; without Cancel the
        // same key leaves it open.
        EXPECT_EQ(Closed(prompt), withCancel);
        EXPECT_EQ(prompt.CancelButton() != nullptr, withCancel);
        // From the end of a match (no Cancel) a click outside keeps it open.
        if (!withCancel) {
            prompt.SetPosition(100.0f, 100.0f);
            prompt.UpdateAbsolutePosition();
            prompt.OnLeftButton(1, 1, kPhaseDown);
            EXPECT_FALSE(Closed(prompt));
        }
    }
    EXPECT_TRUE(effects.hostVariables.empty()) << "loading never paused the game";
}

TEST_F(PromptTest, LoadModeWithTwoSlotsAndTheAutomaticOne)
{
    FillSlot(false, 0);
    FillSlot(false, 2);
    // Automatic slot 0 and ordinary slot 0 are separate files, told apart by the flag. This one is
    // what makes the Auto button appear.
    FillSlot(true, 0);
    CheckpointPrompt prompt(true, false);
    EXPECT_TRUE(prompt.Slot(0)->enabled);
    EXPECT_FALSE(prompt.Slot(1)->enabled);
    EXPECT_TRUE(prompt.Slot(2)->enabled);
    EXPECT_EQ(prompt.Slot(2)->tint, 0xFF808080u);
    ASSERT_NE(prompt.AutoButton(), nullptr);
    EXPECT_EQ(prompt.AutoButton()->caption, "Auto");
    Key(prompt, kPromptPress, 3); // slot 1: empty
    Key(prompt, kPromptPress, 4); // slot 2
    Key(prompt, kPromptPress, 30);
    // Of three keys two load something: code 3 meets the empty slot 1 and is dropped, code 4 gives
    // {false, 2}, and code 30 gives {true, 0} for the automatic checkpoint.
    EXPECT_EQ(effects.checkpointLoads, (std::vector<std::pair<bool, int>>{{false, 2}, {true, 0}}));
    EXPECT_FALSE(Closed(prompt)) << "loading restarts the level, which closes the windows";
    Picture(prompt, "checkpoint-prompt.png");
}

TEST_F(PromptTest, SavingIntoSlotTwoAnnouncesCheckpointThreeAndResumesBeforeClosing)
{
    effects.hudOpen = true;
    FillSlot(false, 1);
    CheckpointPrompt prompt(true, true);
    EXPECT_TRUE(prompt.Slot(0)->enabled) << "an empty slot takes a save";
    EXPECT_EQ(prompt.Slot(0)->tint, 0xFFAAAAAAu);
    EXPECT_EQ(prompt.Slot(1)->tint, 0xFF808080u);
    EXPECT_EQ(prompt.AutoButton(), nullptr);
    // A start value that no correct run produces: if the close handler were not called, the check
    // for 1 below would fail.
    size_t resumesAtClose = 99;
    // Counts the resumes at the moment of closing, which shows the order of the two steps and not
    // just that both happened. The prompt still closes when the handler returns false.
    prompt.closeHandler = [&](PrimContainer*) {
        resumesAtClose = effects.hostVariables.size();
        return false;
    };
    Key(prompt, kPromptPress, 4);
    EXPECT_EQ(effects.playbackRequests,
              std::vector<std::string>{CurrentProfile().CheckpointPath(world.levelPath, false, 2, false)});
    // Slots count from 0 in paths and from 1 in the text, so key code 4 writes slot 2 and
    // announces checkpoint 3.
    EXPECT_EQ(effects.chats, std::vector<std::string>{"Checkpoint 3 set"});
    EXPECT_EQ(effects.checkpointRefreshes, 1);
    EXPECT_EQ(effects.hostVariables, (std::vector<std::pair<int, int32_t>>{{18, 0}}));
    EXPECT_EQ(resumesAtClose, 1u);
    EXPECT_TRUE(Closed(prompt));
    // Closing again must not send a second resume.
    prompt.Close();
    EXPECT_EQ(effects.hostVariables.size(), 1u) << "resumed once";
}

// The recording could not be written: no "set" announcement and no new restore flag, the
// player is told, and the game resumes as after any choice.
TEST_F(PromptTest, ACheckpointThatCannotBeSavedIsNotAnnounced)
{
    effects.hudOpen = true;
    // An empty saved path makes the fake recorder report that nothing was written, although the
    // request itself is still recorded.
    effects.savedPlaybackPath.clear();
    CheckpointPrompt prompt(true, true);
    Key(prompt, kPromptPress, 2);
    EXPECT_EQ(effects.playbackRequests.size(), 1u);
    EXPECT_TRUE(effects.chats.empty());
    EXPECT_EQ(effects.checkpointRefreshes, 0);
    EXPECT_EQ(effects.notices, std::vector<std::string>{"Checkpoint could not be saved."});
    EXPECT_EQ(effects.hostVariables, (std::vector<std::pair<int, int32_t>>{{18, 0}}));
    EXPECT_TRUE(Closed(prompt));
}

TEST_F(PromptTest, ASavePromptClosedAnyWayResumesOnce)
{
    {
        CheckpointPrompt prompt(true, true);
        prompt.SetPosition(100.0f, 100.0f);
        prompt.UpdateAbsolutePosition();
        EXPECT_EQ(Key(prompt, 0, 57), 0);
        EXPECT_EQ(prompt.OnLeftButton(1, 1, kPhaseDown), nullptr); // outside
        EXPECT_TRUE(Closed(prompt));
    }
    {
        CheckpointPrompt prompt(true, true);
        prompt.CancelButton()->Click();
        EXPECT_TRUE(Closed(prompt));
    }
    {
        CheckpointPrompt prompt(true, true);
        prompt.Deactivate(); // every window goes, say on a disconnect
    }
    {
        CheckpointPrompt prompt(true, true); // destroyed unseen
    }
    // One resume for each of the four blocks. Each prompt is also destroyed at the end of its
    // block, so a prompt that resumed both on closing and in its destructor would give more than
    // four.
    EXPECT_EQ(effects.hostVariables, (std::vector<std::pair<int, int32_t>>(4, {18, 0})));
    effects.hostVariables.clear();
    {
        CheckpointPrompt prompt(true, false);
        prompt.CancelButton()->Click();
    }
    EXPECT_TRUE(effects.hostVariables.empty()) << "a load prompt owes nothing";
}

TEST_F(PromptTest, SuperNovaPromptPicture)
{
    SuperNovaPrompt prompt;
    // Runs the fade to its end so that the buttons are in the picture at full strength.
    Run(prompt, 500);
    Picture(prompt, "supernova-prompt.png");
    // The frame and the buttons are drawn: the middle of the prompt is not black.
    const int cx = int((prompt.rect.left + prompt.rect.right) / 2), cy = int((prompt.rect.top + prompt.rect.bottom) / 2);
    EXPECT_NE(Pixel(cx, cy), 0u);
}

} // namespace
