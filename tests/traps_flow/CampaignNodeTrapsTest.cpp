// The campaign-map traps: the level node (kind 36) and the FlimbMaster (kind 37): their file
// form, defaults, picture rows, link lists, editor panels and picks.
#include "../support/GameFiles.h"
#include "../support/LogCapture.h"
#include "../support/PanelInput.h"
#include "app/XmlUtil.h"
#include "game/FlimbMasterLevelList.h"
#include "game/GameController.h"
#include "world/GameHooks.h"
#include "gui/Button.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapTrap.h"
#include "media/AnimSurface.h"
#include "tests/support/TrapHarness.h"
#include "traps_flow/FlimbMasterTrap.h"
#include "traps_flow/LevelTrap.h"
#include "trap_panels/TrapPanels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test builds a small trap element as text with these two helpers, loads it through the
// harness and checks the fields it produced. File-form tests then save the trap, load that text
// again and expect the second save to match the first. Panel tests type into boxes found by key
// and apply the panel, so both ways of setting a field, file and panel, are covered with their
// separate limits.
std::string LevelElement(const std::string& children) { return "<trap><type>Level</type>" + children + "</trap>"; }
std::string MasterElement(const std::string& children)
{
    return "<trap><type>FlimbMaster</type>" + children + "</trap>";
}

// Both node kinds are tested on the same blank map, loaded anew before each test because gtest
// builds a new fixture object each time.
class LevelTrapTest : public TrapHarness {
protected:
    void SetUp() override
    {
        TrapHarness::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so without this
        // check the map would be loaded on a harness that failed to start.
        if (HasFatalFailure())
            return;
        LoadMap(AsciiMap(64, std::string(128, '.')));
    }
};

TEST_F(LevelTrapTest, FileFormRoundTripsWithListsInDocumentOrder)
{
    // The unlock ids 9, 4 and 12 are deliberately unsorted and split by a linked_backtrap_id,
    // which shows that each list gathers its own elements and keeps their order. The two flags are
    // written as "1" and "yes", and both must read as true.
    auto* node = dynamic_cast<LevelTrap*>(AddTrapXml(LevelElement(
        "<points>40</points><level_filename>s_dm_first_steps.flevel</level_filename><final_level>1</final_level>"
        "<pre_level_message>Show me.</pre_level_message><post_level_message>Well done.</post_level_message>"
        "<beaten_id>3</beaten_id><node_id>2</node_id><min_points>25</min_points><hidden>yes</hidden>"
        "<unlock_leveltrap_id>9</unlock_leveltrap_id><linked_backtrap_id>7</linked_backtrap_id>"
        "<unlock_leveltrap_id>4</unlock_leveltrap_id><unlock_leveltrap_id>12</unlock_leveltrap_id>")));
    ASSERT_NE(node, nullptr) << "kind 36 is the level node, not a stand-in";
    EXPECT_EQ(node->points, 40);
    EXPECT_TRUE(node->final_level);
    EXPECT_TRUE(node->hidden);
    EXPECT_EQ(node->min_points, 25);
    EXPECT_EQ(node->unlockTargets, (std::vector<int32_t>{9, 4, 12}));
    EXPECT_EQ(node->linkedBackgrounds, (std::vector<int32_t>{7}));
    EXPECT_EQ(node->nodeWidth, 33);
    EXPECT_EQ(node->nodeHeight, 19);

    // The input named no picture, so the image_filename found in the saved text was supplied by
    // the node itself.
    const std::string saved = SaveText(*node);
    EXPECT_NE(saved.find("beachball.png</image_filename>"), std::string::npos) << saved;
    EXPECT_LT(saved.find("<unlock_leveltrap_id>9<"), saved.find("<unlock_leveltrap_id>4<"));
    // The comparison is between two saves, not with the input, because saving adds elements the
    // input lacked. Equal texts mean that nothing is lost or altered by a load.
    auto* again = dynamic_cast<LevelTrap*>(AddTrapXml(saved));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(SaveText(*again), saved);

    // A copy has the same fields and a picture of its own.
    std::unique_ptr<Trap> copy = node->Duplicate();
    // The twin is only a typed view of the copy, which the unique_ptr still owns. It must have a
    // sprite straight away, but starts without a label image.
    auto* twin = dynamic_cast<LevelTrap*>(copy.get());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->unlockTargets, node->unlockTargets);
    EXPECT_EQ(twin->level_filename, node->level_filename);
    EXPECT_NE(twin->sprite, nullptr);
    EXPECT_EQ(twin->labelImage, nullptr);

    // A new node has the defaults.
    LevelTrap fresh;
    EXPECT_EQ(fresh.points, 10);
    EXPECT_EQ(fresh.node_id, 6);
    EXPECT_EQ(fresh.nodeWidth, 33);
}

