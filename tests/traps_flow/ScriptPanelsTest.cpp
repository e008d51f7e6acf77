// The property panels of the scripting traps: per kind, the panel is built, a control set as
// the designer sets it, the panel applied and the field read back within its limits; and
// the picking handlers of the updater and the modify-frame trap.
#include "game/GameController.h"
#include "gui/ComboBox.h"
#include "gui/ScreenImage.h"
#include "gui/TextButtons.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapTrap.h"
#include "tests/support/TrapFixture.h"
#include "traps_flow/ChatTrap.h"
#include "traps_flow/ModifyFrameTrap.h"
#include "traps_flow/SoundTrap.h"
#include "traps_flow/UnlockTrap.h"
#include "traps_flow/UpdateTrap.h"
#include "traps_flow/WatchTraps.h"
#include "trap_panels/TrapPanels.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the panels of the scripting traps as a designer would: a panel is built from a trap, a
// control is changed by its key, the panel is applied and the trap's field is read. The picking
// handlers are called directly with placed map objects in place of mouse clicks. The fixture's map
// editor is the current editor while a test runs, and the handlers' notices and the selection they
// work on are found in it. Setup and teardown therefore have to make it current and let go of it
// in a fixed order.
class ScriptPanelsTest : public TrapFixture {
protected:
    void SetUp() override
    {
        TrapFixture::SetUp();
        SetCurrentEditor(&model);
        model.Open();
    }
    void TearDown() override
    {
        // Picking is cancelled while the editor is still current, and the current-editor pointer
        // is cleared before the model is reset. The model is a member of the fixture, so a pointer
        // left set would outlive it once the test object is destroyed.
        CancelPicking();
        SetCurrentEditor(nullptr);
        model.Reset();
        TrapFixture::TearDown();
    }
    MapTrap* Place(int32_t kind)
    {
        auto placed = std::make_unique<MapTrap>(Trap::Create(kind));
        // Taken before the move, which leaves `placed` empty. The model owns the object from then
        // on, so the returned pointer must not be deleted by the caller or used after the model's
        // reset.
        MapTrap* raw = placed.get();
        model.AddObject(std::move(placed));
        return raw;
    }

    MapEditor model;
};

