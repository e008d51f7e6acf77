// The editor's selection transforms on the model, and its mouse and keyboard commands fed
// through the input queue into the real editor screen.
#include "EditorScreenFixture.h"

#include "platform/input/ScanCodes.h"

#include "editor/EditorHelpWindow.h"
#include "editor/EditorKeys.h"
#include "editor/EditorSelection.h"
#include "editor/EditorToolBar.h"
#include "gui/FlimbsWindow3.h"
#include "gui/LayoutPanel.h"
#include "gui/TabControl.h"
#include "media/ButtonPresses.h"
#include "media/InputClock.h"
#include "platform/window/Clipboard.h"
#include "traps_flow/BackgroundTrap.h"

namespace {

using namespace editorkeys;

// Neither fixture adds anything to EditorScreenFixture; they split the suite by the way into the
// editor. The transform tests call the selection functions straight on the model, while the input
// tests drive the same editor through the mouse, key and wheel helpers and then read the
// selection, the objects and the view. The view's animations follow EditorTestNow(), so a test
// that checks the view moves that clock on by hand and calls view->Update() before it reads a
// position or zoom.
class SelectionTransform : public EditorScreenFixture {};
class EditorInput : public EditorScreenFixture {};

// ---- Transforms ------------------------------------------------------------------------------

TEST_F(SelectionTransform, SelectNextWrapsAndRotatesASelection)
{
    MapPrimitive* a = Prim(100, 100);
    MapPrimitive* b = Prim(400, 100);
    MapPrimitive* c = Prim(700, 100);
    // With nothing selected, stepping forward starts at the first object, a.
    SelectNext(editor, true);
    EXPECT_EQ(editor.selection, (std::vector<MapObject*>{a}));
    editor.selection = {c};
    // c is the last object, so forward wraps to a, and stepping back from a then wraps to c.
    SelectNext(editor, true);
    EXPECT_EQ(editor.selection, (std::vector<MapObject*>{a}));
    SelectNext(editor, false);
    EXPECT_EQ(editor.selection, (std::vector<MapObject*>{c}));
    editor.selection = {a, b, c};
    // With several objects selected the same call keeps the set and rotates its order: {a, b, c}
    // becomes {b, c, a}, then {c, a, b}, so c is in front. One step back gives {b, c, a} again.
    SelectNext(editor, true);
    SelectNext(editor, true);
    EXPECT_EQ(editor.selection.front(), c);
    SelectNext(editor, false);
    EXPECT_EQ(editor.selection, (std::vector<MapObject*>{b, c, a}));
}

TEST_F(SelectionTransform, RotateScaleFlipAndColour)
{
    MapPrimitive* a = Prim(500, 300);
    editor.selection = {a};
    // No reference object is passed, so the selection turns about its own middle; for a single
    // object that is its position, which therefore stays.
    RotateSelection(editor, nullptr, 30);
    EXPECT_EQ(Pos(a), std::make_pair(500, 300)); // about its own position
    EXPECT_EQ(a->GetRotation(), 30);

    MapPrimitive* b = Prim(700, 300);
    // The turn from the step above is taken back first, so that the scaling below starts from an
    // upright piece.
    a->SetRotation(0);
    editor.selection = {a, b};
    // The factors are added to 1: scale 1 * (1 + 0.5) = 1.5. Distances from the centre grow alike:
    // 600 - 100 * 1.5 = 450 and 600 + 100 * 1.5 = 750.
    ScaleSelection(editor, nullptr, 0.5f, 0.5f, true); // half as large again, away from the centre 600
    EXPECT_FLOAT_EQ(a->scaleX, 1.5f);
    EXPECT_EQ(Pos(a), std::make_pair(450, 300));
    EXPECT_EQ(Pos(b), std::make_pair(750, 300));

    editor.selection = {b};
    const gfx::RECT before = b->GetBounds();
    // A flip negates one scale and keeps its size, so the 1.5 left by the scaling above becomes
    // -1.5 across while the height keeps its sign. The bounds must not shift with it.
    FlipSelection(editor, true);
    EXPECT_EQ(b->GetBounds().left, before.left);
    EXPECT_FLOAT_EQ(b->scaleX, -1.5f);
    EXPECT_FLOAT_EQ(b->scaleY, 1.5f);

    b->tint = 0x102030;
    b->alpha = 200;
    // The amounts are added in the order alpha, red, green, blue and then clamped. Alpha 200 + 100
    // stops at 255, red 0x10 + 300 at 0xFF, green stays 0x20, and blue 0x30 - 300 stops at 0.
    AdjustSelectionColour(editor, 100, 300, 0, -300);
    EXPECT_EQ(b->tint, 0xFF2000u); // 0xRRGGBB, each channel within 0..255
    EXPECT_EQ(b->alpha, 255);
}

TEST_F(SelectionTransform, RectQueriesFollowTheShowSwitches)
{
    MapPrimitive* prim = Prim(300, 300);
    MapTrap* trap = PlaceTrap(21, 300, 300);
    std::vector<MapObject*> found;
    // Both objects lie at one point, so the same rectangle finds both, the primitive ahead of the
    // trap.
    ObjectsInRect(editor, screen().options, found, prim->GetBounds(), kAllKinds, 0, true);
    EXPECT_EQ(found, (std::vector<MapObject*>{prim, trap}));
    // The second query still asks for all kinds, so it is the switch alone that drops the
    // primitive. The list is emptied in between so that nothing from the first query can pass for
    // a result of the second.
    screen().options.showPrims = false;
    found.clear();
    ObjectsInRect(editor, screen().options, found, prim->GetBounds(), kAllKinds, 0, true);
    EXPECT_EQ(found, (std::vector<MapObject*>{trap}));
}

TEST_F(SelectionTransform, ConvertSwapsKindsInOneUndoStep)
{
    MapPrimitive* prim = Prim(300, 300, "Graphics\\Terrain\\rock.png");
    prim->tint = 0x404040;
    MapTrap* layer = PlaceTrap(BackgroundTrap::kKind, 900, 400);
    layer->GetTrap()->SetImage("Graphics\\Terrain\\girder.png");
    // The tint and image above were written directly to the objects. Committing them here puts
    // that setup before the step number is read, so that the count below measures the conversion
    // alone.
    editor.CommitObjectStates();
    editor.selection = {prim, layer};
    const int32_t stepBefore = editor.undo->step;
    // One object of each kind goes in and one of each comes out, so the list sizes alone prove
    // nothing; the images and positions checked below show that the two really changed places.
    ConvertSelection(editor);
    ASSERT_EQ(editor.Primitives().size(), 1u);
    ASSERT_EQ(editor.Traps().size(), 1u);
    auto* madeLayer = static_cast<MapTrap*>(editor.Traps().front().get());
    auto* madePrim = static_cast<MapPrimitive*>(editor.Primitives().front().get());
    EXPECT_EQ(madeLayer->GetTrap()->kind, BackgroundTrap::kKind);
    EXPECT_EQ(static_cast<BackgroundTrap*>(madeLayer->GetTrap())->back_image, "Graphics\\Terrain\\rock.png");
    EXPECT_EQ(Pos(madeLayer), std::make_pair(300, 300));
    EXPECT_EQ(madePrim->fileName, "Graphics\\Terrain\\girder.png");
    EXPECT_EQ(Pos(madePrim), std::make_pair(900, 400));
    EXPECT_EQ(madePrim->landToBash, 0xFFFFFFFFu);
    EXPECT_EQ(editor.selection.size(), 2u);
    // Two objects were converted, yet the step number rises by one, so a single undo must bring
    // both back.
    EXPECT_EQ(editor.undo->step, stepBefore + 1);

    // The objects are looked up in the editor's lists again after the undo, since the conversion
    // put new ones in place of prim and layer.
    editor.undo->Undo();
    ASSERT_EQ(editor.Primitives().size(), 1u);
    ASSERT_EQ(editor.Traps().size(), 1u);
    EXPECT_EQ(static_cast<MapPrimitive*>(editor.Primitives().front().get())->fileName, "Graphics\\Terrain\\rock.png");
    EXPECT_EQ(Pos(editor.Traps().front().get()), std::make_pair(900, 400));
}

TEST_F(SelectionTransform, DuplicatesFollowTheirSourcesOrder)
{
    MapPrimitive* a = Prim(100, 100);
    MapTrap* t = PlaceTrap(21, 300, 300);
    // The primitive is put ahead of the trap on purpose: the duplicates come out grouped by kind,
    // not in the order of this selection.
    editor.selection = {a, t};
    DuplicateSelection(editor);
    ASSERT_EQ(editor.selection.size(), 2u);
    EXPECT_EQ(editor.selection[0]->GetKind(), kMapTrap); // traps first, then primitives
    EXPECT_EQ(editor.selection[1]->GetKind(), kMapPrimitive);
    // The selection now holds the copies and no longer the sources. A copy lies exactly on its
    // source, so the pointer is what tells them apart.
    EXPECT_NE(editor.selection[1], a);
    EXPECT_EQ(editor.Primitives().size(), 2u);
    EXPECT_EQ(Pos(editor.selection[1]), Pos(a));
}

// ---- Mouse -----------------------------------------------------------------------------------

TEST_F(EditorInput, DragStartsPastTwoPixelsAndUndoesAsOneStep)
{
    MapPrimitive* a = Prim(600, 300);
    // A movement of 2 pixels still counts as a click: the piece is selected and stays where it is.
    Drag(false, {{600, 300}, {602, 300}});
    EXPECT_EQ(editor.selection, (std::vector<MapObject*>{a}));
    EXPECT_EQ(Pos(a), std::make_pair(600, 300));
    // At 3 pixels the drag begins, and the piece takes the full offset (3, 1); the pixels spent on
    // passing the threshold are not lost.
    Drag(false, {{600, 300}, {603, 301}});
    EXPECT_EQ(Pos(a), std::make_pair(603, 301));
    // Two movements in one drag, (10, 0) and then (10, 10), add up to (623, 311). The undo below
    // must go back to (603, 301), not to the halfway point at 613.
    Drag(false, {{603, 301}, {613, 301}, {623, 311}});
    EXPECT_EQ(Pos(a), std::make_pair(623, 311));

    Hold(SDL_SCANCODE_LCTRL, true);
    Press(kZ);
    // The piece is read from the editor's list after each undo and redo instead of through the
    // older pointer.
    EXPECT_EQ(Pos(editor.Primitives().front().get()), std::make_pair(603, 301));
    Press(kY);
    EXPECT_EQ(Pos(editor.Primitives().front().get()), std::make_pair(623, 311));
    Hold(SDL_SCANCODE_LCTRL, false);
}

TEST_F(EditorInput, SnapShiftLockAndDragModes)
{
    // A trap without a sprite is 32 wide: at x 600 its right edge is 616, grid lines at 608
    // and 624.
    struct Row {
        const char* what;
        SDL_Scancode held;
        std::pair<int, int> to;
        bool snap;
        // The snapping rows work on the right edge: at x 604 it is 620, 4 from the line at 624, so
        // the trap moves on to 608; at x 603 it is 619, 5 away, and nothing snaps. In the Shift
        // rows the drag (20, 5) keeps x alone and (4, 30) keeps y alone.
        std::pair<int, int> expected;
    };
    const Row rows[] = {
        {"4 px from a line snaps", SDL_SCANCODE_UNKNOWN, {604, 300}, true, {608, 300}},
        {"5 px from a line does not", SDL_SCANCODE_UNKNOWN, {603, 300}, true, {603, 300}},
        {"Shift keeps the larger axis", SDL_SCANCODE_LSHIFT, {620, 305}, false, {620, 300}},
        {"Shift keeps the larger axis (y)", SDL_SCANCODE_LSHIFT, {604, 330}, false, {600, 330}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts with a lone trap at the same place, so nothing left by an earlier row
        // can be hit or dragged.
        editor.ClearObjects();
        MapTrap* a = PlaceTrap(21, 600, 300);
        screen().options.snapGrid = row.snap;
        screen().options.gridResolution = 16;
        if (row.held != SDL_SCANCODE_UNKNOWN)
            Hold(row.held, true);
        // A modifier is held around the whole drag and released before the next row, which would
        // otherwise inherit it.
        Drag(false, {{600, 300}, row.to});
        if (row.held != SDL_SCANCODE_UNKNOWN)
            Hold(row.held, false);
        EXPECT_EQ(Pos(a), row.expected);
    }

    // F turns by 15 degrees for each 10 pixels; W scales by 0.05 for each 5 pixels.
    editor.ClearObjects();
    MapTrap* a = PlaceTrap(21, 600, 300);
    Hold(SDL_SCANCODE_F, true);
    // Two movements of 10 pixels turn the trap by 15 degrees each, 30 in all. One undo takes both
    // back, so the turn is a single step like a plain drag.
    Drag(false, {{600, 300}, {600, 310}, {600, 320}});
    Hold(SDL_SCANCODE_F, false);
    EXPECT_EQ(a->GetRotation(), 30);
    Hold(SDL_SCANCODE_LCTRL, true);
    Press(kZ);
    Hold(SDL_SCANCODE_LCTRL, false);
    a = static_cast<MapTrap*>(editor.Traps().front().get());
    EXPECT_EQ(a->GetRotation(), 0);
    MapPrimitive* prim = Prim(900, 300);
    editor.selection = {prim};
    // The selection was assigned directly, not by a click, so its bounds are brought up to date
    // before the drag uses them.
    editor.UpdateSelectionBounds();
    Hold(SDL_SCANCODE_W, true);
    // 10 pixels are two steps of 0.05, so the scale goes from 1 to 1.1.
    Drag(false, {{900, 300}, {910, 300}});
    Hold(SDL_SCANCODE_W, false);
    EXPECT_NEAR(prim->scaleX, 1.1f, 1e-4);
    EXPECT_NEAR(prim->scaleY, 1.1f, 1e-4);
    // As the help says, W with the mouse up grows the selection and down shrinks it, in
    // steps of 5 pixels; with Shift one object's height follows the vertical movement alone.
    prim->SetScale(1.0f, 1.0f);
    Hold(SDL_SCANCODE_W, true);
    Drag(false, {{900, 300}, {900, 290}});
    EXPECT_NEAR(prim->scaleX, 1.1f, 1e-4) << "up";
    EXPECT_NEAR(prim->scaleY, 1.1f, 1e-4) << "up";
    // This drag starts from the 1.1 left by the one before. Two steps down multiply it by 0.9,
    // giving 0.99; a plain subtraction would have given 1.0.
    Drag(false, {{900, 300}, {900, 310}});
    EXPECT_NEAR(prim->scaleX, 0.99f, 1e-4) << "down";
    Hold(SDL_SCANCODE_LSHIFT, true);
    // The scale is reset so that width and height start equal and the one that changes stands out.
    prim->SetScale(1.0f, 1.0f);
    Drag(false, {{900, 300}, {900, 290}});
    Hold(SDL_SCANCODE_LSHIFT, false);
    Hold(SDL_SCANCODE_W, false);
    EXPECT_NEAR(prim->scaleX, 1.0f, 1e-4) << "Shift: the width stays";
    EXPECT_NEAR(prim->scaleY, 1.1f, 1e-4) << "Shift: the height follows";
}

TEST_F(EditorInput, RubberBandByDirectionAndKinds)
{
    // Traps without sprites: 32 x 32 about their positions.
    MapTrap* inside = PlaceTrap(21, 400, 300);  // 384..416
    MapTrap* touched = PlaceTrap(21, 640, 300); // 624..656
    MapFlimb* flimb = PlaceFlimb(450, 400);
    MapTrap* trap = PlaceTrap(21, 420, 380);
    // Leftwards: only what lies wholly inside.
    Drag(true, {{630, 250}, {500, 350}, {250, 450}});
    // The band covers x 250..630 and y 250..450. The first trap, 384..416, fits inside it; the
    // second, 624..656, is cut by the edge at 630 and so stays out.
    EXPECT_TRUE(editor.IsSelected(inside));
    EXPECT_FALSE(editor.IsSelected(touched));
    editor.CloseObjectPanel(true); // a release over a single selection opens its panel
    // Rightwards: also what it touches.
    Drag(true, {{250, 250}, {400, 300}, {630, 350}});
    // The second band ends at the same x 630, so the direction of the drag is what now brings in
    // the trap that it cuts.
    EXPECT_TRUE(editor.IsSelected(inside));
    EXPECT_TRUE(editor.IsSelected(touched));
    // Without traps (and primitives) in the band, flimbs still count.
    screen().options.multiselectTraps = false;
    screen().options.multiselectPrims = false;
    editor.CloseObjectPanel(true);
    // The earlier selection is emptied so that the flimb can have come from this band alone.
    editor.selection.clear();
    Drag(true, {{200, 200}, {500, 400}, {900, 600}});
    EXPECT_EQ(editor.selection, (std::vector<MapObject*>{flimb}));
    // The trap at (420, 380) lies wholly inside the band, so the switch, not its place, keeps it
    // out.
    EXPECT_FALSE(editor.IsSelected(trap));
}

TEST_F(EditorInput, ReferenceCommandsOfHeldLetters)
{
    struct Row {
        SDL_Scancode held;
        bool shift;
        // Where the clicked target ends up. M and N mirror the reference within the level, and the
        // -1 is there because pixels run from 0 to the size less one. S moves the target edge to
        // edge: its left edge goes from 1184 to 516, so x becomes 1200 - 668 = 532; with Shift its
        // right edge goes from 1216 to 484, giving 468. In both cases y becomes the reference's
        // 300.
        std::pair<int, int> expected;
    };
    // Reference trap at (500, 300) (484..516); target trap at (1200, 700) (1184..1216).
    const Row rows[] = {
        {SDL_SCANCODE_M, false, {kLevelWidth - 500 - 1, 300}},
        {SDL_SCANCODE_N, false, {500, kLevelHeight - 300 - 1}},
        {SDL_SCANCODE_S, false, {1200 + 516 - 1184, 300}}, // beside its right edge
        {SDL_SCANCODE_S, true, {1200 + 484 - 1216, 300}},  // beside its left edge
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.held));
        editor.ClearObjects();
        MapTrap* reference = PlaceTrap(21, 500, 300);
        MapTrap* target = PlaceTrap(21, 1200, 700);
        ASSERT_EQ(reference->GetBounds().right, 516);
        // The object selected before the click is the reference; the one clicked while the letter
        // is held is the target.
        editor.selection = {reference};
        editor.UpdateSelectionBounds();
        // Every row gets the same view, at twice the normal zoom. A larger zoom value means
        // further out, so both traps are in sight for the click.
        editor.view->LookAt(1000.0f, 500.0f, editor.view->GetNormalZoom() * 2.0f);
        editor.view->Update();
        Hold(row.held, true);
        if (row.shift)
            Hold(SDL_SCANCODE_LSHIFT, true);
        Click(false, 1200, 700);
        // Shift is released in every row, whether it was pressed or not, and before the Ctrl+Z
        // below, so that the undo is sent with Ctrl alone.
        Hold(SDL_SCANCODE_LSHIFT, false);
        Hold(row.held, false);
        EXPECT_EQ(Pos(target), row.expected);
        // The command also hands the selection on from the reference to the target.
        EXPECT_EQ(editor.selection, (std::vector<MapObject*>{target}));
        Hold(SDL_SCANCODE_LCTRL, true);
        Press(kZ);
        Hold(SDL_SCANCODE_LCTRL, false);
        // The target is found by its id after the undo, and must be back at the place where it was
        // clicked.
        EXPECT_EQ(Pos(editor.FindTrap(target->id)), std::make_pair(1200, 700));
    }
    // Z: the target takes the reference's order number.
    editor.ClearObjects();
    MapPrimitive* first = Prim(500, 300);
    Prim(900, 300);
    MapPrimitive* last = Prim(1300, 300);
    editor.selection = {first};
    editor.UpdateSelectionBounds();
    // Z held during a click sets the order; with Ctrl the same key is undo. The three pieces have
    // the numbers 0, 1 and 2 by creation, so when the last takes 0, the first moves up to 1.
    Hold(SDL_SCANCODE_Z, true);
    Click(false, 1300, 300);
    Hold(SDL_SCANCODE_Z, false);
    EXPECT_EQ(last->mapOrder, 0);
    EXPECT_EQ(first->mapOrder, 1);
}

