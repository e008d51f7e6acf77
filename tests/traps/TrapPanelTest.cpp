// The trap property panel on real skinned panels: its widgets, reading them back with their
// limits, the tint sync, link editing through the editor's target picking, the link overlay
// and the admin guard of the in-match settings panels.
#include "tests/support/FlimbFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SessionRecorder.h"

#include "game/GameController.h"
#include "gui/CheckBox.h"
#include "gui/EditBox.h"
#include "gui/LayoutPanel.h"
#include "gui/SliderBar.h"
#include "gui/TextButtons.h"
#include "gui/WindowList.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapTrap.h"
#include "traps/AntiGravTrap.h"
#include "traps/ShockTrap.h"
#include "traps/TelePortTrap.h"
#include "traps/Trap.h"
#include "traps/TrapFactory.h"
#include "world/TrapRegistry.h"
#include "world/TrapSpecs.h"
#include "trap_panels/TrapPanels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives the trap property panels without a mouse: helpers find a widget by its key, change it,
// and the tests then look at the trap. Values reach a trap by two routes, through ApplyTrapPanel,
// which reads the panel back, or at once, as with the tint sliders and the buttons. Panels built
// from a placed MapTrap work on the model's selection, and their target buttons start a pick that
// ends when the test delivers an object or a point. The fixture's model is the current editor
// during a test, and picks, selection and messages run through it.
class TrapPanelTest : public FlimbFixture {
protected:
    void SetUp() override
    {
        FlimbFixture::SetUp();
        LoadTrapSpecs();
        SetCurrentEditor(&model);
        model.Open();
    }
    // The pick and the global pointers are cleared before the model is reset, so neither can still
    // refer to an object that the reset removes. The traps and the base fixture go last, after the
    // windows are closed.
    void TearDown() override
    {
        CancelPicking();
        SetCurrentEditor(nullptr);
        MapObject::panelObject = nullptr;
        model.Reset();
        CloseAllWindows();
        UnloadTraps();
        FlimbFixture::TearDown();
    }

    // A placed trap of the kind in the editor's model.
    MapTrap* Place(int32_t kind, float px = 0.0f, float py = 0.0f)
    {
        auto placed = std::make_unique<MapTrap>(Trap::Create(kind));
        placed->GetTrap()->x = px;
        placed->GetTrap()->y = py;
        // The model takes ownership in the next step, so the pointer is borrowed: it may be used
        // while the object stays in the model, and the caller must not delete it.
        MapTrap* raw = placed.get();
        model.AddObject(std::move(placed));
        return raw;
    }
    // Types a text into a field and commits it, as the user would.
    static void Type(LayoutPanel& panel, const std::string& key, const std::string& text)
    {
        // The cast gives null both for an unknown key and for a widget of another type, so the one
        // check covers both mistakes.
        auto* box = dynamic_cast<EditBox*>(panel.Find(key));
        ASSERT_NE(box, nullptr) << key;
        box->SetText(text);
        box->Commit();
    }
    static void Slide(LayoutPanel& panel, const std::string& key, float value)
    {
        auto* slider = dynamic_cast<GraphicSliderBar*>(panel.Find(key));
        ASSERT_NE(slider, nullptr) << key;
        slider->SetValue(value, true);
    }
    static void Check(LayoutPanel& panel, const std::string& key, bool on)
    {
        auto* box = dynamic_cast<CheckBox*>(panel.Find(key));
        ASSERT_NE(box, nullptr) << key;
        box->SetChecked(on, true, true);
    }
    // The last notice of the editor's message log.
    std::string LastMessage(int32_t* sender = nullptr) const
    {
        // With an empty log the result is an empty string and sender keeps whatever value the
        // caller gave it.
        const auto& entries = model.messages.Entries();
        if (entries.empty())
            return {};
        if (sender)
            *sender = entries.back().sender;
        return entries.back().text;
    }

    MapEditor model;
};

