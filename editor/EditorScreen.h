#pragma once
// The level editor as a screen: its view "MOUSEPORT" over the game's landscape, its
// options, the placement of new primitives, and the drawing of the level being edited (sky,
// traps, flimbs, primitives and the overlays of the selection, bounds, grid and axes).
#include "editor/EditorOptions.h"
#include "editor/MapEditorGrid.h"
#include "levelmodel/EditorScreenHook.h"
#include "platform/gfx/D3DTypes.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class AnimSurface;
class MapEditor;
class MapObject;
struct FloatRect;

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

    void SetDefaultOptions();
    // Reads the options panel's controls (missing ones keep their value), the grid size
    // within 1..256, then rebuilds the grid for the level size.
    void ReadOptionsPanel(MapEditor& editor, Primitive* panel);
    // Stores the area and gives it to "MOUSEPORT" when the editor has it.
    void SetViewArea(MapEditor& editor, const gfx::RECT& area);
    // Centres "MOUSEPORT" on the point: zoom at once, or (zoom 0) animated to the view's
    // width. Nothing without the view.
    void CentreViewOn(MapEditor& editor, int x, int y, float zoom);
    // The next placed primitive goes 256 left and above the visible world's top left.
    void ResetPlacement(MapEditor& editor);
    // A new primitive of the image at the placement point, selected and recorded for undo.
    MapObject* PlacePrimitive(MapEditor& editor, const std::string& fileName);
    // The visible world rectangle of the view, whole pixels (empty without the view).
    gfx::RECT VisibleWorldRect(MapEditor& editor) const;
    void RebuildGrid(const MapEditor& editor);

    EditorOptions options;
    gfx::RECT viewArea{};
    int32_t placeX = 0;
    int32_t placeY = 0;
    std::string cursorName = "regular";
    std::string lastPrimitive;
    MapEditorGrid grid;
    bool welcomeShown = false;
    // The frames drawn and the objects drawn in the last frame (tests, benchmark).
    uint64_t framesDrawn = 0;
    size_t objectsDrawnLastFrame = 0;

private:
    void RefreshVisibleLists(MapEditor& editor, const gfx::RECT& visible);
    void DrawSky(MapEditor& editor);
    void DrawTrapPass(MapEditor& editor, bool frontPass, bool refill, const gfx::RECT& visible);
    void DrawFlimbs(MapEditor& editor);
    void DrawPrimitives(MapEditor& editor, bool refill, const gfx::RECT& visible);
    void DrawOverlays(MapEditor& editor);
    void ReleaseOverlays();

    AnimSurface* gridOverlay_ = nullptr;
    AnimSurface* hotspotOverlay_ = nullptr;
    gfx::RECT cachedRect_{};
    float cachedZoom_ = 0.0f;
    bool refillPending_ = true;
    std::unordered_map<const MapObject*, uint32_t> flimbFrameTimes_;
};

// The run's editor screen; installed as the editor's screen by InstallEditorScreen.
EditorScreen& TheEditorScreen();
void InstallEditorScreen();
