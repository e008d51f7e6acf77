// The level editor's panels of the campaign-map traps: the level node (its level, experience,
// picture rows, messages and the unlock and background links picked in the map) and the
// FlimbMaster (its name, place on the globe, needs, icon and end-of-match texts and pictures).
#include "app/FileManager.h"
#include "trap_panels/TrapPanels.h"
#include "app/LanguageTexts.h"
#include "world/SimulationState.h"
#include "world/GameHooks.h"
#include "gui/EditBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/LayoutPanel.h"
#include "gui/MessageBox.h"
#include "gui/TextButtons.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapObject.h"
#include "levelmodel/MapTrap.h"
#include "media/Draw2D.h"
#include "trap_panels/PanelEditing.h"
#include "traps/TrapKindHelpers.h"
#include "traps_flow/FlimbMasterTrap.h"
#include "traps_flow/LevelTrap.h"
#include "world/ViewServices.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Builds and applies the editor panels of LevelTrap and FlimbMasterTrap, and handles a level
// node's links to other traps. Build fills the controls from the trap and Apply reads them back by
// key, so both must agree on the keys. Buttons work outside that round: they look up the edited
// trap or their own panel at the time of the click. To make a link, the panel is closed, a trap is
// picked in the map, its id is stored in the node, and DrawEditorLinks draws a line to it.
constexpr int32_t kBackgroundTrapKind = 34;
constexpr uint32_t kUnlockLineColour = 0xFF0000FFu;
constexpr uint32_t kBackgroundLineColour = 0xFF00FF00u;

// Gives null for a null object, for one that is not a MapTrap and for one whose kind is not
// kMapTrap, so callers need just one test.
Trap* PlacedTrapOf(MapObject* object)
{
    auto* placed = dynamic_cast<MapTrap*>(object);
    return placed && object->GetKind() == kMapTrap ? placed->GetTrap() : nullptr;
}

// Without a file manager the list is empty, and the level chooser is then built with no entries
// and no selection.
std::vector<std::string> LevelNames()
{
    std::vector<std::string> names;
    if (fileManager)
        fileManager->ListFiles("Level\\*.flevel", names, 3);
    return names;
}

// A text box of one or many lines under a caption (a new row when the caption is empty).
EditBox* AddNodeTextBox(LayoutPanel& panel, const std::string& caption, const std::string& key, const std::string& text,
                    const std::string& tip, bool multiline)
{
    FlimbsLayoutEngine& engine = panel.Engine();
    // The caption also carries the key; with no caption a plain new row is begun instead, so the
    // box does not continue the previous row.
    if (!caption.empty())
        engine.AddCaption(caption, key);
    else
        engine.NewRow();
    EditBox* box = engine.AddEditBox(key, text, multiline);
    // A multiline box gets three times the height it was created with: 20 becomes 60. This has to
    // happen before Layout below, so that the rows are arranged with the new height.
    if (box && multiline) {
        float w = 0.0f, h = 0.0f;
        box->GetSize(&w, &h);
        box->SetSize(w, h * 3.0f);
    }
    if (box && !tip.empty())
        engine.SetTip(box, tip);
    engine.Layout();
    return box;
}

// Accepted is asked before Find is dereferenced. When it says no, the field is untouched and the
// result is false. Empty text is not singled out, so an accepted empty box clears the field.
bool ReadPanelText(const LayoutPanel& panel, const std::string& key, std::string& field)
{
    if (!panel.Accepted(key))
        return false;
    field = panel.Find(key)->GetText();
    return true;
}

// Reads a whole number and keeps it within [low, high].
void ReadClamped(const LayoutPanel& panel, const std::string& key, int32_t& field, int32_t low, int32_t high)
{
    // The clamp runs after a successful read, so a value that was not read is not forced into the
    // range. Callers must pass low no greater than high, as std::clamp requires.
    if (panel.ReadInt(key, field))
        field = std::clamp(field, low, high);
}

