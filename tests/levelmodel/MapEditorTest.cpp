// The level editor's model: filing objects in their lists and order, lookups by id, the
// ids after a load, and the undo history's steps.
#include "app/XmlUtil.h"
#include "game/GameController.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "tests/support/LevelFixture.h"
#include "tests/support/LogCapture.h"
#include "traps/Trap.h"
#include "world/Flimb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives one MapEditor, registered as the current editor, through filing, lookup, renumbering and
// undo. Prim, PlaceTrap and PlaceFlimb hand a new object to AddObject, which takes ownership, and
// return a raw pointer to it. An undo step is made by changing objects and then calling
// RecordSelection, or by RecordChange for each object followed by CommitStep; Undo and Redo then
// bring back recorded states. Undoing a creation or redoing a deletion destroys objects, and the
// opposite makes new ones, so older pointers must be fetched again from the lists. The id counter
// is static and outlives each test, which is why SetUp empties the model first.
class MapEditorTest : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        SetCurrentEditor(&editor);
        editor.ClearObjects();
        // Notices reach this model's own message list only while it is open.
        editor.Open();
    }
    void TearDown() override
    {
        editor.Reset();
        SetCurrentEditor(nullptr);
        LevelFixture::TearDown();
    }

    MapPrimitive* Prim(int x = 0, int index = -1)
    {
        auto made = std::make_unique<MapPrimitive>();
        made->SetPosition(x, 0);
        // Both leading flags are false here, so filing an object this way adds no undo step.
        return static_cast<MapPrimitive*>(editor.AddObject(std::move(made), false, false, index, true));
    }
    MapTrap* PlaceTrap(int32_t kind, int x = 0)
    {
        auto made = std::make_unique<MapTrap>(Trap::Create(kind));
        made->SetPosition(x, 10);
        return static_cast<MapTrap*>(editor.AddObject(std::move(made), false, false, -1, true));
    }
    MapFlimb* PlaceFlimb(int x = 0)
    {
        auto flimb = std::make_unique<Flimb>();
        flimb->Init();
        flimb->type = kWalk;
        auto made = std::make_unique<MapFlimb>(std::move(flimb));
        made->SetPosition(x, 20);
        return static_cast<MapFlimb*>(editor.AddObject(std::move(made), false, false, -1, true));
    }
    // The x of each primitive in list order, and their order numbers.
    std::vector<int> PrimitiveXs() const
    {
        std::vector<int> xs;
        int order = 0;
        for (const auto& object : editor.Primitives()) {
            int x = 0, y = 0;
            object->GetPosition(x, y);
            xs.push_back(x);
            // An object's order number must equal its place in the list after every insertion or
            // move.
            EXPECT_EQ(object->GetZOrder(), order++);
        }
        return xs;
    }
    // Moves each selected object and records the move as one step.
    void MoveSelection(int dx)
    {
        for (MapObject* object : editor.selection) {
            int x = 0, y = 0;
            object->GetPosition(x, y);
            object->SetPosition(x + dx, y);
        }
        // Recording comes after the move: until then savedState still holds the text from before
        // it, which is what an undo returns to.
        editor.RecordSelection(kUndoModified);
    }
    static int X(const MapObject* object)
    {
        int x = 0, y = 0;
        object->GetPosition(x, y);
        return x;
    }

    MapEditor editor;
};

TEST_F(MapEditorTest, AddObjectPutsTheObjectAtItsIndex)
{
    // Index 2 puts 9 in front of the object that was there, giving 1, 2, 9, 3. Both -1 and an
    // index past the end append.
    const std::pair<int, std::vector<int>> cases[] = {
        {-1, {1, 2, 3, 9}}, {0, {9, 1, 2, 3}}, {2, {1, 2, 9, 3}}, {3, {1, 2, 3, 9}}, {99, {1, 2, 3, 9}}};
    for (const auto& [index, expected] : cases) {
        SCOPED_TRACE(index);
        editor.ClearObjects();
        for (int x : {1, 2, 3})
            Prim(x);
        Prim(9, index);
        EXPECT_EQ(PrimitiveXs(), expected);
    }
    // Traps go into their own list; flimbs are appended and have no order.
    MapTrap* trap = PlaceTrap(21);
    MapFlimb* flimb = PlaceFlimb();
    // Order counts within the object's own list, so the trap gets 0 although four primitives are
    // filed.
    EXPECT_EQ(trap->GetZOrder(), 0);
    EXPECT_EQ(flimb->GetZOrder(), -1);
    // Four primitives are left from the last case, plus the trap and the flimb.
    EXPECT_EQ(editor.ObjectCount(), 6u);
    EXPECT_TRUE(editor.orderChanged);
}