TEST_F(EditorInput, APressWhileAPickIsArmedGoesToThePick)
{
    MapPrimitive* a = Prim(400, 300);
    MapPrimitive* b = Prim(800, 300);
    editor.selection = {a};
    MapObject* picked = nullptr;
    // The callback writes to a local by reference, which works because it runs inside the click
    // that follows. That click goes to the pick and not to the selection, so b is picked while a
    // stays selected.
    BeginTargetPick([&](MapObject*, MapObject* clicked) { picked = clicked; });
    Click(false, 800, 300);
    EXPECT_EQ(picked, b);
    EXPECT_EQ(editor.selection, (std::vector<MapObject*>{a}));
    std::pair<int, int> point{};
    // A point pick needs no object under the pointer; it receives the position in the level.
    BeginPointPick([&](int32_t x, int32_t y) { point = {x, y}; });
    Click(false, 1000, 600);
    EXPECT_EQ(point, std::make_pair(1000, 600));
    EXPECT_EQ(editor.selection, (std::vector<MapObject*>{a}));
}

// ---- Keys ------------------------------------------------------------------------------------

TEST_F(EditorInput, OrderKeysAndTabCycling)
{
    std::vector<MapPrimitive*> prims;
    for (int i = 0; i < 6; ++i)
        prims.push_back(Prim(200 + 100 * i, 300));
    editor.selection = {prims[3], prims[4], prims[5]};
    // The six pieces are numbered 0 to 5 as they were made. The selected three move to the front
    // of the order and keep their sequence among themselves, so 3, 4, 5 become 0, 1, 2.
    Press(kSemicolon);
    EXPECT_EQ(prims[3]->mapOrder, 0);
    EXPECT_EQ(prims[4]->mapOrder, 1);
    EXPECT_EQ(prims[5]->mapOrder, 2);
    // The opposite key puts them behind the three others, so the first of them is number 3 again.
    Press(kApostrophe);
    EXPECT_EQ(prims[3]->mapOrder, 3);

    editor.ClearObjects();
    MapPrimitive* a = Prim(600, 300);
    MapPrimitive* b = Prim(600, 300);
    MapPrimitive* c = Prim(600, 300);
    // All three pieces share the point under the pointer. Each Tab selects one of them alone, and
    // the fourth press shows the wrap from c back to a.
    MouseToWorld(600, 300);
    std::vector<MapObject*> seen;
    for (int i = 0; i < 4; ++i) {
        Press(kTab);
        ASSERT_EQ(editor.selection.size(), 1u);
        seen.push_back(editor.selection.front());
    }
    EXPECT_EQ(seen, (std::vector<MapObject*>{a, b, c, a}));
}