TEST_F(LevelTrapTest, BadRowsAndPointsFromAFileFallBack)
{
    struct Case {
        const char* children;
        int points, nodeWidth, nodeHeight;
        bool label;
        const char* logged;
    };
    // Rows 12 and -1 lie just outside the node range and give the same 33 by 19 size as the cases
    // that name no row, while the valid row 9 gives 33 by 34. A beaten_id just outside its range,
    // -1 or 15, leaves the node without a label. Points are pulled to the nearest limit instead:
    // 300 becomes 255 and -4 becomes 0.
    const Case cases[] = {
        {"<node_id>12</node_id>", 10, 33, 19, true, "node_id 12 outside 0-11"},
        {"<node_id>-1</node_id><beaten_id>-1</beaten_id>", 10, 33, 19, false, "beaten_id -1 outside 0-14"},
        {"<node_id>9</node_id><beaten_id>15</beaten_id>", 10, 33, 34, false, "beaten_id 15 outside 0-14"},
        {"<points>300</points>", 255, 33, 19, true, "points 300"},
        {"<points>-4</points>", 0, 33, 19, true, "points -4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        // The capture is created inside the loop, so each case has to log its own message and
        // cannot pass on one left by an earlier case.
        LogCapture log;
        auto* node = dynamic_cast<LevelTrap*>(AddTrapXml(LevelElement(c.children)));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->points, c.points);
        EXPECT_EQ(node->nodeWidth, c.nodeWidth);
        EXPECT_EQ(node->nodeHeight, c.nodeHeight);
        node->labelGroup = 0;
        node->DrawLabel();
        EXPECT_EQ(node->labelImage != nullptr, c.label);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Copy();
        // A stored row is kept for the file.
        if (std::string(c.children).find("_id>") != std::string::npos) {
            // Twelve characters cover the node_id tag, its value and at least the "<" that
            // follows, as in "<node_id>12<", so the number is matched whole. The size falls back,
            // yet the number from the file must be written out unchanged.
            EXPECT_NE(SaveText(*node).find(std::string(c.children).substr(0, 12)), std::string::npos);
        }
    }
}

TEST_F(LevelTrapTest, RemovingAListedTrapDropsOneEntry)
{
    // Id 5 is listed twice, so the test can tell removing one entry from removing every match.
    auto* node = dynamic_cast<LevelTrap*>(AddTrapXml(LevelElement(
        "<unlock_leveltrap_id>5</unlock_leveltrap_id><unlock_leveltrap_id>8</unlock_leveltrap_id>"
        "<unlock_leveltrap_id>5</unlock_leveltrap_id>")));
    ASSERT_NE(node, nullptr);
    // This trap is never added to the map; it only carries an id into ForgetTrap. From {5, 8, 5}
    // the first 5 goes and the order of the rest stays, giving {8, 5}. The unlisted id 99 then
    // changes nothing.
    LevelTrap dying;
    dying.id = 5;
    node->ForgetTrap(&dying);
    EXPECT_EQ(node->unlockTargets, (std::vector<int32_t>{8, 5}));
    dying.id = 99;
    node->ForgetTrap(&dying);
    EXPECT_EQ(node->unlockTargets, (std::vector<int32_t>{8, 5}));
}