TEST_F(MapEditorTest, SetObjectOrderKeepsTheObjectWithinItsList)
{
    // The primitive with x 3 starts at index 2, and z is its final index after the move: 1 gives
    // 1, 3, 2, 4. Values outside the list are held to its ends, so -5 acts as 0 and 1000 as 3.
    const std::pair<int, std::vector<int>> cases[] = {
        {-5, {3, 1, 2, 4}}, {0, {3, 1, 2, 4}}, {3, {1, 2, 4, 3}}, {1000, {1, 2, 4, 3}}, {1, {1, 3, 2, 4}}};
    for (const auto& [z, expected] : cases) {
        SCOPED_TRACE(z);
        editor.ClearObjects();
        for (int x : {1, 2, 3, 4})
            Prim(x);
        editor.SetObjectOrder(editor.Primitives()[2].get(), z);
        EXPECT_EQ(PrimitiveXs(), expected);
    }
    MapFlimb* flimb = PlaceFlimb();
    // A flimb has no order number, so the call must leave it filed where it is.
    editor.SetObjectOrder(flimb, 0);
    EXPECT_EQ(editor.Flimbs().back().get(), flimb);
}

TEST_F(MapEditorTest, IdsAndLookups)
{
    // This primitive uses up id 1. Only because ClearObjects sets the counter back does the next
    // one get 1 again.
    Prim();
    editor.ClearObjects();
    // A new level numbers its objects from 1: a level file cannot carry the id 0.
    MapPrimitive* primitive = Prim();
    MapTrap* trap = PlaceTrap(21);
    MapFlimb* flimb = PlaceFlimb();
    EXPECT_EQ(primitive->id, 1u);
    EXPECT_EQ(trap->id, 2u);
    EXPECT_EQ(trap->GetTrap()->id, 2u);
    EXPECT_EQ(flimb->id, 3u);

    EXPECT_EQ(editor.FindObject(1), primitive);
    EXPECT_EQ(editor.FindObject(2), trap);
    EXPECT_EQ(editor.FindObject(3), flimb);
    EXPECT_EQ(editor.FindObject(77), nullptr);
    // FindTrapObject returns the Trap inside the placed object, while FindTrap returns the placed
    // object itself.
    EXPECT_EQ(editor.FindTrapObject(2), trap->GetTrap());
    EXPECT_EQ(editor.FindTrapObject(1), nullptr); // a primitive's id
    EXPECT_EQ(editor.FindPrimitive(2), nullptr);

}

