/*
 * Picks, moves, transforms, copies and converts the map objects of the level editor. The state
 * shared by these functions is editor.selection, a list of raw pointers to objects held in the
 * editor's primitive, trap and flimb lists, and editor.selectionBounds. Functions that work from
 * the group's box call UpdateSelectionBounds first and then keep their own copy, because the
 * objects move while the loop runs. The helpers in the unnamed namespaces supply rectangle tests,
 * small moves and the trap kind checks that decide which objects need special handling.
 */
#include "editor/EditorSelection.h"

#include "app/Log.h"
#include "app/XmlUtil.h"
#include "editor/EditorOptions.h"
#include "levelmodel/MapEditor.h"
#include "media/AnimSurface.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "traps/SlingShotTrap.h"
#include "traps/Trap.h"
#include "traps/WaterTrap.h"
#include "traps_flow/BackgroundTrap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

namespace {

// Multiply by this to turn radians into degrees, divide by it for the other direction.
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// Returns -1 for anything that is not a placed trap, for a MapTrap that holds no trap, and for
// null, so callers can compare the result with a kind without testing the object type first.
int TrapKindOf(const MapObject* object)
{
    const auto* placed = dynamic_cast<const MapTrap*>(object);
    return placed && placed->GetTrap() ? placed->GetTrap()->kind : -1;
}

// The comparisons are inclusive, so rectangles that merely touch count as overlapping: one ending
// at x = 10 and one starting at x = 10 give a common part of zero width and return true. out is
// written even when the result is false.
bool Intersect(const gfx::RECT& a, const gfx::RECT& b, gfx::RECT& out)
{
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    return out.left <= out.right && out.top <= out.bottom;
}

// Bits 0 to 3 of edgeMask stand for the left, right, top and bottom edge of the object. With no
// bits set, any overlap passes. Otherwise allEdges decides whether every requested edge must lie
// inside rect or just one of them.
bool PassesEdges(const gfx::RECT& bounds, const gfx::RECT& rect, int edgeMask, bool allEdges)
{
    gfx::RECT common{};
    if (!Intersect(bounds, rect, common))
        return false;
    if (edgeMask == 0)
        return true;
    // An edge is inside when clipping did not move it. Bounds of 10 to 20 against a rect of 5 to
    // 15 leave 10 to 15: the left edge still matches, the right one does not.
    const bool within[4] = {common.left == bounds.left, common.right == bounds.right, common.top == bounds.top,
                            common.bottom == bounds.bottom};
    bool all = true, any = false;
    for (int edge = 0; edge < 4; ++edge) {
        if (!(edgeMask & (1 << edge)))
            continue;
        all = all && within[edge];
        any = any || within[edge];
    }
    return allEdges ? all : any;
}

void Centre(const gfx::RECT& r, float& x, float& y)
{
    // Converting before adding avoids integer overflow and keeps half pixels, so 0 and 5 give 2.5.
    x = (static_cast<float>(r.left) + static_cast<float>(r.right)) / 2.0f;
    y = (static_cast<float>(r.top) + static_cast<float>(r.bottom)) / 2.0f;
}

// Moves the object by whole pixels.
void MoveBy(MapObject& object, int dx, int dy)
{
    int x = 0, y = 0;
    object.GetPosition(x, y);
    object.SetPosition(x + dx, y + dy);
}

void MoveByF(MapObject& object, float dx, float dy)
{
    float x = 0.0f, y = 0.0f;
    object.GetPositionF(x, y);
    object.SetPositionF(x + dx, y + dy);
}

void NegateScale(MapObject& object, bool xAxis)
{
    float sx = 1.0f, sy = 1.0f;
    object.GetScale(sx, sy);
    if (xAxis)
        object.SetScale(-sx, sy);
    else
        object.SetScale(sx, -sy);
}

uint8_t ClampChannel(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

// Reads the size from the text of the editor's fields, not from stored numbers. atoi gives 0 for
// text that does not start with a number, so callers must cope with a zero size.
void EditorLevelSize(const MapEditor& editor, int32_t& width, int32_t& height)
{
    width = std::atoi(editor.FieldText("width").c_str());
    height = std::atoi(editor.FieldText("height").c_str());
}

// Looks at the front of the selection only. If that object's kind is not in the mask the result is
// null, even when a later object would match.
MapObject* FirstSelected(const MapEditor& editor, int kindMask)
{
    if (editor.selection.empty())
        return nullptr;
    MapObject* first = editor.selection.front();
    return (first->GetKind() & kindMask) ? first : nullptr;
}

// Appends to out without clearing it, in the order primitives, traps, flimbs. Primitives and traps
// are skipped while their display option is off; flimbs have no such option here and depend on the
// mask alone.
void ObjectsInRect(const MapEditor& editor, const EditorOptions& options, std::vector<MapObject*>& out,
                   const gfx::RECT& rect, int kindMask, int edgeMask, bool allEdges)
{
    const auto collect = [&](const MapEditor::ObjectList& list) {
        for (const auto& object : list)
            if (PassesEdges(object->GetBounds(), rect, edgeMask, allEdges))
                out.push_back(object.get());
    };
    if ((kindMask & kMapPrimitive) && options.showPrims)
        collect(editor.Primitives());
    if ((kindMask & kMapTrap) && options.showTraps)
        collect(editor.Traps());
    if (kindMask & kMapFlimb)
        collect(editor.Flimbs());
}

// Of all visible objects whose bounds touch the point, returns the one whose centre is nearest, so
// a small object lying on a big one can still be picked. Null means nothing was hit.
MapObject* PickObjectAt(const MapEditor& editor, const EditorOptions& options, int32_t worldX, int32_t worldY)
{
    std::vector<MapObject*> found;
    ObjectsInRect(editor, options, found, gfx::RECT{worldX, worldY, worldX + 1, worldY + 1}, kAllKinds, 0, true);
    MapObject* best = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    for (MapObject* object : found) {
        float cx = 0.0f, cy = 0.0f;
        Centre(object->GetBounds(), cx, cy);
        const double dx = cx - static_cast<double>(worldX), dy = cy - static_cast<double>(worldY);
        const double distance = dx * dx + dy * dy;
        // Squared distances order the same way as real ones, so no root is needed. The strict
        // comparison lets the first object found win a tie.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = object;
        }
    }
    return best;
}

// Steps in one of three ways: an empty selection takes the first primitive, a multiple selection
// is rotated so that another member comes to the front, and a single object is replaced by its
// neighbour in its own list.
void SelectNext(MapEditor& editor, bool forward)
{
    auto& selection = editor.selection;
    if (selection.empty()) {
        if (!editor.Primitives().empty())
            selection.push_back(editor.Primitives().front().get());
        return;
    }
    if (selection.size() > 1) {
        if (forward)
            std::rotate(selection.begin(), selection.begin() + 1, selection.end());
        else
            std::rotate(selection.begin(), selection.end() - 1, selection.end());
        return;
    }
    MapObject* current = selection.front();
    const MapEditor::ObjectList& list = current->GetKind() == kMapPrimitive ? editor.Primitives()
                                        : current->GetKind() == kMapTrap    ? editor.Traps()
                                                                            : editor.Flimbs();
    selection.clear();
    const auto it = std::find_if(list.begin(), list.end(), [current](const auto& each) { return each.get() == current; });
    if (it == list.end())
        return;
    const size_t index = static_cast<size_t>(it - list.begin());
    // Both directions wrap around. Adding the list size before subtracting 1 keeps the unsigned
    // index from going below zero: in a list of five, going back from 0 gives (0 + 5 - 1) % 5 = 4.
    const size_t next = forward ? (index + 1) % list.size() : (index + list.size() - 1) % list.size();
    selection.push_back(list[next].get());
}

void MoveSelection(MapEditor& editor, int dx, int dy)
{
    for (MapObject* object : editor.selection)
        MoveBy(*object, dx, dy);
}

void ShiftAllObjects(MapEditor& editor, int dx, int dy)
{
    for (const MapEditor::ObjectList* list : {&editor.Primitives(), &editor.Traps(), &editor.Flimbs()})
        for (const auto& object : *list)
            MoveBy(*object, dx, dy);
    // Traps are also handed the shift through RemapLinks, with no id pairs because no object
    // changes its id here. DuplicateSelection makes the opposite call, with pairs and a zero
    // shift.
    for (const auto& object : editor.Traps())
        if (Trap* trap = static_cast<MapTrap&>(*object).GetTrap())
            trap->RemapLinks({}, dx, dy);
}

// With relative set, sx and sy are fractions to add, so 0.1 makes an object 1.1 times its size;
// otherwise they are plain factors. Without a pivot the centre of the selection bounds stays
// fixed.
void ScaleSelection(MapEditor& editor, const SelectionPivot* pivot, float sx, float sy, bool relative)
{
    SelectionPivot centre;
    if (pivot) {
        centre = *pivot;
    } else {
        editor.UpdateSelectionBounds();
        Centre(editor.selectionBounds, centre.x, centre.y);
    }
    for (MapObject* object : editor.selection) {
        float oldX = 1.0f, oldY = 1.0f;
        object->GetScale(oldX, oldY);
        // No larger than a level (and undo) reads back.
        const float newX = std::clamp(relative ? oldX * (1.0f + sx) : oldX * sx, -kMaxReadScale, kMaxReadScale);
        const float newY = std::clamp(relative ? oldY * (1.0f + sy) : oldY * sy, -kMaxReadScale, kMaxReadScale);
        float x = 0.0f, y = 0.0f;
        object->GetPositionF(x, y);
        // The distance from the pivot grows by the scale really applied, after clamping, so
        // spacing and size stay in step. With the centre at 100, x at 150 and the scale going from
        // 2 to 1, x becomes 125. An old scale of zero has no ratio, so that coordinate is left
        // alone.
        if (oldX != 0.0f)
            x = centre.x + (x - centre.x) * newX / oldX;
        if (oldY != 0.0f)
            y = centre.y + (y - centre.y) * newY / oldY;
        object->SetPositionF(x, y);
        object->SetScale(newX, newY);
    }
}

// Without a pivot, a lone primitive turns about its own position and so does not shift, while any
// other selection turns about the centre of its bounds.
void RotateSelection(MapEditor& editor, const SelectionPivot* pivot, int degrees)
{
    SelectionPivot centre;
    if (pivot) {
        centre = *pivot;
    } else if (editor.selection.size() == 1 && editor.selection.front()->GetKind() == kMapPrimitive) {
        editor.selection.front()->GetPositionF(centre.x, centre.y);
    } else {
        editor.UpdateSelectionBounds();
        Centre(editor.selectionBounds, centre.x, centre.y);
    }
    const double turn = degrees / kDegreesPerRadian;
    for (MapObject* object : editor.selection) {
        float x = 0.0f, y = 0.0f;
        object->GetPositionF(x, y);
        const double vx = x - centre.x, vy = centre.y - y; // y upwards
        const double r = std::sqrt(vx * vx + vy * vy);
        // Since y is turned upwards for the angle, positive degrees run anticlockwise on screen: a
        // point 10 to the right of the centre, turned by 90, ends 10 above it. The minus sign on
        // the new y turns the axis back.
        const double a = std::atan2(vy, vx) + turn;
        object->SetPositionF(static_cast<float>(centre.x + r * std::cos(a)),
                             static_cast<float>(centre.y - r * std::sin(a)));
        object->SetRotation(object->GetRotation() + degrees);
    }
}

// Mirrors the placement of each object inside the selection box first, then its own appearance,
// which depends on the trap kind.
void FlipSelection(MapEditor& editor, bool horizontal)
{
    editor.UpdateSelectionBounds();
    const gfx::RECT sel = editor.selectionBounds;
    for (MapObject* object : editor.selection) {
        const gfx::RECT b = object->GetBounds();
        // The mirror image of the bounds about the selection's centre line.
        const int dx = horizontal ? (sel.left + sel.right) - b.right - b.left : 0;
        const int dy = horizontal ? 0 : (sel.top + sel.bottom) - b.bottom - b.top;
        MoveBy(*object, dx, dy);
        const int kind = TrapKindOf(object);
        // Flipped vertically, this kind is turned by 180 degrees instead of getting a negative
        // scale. The turn may shift the bounds, so the centre is measured before and after and the
        // difference is moved back.
        if (kind == WaterTrap::kKind && !horizontal) {
            float wantX = 0.0f, wantY = 0.0f;
            Centre(object->GetBounds(), wantX, wantY);
            object->SetRotation(object->GetRotation() + 180);
            float nowX = 0.0f, nowY = 0.0f;
            Centre(object->GetBounds(), nowX, nowY);
            MoveByF(*object, wantX - nowX, wantY - nowY);
        } else if (kind == SlingShotTrap::kKind) {
            // This kind keeps its rotation and only has its scale negated.
            // MirrorSelectionAcrossLine makes the same exception.
            NegateScale(*object, horizontal);
        } else {
            // A mirrored object leans the other way, so 30 degrees becomes 330 along with the
            // negated scale.
            object->SetRotation(360 - object->GetRotation());
            NegateScale(*object, horizontal);
        }
    }
}

void MirrorSelectionAcrossLine(MapEditor& editor, float x1, float y1, float x2, float y2)
{
    const double lx = static_cast<double>(x2) - x1, ly = static_cast<double>(y2) - y1;
    const double length2 = lx * lx + ly * ly;
    const double lineDegrees = std::atan2(ly, lx) * kDegreesPerRadian;
    for (MapObject* object : editor.selection) {
        float x = 0.0f, y = 0.0f;
        object->GetPositionF(x, y);
        // fx and fy are the foot of the perpendicular from the object to the line, and the
        // mirrored position lies as far beyond it: 2 * foot - position. If both end points
        // coincide the foot is that point, which also avoids dividing by zero.
        double fx = x1, fy = y1;
        if (length2 > 0.0) {
            const double t = ((x - x1) * lx + (y - y1) * ly) / length2;
            fx = x1 + t * lx;
            fy = y1 + t * ly;
        }
        object->SetPosition(static_cast<int>(std::lround(2.0 * fx - x)), static_cast<int>(std::lround(2.0 * fy - y)));
        // The scale is always negated on the x axis, so the rotation has to make up for the slant
        // of the line. A vertical line has lineDegrees 90 and turns 30 into -30; a horizontal one
        // has 0 and turns 30 into 150.
        if (TrapKindOf(object) != SlingShotTrap::kKind)
            object->SetRotation(static_cast<int>(180.0 - 2.0 * lineDegrees - object->GetRotation()));
        NegateScale(*object, true);
    }
}

void MirrorSelectionAcrossDiagonal(MapEditor& editor, bool mainDiagonal)
{
    int32_t w = 0, h = 0;
    EditorLevelSize(editor, w, h);
    // The diagonals run between the outermost pixels, hence the minus 1: a level 800 wide uses x
    // from 0 to 799.
    const float fw = static_cast<float>(w - 1), fh = static_cast<float>(h - 1);
    if (mainDiagonal)
        MirrorSelectionAcrossLine(editor, 0.0f, 0.0f, fw, fh);
    else
        MirrorSelectionAcrossLine(editor, 0.0f, fh, fw, 0.0f);
}

// Each object moves by the gap between its own edge and the same edge of the whole selection, so
// the outermost object stays where it is.
void AlignSelectionX(MapEditor& editor, bool left)
{
    editor.UpdateSelectionBounds();
    const gfx::RECT sel = editor.selectionBounds;
    for (MapObject* object : editor.selection) {
        const gfx::RECT b = object->GetBounds();
        MoveByF(*object, static_cast<float>(left ? sel.left - b.left : sel.right - b.right), 0.0f);
    }
}

void AlignSelectionY(MapEditor& editor, bool top)
{
    editor.UpdateSelectionBounds();
    const gfx::RECT sel = editor.selectionBounds;
    for (MapObject* object : editor.selection) {
        const gfx::RECT b = object->GetBounds();
        MoveByF(*object, 0.0f, static_cast<float>(top ? sel.top - b.top : sel.bottom - b.bottom));
    }
}

void AdjustSelectionColour(MapEditor& editor, int dAlpha, int dRed, int dGreen, int dBlue)
{
    for (MapObject* object : editor.selection) {
        // Only primitives and background traps are recoloured; other selected objects are passed
        // over.
        if (object->GetKind() != kMapPrimitive && TrapKindOf(object) != BackgroundTrap::kKind)
            continue;
        const uint32_t tint = object->GetTint();
        // The sum is made in int and clamped before narrowing, so 250 + 10 stops at 255 instead of
        // wrapping round to 4.
        const uint8_t red = ClampChannel(static_cast<int>((tint >> 16) & 0xFF) + dRed);
        const uint8_t green = ClampChannel(static_cast<int>((tint >> 8) & 0xFF) + dGreen);
        const uint8_t blue = ClampChannel(static_cast<int>(tint & 0xFF) + dBlue);
        object->SetAlpha(ClampChannel(static_cast<int>(object->GetAlpha()) + dAlpha));
        // Tints are kept as 0xRRGGBB everywhere else (files, panels, drawing).
        object->SetTint((static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue);
    }
}

// Copies the selected objects, files the copies in the editor and leaves them selected in place of
// the originals. Links between traps are handled last, when the ids of all the copies are known.
void DuplicateSelection(MapEditor& editor)
{
    std::vector<MapObject*> traps, primitives, flimbs;
    // Walking the editor's own lists instead of the selection makes the copies follow list order,
    // whatever order the objects were picked in. Flimbs keep selection order.
    for (const auto& object : editor.Traps())
        if (editor.IsSelected(object.get()))
            traps.push_back(object.get());
    for (const auto& object : editor.Primitives())
        if (editor.IsSelected(object.get()))
            primitives.push_back(object.get());
    for (MapObject* object : editor.selection)
        if (object->GetKind() == kMapFlimb)
            flimbs.push_back(object);

    std::vector<MapObject*> copies;
    std::vector<TrapIdPair> pairs;
    const auto file = [&](const std::vector<MapObject*>& sources) {
        for (MapObject* source : sources) {
            std::unique_ptr<MapObject> copy = source->Duplicate(false);
            if (!copy) {
                WriteLog("The editor could not copy object %u\n", source->id);
                continue;
            }
            // The ids must be read before the copy is moved into AddObject, since the local
            // pointer is empty after that.
            pairs.push_back(TrapIdPair{source->id, copy->id});
            if (MapObject* filed = editor.AddObject(std::move(copy), false, false, -1, false))
                copies.push_back(filed);
        }
    };
    file(traps);
    file(primitives);
    file(flimbs);
    editor.RenumberOrder();
    editor.selection = copies;
    for (MapObject* copy : copies)
        if (copy->GetKind() == kMapTrap)
            if (Trap* trap = static_cast<MapTrap*>(copy)->GetTrap())
                trap->RemapLinks(pairs, 0, 0);
    editor.UpdateSelectionBounds();
}

// Swaps primitives for background traps and the other way round, keeping position, scale, tint,
// alpha and rotation. Other objects stay in the level but drop out of the selection, which ends up
// holding the replacements only. Without an undo object nothing is done.
void ConvertSelection(MapEditor& editor)
{
    if (!editor.undo)
        return;
    // The loop erases from editor.selection as it goes, so it has to walk a copy.
    const std::vector<MapObject*> sources = editor.selection;
    std::vector<MapObject*> made;
    for (MapObject* source : sources) {
        std::unique_ptr<MapObject> replacement;
        float x = 0.0f, y = 0.0f, sx = 1.0f, sy = 1.0f;
        source->GetPositionF(x, y);
        source->GetScale(sx, sy);
        if (auto* prim = dynamic_cast<MapPrimitive*>(source)) {
            std::unique_ptr<Trap> trap = Trap::Create(BackgroundTrap::kKind);
            if (!trap)
                continue;
            auto placed = std::make_unique<MapTrap>(std::move(trap));
            Trap* layer = placed->GetTrap();
            layer->SetImage(prim->fileName.c_str());
            replacement = std::move(placed);
        } else if (TrapKindOf(source) == BackgroundTrap::kKind) {
            // The kind check has already proved that the object is a MapTrap holding a background
            // trap, which is what makes the two unchecked casts valid.
            const auto* layer = static_cast<const BackgroundTrap*>(static_cast<MapTrap*>(source)->GetTrap());
            auto prim = std::make_unique<MapPrimitive>(layer->back_image);
            prim->bashType = 1;
            prim->landToBash = 0xFFFFFFFFu;
            replacement = std::move(prim);
        } else {
            continue;
        }
        replacement->SetScale(sx, sy);
        replacement->SetPositionF(x, y);
        replacement->SetTint(source->GetTint());
        replacement->SetAlpha(source->GetAlpha());
        replacement->SetRotation(source->GetRotation());
        // AddObject takes over ownership, so the plain pointer is taken first for the undo record
        // and the new selection.
        MapObject* raw = replacement.get();
        editor.undo->RecordChange(raw, kUndoCreated);
        editor.AddObject(std::move(replacement), false, false, -1, true);
        // The deletion is recorded and the pointer removed from the selection while the source
        // still exists; DeleteObject must come last.
        editor.undo->RecordChange(source, kUndoDeleted);
        std::erase(editor.selection, source);
        editor.DeleteObject(source);
        made.push_back(raw);
    }
    editor.selection = made;
    // One commit after the loop puts all the replacements into a single undo step.
    editor.undo->CommitStep();
    editor.UpdateSelectionBounds();
}

// Spreads the objects evenly in selection order, starting to the right of the centre. It is their
// positions, not the centres of their bounds, that land on the circle.
void ArrangeSelectionInCircle(MapEditor& editor)
{
    if (editor.selection.empty())
        return;
    editor.UpdateSelectionBounds();
    const gfx::RECT b = editor.selectionBounds;
    const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    // A quarter of width plus height is half the average side: a box of 200 by 100 gives a radius
    // of 75.
    const int radius = ((b.right - b.left) + (b.bottom - b.top)) / 4;
    const float step = 360.0f / static_cast<float>(editor.selection.size());
    float angle = 0.0f;
    for (MapObject* object : editor.selection) {
        const float radians = angle * 3.1415927f / 180.0f;
        object->SetPosition(cx + static_cast<int>(static_cast<float>(radius) * std::cos(radians)),
                            cy + static_cast<int>(static_cast<float>(radius) * std::sin(radians)));
        angle += step;
    }
}

void StoreSelectionText(MapEditor& editor)
{
    for (MapObject* object : editor.selection)
        object->CommitState();
}

namespace {

// A primitive's image name: the held image's own name, else its file name.
std::string PrimitiveImageName(const MapPrimitive& primitive)
{
    if (primitive.Image())
        if (const char* name = primitive.Image()->GetName())
            return name;
    return primitive.fileName;
}

// Primitives match by image name, traps by kind, and flimbs match each other. Background traps
// must also share the same image, as their kind alone says little about how they look.
bool IsLike(const MapObject* model, const MapObject* object)
{
    if (const auto* primitive = dynamic_cast<const MapPrimitive*>(model)) {
        const auto* other = dynamic_cast<const MapPrimitive*>(object);
        return other && PrimitiveImageName(*other) == PrimitiveImageName(*primitive);
    }
    if (dynamic_cast<const MapTrap*>(model)) {
        const int kind = TrapKindOf(model);
        if (TrapKindOf(object) != kind)
            return false;
        if (kind != BackgroundTrap::kKind)
            return true;
        const auto* a = static_cast<const BackgroundTrap*>(static_cast<const MapTrap*>(model)->GetTrap());
        const auto* b = static_cast<const BackgroundTrap*>(static_cast<const MapTrap*>(object)->GetTrap());
        return a->back_image == b->back_image;
    }
    return dynamic_cast<const MapFlimb*>(model) && dynamic_cast<const MapFlimb*>(object);
}

} // namespace

// Needs exactly one selected object to serve as the model; otherwise it returns false and leaves
// the selection alone. The result comes in list order, and the display options are not consulted,
// so hidden objects can be selected too.
bool SelectSimilar(MapEditor& editor)
{
    if (editor.selection.size() != 1)
        return false;
    const MapObject* model = editor.selection.front();
    std::vector<MapObject*> similar;
    for (const MapEditor::ObjectList* list : {&editor.Primitives(), &editor.Traps(), &editor.Flimbs()})
        for (const auto& object : *list)
            if (IsLike(model, object.get()))
                similar.push_back(object.get());
    editor.selection = std::move(similar);
    editor.UpdateSelectionBounds();
    return true;
}