// The panels are filed by kind: each kind that adds widgets of its own shows them (the
// common panel has none of them), and the two kinds that only read the common panel back
// in their own way do so.
TEST_F(TrapPanelTest, EachKindGetsItsOwnPanelFromTheTable)
{
    // A row pairs a kind with one key that must be absent from the common panel and present in the
    // kind's own.
    struct Own {
        int32_t kind;
        const char* key; // a widget of the kind's own
    };
    const Own own[] = {
        {1, "destx"},           {3, "annotationMode"}, {4, "sizex"},          {6, "sizein"},
        {7, "enabled"},         {8, "sections"},       {9, "old_gravity"},    {10, "max_flimbs"},
        {11, "drop_time"},      {12, "sling_mag"},     {13, "mush_type"},     {14, "trap_flimb_type"},
        {15, "visible"},        {17, "spawn_energy"},  {18, "ball_speed"},    {19, "particle_group"},
        {20, "camera_mode"},    {21, "spawn_energy"},  {22, "default_on"},    {23, "groupID"},
        {24, "action_delay"},   {25, "trigger_win"},   {27, "path_ordinal"},  {28, "curr_angle"},
        {29, "respawn"},        {31, "pwidth"},        {33, "watchMode"},     {34, "z_dist"},
        {35, "vx"},             {36, "LevelChooser"},  {37, "longitude"},     {39, "curr_prims_list"},
        {41, "mfmode"},         {42, "set_background"}, {43, "speaker"},      {45, "trigger_mod"},
        {46, "show_base"},      {47, "bonus_type"},    {48, "umode"},         {49, "visible"},
        {50, "curr_prims_list"}, {51, "visible"},      {52, "grav_id"},       {53, "mcm"},
        {54, "group"},
    };
    for (const Own& o : own) {
        std::unique_ptr<Trap> trap = Trap::Create(o.kind);
        ASSERT_NE(trap, nullptr) << o.kind;
        // This half gives the next line its meaning: a key that the common panel already had would
        // be found for the kind even if the kind added nothing.
        EXPECT_EQ(BuildBaseTrapPanel(*trap)->Find(o.key), nullptr) << "kind " << o.kind << " " << o.key;
        EXPECT_NE(BuildTrapPanel(*trap)->Find(o.key), nullptr) << "kind " << o.kind << " " << o.key;
    }

    // Swap (2) clears its tint; Black Hole (32) takes its height scale as its width scale.
    std::unique_ptr<Trap> swap = Trap::Create(2);
    swap->tint = 0x123456;
    // No widget is touched, yet the tint is cleared, so this comes from the way the kind reads its
    // panel and not from a change by the user.
    ASSERT_TRUE(ApplyTrapPanel(*swap, BuildTrapPanel(*swap).get()));
    EXPECT_EQ(swap->tint, 0u);
    std::unique_ptr<Trap> hole = Trap::Create(32);
    hole->scale_x = 1.0f;
    hole->scale_y = 3.0f;
    ASSERT_TRUE(ApplyTrapPanel(*hole, BuildTrapPanel(*hole).get()));
    EXPECT_FLOAT_EQ(hole->scale_x, 3.0f);
}

TEST_F(TrapPanelTest, TypedValuesAreKeptWithinTheirLimits)
{
    struct Case {
        int32_t kind;
        const char* key;
        const char* typed; // nullptr: a slider moved to `slid`
        float slid;
        float expected;
    };
    // Kind 1 (pickups, scale 20 at most), 24 (Proximity: scale 40 at most).
    const Case cases[] = {
        {1, "pickup_left", "150", 0, 99}, {1, "pickup_left", "-3", 0, 0},   {1, "pickup_left", "7", 0, 7},
        {1, "alpha", nullptr, 300, 255},  {1, "scale_x", "55", 0, 20},     {1, "scale_y", "0.01", 0, 0.05f},
        {1, "scale_x", "-30", 0, -20},    {24, "scale_x", "55", 0, 40},    {24, "scale_y", "12.5", 0, 12.5f},
        {1, "trap_rotation", nullptr, 400, 359},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Trap> trap = Trap::Create(c.kind);
        std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(*trap);
        if (c.typed)
            Type(*panel, c.key, c.typed);
        else
            Slide(*panel, c.key, c.slid);
        EXPECT_TRUE(ApplyTrapPanel(*trap, panel.get()));
        const std::string key = c.key;
        // The fields have different types, so the one named by the key is turned into a float for
        // a single comparison. The last branch takes whatever key is left as the rotation, so a
        // row with a new key needs a branch of its own here.
        const float got = key == "pickup_left" ? float(trap->pickup_left)
                          : key == "alpha"     ? float(trap->alpha)
                          : key == "scale_x"   ? trap->scale_x
                          : key == "scale_y"   ? trap->scale_y
                                               : trap->rotation;
        EXPECT_FLOAT_EQ(got, c.expected) << "kind " << c.kind << " " << c.key << " " << (c.typed ? c.typed : "");
    }
}

