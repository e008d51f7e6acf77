/*
 * Turns SDL key events into a table of key states and a stream of buffered events, both indexed by
 * scan code. Feed updates the table and then queues the change through Push, while GetState copies
 * the whole table out. Feed also records which symbol each key produced, and ToUsLayout relies on
 * that to follow the user's layout.
 */
#include "platform/input/KeyboardDevice.h"

#include "platform/input/InputSystem.h"
#include "platform/input/KeyCodes.h"

#include <SDL.h>

#include <cstring>

namespace platform {

KeyboardDevice::KeyboardDevice(InputSystem& system) : BufferedDevice(system, Kind::Keyboard) {}

InputResult KeyboardDevice::GetState(uint8_t (&state)[kKeyCount])
{
    if (!system_)
        return InputResult::NoDevice;
    // While the device is lost the second test is skipped, so the one-time report is used up only
    // after input has returned.
    if (IsLost() || TakeLossReport())
        return InputResult::InputLost;
    if (!IsAcquired())
        return InputResult::NotAcquired;
    std::memcpy(state, state_.data(), kKeyCount);
    return InputResult::Ok;
}

uint32_t KeyboardDevice::ToUsLayout(uint32_t code) const
{
    if (code >= kKeyCount)
        return code;
    // On a French layout the key at code 16 types 'a', so the symbol is 97 and the result is 30.
    int32_t symbol = layoutSymbol_[code];
    if (symbol == 0) {
        const int scancode = SdlFromScanCode(code);
        if (scancode == 0)
            return code;
        symbol = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    }
    const uint32_t usKey = UsKeyForSymbol(symbol);
    return usKey != 0 ? usKey : code;
}

void KeyboardDevice::Feed(const SDL_Event& event)
{
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
        return;
    if (event.key.repeat != 0)
        return; // typematic repeats are the game's business, not the device's
    const uint32_t code = ScanCodeFromSdl(event.key.keysym.scancode);
    if (code == 0)
        return;
    // Repeats Push's own conditions because state_ is written first; without this the table would
    // change while the queue refused the event. A full buffer still lets the table change.
    if (!IsAcquired() || IsLost() || !system_ || !system_->IsForeground())
        return;
    layoutSymbol_[code] = event.key.keysym.sym;
    const bool down = event.type == SDL_KEYDOWN;
    state_[code] = down ? kButtonDown : 0;
    const uint32_t stamp = event.key.timestamp != 0 ? event.key.timestamp : InputSystem::Ticks();
    Push(code, down ? kButtonDown : 0, stamp);
}

void KeyboardDevice::OnInputLost()
{
    // Releases made while another window has the focus are not recorded, so held keys would
    // otherwise stay down.
    state_.fill(0);
}

} // namespace platform
