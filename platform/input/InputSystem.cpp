/*
 * Routes SDL events from the main window to the registered devices. Devices add themselves on
 * construction and remove themselves on destruction; the list holds plain pointers, and the
 * devices belong to whoever called the Create methods. AttachWindow hooks the window's callbacks,
 * after which input reaches Feed, focus changes reach Regain or LoseInput, and frame moves reach
 * each device's own handler. Devices also call back here for the foreground test and for sequence
 * numbers.
 */
#include "platform/input/InputSystem.h"

#include "platform/input/KeyboardDevice.h"
#include "platform/input/MouseDevice.h"
#include "platform/input/PadDevice.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

namespace {

// Compares addresses only and never dereferences the item, so it also works for an object that is
// being destroyed. The order of the remaining entries is kept.
template <typename T>
void Erase(std::vector<T*>& list, const void* item)
{
    list.erase(std::remove_if(list.begin(), list.end(), [item](T* entry) { return entry == item; }),
               list.end());
}

} // namespace

InputSystem::InputSystem() = default;

InputSystem::~InputSystem()
{
    // A device that outlives the system sees null here, so its destructor does not call Unregister
    // on a dead object.
    for (BufferedDevice* device : devices_)
        device->system_ = nullptr;
}

// The callbacks stored here capture this system and the window by address, so both must outlive
// any use of the handlers. An existing onInputEvent callback is replaced, not chained.
void InputSystem::AttachWindow(MainWindow& window, MainWindow::Handlers& handlers)
{
    window_ = &window;
    isForeground_ = [&window] { return window.IsForeground(); };
    handlers.onInputEvent = [this](const SDL_Event& event) { Feed(event); };
    // Moved out before the slot is overwritten, then captured by the new callback; the devices
    // change state first, so the earlier callback already sees the new state.
    auto previous = std::move(handlers.onFocusChanged);
    handlers.onFocusChanged = [this, previous](bool foreground) {
        OnFocusChanged(foreground);
        if (previous)
            previous(foreground);
    };
    auto previousPlacement = std::move(handlers.onFramePlacementChanged);
    handlers.onFramePlacementChanged = [this, previousPlacement] {
        OnFramePlacementChanged();
        if (previousPlacement)
            previousPlacement();
    };
}

void InputSystem::SetForegroundTest(std::function<bool()> isForeground)
{
    isForeground_ = std::move(isForeground);
}

bool InputSystem::IsForeground() const
{
    return !isForeground_ || isForeground_();
}

void InputSystem::Feed(const SDL_Event& event)
{
    BufferedDevice::Kind kind;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        kind = BufferedDevice::Kind::Keyboard;
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        kind = BufferedDevice::Kind::Mouse;
        break;
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        kind = BufferedDevice::Kind::Pad;
        break;
    default:
        return;
    }
    // Each device of the matching kind gets the event, so two keyboards made from this system both
    // see the same key press.
    for (BufferedDevice* device : devices_)
        if (device->kind_ == kind)
            device->Feed(event);
}

void InputSystem::OnFocusChanged(bool foreground)
{
    for (BufferedDevice* device : devices_) {
        // Regain acts only on devices whose owner asked for input; the others stay unacquired.
        if (foreground)
            device->Regain();
        else
            device->LoseInput();
    }
}

void InputSystem::OnFramePlacementChanged()
{
    for (BufferedDevice* device : devices_)
        device->OnFramePlacementChanged();
}

std::unique_ptr<KeyboardDevice> InputSystem::CreateKeyboard()
{
    return std::make_unique<KeyboardDevice>(*this);
}

std::unique_ptr<MouseDevice> InputSystem::CreateMouse()
{
    return std::make_unique<MouseDevice>(*this);
}

std::unique_ptr<PadDevice> InputSystem::CreatePad()
{
    return std::make_unique<PadDevice>(*this);
}

uint32_t InputSystem::Ticks()
{
    return SDL_GetTicks();
}

// Called from the base constructor, before the derived part exists: only the base pointer
// is kept, and events reach the device through its virtual Feed once it is built.
void InputSystem::Register(BufferedDevice* device)
{
    devices_.push_back(device);
}

void InputSystem::Unregister(BufferedDevice* device)
{
    Erase(devices_, device);
}

} // namespace platform
