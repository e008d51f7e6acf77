#include "traps_flow/CameraView.h"

#include <utility>

namespace {

CameraViewHooks& Hooks()
{
    static CameraViewHooks hooks;
    return hooks;
}

} // namespace

void SetCameraViewHooks(CameraViewHooks hooks)
{
    Hooks() = std::move(hooks);
}

std::unique_ptr<CameraView> CameraGameView()
{
    return Hooks().gameView ? Hooks().gameView() : nullptr;
}

std::unique_ptr<CameraView> CameraSettingsView()
{
    return Hooks().settingsView ? Hooks().settingsView() : nullptr;
}
