#pragma once
// The views a camera trap reads and moves, as the floor that owns the views installs them:
// the game viewport ("MOUSEPORT") and the view the camera settings use (the level editor's
// while it is open, else the game viewport). Without the hooks there is no view and the
// camera moves nothing.
#include <functional>
#include <memory>

class CameraView {
public:
    virtual ~CameraView() = default;
    // The camera position in world pixels, the zoom and the rotation in radians.
    virtual float X() const = 0;
    virtual float Y() const = 0;
    virtual float Zoom() const = 0;
    virtual float Rotation() const = 0;
    virtual void PanTo(int x, int y, int duration, bool clamp) = 0;
    virtual void SetZoom(float zoom, int duration) = 0;
    // The shortest way round; zoomAfter < 0: none.
    virtual void SetRotation(float angle, int duration, float zoomAfter) = 0;
};

struct CameraViewHooks {
    std::function<std::unique_ptr<CameraView>()> gameView;
    std::function<std::unique_ptr<CameraView>()> settingsView;
};

void SetCameraViewHooks(CameraViewHooks hooks);
// The open view of each kind; null when there is none or no hook.
std::unique_ptr<CameraView> CameraGameView();
std::unique_ptr<CameraView> CameraSettingsView();