TEST_F(EditorInput, PasteTakesOnlyExistingGraphics)
{
    MouseToWorld(600, 300);
    // Four texts that must add nothing: one that is no path, one outside the graphics folder, one
    // inside it with no such file, and one that begins in the folder but climbs out of it.
    for (const char* text : {"hello", "Level\\x.flevel", "graphics\\nothing-here.png", "graphics\\..\\..\\etc\\passwd"}) {
        platform::SetClipboardText(text);
        Hold(SDL_SCANCODE_LCTRL, true);
        Press(kV);
        Hold(SDL_SCANCODE_LCTRL, false);
        EXPECT_TRUE(editor.Primitives().empty()) << text;
    }
    // The folder's name is accepted in capitals, so its comparison ignores case. The new piece
    // lands under the pointer.
    platform::SetClipboardText("GRAPHICS\\Terrain\\rock.png");
    Hold(SDL_SCANCODE_LCTRL, true);
    Press(kV);
    Hold(SDL_SCANCODE_LCTRL, false);
    ASSERT_EQ(editor.Primitives().size(), 1u);
    EXPECT_EQ(Pos(editor.Primitives().front().get()), std::make_pair(600, 300));
    // The clipboard outlives this test, so it is emptied for whatever runs next.
    platform::SetClipboardText("");
}