TEST_F(MapEditorTest, FixObjectIdsRefilesRenumberedTrapsAndDoubles)
{
    LogCapture log;
    std::vector<MapTrap*> traps;
    // 0, 0x7FFFFFFF and 0xFFFFFFFF are ids that reading a level file refuses, and 40 is used
    // twice.
    for (uint32_t id : {0u, 0x7FFFFFFFu, 40u, 0xFFFFFFFFu, 40u}) {
        auto made = std::make_unique<MapTrap>(Trap::Create(21));
        made->id = id;
        made->GetTrap()->id = id;
        traps.push_back(static_cast<MapTrap*>(editor.AddObject(std::move(made), false, false, -1, false)));
    }
    auto primitive = std::make_unique<MapPrimitive>();
    // The largest usable id decides where renumbering starts, whatever the kind of its owner: 50
    // here, so the first new id is 51.
    primitive->id = 50;
    editor.AddObject(std::move(primitive), false, false, -1, false);
    editor.FixObjectIds();

    // The counter goes past the largest id that a file can carry.
    EXPECT_EQ(traps[0]->id, 51u);
    EXPECT_EQ(traps[1]->id, 52u);
    EXPECT_EQ(traps[3]->id, 53u);
    EXPECT_EQ(traps[4]->id, 40u); // the later of a doubled id keeps it
    // Refused ids are replaced first, in list order, taking 51 to 53. The doubled id comes after
    // them and takes 54.
    EXPECT_EQ(traps[2]->id, 54u);
    for (MapTrap* trap : traps) {
        // Lookup has to follow the new ids, and the earlier of the doubled traps must be reachable
        // again under its own.
        EXPECT_EQ(editor.FindTrap(trap->id), trap) << trap->id;
        EXPECT_EQ(trap->GetTrap()->id, trap->id);
    }
    EXPECT_EQ(editor.FindTrap(0), nullptr);
    EXPECT_TRUE(log.Contains("WARNING: trap id 40 is used twice; the earlier one takes id 54"));
    EXPECT_EQ(MapObject::nextId.load(), 55u);
}

TEST_F(MapEditorTest, UndoRedoAndANewChangeDropsWhatCouldBeRedone)
{
    auto made = std::make_unique<MapPrimitive>();
    made->SetPosition(10, 0);
    // With both flags true, AddObject records the creation as a step and selects the object, which
    // MoveSelection below relies on.
    MapObject* object = editor.AddObject(std::move(made), true, true, -1, true);
    EXPECT_EQ(editor.undo->step, 1);
    EXPECT_TRUE(editor.modified);

    // The two moves are steps of their own, 10 to 15 and 15 to 20, so each undo takes back 5.
    MoveSelection(5);
    MoveSelection(5);
    EXPECT_EQ(X(object), 20);
    editor.undo->Undo();
    EXPECT_EQ(X(object), 15);
    EXPECT_EQ(editor.selection, std::vector<MapObject*>{object});
    editor.undo->Undo();
    EXPECT_EQ(X(object), 10);
    editor.undo->Redo();
    EXPECT_EQ(X(object), 15);

    // A new change drops the step that could have been redone.
    editor.selection = {object};
    // The history stands at x 15 with the move to 20 still open to redo. Moving by 100 replaces
    // that move, so the next undo goes from 115 back to 15.
    MoveSelection(100);
    EXPECT_EQ(X(object), 115);
    editor.undo->Redo();
    EXPECT_EQ(X(object), 115);
    EXPECT_TRUE(editor.selection.empty()); // a redo at the newest step only empties the selection
    editor.undo->Undo();
    EXPECT_EQ(X(object), 15);

    // Undoing the creation deletes the object; redoing makes it anew from its state.
    editor.undo->Undo();
    // The first of these two undos returns x to 10, and the second takes back the creation. From
    // here on the old object pointer is dead.
    editor.undo->Undo();
    EXPECT_EQ(editor.ObjectCount(), 0u);
    editor.undo->Redo();
    ASSERT_EQ(editor.Primitives().size(), 1u);
    // The new object is read through the list because it is a different one, made from the state
    // recorded at creation.
    EXPECT_EQ(X(editor.Primitives()[0].get()), 10);
    EXPECT_EQ(editor.selection.size(), 1u);
}

TEST_F(MapEditorTest, UndoWithoutRecordsChangesNothing)
{
    MapPrimitive* primitive = Prim(4);
    editor.selection = {primitive};
    // With an empty history both calls leave even the selection alone, unlike a redo at the newest
    // step, which empties it.
    editor.undo->Undo();
    editor.undo->Redo();
    EXPECT_EQ(editor.selection, std::vector<MapObject*>{primitive});
    EXPECT_EQ(editor.undo->step, 0);
    EXPECT_EQ(X(primitive), 4);
}

