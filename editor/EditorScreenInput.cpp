// The editor's mouse commands: selecting, dragging (move, scale, rotate, colour), the
// reference commands of a press with a letter held, the rubber band, panning and the wheel;
// and the selection's property panel.
#include "editor/EditorScreen.h"
#include "editor/Assemblies.h"

#include "editor/EditorKeys.h"
#include "editor/EditorSelection.h"
#include "editor/EditorServices.h"
#include "view/EditorViewPort.h"
#include "gui/LayoutPanel.h"
#include "gui/FlimbsWindow3.h"
#include "gui/GraphicButtons.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapEditor.h"
#include "media/KBManager.h"
#include "media/MSManager.h"
#include "world/Landscape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Turns button and wheel events into edits of the selection and movements of the view. A button
// handler offers an event to the windows and the view, converts the point to level pixels and
// dispatches by phase to a press, drag or release step. These steps share `input`: a left press
// resets the drag state, held events apply what is still outstanding since the press point, and
// the release records one undo step if the drag moved. A right drag is a rubber band, or a pan
// once both buttons are held; while a pan runs, left-button events change nothing.
constexpr int kDragThreshold = 2;
constexpr int kMouseLeftCode = 12;
constexpr int kMouseRightCode = 13;
constexpr float kPanelMargin = 40.0f;
constexpr float kPanelRise = 100.0f;
constexpr float kPanelGap = 8.0f; // pixels between a panel and the HUD control beside it
constexpr float kVirtualScreen = 1000.0f;

// All four edges count as inside. A click whose band has no size therefore still contains its own
// point, which RightRelease relies on.
bool Inside(const gfx::RECT& r, const EditorPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Tests the stored bounds, so call UpdateSelectionBounds first when objects may have moved. An
// empty selection contains no point, whatever the bounds still hold.
bool InsideSelection(const MapEditor& editor, const EditorPoint& p)
{
    return !editor.selection.empty() && Inside(editor.selectionBounds, p);
}

// The halving is done in floats, so an odd sum keeps its half: edges 10 and 15 give 12.5.
void BoundsCentre(const gfx::RECT& r, float& x, float& y)
{
    x = (static_cast<float>(r.left) + static_cast<float>(r.right)) / 2.0f;
    y = (static_cast<float>(r.top) + static_cast<float>(r.bottom)) / 2.0f;
}

// Snaps a step of the leading edge onto the grid when it lands within 0.3 cells of a line.
int SnapStep(int edge, int step, int grid)
{
    // An axis that does not move must not be pulled to a line, and a grid of 0 would be divided by
    // below.
    if (step == 0 || grid <= 0)
        return step;
    // With edge 60, step 2 and grid 32 the edge would land on 62; the nearest line is 64, 2 away
    // and within 9.6, so the step becomes 4. A step of 14 lands on 74, 10 away from 64, and stays
    // 14.
    const int moved = edge + step;
    const int line = static_cast<int>(std::lround(static_cast<double>(moved) / grid)) * grid;
    if (std::abs(moved - line) <= 0.3 * grid)
        return step + (line - moved);
    return step;
}

bool CtrlDown()
{
    return kbManager.IsCtrlDown();
}

// Only a press may go to the windows: the held and release events reaching the editor belong
// to a press the level took, wherever the pointer is now. What the view takes other than
// itself is not the editor's either.
Primitive* RouteToChildren(MapEditor& editor, int x, int y, int phase, bool right)
{
    if (phase == kPhaseDown)
        if (Primitive* taker = editor.WindowsOverViewButton(x, y, phase, right))
            return taker;
    Primitive* taker = editor.ViewButton(x, y, phase, right);
    // The view answering for itself counts as nobody, so the caller goes on with the editor's own
    // handling.
    return taker != editor.view ? taker : nullptr;
}

} // namespace

// The result depends on the view as it stands at the call: the same screen point gives another
// level point after a pan or zoom. Without a landscape or a view the screen point comes back
// unchanged.
EditorPoint EditorScreen::ToWorld(MapEditor& editor, int screenX, int screenY) const
{
    Landscape* land = GameLandscape();
    if (!land || !editor.view)
        return EditorPoint{screenX, screenY};
    Landscape::CurrentViewScope current(land, editor.view);
    EditorPoint world;
    land->ScreenToWorld(screenX, screenY, world.x, world.y);
    return world;
}

