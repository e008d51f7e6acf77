// The editor's keyboard commands.
#include "editor/EditorScreen.h"

#include "app/FileManager.h"
#include "app/StringUtil.h"
#include "editor/EditorHelpWindow.h"
#include "editor/EditorKeys.h"
#include "editor/EditorSelection.h"
#include "editor/EditorServices.h"
#include "view/EditorViewPort.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapPrimitive.h"
#include "media/KBManager.h"
#include "media/MSManager.h"
#include "platform/window/Clipboard.h"
#include "media/AnimSurface.h"
#include "world/Landscape.h"
#include "world/LockedBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Carries out the keyboard commands on the selection, the options and the view. A key goes to an
// open help window, then to the editor's children, and then to a command table that either
// performs it or returns false to leave it alone. Commands that alter the selection in place set a
// flag and share one undo record at the end of the table; those that create, delete, drop or
// reorder objects record their own step. A drop samples the opaque pixels of the primitive and of
// those ahead of it and compares them line by line for the free distance.
constexpr float kQuarterTurn = 1.5707964f;
// How far ahead a drop looks, in level pixels. With nothing solid in that range the primitive
// stays where it is.
constexpr int kDropReach = 512;
// A texel at least this opaque stops a drop.
constexpr uint32_t kDropSolidAlpha = 128;
// Larger objects are not compared pixel by pixel (a drop stays a key press).
constexpr int64_t kDropLargestArea = 4096 * 4096;

// The opaque pixels of a placed primitive over its bounds (level pixels), sampled from its
// image's pixels as the editor draws it: centred on its position, scaled and turned.
struct OpaqueCover {
    gfx::RECT bounds{};
    // One byte per level pixel of the bounds, row after row. With left 10, top 20 and width 30,
    // the pixel (12, 21) is entry 1 * 30 + 2 = 32.
    std::vector<uint8_t> solid;
    bool At(int x, int y) const
    {
        // The range test comes first, so the index stays within the array and a point outside the
        // bounds counts as clear. Right and bottom are exclusive here.
        return x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom &&
               solid[size_t(y - bounds.top) * size_t(bounds.right - bounds.left) + size_t(x - bounds.left)] != 0;
    }
};

// False means the object has no usable cover: it is no primitive, has no pixels to lock, a scale
// of 0 (divided by below), or bounds that are empty or too large. The cover may be half filled
// then and must not be used.
bool CoverOf(const MapObject* object, OpaqueCover& cover)
{
    const auto* prim = dynamic_cast<const MapPrimitive*>(object);
    const AnimSurface* image = prim ? prim->Image() : nullptr;
    if (!image || !image->bitmap || prim->scaleX == 0.0f || prim->scaleY == 0.0f)
        return false;
    const LockedBitmap locked(image->bitmap);
    if (!locked.Locked())
        return false;
    const BashMask& pixels = locked.Image();
    // The frame may be given larger than the bitmap; the smaller size keeps the lookups inside the
    // pixels.
    const int w = std::min(image->frameWidth, pixels.width), h = std::min(image->frameHeight, pixels.height);
    cover.bounds = object->GetBounds();
    // 64-bit values, so that the product of two large sides cannot overflow before it is compared
    // with the limit.
    const int64_t bw = cover.bounds.right - cover.bounds.left, bh = cover.bounds.bottom - cover.bounds.top;
    if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0 || bw * bh > kDropLargestArea)
        return false;
    cover.solid.assign(size_t(bw * bh), 0);
    const double angle = static_cast<double>(prim->rotation) * 3.14159265358979 / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    // Whole-number halves: a width of 5 puts the pivot at 2, not 2.5.
    const double pivotX = w / 2, pivotY = h / 2;
    for (int64_t j = 0; j < bh; ++j)
        for (int64_t i = 0; i < bw; ++i) {
            // The pixel's centre turned back into the image.
            const double dx = double(cover.bounds.left + i) + 0.5 - prim->posX;
            const double dy = double(cover.bounds.top + j) + 0.5 - prim->posY;
            // Undoes the placement backwards: first the turn, then the scale, then the shift to
            // the pivot. With posX 100, scale 2, width 10 and no rotation, level pixel 103 has dx
            // 3.5, so lx is 1.75 + 5 = 6.75 and texel 6 is read. A negative scale mirrors by its
            // sign.
            const double lx = (dx * c + dy * s) / prim->scaleX + pivotX;
            const double ly = (-dx * s + dy * c) / prim->scaleY + pivotY;
            // Floor, not a plain cast: -0.4 must become -1 and be rejected, where a cast would
            // give 0 and smear the image's edge.
            const int tx = int(std::floor(lx)), ty = int(std::floor(ly));
            // The top byte of a pixel is its alpha. Texels outside the frame leave the level pixel
            // clear.
            if (tx >= 0 && ty >= 0 && tx < w && ty < h && (pixels.Row(ty)[tx] >> 24) >= kDropSolidAlpha)
                cover.solid[size_t(j * bw + i)] = 1;
        }
    return true;
}

