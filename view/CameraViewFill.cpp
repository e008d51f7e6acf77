// Fills the camera trap's view hooks: the game viewport, and for the camera settings the
// editor's view while the level editor is open.
#include "levelmodel/MapEditor.h"
#include "traps_flow/CameraView.h"
#include "view/EditorViewPort.h"
#include "view/GameViewPort.h"
#include "world/EditorOpen.h"

namespace {

// Passes each call straight to the view. It holds a reference and does not own the view, so a
// wrapper must not outlive it.
class InteractiveCameraView final : public CameraView {
public:
    explicit InteractiveCameraView(InteractiveVP& view) : view_(view) {}
    float X() const override { return view_.X(); }
    float Y() const override { return view_.Y(); }
    float Zoom() const override { return view_.GetZoom(); }
    float Rotation() const override { return view_.GetRotation(); }
    void PanTo(int x, int y, int duration, bool clamp) override { view_.PanTo(x, y, duration, clamp); }
    void SetZoom(float zoom, int duration) override { view_.SetZoom(zoom, duration); }
    void SetRotation(float angle, int duration, float zoomAfter) override
    {
        view_.SetRotation(angle, duration, zoomAfter);
    }

private:
    InteractiveVP& view_;
};

// A missing view gives a null CameraView, which callers of the hooks have to expect.
std::unique_ptr<CameraView> Wrap(InteractiveVP* view)
{
    return view ? std::make_unique<InteractiveCameraView>(*view) : nullptr;
}

// The constant exists for its initializer, which installs the hooks during static initialization.
// Each hook looks the view up when called, so a view opened or replaced later is found.
[[maybe_unused]] const bool kCameraViewHooksFilled = [] {
    CameraViewHooks hooks;
    hooks.gameView = [] { return Wrap(FindGameViewPort()); };
    hooks.settingsView = [] {
        return LevelEditorOpen() ? Wrap(Editor().view) : Wrap(FindGameViewPort());
    };
    SetCameraViewHooks(std::move(hooks));
    return true;
}();

} // namespace