TEST_F(EditorInput, CommaTurnsTheViewOrTheSelection)
{
    const float before = editor.view->Rotation();
    Press(kComma);
    // With nothing selected the key turns the view, and that turn is animated: 60 updates of 10 ms
    // give it 600 ms to show.
    for (int i = 0; i < 60; ++i) {
        EditorTestNow() += 10;
        editor.view->Update();
    }
    const float turned = editor.view->Rotation();
    EXPECT_NE(turned, before);

    MapPrimitive* a = Prim(600, 300);
    editor.selection = {a};
    // With a selection the same key turns the piece instead, a quarter turn about its own
    // position, and it can be undone.
    Press(kComma);
    EXPECT_EQ(a->GetRotation(), 90);
    EXPECT_EQ(Pos(a), std::make_pair(600, 300));
    Hold(SDL_SCANCODE_LCTRL, true);
    Press(kZ);
    Hold(SDL_SCANCODE_LCTRL, false);
    EXPECT_EQ(editor.Primitives().front()->GetRotation(), 0);
}

TEST_F(EditorInput, TableKeysBeatOtherBindingsAndArrowsMove)
{
    MapPrimitive* a = Prim(600, 300);
    editor.selection = {a};
    // A plain arrow moves the selection by 1 and Shift makes it 100: x goes from 600 to 601 and y
    // from 300 to 400.
    Press(kRight);
    Hold(SDL_SCANCODE_LSHIFT, true);
    Press(kDown);
    Hold(SDL_SCANCODE_LSHIFT, false);
    EXPECT_EQ(Pos(a), std::make_pair(601, 400));
    // A key the editor takes is taken; one it does not know is left to the bindings.
    EXPECT_NE(RouteKeyToGui(1, kG, false, kbManager), nullptr);
    EXPECT_TRUE(screen().options.enableGrid);
    RouteKeyToGui(0, kG, false, kbManager);
    EXPECT_EQ(RouteKeyToGui(1, kKeyF11, false, kbManager), nullptr) << "neither the editor's nor its HUD's";
    Press(kDelete);
    EXPECT_TRUE(editor.Primitives().empty());
    Hold(SDL_SCANCODE_LCTRL, true);
    Press(kZ);
    Hold(SDL_SCANCODE_LCTRL, false);
    EXPECT_EQ(editor.Primitives().size(), 1u);
}