// How far the primitive can move in the direction before one of its opaque pixels would
// meet an opaque pixel of another primitive within the reach (leaving out itself and the
// pass-through list); -1 when none lies in range.
int FreeDistance(MapEditor& editor, const EditorOptions& options, MapObject* object, int direction,
                 const std::vector<MapObject*>& passThrough)
{
    OpaqueCover mover;
    if (!CoverOf(object, mover))
        return -1;
    const gfx::RECT b = mover.bounds;
    // The mover's own bounds stretched on the leading side only, so primitives that lie wholly
    // behind it are not candidates.
    gfx::RECT ahead = b;
    switch (direction) {
    case kDropDown: ahead.bottom += kDropReach; break;
    case kDropUp: ahead.top -= kDropReach; break;
    case kDropRight: ahead.right += kDropReach; break;
    default: ahead.left -= kDropReach; break;
    }
    std::vector<MapObject*> found;
    ObjectsInRect(editor, options, found, ahead, kMapPrimitive, 0, true);
    std::vector<OpaqueCover> others;
    for (MapObject* other : found) {
        if (other == object || std::find(passThrough.begin(), passThrough.end(), other) != passThrough.end())
            continue;
        // A primitive without a usable cover is left out and does not stop the drop.
        if (OpaqueCover cover; CoverOf(other, cover))
            others.push_back(std::move(cover));
    }
    // -1 is not the same as 0: 0 means the primitive already touches something and cannot move.
    if (others.empty())
        return -1;
    // Lines across the motion; on each the mover's leading opaque pixel, then the first
    // opaque pixel of another beyond it.
    const bool vertical = direction == kDropDown || direction == kDropUp;
    const int step = direction == kDropDown || direction == kDropRight ? 1 : -1;
    // For a vertical drop the lines are columns, across being x and along being y; for a
    // horizontal one they are rows and the two change places. The lambda below swaps them back, so
    // one loop serves all four directions.
    const int acrossBegin = vertical ? b.left : b.top, acrossEnd = vertical ? b.right : b.bottom;
    const int alongBegin = vertical ? b.top : b.left, alongEnd = vertical ? b.bottom : b.right;
    const auto solidAt = [vertical](const OpaqueCover& cover, int along, int across) {
        return vertical ? cover.At(across, along) : cover.At(along, across);
    };
    int best = -1;
    for (int across = acrossBegin; across < acrossEnd; ++across) {
        int edge = 0;
        bool found = false;
        for (int k = 0; k < alongEnd - alongBegin && !found; ++k) {
            // Searches from the leading side backwards. Moving down with top 10 and bottom 20 it
            // tries 19, then 18, and so on to the first opaque pixel.
            edge = step > 0 ? alongEnd - 1 - k : alongBegin + k;
            found = solidAt(mover, edge, across);
        }
        // A line on which the mover is clear cannot hit anything and sets no limit.
        if (!found)
            continue;
        // Only a shorter distance than the best so far matters, so later lines search less, and
        // the final value is the smallest of all lines.
        const int limit = best < 0 ? kDropReach : best;
        for (int gap = 0; gap < limit; ++gap) {
            // The gap counts the clear pixels between the two. With the edge at 19 and an obstacle
            // at 25 the gap is 5; moving by 5 puts the edge at 24, right beside it.
            const int along = edge + step * (gap + 1);
            if (std::any_of(others.begin(), others.end(),
                            [&](const OpaqueCover& other) { return solidAt(other, along, across); })) {
                best = gap;
                break;
            }
        }
    }
    return best;
}

} // namespace

