/*
 * Keeps the objects of the level being edited in three owning lists, one per kind, with id maps
 * for primitives and traps, and forwards drawing and input to an installed screen while the editor
 * is open. Being open means that the undo history exists, so creating or dropping it has to be
 * followed by NoteEditorOpen for the simulation's flag to agree. The selection, the visible lists
 * and the id maps hold raw pointers into the owning lists, so code that takes objects out must
 * clear those too. Bulk edits go through TakeObjects and PlaceObjects, which rebuild a list in one
 * pass and renumber at the end. The free functions at the bottom reach the same model through
 * Editor(), which prefers an installed editor over the run's own.
 */
#include "levelmodel/MapEditor.h"

#include "app/Log.h"
#include "game/GameController.h"
#include "gui/LayoutPanel.h"
#include "gui/WindowList.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/EditorScreenHook.h"
#include "levelmodel/EditorViewHook.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "traps/Trap.h"
#include "world/Landscape.h"
#include "world/LandscapeViewport.h"
#include "world/TrapKinds.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <vector>

namespace {

MapEditor* g_installedEditor = nullptr;
IEditorScreen* g_editorScreen = nullptr;

// Ids that a level file cannot carry: reading them keeps the object's own id.
// The simulation's flag (world/EditorOpen.h) follows whether the current editor is open.
void NoteEditorOpen()
{
    // Asks Editor(), not the object being opened or reset, so a second MapEditor that is not
    // installed cannot change the flag.
    SetLevelEditorOpen(Editor().IsOpen());
}

// True for the ids FixObjectIds replaces on traps and TakeFreshId skips; 0 is among them, which is
// why ClearObjects restarts the counter at 1.
bool IsUnreadableId(uint32_t id)
{
    return id == 0 || id == 0x7FFFFFFFu || id == 0xFFFFFFFFu;
}

const char* KindName(int kind)
{
    return kind == kMapPrimitive ? "primitive" : kind == kMapTrap ? "trap" : "flimb";
}

// Re-files an object under a new id (its trap follows it).
void Renumber(MapObject& object, uint32_t newId, std::unordered_map<uint32_t, MapObject*>* ids)
{
    // With a map given, the old entry goes only if it still points at this object, since a later
    // object with the same id may have taken it over. With null the caller looks after the map
    // itself.
    if (ids) {
        const auto it = ids->find(object.id);
        if (it != ids->end() && it->second == &object)
            ids->erase(it);
        (*ids)[newId] = &object;
    }
    object.id = newId;
    if (auto* placed = dynamic_cast<MapTrap*>(&object); placed && placed->GetTrap())
        placed->GetTrap()->id = newId;
    // Comes last, so the state is committed with the new id in both the object and its trap.
    object.CommitState();
}

} // namespace

MapEditor::MapEditor()
{
    SetName("MapEditor");
    deleteWhenClosed = 0;
    ResetSettings();
}

MapEditor::~MapEditor()
{
    // The objects go before the container's children: a trap's panel may be one of them.
    selection.clear();
    propsPanel = nullptr;
    traps_.clear();
    primitives_.clear();
    flimbs_.clear();
    // Windows under the editor (its settings window) still reach it as they go.
    ClearChildren(false);
}

void MapEditor::Open()
{
    // An existing history is kept, so calling Open twice loses no steps. It must exist before
    // NoteEditorOpen and the screen's Opened, because IsOpen tests nothing else.
    if (!undo)
        undo = std::make_unique<UndoHistory>(*this);
    NoteEditorOpen();
    if (IEditorScreen* screen = InstalledEditorScreen())
        screen->Opened(*this);
}

void MapEditor::Draw()
{
    if (IEditorScreen* screen = InstalledEditorScreen(); screen && IsOpen())
        screen->Draw(*this);
    else
        PrimContainer::Draw();
}

Primitive* MapEditor::OnLeftButton(int x, int y, int phase)
{
    if (IEditorScreen* screen = InstalledEditorScreen(); screen && IsOpen())
        return screen->OnLeftButton(*this, x, y, phase);
    return PrimContainer::OnLeftButton(x, y, phase);
}

Primitive* MapEditor::OnRightButton(int x, int y, int phase)
{
    if (IEditorScreen* screen = InstalledEditorScreen(); screen && IsOpen())
        return screen->OnRightButton(*this, x, y, phase);
    return PrimContainer::OnRightButton(x, y, phase);
}

