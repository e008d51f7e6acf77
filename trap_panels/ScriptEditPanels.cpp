// The level editor's property panels of the scripting traps (update, modify-frame, sound,
// chat, unlock, land-watch and camera-watch) and their buttons; applying a panel takes what
// the designer changed, within each control's range.
#include "app/FileManager.h"
#include "trap_panels/TrapPanels.h"
#include "app/LanguageTexts.h"
#include "world/SimulationState.h"
#include "world/GameHooks.h"
#include "gui/EditBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/LayoutPanel.h"
#include "gui/ScreenImage.h"
#include "gui/WindowList.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapObject.h"
#include "levelmodel/MapTrap.h"
#include "media/Draw2D.h"
#include "media/SoundManager.h"
#include "trap_panels/PanelEditing.h"
#include "traps_flow/ChatTrap.h"
#include "traps_flow/ModifyFrameTrap.h"
#include "traps_flow/SoundTrap.h"
#include "traps_flow/UnlockTrap.h"
#include "traps_flow/UpdateTrap.h"
#include "traps_flow/WatchTraps.h"
#include "world/TrapKinds.h"
#include "world/ViewServices.h"

#include <algorithm>

namespace {

// The one kind of trap that OnTargetsSelected accepts as a target of a modify-frame trap.
constexpr int32_t kScriptBackgroundKind = 34;
constexpr const char* kNoImage = "Graphics\\Traps\\Icons\\red_x.png";

// The trap of a placed object; null for anything else.
Trap* PlacedTrap(MapObject* object)
{
    auto* placed = dynamic_cast<MapTrap*>(object);
    // The kind is tested besides the class, so a MapTrap that reports another kind also gives
    // null. A null object fails the cast and ends up the same way.
    return placed && object->GetKind() == kMapTrap ? placed->GetTrap() : nullptr;
}

// The modify-frame trap whose panel was built last: its picking window outlives the panel.
PanelTrapRef& ModifyFramePanelRef()
{
    static PanelTrapRef ref;
    return ref;
}

// A one-line or many-line text box under a caption, `width` by `height` units (height 0:
// one line).
EditBox* AddTextBox(LayoutPanel& panel, const std::string& caption, const std::string& key, const std::string& text,
                    const std::string& tip, float width, float height)
{
    FlimbsLayoutEngine& engine = panel.Engine();
    // A box without a caption starts a row of its own instead, as the message box of the chat
    // panel does.
    if (!caption.empty())
        engine.AddCaption(caption, key);
    else
        engine.NewRow();
    EditBox* box = engine.AddEditBox(key, text, height > 0.0f);
    if (!box)
        return nullptr;
    // The box's own height is read first because SetSize needs both numbers: a width of 200 with
    // height 0 gives a box 200 wide that keeps the height it was created with.
    float ownWidth = 0.0f, ownHeight = 0.0f;
    box->GetSize(&ownWidth, &ownHeight);
    box->SetSize(width, height > 0.0f ? height : ownHeight);
    if (!tip.empty())
        engine.SetTip(box, tip);
    // Laid out again only after the resize, so that the final size of the box is the one that
    // counts.
    engine.Layout();
    return box;
}

// The text of a changed control; false (the field left alone) otherwise.
bool ReadText(const LayoutPanel& panel, const std::string& key, std::string& field)
{
    // Has to come before Find, whose result is used at once: an accepted key is what tells that
    // there is a control to read.
    if (!panel.Accepted(key))
        return false;
    field = panel.Find(key)->GetText();
    return true;
}

// The names the file manager lists for the pattern, in its order.
std::vector<std::string> ListedNames(const char* pattern)
{
    std::vector<std::string> names;
    // Without a file manager the result is an empty list, and the choice built from it has no
    // entries.
    if (fileManager)
        fileManager->ListFiles(pattern, names, 3);
    return names;
}

int IndexOf(const std::vector<std::string>& names, const std::string& name)
{
    // The position doubles as the row of a choice filled from the same names: "c" among "a", "b",
    // "c" gives 2, and a name not listed gives -1.
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// An arrow from one trap to another on the screen.
void DrawScreenArrow(const Trap& from, const Trap& to, uint32_t colour)
{
    // WorldToScreen changes its arguments, so both positions are copied and the traps keep their
    // world coordinates.
    float fromX = from.x, fromY = from.y, toX = to.x, toY = to.y;
    WorldToScreen(fromX, fromY);
    WorldToScreen(toX, toY);
    Draw2D::DrawArrow(fromX, fromY, toX, toY, colour);
}

// Closes the open panel, applying it first, before a picking mode or window takes over.
void CloseEditedPanel()
{
    CloseObjectPanel(true);
}

} // namespace

// ---- Update trap ------------------------------------------------------------------------

void UpdateTrap::OnTargetPicked(MapObject* source, MapObject* clicked)
{
    auto* updater = dynamic_cast<UpdateTrap*>(PlacedTrap(source));
    const Trap* target = PlacedTrap(clicked);
    // Either object may be null or something other than a trap; both cases end in the notice and
    // the former target stays.
    if (!updater || !target) {
        EditorNotice(TranslateText("You did not select a target trap."), -2);
        return;
    }
    // The target is kept as an id and not as a pointer, so once it is removed from the model
    // DrawEditorLinks simply finds nothing under it.
    updater->target_trap_id = target->id;
}

bool UpdateTrap::DrawEditorLinks(MapObject* filter, bool draw)
{
    const bool linked = Trap::DrawEditorLinks(filter, draw);
    const Trap* target = FindEditorTrap(target_trap_id);
    // There is a single target, so one test covers everything: a filter must hold exactly that
    // trap, and a filter without a trap gives null, which never equals the target found. Without a
    // filter an existing target is enough for true.
    if (!target || (filter && PlacedTrap(filter) != target))
        return linked;
    if (draw)
        DrawScreenArrow(*this, *target, 0xFF00FF00u);
    return true;
}

// ---- Modify-frame trap ------------------------------------------------------------------

bool ModifyFrameTrap::DrawEditorLinks(MapObject* filter, bool draw)
{
    const bool linked = Trap::DrawEditorLinks(filter, draw);
    const Trap* only = filter ? PlacedTrap(filter) : nullptr;
    // A filter object without a trap cannot be among the targets, so only the base answer counts.
    if (filter && !only)
        return linked;
    for (const uint32_t targetId : targets) {
        const Trap* target = FindEditorTrap(targetId);
        if (!target || (only && target != only))
            continue;
        if (draw)
            DrawScreenArrow(*this, *target, 0xFF0000FFu);
        // Only a filtered call stops at a match and returns true. Without a filter all targets get
        // their arrows and the base answer is returned, unlike in the update trap.
        if (only)
            return true;
    }
    return linked;
}

void ModifyFrameTrap::OnTargetsSelected(const std::vector<MapObject*>& selection)
{
    // The panel is closed before the selection window opens, so the trap comes from the kept
    // reference and not from an open panel. If it has left the model meanwhile, the selection is
    // dropped.
    auto* trap = dynamic_cast<ModifyFrameTrap*>(ModifyFramePanelRef().Get());
    if (!trap)
        return;
    // The picks are added to the targets already there, and traps of other kinds are passed over.
    // Starting afresh takes the Clear Background Trap(s) button.
    for (MapObject* object : selection)
        if (const Trap* selected = PlacedTrap(object); selected && selected->kind == kScriptBackgroundKind)
            trap->targets.push_back(selected->id);
    // Recorded after the loop, so that the whole selection is one undo step.
    RecordEdit(ObjectOfTrap(*trap));
}

void ModifyFrameTrap::OnImageChosen(const std::string& fileName)
{
    // The image goes to every selected modify-frame trap, although the chooser was opened for one.
    // The picture is refreshed only for a trap whose panel is open, since the others have none to
    // show.
    for (MapObject* object : GetSelectedObjects()) {
        auto* trap = dynamic_cast<ModifyFrameTrap*>(PlacedTrap(object));
        if (!trap)
            continue;
        trap->image = fileName;
        if (LayoutPanel* panel = OpenPanelOfTrap(*trap))
            if (auto* view = dynamic_cast<ScreenImage*>(panel->Find("image")))
                view->SetImage(fileName);
    }
}

// ---- Sound and chat traps ---------------------------------------------------------------

// ---- Unlock trap ------------------------------------------------------------------------

// ---- Land-watch and camera-watch traps --------------------------------------------------

void SoundTrap::OnSoundChosen(const std::string& fileName)
{
    auto* trap = dynamic_cast<SoundTrap*>(EditedTrap());
    if (!trap)
        return;
    trap->sound_file = fileName;
    // A file for which the sound manager reports a music duration above 0 counts as background
    // music: 93.5 sets the flag, 0 clears it. This replaces whatever the designer had ticked.
    trap->set_background = soundManager.GetMusicDuration(fileName) > 0.0;
    // The check box is brought in line with the flag, so that the open panel does not go on
    // showing the former state.
    if (LayoutPanel* panel = OpenPanelOfTrap(*trap))
        panel->SetChecked("set_background", trap->set_background);
}

// The specialisations from here on are declared before the FileKindPanel calls, as each must be
// declared before a use that would instantiate the general template for its trap.
template <>
struct KindPanel<ChatTrap> {
    static std::unique_ptr<LayoutPanel> Build(ChatTrap& trap);
    static bool Apply(ChatTrap& trap, LayoutPanel* panel);
};

template <>
struct KindPanel<ModifyFrameTrap> {
    static std::unique_ptr<LayoutPanel> Build(ModifyFrameTrap& trap);
    static bool Apply(ModifyFrameTrap& trap, LayoutPanel* panel);
};

template <>
struct KindPanel<SoundTrap> {
    static std::unique_ptr<LayoutPanel> Build(SoundTrap& trap);
    static bool Apply(SoundTrap& trap, LayoutPanel* panel);
};

template <>
struct KindPanel<UnlockTrap> {
    static std::unique_ptr<LayoutPanel> Build(UnlockTrap& trap);
    static bool Apply(UnlockTrap& trap, LayoutPanel* panel);
};

template <>
struct KindPanel<UpdateTrap> {
    static std::unique_ptr<LayoutPanel> Build(UpdateTrap& trap);
    static bool Apply(UpdateTrap& trap, LayoutPanel* panel);
};

template <>
struct KindPanel<CameraWatchTrap> {
    static std::unique_ptr<LayoutPanel> Build(CameraWatchTrap& trap);
    static bool Apply(CameraWatchTrap& trap, LayoutPanel* panel);
};

template <>
struct KindPanel<LandWatchTrap> {
    static std::unique_ptr<LayoutPanel> Build(LandWatchTrap& trap);
    static bool Apply(LandWatchTrap& trap, LayoutPanel* panel);
};

namespace {

// These constants exist for the calls in their initialisers, one for each trap class with a panel
// here; their values are not read.
[[maybe_unused]] const bool kChatTrapPanelFiled = FileKindPanel<ChatTrap>();
[[maybe_unused]] const bool kModifyFrameTrapPanelFiled = FileKindPanel<ModifyFrameTrap>();
[[maybe_unused]] const bool kSoundTrapPanelFiled = FileKindPanel<SoundTrap>();
[[maybe_unused]] const bool kUnlockTrapPanelFiled = FileKindPanel<UnlockTrap>();
[[maybe_unused]] const bool kUpdateTrapPanelFiled = FileKindPanel<UpdateTrap>();
[[maybe_unused]] const bool kCameraWatchTrapPanelFiled = FileKindPanel<CameraWatchTrap>();
[[maybe_unused]] const bool kLandWatchTrapPanelFiled = FileKindPanel<LandWatchTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<ChatTrap>::Build(ChatTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    AddTextBox(*panel, TranslateText("Speaker"), "speaker", trap.speaker, TranslateText("Who is this message from?"),
               200.0f, 0.0f);
    // A height above 0 is also what makes AddTextBox ask for a box of many lines; the speaker box
    // above passes 0 and gets one line.
    AddTextBox(*panel, std::string(), "message", trap.message, TranslateText("Message to display"), 200.0f, 150.0f);
    return panel;
}

bool KindPanel<ChatTrap>::Apply(ChatTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // ReadText leaves a field alone when its control was not accepted, so changing only the
    // speaker keeps the message as it was.
    ReadText(*panel, "message", trap.message);
    ReadText(*panel, "speaker", trap.speaker);
    return true;
}

std::unique_ptr<LayoutPanel> KindPanel<ModifyFrameTrap>::Build(ModifyFrameTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    // Renewed at each build, because the two background trap buttons find their trap through this
    // reference. Set Image asks EditedTrap instead.
    ModifyFramePanelRef().Set(&trap);
    panel->AddChoice(TranslateText("Mode"), "mfmode",
                     {TranslateText("Goto Frame"), TranslateText("Next Frame"), TranslateText("Prev Frame"),
                      TranslateText("Animate"), TranslateText("Set Image")},
                     trap.mfmode);
    panel->AddTextField(TranslateText("Goto Frame"), "goto_frame", "%d", trap.goto_frame, std::string());
    panel->AddTextField(TranslateText("Start Frame"), "start_frame", "%d", trap.start_frame, std::string());
    panel->AddTextField(TranslateText("End Frame"), "end_frame", "%d", trap.end_frame, std::string());
    panel->AddTextField(TranslateText("FPS"), "fps", "%d", trap.fps, std::string());
    panel->AddButton(TranslateText("Set Background Trap(s)"), "tartrap", [](Primitive*, Button*) {
        // Closing applies the panel first, so edits still in its controls are not lost when the
        // window takes over. The reference set during the build then leads OnTargetsSelected back
        // to the trap.
        CloseEditedPanel();
        OpenTrapSelectionWindow({TranslateText("Select Trap(s)"), TranslateText("Done"), "q7efa"},
                                &ModifyFrameTrap::OnTargetsSelected);
    });
    panel->AddButton(TranslateText("Clear Background Trap(s)"), "tarcl", [](Primitive*, Button*) {
        // Asked when the button is pressed and not when the panel is built, so a trap removed in
        // between gives null and nothing is recorded.
        if (auto* trap = dynamic_cast<ModifyFrameTrap*>(ModifyFramePanelRef().Get())) {
            trap->targets.clear();
            RecordEdit(ObjectOfTrap(*trap));
        }
    });
    panel->Engine().NewRow();
    // The placeholder picture is only shown in the view; the trap's image stays empty.
    panel->Engine().AddImageView("image", trap.image.empty() ? kNoImage : trap.image, 100.0f, 100.0f);
    panel->AddButton(TranslateText("Set Image"), "sim991", [](Primitive*, Button*) {
        auto* trap = dynamic_cast<ModifyFrameTrap*>(ModifyFrameTrap::EditedTrap());
        if (!trap)
            return;
        // The chooser is given the current image, or the Graphics folder when none is set. The
        // trap changes only once a file is chosen, through OnImageChosen.
        OpenEditorFileChooser(ChooserKind::Image, TranslateText("Set Image"), trap->image.empty() ? "Graphics\\" : trap->image,
                              [](const ChosenFile& chosen) { ModifyFrameTrap::OnImageChosen(chosen.filename); });
    });
    return panel;
}

bool KindPanel<ModifyFrameTrap>::Apply(ModifyFrameTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // Pairing each key with the address of its field lets one loop read four numbers with the same
    // limits: 200 becomes 127 and -3 becomes 0. A field that ReadInt did not fill is not clamped
    // either.
    for (auto [key, field] : {std::pair{"mfmode", &trap.mfmode}, std::pair{"goto_frame", &trap.goto_frame},
                              std::pair{"start_frame", &trap.start_frame}, std::pair{"end_frame", &trap.end_frame}})
        if (panel->ReadInt(key, *field))
            *field = std::clamp(*field, 0, 127);
    // The rate has limits of its own and never reaches 0 through the panel: 0 becomes 1 and 60
    // becomes 26.
    if (panel->ReadInt("fps", trap.fps))
        trap.fps = std::clamp(trap.fps, 1, 26);
    return true;
}

std::unique_ptr<LayoutPanel> KindPanel<SoundTrap>::Build(SoundTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddButton(TranslateText("Set Sound"), std::string(), [](Primitive*, Button*) {
        // The trap is looked up when the button is pressed, so the lambda captures nothing. The
        // file and the music flag are set together later, in OnSoundChosen.
        const auto* trap = dynamic_cast<SoundTrap*>(SoundTrap::EditedTrap());
        if (trap)
            OpenEditorFileChooser(ChooserKind::Sound, TranslateText("Set Sound"), trap->sound_file.empty() ? "Sounds\\" : trap->sound_file,
                                  [](const ChosenFile& chosen) { SoundTrap::OnSoundChosen(chosen.filename); });
    });
    panel->AddButton(TranslateText("Play Sound"), std::string(), [](Primitive*, Button*) {
        // The preview goes through the trap's own Activate, so it takes the same path as a real
        // activation. Stop Sound below addresses the sound manager and needs no trap.
        if (auto* trap = dynamic_cast<SoundTrap*>(SoundTrap::EditedTrap()))
            trap->Activate(nullptr);
    });
    panel->AddButton(TranslateText("Stop Sound"), std::string(), [](Primitive*, Button*) { soundManager.StopMusic(); });
    panel->AddCheckBox(TranslateText("Background Music"), "set_background", trap.set_background, std::string());
    return panel;
}

bool KindPanel<SoundTrap>::Apply(SoundTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // ReadChecked fills a uint8_t, so the flag is a go-between; the field is written only if the
    // read reports success.
    uint8_t flag = 0;
    if (panel->ReadChecked("set_background", flag))
        trap.set_background = flag != 0;
    return true;
}

std::unique_ptr<LayoutPanel> KindPanel<UnlockTrap>::Build(UnlockTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddChoice(TranslateText("Mode:"), "umode", {TranslateText("FM Map"), TranslateText("Level")}, trap.umode);
    // The choice is made of file names, so the stored name has to be turned into a row. A stored
    // name whose file is no longer listed gives -1. The hidden level works the same way with its
    // own pattern.
    const std::vector<std::string> maps = ListedNames("Level\\f_*.flevel");
    panel->AddChoice(TranslateText("FM map"), "fm_map_file", maps, IndexOf(maps, trap.fm_map_file));
    const std::vector<std::string> levels = ListedNames("Level\\s_*.flevel");
    panel->AddChoice(TranslateText("Level"), "hidden_level", levels, IndexOf(levels, trap.hidden_level));
    return panel;
}

bool KindPanel<UnlockTrap>::Apply(UnlockTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // The choice has two rows, FM Map as 0 and Level as 1, and the row number is the stored mode.
    if (panel->ReadInt("umode", trap.umode))
        trap.umode = std::clamp(trap.umode, 0, 1);
    // Names are read as text and not as row numbers, since rows shift when files come or go. Both
    // are read whatever the mode, so changing the mode does not discard the other name.
    ReadText(*panel, "fm_map_file", trap.fm_map_file);
    ReadText(*panel, "hidden_level", trap.hidden_level);
    return true;
}

std::unique_ptr<LayoutPanel> KindPanel<UpdateTrap>::Build(UpdateTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddTextField(TranslateText("Trigger Mod"), "trigger_mod", "%d", trap.trigger_mod,
                        TranslateText("Trigger every X updates"));
    panel->AddTextField(std::string(), "trigger_val", "%d", trap.trigger_val,
                        TranslateText("Comparison value after Mod operation"));
    panel->AddButton(TranslateText("Set Target"), "tartrap", [](Primitive*, Button*) {
        // The panel is applied and closed before picking starts, so its pending edits are kept.
        // The chosen trap arrives in OnTargetPicked, not in this handler.
        CloseEditedPanel();
        BeginTargetPick(&UpdateTrap::OnTargetPicked);
        EditorNotice(TranslateText("Click on the target trap."), -1);
    });
    panel->AddCheckBox(TranslateText("Enabled"), "enabled", trap.enabled != 0, std::string());
    panel->AddCheckBox(TranslateText("Counter"), "counter", trap.counter,
                       TranslateText("Counter mode.  Increment when activated and trigger on mod."));
    return panel;
}

bool KindPanel<UpdateTrap>::Apply(UpdateTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // The lower limit keeps 0 out of the mod operation named in the panel's tips, as an integer
    // remainder by 0 is undefined in C++. An entry of 0 becomes 1 and 12000 becomes 9999.
    if (panel->ReadInt("trigger_mod", trap.trigger_mod))
        trap.trigger_mod = std::clamp(trap.trigger_mod, 1, 9999);
    panel->ReadInt("trigger_val", trap.trigger_val);
    uint8_t flag = 0;
    // A failed read keeps the counter flag as it is; the initial 0 of the temporary is then not
    // used.
    if (panel->ReadChecked("counter", flag))
        trap.counter = flag != 0;
    return true;
}

std::unique_ptr<LayoutPanel> KindPanel<CameraWatchTrap>::Build(CameraWatchTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    // The row number is stored as grav_id, so Down, Up, Left and Right stand for 0 to 3 and their
    // order must not change on its own.
    panel->AddChoice(TranslateText("Trigger On"), "grav_id",
                     {TranslateText("Down"), TranslateText("Up"), TranslateText("Left"), TranslateText("Right")},
                     trap.grav_id);
    return panel;
}

bool KindPanel<CameraWatchTrap>::Apply(CameraWatchTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // Bounded by kRight, which has to stay the value of the last row offered in Build.
    if (panel->ReadInt("grav_id", trap.grav_id))
        trap.grav_id = std::clamp(trap.grav_id, 0, static_cast<int32_t>(CameraWatchTrap::kRight));
    return true;
}

std::unique_ptr<LayoutPanel> KindPanel<LandWatchTrap>::Build(LandWatchTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    // The rows stand for watch modes 0 to 4, from All Air to On Change, and the stored mode
    // selects the row shown at first.
    panel->AddChoice(TranslateText("Watch Mode"), "watchMode",
                     {TranslateText("All Air"), TranslateText("All Soil"), TranslateText("Any Air"),
                      TranslateText("Any Soil"), TranslateText("On Change")},
                     trap.watchMode);
    return panel;
}

bool KindPanel<LandWatchTrap>::Apply(LandWatchTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // A new mode needs both a row at the end of the choice and a higher upper limit here,
    // otherwise the clamp turns it back into kOnChange.
    if (panel->ReadInt("watchMode", trap.watchMode))
        trap.watchMode = std::clamp(trap.watchMode, 0, static_cast<int32_t>(LandWatchTrap::kOnChange));
    return true;
}
