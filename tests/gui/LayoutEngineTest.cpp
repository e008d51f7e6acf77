/*
 * Builds panels through LayoutEngine and checks where the controls land, which names they carry
 * and what can be read back by key. A control enters the flow when an Add method or Adopt hands it
 * over, so the order of calls decides its place; NewRow, NewColumn and AddGap move the point where
 * the next one goes. The engine keeps the controls as children of the panel, and lookups, changed
 * flags and FitContainer work on that same set. The later tests check the number reading, number
 * formatting and chooser classes that such panels use, without an engine.
 */
#include "ImageWidgetFixture.h"

#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/GraphicButtons.h"
#include "gui/Label.h"
#include "gui/LayoutEngine.h"
#include "gui/ListBox.h"
#include "gui/PanelChoosers.h"
#include "gui/ScreenImage.h"
#include "gui/SliderBar.h"
#include "gui/TextButtons.h"
#include "gui/ToolTip.h"
#include "gui/UiScale.h"

#include <cmath>
#include <memory>

namespace {

// An engine that can place any primitive in its flow.
class OpenEngine : public LayoutEngine {
public:
    using LayoutEngine::LayoutEngine;
    // Gives the box its size before Adopt takes it, so the flow has a real extent to work with.
    // Adopt consumes the unique_ptr; the raw pointer it returns is what the tests keep for later
    // checks.
    Primitive* Place(const std::string& key, float width, float height)
    {
        auto box = std::make_unique<Probe>(key);
        box->SetSize(width, height);
        return Adopt(std::move(box));
    }
};

// Mixes two units on purpose: rect holds absolute pixels, while GetPositionVirtual works in layout
// units. Compare values from CentreY only with other rect values, and those from At only with
// layout numbers such as margins and spacing.
class LayoutPanelFixture : public ImageWidgetFixture {
protected:
    static float CentreY(Primitive* control) { return (control->rect.top + control->rect.bottom) / 2.0f; }
    static FloatPoint At(Primitive* control) { return control->GetPositionVirtual(); }
    // Aims at the middle of the control's current rect, cut to whole pixels. The click therefore
    // reaches the control only if the layout has already placed it.
    void ClickOn(Primitive* control)
    {
        Click(static_cast<int>((control->rect.left + control->rect.right) / 2.0f),
              static_cast<int>((control->rect.top + control->rect.bottom) / 2.0f));
    }
};

using LayoutEngineTest = LayoutPanelFixture;

// A macro rather than a function, so that a failure is reported at the calling line and #control
// prints the variable's name. The do/while wrapper makes it one statement. The control argument is
// evaluated more than once, so pass a plain pointer.
#define ExpectAt(control, wantX, wantY)                                                                       \
    do {                                                                                               \
        EXPECT_NEAR(At(control).x, wantX, 0.01f) << #control;                                        \
        EXPECT_NEAR(At(control).y, wantY, 0.01f) << #control;                                        \
    } while (0)

// Runs one list of rows through four stages: build, check geometry, change as a user would, and
// read back. A new kind of control needs an entry in rows and, if its value can change, one in the
// changed list too.
TEST_F(LayoutEngineTest, PanelOfEveryKindLaysOutCaptionedRowsAndReadsBackByKey)
{
    PrimContainer* panel = Host(new PrimContainer);
    panel->SetSize(1000.0f, 1000.0f);
    LayoutEngine engine(panel);
    engine.SetMargins(10.0f, 10.0f, 10.0f, 10.0f);
    // With a left margin of 10, this puts the controls at 10 + 300 + SpacingX, whatever the width
    // of their captions.
    engine.SetCaptionWidth(300.0f);

    struct Row {
        const char* key;
        std::function<Primitive*()> make;
    };
    // The lambdas do not run here but in the loop below, after the caption of the same row, since
    // the flow follows call order. Initial values are chosen to tell things apart: the combo is
    // given the value 20, not the index 1, and the slider asks for 250 with a limit of 100.
    const std::vector<Row> rows = {
        {"combo", [&] { return engine.AddChoiceList("combo", {{"Low", 10}, {"Mid", 20}, {"High", 30}}, 20); }},
        {"list",
         [&] {
             ListBox* list = engine.AddListBox("list");
             list->AddItem("one");
             list->AddItem("two");
             return list;
         }},
        {"edit", [&] { return engine.AddEditBox("edit", "hello", false); }},
        {"notes", [&] { return engine.AddEditBox("notes", "a\nb", true); }},
        {"speed", [&] { return engine.AddNumberBox("speed", "%.2f", 1.5); }},
        {"slider", [&] { return engine.AddSlider("slider", 250.0f, 100.0f, 0.0f); }},
        {"check", [&] { return engine.AddCheckBox("check", true); }},
        {"button", [&] { return engine.AddButton("Apply", "button", 77); }},
        {"imagebutton", [&] { return engine.AddImageButton("imagebutton", "Graphics\\Menu\\FlimbsWindow3", "close-button2.png", 2); }},
        {"image", [&] { return engine.AddImageView("image", "Graphics\\Menu\\Slider\\slider_bar.png", 40.0f, 60.0f); }},
        {"anim", [&] { return engine.AddAnimButton("anim", "Graphics\\arrow_down.png", 20, 20, 100); }},
        {"compact", [&] { return engine.AddCompactButton("Go", "compact", 5); }},
        {"icon", [&] { return engine.AddIconButton("Proceed", "icon", "Graphics\\Menu\\Slider\\slider_bar.png", 6); }},
        {"group", [&] { return engine.AddGroupChooser("group", 2, true); }},
        {"picture",
         [&] { return engine.AddImageChooser("picture", "Graphics\\Menu\\Slider", "*.png", "slider_bar.png"); }},
    };
    std::vector<std::pair<Primitive*, Primitive*>> made;
    for (const Row& row : rows) {
        // Caption and control share one key. The caption's name gets a "_label" suffix, which is
        // why Find with the bare key returns the control and not the caption added before it.
        SimpleLabel* caption = engine.AddCaption(std::string("Caption of ") + row.key, row.key);
        Primitive* control = row.make();
        // Stops the test here, because a null control would be dereferenced in the geometry loop.
        ASSERT_NE(control, nullptr) << row.key;
        made.emplace_back(caption, control);
    }
    engine.Finish();

    // Pixel bottom of the row before, taken from the taller of its two members. It outlives the
    // loop because the container's height is checked against the last row at the end.
    float lastBottom = 0.0f;
    for (size_t i = 0; i < made.size(); ++i) {
        auto [caption, control] = made[i];
        SCOPED_TRACE(rows[i].key);
        EXPECT_EQ(caption->name, std::string(rows[i].key) + "_label");
        EXPECT_EQ(control->name, rows[i].key);
        EXPECT_EQ(engine.Find(rows[i].key), control);
        EXPECT_EQ(control->parent, panel);
        // Caption in the caption column, the control after it, both centred on one row
        // that starts under the row before.
        EXPECT_NEAR(At(caption).x, 10.0f, 0.01f);
        EXPECT_NEAR(At(control).x, 10.0f + 300.0f + engine.SpacingX(), 0.01f);
        EXPECT_NEAR(CentreY(caption), CentreY(control), 1.0f);
        const float top = std::min(caption->rect.top, control->rect.top);
        // Half a pixel of slack allows for rounding when layout units become pixels.
        EXPECT_GE(top + 0.5f, lastBottom);
        EXPECT_GT(caption->GetSizeVirtual().x, 0.0f);
        EXPECT_GT(control->GetSizeVirtual().x, 0.0f);
        lastBottom = std::max(caption->rect.bottom, control->rect.bottom);
    }

    // Values as made.
    EXPECT_EQ(engine.ReadInt("combo"), 20);
    EXPECT_EQ(engine.ReadText("edit"), "hello");
    EXPECT_FLOAT_EQ(engine.ReadFloat("speed"), 1.5f);
    EXPECT_EQ(engine.ReadText("speed"), "1.50");
    EXPECT_FLOAT_EQ(engine.ReadFloat("slider"), 100.0f); // clamped
    EXPECT_TRUE(engine.IsChecked("check"));
    EXPECT_EQ(engine.ReadInt("group"), 2);
    // The chooser was given folder and file name separately, yet its text is the joined path.
    EXPECT_EQ(engine.ReadText("picture"), "Graphics\\Menu\\Slider\\slider_bar.png");
    EXPECT_TRUE(static_cast<EditBox*>(engine.Find("notes"))->multiline);
    // The static_cast is valid only because the row with this key was made by AddButton; the same
    // goes for the other casts by key in this test.
    auto* button = static_cast<TextButton*>(engine.Find("button"));
    EXPECT_EQ(button->caption, "Apply");
    EXPECT_EQ(button->commandId, 77);
    EXPECT_EQ(button->secondId, -1);
    EXPECT_NEAR(engine.Find("image")->GetSizeVirtual().y, 60.0f, 0.01f);

    // Gives the changed flags a known start, so that what WasChanged reports further down comes
    // from the edits below and not from building the panel.
    engine.ClearChanged();
    for (const Row& row : rows)
        EXPECT_FALSE(engine.WasChanged(row.key)) << row.key;

    // The user changes each value control.
    static_cast<ComboBox*>(engine.Find("combo"))->SetSelection(2, true);
    static_cast<ListBox*>(engine.Find("list"))->SetSelection(1, true);
    // An edit box takes two steps: SetText puts in the new text, then Commit completes the entry.
    // The new text also keeps two decimals, in line with the box's "%.2f" format.
    auto* edit = static_cast<EditBox*>(engine.Find("speed"));
    edit->SetText("2.75");
    edit->Commit();
    static_cast<GraphicSliderBar*>(engine.Find("slider"))->SetValue(42.0f, true);
    ClickOn(engine.Find("check")); // found where the layout put it
    // Index 8 is the extra entry that the chooser offers because it was made with true. It reads
    // back as kAnyGroup, not as 8.
    static_cast<ComboBox*>(engine.Find("group"))->SetSelection(8, true);
    auto* picture = static_cast<ImageChooser*>(engine.Find("picture"));
    // The next line switches to a second image, so the folder has to list more than the one
    // already chosen.
    ASSERT_GE(picture->GetCount(), 2);
    picture->SetSelection(picture->FindItem("slider_groove.png"), true);

    // The keys that were really edited. "edit" was left alone and is checked separately, which
    // shows that a change in one box does not mark another.
    const std::vector<std::string> changed = {"combo", "list", "speed", "slider", "check", "group", "picture"};
    for (const std::string& key : changed)
        EXPECT_TRUE(engine.WasChanged(key)) << key;
    EXPECT_FALSE(engine.WasChanged("edit"));
    EXPECT_EQ(engine.ReadInt("combo"), 30);
    EXPECT_EQ(engine.ReadText("list"), "two");
    EXPECT_FLOAT_EQ(engine.ReadFloat("speed"), 2.75f);
    EXPECT_EQ(engine.ReadInt("slider"), 42);
    EXPECT_FALSE(engine.IsChecked("check"));
    EXPECT_EQ(engine.ReadInt("group"), GroupChooser::kAnyGroup);
    EXPECT_EQ(engine.ReadText("picture"), "Graphics\\Menu\\Slider\\slider_groove.png");

    float speed = 0.0f;
    // Passing true reads the field only if the box is marked as changed. It succeeds here, so the
    // earlier ReadFloat and WasChanged calls did not use up the mark. The two -1 arguments switch
    // the range off.
    EXPECT_TRUE(ReadPanelFloat(panel, "speed", speed, -1.0f, -1.0f, true));
    EXPECT_FLOAT_EQ(speed, 2.75f);
    EXPECT_TRUE(engine.SetChecked("check", true));
    EXPECT_TRUE(engine.IsChecked("check"));
    // A key that exists but belongs to another kind of control is refused with false, so callers
    // can tell that nothing was set.
    EXPECT_FALSE(engine.SetChecked("combo", true));

    // The container fits what was placed plus the margins.
    engine.FitContainer();
    // Both sides are pixels: lastBottom comes from rects, and the bottom margin of 10 layout units
    // is converted before it is added.
    EXPECT_NEAR(panel->rect.bottom, lastBottom + Primitive::ToPixelsY(10.0f), 1.0f);
}

// Checks the naming rule for labels, then what the engine does once a control has left its panel
// or when there is no panel at all.
TEST_F(LayoutEngineTest, LabelKeysTakeTheSuffixOnlyWhenAsked)
{
    PrimContainer* panel = Host(new PrimContainer);
    LayoutEngine engine(panel);
    SimpleLabel* caption = engine.AddLabel("Speed", "speed", true);
    SimpleLabel* named = engine.AddLabel("Plain", "plain", false);
    // The suffix is asked for but there is no key to put it on, so the name stays empty instead of
    // becoming a bare "_label".
    SimpleLabel* unnamed = engine.AddLabel("No key", nullptr, true);
    ASSERT_TRUE(caption && named && unnamed);
    EXPECT_EQ(caption->name, "speed_label");
    EXPECT_EQ(caption->GetText(), "Speed");
    EXPECT_EQ(named->name, "plain");
    EXPECT_EQ(unnamed->name, "");
    EXPECT_EQ(engine.Find("speed_label"), caption);
    EXPECT_EQ(engine.Find("speed"), nullptr);
    // A label without a name cannot be found by key, so registration is asked by pointer.
    EXPECT_TRUE(engine.IsRegistered(unnamed));
    EXPECT_EQ(unnamed->parent, panel);

    // A control that leaves the panel is no longer found nor laid out.
    panel->RemoveChild(named, true);
    EXPECT_EQ(engine.Find("plain"), nullptr);
    engine.NewRow();
    SimpleLabel* after = engine.AddLabel("After", "after", false);
    engine.Finish();
    EXPECT_GT(At(after).y, At(caption).y);

    // No target: nothing is made, nothing fails.
    LayoutEngine orphan(nullptr);
    // With a null target the Add methods return null and the reads fall back to null or false, so
    // code that builds a panel can run to its end without testing the target first.
    EXPECT_EQ(orphan.AddLabel("x", "x", true), nullptr);
    EXPECT_EQ(orphan.AddCheckBox("c", true), nullptr);
    EXPECT_EQ(orphan.Find("x"), nullptr);
    EXPECT_FALSE(orphan.IsChecked("c"));
    orphan.Finish();
}

// One ToolTip serves the whole panel and keeps a separate text for each control. These checks
// cover making it explicitly, replacing it after removal and making it on first use.
TEST_F(LayoutEngineTest, ToolTipIsSharedAndStaysOutOfTheRegistryAndFlow)
{
    PrimContainer* panel = Host(new PrimContainer);
    OpenEngine engine(panel);
    Primitive* first = engine.Place("first", 50.0f, 20.0f);
    ToolTip* tip = engine.AddToolTip("about the panel");
    Primitive* second = engine.Place("second", 50.0f, 20.0f);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->parent, panel);
    // The tooltip is a child of the panel but not part of the layout. Were it registered, it would
    // take a place between first and second.
    EXPECT_FALSE(engine.IsRegistered(tip));
    EXPECT_EQ(tip->GetText(), "about the panel");
    EXPECT_NEAR(At(second).x, 50.0f + engine.SpacingX(), 0.01f); // the tooltip took no place