MapObject* EditorScreen::PickObjectAtCursor(MapEditor& editor, int screenX, int screenY)
{
    const EditorPoint at = ToWorld(editor, screenX, screenY);
    return PickObjectAt(editor, options, at.x, at.y);
}

std::string EditorScreen::CursorName(MapEditor&)
{
    return cursorName;
}

// A left press alone does not count: leftDragging is set by the first held event that finds
// something selected.
bool EditorScreen::HoldsPointer(MapEditor&)
{
    return input.leftDragging || input.rubberBand || input.panning;
}

void EditorScreen::NotifyParent(MapEditor&)
{
    input.leftDragging = input.rubberBand = input.panning = false;
    cursorName = "regular";
}

// Called at each drag event, since the held key can change in mid-drag. The accumulators count
// pixels when moving, 5-pixel steps when scaling and 10-pixel steps when rotating, so a count from
// one mode means nothing in another and is dropped on a change. Within the same mode nothing is
// touched.
void EditorScreen::BeginDragMode(MapEditor& editor, int mode, const EditorPoint& point)
{
    if (mode != input.dragMode) {
        input.dragOrigin = point;
        input.dragAccumX = input.dragAccumY = 0;
        editor.UpdateSelectionBounds();
        BoundsCentre(editor.selectionBounds, input.dragCentreX, input.dragCentreY);
    }
    input.dragMode = mode;
}

void EditorScreen::OpenSelectionPanel(MapEditor& editor)
{
    if (editor.selection.empty())
        return;
    Primitive* panel = editor.selection.front()->BuildPropertiesPanel();
    if (!panel)
        return;
    // Set before the window opens, because the button handlers go by it: while it is set, a press
    // on the level closes the panel and does nothing else.
    editor.propsPanel = panel;
    AddAssemblySaveButton(panel);
    if (auto* container = dynamic_cast<PrimContainer*>(panel))
        container->closeHandler = [](PrimContainer*) {
            Editor().CloseObjectPanel(true);
            return true;
        };
    // The close box keeps the edits, as Escape and a click outside the panel do.
    if (auto* framed = dynamic_cast<FlimbsWindow3*>(panel)) {
        framed->onEscape = [] { Editor().CloseObjectPanel(true); };
        if (framed->CloseButton())
            framed->CloseButton()->onClick = [](Primitive*, Button*) { Editor().CloseObjectPanel(true); };
    }
    // Next to the mouse, kept on the screen.
    const float scale = GetUiScale();
    // Panel positions are in virtual units, 1000 across the screen, so distances in pixels are
    // scaled for the interface and then converted.
    const float margin = Primitive::ToVirtualX(kPanelMargin * scale);
    float left = Primitive::ToVirtualX(static_cast<float>(msManager.X())) + margin;
    float top = Primitive::ToVirtualY(static_cast<float>(msManager.Y()) - kPanelRise * scale);
    // A panel taller than the screen scrolls within it.
    if (auto* rows = dynamic_cast<LayoutPanel*>(panel))
        rows->LimitHeight(kVirtualScreen - 2.0f * margin);
    // Measured after the height limit, because the clamps below need the final size.
    float w = 0.0f, h = 0.0f;
    panel->GetSize(&w, &h);
    // The lower limit is applied last, so an oversized panel keeps its left and top edges in view.
    // With margin 20 and width 300, left is at most 680; with width 990 the limit would be -10 and
    // is raised to 20.
    left = std::max(margin, std::min(left, kVirtualScreen - margin - w));
    top = std::max(margin, std::min(top, kVirtualScreen - margin - h));
    // Clear of the HUD's collapse box, which would show inside the panel's edge: left of it.
    if (Primitive* box = editor.FindChild("collapse_lower_panel"); box && box->visible) {
        // The box's rectangle is in pixels and the panel's place in virtual units, so they are
        // compared only after conversion.
        const float boxLeft = Primitive::ToVirtualX(box->rect.left), boxTop = Primitive::ToVirtualY(box->rect.top);
        const float boxRight = Primitive::ToVirtualX(box->rect.right);
        const float boxBottom = Primitive::ToVirtualY(box->rect.bottom);
        // Strict comparisons: a panel that merely touches the box stays where it is. When they
        // overlap only the horizontal place changes, and it may go past the margin as far as 0.
        if (left < boxRight && left + w > boxLeft && top < boxBottom && top + h > boxTop)
            left = std::max(0.0f, boxLeft - Primitive::ToVirtualX(kPanelGap * scale) - w);
    }
    panel->SetPosition(left, top);
    OpenWindow(panel, true);
}