// Moves one primitive until its opaque pixels rest against those of the nearest primitive
// ahead.
bool DropObject(MapEditor& editor, const EditorOptions& options, MapObject* object, int direction,
                const std::vector<MapObject*>& passThrough)
{
    auto* prim = dynamic_cast<MapPrimitive*>(object);
    if (!prim || !prim->Image())
        return false;
    const int distance = FreeDistance(editor, options, object, direction, passThrough);
    // The object has not been touched when this returns.
    if (distance < 0)
        return false;
    int x = 0, y = 0;
    object->GetPosition(x, y);
    switch (direction) {
    case kDropDown: y += distance; break;
    case kDropUp: y -= distance; break;
    case kDropRight: x += distance; break;
    default: x -= distance; break;
    }
    // Nothing is recorded for undo here; the callers do that, so that several drops can form one
    // step.
    object->SetPosition(x, y);
    return true;
}

// Puts a copy beside the selection on the side where the mouse is, moved by exactly the
// selection's width or height. The copies become the selection, so holding the key lays a row of
// them towards the mouse until the bounds reach it.
void EditorScreen::CopyTowardsCursor(MapEditor& editor, bool repeat)
{
    editor.UpdateSelectionBounds();
    // Taken before the copy is made: the direction and the distance are those of the original.
    const gfx::RECT bounds = editor.selectionBounds;
    const EditorPoint mouse = ToWorld(editor, msManager.X(), msManager.Y());
    const bool inside = mouse.x >= bounds.left && mouse.x <= bounds.right && mouse.y >= bounds.top &&
                        mouse.y <= bounds.bottom;
    // A held key stops once the mouse is within the bounds; only a fresh press makes a copy there.
    if ((inside && repeat) || editor.selection.empty())
        return;
    const std::vector<MapObject*> sources = editor.selection;
    DuplicateSelection(editor);
    const float dx = static_cast<float>(mouse.x) - (bounds.left + bounds.right) / 2.0f;
    const float dy = static_cast<float>(mouse.y) - (bounds.top + bounds.bottom) / 2.0f;
    const bool shift = kbManager.IsShiftDown();
    // The axis on which the mouse is farther from the centre wins, a tie going to the horizontal.
    // With bounds from 100 to 160 and the mouse at 300, dx is 170 and the copy moves 60, to 160 to
    // 220.
    if (std::fabs(dx) >= std::fabs(dy)) {
        if (shift)
            FlipSelection(editor, true);
        if (!inside)
            MoveSelection(editor, dx >= 0 ? bounds.right - bounds.left : bounds.left - bounds.right, 0);
    } else {
        if (shift)
            FlipSelection(editor, false);
        if (!inside)
            MoveSelection(editor, 0, dy >= 0 ? bounds.bottom - bounds.top : bounds.top - bounds.bottom);
    }
    // With the mouse inside there is no side to choose; the offset keeps the copy from hiding its
    // source.
    if (inside)
        MoveSelection(editor, 20, 20);
    if (!inside && options.stackPixel && editor.selection.size() == 1 &&
        editor.selection.front()->GetKind() == kMapPrimitive && sources.size() == 1) {
        // Back towards the source until they touch.
        const int direction = std::fabs(dx) >= std::fabs(dy) ? (dx >= 0 ? kDropLeft : kDropRight)
                                                              : (dy >= 0 ? kDropUp : kDropDown);
        // Whichever primitive comes first that way stops the copy, not necessarily its source.
        // With none in reach it keeps the place one width or height away.
        DropObject(editor, options, editor.selection.front(), direction, {});
    }
    // Recorded last, so that the undo step holds the copies where they finally lie.
    editor.RecordSelection(kUndoCreated);
}