// Only what the user changed is read back, so a panel applied to several selected traps
// leaves their other values alone.
TEST_F(TrapPanelTest, UntouchedWidgetsChangeNothing)
{
    std::unique_ptr<Trap> trap = Trap::Create(1);
    // The panel is built before the trap's values are changed, so its widgets still show the old
    // ones. If applying wrote back widgets the user had not touched, alpha 12 or the tint 0x102030
    // would be overwritten.
    std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(*trap);
    trap->alpha = 12;
    trap->scale_x = 3.0f;
    trap->pickup_left = 5;
    trap->tint = 0x102030;
    trap->audible = 0;
    // The one real edit: pickup_left goes from 5 to 9, while the values checked beside it must
    // stay as they were set above.
    Type(*panel, "pickup_left", "9");
    EXPECT_TRUE(ApplyTrapPanel(*trap, panel.get()));
    EXPECT_EQ(trap->alpha, 12);
    EXPECT_FLOAT_EQ(trap->scale_x, 3.0f);
    EXPECT_EQ(trap->tint, 0x102030u);
    EXPECT_EQ(trap->audible, 0);
    EXPECT_EQ(trap->pickup_left, 9);
    // Without a panel there is nothing to apply, and the answer is false rather than a crash.
    EXPECT_FALSE(ApplyTrapPanel(*trap, nullptr));
}

TEST_F(TrapPanelTest, BehindShadowChecksBehindFlimbs)
{
    std::unique_ptr<Trap> trap = Trap::Create(4);
    std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(*trap);
    // One check has to set two fields of the trap, renderUnderShadow and flimborder. The
    // traprender box in the panel must show the second, so that the screen and the trap agree.
    Check(*panel, "renderUnderShadow", true);
    ASSERT_TRUE(ApplyTrapPanel(*trap, panel.get()));
    EXPECT_EQ(trap->renderUnderShadow, 1);
    EXPECT_EQ(trap->flimborder, 1);
    EXPECT_TRUE(panel->Find("traprender")->IsChecked());
    EXPECT_EQ(trap->zorder, 0);
}

TEST_F(TrapPanelTest, TintSlidersSyncWhileBrightIsChecked)
{
    std::unique_ptr<Trap> trap = Trap::Create(8);
    std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(*trap);
    // Building the panel makes the trap the edited one. That is how a slider can tint it at once,
    // before the panel is applied.
    EXPECT_EQ(Trap::EditedTrap(), trap.get());
    // Alone, the red slider changes red only (and the trap shows it at once).
    Slide(*panel, "tint_red", 200);
    // Red 200 is 0xC8 in the top byte; green and blue keep their starting value of 0x80.
    EXPECT_EQ(trap->tint, 0xC88080u);
    // With "bright", the other two follow.
    Check(*panel, "bright", true);
    Slide(*panel, "tint_green", 40);
    EXPECT_FLOAT_EQ(panel->Find("tint_red")->GetFloatValue(), 40.0f);
    EXPECT_FLOAT_EQ(panel->Find("tint_blue")->GetFloatValue(), 40.0f);
    // The sliders have already tinted the trap, so the tint is wiped first. The value found after
    // applying can then only come from the panel: 40 is 0x28, three times over.
    trap->tint = 0;
    ASSERT_TRUE(ApplyTrapPanel(*trap, panel.get()));
    EXPECT_EQ(trap->tint, 0x282828u);
}

TEST_F(TrapPanelTest, TintSliderInTheEditorTintsEverySelectedTrapInOneStep)
{
    MapTrap* first = Place(8);
    MapTrap* second = Place(8);
    // The panel below is built from the first trap alone; the second is reached through this
    // selection.
    model.selection = {first, second};
    std::unique_ptr<LayoutPanel> panel(dynamic_cast<LayoutPanel*>(first->BuildPropertiesPanel()));
    ASSERT_NE(panel, nullptr);
    Slide(*panel, "tint_red", 200);
    EXPECT_EQ(first->GetTrap()->tint, 0xC88080u);
    EXPECT_EQ(second->GetTrap()->tint, 0xC88080u);
    // Closes the step that the slider opened. Both tints belong to it, so a single Undo has to
    // bring both traps back.
    EditorCommitStep();
    model.undo->Undo();
    // The traps are looked up in the model by id, so the check reads what the model holds after
    // the undo. 0x808080 is the tint they started with.
    for (MapTrap* placed : {first, second})
        EXPECT_EQ(dynamic_cast<MapTrap*>(model.FindTrap(placed->id))->GetTrap()->tint, 0x808080u);
}

