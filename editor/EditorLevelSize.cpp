/*
 * Changes the level's size and moves the group settings between the editor's records and their
 * panel. ResizeLevel validates first and then works in a fixed order: landscape, objects with one
 * undo step, size and grid, sky. ShowGroupSettings fills the panel from the record of the selected
 * group, and ReadGroupSettings writes touched controls back, marking the level modified only when
 * a stored value differs. Both find their controls by name and pass over those that are absent.
 */
#include "editor/EditorLevelSize.h"

#include "editor/EditorSave.h"
#include "editor/EditorScreen.h"
#include "editor/EditorSelection.h"
#include "editor/EditorServices.h"
#include "editor/MorphLimits.h"
#include "gui/PrimContainer.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapTrap.h"
#include "traps_flow/SkyTrap.h"
#include "world/Landscape.h"

#include <string>

namespace {

constexpr int32_t kSmallestResizeWidth = 1024;
constexpr int32_t kSmallestResizeHeight = 768;
constexpr int32_t kLevelSizeStep = 128;
constexpr int kMorphTypes = 11;
constexpr uint8_t kUnlimitedMorphs = 199;
constexpr int kMorphShownWhenUnlimited = 40;

// A null root or one that is not a container gives null, so lookups can be nested without a check
// in between.
Primitive* FindIn(Primitive* root, const std::string& name)
{
    auto* container = dynamic_cast<PrimContainer*>(root);
    return container ? container->FindChild(name) : nullptr;
}

// The shift of the objects for a change of `delta` on an axis in the mode.
int32_t ResizeShift(int32_t mode, int32_t delta)
{
    // For a delta of 256, mode 1 moves the objects by 128, which keeps them centred, and mode 2 by
    // 256, which keeps their distance to the far edge; any other mode leaves them in place.
    return mode == 1 ? delta / 2 : mode == 2 ? delta : 0;
}

SkyTrap* SkyOf(MapObject* object)
{
    auto* placed = dynamic_cast<MapTrap*>(object);
    Trap* trap = placed ? placed->GetTrap() : nullptr;
    // The kind is checked before the static_cast, which does no check of its own.
    return trap && trap->kind == SkyTrap::kKind ? static_cast<SkyTrap*>(trap) : nullptr;
}

void RefitSky(MapEditor& editor)
{
    // The remembered id is tried first. When it is negative, finds nothing or names something
    // other than a sky, the traps are searched and the first sky's id is remembered for next time.
    SkyTrap* sky = editor.skyTrapId >= 0 ? SkyOf(editor.FindTrap(static_cast<uint32_t>(editor.skyTrapId))) : nullptr;
    if (!sky)
        for (const auto& object : editor.Traps())
            if ((sky = SkyOf(object.get()))) {
                editor.skyTrapId = static_cast<int32_t>(object->id);
                break;
            }
    // Setting the same image again makes the sky fit the new size. The name is passed as a copy,
    // so the argument does not alias the sky's own field during the call.
    if (sky)
        sky->SetSkyImage(std::string(sky->sky_image));
}

} // namespace

void SetEditorLevelSize(MapEditor& editor, EditorScreen& screen, int32_t width, int32_t height)
{
    // The size must be set before the grid is rebuilt, because RebuildGrid gets no size and has
    // just the editor to take it from.
    editor.SetLevelSize(width, height);
    screen.RebuildGrid(editor);
}

bool ResizeLevel(MapEditor& editor, EditorScreen& screen, int32_t dw, int32_t dh)
{
    EditorOptions& options = screen.options;
    // The control counts only while GetPressed is true; otherwise the mode chosen earlier stays in
    // force.
    if (Primitive* control = editor.FindChild("xResizeMode"); control && control->GetPressed())
        options.xResizeMode = control->GetIntValue();
    if (Primitive* control = editor.FindChild("yResizeMode"); control && control->GetPressed())
        options.yResizeMode = control->GetIntValue();
    int32_t width = 0, height = 0;
    EditorLevelSize(editor, width, height);
    const int32_t newWidth = width + dw, newHeight = height + dh;
    // A refused size is said once: the fields go back to the level's size, so the same
    // value is not refused again at the next commit of a box.
    const auto refuse = [&](const char* title, const char* text) {
        if (editor.width > 0 && editor.height > 0) {
            editor.SetFieldValue("width", editor.width);
            editor.SetFieldValue("height", editor.height);
        }
        ShowEditorMessage(title, text);
        return false;
    };
    // Both checks come before the landscape, objects or fields change, so a refusal leaves the
    // level itself as it was. From 1024, a dw of 64 gives 1088, which is 64 past a multiple of 128
    // and is refused; a dw of 128 gives 1152 and passes.
    if (newWidth < kSmallestResizeWidth || newHeight < kSmallestResizeHeight)
        return refuse("Error", "Minimum level size is 1024x768");
    if (newWidth % kLevelSizeStep != 0 || newHeight % kLevelSizeStep != 0)
        return refuse("error", "width/height must be a multiple of 128");
    if (Landscape* land = GameLandscape())
        land->SetSize(newWidth, newHeight);
    const int32_t shiftX = ResizeShift(options.xResizeMode, dw), shiftY = ResizeShift(options.yResizeMode, dh);
    // With no shift on either axis no object moves, so no undo step is added.
    if (shiftX || shiftY) {
        // The objects' move is one undo step: the steps before it hold places from before
        // the move, so undo and redo across the resize put every object where it was.
        ShiftAllObjects(editor, shiftX, shiftY);
        if (editor.undo) {
            for (const MapEditor::ObjectList* list : {&editor.Primitives(), &editor.Traps(), &editor.Flimbs()})
                for (const auto& object : *list)
                    editor.undo->RecordChange(object.get(), kUndoModified);
            editor.undo->CommitStep();
        }
    }
    SetEditorLevelSize(editor, screen, newWidth, newHeight);
    RefitSky(editor);
    editor.orderChanged = true;
    return true;
}