TEST_F(MapEditorTest, AStepThatChangesNothingKeepsModifiedAndTheSelection)
{
    MapPrimitive* a = Prim(1);
    MapPrimitive* b = Prim(2);
    editor.selection = {a};
    MoveSelection(10);
    editor.modified = false;

    editor.selection = {b, a};
    // No state text differs from its saved one, so the step is closed without being kept. Were it
    // kept, the next undo would use itself up on nothing instead of moving a from 11 back to 1.
    editor.RecordSelection(kUndoModified); // nothing moved
    EXPECT_FALSE(editor.modified);
    EXPECT_EQ(editor.selection, (std::vector<MapObject*>{b, a}));
    EXPECT_EQ(editor.undo->step, 1);
    EXPECT_FALSE(editor.undo->stepOpen);
    // The next undo undoes the step before it.
    editor.undo->Undo();
    EXPECT_EQ(X(a), 1);
    EXPECT_EQ(X(b), 2);
}

TEST_F(MapEditorTest, AnUndoneTrapDeletionReturnsTheTrapAtItsOrder)
{
    PlaceTrap(1, 100);
    MapTrap* middle = PlaceTrap(21, 200);
    PlaceTrap(22, 300);
    middle->GetTrap()->tint = 0x123456;
    // The tint was set directly on the trap, so the saved state has to catch up before the
    // deletion is recorded.
    middle->CommitState();
    const uint32_t id = middle->id;
    const std::string state = middle->CaptureState();

    editor.selection = {middle};
    // The record needs the living object, so it is made before DeleteObject. The selection is
    // emptied in between because it holds a raw pointer to the object about to go.
    editor.undo->RecordChange(middle, kUndoDeleted);
    editor.selection.clear();
    editor.DeleteObject(middle);
    editor.undo->CommitStep();
    ASSERT_EQ(editor.Traps().size(), 2u);
    EXPECT_EQ(editor.FindTrap(id), nullptr);

    editor.undo->Undo();
    ASSERT_EQ(editor.Traps().size(), 3u);
    // Index 1 puts the trap back between its two neighbours, not at the end of the list.
    auto* back = static_cast<MapTrap*>(editor.Traps()[1].get());
    // The trap must return under its old id, since links from other traps refer to it by that
    // number.
    EXPECT_EQ(back->id, id);
    EXPECT_EQ(back->GetTrap()->kind, 21);
    EXPECT_EQ(back->GetTrap()->id, id);
    EXPECT_EQ(back->GetTrap()->tint, 0x123456u);
    EXPECT_EQ(back->CaptureState(), state);
    EXPECT_EQ(editor.FindTrap(id), back);
    EXPECT_EQ(editor.selection, std::vector<MapObject*>{back});

    editor.undo->Redo();
    EXPECT_EQ(editor.Traps().size(), 2u);
    // Redo destroys the restored trap, so no pointer to it may remain selected.
    EXPECT_TRUE(editor.selection.empty());
}

TEST_F(MapEditorTest, SavedStatesFollowFilingAndCommits)
{
    MapPrimitive* primitive = Prim(3);
    EXPECT_EQ(primitive->savedState, primitive->CaptureState());
    editor.selection = {primitive};
    MoveSelection(4);
    EXPECT_EQ(primitive->savedState, primitive->CaptureState()); // the step's after text
    MoveSelection(4);
    // x went from 3 to 7 to 11. Had the saved state stayed at the filing text, this undo would
    // land on 3 instead of 7.
    editor.undo->Undo();
    EXPECT_EQ(X(primitive), 7);
}

TEST_F(MapEditorTest, UndoClearsTheFlimbStyleBits)
{
    MapFlimb* flimb = PlaceFlimb();
    editor.selection = {flimb};
    // Reading a false flag from an element leaves its bit set, so going back to a state without
    // these bits requires clearing them before the state is read.
    flimb->GetFlimb()->attributes |= 0x80 | 0x40 | 0x04;
    editor.RecordSelection(kUndoModified);
    editor.undo->Undo();
    EXPECT_EQ(flimb->GetFlimb()->attributes & (0x80 | 0x40 | 0x04), 0);
    editor.undo->Redo();
    EXPECT_EQ(flimb->GetFlimb()->attributes & (0x80 | 0x40 | 0x04), 0x80 | 0x40 | 0x04);
}

