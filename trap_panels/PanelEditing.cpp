/*
 * Lets panels and their button callbacks find the trap, the placed object and the controls they
 * work on at the moment of use, instead of relying on what was at hand when the panel was built.
 * Lookups go through the editor's model or its open panel and answer null or -1 when something on
 * the way is gone, so callers test the result before they touch anything. The callers make the
 * edits themselves and then hand over the changed objects, which closes one undo step.
 */
#include "trap_panels/PanelEditing.h"

#include "app/LanguageTexts.h"
#include "gui/EditBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/LayoutEngine.h"
#include "gui/LayoutPanel.h"
#include "gui/ListBox.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "traps/EditorModel.h"
#include "traps/Trap.h"

#include <algorithm>
#include <vector>

// The id and the clear count are kept beside the pointer so that Get can test them without
// dereferencing a trap that may be gone.
void PanelTrapRef::Set(Trap* trap)
{
    trap_ = trap;
    id_ = trap ? trap->id : 0;
    clearCount_ = Editor().clearCount;
}

Trap* PanelTrapRef::Get() const
{
    // Only a trap still filed under its id in the model is the one the panel was built for.
    if (!trap_ || !LevelEditorOpen() || Editor().clearCount != clearCount_ || FindEditorTrap(id_) != trap_)
        return nullptr;
    return trap_;
}

Trap* TrapOfObject(MapObject* object)
{
    return EditorTrapOfObject(object);
}

MapPrimitive* FindEditorPrimitive(int64_t objectId)
{
    // An id outside 0 to 4294967295 is refused before the cast, which would wrap it onto another
    // object: 4294967297 would become 1.
    if (objectId < 0 || objectId > UINT32_MAX || !LevelEditorOpen())
        return nullptr;
    return dynamic_cast<MapPrimitive*>(Editor().FindPrimitive(static_cast<uint32_t>(objectId)));
}

MapObject* ObjectOfTrap(const Trap& trap)
{
    MapObject* object = FindMapTrap(trap.id);
    // The object found by id must hold this very trap, so a copy of equal id outside the model
    // gives null.
    return TrapOfObject(object) == &trap ? object : nullptr;
}

const Trap* ChainPredecessor(const Trap& trap, bool (*isSameKind)(const Trap&))
{
    MapObject* own = ObjectOfTrap(trap);
    if (!own)
        return nullptr;
    Trap* before = nullptr;
    for (const auto& object : Editor().Traps()) {
        Trap* candidate = TrapOfObject(object.get());
        // With draw false the call is only a question: does the candidate link to this trap's
        // object?
        if (candidate && candidate != &trap && isSameKind(*candidate) && candidate->DrawEditorLinks(own, false)) {
            before = candidate;
            break;
        }
    }
    if (!before)
        return nullptr;
    // Remembering the traps walked ends the walk in a loop that bypasses the predecessor. If A
    // links to B, B to C and C to A, the walk from B meets A and the answer is null.
    std::vector<const Trap*> passed{&trap};
    const Trap* walk = &trap;
    for (;;) {
        const auto link = std::find_if(walk->links.begin(), walk->links.end(),
                                       [](const TrapLink& l) { return l.event_id == 0; });
        if (link == walk->links.end())
            break;
        const Trap* next = FindEditorTrap(link->target_id);
        if (!next || !isSameKind(*next) || std::find(passed.begin(), passed.end(), next) != passed.end())
            break;
        if (next == before)
            return nullptr;
        passed.push_back(next);
        walk = next;
    }
    return before;
}

LayoutPanel* OpenPanelOfTrap(const Trap& trap)
{
    auto* panel = dynamic_cast<LayoutPanel*>(Editor().propsPanel);
    if (!panel || panel->ownerId != trap.id || panel->ownerKind != trap.kind)
        return nullptr;
    return panel;
}

int SelectedPanelRow(const Trap& trap, const char* key)
{
    LayoutPanel* panel = OpenPanelOfTrap(trap);
    auto* list = panel ? dynamic_cast<ListBox*>(panel->Find(key)) : nullptr;
    if (!list || list->selected < 0 || list->selected >= list->GetCount())
        return -1;
    return list->selected;
}

void ShowPanelNumber(LayoutPanel* panel, const char* key, const char* format, double value)
{
    auto* box = panel ? dynamic_cast<EditBox*>(panel->Find(key)) : nullptr;
    if (box)
        box->SetText(FormatPanelNumber(format, value));
}

void RecordEdit(MapObject* object)
{
    RecordEdits(object, nullptr);
}

void RecordEdits(MapObject* first, MapObject* second)
{
    for (MapObject* object : {first, second})
        if (object)
            EditorRecordChange(object, kUndoModified);
    EditorCommitStep();
}

void AddPanelTip(LayoutPanel& panel, Primitive* control, const char* tip)
{
    if (control)
        panel.Engine().SetTip(control, TranslateText(tip));
}