// Links are kept as ids, so the target is looked up for each drawing; when no trap has the id, no
// line is drawn.
void DrawLinkLine(const Trap& from, uint32_t targetId, uint32_t colour)
{
    const Trap* target = FindEditorTrap(targetId);
    if (!target)
        return;
    // Copies are needed because WorldToScreen changes its arguments in place, and the traps' own
    // positions must not move.
    float fromX = from.x, fromY = from.y, toX = target->x, toY = target->y;
    WorldToScreen(fromX, fromY);
    WorldToScreen(toX, toY);
    Draw2D::DrawLine(fromX, fromY, toX, toY, colour);
}

// The place on the globe the FlimbMaster panel's boxes hold (0 for a box that is missing).
PlanetPlace PanelPlace(const LayoutPanel& panel)
{
    // Text that does not start with a number counts as 0, and "12abc" as 12. The place is not
    // clamped here; the ranges are enforced in Apply.
    const auto number = [&panel](const char* key) {
        Primitive* box = panel.Find(key);
        return box ? std::atoi(box->GetText().c_str()) : 0;
    };
    // A missing planet choice counts as planet 0, the first entry of the choice.
    Primitive* planet = panel.Find("planet_id");
    return PlanetPlace{planet ? planet->GetIntValue() : 0, number("longitude"), number("latitude"),
                       number("elevation")};
}

// The FlimbMaster's picture field of a panel key; null for another key.
std::string* PictureField(FlimbMasterTrap& master, const std::string& key)
{
    // The pointers lead into the master itself, so writing through the result changes the trap at
    // once. The keys are those of the picture rows in Build, and a new picture needs an entry
    // here, in Build and in Apply.
    for (const auto& [name, field] : {std::pair<const char*, std::string*>{"image_win_large", &master.image_win_large},
                                      {"image_win_small", &master.image_win_small},
                                      {"image_lose_small", &master.image_lose_small},
                                      {"image_lose_large", &master.image_lose_large},
                                      {"hud_shield_image", &master.hud_shield_image}})
        if (key == name)
            return field;
    return nullptr;
}

// A picture row's button: the editor's image chooser over the FlimbMaster folder; the chosen
// file becomes the edited master's picture and its box's text.
void PickMasterPicture(const std::string& key, const std::string& title)
{
    // The key is captured by value because the callback may run after this function has returned.
    // The master is not captured but looked up when the file is chosen, so the choice goes to the
    // trap being edited at that moment.
    OpenEditorFileChooser(ChooserKind::Image, title, FlimbMasterTrap::kFolder, [key](const ChosenFile& chosen) {
        auto* master = dynamic_cast<FlimbMasterTrap*>(Trap::EditedTrap());
        std::string* field = master ? PictureField(*master, key) : nullptr;
        // A null field also covers the case of no master, which makes the use of *master below
        // valid. An empty file name leaves the old picture in place.
        if (!field || chosen.filename.empty())
            return;
        *field = chosen.filename;
        // The field is already set, but Apply copies the box's text into the same field, so an
        // open panel has to show the new name or the old one could be written back.
        if (LayoutPanel* open = OpenPanelOfTrap(*master))
            if (Primitive* box = open->Find(key)) {
                box->SetText(chosen.filename);
                box->pressed = 1;
            }
    });
}

} // namespace

// ---- Level node -------------------------------------------------------------------------

bool LevelTrap::DrawEditorLinks(MapObject* filter, bool draw)
{
    // The base class draws its own links first and its result is what the caller gets; the lines
    // added below do not change it. With draw false nothing is added here.
    const bool linked = Trap::DrawEditorLinks(filter, draw);
    if (draw) {
        // Ids are stored signed and looked up unsigned; the casts there and back give the same
        // 32-bit value.
        for (int32_t target : unlockTargets)
            DrawLinkLine(*this, uint32_t(target), kUnlockLineColour);
        for (int32_t layer : linkedBackgrounds)
            DrawLinkLine(*this, uint32_t(layer), kBackgroundLineColour);
    }
    return linked;
}