TEST_F(TrapPanelTest, WidgetsFollowTheKindsSwitches)
{
    // Exit: three events, no pickups, no scale; Proximity: no events, not layered.
    std::unique_ptr<Trap> exit = Trap::Create(22);
    std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(*exit);
    EXPECT_EQ(panel->name, "Exit");
    // These two fields tell the admin checks which traps a panel stands for: one trap by its id,
    // or the traps of a kind.
    EXPECT_EQ(panel->ownerId, exit->id);
    EXPECT_EQ(panel->ownerKind, 22);
    const char* texts[] = {"Set Beamed Target", "Set Crushed Target", "Set Max Target"};
    // The event number is at once the widget's key, as text, and the button's commandId, so the
    // key 2 leads to the button for event 2.
    for (int event = 0; event < 3; ++event) {
        auto* button = dynamic_cast<TextButton*>(panel->Find(std::to_string(event)));
        ASSERT_NE(button, nullptr) << event;
        EXPECT_EQ(button->text, texts[event]);
        EXPECT_EQ(button->commandId, event);
    }
    EXPECT_NE(panel->Find("Clear Target(s)"), nullptr);
    for (const char* key : {"traprender", "traprender2", "renderUnderShadow", "alpha", "trap_rotation", "bright",
                            "tint_red", "audible"})
        EXPECT_NE(panel->Find(key), nullptr) << key;
    for (const char* key : {"scale_x", "pickup_mode", "pickup_left", "allow_fall"})
        EXPECT_EQ(panel->Find(key), nullptr) << key;

    std::unique_ptr<Trap> proximity = Trap::Create(24);
    // The assignment frees the Exit panel, so pointers to its widgets must not be used from here
    // on.
    panel = BuildTrapPanel(*proximity);
    EXPECT_EQ(panel->Find("0"), nullptr);
    EXPECT_EQ(panel->Find("Clear Target(s)"), nullptr);
    EXPECT_EQ(panel->Find("alpha"), nullptr);
    EXPECT_NE(panel->Find("scale_x"), nullptr);
    // The size is asked for after Finish, once the panel has been laid out.
    panel->Finish();
    float width = 0, height = 0;
    ASSERT_TRUE(panel->GetSize(&width, &height));
    EXPECT_GT(width, 0.0f);
    EXPECT_GT(height, 0.0f);
}

TEST_F(TrapPanelTest, SelectedTrapsAreLinkedToTheClickedTrap)
{
    MapTrap* a = Place(1);
    MapTrap* b = Place(8);
    MapTrap* c = Place(4);
    MapTrap* target = Place(22);
    MapTrap* other = Place(21);
    // The panel belongs to a, but a pick made from it has to link all three selected traps.
    model.selection = {a, b, c};
    std::unique_ptr<LayoutPanel> panel(static_cast<LayoutPanel*>(a->BuildPropertiesPanel()));
    ASSERT_TRUE(panel);
    // A panel built through the placed trap is titled with its id and kind, unlike the plain kind
    // name that BuildTrapPanel gives.
    EXPECT_EQ(panel->name, "Trap ID: " + std::to_string(a->id) + " [Teleport]");

    auto* button = dynamic_cast<Button*>(panel->Find("0"));
    ASSERT_NE(button, nullptr);
    // The click links nothing yet. It only starts a pick, and the links are made when an object is
    // delivered.
    button->Click();
    int32_t sender = 0;
    EXPECT_EQ(LastMessage(&sender), "Click on the target trap.");
    // The sender tells the notices apart: -1 marks a prompt like this one, -2 a refused pick.
    EXPECT_EQ(sender, -1);
    EXPECT_TRUE(TargetPickActive());
    EXPECT_TRUE(DeliverPickedObject(target));
    EXPECT_FALSE(TargetPickActive());
    for (MapTrap* linked : {a, b, c}) {
        ASSERT_EQ(linked->GetTrap()->links.size(), 1u);
        // The event in the link is 0, the number of the button that was clicked.
        EXPECT_EQ(linked->GetTrap()->links[0], (TrapLink{0, target->id}));
    }
    // A second target for the same event replaces the first.
    button->Click();
    // The first delivery ended its pick, so the button had to be clicked again before this one.
    DeliverPickedObject(other);
    ASSERT_EQ(a->GetTrap()->links.size(), 1u);
    EXPECT_EQ(a->GetTrap()->links[0].target_id, other->id);

    // "Clear Target(s)" empties the edited trap's links only.
    static_cast<Button*>(panel->Find("Clear Target(s)"))->Click();
    EXPECT_TRUE(a->GetTrap()->links.empty());
    // The trap b is still selected but keeps its link: clearing does not spread over the selection
    // as linking does.
    EXPECT_EQ(b->GetTrap()->links.size(), 1u);
}