TEST_F(LevelTrapTest, PanelClampsAndPicks)
{
    MapEditor model;
    SetCurrentEditor(&model);
    model.Open();
    // The raw pointer is taken before the move because the model owns the object from then on. It
    // stays usable for as long as the model keeps the object.
    const auto place = [&](int32_t kind) {
        auto placed = std::make_unique<MapTrap>(Trap::Create(kind));
        MapTrap* raw = placed.get();
        model.AddObject(std::move(placed));
        return raw;
    };
    // Two level nodes give one to edit and one to pick. Kind 34 is accepted as a link target, and
    // kind 27 is there to be refused as an unlock target.
    MapTrap* node = place(36);
    MapTrap* other = place(36);
    MapTrap* layer = place(34);
    MapTrap* door = place(27);
    auto* level = static_cast<LevelTrap*>(node->GetTrap());

    std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(*level);
    for (const char* key : {"LevelChooser", "points", "min_points", "node_id", "final_level", "hidden", "pick_unlock",
                            "pick_link", "kill_unlock", "edit_level", "pre_level_message", "post_level_message",
                            "beaten_id", "showBeaten"})
        EXPECT_NE(panel->Find(key), nullptr) << key;
    PanelType(*panel, "points", "150");
    PanelType(*panel, "node_id", "3");
    EXPECT_TRUE(ApplyTrapPanel(*level, panel.get()));
    // The panel's upper limit for points is 100, tighter than the 255 accepted from a file, so a
    // typed 150 ends at 100.
    EXPECT_EQ(level->points, 100);
    EXPECT_EQ(level->nodeWidth, 39) << "the dome's row";

    // Picking the same node twice must store its id twice, as the unlock list does not merge
    // duplicates.
    LevelTrap::OnUnlockPicked(node, other);
    LevelTrap::OnUnlockPicked(node, other);
    LevelTrap::OnLinkPicked(node, layer);
    EXPECT_EQ(level->unlockTargets, (std::vector<int32_t>{int32_t(other->GetTrap()->id), int32_t(other->GetTrap()->id)}));
    EXPECT_EQ(level->linkedBackgrounds, (std::vector<int32_t>{int32_t(layer->GetTrap()->id)}));
    // A pick of the wrong kind posts a message and leaves the lists alone. The level node that was
    // a valid unlock target is refused below as a link, and the unlock list still has its two
    // entries at the end.
    LevelTrap::OnUnlockPicked(node, door);
    ASSERT_FALSE(Controller().messages.Entries().empty());
    EXPECT_EQ(Controller().messages.Entries().back().text, "You did not select a target level trap.");
    LevelTrap::OnLinkPicked(node, other);
    EXPECT_EQ(Controller().messages.Entries().back().text, "You did not select a target background trap.");
    EXPECT_EQ(level->unlockTargets.size(), 2u);

    // The model is a local object, so picking is cancelled and the current-editor pointer cleared
    // before it goes away; otherwise that pointer would outlive it.
    CancelPicking();
    SetCurrentEditor(nullptr);
    model.Reset();
}

using FlimbMasterTrapTest = LevelTrapTest;