// Called with the node the pick began from and the object clicked in the map. Anything but a level
// trap as target brings a message and leaves the list alone.
void LevelTrap::OnUnlockPicked(MapObject* source, MapObject* clicked)
{
    auto* node = dynamic_cast<LevelTrap*>(PlacedTrapOf(source));
    const Trap* target = PlacedTrapOf(clicked);
    if (!node || !target || target->kind != kKind) {
        Simulation().messages.Add(TranslateText("You did not select a target level trap."), -2);
        return;
    }
    // Each good pick adds one id, so a node can unlock several levels; the Reset button empties
    // the list.
    node->unlockTargets.push_back(int32_t(target->id));
}

// The counterpart of OnUnlockPicked for backgrounds: the source must still be a level node, but
// the target is recognised by its kind number and its id goes into a separate list, which is drawn
// in another colour.
void LevelTrap::OnLinkPicked(MapObject* source, MapObject* clicked)
{
    auto* node = dynamic_cast<LevelTrap*>(PlacedTrapOf(source));
    const Trap* target = PlacedTrapOf(clicked);
    if (!node || !target || target->kind != kBackgroundTrapKind) {
        Simulation().messages.Add(TranslateText("You did not select a target background trap."), -2);
        return;
    }
    node->linkedBackgrounds.push_back(int32_t(target->id));
}

// ---- FlimbMaster ------------------------------------------------------------------------

template <>
struct KindPanel<FlimbMasterTrap> {
    static std::unique_ptr<LayoutPanel> Build(FlimbMasterTrap& trap);
    static bool Apply(FlimbMasterTrap& trap, LayoutPanel* panel);
};

template <>
struct KindPanel<LevelTrap> {
    static std::unique_ptr<LayoutPanel> Build(LevelTrap& trap);
    static bool Apply(LevelTrap& trap, LayoutPanel* panel);
};

namespace {

// Both specializations are declared above this point, because C++ wants an explicit specialization
// declared before the first use that would instantiate the template.
[[maybe_unused]] const bool kFlimbMasterTrapPanelFiled = FileKindPanel<FlimbMasterTrap>();
[[maybe_unused]] const bool kLevelTrapPanelFiled = FileKindPanel<LevelTrap>();

} // namespace