    engine.SetTip(first, "first tip");
    engine.SetTip(second, "second tip");
    EXPECT_EQ(engine.SharedToolTip(), tip);
    EXPECT_EQ(tip->TipFor(first), "first tip");
    EXPECT_EQ(tip->TipFor(second), "second tip");
    int tooltips = 0;
    // Counts by type among the panel's children, because comparing SharedToolTip with tip alone
    // would not reveal a second tooltip left beside it.
    for (Primitive* child : panel->Children())
        tooltips += dynamic_cast<ToolTip*>(child) != nullptr;
    EXPECT_EQ(tooltips, 1);

    // A tooltip that left the panel is made again on the next tip.
    panel->RemoveChild(tip, true);
    engine.SetTip(first, "again");
    // The new tooltip is fetched from the engine again; the old tip pointer must not be used once
    // its object has been removed from the panel.
    ASSERT_NE(engine.SharedToolTip(), nullptr);
    EXPECT_EQ(engine.SharedToolTip()->parent, panel);
    EXPECT_EQ(engine.SharedToolTip()->TipFor(first), "again");

    // Without one, the first tip makes it.
    PrimContainer* other = Host(new PrimContainer);
    OpenEngine lazy(other);
    Primitive* box = lazy.Place("box", 10.0f, 10.0f);
    lazy.SetTip(box, "made on demand");
    ASSERT_NE(lazy.SharedToolTip(), nullptr);
    EXPECT_EQ(lazy.SharedToolTip()->parent, other);
    EXPECT_EQ(lazy.SharedToolTip()->TipFor(box), "made on demand");
}