// Keys through the keyboard's dispatch and its held-key repeats, a frame every 16 ms: a key
// held 100 ms (as people press one) is one step; held longer it repeats after the delay.
TEST_F(EditorInput, AKeyPressIsOneStepAndAHeldKeyRepeatsAfterTheDelay)
{
    // The repeat code is given the test's clock, so the time a key is held is exactly what the
    // frames below add to it.
    SetInputClock([] { return EditorTestNow(); });
    buttonPresses.SetGuiRouter(RouteKeyToGui);
    // Sends the press, then runs frames until the time is reached, then the release. The time is
    // rounded up to whole frames: 100 ms takes 7 of them, 112 ms. The 200 ms afterwards keep one
    // press apart from the next.
    const auto hold = [&](int code, uint32_t milliseconds) {
        DispatchButtonEvent(0x80, code, kbManager.IsShiftDown(), kbManager);
        for (uint32_t held = 0; held < milliseconds; held += 16) {
            EditorTestNow() += 16;
            RepeatHeldButtons();
        }
        DispatchButtonEvent(0, code, kbManager.IsShiftDown(), kbManager);
        EditorTestNow() += 200;
    };
    MapPrimitive* a = Prim(600, 300);
    editor.selection = {a};
    hold(kEquals, 100);
    EXPECT_FLOAT_EQ(a->scaleX, 2.0f) << "one press of = doubles once";
    hold(kEquals, 100);
    EXPECT_FLOAT_EQ(a->scaleX, 4.0f) << "a second press doubles again";
    Hold(SDL_SCANCODE_LCTRL, true);
    Hold(SDL_SCANCODE_LSHIFT, true);
    hold(kDown, 80);
    Hold(SDL_SCANCODE_LSHIFT, false);
    // Shift is released first, so this is a plain Ctrl+Z. If a hold of 100 ms repeated, the undo
    // would go on to take back the second doubling, which the scale of 4 below rules out.
    hold(kZ, 100);
    Hold(SDL_SCANCODE_LCTRL, false);
    EXPECT_EQ(Pos(a), std::make_pair(600, 300)) << "Ctrl+Shift+Down moved 100, one Ctrl+Z took back that step only";
    EXPECT_FLOAT_EQ(a->scaleX, 4.0f);
    hold(kRight, 600);
    // The press alone gives 601, so a value past 602 needs at least two repeats. The upper bound
    // shows that the key does not act on each of the 38 frames, which would carry the piece past
    // 620.
    EXPECT_GT(Pos(a).first, 602) << "held past the delay, the key repeats";
    EXPECT_LT(Pos(a).first, 620);
    // The held buttons, the router and the clock are shared beyond this test. They are put back
    // because later tests would otherwise run on this test's settings.
    buttonPresses.Clear();
    buttonPresses.SetGuiRouter({});
    SetInputClock(nullptr);
}