// Goes from the common controls to the master's place and needs, then the buttons, messages and
// pictures. The button callbacks do not capture trap; they find it or the panel again when
// clicked.
std::unique_ptr<LayoutPanel> KindPanel<FlimbMasterTrap>::Build(FlimbMasterTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    AddNodeTextBox(*panel, TranslateText("Name"), "flimbmaster_name", trap.flimbmaster_name,
               TranslateText("Name of the FlimbMaster"), false);
    panel->AddTextField(TranslateText("Longitude"), "longitude", "%d", trap.longitude, std::string());
    panel->AddTextField(TranslateText("Latitude"), "latitude", "%d", trap.latitude, std::string());
    panel->AddTextField(TranslateText("Elevation"), "elevation", "%d", trap.elevation, std::string());
    panel->AddTextField(TranslateText("Min points"), "minpoints", "%d", trap.minpoints,
                        TranslateText("Min points needed to play levels"));
    panel->AddTextField(TranslateText("Min frags"), "minfragments", "%d", trap.minfragments,
                        TranslateText("Min fragments needed to play levels"));
    // Planet is 0 and moon is 1. The clamp affects what is shown: a stored 5 appears as moon,
    // while the trap keeps 5 until it is applied.
    panel->AddChoice(TranslateText("Planet"), "planet_id", {TranslateText("Planet"), TranslateText("moon")},
                     std::clamp(trap.planet_id, 0, 1));
    panel->AddButton(TranslateText("Set Coordinates"), "set_coordinates", [](Primitive* parent, Button*) {
        LayoutPanel* owner = LayoutPanel::Of(parent);
        if (!owner)
            return;
        // The picker starts from the numbers in the boxes, so edits not yet applied count. The
        // picked place goes back into the boxes, and the trap gets it through Apply, with its
        // limits.
        OpenCoordinatePicker(PanelPlace(*owner), [owner](const PlanetPlace& picked) {
            if (Primitive* planet = owner->Find("planet_id"))
                planet->SetIntValue(picked.planet);
            for (const auto& [key, value] : {std::pair{"longitude", picked.longitude},
                                             std::pair{"latitude", picked.latitude},
                                             std::pair{"elevation", picked.elevation}})
                if (Primitive* box = owner->Find(key))
                    box->SetText(std::to_string(value));
        });
    });
    // Shows the globe with a marker at the boxes' place over the editor's view; again, hides it.
    panel->AddButton(TranslateText("Show Planet"), "show_planet", [](Primitive* parent, Button*) {
        LayoutPanel* owner = LayoutPanel::Of(parent);
        // A false result means the preview could not be toggled, and the user is told why. Without
        // an owner panel nothing happens and no message appears.
        if (owner && !TogglePlanetReference(PanelPlace(*owner)))
            Simulation().messages.Add(TranslateText("The planet preview needs the level editor."), -2);
    });
    panel->AddButton(TranslateText("Set Icon"), "pick_image", [](Primitive*, Button*) {
        OpenEditorFileChooser(ChooserKind::Image, TranslateText("Set FM worldmap icon"), FlimbMasterTrap::kFolder,
                              [](const ChosenFile& chosen) {
                                  // The icon has no box in this panel, so it goes straight to the
                                  // trap through SetIcon and does not wait for Apply.
                                  if (auto* master = dynamic_cast<FlimbMasterTrap*>(Trap::EditedTrap()))
                                      master->SetIcon(chosen.filename);
                              });
    });
    AddNodeTextBox(*panel, TranslateText("Welcome"), "welcome_message", trap.welcome_message,
               TranslateText("Welcome message to display before a level is clicked"), true);
    // The rows refer to the trap's strings without copying them, which is fine for a table that is
    // used up within this call.
    const struct {
        const char* caption;
        const char* key;
        const std::string& text;
        const char* tip;
    } texts[] = {
        {"Win Msg (Barely)", "text_win_small", trap.text_win_small, "Text to display when player barely wins"},
        {"Win Msg (Huge)", "text_win_large", trap.text_win_large, "Text to display when player wins by a lot"},
        {"Lose Msg (Barely)", "text_lose_small", trap.text_lose_small, "Text to display when player barely loses"},
        {"Lose Msg (Huge)", "text_lose_large", trap.text_lose_large, "Text to display when player loses by a lot"},
    };
    for (const auto& t : texts)
        AddNodeTextBox(*panel, TranslateText(t.caption), t.key, t.text, TranslateText(t.tip), false);
    panel->AddLabel(TranslateText("End of Match Graphics"));
    // Here an empty caption means a new row without a label; just the shield picture has a caption
    // of its own.
    const struct {
        const char* caption;
        const char* key;
        const std::string& text;
        const char* tip;
    } pictures[] = {{"", "image_win_large", trap.image_win_large, "Click to set huge win image"},
                    {"", "image_win_small", trap.image_win_small, "Click to set barely win image"},
                    {"", "image_lose_small", trap.image_lose_small, "Click to set barely loss image"},
                    {"", "image_lose_large", trap.image_lose_large, "Click to set huge loss image"},
                    {"Shield Image(s)", "hud_shield_image", trap.hud_shield_image, "Click to set shield image"}};
    // Each picture: its file name in a box, and a button that picks it from the folder's images.
    for (const auto& p : pictures) {
        const std::string tip = TranslateText(p.tip);
        // *p.caption looks at the first character, so "" goes on as an empty string without being
        // sent through TranslateText.
        AddNodeTextBox(*panel, *p.caption ? TranslateText(p.caption) : std::string(), p.key, p.text, tip, false);
        // The button's callback outlives this loop, so it captures string copies of key and tip.
        // The button gets a key of its own, such as "image_win_large_pick", and the box keeps the
        // plain one that Apply reads.
        const std::string key = p.key;
        if (TextButton* pick = panel->AddButton(TranslateText("Set Image"), key + "_pick",
                                                [key, tip](Primitive*, Button*) { PickMasterPicture(key, tip); }))
            panel->Engine().SetTip(pick, tip);
    }
    return panel;
}