void EditorScreen::PasteFromClipboard(MapEditor& editor)
{
    const std::string text = ToLowerAscii(platform::GetClipboardText());
    // The text must begin with the graphics folder; it is lowered first, so capitals do not
    // matter. A name with ".." is refused, since it could lead out of that folder.
    if (text.rfind("graphics\\", 0) != 0 || text.find("..") != std::string::npos)
        return;
    if (!fileManager || !fileManager->Exists(text, 0))
        return;
    auto prim = std::make_unique<MapPrimitive>(text);
    const EditorPoint at = ToWorld(editor, msManager.X(), msManager.Y());
    prim->SetPosition(at.x, at.y);
    // The editor owns the primitive from here on, so its position is set before it is handed over.
    editor.AddObject(std::move(prim), true, true);
}

int EditorScreen::OnKey(MapEditor& editor, int value, int code, bool shift, IInputDevice& device)
{
    // With nothing selected the page keys scroll the level; the view zooms with them otherwise.
    if (editor.view)
        editor.view->pageKeysZoom = !editor.selection.empty();
    // An open help window's scrolling section takes its keys before the view sees them.
    if (value != 0)
        for (auto child = editor.Children().rbegin(); child != editor.Children().rend(); ++child)
            if (auto* help = dynamic_cast<EditorHelpWindow*>(*child);
                help && help->visible && help->enabled && help->ScrollShownSection(code))
                return 1;
    // A key or release that a child takes does not reach the commands below.
    if (const int taken = editor.ChildrenKey(value, code, shift, device))
        return taken;
    Landscape* land = GameLandscape();
    Landscape::CurrentViewScope current(land, land ? editor.view : nullptr);
    if (value == 0) {
        // Of the releases only that of Space matters, and only if its press began a preview.
        if (code != editorkeys::kSpace || !input.preview)
            return 0;
        input.preview = false;
        // The zoom goes back to the stored value in either case. The centre goes back to the
        // stored place only when nothing is selected; otherwise the view closes on the selection.
        if (editor.view) {
            editor.UpdateSelectionBounds();
            if (editor.selection.empty())
                editor.view->PanTo(static_cast<int>(input.previewX), static_cast<int>(input.previewY), 500, false);
            else
                editor.view->PanTo((editor.selectionBounds.left + editor.selectionBounds.right) / 2,
                                   (editor.selectionBounds.top + editor.selectionBounds.bottom) / 2, 500, false);
            editor.view->SetZoom(input.previewZoom, 500);
        }
        return 1;
    }
    return RunKeyCommand(editor, code, value == 2) ? 1 : 0;
}

