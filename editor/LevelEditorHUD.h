#pragma once
// The level editor's heads-up display "LEVEL_EDITOR_HUD": the screen frame over the editor
// view, the lower panel with the tool bar, the status line (selection position, size and
// bounds, the object's own text, the cursor, the object counts), the editor's message list
// and a preview of the selected object. F1 to F10 and F12 run the tool bar's commands while
// the game's window has the foreground.
#include "gui/PrimContainer.h"

#include <cstdint>
#include <functional>

class AnimatePosition;
class AnimSurface;
class MapEditor;
class MapObject;
class SimpleLabel;

class LevelEditorHUD : public PrimContainer {
public:
    static constexpr const char* kName = "LEVEL_EDITOR_HUD";

    // Built over the editor's "MOUSEPORT" view; the lower panel shown.
    explicit LevelEditorHUD(MapEditor& editor);
    ~LevelEditorHUD() override;

    // F1..F10 and F12 key-downs while the game has the foreground: the tool bar row's
    // command; handled. Everything else is left to the editor.
    int OnKey(int value, int code, bool shift, IInputDevice& device) override;
    // The lower panel takes what lands on it: a press or the wheel between its controls
    // never reaches the level behind.
    Primitive* HitTest(int x, int y) override;
    Primitive* OnLeftButton(int x, int y, int phase) override;
    Primitive* OnRightButton(int x, int y, int phase) override;
    // The status line, then the children.
    void Update() override;
    // The children, then the preview of the selection's first object.
    void Draw() override;

    // Slides the lower panel out (collapsed) or in and gives the editor's view the area the
    // panel leaves.
    void SetLowerPanelCollapsed(bool collapsed);
    bool LowerPanelCollapsed() const { return collapsed_; }

    // Where the selection's preview is drawn (screen pixels): a square in the lower panel
    // between its top and the status line, left of the collapse box.
    FloatRect PreviewArea() const;

    // Whether the game's window has the foreground (tests replace it).
    static bool (*foregroundTest)();

    SimpleLabel* posLabel = nullptr;
    SimpleLabel* sizeLabel = nullptr;
    SimpleLabel* boundsLabel = nullptr;
    SimpleLabel* objectsLabel = nullptr;
    SimpleLabel* objectLabel = nullptr;
    SimpleLabel* cursorLabel = nullptr;
    // The icon of the previewed trap kind, kept while that kind stays selected (taken in
    // the image cache's generation previewIconGeneration; none once nothing is previewed).
    AnimSurface* previewIcon = nullptr;
    int32_t previewIconKind = 0;
    uint64_t previewIconGeneration = 0;
    PrimContainer* lowerPanel = nullptr;
    AnimatePosition* lowerPanelSlider = nullptr;
    Primitive* view = nullptr;
    // The previews drawn (tests, the benchmark).
    uint64_t previewsDrawn = 0;

private:
    // Whether a screen point lies on the lower panel's band as it stands (slid out or in).
    bool OverLowerPanel(int x, int y) const;
    // The status line's fields side by side by their texts' widths.
    void LayOutStatusLine();
    void DrawPreview(MapObject& object);
    // Gives the preview icon back to the image cache (unless a Clear already freed it).
    void DropPreviewIcon();

    MapEditor& editor_;
    Primitive* collapseBox_ = nullptr;
    bool collapsed_ = false;
    // A tool bar button's command, run by the next update.
    std::function<void()> pendingClick_;
};

// The HUD of the editor, or null.
LevelEditorHUD* FindLevelEditorHUD(MapEditor& editor);