// The common part comes first, and if it fails none of the master's own fields change. After that
// each key stands alone: one that is not accepted leaves its field as it was and does not stop the
// others.
bool KindPanel<FlimbMasterTrap>::Apply(FlimbMasterTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    ReadPanelText(*panel, "flimbmaster_name", trap.flimbmaster_name);
    uint8_t flag = trap.fm_hidden ? 1 : 0;
    if (panel->ReadChecked("fm_hidden", flag))
        trap.fm_hidden = flag != 0;
    flag = trap.show_planet ? 1 : 0;
    if (panel->ReadChecked("show_planet", flag))
        trap.show_planet = flag != 0;
    // Values beyond a limit stop at it and do not wrap: longitude 200 becomes 180, not -160, and
    // latitude 90 becomes 89.
    ReadClamped(*panel, "minpoints", trap.minpoints, 0, 99999);
    ReadClamped(*panel, "minfragments", trap.minfragments, 0, 99999);
    ReadClamped(*panel, "longitude", trap.longitude, -180, 180);
    ReadClamped(*panel, "latitude", trap.latitude, -89, 89);
    ReadClamped(*panel, "elevation", trap.elevation, 50, 1500);
    ReadClamped(*panel, "planet_id", trap.planet_id, 0, 1);
    // Pairs each text or picture key with its field. A row added in Build is not saved until it
    // has an entry here.
    for (const auto& [key, field] : {std::pair<const char*, std::string*>{"text_win_small", &trap.text_win_small},
                                     {"text_win_large", &trap.text_win_large},
                                     {"text_lose_small", &trap.text_lose_small},
                                     {"text_lose_large", &trap.text_lose_large},
                                     {"welcome_message", &trap.welcome_message},
                                     {"hud_shield_image", &trap.hud_shield_image},
                                     {"image_win_large", &trap.image_win_large},
                                     {"image_win_small", &trap.image_win_small},
                                     {"image_lose_small", &trap.image_lose_small},
                                     {"image_lose_large", &trap.image_lose_large}})
        ReadPanelText(*panel, key, *field);
    return true;
}

