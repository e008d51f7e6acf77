#pragma once
// The level editor as a screen: its view "MOUSEPORT" over the game's landscape, its
// options, the placement of new primitives, and the drawing of the level being edited (sky,
// traps, flimbs, primitives and the overlays of the selection, bounds, grid and axes).
#include "editor/EditorOptions.h"
#include "editor/MapEditorGrid.h"
#include "editor/TurnedImageCache.h"
#include "levelmodel/EditorScreenHook.h"
#include "platform/gfx/D3DTypes.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class AnimSurface;
class MapEditor;
class MapObject;
struct FloatRect;

struct EditorPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The state of the editor's mouse and keyboard commands (level pixels).
struct EditorInputState {
    static constexpr int kDragMove = 0;
    static constexpr int kDragScale = 0x11;
    static constexpr int kDragRotate = 0x21;

    bool leftDragging = false;
    bool rubberBand = false;
    bool panning = false;
    EditorPoint bandStart{};
    EditorPoint bandEnd{};
    EditorPoint pressPoint{};
    EditorPoint lastPoint{};
    int dragMode = kDragMove;
    EditorPoint dragOrigin{};
    int dragAccumX = 0;
    int dragAccumY = 0;
    float dragCentreX = 0.0f;
    float dragCentreY = 0.0f;
    bool refOpDone = false;
    bool dragMoved = false;
    // A pan: the screen point where it began and the view's centre then.
    EditorPoint panScreen{};
    float panViewX = 0.0f;
    float panViewY = 0.0f;
    // Space held: the level preview, and the view to return to.
    bool preview = false;
    float previewX = 0.0f;
    float previewY = 0.0f;
    float previewZoom = 0.0f;
};

class EditorScreen : public IEditorScreen {
public:
    EditorScreen();
    ~EditorScreen() override;

    void Opened(MapEditor& editor) override;
    void Closing(MapEditor& editor) override;
    void Draw(MapEditor& editor) override;
    Primitive* OnLeftButton(MapEditor& editor, int x, int y, int phase) override;
    Primitive* OnRightButton(MapEditor& editor, int x, int y, int phase) override;
    Primitive* OnWheel(MapEditor& editor, int delta) override;
    int OnKey(MapEditor& editor, int value, int code, bool shift, IInputDevice& device) override;
    std::string CursorName(MapEditor& editor) override;
    bool HoldsPointer(MapEditor& editor) override;
    // Ends the drags, the rubber band and the pan.
    void NotifyParent(MapEditor& editor);

    // The property panel of the selection (its first object's), next to the mouse.
    void OpenSelectionPanel(MapEditor& editor);
    // The object under the mouse (pixels) in the view.
    MapObject* PickObjectAtCursor(MapEditor& editor, int screenX, int screenY);
    // A screen point (pixels) in level pixels through the view.
    EditorPoint ToWorld(MapEditor& editor, int screenX, int screenY) const;

    void SetDefaultOptions();
    // Reads the options panel's controls (missing ones keep their value), the grid size
    // within 1..256, then rebuilds the grid for the level size.
    void ReadOptionsPanel(MapEditor& editor, Primitive* panel);
    // Stores the area and gives it to "MOUSEPORT" when the editor has it.
    void SetViewArea(MapEditor& editor, const gfx::RECT& area);
    // Centres "MOUSEPORT" on the point: zoom at once, or (zoom 0) animated to the view's
    // width. Nothing without the view.
    void CentreViewOn(MapEditor& editor, int x, int y, float zoom);
    // The next placed primitive goes to the view's centre, inside the level, unless the last
    // one placed is still in view: the next goes beside it.
    void ResetPlacement(MapEditor& editor);
    // Where a new piece of the size goes: after a reset the view's centre, then each beside
    // the last in rows across the part of the level in view, a full row going on below and
    // the last row at the top.
    EditorPoint NextPlacement(MapEditor& editor, int w, int h);
    // A new primitive of the image at the placement point, selected and recorded for undo.
    MapObject* PlacePrimitive(MapEditor& editor, const std::string& fileName);
    // The visible world rectangle of the view, whole pixels (empty without the view).
    gfx::RECT VisibleWorldRect(MapEditor& editor) const;
    void RebuildGrid(const MapEditor& editor);

    EditorOptions options;
    gfx::RECT viewArea{};
    int32_t placeX = 0; // the last placed piece's right edge
    int32_t placeY = 0; // and the middle of its row
    int32_t placeRowHeight = 0;
    int32_t placeRound = 0; // rows started again from the top since the first piece
    bool placeFresh = true;
    std::string cursorName = "regular";
    std::string lastPrimitive;
    MapEditorGrid grid;
    bool welcomeShown = false;
    EditorInputState input;
    // The frames drawn and the objects drawn in the last frame (tests, benchmark).
    uint64_t framesDrawn = 0;
    size_t objectsDrawnLastFrame = 0;

private:
    void BeginDragMode(MapEditor& editor, int mode, const EditorPoint& point);
    bool RunReferenceCommand(MapEditor& editor, MapObject* reference, MapObject* target);
    void LeftPress(MapEditor& editor, const EditorPoint& point);
    void LeftDrag(MapEditor& editor, const EditorPoint& point);
    void RightPress(MapEditor& editor, const EditorPoint& point);
    void RightDrag(MapEditor& editor, const EditorPoint& point);
    void RightRelease(MapEditor& editor, const EditorPoint& point);
    // Both buttons held: the level point under the pointer where the pan began stays under it.
    void BeginPan(MapEditor& editor, int screenX, int screenY);
    void PanDrag(MapEditor& editor, int screenX, int screenY);
    // Moves the view by a share of what it shows (keys with nothing selected).
    void PanByShare(MapEditor& editor, float shareX, float shareY);
    // A key of the command table; false for keys the editor leaves alone.
    bool RunKeyCommand(MapEditor& editor, int code, bool repeat);
    void CopyTowardsCursor(MapEditor& editor, bool repeat);
    void PasteFromClipboard(MapEditor& editor);
    void RefreshVisibleLists(MapEditor& editor, const gfx::RECT& visible);
    void DrawSky(MapEditor& editor);
    void DrawTrapPass(MapEditor& editor, bool frontPass, bool refill, const gfx::RECT& visible);
    // clip: the view's area on the screen; flimbs wholly outside it are skipped.
    void DrawFlimbs(MapEditor& editor, const gfx::RECT& clip);
    void DrawPrimitives(MapEditor& editor, bool refill, const gfx::RECT& visible);
    // `clip`: the screen rectangle (pixels) the level is drawn in.
    void DrawOverlays(MapEditor& editor, const gfx::RECT& clip);
    void ReleaseOverlays();

    AnimSurface* gridOverlay_ = nullptr;
    AnimSurface* hotspotOverlay_ = nullptr;
    gfx::RECT cachedRect_{};
    float cachedZoom_ = 0.0f;
    bool refillPending_ = true;
    std::unordered_map<const MapObject*, uint32_t> flimbFrameTimes_;
    // Primitives' images turned by quarter turns, kept while the editor is open.
    TurnedImageCache turnedImages_;
};

// The run's editor screen; installed as the editor's screen by InstallEditorScreen.
EditorScreen& TheEditorScreen();
void InstallEditorScreen();
