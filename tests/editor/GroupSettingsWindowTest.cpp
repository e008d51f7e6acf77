// The editor's group settings window: the morph rows (limits, on/off and unlimited with the
// remembered number, the typed limit), values going to the selected group only (or to all
// groups while "Sync Groups" is ticked), switching groups, the default group as the level's
// field, the single flimb, and showing and hiding.
#include "EditorWindowsFixture.h"

#include "editor/EditorSave.h"
#include "editor/EditorScreen.h"
#include "editor/EditorServices.h"
#include "editor/EditorWindows.h"
#include "editor/FlimbGroupPicker.h"
#include "editor/FlimbGroupSelector.h"
#include "editor/FlimbsInputDialog.h"
#include "editor/GroupSettingsWindow.h"
#include "editor/MorphLimits.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/ToolTip.h"
#include "game/LevelLoader.h"
#include "levelmodel/LevelEditorBuilder.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapTrap.h"
#include "media/PngFile.h"
#include "traps/Trap.h"
#include "tests/support/LogCapture.h"
#include "world/Flimb.h"
#include "app/FileManager.h"
#include "app/ResourceFileManager.h"
#include "app/StandardFileManager.h"
#include "app/UserFolders.h"

#include <filesystem>

namespace {

// Works the group settings window inside an opened editor and checks what clicks and typed values
// leave in editor.groups and in the level's fields. A test usually selects a group, acts on a
// morph row or on one of the window's own controls, and compares the control with the data behind
// it. The helpers reach controls by their child names, so a renamed control breaks them. The
// window pointer does not own anything: once the window may have gone, it has to be cleared or
// looked up again.
class GroupSettingsWindowTest : public EditorWindowsFixture {
public:
    void SetUp() override
    {
        EditorWindowsFixture::SetUp();
        editor.Open();
        BuildEditorWindows(editor);
        window = FindGroupSettingsWindow(editor);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // The option belongs to the editor screen and not to the fixture, so a ticked "Sync
        // Groups" would carry over into the next test.
        TheEditorScreen().options.copyAllGroups = false;
        EditorWindowsFixture::TearDown();
    }
    FlimbMorphConfig* Row(int type) { return window->Morphs()->Row(type); }
    // The row may be a morph row or the window itself, as both are containers. A child that is no
    // check box gives null.
    CheckBox* Box(Primitive* row, const char* key)
    {
        return dynamic_cast<CheckBox*>(dynamic_cast<PrimContainer*>(row)->FindChild(key));
    }
    void Click(Primitive* row, const char* key) { Press(dynamic_cast<PrimContainer*>(row)->FindChild(key)); }
    std::string LabelOf(Primitive* row) { return dynamic_cast<PrimContainer*>(row)->FindChild("label")->GetText(); }
    // The selector has to take the group first, because OnGroupSelected shows the one that the
    // selector holds.
    void SelectGroup(int group)
    {
        window->Selector()->SetIntValue(group);
        window->OnGroupSelected();
    }
    // Types a limit into the row's dialog and accepts it with the dialog's "OK".
    void TypeLimit(FlimbMorphConfig* row, const std::string& text)
    {
        // Calls the label's click handler directly, then finds the dialog by its name under the
        // editor. One dialog at a time is therefore assumed, which is why its absence is checked
        // at the end. A failed ASSERT here leaves only this helper and not the test that called
        // it.
        OnMorphLabelClicked(row->FindChild("label"));
        auto* dialog = dynamic_cast<FlimbsInputDialog*>(editor.FindChild("FlimbsInputDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Box()->GetText(), row->Field()->GetText()) << "starts from the row's value";
        dialog->Box()->SetText(text);
        Press(dialog->FindChild("ok"));
        editor.Update(); // the closed dialog goes
        EXPECT_EQ(editor.FindChild("FlimbsInputDialog"), nullptr);
    }

    GroupSettingsWindow* window = nullptr;
};

TEST_F(GroupSettingsWindowTest, MorphRowsKeepTheirLimitsAndRememberTheNumber)
{
    SelectGroup(1);
    struct Step {
        const char* what;
        int start;               // the row's value before the step
        // The steps capture nothing and get the fixture as an argument. They call its helpers
        // through that reference, which is why the fixture's members are public rather than
        // protected.
        std::function<void(GroupSettingsWindowTest&, FlimbMorphConfig*)> act;
        int expected;
    };
    // At either end the number stays where it is: up at 99 leaves 99 and down at 0 leaves 0. The
    // switching steps check the row halfway as well, since their start and end values are equal
    // and would not show that anything happened between.
    const Step steps[] = {
        {"increase at 99", 99, [](auto& t, auto* row) { t.Click(row, "up"); }, 99},
        {"decrease at 0", 0, [](auto& t, auto* row) { t.Click(row, "down"); }, 0},
        {"increase", 41, [](auto& t, auto* row) { t.Click(row, "up"); }, 42},
        {"enable off and on at 7", 7,
         [](auto& t, auto* row) {
             // The row's value becomes the off marker while 7 is kept aside, and the second Toggle
             // brings the 7 back. The box for unlimited use is hidden as long as the morph is off.
             t.Box(row, "enable")->Toggle();
             EXPECT_EQ(row->Value(), kMorphSwitchedOff);
             EXPECT_EQ(t.LabelOf(row), "Off");
             EXPECT_FALSE(t.Box(row, "infinite")->visible);
             t.Box(row, "enable")->Toggle();
         },
         7},
        {"unlimited on and off at 7", 7,
         [](auto& t, auto* row) {
             t.Box(row, "infinite")->Toggle();
             EXPECT_EQ(row->Value(), kUnlimitedMorphUses);
             EXPECT_EQ(t.LabelOf(row), "Inf.");
             // An unlimited row has no number to step, so its step button is hidden.
             EXPECT_FALSE(row->FindChild("up")->visible);
             t.Box(row, "infinite")->Toggle();
         },
         7},
        {"enable off while unlimited, then on", 12,
         [](auto& t, auto* row) {
             // Switching on returns to the state just before switching off and not to the last
             // number, so this ends at unlimited instead of 12.
             t.Box(row, "infinite")->Toggle();
             t.Box(row, "enable")->Toggle();
             EXPECT_EQ(row->Value(), kMorphSwitchedOff);
             t.Box(row, "enable")->Toggle();
         },
         kUnlimitedMorphUses},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        FlimbMorphConfig* row = Row(3);
        // Changes the group's data directly, which the row does not notice by itself.
        // ShowSelectedGroup reads it into the row and so also clears away what the step before
        // left there.
        editor.groups[1].actions[3] = static_cast<uint8_t>(step.start);
        window->ShowSelectedGroup();
        step.act(*this, row);
        EXPECT_EQ(row->Value(), step.expected);
        EXPECT_EQ(editor.groups[1].actions[3], step.expected) << "applied to the selected group at once";
        EXPECT_EQ(editor.groups[0].actions[3], 0) << "no other group";
        // Off and unlimited are special values in the same byte as the numbers 0 to 99, so the
        // look of the row follows from the value alone. With 42 the row is on and can be stepped;
        // with unlimited it is on without the step button.
        const bool on = step.expected != kMorphSwitchedOff, unlimited = step.expected == kUnlimitedMorphUses;
        EXPECT_EQ(Box(row, "enable")->IsChecked(), on);
        EXPECT_EQ(row->FindChild("up")->visible != 0, on && !unlimited);
        EXPECT_EQ(row->FindChild("on_img")->visible != 0, on);
        EXPECT_EQ(row->FindChild("off_img")->visible != 0, !on);
    }
}

// Each row's morph picture is named by its tooltip, and the row's controls by theirs.
TEST_F(GroupSettingsWindowTest, EveryMorphPictureAndControlHasATip)
{
    ToolTip* tip = nullptr;
    // The tooltip object does not sit in the row, so the search climbs from the row's parent and
    // looks through the children of each level. It stops at the first one found.
    for (Primitive* at = Row(0)->parent; at && !tip; at = at->parent)
        if (auto* container = dynamic_cast<Container<Primitive>*>(at))
            for (Primitive* child : container->CopyChildList())
                if (!tip)
                    tip = dynamic_cast<ToolTip*>(child);
    ASSERT_NE(tip, nullptr);
    for (int type = 0; type < kMorphTypeCount; ++type) {
        FlimbMorphConfig* row = Row(type);
        ASSERT_NE(row, nullptr);
        // The row shows one of the two pictures, depending on whether the morph is on, so both
        // need the tip for it to be there in either state.
        for (const char* picture : {"on_img", "off_img"})
            EXPECT_EQ(tip->TipFor(row->FindChild(picture)), FlimbTypeName(type)) << type << picture;
        EXPECT_EQ(tip->TipFor(row->FindChild("up")), "Increase Morphs");
    }
}

TEST_F(GroupSettingsWindowTest, ATypedLimitIsCheckedAndClamped)
{
    // Blanks around a number are accepted, but text that is not a number as a whole counts as 0,
    // so "12abc" gives 0 and not 12. The last value does not fit a signed 64-bit integer and still
    // ends at 99: overflow is treated as too large, not as bad text.
    const struct {
        const char* typed;
        int value;
    } cases[] = {{"150", 99}, {"-3", 0}, {"42", 42}, {" 8 ", 8}, {"", 0}, {"seven", 0}, {"12abc", 0},
                 {"99999999999999999999", 99}};
    SelectGroup(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // None of the expected results is 50, so a dialog that changed nothing would fail in each
        // case.
        editor.groups[2].actions[5] = 50;
        window->ShowSelectedGroup();
        TypeLimit(Row(5), c.typed);
        EXPECT_EQ(Row(5)->Value(), c.value);
        EXPECT_EQ(editor.groups[2].actions[5], c.value);
        // Checks the parser by itself too, which tells a wrong conversion from a value lost
        // between the dialog and the group.
        EXPECT_EQ(ParseMorphLimit(c.typed), c.value);
    }
}

TEST_F(GroupSettingsWindowTest, ADialogWhoseRowWentChangesNothing)
{
    LogCapture log;
    OnMorphLabelClicked(Row(4)->FindChild("label"));
    auto* dialog = dynamic_cast<FlimbsInputDialog*>(editor.FindChild("FlimbsInputDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->Box()->SetText("5");
    // The dialog hangs under the editor and not under the window, so it outlives the rows that are
    // deleted here.
    editor.RemoveChild(window, true); // the window goes while the dialog is open
    window = nullptr;
    // Runs the accept step with the box as its control. It has to notice that the row no longer
    // exists, log that and leave the group at 0 instead of writing the typed 5.
    AcceptMorphLimit(dialog->Box());
    EXPECT_TRUE(log.Contains("row is gone"));
    EXPECT_EQ(editor.groups[0].actions[4], 0);
}

TEST_F(GroupSettingsWindowTest, SyncGroupsCopiesOnlyWhenAMorphChanges)
{
    SelectGroup(4);
    // The tick only sets the option. Copying waits for the next change of a morph row.
    Box(window, "copy_all_groups")->Toggle();
    for (const GroupSetup& group : editor.groups)
        EXPECT_EQ(group.actions[3], 0) << "ticking the box alone changes no group";
    Click(Row(3), "up");
    for (const GroupSetup& group : editor.groups)
        EXPECT_EQ(group.actions[3], 1);
    EXPECT_TRUE(TheEditorScreen().options.copyAllGroups);
    // An earlier change of another row of this group is not carried to the others later.
    Box(window, "copy_all_groups")->Toggle();
    // With the box unticked again, this raises row 6 in group 4 alone.
    Click(Row(6), "up");
    Box(window, "copy_all_groups")->Toggle();
    // Row 3 goes from 1 to 2 in the groups, while the 1 in row 6 stays with group 4. A copy takes
    // the row that changed and not the whole group.
    Click(Row(3), "up");
    EXPECT_EQ(editor.groups[4].actions[6], 1);
    EXPECT_EQ(editor.groups[0].actions[6], 0);
    EXPECT_EQ(editor.groups[0].actions[3], 2);
}

TEST_F(GroupSettingsWindowTest, SwitchingGroupsShowsWithoutApplying)
{
    editor.groups[6] = {};
    editor.groups[6].available = 0;
    editor.groups[6].gravity = 2;
    // The byte 200 stands for off and 199 for unlimited; 17 is an ordinary number.
    editor.groups[6].actions[0] = 200;
    editor.groups[6].actions[1] = 199;
    editor.groups[6].actions[2] = 17;
    // Cleared just before the switch, so that a control which applies its value merely because it
    // is being filled would show up as a change.
    editor.modified = false;
    SelectGroup(6);
    EXPECT_FALSE(Box(window, "available_group")->IsChecked());
    EXPECT_EQ(window->FindChild("group_grav")->GetIntValue(), 2);
    EXPECT_EQ(LabelOf(Row(0)), "Off");
    EXPECT_EQ(LabelOf(Row(1)), "Inf.");
    EXPECT_EQ(LabelOf(Row(2)), "17");
    EXPECT_FALSE(Box(Row(0), "infinite")->IsChecked()) << "an off morph read from the group is not unlimited";
    EXPECT_FALSE(editor.modified);

    // The group's own controls apply to it alone.
    Box(window, "available_group")->Toggle();
    auto* gravity = dynamic_cast<ComboBox*>(window->FindChild("group_grav"));
    gravity->SetSelection(4, true);
    EXPECT_EQ(editor.groups[6].available, 1);
    EXPECT_EQ(editor.groups[6].gravity, 4);
    EXPECT_EQ(editor.groups[5].gravity, 0);
    EXPECT_TRUE(editor.modified);
    // Switching on an off morph read from the group gives the remembered 40.
    Box(Row(0), "enable")->Toggle();
    // The group's byte held only the off value, so the 40 comes from the row and not from the
    // group.
    EXPECT_EQ(editor.groups[6].actions[0], 40);
}

TEST_F(GroupSettingsWindowTest, TheDefaultGroupIsTheLevelsField)
{
    LogCapture log;
    // The field and the picker follow each other: writing the field moves the picker, and a pick
    // further down is read back through the field.
    editor.SetFieldValue("default_group", 5);
    EXPECT_EQ(window->DefaultGroup()->Group(), 5);
    EXPECT_EQ(editor.FieldText("default_group"), "5");
    EXPECT_EQ(window->DefaultGroup()->ImagePath(), "Graphics\\Menu\\Eom\\antlers_yellow.png");
    // The last group is 7, so 9 is lowered to 7 and logged. Text that is no number is logged too
    // and leaves the value as it was, here still 7.
    editor.SetFieldValue("default_group", 9);
    EXPECT_EQ(editor.FieldText("default_group"), "7");
    editor.SetFieldText("default_group", "blue");
    EXPECT_EQ(editor.FieldText("default_group"), "7");
    EXPECT_TRUE(log.Contains("default group 9 does not exist"));
    EXPECT_TRUE(log.Contains("\"blue\" is no number"));

    // Picking a default group selects and shows that group.
    editor.groups[3].gravity = 1;
    window->DefaultGroup()->SetGroup(3);
    EXPECT_EQ(window->Selector()->GetIntValue(), 3);
    EXPECT_EQ(window->FindChild("group_grav")->GetIntValue(), 1);
    EXPECT_EQ(editor.FieldText("default_group"), "3");
}

TEST_F(GroupSettingsWindowTest, AddFlimbAddsOneOfTheSelectedGroup)
{
    SelectGroup(5);
    Press(window->FindChild("add_flimb"));
    // The level starts without flimbs, so a size of 1 shows that one press adds exactly one.
    ASSERT_EQ(editor.Flimbs().size(), 1u);
    const auto* placed = dynamic_cast<const MapFlimb*>(editor.Flimbs()[0].get());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetFlimb()->group, 5);
    EXPECT_EQ(placed->GetFlimb()->type, 10);
}

TEST_F(GroupSettingsWindowTest, ResidentWindowIsShownAndOnlyHidden)
{
    EXPECT_EQ(window->name, "Group Settings");
    EXPECT_FALSE(window->visible) << "built hidden with the editor";
    // A second build must notice the window that is already there; a new one would lose the
    // pointer that SetUp took.
    BuildEditorWindows(editor);
    EXPECT_EQ(FindGroupSettingsWindow(editor), window) << "built once";
    // Written after the window was built, so a 33 in the row proves that opening reads the group
    // afresh.
    editor.groups[0].actions[8] = 33;
    OpenGroupSettingsWindow();
    EXPECT_TRUE(window->visible);
    EXPECT_EQ(Row(8)->Value(), 33) << "opened filled from the selected group";
    // The update gives a closed window the chance to be removed, as happens to the input dialog,
    // yet this one must still be found afterwards.
    window->Close();
    editor.Update();
    EXPECT_FALSE(window->visible);
    EXPECT_EQ(FindGroupSettingsWindow(editor), window);
    // Each row's controls carry their tips; the rows are named by type.
    for (int type = 0; type < kMorphTypeCount; ++type)
        EXPECT_EQ(Row(type)->name, "morph_config_" + std::to_string(type));
}

TEST_F(GroupSettingsWindowTest, TheDefaultGroupAndTheGroupsSurviveASaveAndALoad)
{
    editor.SetLevelSize(2048, 1024);
    editor.SetFieldValue("filetype", 1);
    editor.SetFieldText("gamemode", "QuantumQuarrel");
    editor.SetFieldText("LevelTitle", "Group Hill");
    // The level's name is part of the file name, so this text, the path loaded below and the path
    // removed at the end have to change together.
    editor.SetFieldText("LevelName", "group-hill");
    editor.SetFieldText("permission", "Full");
    auto start = std::make_unique<MapTrap>(Trap::Create(21));
    start->SetPosition(300, 500);
    editor.AddObject(std::move(start));
    SelectGroup(6);
    Press(window->FindChild("add_flimb"));
    Box(window, "available_group")->Toggle(); // group 6 was not available
    window->DefaultGroup()->SetGroup(6);
    Click(Row(2), "down");
    Box(Row(9), "infinite")->Toggle();
    ASSERT_TRUE(SaveLevel(editor, true));

    // Read back through files that include the user's Level folder.
    FileManager* kept = fileManager;
    auto files = std::make_unique<FileManager>();
    auto user = std::make_unique<StandardFileManager>();
    user->AddRootFolder("Level");
    files->AddMember(std::move(user));
    files->AddMember(std::make_unique<ResourceFileManager>(std::string(FLIMBS_GAME_DIR) + "/Data/resource.dat"));
    files->IndexNames(nullptr, 0, nullptr);
    fileManager = files.get();
    const bool loaded = LoadLevelIntoMap(editor, "Level\\m_lcs_group-hill.flevel");
    // Has to come before the assertion: a failed ASSERT returns at once and would leave the global
    // pointing at a manager destroyed with the test.
    fileManager = kept;
    ASSERT_TRUE(loaded);
    BuildEditorWindows(editor); // as the editor screen does when it opens
    // Looked up again, because the pointer from SetUp need not be the window in place after the
    // load.
    window = FindGroupSettingsWindow(editor);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->DefaultGroup()->Group(), 6);
    EXPECT_EQ(editor.FieldText("default_group"), "6");
    EXPECT_EQ(editor.groups[6].available, 1);
    EXPECT_EQ(editor.groups[6].actions[9], kUnlimitedMorphUses);
    // Taken from the loaded group, so the check below is about the row showing what the level
    // holds.
    const int saved = editor.groups[6].actions[2];
    SelectGroup(6);
    EXPECT_EQ(Row(2)->Value(), saved);
    EXPECT_EQ(LabelOf(Row(9)), "Inf.");
    // With an error code passed in, remove and remove_all report a failure through it instead of
    // throwing, so clean-up trouble does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(GetUserPath("Cache\\LevelBackups"), ignored);
    std::filesystem::remove(GetUserPath("Level\\m_lcs_group-hill.flevel"), ignored);
}

TEST_F(GroupSettingsWindowTest, APictureOfTheWindow)
{
    // Mixes plain numbers with 199 and 200, so that the picture has rows in all three states:
    // limited, unlimited and off.
    editor.groups[2].actions = {5, 200, 199, 0, 99, 10, 10, 200, 3, 199, 10};
    SelectGroup(2);
    OpenGroupSettingsWindow();
    editor.SetPosition(0.0f, 0.0f);
    editor.SetSize(1000.0f, 1000.0f);
    // Brings the absolute positions up to date after the move and resize, before anything is drawn
    // or the window's rect is read.
    editor.UpdateAbsolutePosition();
    for (int frame = 0; frame < 10; ++frame) {
        // The clock and the frame time advance by the same 20 ms, so code that reads either sees
        // the same passage of time.
        now_ += 20;
        SetGuiFrameElapsed(20);
        DrawFrame([&] { window->Draw(); });
    }
    // The frame time is global, so it goes back to 0 for whatever runs next.
    SetGuiFrameElapsed(0);
    const FloatRect area = window->rect;
    EXPECT_GT(area.right - area.left, 100.0f);
    EXPECT_LT(area.bottom, 720.0f) << "the whole window fits the screen";
    std::vector<uint32_t> pixels(1280u * 720u);
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            pixels[size_t(y) * 1280u + size_t(x)] = 0xFF000000u | Pixel(x, y);
    // Compares a point near the window's top with one close to the screen's lower right corner.
    // Equal colours would mean that the window left no trace on the picture.
    EXPECT_NE(Pixel(int(area.left + area.right) / 2, int(area.top + 40)), Pixel(1270, 710));
    EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/group-settings-1280x720.png", pixels.data(), 1280, 720));
}

} // namespace

// The step buttons through the GUI's own pointer routing and its held-button repeats, a frame
// every 16 ms: an ordinary click (150 ms) steps once, a held press steps again only after the
// system's repeat delay.
TEST_F(GroupSettingsWindowTest, AClickOnAStepButtonStepsOnceAndAHeldOneRepeats)
{
    // A reference, so that the steps below move the fixture's own clock along with the times given
    // to the routing.
    uint32_t& now = now_;
    // The press is routed from the top here instead of being sent to the button, so the editor
    // must be open and the window visible for it to arrive.
    OpenWindow(&editor, true);
    window->SetVisible(1);
    SelectGroup(1);
    FlimbMorphConfig* row = Row(2);
    Primitive* down = row->FindChild("down");
    // Time moves in whole frames, so a hold is rounded up: 150 becomes ten frames or 160 ms, and
    // 250 becomes sixteen or 256 ms. The update comes first so that the button's rect is current,
    // and the 500 ms at the end keep one press apart from the next.
    const auto hold = [&](uint32_t milliseconds) {
        editor.Update();
        const int x = static_cast<int>((down->rect.left + down->rect.right) / 2);
        const int y = static_cast<int>((down->rect.top + down->rect.bottom) / 2);
        RouteLeftButton(kPhaseDown, now, x, y);
        for (uint32_t held = 0; held < milliseconds; held += 16) {
            now += 16;
            UpdateGuiInput(x, y);
        }
        RouteLeftButton(kPhaseUp, now, x, y);
        now += 500;
    };
    editor.groups[1].actions[2] = 40;
    window->ShowSelectedGroup();
    hold(150);
    EXPECT_EQ(row->Value(), 39) << "a click is one step";
    hold(250);
    EXPECT_EQ(row->Value(), 38) << "held shorter than the repeat delay";
    hold(1000);
    // From 38 the press itself gives 37, so a value under 36 needs at least two repeats. The lower
    // bound allows at most twelve steps in all, which catches a button that repeats too fast.
    EXPECT_LT(row->Value(), 36) << "held a second: it repeats";
    EXPECT_GT(row->Value(), 25);
    EXPECT_EQ(editor.groups[1].actions[2], row->Value());
    // Undoes the OpenWindow above, so the editor does not stay among the open windows.
    CloseWindow(&editor);
}