TEST_F(MapEditorTest, BrokenStateTextLeavesTheObjectAlone)
{
    LogCapture log;
    MapPrimitive* primitive = Prim(6);
    const std::string saved = primitive->savedState;
    // The second text carries a posX of 1 before it breaks off. x must stay 6, so nothing may be
    // applied until the whole text has parsed.
    for (const char* text : {"", "<object-state><posX>1", "not xml at all"}) {
        primitive->LoadState(text);
        EXPECT_EQ(X(primitive), 6) << text;
        EXPECT_EQ(primitive->savedState, saved) << text;
    }
    EXPECT_TRUE(log.Contains("does not parse"));

    // A record of a kind that cannot be made is left out.
    UndoRecord record;
    record.kind = kMapTrap;
    record.after = "<object-state><type>Nothing</type></object-state>";
    EXPECT_EQ(MakeObjectFromRecord(record), nullptr);
    // The kinds in use are 1, 2 and 4. For 3 the result is null, as for an unknown trap type, so
    // callers have to expect null.
    record.kind = 3;
    EXPECT_EQ(MakeObjectFromRecord(record), nullptr);
}

TEST_F(MapEditorTest, NoticesGoToTheOpenEditorElseTheGame)
{
    // The game's message list is shared and may already hold entries, so only the growth is
    // checked.
    const size_t before = Controller().messages.Entries().size();
    EditorNotice("placed", -2);
    ASSERT_EQ(editor.messages.Entries().size(), 1u);
    EXPECT_EQ(editor.messages.Entries()[0].text, "placed");
    EXPECT_EQ(editor.messages.Entries()[0].sender, -2);
    // The model is still registered as the current editor. Being closed is enough to send the next
    // notice to the game.
    editor.Reset();
    EXPECT_FALSE(LevelEditorOpen());
    EXPECT_TRUE(editor.messages.Entries().empty());
    EditorNotice("closed", -1);
    EXPECT_EQ(Controller().messages.Entries().size(), before + 1);
    Controller().messages.Clear(false);
}

TEST_F(MapEditorTest, DeletingEverythingUndoesAndRedoes)
{
    PlaceTrap(21, 5);
    Prim(7);
    PlaceFlimb(9);
    PlaceTrap(22, 11);
    std::vector<std::string> states;
    for (const auto* list : {&editor.Primitives(), &editor.Traps(), &editor.Flimbs()})
        for (const auto& object : *list)
            states.push_back(object->CaptureState());

    for (const auto* list : {&editor.Primitives(), &editor.Traps(), &editor.Flimbs()})
        for (const auto& object : *list)
            editor.selection.push_back(object.get());
    // All four records are made before any object is deleted and belong to one step, so a single
    // undo brings everything back.
    for (MapObject* object : editor.selection)
        editor.undo->RecordChange(object, kUndoDeleted);
    // The copy keeps the pointers for the deletion loop, as the selection must be empty before its
    // objects are destroyed.
    const std::vector<MapObject*> doomed = editor.selection;
    editor.selection.clear();
    for (MapObject* object : doomed)
        editor.DeleteObject(object);
    editor.undo->CommitStep();
    EXPECT_EQ(editor.ObjectCount(), 0u);

    editor.undo->Undo();
    std::vector<std::string> back;
    for (const auto* list : {&editor.Primitives(), &editor.Traps(), &editor.Flimbs()})
        for (const auto& object : *list)
            back.push_back(object->CaptureState());
    // Sorting leaves order out of this comparison: it checks that each object returns with its
    // full state, not its place in the list.
    std::sort(states.begin(), states.end());
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, states);
    EXPECT_EQ(editor.selection.size(), 4u);
    editor.undo->Redo();
    EXPECT_EQ(editor.ObjectCount(), 0u);
}

} // namespace