// The alias gives these tests a suite name of their own while they still run the level node's
// set-up.
TEST_F(FlimbMasterTrapTest, FileFormDefaultsAndLatitudeKeys)
{
    FlimbMasterTrap fresh;
    EXPECT_EQ(fresh.image_win_large, FlimbMasterTrap::kNoPicture);
    EXPECT_EQ(fresh.image_lose_small, FlimbMasterTrap::kNoPicture);
    EXPECT_TRUE(fresh.text_win_large.empty());
    EXPECT_TRUE(fresh.text_lose_small.empty());
    EXPECT_EQ(fresh.elevation, 700);

    const std::string children =
        "<flimbmaster_name>The Sage</flimbmaster_name><fm_hidden>1</fm_hidden><minpoints>300</minpoints>"
        "<minfragments>2</minfragments><longitude>-40</longitude><lattitude>12</lattitude><elevation>720</elevation>"
        "<planet_id>1</planet_id><image_filename>Graphics\\Traps\\FlimbMaster\\crest.png</image_filename>"
        "<hud_shield_image>Graphics\\Traps\\FlimbMaster\\crest.png</hud_shield_image>"
        "<text_win_small>Close.</text_win_small><text_win_large>Wide.</text_win_large>"
        "<welcome_message>Hello.</welcome_message>";
    auto* master = dynamic_cast<FlimbMasterTrap*>(AddTrapXml(MasterElement(children)));
    ASSERT_NE(master, nullptr) << "kind 37 is the FlimbMaster, not a stand-in";
    EXPECT_EQ(master->flimbmaster_name, "The Sage");
    EXPECT_TRUE(master->fm_hidden);
    EXPECT_EQ(master->minpoints, 300);
    EXPECT_EQ(master->planet_id, 1);
    EXPECT_EQ(master->IconWidth(), 32);
    const std::string saved = SaveText(*master);
    // The input spelt the key "lattitude" but the save must write "latitude", so the reload below
    // also proves that the saved spelling is read back.
    EXPECT_NE(saved.find("<latitude>12</latitude>"), std::string::npos);
    auto* again = dynamic_cast<FlimbMasterTrap*>(AddTrapXml(saved));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->latitude, 12);
    EXPECT_EQ(SaveText(*again), saved);

    // "lattitude" alone, "latitude" alone, both: the trap and the boss list read alike.
    struct Case {
        const char* keys;
        int latitude;
    };
    // With both keys present, 6 under "latitude" and 7 under "lattitude", the result must be 7.
    for (const Case& c : {Case{"<lattitude>5</lattitude>", 5}, Case{"<latitude>6</latitude>", 6},
                          Case{"<latitude>6</latitude><lattitude>7</lattitude>", 7}}) {
        auto* m = dynamic_cast<FlimbMasterTrap*>(AddTrapXml(MasterElement(c.keys)));
        ASSERT_NE(m, nullptr) << c.keys;
        EXPECT_EQ(m->latitude, c.latitude) << c.keys;
        const std::string text = MasterElement(c.keys);
        // The same text goes through the boss list's own reader, so a change to the key handling
        // in one reader but not the other fails here. The document must stay alive while its root
        // is in use.
        const XmlDocument doc = XmlParseBuffer(text.data(), text.size(), "master");
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(FlimbMasterLevelList::ReadLatitude(XmlRoot(doc.get()), Defaults()), c.latitude) << c.keys;
    }
}

TEST_F(FlimbMasterTrapTest, IconDrawsAtHalfSizeAndThePanelClamps)
{
    {
        ScopedGameFiles files;
        // Odd sides show how halves are rounded: 101 by 61 gives 50 by 30, with the half pixel
        // dropped.
        files.AddPng("Graphics\\Traps\\FlimbMaster\\wide-icon.png", 101, 61, std::vector<uint32_t>(101 * 61, 0xFF804020u));
        FlimbMasterTrap master;
        master.SetIcon("Graphics\\Traps\\FlimbMaster\\wide-icon.png");
        EXPECT_EQ(master.IconWidth(), 50);
        EXPECT_EQ(master.IconHeight(), 30);
        master.x = 200, master.y = 100;
        // The bounds must follow the halved icon size, not the picture's; one pixel of leeway is
        // allowed on each side length.
        const gfx::RECT box = master.GetBounds();
        EXPECT_NEAR(box.right - box.left, 50, 1);
        EXPECT_NEAR(box.bottom - box.top, 30, 1);
    }

    FlimbMasterTrap master;
    std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(master);
    for (const char* key : {"flimbmaster_name", "longitude", "latitude", "elevation", "minpoints", "minfragments",
                            "planet_id", "set_coordinates", "show_planet", "pick_image", "welcome_message",
                            "text_win_small", "text_lose_large", "image_win_large", "hud_shield_image"})
        EXPECT_NE(panel->Find(key), nullptr) << key;
    // Each number is typed beyond a limit and must end on it: latitude 95 becomes 89, longitude
    // -200 becomes -180, elevation 10 rises to 50 and minpoints 150000 becomes 99999.
    PanelType(*panel, "latitude", "95");
    PanelType(*panel, "longitude", "-200");
    PanelType(*panel, "elevation", "10");
    PanelType(*panel, "minpoints", "150000");
    PanelType(*panel, "flimbmaster_name", "The Sage");
    EXPECT_TRUE(ApplyTrapPanel(master, panel.get()));
    EXPECT_EQ(master.latitude, 89);
    EXPECT_EQ(master.longitude, -180);
    EXPECT_EQ(master.elevation, 50);
    EXPECT_EQ(master.minpoints, 99999);
    EXPECT_EQ(master.flimbmaster_name, "The Sage");
}

