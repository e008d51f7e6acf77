#pragma once
// The campaign globe: the planet and its moon, a marker on every FlimbMaster level the
// player has opened, hover and click on markers, and focusing one.
//
// Markers are kept in level-list order with their world positions beside the records (the
// records stay read-only). RefreshMarkers reads the list as it is: the owner loads it on
// the main thread before building the scene on a loader thread.

#include "gui/PlanetScene.h"

#include <memory>
#include <utility>
#include <vector>

struct FlimbMasterEntry;

class FlimbsPlanetScene : public PlanetScene {
public:
    struct Marker {
        const FlimbMasterEntry* level = nullptr;
        gfx::D3DXVECTOR3 position;
        std::unique_ptr<AnimatedMeshReference> mesh;
    };
    using LevelCallback = void (*)(const FlimbMasterEntry*);

    FlimbsPlanetScene();
    ~FlimbsPlanetScene() override;

    void RefreshMarkers();
    void FocusLevel(const FlimbMasterEntry* level);
    void SetZoom(float zoom, float duration, int body) override;
    // The marker's world position, null when the level has none.
    const gfx::D3DXVECTOR3* MarkerPosition(const FlimbMasterEntry* level) const;
    const std::vector<Marker>& Markers() const { return markers_; }
    // The alpha markers get from the field of view (255 whole globe .. 0 closest).
    uint8_t MarkerAlpha() const;

    Primitive* HitTest(int x, int y) override;
    // "highlight" over a marker, else the globe's cursor.
    std::string GetCursorName() override;
    Primitive* OnLeftButton(int x, int y, int phase) override;
    void Update() override;

    const FlimbMasterEntry* focusedLevel = nullptr;
    const FlimbMasterEntry* hoveredLevel = nullptr;
    LevelCallback onLevelClicked = nullptr;
    uint8_t levelSet = 0; // 0 official levels, 1 user-made

private:
    void RemoveMarkers();

    std::unique_ptr<AnimatedMesh> markerMesh_;
    std::vector<Marker> markers_;
};
