/*
 * Turns SDL controller events into a state that GetState copies out and into buffered changes sent
 * through Push. Feed keeps the d-pad and the left stick apart; UpdateAxes merges them, and SetAxis
 * stores and pushes an axis when its value changes. One controller is held at a time, known by its
 * instance id, and is looked for in the constructor and on SDL's added and removed events. Detach
 * and OnInputLost both put the state and the directions back to rest.
 */
#include "platform/input/PadDevice.h"

#include "platform/input/InputSystem.h"
#include "platform/log_sink.h"

#include <SDL.h>

namespace platform {

namespace {

// Pad button index of a controller button; -1 for the d-pad and unknown buttons.
int PadButtonIndex(uint8_t button)
{
    // The result is both the slot in PadState::buttons and the distance from kPadButton0, so the
    // order is part of what readers see: X is slot 2 and offset kPadButton0 + 2.
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return 0;
    case SDL_CONTROLLER_BUTTON_B: return 1;
    case SDL_CONTROLLER_BUTTON_X: return 2;
    case SDL_CONTROLLER_BUTTON_Y: return 3;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
    case SDL_CONTROLLER_BUTTON_BACK: return 6;
    case SDL_CONTROLLER_BUTTON_START: return 7;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 8;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 9;
    case SDL_CONTROLLER_BUTTON_GUIDE: return 10;
    default: return -1;
    }
}

// A stick past half of its travel counts as pushed.
int StickDirection(int16_t value)
{
    // The limits themselves count as pushed: 16384 gives 1, 16383 gives 0.
    if (value <= -16384)
        return -1;
    if (value >= 16384)
        return 1;
    return 0;
}

// An event without a timestamp gets the current tick count.
uint32_t PadStamp(uint32_t timestamp)
{
    return timestamp != 0 ? timestamp : InputSystem::Ticks();
}

} // namespace

PadDevice::PadDevice(InputSystem& system) : BufferedDevice(system, Kind::Pad)
{
    // SDL reads this hint when its event subsystem starts, which the controller subsystem brings
    // up, so it is set first; otherwise SDL would catch SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        PlatformLog("Game controllers are not available: %s\n", SDL_GetError());
        return;
    }
    subsystemStarted_ = true;
    AttachFirst();
}

PadDevice::~PadDevice()
{
    // The controller is closed while its subsystem still runs.
    Detach();
    if (subsystemStarted_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool PadDevice::AttachFirst()
{
    if (controller_ || !subsystemStarted_)
        return controller_ != nullptr;
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (!SDL_IsGameController(index))
            continue;
        SDL_GameController* controller = SDL_GameControllerOpen(index);
        if (!controller)
            continue;
        controller_ = controller;
        // Later events name the controller by this id; the device index can change as others come
        // and go.
        instance_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        const char* name = SDL_GameControllerName(controller);
        PlatformLog("Game pad attached: %s\n", name ? name : "(unnamed)");
        return true;
    }
    return false;
}

void PadDevice::Detach()
{
    if (controller_) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        instance_ = -1;
    }
    state_ = PadState{};
    dpadX_ = dpadY_ = stickX_ = stickY_ = 0;
}

InputResult PadDevice::GetState(PadState& state)
{
    if (!system_ || !controller_)
        return InputResult::NoDevice;
    if (IsLost() || TakeLossReport())
        return InputResult::InputLost;
    if (!IsAcquired())
        return InputResult::NotAcquired;
    state = state_;
    return InputResult::Ok;
}

void PadDevice::SetAxis(uint32_t offset, int32_t value, uint32_t stamp)
{
    int32_t& axis = offset == kPadX ? state_.x : state_.y;
    // Pushing the stick right while d-pad right is down changes nothing, so no second event is
    // pushed.
    if (axis == value)
        return;
    axis = value;
    Push(offset, static_cast<uint32_t>(value), stamp);
}

void PadDevice::UpdateAxes(uint32_t stamp)
{
    // The d-pad wins per axis: left on it and right on the stick gives -kPadAxisMax, and letting
    // the d-pad go then gives kPadAxisMax.
    const int x = dpadX_ != 0 ? dpadX_ : stickX_;
    const int y = dpadY_ != 0 ? dpadY_ : stickY_;
    SetAxis(kPadX, x * kPadAxisMax, stamp);
    SetAxis(kPadY, y * kPadAxisMax, stamp);
}

void PadDevice::Feed(const SDL_Event& event)
{
    // Device changes are handled before the acquired test, so a pad can come and go while the
    // device is not acquired.
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        AttachFirst();
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (controller_ && event.cdevice.which == instance_) {
            PlatformLog("Game pad removed\n");
            Detach();
            AttachFirst();
        }
        return;
    default:
        break;
    }
    if (!controller_ || !IsAcquired() || IsLost() || !system_ || !system_->IsForeground())
        return;
    if (event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP) {
        if (event.cbutton.which != instance_)
            return;
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        const uint32_t stamp = PadStamp(event.cbutton.timestamp);
        switch (event.cbutton.button) {
        // A release clears the axis if it still points that way: press left, press right, release
        // left leaves 1.
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: dpadX_ = down ? -1 : (dpadX_ == -1 ? 0 : dpadX_); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: dpadX_ = down ? 1 : (dpadX_ == 1 ? 0 : dpadX_); break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: dpadY_ = down ? -1 : (dpadY_ == -1 ? 0 : dpadY_); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: dpadY_ = down ? 1 : (dpadY_ == 1 ? 0 : dpadY_); break;
        default: {
            const int index = PadButtonIndex(event.cbutton.button);
            if (index < 0)
                return;
            state_.buttons[index] = down ? kButtonDown : 0;
            Push(kPadButton0 + static_cast<uint32_t>(index), down ? kButtonDown : 0, stamp);
            return;
        }
        }
        UpdateAxes(stamp);
    } else if (event.type == SDL_CONTROLLERAXISMOTION) {
        if (event.caxis.which != instance_)
            return;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            stickX_ = StickDirection(event.caxis.value);
        else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            stickY_ = StickDirection(event.caxis.value);
        else
            return;
        UpdateAxes(PadStamp(event.caxis.timestamp));
    }
}

// The controller stays open; a stick still held counts again from its next accepted motion event.
void PadDevice::OnInputLost()
{
    state_ = PadState{};
    dpadX_ = dpadY_ = stickX_ = stickY_ = 0;
}

} // namespace platform