// ---- Left button ---------------------------------------------------------------------------

Primitive* EditorScreen::OnLeftButton(MapEditor& editor, int x, int y, int phase)
{
    // The pan follows the right button's events and ends at its release; until then the left
    // button is swallowed so that it cannot select or drag.
    if (input.panning)
        return &editor;
    // The left button joining a held right one over the level starts a pan.
    if (phase == kPhaseDown && input.rubberBand && msManager.IsButtonDown(kMouseRightCode)) {
        BeginPan(editor, x, y);
        return &editor;
    }
    // A drag under way skips the windows and the view, so moving the pointer across them neither
    // interrupts it nor loses its release.
    if (!input.leftDragging)
        if (Primitive* taker = RouteToChildren(editor, x, y, phase, false))
            return taker;
    Landscape* land = GameLandscape();
    Landscape::CurrentViewScope current(land, land ? editor.view : nullptr);
    const EditorPoint point = ToWorld(editor, x, y);
    CloseEditorWindows(0);
    if (phase == kPhaseDown && editor.propsPanel) {
        editor.CloseObjectPanel(true);
        return &editor;
    }
    if (phase == kPhaseUp) {
        cursorName = "regular";
        // Read before leftDragging is cleared. A click that never passed the drag threshold
        // records nothing, and a reference command has already recorded its own step.
        const bool moved = input.leftDragging && input.dragMoved;
        input.leftDragging = false;
        if (!editor.selection.empty() && !input.refOpDone && moved)
            editor.RecordSelection(kUndoModified);
        return &editor;
    }
    if (phase == kPhaseDown)
        LeftPress(editor, point);
    else
        LeftDrag(editor, point);
    return &editor;
}

// The reference is the one selected object, the target the object just clicked. The first held key
// in the order M, N, I, O, S, D, Z decides. False means no command ran and the press goes on to
// select as usual; after a command the target is the selection and one undo step is recorded.
bool EditorScreen::RunReferenceCommand(MapEditor& editor, MapObject* reference, MapObject* target)
{
    const bool shift = kbManager.IsShiftDown();
    int32_t width = 0, height = 0;
    EditorLevelSize(editor, width, height);
    int rx = 0, ry = 0;
    reference->GetPosition(rx, ry);
    const gfx::RECT rb = reference->GetBounds();
    if (kbManager.IsKeyDown(editorkeys::kM)) {
        // Mirrors across the level's vertical centre line. Pixels run from 0 to width - 1, hence
        // the extra 1: in a level 800 wide, 100 goes to 699.
        target->SetPosition(width - rx - 1, ry);
    } else if (kbManager.IsKeyDown(editorkeys::kN)) {
        target->SetPosition(rx, height - ry - 1);
    } else if (kbManager.IsKeyDown(editorkeys::kI)) {
        target->SetPosition(rx, ry);
    } else if (kbManager.IsKeyDown(editorkeys::kO)) {
        target->SetTint(reference->GetTint());
    } else if (kbManager.IsKeyDown(editorkeys::kS)) {
        const gfx::RECT tb = target->GetBounds();
        int tx = 0, ty = 0;
        target->GetPosition(tx, ty);
        const int middle = (rb.top + rb.bottom) / 2;
        const int dy = middle - (tb.top + tb.bottom) / 2;
        // Puts the target flush to the right of the reference, or to the left with Shift, with
        // their middles level. A reference from 100 to 150 and a target from 300 to 340 give 150 -
        // 300 = -150, so the target then spans 150 to 190.
        const int dx = shift ? rb.left - tb.right : rb.right - tb.left;
        // The distance is measured between bounds but added to the position, so it does not matter
        // where in its bounds an object's position lies.
        target->SetPosition(tx + dx, ty + dy);
    } else if (kbManager.IsKeyDown(editorkeys::kD)) {
        const gfx::RECT tb = target->GetBounds();
        int tx = 0, ty = 0;
        target->GetPosition(tx, ty);
        const int middle = (rb.left + rb.right) / 2;
        const int dx = middle - (tb.left + tb.right) / 2;
        // The same along the other axis: flush below the reference, or above it with Shift, with
        // the centres in one column.
        const int dy = shift ? rb.top - tb.bottom : rb.bottom - tb.top;
        target->SetPosition(tx + dx, ty + dy);
    } else if (kbManager.IsKeyDown(editorkeys::kZ)) {
        // Order numbers count within the list of one kind, so a number from another kind would
        // mean nothing here.
        if (reference->GetKind() != target->GetKind() || target->GetKind() == kMapFlimb)
            return false;
        editor.SetObjectOrder(target, reference->GetZOrder());
    } else {
        return false;
    }
    editor.selection.assign(1, target);
    editor.RecordSelection(kUndoModified);
    // Keeps the release of this same press from recording a second undo step.
    input.refOpDone = true;
    return true;
}