namespace {

Primitive* SendButton(Primitive* target, int x, int y, int phase, bool right)
{
    return right ? target->OnRightButton(x, y, phase) : target->OnLeftButton(x, y, phase);
}

} // namespace

// Together with ViewButton this splits one button event in two, so the screen can act between the
// windows and the view beneath them.
Primitive* MapEditor::WindowsOverViewButton(int x, int y, int phase, bool right)
{
    if (Disabled())
        return nullptr;
    const bool inside = PointInRectF(x, y);
    // A copy of the child list, last drawn first. A handler may add or remove windows, which would
    // upset iteration over the live list.
    const std::vector<Primitive*> topmostFirst(Children().rbegin(), Children().rend());
    for (Primitive* window : topmostFirst) {
        // HasChild runs before the window is dereferenced: a copied pointer may belong to a window
        // that an earlier handler has removed.
        if (window == EditorViewBase(view) || !HasChild(window))
            continue;
        if (!window->visible || !window->enabled || (window->clipToParent && !inside))
            continue;
        if (Primitive* taker = SendButton(window, x, y, phase, right))
            return taker;
    }
    return nullptr;
}

Primitive* MapEditor::ViewButton(int x, int y, int phase, bool right)
{
    LandscapeViewport* viewBase = EditorViewBase(view);
    // Membership is checked before the view's flags are read, as in WindowsOverViewButton.
    if (!viewBase || Disabled() || !HasChild(viewBase) || !viewBase->visible || !viewBase->enabled)
        return nullptr;
    return SendButton(viewBase, x, y, phase, right);
}

Primitive* MapEditor::OnWheel(int delta)
{
    if (IEditorScreen* screen = InstalledEditorScreen(); screen && IsOpen())
        return screen->OnWheel(*this, delta);
    return PrimContainer::OnWheel(delta);
}

int MapEditor::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    if (IEditorScreen* screen = InstalledEditorScreen(); screen && IsOpen())
        return screen->OnKey(*this, value, code, shift, device);
    return PrimContainer::OnKey(value, code, shift, device);
}

Primitive* MapEditor::HitTest(int x, int y)
{
    IEditorScreen* screen = InstalledEditorScreen();
    if (!screen || !IsOpen())
        return PrimContainer::HitTest(x, y);
    // Null makes the pointer count as over nothing, so no window reacts to it while the screen is
    // dragging.
    if (screen->HoldsPointer(*this))
        return nullptr;
    if (!Disabled()) {
        const bool inside = PointInRectF(x, y);
        // As presses go: the windows over the view topmost first; the view, first in the
        // list, comes last.
        const std::vector<Primitive*> topmostFirst(Children().rbegin(), Children().rend());
        for (Primitive* child : topmostFirst) {
            if (!child->visible || !child->enabled || (child->clipToParent && !inside))
                continue;
            if (Primitive* hit = child->HitTest(x, y))
                return hit;
        }
    }
    return PrimContainer::HitTest(x, y);
}

std::string MapEditor::GetCursorName()
{
    if (IEditorScreen* screen = InstalledEditorScreen(); screen && IsOpen())
        return screen->CursorName(*this);
    return PrimContainer::GetCursorName();
}

// Empties the stores of open settings windows as well as the editor's own maps, because FieldText
// asks those stores first and would otherwise still return the old level's values.
void MapEditor::ResetSettings()
{
    fields_.clear();
    lists_.clear();
    if (settingsStore)
        settingsStore->ResetFields();
    if (groupSettingsStore)
        groupSettingsStore->ResetFields();
    groups = {};
    // The assignment above zeroes the slot numbers too, so each record gets its index back: the
    // third record has slot 2.
    for (size_t slot = 0; slot < groups.size(); ++slot)
        groups[slot].slot = static_cast<uint8_t>(slot);
    width = height = 0;
    viewX = viewY = 0;
    viewZoom = 1.0f;
    readOnly = false;
}

// The order matters. The screen is told while the undo history, the view and the objects still
// exist. Trap editing ends before the traps are destroyed. The history goes only after
// ClearObjects has emptied it, and NoteEditorOpen follows so that it sees the editor closed.
void MapEditor::Reset()
{
    // The screen writes its options file and lets its view, grid and overlays go.
    if (IEditorScreen* screen = InstalledEditorScreen(); screen && IsOpen())
        screen->Closing(*this);
    CancelPicking();
    ClearChildren(false);
    view = nullptr;
    propsPanel = nullptr;
    Trap::EndEditing();
    ClearObjects();
    undo.reset();
    NoteEditorOpen();
    messages.Clear(false);
    ResetSettings();
}