// The picture rows' buttons open the image chooser over the FlimbMaster folder and the
// chosen file becomes the picture; "Show Planet" hands the boxes' place to the editor's
// preview, and says so in the message log when there is no editor to show it.
TEST_F(FlimbMasterTrapTest, PictureButtonsPickAndShowPlanetHandsOnThePlace)
{
    // The hooks are reached by reference and outlast this test, while the handlers set below
    // capture its local vectors. The earlier handlers are therefore kept and put back at the end.
    GameHooks& hooks = CurrentGameHooks();
    const auto savedChooser = hooks.openFileChooser;
    const auto savedPreview = hooks.togglePlanetReference;
    std::vector<std::pair<std::string, std::string>> opened; // title, folder
    hooks.openFileChooser = [&](ChooserKind kind, const std::string& title, const std::string& folder,
                                FileChosenHandler handler) {
        EXPECT_EQ(kind, ChooserKind::Image);
        opened.emplace_back(title, folder);
        handler(ChosenFile{"Graphics\\Traps\\FlimbMaster\\picked-" + std::to_string(opened.size()) + ".png"});
    };
    std::vector<PlanetPlace> shown;
    hooks.togglePlanetReference = [&](const PlanetPlace& place) {
        shown.push_back(place);
        return true;
    };

    FlimbMasterTrap master;
    std::unique_ptr<LayoutPanel> panel = BuildTrapPanel(master);
    // The button's handler is called directly with its parent and itself, so no mouse position or
    // layout is involved. The assertions return from this lambda only, not from the test.
    const auto click = [&panel](const std::string& key) {
        auto* button = dynamic_cast<Button*>(panel->Find(key));
        ASSERT_NE(button, nullptr) << key;
        ASSERT_TRUE(button->onClick) << key;
        button->onClick(button->parent, button);
    };
    const struct {
        const char* key;
        // A reference to the trap's own member, so reading it after the click shows the new value
        // and not the one held when the table was built.
        const std::string& field;
        const char* title;
    } rows[] = {{"image_win_large", master.image_win_large, "Click to set huge win image"},
                {"image_win_small", master.image_win_small, "Click to set barely win image"},
                {"image_lose_small", master.image_lose_small, "Click to set barely loss image"},
                {"image_lose_large", master.image_lose_large, "Click to set huge loss image"},
                {"hud_shield_image", master.hud_shield_image, "Click to set shield image"}};
    // Because the names are numbered, a button wired to the wrong field is caught: the third row
    // must put picked-3.png into image_lose_small, not a path left from an earlier click.
    for (const auto& row : rows) {
        click(std::string(row.key) + "_pick");
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), std::make_pair(std::string(row.title), std::string(FlimbMasterTrap::kFolder)));
        EXPECT_EQ(row.field, "Graphics\\Traps\\FlimbMaster\\picked-" + std::to_string(opened.size()) + ".png")
            << row.key;
    }

    // The panel is not applied before the click, so the place handed to the preview has to come
    // from the boxes and not from the trap's stored fields.
    PanelType(*panel, "longitude", "-120");
    PanelType(*panel, "latitude", "45");
    PanelType(*panel, "elevation", "900");
    PanelChoose(*panel, "planet_id", 1);
    click("show_planet");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].planet, 1);
    EXPECT_EQ(shown[0].longitude, -120);
    EXPECT_EQ(shown[0].latitude, 45);
    EXPECT_EQ(shown[0].elevation, 900);

    // With the hook cleared, the same button must take its other path and post the message.
    hooks.togglePlanetReference = nullptr;
    click("show_planet");
    ASSERT_FALSE(Controller().messages.Entries().empty());
    EXPECT_EQ(Controller().messages.Entries().back().text, "The planet preview needs the level editor.");
    hooks.openFileChooser = savedChooser;
    hooks.togglePlanetReference = savedPreview;
}

} // namespace