void EditorScreen::LeftPress(MapEditor& editor, const EditorPoint& point)
{
    if (input.leftDragging && input.dragMoved && !editor.selection.empty() && !input.refOpDone)
        editor.RecordSelection(kUndoModified); // the release of the last drag was missed
    input.leftDragging = false;
    // Both points start here but serve differently: pressPoint stays for the whole drag and is the
    // base of the totals, lastPoint follows the pointer and gives the change since the last event.
    input.pressPoint = input.lastPoint = point;
    input.dragAccumX = input.dragAccumY = 0;
    input.refOpDone = input.dragMoved = false;
    input.dragMode = EditorInputState::kDragMove;
    input.dragOrigin = point;
    editor.UpdateSelectionBounds();
    BoundsCentre(editor.selectionBounds, input.dragCentreX, input.dragCentreY);

    MapObject* target = PickObjectAt(editor, options, point.x, point.y);
    // A panel that asked for a click gets it before anything is selected.
    if (TargetPickActive()) {
        if (target)
            DeliverPickedObject(target);
        return;
    }
    if (PointPickActive()) {
        DeliverPickedPoint(point.x, point.y);
        return;
    }
    // Tried before the selection changes, because the command needs the old selection as its
    // reference.
    MapObject* reference = FirstSelected(editor, kAllKinds);
    if (editor.selection.size() == 1 && reference && target && RunReferenceCommand(editor, reference, target))
        return;
    const bool ctrl = CtrlDown();
    // Outside the bounds the press selects afresh, or adds with Ctrl. Inside them without Ctrl the
    // selection stays as it is, so a group can be dragged from any point in its bounds, even a gap
    // between its objects.
    if (!InsideSelection(editor, point)) {
        if (!ctrl)
            editor.selection.clear();
        editor.ToggleSelection(target, false);
        editor.UpdateSelectionBounds();
        BoundsCentre(editor.selectionBounds, input.dragCentreX, input.dragCentreY);
    } else if (ctrl) {
        editor.ToggleSelection(target, false);
        editor.UpdateSelectionBounds();
    }
    // Comes last, when the selection is final, so that objects this press has just added are
    // included.
    for (MapObject* object : editor.selection)
        object->CommitState();
}