// The undo history is emptied but not destroyed, so an open editor stays open and can be filled
// with another level. The raw pointer lists and id maps are cleared along with their owners, so
// none is left dangling.
void MapEditor::ClearObjects()
{
    if (undo)
        undo->Clear();
    selection.clear();
    primitives_.clear();
    primitiveIds_ = {};
    visiblePrimitives.clear();
    flimbs_.clear();
    traps_.clear();
    trapIds_ = {};
    visibleTraps.clear();
    visibleTrapsFront.clear();
    modified = false;
    skyTrapId = -1;
    MapObject::nextId = 1;
    // Lets the holder of an object pointer compare counts and notice that the object has since
    // been destroyed.
    ++clearCount;
}

MapEditor::ObjectList* MapEditor::ListOf(int kind)
{
    switch (kind) {
    case kMapPrimitive:
        return &primitives_;
    case kMapTrap:
        return &traps_;
    case kMapFlimb:
        return &flimbs_;
    default:
        return nullptr;
    }
}

// Null for flimbs, which have no id map; they are found by walking their list, so callers must
// test the result.
std::unordered_map<uint32_t, MapObject*>* MapEditor::IdMapOf(int kind)
{
    return kind == kMapPrimitive ? &primitiveIds_ : kind == kMapTrap ? &trapIds_ : nullptr;
}

MapObject* MapEditor::AddObject(std::unique_ptr<MapObject> object, bool select, bool recordCreation, int index,
                                bool renumber)
{
    if (!object)
        return nullptr;
    const int kind = object->GetKind();
    ObjectList* list = ListOf(kind);
    if (!list) {
        WriteLog("WARNING: the level editor has no list for objects of kind %d; object %u dropped\n", kind,
                 object->id);
        return nullptr;
    }
    MapObject* raw = object.get();
    if (auto* ids = IdMapOf(kind))
        (*ids)[raw->id] = raw;
    // With three objects in the list, index 1 inserts before the second, while -1 or 3 appends.
    // Flimbs are appended whatever the index, as they carry no order number.
    if (kind == kMapFlimb || index < 0 || static_cast<size_t>(index) >= list->size())
        list->push_back(std::move(object));
    else
        list->insert(list->begin() + index, std::move(object));
    if (renumber) {
        RenumberOrder();
        // Runs after the renumbering so that the committed state is taken with the object's new
        // order number.
        raw->CommitState();
    }
    if (select) {
        // Pushed without looking for a duplicate, so select is meant for an object that is not
        // selected yet. recordCreation has an effect only together with select.
        selection.push_back(raw);
        // Its own step: objects selected before were made by earlier steps.
        if (recordCreation && undo) {
            undo->RecordChange(raw, kUndoCreated);
            undo->CommitStep();
        }
        UpdateSelectionBounds();
    }
    return raw;
}

MapObject* MapEditor::FindPrimitive(uint32_t id) const
{
    const auto it = primitiveIds_.find(id);
    return it == primitiveIds_.end() ? nullptr : it->second;
}

MapObject* MapEditor::FindTrap(uint32_t id) const
{
    const auto it = trapIds_.find(id);
    return it == trapIds_.end() ? nullptr : it->second;
}

Trap* MapEditor::FindTrapObject(uint32_t id) const
{
    auto* placed = dynamic_cast<MapTrap*>(FindTrap(id));
    return placed ? placed->GetTrap() : nullptr;
}

MapObject* MapEditor::FindObject(uint32_t id) const
{
    // An id is unique only within its kind, so a trap hides a primitive or flimb with the same
    // number. Use FindObjectOfKind when the kind is known.
    if (MapObject* trap = FindTrap(id))
        return trap;
    if (MapObject* primitive = FindPrimitive(id))
        return primitive;
    return FindObjectOfKind(kMapFlimb, id);
}

MapObject* MapEditor::FindObjectOfKind(int kind, uint32_t id) const
{
    switch (kind) {
    case kMapPrimitive:
        return FindPrimitive(id);
    case kMapTrap:
        return FindTrap(id);
    case kMapFlimb:
        for (const auto& flimb : flimbs_)
            if (flimb->id == id)
                return flimb.get();
        return nullptr;
    default:
        return nullptr;
    }
}