// A skinned engine's own button, styled by the inherited compact-button operation.
class LayoutMarkedButton : public TextButton {};

// Replaces only AddButton. The inherited AddCompactButton reaches this override through the
// virtual call and then styles whatever button it gets back.
class LayoutMarkingEngine : public LayoutEngine {
public:
    using LayoutEngine::LayoutEngine;
    // An override has to do the whole job of the base operation: set caption, name and command,
    // then pass the button to Adopt. Without the name, Find("small") would miss it; without Adopt,
    // it would not join the panel.
    TextButton* AddButton(const std::string& caption, const std::string& key, int commandId) override
    {
        auto button = std::make_unique<LayoutMarkedButton>();
        button->SetCaption(caption.c_str());
        button->SetName(key.c_str());
        button->commandId = commandId;
        ++made;
        return Adopt(std::move(button));
    }
    // Shows that one compact button leads to exactly one call of the override.
    int made = 0;
};

TEST_F(LayoutEngineTest, CompactButtonStylesTheSubclassButton)
{
    PrimContainer* panel = Host(new PrimContainer);
    LayoutMarkingEngine engine(panel);
    TextButton* button = engine.AddCompactButton("Small", "small", 9);
    EXPECT_EQ(engine.made, 1);
    ASSERT_NE(dynamic_cast<LayoutMarkedButton*>(button), nullptr);
    EXPECT_EQ(engine.Find("small"), button);
    EXPECT_EQ(button->commandId, 9);
    EXPECT_EQ(button->fontId, 3);
    EXPECT_EQ(button->textColour, 0xFFFFFFFFu);
    // Text scale and margins follow the UI scale instead of being fixed. At a scale of 2 the side
    // margins would be 8 and the top and bottom ones 2.
    EXPECT_FLOAT_EQ(button->textScale, GetUiScale());
    EXPECT_FLOAT_EQ(button->margins.left, 4.0f * GetUiScale());
    EXPECT_FLOAT_EQ(button->margins.right, 4.0f * GetUiScale());
    EXPECT_FLOAT_EQ(button->margins.top, 1.0f * GetUiScale());
    EXPECT_FLOAT_EQ(button->margins.bottom, 1.0f * GetUiScale());
    float width = 0, height = 0;
    // GetSize yields the size the button wants with its present font and margins. Equality with
    // the actual size shows that it was resized after the styling, not before.
    button->GetSize(&width, &height);
    EXPECT_NEAR(button->GetSizeVirtual().x, width, 0.01f); // sized with its new margins
}