bool EditorScreen::RunKeyCommand(MapEditor& editor, int code, bool repeat)
{
    using namespace editorkeys;
    const bool shift = kbManager.IsShiftDown();
    const bool ctrl = kbManager.IsCtrlDown();
    // Holds the state before the command. The undo record at the end goes by it, even if the
    // command has changed the selection since.
    const bool none = editor.selection.empty();
    int32_t width = 0, height = 0;
    EditorLevelSize(editor, width, height);
    // The middle between the first and last pixel: a width of 800 gives 399.5, so that mirroring
    // swaps pixel 0 with 799.
    const float midX = static_cast<float>(width - 1) / 2.0f;
    const float midY = static_cast<float>(height - 1) / 2.0f;
    StoreSelectionText(editor);
    bool record = false; // the command changed the selected objects: one undo step
    // Records the mirrored copies as one creation. The callers leave `record` false on this path,
    // or the same copies would be recorded again as a change.
    const auto duplicateAndMirror = [&](float x1, float y1, float x2, float y2) {
        DuplicateSelection(editor);
        MirrorSelectionAcrossLine(editor, x1, y1, x2, y2);
        editor.RecordSelection(kUndoCreated);
    };
    const auto shiftOrder = [&](int delta) {
        if (none)
            return;
        // Nearest the destination first, so that the moves do not cross each other.
        std::vector<MapObject*> chosen = editor.selection;
        std::stable_sort(chosen.begin(), chosen.end(), [delta](const MapObject* a, const MapObject* b) {
            // With orders 3 and 4 and a delta of -2, 3 goes to 1 first and then 4 to 2. The other
            // way round 4 would jump over 3 and change its number before its turn.
            return delta < 0 ? a->GetZOrder() < b->GetZOrder() : a->GetZOrder() > b->GetZOrder();
        });
        for (MapObject* object : chosen)
            if (object->GetKind() != kMapFlimb) {
                editor.SetObjectOrder(object, object->GetZOrder() + delta);
                editor.undo->RecordChange(object, kUndoModified);
            }
        editor.undo->CommitStep();
    };
    switch (code) {
    case kEscape:
        CloseEditorWindows(0);
        editor.CloseObjectPanel(true);
        CancelPicking();
        editor.selection.clear();
        break;
    case kSpace:
        // A held Space repeats; without this test the repeats would store the preview's own view
        // as the one to return to.
        if (!input.preview && editor.view) {
            input.preview = true;
            input.previewX = editor.view->X();
            input.previewY = editor.view->Y();
            input.previewZoom = editor.view->GetZoom();
            // The whole level, its longer side across the view.
            editor.view->PanTo(width / 2, height / 2, 500, false);
            editor.view->SetZoom(editor.view->GetFitZoom(false), 500);
        }
        break;
    case kMinus:
        // A factor for both axes, with false as the last argument; the mouse drag passes small
        // increments and true.
        ScaleSelection(editor, nullptr, 0.5f, 0.5f, false);
        record = true;
        break;
    case kEquals:
        ScaleSelection(editor, nullptr, 2.0f, 2.0f, false);
        record = true;
        break;
    case kTab: {
        const EditorPoint at = ToWorld(editor, msManager.X(), msManager.Y());
        std::vector<MapObject*> under;
        ObjectsInRect(editor, options, under, gfx::RECT{at.x, at.y, at.x + 1, at.y + 1}, kAllKinds, 0, true);
        if (under.empty())
            break;
        // Goes one object deeper at each press. If the selected one is the last under the mouse,
        // or not among them, it begins again at the first.
        size_t next = 0;
        if (!none) {
            const auto it = std::find(under.begin(), under.end(), editor.selection.front());
            if (it != under.end() && it + 1 != under.end())
                next = static_cast<size_t>(it - under.begin()) + 1;
        }
        editor.selection.assign(1, under[next]);
        break;
    }
    case kT:
        options.showTraps = !options.showTraps;
        editor.RenumberOrder();
        break;
    case kY:
        if (ctrl) {
            editor.undo->Redo();
        } else if (!none) {
            editor.UpdateSelectionBounds();
            // Brings the middle of the bounds to the middle of the level: with height 600 and
            // bounds from 100 to 200 the move is 300 - 150 = 150.
            MoveSelection(editor, 0, height / 2 - (editor.selectionBounds.top + editor.selectionBounds.bottom) / 2);
            record = true;
        }
        break;
    case kU:
        ConvertSelection(editor);
        break;
    case kI:
        if (ctrl)
            AlignSelectionX(editor, !shift);
        else
            AlignSelectionY(editor, !shift);
        record = true;
        break;
    case kP:
        options.showPrims = !options.showPrims;
        editor.RenumberOrder();
        break;
    case kLeftBracket:
        if (shift) {
            SelectNext(editor, false);
        } else if (!none) {
            // Loops over a copy, so that reordering cannot disturb the iteration. The objects go
            // to place 0 one after another, which leaves the last one of the selection there.
            for (MapObject* object : std::vector<MapObject*>(editor.selection))
                if (object->GetKind() != kMapFlimb) {
                    editor.SetObjectOrder(object, 0);
                    editor.undo->RecordChange(object, kUndoModified);
                }
            editor.undo->CommitStep();
        }
        break;
    case kRightBracket:
        if (shift) {
            SelectNext(editor, true);
        } else if (!none) {
            for (MapObject* object : std::vector<MapObject*>(editor.selection))
                if (object->GetKind() != kMapFlimb) {
                    // Primitives and traps are numbered separately, so the last place depends on
                    // the object's kind.
                    const auto& list = object->GetKind() == kMapPrimitive ? editor.Primitives() : editor.Traps();
                    editor.SetObjectOrder(object, static_cast<int>(list.size()) - 1);
                    editor.undo->RecordChange(object, kUndoModified);
                }
            editor.undo->CommitStep();
        }
        break;
    case kA:
        // A alone is left alone here: held during a left drag, it makes the drag change the
        // colour.
        if (!ctrl)
            return false;
        editor.selection.clear();
        // Kinds that are hidden are not selected; flimbs are always included.
        if (options.showPrims)
            for (const auto& object : editor.Primitives())
                editor.selection.push_back(object.get());
        if (options.showTraps)
            for (const auto& object : editor.Traps())
                editor.selection.push_back(object.get());
        for (const auto& object : editor.Flimbs())
            editor.selection.push_back(object.get());
        editor.UpdateSelectionBounds();
        break;
    case kD:
        if (!ctrl)
            return false;
        editor.selection.clear();
        break;
    case kS:
        options.snapGrid = !options.snapGrid;
        break;
    case kG:
        options.enableGrid = !options.enableGrid;
        break;
    case kH:
        // The line is given by two points; equal x values make it vertical, through the middle of
        // the level.
        if (ctrl)
            duplicateAndMirror(midX, 0.0f, midX, 1.0f);
        else if (shift)
            MirrorSelectionAcrossLine(editor, midX, 0.0f, midX, 1.0f);
        else
            FlipSelection(editor, true);
        record = !ctrl;
        break;
    case kJ:
        // From the top left corner to the bottom right one. Ctrl+K takes the other two corners.
        if (ctrl)
            duplicateAndMirror(0.0f, 0.0f, static_cast<float>(width - 1), static_cast<float>(height - 1));
        else
            MirrorSelectionAcrossDiagonal(editor, true);
        record = !ctrl;
        break;
    case kK:
        if (ctrl)
            duplicateAndMirror(0.0f, static_cast<float>(height - 1), static_cast<float>(width - 1), 0.0f);
        else
            MirrorSelectionAcrossDiagonal(editor, false);
        record = !ctrl;
        break;
    case kL: {
        // Down by default, up with Shift, right with Ctrl, left with both.
        const int direction = ctrl ? (shift ? kDropLeft : kDropRight) : (shift ? kDropUp : kDropDown);
        std::vector<MapObject*> prims;
        for (MapObject* object : editor.selection)
            if (object->GetKind() == kMapPrimitive)
                prims.push_back(object);
        if (kbManager.IsAltDown() && prims.size() > 1) {
            // One after another: each passes through those not yet dropped.
            for (size_t i = 0; i < prims.size(); ++i) {
                // With three primitives the first ignores the other two, the second ignores only
                // the third, and the third ignores none. Each can thus come to rest on those
                // dropped before it.
                const std::vector<MapObject*> pending(prims.begin() + static_cast<long>(i) + 1, prims.end());
                DropObject(editor, options, prims[i], direction, pending);
            }
        } else {
            // Here the other selected primitives are obstacles like any others.
            for (MapObject* prim : prims)
                DropObject(editor, options, prim, direction, {});
        }
        // All of them go into one undo step, including those that found nothing to rest on.
        for (MapObject* prim : prims)
            editor.undo->RecordChange(prim, kUndoModified);
        editor.undo->CommitStep();
        break;
    }
    case kSemicolon:
        shiftOrder(-static_cast<int>(editor.selection.size()));
        break;
    case kApostrophe:
        shiftOrder(static_cast<int>(editor.selection.size()));
        break;
    case kZ:
        if (ctrl)
            editor.undo->Undo();
        else if (shift)
            options.showZOrder = !options.showZOrder;
        else
            return false;
        break;
    case kX:
        if (shift) {
            options.showAxis = !options.showAxis;
        } else if (!none) {
            editor.UpdateSelectionBounds();
            MoveSelection(editor, width / 2 - (editor.selectionBounds.left + editor.selectionBounds.right) / 2, 0);
            record = true;
        }
        break;
    case kC:
        if (ctrl)
            CopyTowardsCursor(editor, repeat);
        else if (shift)
            options.showMetalPrims = !options.showMetalPrims;
        else {
            ArrangeSelectionInCircle(editor);
            record = true;
        }
        break;
    case kV:
        // Ctrl+V pastes only with nothing selected; with a selection it makes a copy mirrored
        // across the level's horizontal middle.
        if (ctrl && none)
            PasteFromClipboard(editor);
        else if (ctrl)
            duplicateAndMirror(0.0f, midY, 1.0f, midY);
        else if (shift)
            MirrorSelectionAcrossLine(editor, 0.0f, midY, 1.0f, midY);
        else
            FlipSelection(editor, false);
        record = !ctrl;
        break;
    case kComma:
    case kPeriod: {
        const bool back = code == kComma;
        if (none) {
            if (editor.view) {
                // Keeps the angle between 0 and three quarter turns. Back from 0 gives about -1.57
                // and becomes 4.712; forward to a full turn becomes 0. The test against -1 rather
                // than 0 lets an angle that rounding has put just below 0 pass.
                float angle = editor.view->Rotation() + (back ? -kQuarterTurn : kQuarterTurn);
                if (back && angle < -1.0f)
                    angle = 4.712389f;
                if (!back && angle >= 6.2831855f)
                    angle = 0.0f;
                editor.view->SetRotation(angle, 500, -1.0f);
            }
        } else {
            RotateSelection(editor, nullptr, back ? 90 : -90);
            record = true;
        }
        break;
    }
    case kUp:
    case kDown:
    case kLeft:
    case kRight: {
        if (none) {
            // Nothing to move: the view moves, a tenth of what it shows (half with Shift).
            const float share = shift ? 0.5f : 0.1f;
            PanByShare(editor, code == kLeft ? -share : code == kRight ? share : 0.0f,
                       code == kUp ? -share : code == kDown ? share : 0.0f);
            break;
        }
        // Shift is tested first, so with both keys held the step is 100.
        const int step = shift ? 100 : ctrl ? 10 : 1;
        const int dx = code == kLeft ? -step : code == kRight ? step : 0;
        const int dy = code == kUp ? -step : code == kDown ? step : 0;
        MoveSelection(editor, dx, dy);
        record = true;
        break;
    }
    case kPageUp:
    case kPageDown:
        // With a selection the page keys zoom the view, so they are not commands here.
        if (!none)
            return false;
        PanByShare(editor, 0.0f, code == kPageUp ? -0.9f : 0.9f); // a page, a little kept in view
        break;
    case kInsert:
        ShowTerrainPicker();
        break;
    case kDelete: {
        editor.CloseObjectPanel(false);
        // The list is copied and the selection emptied before the deletion, so that the selection
        // keeps no pointer to an object that is gone.
        const std::vector<MapObject*> doomed = editor.selection;
        editor.selection.clear();
        // Every state first (order numbers and places as they stand), then one deletion.
        for (MapObject* object : doomed)
            editor.undo->RecordChange(object, kUndoDeleted);
        editor.DeleteObjects(doomed);
        editor.undo->CommitStep();
        break;
    }
    default:
        return false;
    }
    // One undo step for the whole selection. A command run with nothing selected changed nothing
    // and leaves no empty step.
    if (record && !none)
        editor.RecordSelection(kUndoModified);
    // Done for every command that was carried out, so the next one and the drawing find bounds
    // that fit the selection.
    editor.UpdateSelectionBounds();
    return true;
}