// The keys are looked at again at each event, so the action can change during one drag. They are
// tested in a fixed order and the first one held wins; with none of them the selection moves.
void EditorScreen::LeftDrag(MapEditor& editor, const EditorPoint& point)
{
    if (editor.selection.empty())
        return;
    // Set even below the threshold, so that the following events of this press come straight here.
    input.leftDragging = true;
    if (!input.dragMoved) {
        // The threshold is in level pixels and passed once per drag; afterwards the pointer may
        // come back to the start. Neither pressPoint nor lastPoint has moved by then, so the first
        // pixels are not lost but arrive with the first real step.
        if (std::abs(point.x - input.pressPoint.x) <= kDragThreshold &&
            std::abs(point.y - input.pressPoint.y) <= kDragThreshold)
            return;
        input.dragMoved = true;
    }
    // Level y grows downwards, so the colour commands negate this: moving the mouse up gives a
    // positive amount.
    const int dy = point.y - input.lastPoint.y;
    const bool shift = kbManager.IsShiftDown();
    const bool ctrl = CtrlDown();
    using namespace editorkeys;
    if (kbManager.IsKeyDown(kA)) {
        AdjustSelectionColour(editor, -dy, 0, 0, 0);
    } else if (kbManager.IsKeyDown(kR)) {
        AdjustSelectionColour(editor, 0, -dy, 0, 0);
    } else if (kbManager.IsKeyDown(kG)) {
        AdjustSelectionColour(editor, 0, 0, -dy, 0);
    } else if (kbManager.IsKeyDown(kB) && !ctrl) {
        AdjustSelectionColour(editor, 0, 0, 0, -dy);
    } else if (kbManager.IsKeyDown(kO)) {
        AdjustSelectionColour(editor, 0, -dy, -dy, -dy);
    } else if (kbManager.IsKeyDown(kF)) {
        cursorName = "rotate";
        BeginDragMode(editor, EditorInputState::kDragRotate, point);
        int degrees = 0;
        if (shift) {
            degrees = dy;
        } else {
            // A turn of 15 degrees for every 10 level pixels from the press point. At 37 pixels
            // down there are 3 steps; if 2 were applied before, this event turns by 15. With Shift
            // it is one degree per pixel instead.
            const int steps = (point.y - input.pressPoint.y) / 10;
            degrees = (steps - input.dragAccumY) * 15;
            input.dragAccumY = steps;
        }
        if (degrees != 0)
            RotateSelection(editor, nullptr, degrees);
    } else if (kbManager.IsKeyDown(kW)) {
        cursorName = "diagonal-left";
        BeginDragMode(editor, EditorInputState::kDragScale, point);
        // Right and up grow the selection, as the help's "W+{Mouse Up/Down}" says.
        const int stepsX = (point.x - input.pressPoint.x) / 5;
        const int stepsY = (input.pressPoint.y - point.y) / 5;
        // Each 5 pixels are worth 5 percent, or 1 percent with Ctrl. From the start, 12 pixels
        // right and 5 up are 2 steps and 1 step, 0.10 and 0.05, which together scale both axes by
        // 0.15.
        const float per = ctrl ? 0.01f : 0.05f;
        float sx = static_cast<float>(stepsX - input.dragAccumX) * per;
        float sy = static_cast<float>(stepsY - input.dragAccumY) * per;
        input.dragAccumX = stepsX;
        input.dragAccumY = stepsY;
        if (!(shift && editor.selection.size() == 1))
            sx = sy = sx + sy; // both axes alike, by either movement
        if (sx != 0.0f || sy != 0.0f)
            ScaleSelection(editor, nullptr, sx, sy, true);
    } else {
        cursorName = "move";
        BeginDragMode(editor, EditorInputState::kDragMove, point);
        int stepX = point.x - input.pressPoint.x - input.dragAccumX;
        int stepY = point.y - input.pressPoint.y - input.dragAccumY;
        if (options.snapGrid) {
            // The snap needs the edge where it is now, after the steps already taken.
            editor.UpdateSelectionBounds();
            const gfx::RECT& b = editor.selectionBounds;
            if (stepX != 0)
                stepX = SnapStep(stepX < 0 ? b.left : b.right, stepX, options.gridResolution);
            if (stepY != 0)
                stepY = SnapStep(stepY < 0 ? b.top : b.bottom, stepY, options.gridResolution);
        }
        if (shift) {
            // Shift keeps the longer axis and takes back what was applied on the other. After 6
            // pixels to the right, a pointer at 6 across and 20 down gives stepX -6, which returns
            // the selection to its column. Equal totals keep the vertical axis.
            const int totalX = std::abs(point.x - input.pressPoint.x);
            const int totalY = std::abs(point.y - input.pressPoint.y);
            if (totalY < totalX)
                stepY = -input.dragAccumY;
            else
                stepX = -input.dragAccumX;
        }
        input.dragAccumX += stepX;
        input.dragAccumY += stepY;
        if (stepX != 0 || stepY != 0)
            MoveSelection(editor, stepX, stepY);
    }
    editor.UpdateSelectionBounds();
    input.lastPoint = point;
}

// ---- Right button --------------------------------------------------------------------------

Primitive* EditorScreen::OnRightButton(MapEditor& editor, int x, int y, int phase)
{
    if (!input.rubberBand && !input.panning)
        if (Primitive* taker = RouteToChildren(editor, x, y, phase, true))
            return taker;
    Landscape* land = GameLandscape();
    Landscape::CurrentViewScope current(land, land ? editor.view : nullptr);
    const EditorPoint point = ToWorld(editor, x, y);
    // Asks for the state of the buttons rather than for the order of their presses. With a panel
    // open a press goes to RightPress instead, which closes it.
    const bool bothHeld = msManager.IsButtonDown(kMouseLeftCode) && msManager.IsButtonDown(kMouseRightCode);
    if (phase == kPhaseDown && bothHeld && !editor.propsPanel) {
        BeginPan(editor, x, y);
    } else if (phase == kPhaseDown) {
        RightPress(editor, point);
    } else if (phase == kPhaseHeld && (input.panning || bothHeld)) {
        if (!input.panning)
            BeginPan(editor, x, y);
        PanDrag(editor, x, y);
    } else if (phase == kPhaseHeld) {
        RightDrag(editor, point);
    } else {
        RightRelease(editor, point);
    }
    return &editor;
}