void ShowGroupSettings(MapEditor& editor, const EditorScreen& screen, Primitive* panel)
{
    Primitive* selector = FindIn(panel, "GroupSelector");
    // No selector gives -1, which the range check turns away before it can index the groups.
    const int group = selector ? selector->GetIntValue() : -1;
    if (group < 0 || group >= kLevelGroupCount)
        return;
    const GroupSetup& record = editor.groups[static_cast<size_t>(group)];
    if (Primitive* control = FindIn(panel, "available_group"))
        control->SetIntValue(record.available);
    if (Primitive* control = FindIn(panel, "group_grav"))
        control->SetIntValue(record.gravity);
    if (Primitive* control = FindIn(panel, "copy_all_groups"))
        control->SetIntValue(screen.options.copyAllGroups ? 1 : 0);
    for (int i = 0; i < kMorphTypes; ++i) {
        Primitive* row = FindIn(panel, "morph_config_" + std::to_string(i));
        // A missing row gives null here too, so the one check below covers both the row and its
        // control.
        Primitive* morphs = FindIn(row, "morphs");
        if (!morphs)
            continue;
        const uint8_t value = record.actions[static_cast<size_t>(i)];
        morphs->SetIntValue(value);
        // Values from 199 up mean unlimited. The control still holds the real value, and 40 goes
        // in separately as its reserved number.
        if (value >= kUnlimitedMorphs)
            morphs->SetReserved(kMorphShownWhenUnlimited);
        ShowMorphRowValue(row);
    }
}

void ReadGroupSettings(MapEditor& editor, EditorScreen& screen, Primitive* panel, bool skipMorphs)
{
    Primitive* selector = FindIn(panel, "GroupSelector");
    const int group = selector ? selector->GetIntValue() : -1;
    if (group < 0 || group >= kLevelGroupCount)
        return;
    GroupSetup& record = editor.groups[static_cast<size_t>(group)];
    bool stored = false;
    if (Primitive* control = FindIn(panel, "group_grav"); control && control->GetPressed()) {
        const auto value = static_cast<uint8_t>(control->GetIntValue());
        // Compared before storing, so reading an unchanged panel does not mark the level as
        // modified.
        if (value != record.gravity) {
            record.gravity = value;
            stored = true;
        }
    }
    if (Primitive* control = FindIn(panel, "available_group"); control && control->GetPressed()) {
        const uint8_t value = control->IsChecked() ? 1 : 0;
        if (value != record.available) {
            record.available = value;
            stored = true;
        }
    }
    // Read before the morph loop, so ticking the box takes effect in this same call. It is an
    // editor option and does not mark the level modified.
    if (Primitive* control = FindIn(panel, "copy_all_groups"))
        screen.options.copyAllGroups = control->IsChecked();
    if (!skipMorphs) {
        for (int i = 0; i < kMorphTypes; ++i) {
            Primitive* morphs = FindIn(FindIn(panel, "morph_config_" + std::to_string(i)), "morphs");
            if (!morphs || !morphs->GetPressed())
                continue;
            const auto value = static_cast<uint8_t>(morphs->GetIntValue());
            const auto index = static_cast<size_t>(i);
            if (value != record.actions[index]) {
                record.actions[index] = value;
                stored = true;
            }
            // Copies just this one morph count to the groups that differ, even when the selected
            // group already had it. With 20 in the selected group and 5 in another, the other
            // becomes 20 and the level counts as modified. Gravity and availability are not
            // copied.
            if (screen.options.copyAllGroups)
                for (GroupSetup& each : editor.groups)
                    if (each.actions[index] != value) {
                        each.actions[index] = value;
                        stored = true;
                    }
        }
    }
    if (stored)
        editor.modified = true;
}