// Works through both flow directions with small numbers that can be checked by hand. Row positions
// start from the origin (20, 30), with 5 between neighbours and 4 between rows.
TEST_F(LayoutEngineTest, FlowRowsColumnsGapsAndOrigin)
{
    PrimContainer* panel = Host(new PrimContainer);
    OpenEngine engine(panel);
    engine.SetSpacing(5.0f, 4.0f);
    engine.SetOrigin(20.0f, 30.0f);
    Primitive* a = engine.Place("a", 100.0f, 20.0f);
    Primitive* b = engine.Place("b", 50.0f, 40.0f);
    engine.NewRow();
    engine.NewRow(); // an empty row takes no room
    Primitive* c = engine.Place("c", 30.0f, 10.0f);
    // The gap also ends the row: d goes below c at the left edge, not beside it.
    engine.AddGap(16.0f);
    Primitive* d = engine.Place("d", 10.0f, 10.0f);
    // The new column starts right of the widest row so far. The first row ends at 20 + 100 + 5 +
    // 50 = 175, far beyond c and d.
    engine.NewColumn(7.0f);
    Primitive* e = engine.Place("e", 10.0f, 10.0f);
    engine.Finish();

    // a is 20 high in a row of 40, so it moves down by (40 - 20) / 2 = 10 from the row's top at
    // 30.
    ExpectAt(a, 20.0f, 40.0f);  // centred on the 40-high row
    ExpectAt(b, 125.0f, 30.0f);
    ExpectAt(c, 20.0f, 74.0f);  // 30 + 40 + 4
    ExpectAt(d, 20.0f, 104.0f); // 74 + 10 + 4 + 16
    ExpectAt(e, 187.0f, 30.0f); // right of b (175) + 5 + 7, back at the top

    // A control that grows after it was placed moves its neighbours on Layout.
    a->SetSize(150.0f, kKeepCoordinate);
    // Resizing alone moves nothing else; Layout goes over the flow again with the current sizes. b
    // moves to 20 + 150 + 5 = 175, and e follows to 225 + 5 + 7 = 237.
    engine.Layout();
    ExpectAt(b, 175.0f, 30.0f);

    engine.SetMargins(0.0f, 0.0f, 8.0f, 6.0f);
    engine.FitContainer();
    // The right edge is that of e after the second layout, 237 + 10 = 247. The bottom edge is that
    // of d, 104 + 10 = 114. The right and bottom margins are added to these.
    EXPECT_NEAR(panel->GetSizeVirtual().x, 247.0f + 8.0f, 0.01f);
    EXPECT_NEAR(panel->GetSizeVirtual().y, 114.0f + 6.0f, 0.01f);

    // Columns: top to bottom, a new column to the right of the widest.
    PrimContainer* other = Host(new PrimContainer);
    OpenEngine columns(other);
    columns.SetDirection(FlowDirection::Columns);
    columns.SetSpacing(5.0f, 4.0f);
    Primitive* p = columns.Place("p", 60.0f, 10.0f);
    Primitive* q = columns.Place("q", 20.0f, 10.0f);
    columns.NewColumn();
    Primitive* r = columns.Place("r", 20.0f, 10.0f);
    // In column flow a new row goes back to the left edge, below the tallest column: q ends at 14
    // + 10 = 24, and the spacing of 4 puts s at 28.
    columns.NewRow();
    Primitive* s = columns.Place("s", 20.0f, 10.0f);
    columns.Finish();
    ExpectAt(p, 0.0f, 0.0f);
    ExpectAt(q, 0.0f, 14.0f);
    ExpectAt(r, 65.0f, 0.0f);
    ExpectAt(s, 0.0f, 28.0f);
}