void EditorScreen::BeginPan(MapEditor& editor, int screenX, int screenY)
{
    input.panning = true;
    input.rubberBand = false;
    cursorName = "hand";
    input.panScreen = EditorPoint{screenX, screenY};
    if (editor.view) {
        input.panViewX = editor.view->X();
        input.panViewY = editor.view->Y();
    }
}

void EditorScreen::PanDrag(MapEditor& editor, int screenX, int screenY)
{
    if (!editor.view)
        return;
    // Panning moves no level point relative to another: the difference of the two points
    // is the same through the view as it was and as it is now.
    const EditorPoint from = ToWorld(editor, input.panScreen.x, input.panScreen.y);
    const EditorPoint to = ToWorld(editor, screenX, screenY);
    // Worked out from the centre at the start, not from the last event, so rounding does not add
    // up. A pointer 30 level pixels to the right moves a centre of 500 to 470, and the ground
    // follows the pointer.
    editor.view->PanTo(static_cast<int>(std::lround(input.panViewX + static_cast<float>(from.x - to.x))),
                       static_cast<int>(std::lround(input.panViewY + static_cast<float>(from.y - to.y))), -1, false);
}

void EditorScreen::PanByShare(MapEditor& editor, float shareX, float shareY)
{
    if (!editor.view)
        return;
    const gfx::RECT shown = VisibleWorldRect(editor);
    const float dx = static_cast<float>(shown.right - shown.left) * shareX;
    const float dy = static_cast<float>(shown.bottom - shown.top) * shareY;
    // Starts from where the view is heading, not where it is now, so that key presses during a
    // running pan add up.
    const FloatPoint from = editor.view->PanGoal();
    editor.view->PanTo(static_cast<int>(std::lround(from.x + dx)), static_cast<int>(std::lround(from.y + dy)), 200,
                       false);
}

void EditorScreen::RightPress(MapEditor& editor, const EditorPoint& point)
{
    if (editor.propsPanel) {
        editor.CloseObjectPanel(true);
        return;
    }
    const bool ctrl = CtrlDown();
    editor.UpdateSelectionBounds();
    if (!msManager.IsButtonDown(kMouseLeftCode) && !ctrl && InsideSelection(editor, point)) {
        OpenSelectionPanel(editor);
        return;
    }
    // A band of no size: without a drag, the release still finds its point inside it.
    input.bandStart = input.bandEnd = input.pressPoint = input.lastPoint = point;
    input.panning = false;
    // Inside the bounds this is reached only with Ctrl or the left button held, and there a band
    // needs Alt as well. Otherwise the release just toggles the object under the pointer.
    if (!InsideSelection(editor, point) || kbManager.IsAltDown()) {
        input.rubberBand = true;
        if (!ctrl)
            editor.selection.clear();
    }
}

void EditorScreen::RightDrag(MapEditor& editor, const EditorPoint& point)
{
    input.bandEnd = point;
    if (!input.rubberBand)
        return;
    // Sorted, so that left and top are the smaller values whichever way the pointer went.
    const gfx::RECT band{std::min(input.bandStart.x, point.x), std::min(input.bandStart.y, point.y),
                         std::max(input.bandStart.x, point.x), std::max(input.bandStart.y, point.y)};
    // The direction chooses the test: to the left all four edge flags are passed, to the right
    // none.
    const bool leftwards = point.x < input.bandStart.x;
    const int kinds = kMapFlimb | (options.multiselectPrims ? kMapPrimitive : 0) |
                      (options.multiselectTraps ? kMapTrap : 0);
    std::vector<MapObject*> found;
    if (leftwards)
        ObjectsInRect(editor, options, found, band, kinds, kEdgeLeft | kEdgeRight | kEdgeTop | kEdgeBottom, true);
    else
        ObjectsInRect(editor, options, found, band, kinds, 0, true);
    // Without Ctrl each event replaces the selection, so objects drop out again when the band
    // shrinks away from them.
    if (CtrlDown()) {
        for (MapObject* object : found)
            editor.ToggleSelection(object, true);
    } else {
        editor.selection = found;
    }
    editor.UpdateSelectionBounds();
}