TEST_F(TrapPanelTest, RefusedTargets)
{
    MapTrap* a = Place(1);
    MapTrap* b = Place(8);
    auto flimb = std::make_unique<Flimb>();
    flimb->Init();
    // This flimb is wrapped for the editor but never added to the model; the pick gets it directly
    // as the clicked object.
    MapFlimb placedFlimb(std::move(flimb));
    model.selection = {a, b};
    std::unique_ptr<LayoutPanel> panel(static_cast<LayoutPanel*>(a->BuildPropertiesPanel()));
    auto* button = static_cast<Button*>(panel->Find("0"));

    // The source itself.
    button->Click();
    // The panel belongs to a, so picking a refuses the whole pick, and b gets no link either
    // although it could have had one.
    DeliverPickedObject(a);
    int32_t sender = 0;
    EXPECT_EQ(LastMessage(&sender), "Traps cannot self trigger.");
    EXPECT_EQ(sender, -2);
    EXPECT_TRUE(a->GetTrap()->links.empty());
    EXPECT_TRUE(b->GetTrap()->links.empty());
    // Not a trap, or nothing.
    for (MapObject* clicked : {static_cast<MapObject*>(&placedFlimb), static_cast<MapObject*>(nullptr)}) {
        button->Click();
        DeliverPickedObject(clicked);
        EXPECT_EQ(LastMessage(&sender), "You did not click on a trap.");
        EXPECT_EQ(sender, -2);
    }
    EXPECT_TRUE(a->GetTrap()->links.empty());
    // A selected trap that is the clicked one gets no link to itself; the others do.
    button->Click();
    // Here the clicked trap is merely one of the selected ones, not the panel's own. The pick goes
    // through, and b alone is left out.
    DeliverPickedObject(b);
    ASSERT_EQ(a->GetTrap()->links.size(), 1u);
    EXPECT_EQ(a->GetTrap()->links[0].target_id, b->id);
    EXPECT_TRUE(b->GetTrap()->links.empty());
}

TEST_F(TrapPanelTest, LinkOverlayAnswersForTheFilterAndDrawsRedLines)
{
    // The places make the lines easy to probe: the one to b runs level at y 30 and the one to c
    // straight down at x 20, both 100 long.
    MapTrap* source = Place(1, 20, 30);
    MapTrap* b = Place(8, 120, 30);
    MapTrap* c = Place(4, 20, 130);
    MapTrap* unlinked = Place(22);
    auto flimb = std::make_unique<Flimb>();
    flimb->Init();
    MapFlimb placedFlimb(std::move(flimb));
    Trap* trap = source->GetTrap();
    EXPECT_FALSE(trap->DrawEditorLinks(nullptr, false)); // no links
    trap->links = {{0, b->id}, {1, c->id}, {2, 999}};   // 999: a deleted target
    // With false as the second argument nothing is drawn; the call answers whether a link leads to
    // the given object.
    EXPECT_TRUE(trap->DrawEditorLinks(b, false));
    EXPECT_TRUE(trap->DrawEditorLinks(c, false));
    EXPECT_FALSE(trap->DrawEditorLinks(unlinked, false));
    EXPECT_FALSE(trap->DrawEditorLinks(&placedFlimb, false));
    // Without an object to ask about the answer is false even though there are links now.
    EXPECT_FALSE(trap->DrawEditorLinks(nullptr, false));

    // The third link, to 999, is still in the list, so drawing has to get past a target that does
    // not exist.
    DrawFrame([&] { trap->DrawEditorLinks(nullptr, true); });
    EXPECT_EQ(Pixel(70, 30), 0xFF0000u);  // on the line to b
    EXPECT_EQ(Pixel(20, 80), 0xFF0000u);  // on the line to c
    // This point lies halfway between b and c, so black here shows that the two targets are not
    // joined to each other.
    EXPECT_EQ(Pixel(70, 80), 0x000000u);
}

