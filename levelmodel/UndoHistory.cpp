/*
 * Keeps the editor's changes as records of an object's state text before and after, grouped by
 * step number. RecordChange opens a step and gathers its records, KeepDeleted hands over the
 * objects taken out, and CommitStep closes it. The number in step is the one the next change will
 * get: records below it can be undone, those at or above it redone. Undo and Redo move that number
 * and let ApplyStep put the texts, and the objects that come and go, back into the editor.
 */
#include "levelmodel/UndoHistory.h"

#include "app/Log.h"
#include "app/XmlUtil.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "traps/Trap.h"
#include "world/Flimb.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>

namespace {

// The text of a child of the state's root element, "" when there is none.
std::string StateChildText(const std::string& state, const char* name)
{
    XmlDocument doc = XmlParseBuffer(state.data(), state.size(), "object-state");
    return XmlNodeText(XmlGetChild(XmlChildren(XmlRoot(doc.get())), name));
}

// A deleted or created object made anew from its record, holding the text, under the
// record's id (a text cannot carry every id: 0 among them). Null when it cannot be made.
std::unique_ptr<MapObject> RemakeObject(const UndoRecord& record, const std::string& text)
{
    // A remade object takes no new number: the counter stays where the level left it.
    const uint32_t counter = MapObject::nextId;
    std::unique_ptr<MapObject> made = MakeObjectFromRecord(record);
    // With the counter at 40, record 12 leaves it at 40 and record 57 moves it to 58, so a later
    // object cannot get an id that is in use again.
    MapObject::nextId = std::max(counter, record.id + 1);
    if (!made)
        return nullptr;
    made->LoadState(text);
    // Set after LoadState, which may have put another id from the text into the object and its
    // trap.
    made->id = record.id;
    if (auto* placed = dynamic_cast<MapTrap*>(made.get()); placed && placed->GetTrap())
        placed->GetTrap()->id = record.id;
    return made;
}

// The order number a state text holds, -1 when it has none (read without parsing the text).
int OrderNumberOf(const std::string& state)
{
    static constexpr std::string_view kTag = "<map_order>";
    // Searched from the end, because a placed trap writes its order after the trap's own children.
    const size_t at = state.rfind(kTag);
    if (at == std::string::npos)
        return -1;
    const char* digits = state.c_str() + at + kTag.size();
    char* end = nullptr;
    const long value = std::strtol(digits, &end, 10);
    // Text without digits, a negative number or one above INT32_MAX also counts as no order;
    // ApplyStep then asks the object itself.
    return end != digits && value >= 0 && value <= INT32_MAX ? static_cast<int>(value) : -1;
}

} // namespace

std::unique_ptr<MapObject> MakeObjectFromRecord(const UndoRecord& record)
{
    // What is needed to make the object is read from the record's after text, which RecordChange
    // fills for deletions too.
    switch (record.kind) {
    case kMapPrimitive:
        return std::make_unique<MapPrimitive>(StateChildText(record.after, "filename"));
    case kMapTrap: {
        const std::string type = StateChildText(record.after, "type");
        std::unique_ptr<Trap> trap = Trap::Create(Trap::KindFromName(type.c_str()));
        if (!trap) {
            WriteLog("WARNING: undo cannot make a trap of type [%.100s]; object %u left out\n", type.c_str(),
                     record.id);
            return nullptr;
        }
        return std::make_unique<MapTrap>(std::move(trap));
    }
    case kMapFlimb: {
        auto flimb = std::make_unique<Flimb>();
        flimb->Init();
        return std::make_unique<MapFlimb>(std::move(flimb));
    }
    default:
        WriteLog("WARNING: undo record of object %u has kind %d; left out\n", record.id, record.kind);
        return nullptr;
    }
}