// Clears only the list and the id map. The selection and the visible lists keep their pointers,
// which stay valid as long as the caller holds the object or files it again, as SetObjectOrder
// does.
std::unique_ptr<MapObject> MapEditor::TakeOut(MapObject* object)
{
    ObjectList* list = object ? ListOf(object->GetKind()) : nullptr;
    if (!list)
        return nullptr;
    const auto it = std::find_if(list->begin(), list->end(), [object](const auto& each) { return each.get() == object; });
    if (it == list->end())
        return nullptr;
    std::unique_ptr<MapObject> owned = std::move(*it);
    list->erase(it);
    if (auto* ids = IdMapOf(object->GetKind())) {
        const auto entry = ids->find(object->id);
        // A duplicate id may have handed this entry to a later object, whose entry must survive.
        if (entry != ids->end() && entry->second == object)
            ids->erase(entry);
    }
    return owned;
}

void MapEditor::SetObjectOrder(MapObject* object, int z)
{
    if (!object || (object->GetKind() != kMapPrimitive && object->GetKind() != kMapTrap))
        return;
    const int count = static_cast<int>(ListOf(object->GetKind())->size());
    // The range is counted with the object still in its list. With five objects, z 9 becomes 4;
    // after TakeOut four are left, so index 4 is past the end and AddObject appends it as the
    // last. A negative z becomes 0.
    z = std::clamp(z, 0, std::max(count - 1, 0));
    std::unique_ptr<MapObject> owned = TakeOut(object);
    if (!owned)
        return;
    // AddObject commits the state when it renumbers, which would overwrite savedState, so the old
    // text is copied first and put back afterwards.
    const std::string saved = owned->savedState;
    AddObject(std::move(owned), false, false, z, true);
    object->savedState = saved; // a move keeps the state last recorded
}

// Primitives and traps are counted separately, each from 0, so order numbers compare only within a
// kind. The casts rely on ListOf having filed each object by its GetKind.
void MapEditor::RenumberOrder()
{
    int32_t order = 0;
    for (const auto& primitive : primitives_)
        static_cast<MapPrimitive&>(*primitive).mapOrder = order++;
    order = 0;
    for (const auto& trap : traps_)
        static_cast<MapTrap&>(*trap).mapOrder = order++;
    orderChanged = true;
}

void MapEditor::DeleteObject(MapObject* object)
{
    if (object)
        DeleteObjects({object});
}

// With an undo history the removed objects are handed to it. Without one, the local vector
// destroys them when the function returns.
void MapEditor::DeleteObjects(const std::vector<MapObject*>& doomed)
{
    std::vector<std::unique_ptr<MapObject>> taken = TakeObjects(doomed);
    if (undo)
        undo->KeepDeleted(std::move(taken));
}

// Collects the valid objects, tells the remaining traps, clears the selection and then filters
// each list. The result comes grouped as primitives, traps, flimbs, each in list order, not in the
// order asked for.
std::vector<std::unique_ptr<MapObject>> MapEditor::TakeObjects(const std::vector<MapObject*>& doomed)
{
    std::vector<std::unique_ptr<MapObject>> taken;
    std::unordered_set<const MapObject*> dying;
    std::vector<Trap*> dyingTraps;
    for (MapObject* object : doomed) {
        // Skips nulls, kinds without a list and repeats; the failed insert keeps a trap named
        // twice from being announced twice.
        if (!object || !ListOf(object->GetKind()) || !dying.insert(object).second)
            continue;
        if (object->GetKind() == kMapTrap)
            if (Trap* trap = static_cast<MapTrap*>(object)->GetTrap())
                dyingTraps.push_back(trap);
    }
    // Returns before RenumberOrder, so a call with nothing to remove does not set orderChanged.
    if (dying.empty())
        return taken;
    // Only the kinds that hold other traps are told.
    if (!dyingTraps.empty())
        for (const auto& each : traps_)
            if (Trap* trap = static_cast<MapTrap&>(*each).GetTrap();
                trap && !dying.count(each.get()) && KindTraits(trap->kind).notified_of_removal)
                for (Trap* gone : dyingTraps)
                    trap->ForgetTrap(gone);
    // Callers take them out of the selection first; a pointer left there would dangle.
    std::erase_if(selection, [&dying](const MapObject* object) { return dying.count(object) != 0; });
    for (const int kind : {kMapPrimitive, kMapTrap, kMapFlimb}) {
        ObjectList& list = *ListOf(kind);
        auto* ids = IdMapOf(kind);
        // Compared with the size after filtering, so the visible lists are cleared only for a kind
        // that lost objects; they would otherwise point at objects no longer in the level.
        const size_t before = list.size();
        ObjectList kept;
        kept.reserve(list.size());
        for (std::unique_ptr<MapObject>& object : list) {
            if (!dying.count(object.get())) {
                kept.push_back(std::move(object));
                continue;
            }
            if (ids) {
                const auto entry = ids->find(object->id);
                if (entry != ids->end() && entry->second == object.get())
                    ids->erase(entry);
            }
            taken.push_back(std::move(object));
        }
        list = std::move(kept);
        if (list.size() == before)
            continue;
        if (kind == kMapPrimitive)
            visiblePrimitives.clear();
        if (kind == kMapTrap) {
            visibleTraps.clear();
            visibleTrapsFront.clear();
        }
    }
    RenumberOrder();
    return taken;
}

