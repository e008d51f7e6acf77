#pragma once
// The server browser's side panels: the level preview with its Play button, the filter
// panel around it, and the host window that points at the selected server on the globe.
#include "gui/EarthPlanetScene.h"
#include "gui/FlimbsWindow3.h"
#include "gui/PrimContainer.h"
#include "platform/gfx/Resources.h"

#include <memory>
#include <string>

class Button;
class CheckBox;
class EditBox;
class FlimbsComboBox;
class PlanetScene;
class ScreenImage;

// The browser's globe: drawn into a picture of the screen's size, which is drawn again as it
// is while the camera, the scene's place and the screen stay the same (a still globe costs
// one picture, not a mesh).
class BrowserGlobe : public EarthPlanetScene {
public:
    BrowserGlobe();
    ~BrowserGlobe() override;
    BrowserGlobe(const BrowserGlobe&) = delete;
    BrowserGlobe& operator=(const BrowserGlobe&) = delete;

    void Draw() override;
    // Not where a panel drawn over the globe lies: the press and the pointer are the panel's.
    bool TakesPressAt(int x, int y) override;
    // How many times the globe was drawn anew.
    int Redraws() const { return redraws_; }

private:
    bool CacheCurrent(int screenWidth, int screenHeight) const;
    bool Render(int screenWidth, int screenHeight);

    // Gives the picture (a render target, which a device reset needs released) up when the
    // device is lost; the next draw makes it anew.
    class DeviceLink;
    std::unique_ptr<DeviceLink> deviceLink_;
    gfx::Ref<gfx::Texture> cache_;
    gfx::D3DXVECTOR3 cachedEye_{0, 0, 0}, cachedTarget_{0, 0, 0}, cachedUp_{0, 0, 0};
    float cachedFov_ = 0.0f;
    FloatRect cachedRect_{};
    int cacheWidth_ = 0, cacheHeight_ = 0;
    bool cacheValid_ = false;
    int redraws_ = 0;
};

// The picture a server's level id names: the level's preview when the player has the
// level, the placeholder when not, nothing for an empty id. An id from the network names a
// level only as a plain file name (no folder, drive or ".."); anything else gets the
// placeholder.
std::string ServerLevelPicture(const std::string& levelId);
constexpr const char* kServerPreviewPlaceholder = "Graphics\\Traps\\Icons\\icon_trap_background.png";

// "ServerPreviewArea": the selected server's level picture and "PLAY".
class ServerPreviewArea : public PrimContainer {
public:
    static constexpr const char* kName = "ServerPreviewArea";
    static constexpr float kWidth = 200.0f;

    ServerPreviewArea();
    // Shows the level's picture (or the placeholder) with Play; an empty id hides both.
    void ShowLevel(const std::string& levelId);

    ScreenImage* Picture() const { return picture_; }
    Button* Play() const { return play_; }

private:
    void Layout();

    ScreenImage* picture_ = nullptr;
    Button* play_ = nullptr;
};

// The filter panel "ServerFilters": name, level, mode and "not full"; every change
// re-filters the grid "DATA_GRID" of the window it sits in.
class ServerFilters : public FlimbsWindow3 {
public:
    static constexpr const char* kName = "ServerFilters";

    ServerFilters();
    void Apply();
    ServerPreviewArea* PreviewArea() const { return preview_; }

private:
    EditBox* name_ = nullptr;
    EditBox* level_ = nullptr;
    FlimbsComboBox* mode_ = nullptr;
    CheckBox* notFull_ = nullptr;
    ServerPreviewArea* preview_ = nullptr;
};

// "ServerHostWindow": the selected server's name, level picture and Play, with a marker
// line to the server's place on the globe while that place faces the viewer.
class ServerHostWindow : public FlimbsWindow3 {
public:
    static constexpr const char* kName = "ServerHostWindow";
    // Scene units are thousandths of a world unit (as the scene's elevations are).
    static constexpr float kCameraDistance = 1.5f;
    static constexpr float kPickDistance = 0.8f;
    // How near the ray's hit must come to the place: the pick sphere is faceted and the ray
    // goes through a whole pixel, so an exact hit is out of reach.
    static constexpr float kMarkerTolerance = 0.1f;
    static constexpr float kTurnMs = 1000.0f;

    ServerHostWindow(const std::string& levelId, const std::string& serverName, float latitude, float longitude);
    ~ServerHostWindow() override;

    // Once in the browser: turns the server's place to the viewer and moves the camera in.
    void TurnGlobe();

    // Projects the place, casts the pick ray back through it and shows the marker when it
    // meets the globe at the place.
    void UpdateMarker();
    void UpdateAbsolutePosition() override;
    void Draw() override;

    // The server has a place on the globe (a latitude or longitude other than zero).
    bool Placed() const { return latitude_ != 0.0f || longitude_ != 0.0f; }
    bool MarkerShown() const { return markerShown_; }
    float MarkerX() const { return markerX_; }
    float MarkerY() const { return markerY_; }
    Button* Play() const { return play_; }

    // The scene's camera action: the open host window follows the globe.
    static void OnCameraMoved(void* context, PlanetScene* scene);

private:
    PlanetScene* Globe() const;

    float latitude_ = 0.0f, longitude_ = 0.0f;
    bool markerShown_ = false;
    float markerX_ = 0.0f, markerY_ = 0.0f; // pixels
    Button* play_ = nullptr;
};
