#pragma once
// Queries and transforms of the level editor's selection: finding objects by rectangle and
// under the cursor, stepping through the lists, moving, scaling, rotating, flipping,
// mirroring, aligning, colouring, duplicating and converting primitives to background traps
// and back. Only ConvertSelection records undo itself; the calling command records the rest.
#include "platform/gfx/D3DTypes.h"

#include <cstdint>
#include <vector>

class MapEditor;
class MapObject;
struct EditorOptions;

// Kind masks: 1 primitives, 2 traps, 4 flimbs. Edge masks: 1 left, 2 right, 4 top, 8 bottom.
constexpr int kAllKinds = 7;
enum EdgeMask : int { kEdgeLeft = 1, kEdgeRight = 2, kEdgeTop = 4, kEdgeBottom = 8 };

struct SelectionPivot {
    float x = 0.0f;
    float y = 0.0f;
};

// The first selected object when its kind is in the mask; null otherwise.
MapObject* FirstSelected(const MapEditor& editor, int kindMask);
// Appends the primitives (while shown), traps (while shown) and flimbs of the kinds whose
// bounds meet the rectangle and pass the edge test, each in its list's order.
void ObjectsInRect(const MapEditor& editor, const EditorOptions& options, std::vector<MapObject*>& out,
                   const gfx::RECT& rect, int kindMask, int edgeMask, bool allEdges);
// The object at the world point whose bounds' centre lies nearest; the first on ties.
MapObject* PickObjectAt(const MapEditor& editor, const EditorOptions& options, int32_t worldX, int32_t worldY);
void SelectNext(MapEditor& editor, bool forward);
void MoveSelection(MapEditor& editor, int dx, int dy);
void ShiftAllObjects(MapEditor& editor, int dx, int dy);
// Pivot null: the centre of the selection's bounds.
void ScaleSelection(MapEditor& editor, const SelectionPivot* pivot, float sx, float sy, bool relative);
// Pivot null: a single selected primitive's own position, else the bounds' centre.
void RotateSelection(MapEditor& editor, const SelectionPivot* pivot, int degrees);
void FlipSelection(MapEditor& editor, bool horizontal);
void MirrorSelectionAcrossLine(MapEditor& editor, float x1, float y1, float x2, float y2);
void MirrorSelectionAcrossDiagonal(MapEditor& editor, bool mainDiagonal);
void AlignSelectionX(MapEditor& editor, bool left);
void AlignSelectionY(MapEditor& editor, bool top);
// Primitives and background traps: deltas on alpha and tint, each kept in 0..255.
void AdjustSelectionColour(MapEditor& editor, int dAlpha, int dRed, int dGreen, int dBlue);
// The copies (traps, then primitives, then flimbs) become the selection; copied traps link
// to the copies of their targets.
void DuplicateSelection(MapEditor& editor);
// Primitives become background traps and background traps primitives, as one undo step.
void ConvertSelection(MapEditor& editor);
// Places the selection on a circle inside its bounding rectangle, the first at angle 0.
void ArrangeSelectionInCircle(MapEditor& editor);
// Moves one primitive by the free distance until its bounds rest against the nearest
// primitive ahead (within 512 pixels), passing through the listed ones. False without an
// image or with nothing in range.
enum DropDirection : int { kDropDown, kDropUp, kDropRight, kDropLeft };
bool DropObject(MapEditor& editor, const EditorOptions& options, MapObject* object, int direction,
                const std::vector<MapObject*>& passThrough);
// With exactly one object selected, the selection becomes every object like it (primitives
// of the same image name, traps of the same kind — background layers also of the same image
// — or every flimb) and true; with any other count, nothing changes and false.
bool SelectSimilar(MapEditor& editor);
// Each selected object keeps its current state as the start of its next recorded change.
void StoreSelectionText(MapEditor& editor);

// The level size from the editor's "width" and "height" fields (0 for a missing one).
void EditorLevelSize(const MapEditor& editor, int32_t& width, int32_t& height);