// Works kind by kind: gathers the entries, pulls the moved objects out of the list, sorts the
// entries by index and merges them back in. An index counts positions in the finished list. A slot
// of the result stays null if its placement was empty or could not be carried out.
std::vector<MapObject*> MapEditor::PlaceObjects(std::vector<Placement> placements)
{
    std::vector<MapObject*> placed(placements.size(), nullptr);
    for (const int kind : {kMapPrimitive, kMapTrap, kMapFlimb}) {
        ObjectList& list = *ListOf(kind);
        auto* ids = IdMapOf(kind);
        struct Entry {
            size_t slot;
            int index;
            std::unique_ptr<MapObject> object;
        };
        std::vector<Entry> entries;
        std::unordered_map<const MapObject*, size_t> moving; // object -> its entry
        for (size_t slot = 0; slot < placements.size(); ++slot) {
            Placement& each = placements[slot];
            MapObject* object = each.filed ? each.filed : each.fresh.get();
            if (!object || object->GetKind() != kind)
                continue;
            if (each.filed) {
                // An object named twice moves once, to the place given first; the later slot stays
                // null.
                if (moving.emplace(object, entries.size()).second)
                    entries.push_back(Entry{slot, each.index, nullptr});
            } else {
                if (ids)
                    (*ids)[object->id] = object;
                placed[slot] = object;
                entries.push_back(Entry{slot, each.index, std::move(each.fresh)});
            }
        }
        if (entries.empty())
            continue;
        // The moved objects leave the list; they go back like the new ones.
        if (!moving.empty()) {
            ObjectList kept;
            kept.reserve(list.size());
            for (auto& object : list) {
                const auto found = moving.find(object.get());
                if (found == moving.end()) {
                    kept.push_back(std::move(object));
                    continue;
                }
                Entry& entry = entries[found->second];
                placed[entry.slot] = object.get();
                entry.object = std::move(object);
            }
            list = std::move(kept);
            // Done only after the walk over the list, because the moving map refers to entries by
            // position and erasing earlier would shift them.
            std::erase_if(entries, [](const Entry& entry) { return !entry.object; }); // not in the list
        }
        // Last ones (-1) after every numbered one; equal indexes in the order given.
        const auto key = [](const Entry& entry) {
            // A negative index becomes the largest int, so the merge below uses up the rest of the
            // list before placing that entry.
            return entry.index < 0 ? std::numeric_limits<int>::max() : entry.index;
        };
        std::stable_sort(entries.begin(), entries.end(),
                         [&key](const Entry& a, const Entry& b) { return key(a) < key(b); });
        ObjectList merged;
        merged.reserve(list.size() + entries.size());
        size_t next = 0;
        for (Entry& entry : entries) {
            // Fills up with old objects until the entry's position is reached. Take A B C D, with
            // D moved to 1 and a new X at 3: the list is A B C, and the merge gives A, D, B, X, C.
            // Two entries with index 2 end up at 2 and 3. An index past the end simply lands last.
            while (next < list.size() && static_cast<int64_t>(merged.size()) < key(entry))
                merged.push_back(std::move(list[next++]));
            merged.push_back(std::move(entry.object));
        }
        while (next < list.size())
            merged.push_back(std::move(list[next++]));
        list = std::move(merged);
        if (kind == kMapPrimitive)
            visiblePrimitives.clear();
        if (kind == kMapTrap) {
            visibleTraps.clear();
            visibleTrapsFront.clear();
        }
    }
    RenumberOrder();
    return placed;
}

