/*
 * Converts SDL mouse events into a cursor position in frame pixels, an accumulated state record
 * and buffered events. Feed updates the position first, whether or not the device is acquired, and
 * only then passes the acquire test and records movement, buttons or wheel. The last client
 * position and window origin are kept beside the cursor, so that OnFramePlacementChanged can work
 * out the cursor again when the window moves without a mouse event.
 */
#include "platform/input/MouseDevice.h"

#include "platform/input/InputSystem.h"

#include <SDL.h>

namespace platform {

namespace {

uint32_t Stamp(uint32_t timestamp)
{
    return timestamp != 0 ? timestamp : InputSystem::Ticks();
}

// The result serves both as index into the button bytes and as offset from kMouseLeft:
// SDL_BUTTON_X1 gives 3, hence event code 15. Other buttons give -1 and are ignored.
int ButtonIndex(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
    }
}

} // namespace

MouseDevice::MouseDevice(InputSystem& system) : BufferedDevice(system, Kind::Mouse) {}

InputResult MouseDevice::GetState(MouseState& state)
{
    if (!system_)
        return InputResult::NoDevice;
    if (IsLost() || TakeLossReport())
        return InputResult::InputLost;
    if (!IsAcquired())
        return InputResult::NotAcquired;
    state = state_;
    // Movement and wheel are totals since the last successful read and start again from zero; the
    // buttons keep their state.
    state_.dx = state_.dy = state_.wheel = 0;
    return InputResult::Ok;
}

void MouseDevice::ToFrame(int clientX, int clientY, int& frameX, int& frameY) const
{
    // Without a system or a window, client and frame pixels are taken as the same.
    const MainWindow* window = system_ ? system_->Window() : nullptr;
    if (window)
        window->ClientToFrame(clientX, clientY, frameX, frameY);
    else {
        frameX = clientX;
        frameY = clientY;
    }
}

void MouseDevice::SetCursorPosition(int x, int y)
{
    cursorX_ = x;
    cursorY_ = y;
    const MainWindow* window = system_ ? system_->Window() : nullptr;
    int clientX = x, clientY = y;
    if (window)
        window->FrameToClient(x, y, clientX, clientY);
    // The new place is stored before the pointer is warped, and also when there is no window
    // handle to warp in.
    KeepClientPosition(clientX, clientY);
    if (window && window->Handle())
        SDL_WarpMouseInWindow(window->Handle(), clientX, clientY);
}

bool MouseDevice::WindowPosition(int& x, int& y) const
{
    const MainWindow* window = system_ ? system_->Window() : nullptr;
    if (!window || !window->Handle())
        return false;
    SDL_GetWindowPosition(window->Handle(), &x, &y);
    return true;
}

void MouseDevice::KeepClientPosition(int clientX, int clientY)
{
    clientX_ = clientX;
    clientY_ = clientY;
    clientKnown_ = true;
    // With no window to ask, the origin counts as 0,0.
    if (!WindowPosition(windowX_, windowY_))
        windowX_ = windowY_ = 0;
}

void MouseDevice::OnFramePlacementChanged()
{
    if (!clientKnown_)
        return;
    int windowX = 0, windowY = 0;
    if (WindowPosition(windowX, windowY)) {
        // The pointer stays put on the screen while the window moves under it. If the window goes
        // from x 100 to 130, a pointer at client x 50 is now at 50 + 100 - 130 = 20.
        clientX_ += windowX_ - windowX;
        clientY_ += windowY_ - windowY;
        windowX_ = windowX;
        windowY_ = windowY;
    }
    // Runs even if the origin did not change, since the mapping from client to frame may have.
    ToFrame(clientX_, clientY_, cursorX_, cursorY_);
}

void MouseDevice::Feed(const SDL_Event& event)
{
    // Positions arrive in client pixels and are kept in frame pixels; the movement is the
    // change of that position, so it never drifts from it.
    int moveX = 0, moveY = 0;
    if (event.type == SDL_MOUSEMOTION) {
        int fromX = 0, fromY = 0;
        // Both ends of the motion are mapped and then subtracted. With no window, x 50 and xrel 10
        // give 40 and 50, so moveX is 10.
        ToFrame(event.motion.x - event.motion.xrel, event.motion.y - event.motion.yrel, fromX, fromY);
        ToFrame(event.motion.x, event.motion.y, cursorX_, cursorY_);
        moveX = cursorX_ - fromX;
        moveY = cursorY_ - fromY;
        KeepClientPosition(event.motion.x, event.motion.y);
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        ToFrame(event.button.x, event.button.y, cursorX_, cursorY_);
        KeepClientPosition(event.button.x, event.button.y);
    }
    if (!IsAcquired() || IsLost() || !system_ || !system_->IsForeground())
        return;
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        const uint32_t stamp = Stamp(event.motion.timestamp);
        state_.dx += moveX;
        state_.dy += moveY;
        // A diagonal motion becomes two events with the same stamp, and an axis that did not move
        // in frame pixels sends none. A move of -3 travels as 0xFFFFFFFD.
        if (moveX != 0)
            Push(kMouseX, static_cast<uint32_t>(moveX), stamp);
        if (moveY != 0)
            Push(kMouseY, static_cast<uint32_t>(moveY), stamp);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int index = ButtonIndex(event.button.button);
        if (index < 0)
            break;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        state_.buttons[index] = down ? kButtonDown : 0;
        Push(kMouseLeft + static_cast<uint32_t>(index), down ? kButtonDown : 0, Stamp(event.button.timestamp));
        break;
    }
    case SDL_MOUSEWHEEL: {
        int notches = event.wheel.y;
        // SDL reports reversed values in this mode, so the sign is turned back: a y of 1 gives
        // -120 here and 120 otherwise.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches == 0)
            break;
        const int32_t delta = notches * kWheelDelta;
        state_.wheel += delta;
        Push(kMouseWheel, static_cast<uint32_t>(delta), Stamp(event.wheel.timestamp));
        break;
    }
    default:
        break;
    }
}

void MouseDevice::OnInputLost()
{
    // Drops pending movement and held buttons, but the cursor position is stored apart and
    // survives the loss.
    state_ = MouseState{};
}

} // namespace platform