namespace {

uint64_t RecordKey(int32_t kind, uint32_t id)
{
    // The kind fills the upper half, so objects of different kinds with the same id get separate
    // records: kind 2 with id 5 gives 0x200000005.
    return (static_cast<uint64_t>(static_cast<uint32_t>(kind)) << 32) | id;
}

int32_t FlimbIndex(const MapEditor& owner, const MapObject* object)
{
    const auto& flimbs = owner.Flimbs();
    for (size_t i = 0; i < flimbs.size(); ++i)
        if (flimbs[i].get() == object)
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace

// Folds repeated changes of one object within a step into one record. The before text comes from
// savedState, the state at the last commit, and stays; the action and the after text are replaced
// on each call. A deletion has to be recorded while the object is still in the model, or a flimb's
// list index would be -1.
void UndoHistory::RecordChange(MapObject* object, int32_t action)
{
    if (!object)
        return;
    if (!stepOpen) {
        // The first change after an undo drops what could have been redone: at step 3, the records
        // of step 3 and later go.
        if (!records.empty())
            std::erase_if(records, [this](const UndoRecord& record) { return record.step >= step; });
        openRecords_.clear();
    }
    const uint64_t key = RecordKey(object->GetKind(), object->id);
    UndoRecord* record = nullptr;
    if (const auto found = openRecords_.find(key); found != openRecords_.end())
        record = &records[found->second];
    const bool made = record == nullptr;
    UndoRecord fresh;
    if (made) {
        fresh.id = object->id;
        fresh.step = step;
        fresh.kind = object->GetKind();
        fresh.before = object->savedState;
        record = &fresh;
    }
    record->action = action;
    record->after = object->CaptureState();
    if (record->kind == kMapFlimb)
        record->listIndex = FlimbIndex(owner, object);
    // Creating or deleting counts as a change whatever the texts say; a modification counts only
    // when the text differs. One such record is enough to keep the whole step.
    if (action == kUndoCreated || action == kUndoDeleted || record->after != record->before)
        stepChanged = true;
    if (made) {
        // The position is stored and not a pointer, since push_back may move the records in
        // memory.
        openRecords_[key] = records.size();
        records.push_back(std::move(fresh));
    }
    stepOpen = true;
}

void UndoHistory::CommitStep()
{
    if (!stepOpen)
        return;
    stepOpen = false;
    openRecords_.clear();
    if (!stepChanged) {
        // Nothing changed: the step's records go, and the next change takes its number.
        std::erase_if(records, [this](const UndoRecord& record) { return record.step == step; });
        return;
    }
    stepChanged = false;
    // The state just recorded becomes the starting point of each object's next record. Deleted
    // objects are passed over because they are no longer in the model.
    for (const UndoRecord* record : RecordsOf(step))
        if (record->action != kUndoDeleted)
            if (MapObject* object = owner.FindObjectOfKind(record->kind, record->id))
                object->savedState = record->after;
    ++step;
    owner.modified = true;
}

void UndoHistory::KeepDeleted(std::vector<std::unique_ptr<MapObject>> taken)
{
    // Has to run before CommitStep, which closes the step and clears openRecords_. Objects without
    // a deletion record in this step are destroyed with the passed list.
    if (!stepOpen)
        return;
    for (std::unique_ptr<MapObject>& object : taken) {
        const auto found = openRecords_.find(RecordKey(object->GetKind(), object->id));
        if (found == openRecords_.end())
            continue;
        UndoRecord& record = records[found->second];
        if (record.action == kUndoDeleted)
            record.kept = std::move(object);
    }
}

std::vector<const UndoRecord*> UndoHistory::RecordsOf(int32_t stepNumber) const
{
    std::vector<const UndoRecord*> found;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        // Stopping early works because the records lie in rising step order: new ones are appended
        // with the current step, after any of that step or later were erased.
        if (it->step < stepNumber)
            break;
        if (it->step == stepNumber)
            found.push_back(&*it);
    }
    return found;
}

// Handles the records of the current step in three phases: sort them into leaving and coming, take
// out what leaves, then place what comes or changed. The affected objects left in the model become
// the selection.
bool UndoHistory::ApplyStep(bool forwards)
{
    // The step's records, newest first.
    std::vector<UndoRecord*> found;
    for (auto it = records.rbegin(); it != records.rend() && it->step >= step; ++it)
        if (it->step == step)
            found.push_back(&*it);
    owner.selection.clear();
    // Undo takes away what the step made; redo takes away what it deleted.
    const int32_t goes = forwards ? kUndoDeleted : kUndoCreated;
    const int32_t comes = forwards ? kUndoCreated : kUndoDeleted;
    std::vector<MapObject*> leaving;
    // Remembers whose record each object belongs to, because TakeObjects hands back only the
    // objects.
    std::unordered_map<const MapObject*, UndoRecord*> leavingRecords;
    std::vector<MapEditor::Placement> placements;
    for (UndoRecord* record : found) {
        const std::string& text = forwards ? record->after : record->before;
        MapObject* existing = owner.FindObjectOfKind(record->kind, record->id);
        if (record->action == goes) {
            if (existing) {
                leaving.push_back(existing);
                leavingRecords[existing] = record;
            }
            continue;
        }
        if (record->action != comes && record->action != kUndoModified)
            continue;
        MapEditor::Placement placement;
        if (existing) {
            // Never a second copy: an object still there takes the text.
            existing->LoadState(text);
            placement.filed = existing;
        } else if (record->action == comes && record->kept) {
            // The very object the step took out, as it was: its order comes from the text.
            placement.fresh = std::move(record->kept);
            // A kept object is not loaded from the text, so its order is read straight from there.
            placement.index = OrderNumberOf(text);
        } else if (record->action == comes) {
            placement.fresh = RemakeObject(*record, text);
            if (!placement.fresh)
                continue;
        } else {
            continue;
        }
        const MapObject& object = placement.filed ? *placement.filed : *placement.fresh;
        if (object.GetKind() == kMapFlimb) {
            if (placement.filed) {
                owner.selection.push_back(placement.filed); // a flimb keeps its place
                continue;
            }
            // A flimb goes back to the list position noted in its record, not to one from a
            // drawing order.
            placement.index = record->listIndex;
        } else if (!(placement.fresh && placement.index >= 0)) {
            // An object that was loaded from the text has its order from there already, so it can
            // be asked directly.
            placement.index = object.GetZOrder();
        }
        placements.push_back(std::move(placement));
    }
    // What leaves is kept with its record, to come back as itself.
    for (std::unique_ptr<MapObject>& object : owner.TakeObjects(leaving))
        if (UndoRecord* record = leavingRecords[object.get()])
            record->kept = std::move(object);
    for (MapObject* object : owner.PlaceObjects(std::move(placements)))
        if (object)
            owner.selection.push_back(object);
    owner.UpdateSelectionBounds();
    // Tells whether the step had records; Redo moves on only then.
    return !found.empty();
}

void UndoHistory::Undo()
{
    if (records.empty() || (step == 0 && !stepOpen))
        return;
    // An open step with records is undone itself and keeps its number; otherwise the step before
    // is undone. At step 3 with changes still open, step 3 is taken back; with none open, the
    // number drops to 2 first.
    if (step > 0 && !(stepOpen && records.back().step == step))
        --step;
    // The step is closed without a commit, and its records stay so that Redo can apply them again.
    stepOpen = false;
    stepChanged = false;
    openRecords_.clear();
    ApplyStep(false);
}

void UndoHistory::Redo()
{
    if (records.empty())
        return;
    // An open step is closed properly first. Its first change already dropped the records that
    // could be redone, so after a real change there is nothing to redo.
    if (stepOpen)
        CommitStep();
    if (ApplyStep(true))
        ++step;
}

void UndoHistory::Clear()
{
    // Deleted objects kept for a return are destroyed with their records.
    records.clear();
    openRecords_.clear();
    step = 0;
    stepOpen = false;
    stepChanged = false;
}