void MapEditor::CollectLinkedTraps(MapObject* object)
{
    if (!object)
        return;
    object->linkedTrapIds.clear();
    object->linkedTrapIds.push_back(0xFFFFFFFFu); // -1
    for (const auto& each : traps_) {
        Trap* trap = static_cast<MapTrap&>(*each).GetTrap();
        // The call is used here as a question: its result tells whether this trap links to the
        // object.
        if (trap && trap->DrawEditorLinks(object, false))
            object->linkedTrapIds.push_back(each->id);
    }
}

// Leaves selectionBounds as it was; callers that need the rectangle call UpdateSelectionBounds
// afterwards.
void MapEditor::ToggleSelection(MapObject* object, bool keep)
{
    if (!object)
        return;
    const auto it = std::find(selection.begin(), selection.end(), object);
    if (it == selection.end())
        selection.push_back(object);
    else if (!keep)
        selection.erase(it);
}

bool MapEditor::IsSelected(const MapObject* object) const
{
    return std::find(selection.begin(), selection.end(), object) != selection.end();
}

// Without commit the changes gather in the open undo step, so several edits in a panel can become
// one step. ApplyPanelChange works that way, and CloseObjectPanel commits when it applies.
void MapEditor::ApplyToObjects(Primitive* panel, bool commit)
{
    if (!panel)
        return;
    Landscape* landscape = view ? GameLandscape() : nullptr;
    // Makes the editor's view the current viewport while the panel is applied; the previous one is
    // put back at the end. An early return added in between would have to restore it too.
    LandscapeViewport* previous = landscape ? landscape->MakeCurrent(EditorViewBase(view)) : nullptr;
    // Walks a copy, so a change to the selection while a panel is being applied does not break the
    // loop.
    for (MapObject* object : std::vector<MapObject*>(selection)) {
        object->ApplyConfigProps(panel);
        if (undo)
            undo->RecordChange(object, kUndoModified);
    }
    panel->ClearPressed();
    UpdateSelectionBounds();
    if (commit && undo)
        undo->CommitStep();
    if (landscape)
        landscape->MakeCurrent(previous);
}

// The focus is released before applying so that the typed text is in, and again afterwards in case
// it came back. propsPanel is cleared last, since the steps before it still use the panel.
void MapEditor::CloseObjectPanel(bool apply)
{
    if (!propsPanel)
        return;
    if (apply) {
        // A field still being typed in counts, as it does when the focus leaves it.
        ReleaseFocusWithin(propsPanel);
        ApplyToObjects(propsPanel, true);
    }
    ReleaseFocusWithin(propsPanel); // the keys go to the editor again
    Trap::EndEditing();
    propsPanel->Deactivate();
    propsPanel = nullptr;
}

void MapEditor::ReleaseFocusWithin(Primitive* window)
{
    const auto inside = [window](const Primitive* control) {
        for (const Primitive* up = control; up; up = up->parent)
            if (up == window)
                return true;
        return false;
    };
    // The focus falls back to the one before; a few rounds leave every field of the window.
    for (int round = 0; round < 4 && GetKeyboardFocus() && inside(GetKeyboardFocus()); ++round)
        SetKeyboardFocus(nullptr);
}

void MapEditor::CommitObjectStates()
{
    for (const ObjectList* list : {&primitives_, &traps_, &flimbs_})
        for (const auto& object : *list)
            object->CommitState();
}

void MapEditor::UpdateSelectionBounds()
{
    selectionBounds = gfx::RECT{};
    bool first = true;
    for (const MapObject* object : selection) {
        const gfx::RECT bounds = object->GetBounds();
        // The first object replaces the zero rectangle instead of being merged with it. Otherwise
        // a lone object spanning 100 to 200 would give bounds from 0 to 200. An empty selection
        // leaves the rectangle zero.
        if (first) {
            selectionBounds = bounds;
            first = false;
            continue;
        }
        selectionBounds.left = std::min(selectionBounds.left, bounds.left);
        selectionBounds.top = std::min(selectionBounds.top, bounds.top);
        selectionBounds.right = std::max(selectionBounds.right, bounds.right);
        selectionBounds.bottom = std::max(selectionBounds.bottom, bounds.bottom);
    }
}

