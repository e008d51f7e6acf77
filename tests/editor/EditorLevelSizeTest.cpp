// The level's resize in the editor (limits, messages, object shifts by mode) and the group
// settings panel read back into the group records.
#include "EditorScreenFixture.h"

#include "editor/EditorLevelSize.h"
#include "gui/PrimContainer.h"

namespace {

// Drives the editor's level resize and its group settings, then checks the editor's own fields,
// objects and group records. ResizeLevel takes changes in width and height, not new sizes, so the
// resize tests put the level back to 2048x1024 before each row. The group test builds a small
// panel of plain controls, lets ShowGroupSettings fill it from the records, alters the controls as
// a user would and has ReadGroupSettings write them back.
class EditorResize : public EditorScreenFixture {};
class EditorGroups : public EditorScreenFixture {};

TEST_F(EditorResize, LimitsAndMessages)
{
    struct Row {
        int w, h;
        bool taken;
        const char* title;
        const char* text;
    };
    // Each refused size breaks one rule only: 640 is five times 128 but under the minimum height,
    // while 1100 is wide enough but is 8 * 128 + 76. The titles are compared with their case.
    const Row rows[] = {
        {1024, 768, true, "", ""},
        {1024, 640, false, "Error", "Minimum level size is 1024x768"},
        {1100, 768, false, "error", "width/height must be a multiple of 128"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.w) + "x" + std::to_string(row.h));
        editor.SetLevelSize(2048, 1024);
        EditorTestMessages().clear();
        // The row's size becomes a change from 2048x1024, so 1024x768 passes -1024 and -256. After
        // a refusal the fields must still show the starting size.
        EXPECT_EQ(ResizeLevel(editor, screen(), row.w - 2048, row.h - 1024), row.taken);
        const std::string w = row.taken ? std::to_string(row.w) : "2048";
        const std::string h = row.taken ? std::to_string(row.h) : "1024";
        EXPECT_EQ(editor.FieldText("width"), w);
        EXPECT_EQ(editor.FieldText("height"), h);
        if (row.taken) {
            EXPECT_TRUE(EditorTestMessages().empty());
            EXPECT_EQ(GameLandscape()->Width(), row.w);
        } else {
            ASSERT_EQ(EditorTestMessages().size(), 1u);
            EXPECT_EQ(EditorTestMessages()[0].title, row.title);
            EXPECT_EQ(EditorTestMessages()[0].text, row.text);
        }
    }
}

TEST_F(EditorResize, ObjectsShiftByTheResizeMode)
{
    struct Row {
        int mode;
        int dw, dh;
        std::pair<int, int> shift;
    };
    // Mode 0 leaves objects in place, mode 1 moves them by half the change and mode 2 by all of
    // it, also when shrinking: -128 in mode 1 gives -64.
    const Row rows[] = {
        {0, 256, 0, {0, 0}},   {1, 256, 0, {128, 0}}, {2, 256, 0, {256, 0}},
        {1, -128, 0, {-64, 0}}, {1, 0, 256, {0, 128}}, {2, 0, -128, {0, -128}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + " " + std::to_string(row.dw) + " " + std::to_string(row.dh));
        editor.ClearObjects();
        editor.SetLevelSize(2048, 1024);
        // Both axes get the same mode, but a row changes just one size, so the other axis must
        // show no shift.
        screen().options.xResizeMode = screen().options.yResizeMode = row.mode;
        MapPrimitive* prim = Prim(500, 400);
        MapTrap* trap = PlaceTrap(21, 700, 600);
        MapFlimb* flimb = PlaceFlimb(900, 800);
        ASSERT_TRUE(ResizeLevel(editor, screen(), row.dw, row.dh));
        EXPECT_EQ(Pos(prim), std::make_pair(500 + row.shift.first, 400 + row.shift.second));
        EXPECT_EQ(Pos(trap), std::make_pair(700 + row.shift.first, 600 + row.shift.second));
        EXPECT_EQ(Pos(flimb), std::make_pair(900 + row.shift.first, 800 + row.shift.second));
    }
}

// A control that reports a number, a checked state and whether the user changed it.
class ValueControl : public Primitive {
public:
    explicit ValueControl(const char* name) { SetName(name); }
    int GetIntValue() override { return value; }
    void SetIntValue(int v) override { value = v; }
    bool IsChecked() override { return value != 0; }
    // Reading does not reset the flag: a control marked as changed stays so for later reads until
    // the test clears it.
    bool GetPressed() override { return changed; }
    void SetReserved(int v) override { reserved = v; }
    int value = 0;
    int reserved = 0;
    bool changed = false;
};

// The eleven count controls share the name "morphs", so only the name of the row around them,
// morph_config_0 to morph_config_10, tells them apart.
struct GroupPanel {
    GroupPanel()
    {
        panel.AddChild(selector = new ValueControl("GroupSelector"));
        panel.AddChild(available = new ValueControl("available_group"));
        panel.AddChild(gravity = new ValueControl("group_grav"));
        panel.AddChild(copyAll = new ValueControl("copy_all_groups"));
        for (int i = 0; i < 11; ++i) {
            auto* row = new PrimContainer();
            row->SetName(("morph_config_" + std::to_string(i)).c_str());
            row->AddChild(morphs[i] = new ValueControl("morphs"));
            panel.AddChild(row);
        }
    }
    PrimContainer panel;
    ValueControl* selector = nullptr;
    ValueControl* available = nullptr;
    ValueControl* gravity = nullptr;
    ValueControl* copyAll = nullptr;
    ValueControl* morphs[11] = {};
};

TEST_F(EditorGroups, ShowAndReadBackWithCopyAll)
{
    GroupPanel window;
    window.selector->value = 2;
    editor.groups[2].available = 1;
    editor.groups[2].gravity = 3;
    editor.groups[2].actions[4] = 199; // unlimited
    editor.groups[2].actions[5] = 7;
    ShowGroupSettings(editor, screen(), &window.panel);
    EXPECT_EQ(window.available->value, 1);
    EXPECT_EQ(window.gravity->value, 3);
    EXPECT_EQ(window.morphs[5]->value, 7);
    EXPECT_EQ(window.morphs[4]->reserved, 40);

    // Only changed controls are read; copy-all writes the morph to all eight groups.
    window.copyAll->value = 1;
    window.morphs[3]->value = 12;
    window.morphs[3]->changed = true;
    window.morphs[5]->value = 99; // not changed by the user: left alone
    // Cleared so that the flag found set below can only come from the read.
    editor.modified = false;
    ReadGroupSettings(editor, screen(), &window.panel, false);
    for (const GroupSetup& group : editor.groups)
        EXPECT_EQ(group.actions[3], 12);
    EXPECT_EQ(editor.groups[2].actions[5], 7);
    EXPECT_TRUE(editor.modified);

    // skipMorphs leaves the counts; no group chosen reads nothing.
    window.morphs[3]->value = 50;
    // morphs[3] still counts as changed here, so only the skip flag keeps its 50 out of the
    // records.
    ReadGroupSettings(editor, screen(), &window.panel, true);
    EXPECT_EQ(editor.groups[0].actions[3], 12);
    // With -1 selected, even a changed control must not reach a group: group 2 keeps gravity 3
    // although the panel says 1.
    window.selector->value = -1;
    window.gravity->value = 1;
    window.gravity->changed = true;
    ReadGroupSettings(editor, screen(), &window.panel, false);
    EXPECT_EQ(editor.groups[2].gravity, 3);
}

} // namespace