std::unique_ptr<LayoutPanel> KindPanel<LevelTrap>::Build(LevelTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    const std::vector<std::string> levels = LevelNames();
    // Turns the stored file name into a row of the chooser. A level that is not among the listed
    // files gives -1, not the first row, so the panel does not suggest a level the node does not
    // have.
    const auto listed = std::find(levels.begin(), levels.end(), trap.level_filename);
    panel->AddChoice(std::string(), "LevelChooser", levels,
                     listed == levels.end() ? -1 : int(listed - levels.begin()));
    panel->AddTextField(TranslateText("Exp."), "points", "%d", trap.points, TranslateText("Points for completing level"));
    panel->AddTextField(TranslateText("Min."), "min_points", "%d", trap.min_points,
                        TranslateText("Minimum exp needed to play level"));
    panel->AddTextField(TranslateText("Node"), "node_id", "%d", trap.node_id, std::string());
    panel->AddCheckBox(TranslateText("Final"), "final_level", trap.final_level,
                       TranslateText("The FM is beaten when this level is completed"));
    panel->AddCheckBox(TranslateText("Hidden"), "hidden", trap.hidden, std::string());
    // The panel is closed first, then the pick begins; the map click that follows ends in
    // OnUnlockPicked, which receives this node as its source.
    panel->AddButton(TranslateText("Set Unlock"), "pick_unlock", [](Primitive*, Button*) {
        CloseObjectPanel(true);
        BeginTargetPick(&LevelTrap::OnUnlockPicked);
    });
    panel->AddButton(TranslateText("Link"), "pick_link", [](Primitive*, Button*) {
        CloseObjectPanel(true);
        BeginTargetPick(&LevelTrap::OnLinkPicked);
    });
    // Clears both link lists on the trap at once, without waiting for Apply.
    panel->AddButton(TranslateText("Reset"), "kill_unlock", [](Primitive*, Button*) {
        if (auto* node = dynamic_cast<LevelTrap*>(Trap::EditedTrap())) {
            node->unlockTargets.clear();
            node->linkedBackgrounds.clear();
        }
    });
    panel->AddButton(TranslateText("Edit"), "edit_level", [](Primitive*, Button*) {
        auto* node = dynamic_cast<LevelTrap*>(Trap::EditedTrap());
        if (!node)
            return;
        // Works on a copy, so the node keeps its full file name. The text is cut at the last
        // ".flevel": "First.flevel" opens as "First", and a name without it is used whole.
        std::string level = node->level_filename;
        if (const size_t cut = level.rfind(".flevel"); cut != std::string::npos)
            level.erase(cut);
        if (!OpenLevelInEditor(level))
            ShowMessageBox(TranslateText("Error"), TranslateText("Error loading level"));
    });
    AddNodeTextBox(*panel, std::string(), "pre_level_message", trap.pre_level_message,
               TranslateText("Message to display from FM before level have been solved"), true);
    AddNodeTextBox(*panel, TranslateText("Post"), "post_level_message", trap.post_level_message,
               TranslateText("Message to display from FM after level have been solved"), true);
    // This id picks the solved graphic, and Apply watches it for changes.
    panel->AddTextField(TranslateText("Solved"), "beaten_id", "%d", trap.beaten_id, std::string());
    panel->AddCheckBox(std::string(), "showBeaten", trap.showBeaten, TranslateText("Show the solved graphic"));
    return panel;
}

bool KindPanel<LevelTrap>::Apply(LevelTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // points is a single byte, so the number is read into a wider variable and clamped to 0 to 100
    // before it is narrowed. Stored directly, 300 would turn into 44.
    int32_t exp = trap.points;
    ReadClamped(*panel, "points", exp, 0, 100);
    trap.points = uint8_t(exp);
    ReadPanelText(*panel, "LevelChooser", trap.level_filename);
    // ReadChecked fills a byte and the trap's fields are set from a comparison, so each box goes
    // through flag, which is loaded again before each read.
    uint8_t flag = trap.final_level ? 1 : 0;
    if (panel->ReadChecked("final_level", flag))
        trap.final_level = flag != 0;
    ReadPanelText(*panel, "pre_level_message", trap.pre_level_message);
    ReadPanelText(*panel, "post_level_message", trap.post_level_message);
    // Remembered before the reads, so that the images are touched when an id really changes and
    // not on each apply.
    const int32_t oldBeaten = trap.beaten_id, oldNode = trap.node_id;
    panel->ReadInt("beaten_id", trap.beaten_id);
    // Drops the label image held for the old id.
    if (trap.beaten_id != oldBeaten)
        ReleaseSheet(trap.labelImage);
    panel->ReadInt("node_id", trap.node_id);
    // Has to run after node_id holds its new value, since the node's picture is set anew here.
    if (trap.node_id != oldNode)
        trap.SetNodeImage();
    flag = trap.showBeaten ? 1 : 0;
    if (panel->ReadChecked("showBeaten", flag))
        trap.showBeaten = flag != 0;
    panel->ReadInt("min_points", trap.min_points);
    flag = trap.hidden ? 1 : 0;
    if (panel->ReadChecked("hidden", flag))
        trap.hidden = flag != 0;
    return true;
}