void MapEditor::RecordSelection(int32_t action)
{
    // Refreshed even without an undo history, so callers can rely on the bounds after any call.
    UpdateSelectionBounds();
    if (!undo)
        return;
    for (MapObject* object : selection)
        undo->RecordChange(object, action);
    undo->CommitStep();
}

void MapEditor::SetImageOfSelection(const std::string& imageName)
{
    for (MapObject* object : selection)
        if (object->GetKind() == kMapPrimitive)
            static_cast<MapPrimitive*>(object)->SetImage(imageName);
    // The step covers the whole selection, including traps and flimbs whose image was not touched.
    RecordSelection(kUndoModified);
}

// Looks through objects of any kind, so the id is unique in the whole level and the kind is not
// needed. The counter only moves forward: if it stands at 0x7FFFFFFF, that value is skipped and
// 0x80000000 is tried next.
uint32_t MapEditor::TakeFreshId(int /*kind*/)
{
    for (;;) {
        const uint32_t id = MapObject::nextId++;
        if (!IsUnreadableId(id) && !FindObject(id))
            return id;
    }
}

// Expects the lists and id maps to be filled already. The counter is set first, because the later
// passes draw their fresh ids from it.
void MapEditor::FixObjectIds()
{
    uint32_t largest = 0;
    bool any = false;
    // Ids that are about to be replaced do not count: 0xFFFFFFFF would wrap the counter.
    for (const ObjectList* list : {&primitives_, &traps_, &flimbs_})
        for (const auto& object : *list) {
            if (IsUnreadableId(object->id))
                continue;
            largest = any ? std::max(largest, object->id) : object->id;
            any = true;
        }
    // With ids 3, 7 and 0xFFFFFFFF the largest counted is 7, so the counter becomes 8 and a trap
    // holding 0xFFFFFFFF takes 8. Without a usable id the counter stays where it is.
    if (any)
        MapObject::nextId = largest + 1;

    for (const auto& trap : traps_)
        if (IsUnreadableId(trap->id))
            Renumber(*trap, TakeFreshId(kMapTrap), &trapIds_);

    // An id used twice in a kind stays with the later object, as the id maps file them.
    for (const int kind : {kMapTrap, kMapPrimitive}) {
        auto* ids = IdMapOf(kind);
        for (const auto& object : *ListOf(kind)) {
            const auto entry = ids->find(object->id);
            // The map holds the last object filed under an id. If traps A and B both have id 5,
            // the entry points at B, so B is skipped and A is renumbered.
            if (entry != ids->end() && entry->second == object.get())
                continue;
            const uint32_t old = object->id;
            const uint32_t fresh = TakeFreshId(kind);
            WriteLog("WARNING: %s id %u is used twice; the earlier one takes id %u\n", KindName(kind), old, fresh);
            // Null is passed because the old entry belongs to the later object and must stay; the
            // fresh id is filed on the next line.
            Renumber(*object, fresh, nullptr);
            (*ids)[fresh] = object.get();
        }
    }
    // Stands in for the id map that flimbs lack by noting the last position of each id. With ids
    // 4, 9, 4 it holds 2 for id 4, so the flimb at position 0 is renumbered.
    std::unordered_map<uint32_t, size_t> lastFlimb;
    for (size_t i = 0; i < flimbs_.size(); ++i)
        lastFlimb[flimbs_[i]->id] = i;
    for (size_t i = 0; i < flimbs_.size(); ++i) {
        MapObject& flimb = *flimbs_[i];
        if (lastFlimb[flimb.id] == i)
            continue;
        const uint32_t old = flimb.id;
        const uint32_t fresh = TakeFreshId(kMapFlimb);
        WriteLog("WARNING: %s id %u is used twice; the earlier one takes id %u\n", KindName(kMapFlimb), old, fresh);
        Renumber(flimb, fresh, nullptr);
    }
}

// The first store that accepts the field keeps it, and fields_ takes what neither accepts.
// FieldText asks in the same order, so a value is read back from where it was written while the
// same windows are open.
void MapEditor::SetFieldText(const std::string& field, const std::string& text)
{
    if (settingsStore && settingsStore->SetFieldText(field, text))
        return;
    if (groupSettingsStore && groupSettingsStore->SetFieldText(field, text))
        return;
    fields_[field] = text;
}