// The view's animations run out (half a second and more); the mouse rests mid-screen,
// where the view does not scroll.
void Settle(MapEditor& editor)
{
    // A precondition of the callers, not a result. It checks x alone, because tests rest the
    // pointer at different heights.
    EXPECT_EQ(msManager.X(), 640);
    for (int i = 0; i < 80; ++i) {
        EditorTestNow() += 10;
        editor.view->Update();
    }
}

TEST_F(EditorInput, SpaceShowsTheWholeLevelWhileHeld)
{
    MouseTo(640, 360);
    Settle(editor);
    const float zoom = editor.view->GetZoom();
    RouteKeyToGui(1, kSpace, false, kbManager);
    // The view travels to the whole level, so its position and zoom are compared after the
    // animation has run out.
    Settle(editor);
    EXPECT_TRUE(screen().input.preview);
    EXPECT_FLOAT_EQ(editor.view->X(), kLevelWidth / 2.0f);
    EXPECT_FLOAT_EQ(editor.view->Y(), kLevelHeight / 2.0f);
    EXPECT_FLOAT_EQ(editor.view->GetZoom(), editor.view->GetFitZoom(false));
    EXPECT_GT(editor.view->GetZoom(), zoom);
    // A repeat keeps the view it came from.
    RouteKeyToGui(2, kSpace, false, kbManager);
    // Had the repeat stored the whole-level view as the one to return to, this release would leave
    // the view at the level's centre instead of at (640, 360).
    RouteKeyToGui(0, kSpace, false, kbManager);
    Settle(editor);
    EXPECT_FALSE(screen().input.preview);
    EXPECT_FLOAT_EQ(editor.view->X(), 640.0f);
    EXPECT_FLOAT_EQ(editor.view->Y(), 360.0f);
    EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom);
    // With a selection the view comes back on the selection's middle.
    MapTrap* trap = PlaceTrap(21, 1500, 800);
    editor.selection = {trap};
    const gfx::RECT b = trap->GetBounds();
    RouteKeyToGui(1, kSpace, false, kbManager);
    Settle(editor);
    RouteKeyToGui(0, kSpace, false, kbManager);
    Settle(editor);
    // The middle is halved in whole numbers before it becomes a float, so an odd sum loses its
    // half pixel. The zoom still returns to its earlier value; the selection changes the position
    // alone.
    EXPECT_FLOAT_EQ(editor.view->X(), float((b.left + b.right) / 2));
    EXPECT_FLOAT_EQ(editor.view->Y(), float((b.top + b.bottom) / 2));
    EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom);
}

// After panning (the page keys, past the level's corner), Space shows every corner of the
// level inside the view, and so does the furthest zoom; a second Space shows it again.
TEST_F(EditorInput, SpaceAndTheFurthestZoomShowTheWholeLevelAfterPanning)
{
    // The HUD's lower panel leaves the view the top of the screen.
    screen().SetViewArea(editor, gfx::RECT{0, 0, 1280, 600});
    // The view's area is now 600 high, so its middle is at y 300.
    MouseTo(640, 300);
    Settle(editor);
    // The visible rectangle must reach or pass the level on all four sides, and the two middles
    // may differ by 8 at most. The second check catches a view that is wide enough but pushed to
    // one side.
    const auto wholeLevelShown = [&](const char* what) {
        const gfx::RECT shown = screen().VisibleWorldRect(editor);
        EXPECT_LE(shown.left, 0) << what;
        EXPECT_LE(shown.top, 0) << what;
        EXPECT_GE(shown.right, kLevelWidth) << what;
        EXPECT_GE(shown.bottom, kLevelHeight) << what;
        EXPECT_NEAR((shown.left + shown.right) / 2, kLevelWidth / 2, 8) << what << ": centred";
        EXPECT_NEAR((shown.top + shown.bottom) / 2, kLevelHeight / 2, 8) << what << ": centred";
    };
    const auto pan = [&] {
        // Nothing is selected in this test, so the arrow keys pan the view here instead of moving
        // a piece.
        for (int code : {kPageDown, kPageDown, kPageDown, kRight, kRight, kRight}) {
            Press(code);
            Settle(editor);
        }
    };
    // The second round starts from the view that the first release left, so an offset carried over
    // from one Space to the next would show.
    for (int round = 0; round < 2; ++round) {
        pan();
        RouteKeyToGui(1, kSpace, false, kbManager);
        Settle(editor);
        wholeLevelShown(round == 0 ? "Space" : "a second Space");
        RouteKeyToGui(0, kSpace, false, kbManager);
        Settle(editor);
    }
    pan();
    for (int turn = 0; turn < 30; ++turn) {
        // Each notch settles before the next one, so the steps add up from resting zooms until the
        // view is as far out as it goes.
        RouteWheel(0);
        Settle(editor);
    }
    wholeLevelShown("the furthest zoom");
}

TEST_F(EditorInput, WheelZoomsAndWheelUpClosesOnTheSelection)
{
    MouseTo(640, 360);
    Settle(editor);
    const float zoom = editor.view->GetZoom();
    // One notch changes the zoom by 300, and a larger value is further out.
    RouteWheel(0); // down: out, the view stays
    Settle(editor);
    EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom + 300.0f);
    EXPECT_FLOAT_EQ(editor.view->X(), 640.0f);
    RouteWheel(1); // up without a selection: in, the view stays
    Settle(editor);
    EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom);
    EXPECT_FLOAT_EQ(editor.view->X(), 640.0f);
    EXPECT_FLOAT_EQ(editor.view->Y(), 360.0f);
    MapTrap* trap = PlaceTrap(21, 1500, 800);
    editor.selection = {trap};
    const gfx::RECT b = trap->GetBounds();
    // With a selection, a notch up also moves the view to the middle of it; a notch up without one
    // left the position alone above.
    RouteWheel(1);
    Settle(editor);
    EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom - 300.0f);
    EXPECT_FLOAT_EQ(editor.view->X(), float((b.left + b.right) / 2));
    EXPECT_FLOAT_EQ(editor.view->Y(), float((b.top + b.bottom) / 2));
}

} // namespace