void EditorScreen::RightRelease(MapEditor& editor, const EditorPoint& point)
{
    const bool ctrl = CtrlDown();
    // After a pan the release selects nothing.
    MapObject* target = input.panning ? nullptr : PickObjectAt(editor, options, point.x, point.y);
    if (target) {
        // A plain release selects the object under it only when the band left nothing selected.
        if (ctrl)
            editor.ToggleSelection(target, false);
        else if (editor.selection.empty())
            editor.selection.push_back(target);
    }
    editor.UpdateSelectionBounds();
    const gfx::RECT band{std::min(input.bandStart.x, input.bandEnd.x), std::min(input.bandStart.y, input.bandEnd.y),
                         std::max(input.bandStart.x, input.bandEnd.x), std::max(input.bandStart.y, input.bandEnd.y)};
    // Opens the panel for a plain click or a band that ends with one object. Nothing opens after a
    // pan, with Ctrl or over a panel that is already open.
    if (!input.panning && !editor.propsPanel && !ctrl && editor.selection.size() == 1 && Inside(band, point))
        OpenSelectionPanel(editor);
    // Cleared only now, because the tests above still need to know whether this was a pan.
    input.panning = input.rubberBand = false;
    if (cursorName == "hand")
        cursorName = "regular";
    if (editor.view) {
        editor.view->dragging = 0;
        editor.view->rightDragActive = 0;
    }
}

// ---- Wheel ---------------------------------------------------------------------------------

Primitive* EditorScreen::OnWheel(MapEditor& editor, int up)
{
    // Over one of the editor's windows the wheel is that window's alone, taken or not, and
    // over another open window it is not the editor's. Else a window of the editor may take
    // it; the view zooms itself (300 over 200 ms) and the editor goes on as if it had zoomed.
    if (Primitive* under = GetHoverPrimitive(); under && under != &editor) {
        // Climbs to the editor's own child that holds the pointer; reaching null means the pointer
        // is over a window outside the editor.
        Primitive* window = under;
        while (window && window->parent != &editor)
            window = window->parent;
        if (!window)
            return nullptr;
    }
    // The view lies under the windows and answers every point: a window is under the pointer
    // where something other than its bare self answers.
    int x = 0, y = 0;
    GetPointerPosition(&x, &y);
    const std::vector<Primitive*> topmostFirst(editor.Children().rbegin(), editor.Children().rend());
    for (Primitive* window : topmostFirst) {
        if (window == editor.view || !window->visible || !window->enabled)
            continue;
        if (Primitive* hit = window->HitTest(x, y); hit && hit != window) {
            window->OnWheel(up);
            return window;
        }
    }
    Primitive* taker = editor.ChildrenWheel(up);
    if (taker && taker != editor.view)
        return taker;
    if (!editor.view)
        return nullptr;
    constexpr int kWheelMs = 200;
    constexpr float kWheelZoom = 300.0f;
    // A larger zoom value shows more of the level, so wheel up subtracts: 1200 becomes 900.
    const float wanted = editor.view->GetZoom() + (up > 0 ? -kWheelZoom : kWheelZoom);
    // If the view took the wheel it has zoomed already, and setting the zoom here too would do it
    // twice.
    if (!taker)
        editor.view->SetZoom(wanted, kWheelMs);
    if (up <= 0 && wanted >= editor.view->GetFitZoom(false)) {
        // Out to where the whole level fits: the level in the middle of the view.
        int32_t width = 0, height = 0;
        EditorLevelSize(editor, width, height);
        editor.view->PanTo(width / 2, height / 2, kWheelMs, false);
    } else if (up > 0) {
        // Zooming in closes on the selection.
        editor.UpdateSelectionBounds();
        // Bounds without width give no area to close in on, so the view keeps its centre.
        if (!editor.selection.empty() && editor.selectionBounds.right > editor.selectionBounds.left)
            editor.view->PanTo((editor.selectionBounds.left + editor.selectionBounds.right) / 2,
                               (editor.selectionBounds.top + editor.selectionBounds.bottom) / 2, kWheelMs, false);
    }
    return editor.view;
}