void MapEditor::SetFieldValue(const std::string& field, int32_t value)
{
    SetFieldText(field, std::to_string(value));
}

std::string MapEditor::FieldText(const std::string& field) const
{
    if (std::string held; settingsStore && settingsStore->FieldText(field, held))
        return held;
    if (std::string held; groupSettingsStore && groupSettingsStore->FieldText(field, held))
        return held;
    const auto it = fields_.find(field);
    return it == fields_.end() ? std::string() : it->second;
}

void MapEditor::AddFieldEntry(const std::string& field, const std::string& entry)
{
    if (!settingsStore || !settingsStore->AddFieldEntry(field, entry))
        lists_[field].push_back(entry);
}

// The reference points into the store, into lists_ or at a shared empty vector. Copy the entries
// if they must outlive a change to the field or a ResetSettings.
const std::vector<std::string>& MapEditor::FieldEntries(const std::string& field) const
{
    static const std::vector<std::string> none;
    if (settingsStore)
        if (const std::vector<std::string>* held = settingsStore->FieldEntries(field))
            return *held;
    const auto it = lists_.find(field);
    return it == lists_.end() ? none : it->second;
}

// Keeps the numbers and the text fields in step; setting width or height directly would leave the
// fields with the old size.
void MapEditor::SetLevelSize(int32_t w, int32_t h)
{
    width = w;
    height = h;
    SetFieldValue("width", w);
    SetFieldValue("height", h);
}

void MapEditor::CentreView(int32_t x, int32_t y, float zoom)
{
    viewX = x;
    viewY = y;
    viewZoom = zoom;
}

MapEditor& Editor()
{
    if (g_installedEditor)
        return *g_installedEditor;
    // Made on first use and never destroyed: ShutdownEditor empties it while the GUI and the
    // image cache still exist, and nothing of it is left for the exit to tear down.
    static MapEditor* const runEditor = new MapEditor();
    return *runEditor;
}

// Picking is cancelled while the old editor is still current. Null goes back to the run's own
// editor. The editor that was installed is neither reset nor destroyed here.
void SetCurrentEditor(MapEditor* editor)
{
    CancelPicking();
    g_installedEditor = editor;
    NoteEditorOpen();
}

void ShutdownEditor()
{
    // Cleared first so that Editor() yields the run's own editor, the one to be emptied; an
    // installed editor is left to its owner.
    g_installedEditor = nullptr;
    Editor().Reset();
}

void EditorNotice(const std::string& text, int32_t sender)
{
    MapEditor& editor = Editor();
    if (editor.IsOpen())
        editor.messages.Add(text, sender);
    else
        Controller().messages.Add(text, sender);
}

void ApplyPanelChange(Primitive* /*parent*/, Primitive* control)
{
    if (!control)
        return;
    // The layout panel holding the control is preferred, then its owning window. If neither is
    // found, ApplyToObjects gets null and does nothing.
    Primitive* window = LayoutPanel::Of(control);
    if (!window)
        window = control->FindOwningWindow();
    Editor().ApplyToObjects(window, false);
}

void EditorToggleSelection(MapObject* object, bool keep)
{
    Editor().ToggleSelection(object, keep);
}

void EditorCollectLinkedTraps(MapObject* object)
{
    Editor().CollectLinkedTraps(object);
}

void EditorApplyToObjects(Primitive* panel, bool commit)
{
    Editor().ApplyToObjects(panel, commit);
}

// Does nothing while the editor is closed, so trap code can call it without checking. The record
// joins the open step until EditorCommitStep closes it.
void EditorRecordChange(MapObject* object, int32_t action)
{
    if (UndoHistory* undo = Editor().undo.get())
        undo->RecordChange(object, action);
}

void EditorCommitStep()
{
    if (UndoHistory* undo = Editor().undo.get())
        undo->CommitStep();
}

void EditorFixObjectIds()
{
    Editor().FixObjectIds();
}

void EditorRenumberOrder()
{
    Editor().RenumberOrder();
}

std::array<GroupSetup, kLevelGroupCount>& EditorGroups()
{
    return Editor().groups;
}

bool EditorReadOnly()
{
    return Editor().readOnly;
}

// Only the pointer is stored, so the screen must outlive its installation. Null brings back the
// container's own drawing and input.
void SetEditorScreen(IEditorScreen* screen)
{
    g_editorScreen = screen;
}

IEditorScreen* InstalledEditorScreen()
{
    return g_editorScreen;
}