// Over a window of the editor the wheel is the window's: the level settings page brings its
// lower rows into view and the view keeps its zoom; over the view the wheel zooms again.
TEST_F(EditorInput, WheelOverTheLevelSettingsScrollsItsPageNotTheView)
{
    ShowLevelSettings();
    auto* page = dynamic_cast<PrimContainer*>(editor.FindChild("level_settings_page"));
    Primitive* fileType = editor.FindChild("filetype");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(fileType, nullptr);
    // The page has an input delegate when its rows need scrolling. Without one the checks below
    // would prove nothing.
    ASSERT_NE(page->InputDelegate(), nullptr) << "the rows reach below the page's foot";
    const float zoom = editor.view->GetZoom();
    const float typeTop = fileType->rect.top;
    // The pointer is placed first, so that the wheel is routed by what lies under it. The 800 ms
    // afterwards matter even when no zoom is expected: a wrongly started zoom would otherwise go
    // unseen because its animation had not run.
    const auto wheelAt = [&](int x, int y, int up) {
        UpdateGuiInput(x, y);
        RouteWheel(up);
        for (int i = 0; i < 80; ++i) {
            EditorTestNow() += 10;
            editor.view->Update();
        }
    };
    const int x = int(page->rect.left + page->rect.right) / 2, y = int(page->rect.top + page->rect.bottom) / 2;
    wheelAt(x, y, 0);
    wheelAt(x, y, 0);
    EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom);
    EXPECT_GT(page->scrollY, 0.0f);
    // Scrolling moves the rows themselves, so a row's top rises by exactly the amount scrolled.
    EXPECT_FLOAT_EQ(fileType->rect.top, typeTop - page->scrollY);
    // 40 notches are meant to run well past the end, where a page that no longer moves might let
    // the wheel through to the view.
    for (int notch = 0; notch < 40; ++notch)
        wheelAt(x, y, 0);
    EXPECT_LE(fileType->rect.bottom, page->rect.bottom) << "the level type's row comes into view";
    EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom) << "the page's end takes the wheel too";
    for (int notch = 0; notch < 40; ++notch)
        wheelAt(x, y, 1);
    EXPECT_FLOAT_EQ(page->scrollY, 0.0f);
    EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom);

    wheelAt(1100, 500, 0); // over the view
    EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom + 300.0f);
    EXPECT_FLOAT_EQ(page->scrollY, 0.0f);
}

// Over a contraption's open panel the wheel is the panel's: one with more rows than the room
// scrolls them, one that fits takes the wheel and does nothing; the view behind keeps its zoom.
TEST_F(EditorInput, WheelOverAnOpenTrapPanelNeverZoomsTheView)
{
    for (const int kind : {22, 8, 24}) { // Exit, Shock, Proximity
        SCOPED_TRACE(kind);
        MouseTo(640, 360);
        Settle(editor);
        MapTrap* trap = PlaceTrap(kind, 900, 400);
        // The traps of earlier rounds stay at the same point, so the new one is selected before
        // the click that opens a panel.
        editor.selection = {trap};
        Click(true, 900, 400); // a right click on the selected trap opens its panel
        Primitive* panel = editor.propsPanel;
        ASSERT_NE(panel, nullptr);
        // A few frames let the panel settle its size and place before its rectangle is read.
        for (int frame = 0; frame < 3; ++frame) {
            UpdateOpenWindows();
            panel->UpdateAbsolutePosition();
        }
        EXPECT_LE(panel->rect.bottom, 720.0f) << "the panel stays within the room";
        EXPECT_GE(panel->rect.top, 0.0f);
        const float zoom = editor.view->GetZoom();
        // Every point of the panel: its rows, the gaps between them, its frame.
        const FloatRect r = panel->rect;
        // The points are fractions of the panel's size, from 0.02 up to just under 1, so the same
        // sweep covers panels of different heights, edges included.
        for (float fy = 0.02f; fy < 1.0f; fy += 0.07f)
            for (float fx = 0.02f; fx < 1.0f; fx += 0.12f) {
                const int x = int(r.left + fx * (r.right - r.left)), y = int(r.top + fy * (r.bottom - r.top));
                MouseTo(x, y);
                RouteWheel(0);
                for (int i = 0; i < 30; ++i) {
                    EditorTestNow() += 10;
                    editor.view->Update();
                }
                // The test stops at the first point that lets the wheel through, and the message
                // says where it was.
                ASSERT_FLOAT_EQ(editor.view->GetZoom(), zoom) << "at " << x << "," << y;
            }
        editor.CloseObjectPanel(true);
    }
}