TEST_F(ScriptPanelsTest, AppliedValuesAreKeptWithinTheirLimits)
{
    // One row of the table: `set` edits a control, `read` fetches the field as an int so that
    // flags, modes and numbers share one comparison, and `what` names the row in a failure.
    struct Case {
        const char* what;
        int32_t kind;
        std::function<void(LayoutPanel&)> set;
        std::function<int(Trap&)> read;
        int expected;
    };
    // These casts are unchecked, so a row's kind has to match the type its reader casts to: 45 for
    // the updater, 41 for the modify-frame trap.
    auto updater = [](Trap& t) -> UpdateTrap& { return static_cast<UpdateTrap&>(t); };
    auto frames = [](Trap& t) -> ModifyFrameTrap& { return static_cast<ModifyFrameTrap&>(t); };
    const Case cases[] = {
        {"trigger_mod 0 is 1", 45, [](LayoutPanel& p) { Type(p, "trigger_mod", "0"); },
         [&](Trap& t) { return updater(t).trigger_mod; }, 1},
        {"trigger_mod 20000 is 9999", 45, [](LayoutPanel& p) { Type(p, "trigger_mod", "20000"); },
         [&](Trap& t) { return updater(t).trigger_mod; }, 9999},
        {"trigger_val", 45, [](LayoutPanel& p) { Type(p, "trigger_val", "7"); },
         [&](Trap& t) { return updater(t).trigger_val; }, 7},
        {"counter", 45, [](LayoutPanel& p) { Check(p, "counter", true); },
         [&](Trap& t) { return int(updater(t).counter); }, 1},
        {"enabled", 45, [](LayoutPanel& p) { Check(p, "enabled", false); }, [](Trap& t) { return int(t.enabled); }, 0},
        {"mfmode", 41, [](LayoutPanel& p) { Choose(p, "mfmode", 3); }, [&](Trap& t) { return frames(t).mfmode; }, 3},
        {"start_frame 500 is 127", 41, [](LayoutPanel& p) { Type(p, "start_frame", "500"); },
         [&](Trap& t) { return frames(t).start_frame; }, 127},
        {"goto_frame -3 is 0", 41, [](LayoutPanel& p) { Type(p, "goto_frame", "-3"); },
         [&](Trap& t) { return frames(t).goto_frame; }, 0},
        {"fps 0 is 1", 41, [](LayoutPanel& p) { Type(p, "fps", "0"); }, [&](Trap& t) { return frames(t).fps; }, 1},
        {"fps 99 is 26", 41, [](LayoutPanel& p) { Type(p, "fps", "99"); }, [&](Trap& t) { return frames(t).fps; }, 26},
        {"background music", 42, [](LayoutPanel& p) { Check(p, "set_background", true); },
         [](Trap& t) { return int(static_cast<SoundTrap&>(t).set_background); }, 1},
        {"unlock mode", 48, [](LayoutPanel& p) { Choose(p, "umode", 1); },
         [](Trap& t) { return static_cast<UnlockTrap&>(t).umode; }, 1},
        {"watch mode", 33, [](LayoutPanel& p) { Choose(p, "watchMode", 4); },
         [](Trap& t) { return static_cast<LandWatchTrap&>(t).watchMode; }, 4},
        {"camera direction", 52, [](LayoutPanel& p) { Choose(p, "grav_id", 2); },
         [](Trap& t) { return static_cast<CameraWatchTrap&>(t).grav_id; }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new trap and panel for each row, so no edit carries over into the next one.
        std::unique_ptr<Trap> trap = Trap::Create(c.kind);
        std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(*trap);
        c.set(*panel);
        // A value out of range is still accepted: typing 20000 for trigger_mod returns true here
        // and leaves 9999 in the field.
        EXPECT_TRUE(ApplyTrapPanel(*trap, panel.get()));
        EXPECT_EQ(c.read(*trap), c.expected);
    }
}

TEST_F(ScriptPanelsTest, TextsAndListedNamesAreReadBack)
{
    auto chat = MakeTrap<ChatTrap>(43);
    std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(*chat);
    Type(*panel, "speaker", "Warden");
    Type(*panel, "message", "Two lines\nof news");
    EXPECT_TRUE(ApplyTrapPanel(*chat, panel.get()));
    EXPECT_EQ(chat->speaker, "Warden");
    EXPECT_EQ(chat->message, "Two lines\nof news");

    auto unlock = MakeTrap<UnlockTrap>(48);
    panel = BuildTrapPanel(*unlock);
    auto* maps = dynamic_cast<ComboBox*>(panel->Find("fm_map_file"));
    ASSERT_NE(maps, nullptr);
    // The item's position depends on what the list holds, so it is looked up by name. The check
    // that follows keeps a negative index from reaching Choose.
    const int at = maps->FindItem("f_dm_the_gardener.flevel");
    ASSERT_GE(at, 0);
    Choose(*panel, "fm_map_file", at);
    auto* levels = dynamic_cast<ComboBox*>(panel->Find("hidden_level"));
    ASSERT_NE(levels, nullptr);
    // The hidden level is offered in its list but not chosen, so applying the panel has to leave
    // that field empty.
    EXPECT_GE(levels->FindItem("s_dm_first_steps.flevel"), 0);
    EXPECT_TRUE(ApplyTrapPanel(*unlock, panel.get()));
    EXPECT_EQ(unlock->fm_map_file, "f_dm_the_gardener.flevel");
    EXPECT_TRUE(unlock->hidden_level.empty()); // not changed

    // Only what the designer changed is read.
    auto frame = MakeTrap<ModifyFrameTrap>(41);
    // 40 is above the panel's limit of 26. If applying read every control, fps would be pulled
    // down to 26; it stays 40 because only end_frame was edited.
    frame->fps = 40; // from a file: kept unless edited
    panel = BuildTrapPanel(*frame);
    Type(*panel, "end_frame", "6");
    EXPECT_TRUE(ApplyTrapPanel(*frame, panel.get()));
    EXPECT_EQ(frame->fps, 40);
    EXPECT_EQ(frame->end_frame, 6);
    auto* image = dynamic_cast<ScreenImage*>(panel->Find("image"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->ImagePath(), "Graphics\\Traps\\Icons\\red_x.png");
}

TEST_F(ScriptPanelsTest, PickingTargets)
{
    // Updater: the clicked trap becomes the target; anything else is refused with a notice.
    MapTrap* updater = Place(45);
    MapTrap* door = Place(27);
    // The returned panel is destroyed at the end of this statement, so the picks below are handled
    // with no panel of the updater left.
    BuildTrapPanel(*updater->GetTrap());
    UpdateTrap::OnTargetPicked(updater, door);
    EXPECT_EQ(static_cast<UpdateTrap*>(updater->GetTrap())->target_trap_id, door->GetTrap()->id);
    // A null pick stands for a click that hit no trap. The earlier target has to survive it rather
    // than be cleared.
    UpdateTrap::OnTargetPicked(updater, nullptr);
    EXPECT_EQ(static_cast<UpdateTrap*>(updater->GetTrap())->target_trap_id, door->GetTrap()->id);
    ASSERT_FALSE(model.messages.Entries().empty());
    EXPECT_EQ(model.messages.Entries().back().text, "You did not select a target trap.");

    // Modify-frame: the selected background layers join its targets, in selection order.
    MapTrap* frames = Place(41);
    MapTrap* layerA = Place(34);
    MapTrap* layerB = Place(34);
    std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(*frames->GetTrap());
    // The door is of kind 27, not a background layer, and is left out. Layer B is passed before
    // layer A although it was placed later, which tells selection order from placement order.
    ModifyFrameTrap::OnTargetsSelected({layerB, door, layerA});
    auto* modifier = static_cast<ModifyFrameTrap*>(frames->GetTrap());
    EXPECT_EQ(modifier->targets, (std::vector<uint32_t>{layerB->GetTrap()->id, layerA->GetTrap()->id}));
    // "Clear Background Trap(s)".
    auto* clear = dynamic_cast<Button*>(panel->Find("tarcl"));
    ASSERT_NE(clear, nullptr);
    clear->onClick(nullptr, clear);
    EXPECT_TRUE(modifier->targets.empty());
    // "Set Image" for the selected modify-frame traps.
    model.selection = {frames, door};
    ModifyFrameTrap::OnImageChosen("Graphics\\Backgrounds\\sky.png");
    EXPECT_EQ(modifier->image, "Graphics\\Backgrounds\\sky.png");
    // Until the level editor builds its windows, "Set Image" only logs.
    auto* setImage = dynamic_cast<Button*>(panel->Find("sim991"));
    ASSERT_NE(setImage, nullptr);
    // Nothing is expected of the trap afterwards; the click only has to return without the
    // editor's windows.
    setImage->onClick(nullptr, setImage);
}

} // namespace
