/*
 * Holds the installed hooks in one shared object and asks them for a view at each call, giving
 * null while a hook is unset.
 */
#include "traps_flow/CameraView.h"

#include <utility>

namespace {

CameraViewHooks& CameraHooks()
{
    static CameraViewHooks hooks;
    return hooks;
}

} // namespace

void SetCameraViewHooks(CameraViewHooks hooks)
{
    CameraHooks() = std::move(hooks);
}

std::unique_ptr<CameraView> CameraGameView()
{
    return CameraHooks().gameView ? CameraHooks().gameView() : nullptr;
}

std::unique_ptr<CameraView> CameraSettingsView()
{
    return CameraHooks().settingsView ? CameraHooks().settingsView() : nullptr;
}