// Range limits apply to the absolute value and the sign is put back afterwards, so -20 with a
// maximum of 8 becomes -8. The return value says whether the field received a different value.
TEST_F(LayoutEngineTest, ReadPanelFloatKeepsTheMagnitudeInRange)
{
    // field is the caller's value before the call and after the one expected behind it. changed
    // sets the box's mark, while onlyIfChanged is the caller's wish to respect that mark.
    struct Case {
        const char* text;
        bool changed;
        float field;
        float minimum, maximum;
        bool onlyIfChanged;
        bool result;
        float after;
    };
    // The comparison with the field comes after clamping: 20 becomes 8, which the field already
    // holds, so the result is false. Text that is not a number reads as 0 and still counts as a
    // new value.
    const Case cases[] = {
        {"2.5", true, 1.0f, 0.05f, 8.0f, true, true, 2.5f},
        {"-2.5", true, 1.0f, 0.05f, 8.0f, true, true, -2.5f}, // a mirrored scale keeps its sign
        {"20", true, 1.0f, 0.05f, 8.0f, true, true, 8.0f},
        {"-20", true, 1.0f, 0.05f, 8.0f, true, true, -8.0f},
        {"0.001", true, 1.0f, 0.05f, 8.0f, true, true, 0.05f},
        {"-0.001", true, 1.0f, 0.05f, 8.0f, true, true, -0.05f},
        {"720", true, 1.0f, -1.0f, -1.0f, true, true, 720.0f},       // no range
        {"20", true, 8.0f, 0.05f, 8.0f, true, false, 8.0f},          // clamped to the field
        {"3", true, 3.0f, -1.0f, -1.0f, true, false, 3.0f},          // same value
        {"3", false, 1.0f, -1.0f, -1.0f, true, false, 1.0f},         // not changed
        {"3", false, 1.0f, -1.0f, -1.0f, false, true, 3.0f},         // changed not asked
        {"junk", true, 1.0f, -1.0f, -1.0f, true, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new panel for each case, so the lookup of "value" cannot meet the box of an earlier
        // one.
        PrimContainer panel;
        auto* box = new EditBox;
        box->name = "value";
        box->SetText(c.text);
        // The changed mark is the pressed member. It is written after SetText so that the case's
        // choice is what stands when the box is read.
        box->pressed = c.changed ? 1 : 0;
        panel.AddChild(box);
        float field = c.field;
        EXPECT_EQ(ReadPanelFloat(&panel, "value", field, c.minimum, c.maximum, c.onlyIfChanged), c.result);
        EXPECT_FLOAT_EQ(field, c.after);
    }
    float field = 1.0f;
    PrimContainer empty;
    EXPECT_FALSE(ReadPanelFloat(&empty, "value", field, -1.0f, -1.0f, false));
    Probe leaf("leaf");
    // The name matches, but a leaf is not a container to search in. Like the empty panel and the
    // null one, it gives false and leaves the field as it was.
    EXPECT_FALSE(ReadPanelFloat(&leaf, "leaf", field, -1.0f, -1.0f, false));
    EXPECT_FALSE(ReadPanelFloat(nullptr, "value", field, -1.0f, -1.0f, false));
    EXPECT_FLOAT_EQ(field, 1.0f);
}

// The format string comes from the caller, so it is used only if it holds exactly one plain number
// conversion. Anything else falls back to a default rendering of the value, since a mismatched
// conversion in a printf call is undefined behaviour.
TEST_F(LayoutEngineTest, NumberBoxFormatsOnlyWithOneNumberConversion)
{
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    // The value arrives as a double and is converted for integer formats: 3.7 is cut to 3, and
    // 1e300 stops at the largest int instead of overflowing. A doubled percent sign is literal
    // text and does not count as a second conversion.
    const Case cases[] = {
        {"%.2f", 1.5, "1.50"},
        {"%d", 3.7, "3"},
        {"%+5.1f%%", 2.5, " +2.5%"},
        {"%03d units", 7, "007 units"},
        {"%x", 255, "ff"},
        {"%d", 1e300, "2147483647"},
        {"%s", 1.5, "1.5"},       // not a number conversion
        {"%n", 1.5, "1.5"},
        {"%d %d", 1.5, "1.5"},    // two conversions
        {"no number", 1.5, "1.5"},
        {"%999f", 1.5, "1.5"},    // width out of bounds
        {"%.2", 1.5, "1.5"},      // cut off
        {"%ld", 1.5, "1.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPanelNumber(c.format, c.value), c.text) << c.format;
}

// Both choosers are set by value, not by index. They differ on an unknown value: the group chooser
// ignores it, the image chooser adds it.
TEST_F(LayoutEngineTest, ChoosersSelectByValueAndKeepUnlistedImages)
{
    GroupChooser groups(false);
    EXPECT_EQ(groups.GetCount(), GroupChooser::kGroupCount);
    groups.SetIntValue(5);
    EXPECT_EQ(groups.GetIntValue(), 5);
    groups.SetIntValue(GroupChooser::kAnyGroup); // not offered: unchanged
    EXPECT_EQ(groups.GetIntValue(), 5);

    // The function stands in for the directory search, so no real folder is needed. It also checks
    // that folder and mask are joined into one pattern. Of its four names, the one with a
    // backslash and the empty one are dropped.
    ImageChooser images("Graphics\\Traps", "*.png", [](const std::string& pattern) {
        EXPECT_EQ(pattern, "Graphics\\Traps\\*.png");
        return std::vector<std::string>{"a.png", "b.png", "bad\\name.png", ""};
    });
    images.Refresh();
    EXPECT_EQ(images.GetCount(), 2);
    // The match ignores case, and the text then shows the spelling found in the folder, not the
    // one passed in.
    images.SetText("Graphics\\Traps\\B.PNG");
    EXPECT_EQ(images.GetText(), "Graphics\\Traps\\b.png");
    images.SetText("Graphics\\Traps\\gone.png"); // the current image stays shown
    EXPECT_EQ(images.GetText(), "Graphics\\Traps\\gone.png");
    images.Refresh(); // the chosen file is kept
    EXPECT_EQ(images.GetText(), "Graphics\\Traps\\gone.png");
    // Two listed files plus the kept one. Refresh rebuilds the list from the search, which does
    // not return gone.png, so the chooser has to put it back itself.
    EXPECT_EQ(images.GetCount(), 3);
}

} // namespace
