#pragma once
// The training map of one FlimbMaster: its boss level drawn as a map (the level's pictures,
// its background layers and its level nodes), grown out of the boss's globe marker by a
// zoom. Nodes show whether their puzzle is open, solved, hidden or gold; a click on one
// opens its preview window ("levelWindow"), whose "Play" starts the puzzle.
//
// The planet screen opens it in three steps:
//   1. on a loader thread: BuildFlimbMasterMap(boss) (the constructor reads the profile,
//      which locks itself, and sets the current FlimbMaster and level points);
//   2. on the main thread, in the loader's done callback: OpenFlimbMasterMap(map, x, y, ...)
//      puts the map into the planet screen (or opens it as a window) and zooms it in from
//      the marker's screen point (x, y), pixels;
//   3. leaving: CloseFlimbMasterMap(map) closes the selection, zooms back into the marker
//      and deactivates the map when the zoom ends.
#include "gui/PrimContainer.h"
#include "platform/gfx/D3DTypes.h"
#include "gui/Transforms.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct FlimbMasterEntry;
class AnimSurface;
class FlimbsToolTip;
class LevelTrap;
class MapLevelPreview;
class MapPrimitive;
class MapTrap;

class FlimbMasterMap : public PrimContainer {
public:
    static constexpr const char* kWindowName = "FlimbMasterMap";
    static constexpr const char* kRingImage = "Graphics\\Menu\\Planet\\node-select.png";
    static constexpr const char* kLockImage = "Graphics\\Traps\\Level\\question_mark.png";
    static constexpr const char* kQdotImage = "Graphics\\Traps\\Level\\qdot.png";
    static constexpr int kRingHotspotX = 46;
    static constexpr int kRingHotspotY = 18;
    static constexpr uint32_t kRingFrameMs = 25;
    static constexpr uint32_t kZoomMs = 1500;
    static constexpr int kOpenEffect = 61;
    static constexpr const char* kExperienceText =
        "You need more experience before you can try this puzzle.\nGo and visit another FlimbMaster.";

    using Callback = std::function<void(int code, FlimbMasterMap* map)>;

    // Runs on a loader thread: reads the boss's level document, the profile and the image
    // cache; touches no open window.
    explicit FlimbMasterMap(const FlimbMasterEntry* boss);
    ~FlimbMasterMap() override;
    FlimbMasterMap(const FlimbMasterMap&) = delete;
    FlimbMasterMap& operator=(const FlimbMasterMap&) = delete;

    // From the current zoom to target (0 folded into the origin, 1 open) in 1.5 s; a
    // running zoom turns round without a jolt.
    void ZoomTo(float target);
    // Slides the open preview out and forgets it; notify calls the selection callback.
    void CloseSelection(bool notify);
    // Selects the node and opens its preview; null only closes the selection.
    void OpenNode(LevelTrap* node);
    // What the boss says about the selected node; empty when nothing is to be said.
    std::string GetSelectedNodeMessage() const;
    // The first node whose level file title equals the name's (case matters); null if none.
    LevelTrap* FindNodeByLevel(const std::string& levelName) const;
    // The visible node under the screen point (pixels); picking ignores the zoom.
    LevelTrap* NodeAt(int x, int y) const;
    // Each node is open when a node that lists it is beaten, or when none lists it.
    void UpdateNodeStates();
    // The union of the bounds of all map objects (level coordinates); zeros when empty.
    gfx::RECT GetBounds() const;
    // The screen point (pixels) of the level point at the current zoom and origin.
    FloatPoint MapToScreen(float px, float py) const;
    // Whether a node is drawn and picked (not hidden, or hidden and revealed).
    static bool NodeShown(const LevelTrap& node);

    Primitive* OnLeftButton(int x, int y, int phase) override;
    Primitive* HitTest(int x, int y) override;
    std::string GetCursorName() override;
    void Draw() override;
    void Update() override;
    // The whole screen (virtual units).
    bool GetSize(float* width, float* height) override;

    const FlimbMasterEntry* Boss() const { return boss_; }
    const std::vector<LevelTrap*>& Nodes() const { return nodes_; }
    LevelTrap* SelectedNode() const { return selected_; }
    LevelTrap* HoveredNode() const { return hovered_; }
    // The tip of the node under the pointer (made on the first frame); null before.
    FlimbsToolTip* ToolTips() const { return toolTip_; }
    // What a node's tip says: its puzzle's title, "Locked puzzle" while it is shut.
    std::string NodeTip(const LevelTrap& node);
    MapLevelPreview* Preview() const { return preview_; }
    const std::string& LastLevel() const { return lastLevel_; }
    float Zoom() const { return zoom_; }
    void SetZoom(float zoom) { zoom_ = zoom; }
    bool Zooming() const { return zoomAnimation_.running; }
    int RingFrame() const;
    // The node a background layer is tied to (null when none).
    LevelTrap* NodeOfLayer(uint32_t layerId) const;

    int originX = 0;
    int originY = 0;
    Callback onZoomFinished;
    Callback onSelection;

private:
    struct Overlay {
        AnimSurface* image;
        float x, y, scale;
        uint8_t alpha;
    };
    void LoadNodeProgress(LevelTrap& node);
    void DrawTrapPass(bool behind);
    void DrawPrimitives();
    void DrawOverlays(std::vector<Overlay>& overlays);
    float NodeScale(LevelTrap& node, float x, float y);

    const FlimbMasterEntry* boss_;
    std::vector<std::unique_ptr<MapTrap>> traps_;
    std::vector<std::unique_ptr<MapPrimitive>> primitives_;
    std::vector<LevelTrap*> nodes_; // the level nodes of traps_, in order
    std::map<uint32_t, LevelTrap*> layerNodes_;
    std::map<const LevelTrap*, uint32_t> lastPulse_; // clock of each node's last pulse step
    std::map<const LevelTrap*, std::string> titles_;  // each node's puzzle title, read once
    FlimbsToolTip* toolTip_ = nullptr;
    gfx::RECT bounds_{};
    float zoom_ = 0.0f;
    LevelTrap* selected_ = nullptr;
    LevelTrap* hovered_ = nullptr;
    AnimSurface* ring_ = nullptr;
    AnimSurface* lock_ = nullptr;
    AnimSurface* qdot_ = nullptr;
    MapLevelPreview* preview_ = nullptr; // a child while open
    AcceleratedTransform zoomAnimation_;
    uint32_t ringCarry_ = 0; // elapsed ms toward the ring's next frame
    std::string lastLevel_;
};

// The loader's build function: a new map of the boss (null without one).
FlimbMasterMap* BuildFlimbMasterMap(const FlimbMasterEntry* boss);
// Main thread: puts the built map into the open "PlanetInterface" window (or opens it as a
// window of its own), sets its callbacks and zooms it in from the marker's point (pixels).
void OpenFlimbMasterMap(FlimbMasterMap* map, int markerX, int markerY, FlimbMasterMap::Callback onSelection,
                        FlimbMasterMap::Callback onZoomFinished);
// Closes the selection, zooms back into the marker and deactivates the map at the end;
// onClosed (when given) runs first in that moment.
void CloseFlimbMasterMap(FlimbMasterMap* map, std::function<void()> onClosed = nullptr);