// The pointer arriving over a panel and the wheel turning in one frame, before the frame's
// hover pass: the wheel is the panel's, as a click arriving so is; arriving over the level
// from the panel, it zooms the level.
TEST_F(EditorInput, WheelTurnedAsThePointerArrivesGoesWhereThePointerIs)
{
    InstallGuiInputRouting();
    // A failed ASSERT returns from the test at once. The destructor takes the routing off on that
    // way out too, so it cannot stay behind for the next test.
    struct Routing {
        ~Routing() { RemoveGuiInputRouting(); }
    } routing;
    // The motion comes in as an event and the wheel follows with no hover pass between them, so
    // the hover still names the old place. The 300 ms let a notch's zoom finish, which the exact
    // +300 below depends on.
    const auto arriveAndTurn = [&](int x, int y) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = x;
        motion.motion.y = y;
        system_.Feed(motion);
        Poll();
        msManager.RouteWheel(0, EditorTestNow());
        for (int i = 0; i < 30; ++i) {
            EditorTestNow() += 10;
            editor.view->Update();
        }
    };
    for (const int kind : {22, 8, 28}) { // Exit, Shock, Blaster
        SCOPED_TRACE(kind);
        MouseTo(640, 360);
        Settle(editor);
        MapTrap* trap = PlaceTrap(kind, 400, 400);
        editor.selection = {trap};
        Click(true, 400, 400);
        Primitive* panel = editor.propsPanel;
        ASSERT_NE(panel, nullptr);
        for (int frame = 0; frame < 3; ++frame) {
            UpdateOpenWindows();
            panel->UpdateAbsolutePosition();
        }
        const FloatRect r = panel->rect;
        const int panelX = int(r.left + r.right) / 2, panelY = int(r.top + r.bottom) / 2;
        // A point 100 pixels beside the panel, on the left if there are more than 200 pixels of
        // room there, otherwise on the right.
        const int levelX = r.left > 200.0f ? int(r.left) - 100 : int(r.right) + 100, levelY = panelY;
        MouseTo(levelX, levelY); // resting on the level: the frame's hover is the view
        const float zoom = editor.view->GetZoom();
        arriveAndTurn(panelX, panelY);
        EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom) << "the wheel over the panel zoomed the level";
        // The reverse case: the pointer leaves the panel in the same frame, and the wheel must not
        // stay with it.
        arriveAndTurn(levelX, levelY);
        EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom + 300.0f) << "the wheel over the level stayed the panel's";
        editor.CloseObjectPanel(true);
        MouseTo(640, 360);
        // The notch over the level left the zoom 300 further out. It is set back so that each kind
        // starts from the same view.
        editor.view->SetZoom(zoom, 0);
        Settle(editor);
    }
}

// With the help's long section shown, its scrolling keys are the section's whether a piece is
// selected (the view zooms with the page keys then) or not; the view keeps its zoom.
TEST_F(EditorInput, TheHelpsScrollingKeysAreItsOwnWithOrWithoutASelection)
{
    MouseTo(640, 360);
    Settle(editor);
    MapPrimitive* piece = Prim(600, 300);
    auto* help = dynamic_cast<TabControl*>(OpenEditorHelp());
    ASSERT_NE(help, nullptr);
    help->SelectPage(1, false);
    auto* sections = dynamic_cast<TabControl*>(help->FindChild("Object Manipulation Help sections"));
    ASSERT_NE(sections, nullptr);
    sections->SelectPage(0, false); // the longest
    // The page was just switched, so positions are worked out again before anything relies on the
    // section's layout.
    editor.UpdateAbsolutePosition();
    PrimContainer* page = sections->CurrentPage();
    ASSERT_NE(page->InputDelegate(), nullptr) << "the section scrolls at 1280x720";
    for (const bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "a piece selected" : "nothing selected");
        // The help stays open through both passes and only the selection changes. Each pass ends
        // with Home, so the next one starts at the top.
        editor.selection.clear();
        if (selected)
            editor.selection = {piece};
        const float zoom = editor.view->GetZoom();
        const auto pressAndSettle = [&](int code) {
            Press(code);
            Settle(editor);
            editor.UpdateAbsolutePosition();
        };
        pressAndSettle(kKeyPageDown);
        EXPECT_GT(page->scrollY, 0.0f) << "Page Down scrolled the section";
        pressAndSettle(kKeyEnd);
        const float end = page->scrollY;
        // Page Down after End has nowhere left to go, so an unchanged scroll shows that End had
        // reached the very end.
        pressAndSettle(kKeyPageDown);
        EXPECT_FLOAT_EQ(page->scrollY, end) << "End went to the end";
        pressAndSettle(kKeyPageUp);
        EXPECT_LT(page->scrollY, end);
        pressAndSettle(kKeyHome);
        EXPECT_FLOAT_EQ(page->scrollY, 0.0f) << "Home went back to the top";
        EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom) << "the level zoomed under the help";
        EXPECT_EQ(Pos(piece), std::make_pair(600, 300));
    }
    editor.RemoveChild(help, true);
}

// A panel taller than the room (here made so by a low limit) scrolls its rows with the wheel.
TEST_F(EditorInput, WheelScrollsAPanelTallerThanTheRoom)
{
    MouseTo(640, 360);
    Settle(editor);
    MapTrap* trap = PlaceTrap(22, 900, 400);
    editor.selection = {trap};
    Click(true, 900, 400);
    auto* panel = dynamic_cast<LayoutPanel*>(editor.propsPanel);
    ASSERT_NE(panel, nullptr);
    // The limit is set before the frames run, so that the layout below is already made to fit 300.
    panel->LimitHeight(300.0f);
    for (int frame = 0; frame < 3; ++frame) {
        UpdateOpenWindows();
        panel->UpdateAbsolutePosition();
    }
    // The rows lie in the client area, which is the part that scrolls; the panel around it stays
    // in place.
    PrimContainer* client = panel->Client();
    ASSERT_NE(client, nullptr);
    ASSERT_NE(client->InputDelegate(), nullptr) << "the limited panel has a scroll bar";
    Primitive* exclusive = panel->FindChild("exclusive");
    ASSERT_NE(exclusive, nullptr);
    const float zoom = editor.view->GetZoom();
    const int x = int(client->rect.left + client->rect.right) / 2, y = int(client->rect.top + client->rect.bottom) / 2;
    // The layout is run after every notch, so that the rows' rectangles follow the scroll before
    // they are compared.
    for (int notch = 0; notch < 20; ++notch) {
        MouseTo(x, y);
        RouteWheel(0);
        UpdateOpenWindows();
        panel->UpdateAbsolutePosition();
    }
    EXPECT_GT(client->scrollY, 0.0f);
    EXPECT_LE(exclusive->rect.bottom, client->rect.bottom) << "the last row comes into view";
    EXPECT_FLOAT_EQ(editor.view->GetZoom(), zoom);
    editor.CloseObjectPanel(true);
}