TEST_F(TrapPanelTest, AdminGuard)
{
    SessionRecorder session;
    PlayerRecord& local = world_->AddLocalPlayer();
    // Two traps of the same kind, so that an edit by kind has to send one request for each and
    // cannot pass by reaching just the first.
    for (int i = 0; i < 2; ++i)
        RegisterTrap(Trap::Create(21));
    Trap* exit = nullptr;
    {
        auto made = Trap::Create(22);
        exit = made.get();
        RegisterTrap(std::move(made));
    }
    LayoutPanel byId;
    byId.ownerId = exit->id;
    byId.ownerKind = 22;
    // No ownerId is set, so this panel stands for a kind and not for a single trap.
    LayoutPanel byKind;
    byKind.ownerKind = 21;

    LogCapture log;
    // The local player is not an admin yet: both calls must leave a line in the log and send no
    // request.
    Trap::CheckAdminEdit(nullptr, &byId);
    Trap::CheckAdminEditPanel(nullptr, &byKind);
    EXPECT_TRUE(session.requests.empty());
    EXPECT_TRUE(log.Contains("Access Denied: Only the admin can update these values"));

    local.admin = 1;
    Trap::CheckAdminEdit(nullptr, &byId);
    ASSERT_EQ(session.requests.size(), 1u);
    EXPECT_EQ(session.requests[0], "trap " + std::to_string(exit->id) + " 0 -1");
    // Emptied so that the count below belongs to the edit by kind alone.
    session.requests.clear();
    Trap::CheckAdminEditPanel(nullptr, &byKind);
    EXPECT_EQ(session.requests.size(), 2u);
}

} // namespace

namespace {

// "Set Destination" picks a point for every selected teleporter, by its mode; the anti-gravity
// rule buttons find their trap through the open editor.
TEST_F(TrapPanelTest, KindButtonsWorkThroughTheEditor)
{
    MapTrap* absolute = Place(TelePortTrap::kKind, 10.0f, 20.0f);
    MapTrap* relative = Place(TelePortTrap::kKind, 100.0f, 50.0f);
    // Takes part in the selection to show that the pick copes with a trap that has no destination
    // to set.
    MapTrap* barrier = Place(ShockTrap::kKind);
    static_cast<TelePortTrap*>(relative->GetTrap())->mode = TelePortTrap::kRelative;
    model.selection = {absolute, relative, barrier};
    std::unique_ptr<LayoutPanel> panel(static_cast<LayoutPanel*>(absolute->BuildPropertiesPanel()));
    ASSERT_TRUE(panel);
    auto* button = dynamic_cast<Button*>(panel->Find("Set Destination"));
    ASSERT_NE(button, nullptr);
    button->Click();
    int32_t sender = 0;
    EXPECT_EQ(LastMessage(&sender), "Click at the teleport destination.");
    EXPECT_EQ(sender, -1);
    EXPECT_TRUE(PointPickActive());
    // One point, two results. The absolute teleporter stores 300,200 as it is. The relative one
    // stores the distance from its own place at 100,50, which is 200,150.
    EXPECT_TRUE(DeliverPickedPoint(300, 200));
    auto* first = static_cast<TelePortTrap*>(absolute->GetTrap());
    auto* second = static_cast<TelePortTrap*>(relative->GetTrap());
    EXPECT_EQ(first->destx, 300);
    EXPECT_EQ(first->desty, 200);
    EXPECT_EQ(second->destx, 200);
    EXPECT_EQ(second->desty, 150);

    // The ring is not put into the selection, which still holds the three earlier traps, so the
    // new rule must reach the trap whose panel was built.
    MapTrap* ring = Place(AntiGravTrap::kKind);
    std::unique_ptr<LayoutPanel> rules(static_cast<LayoutPanel*>(ring->BuildPropertiesPanel()));
    ASSERT_TRUE(rules);
    auto* add = dynamic_cast<Button*>(rules->Find("Add Rule"));
    ASSERT_NE(add, nullptr);
    add->Click();
    auto* gravity = static_cast<AntiGravTrap*>(ring->GetTrap());
    // A rule is a pair at the same index of the two lists, and the button has to fill both sides
    // of the first one.
    EXPECT_EQ(gravity->oldGravity[0], 0);
    EXPECT_EQ(gravity->newGravity[0], 0);
}

} // namespace
