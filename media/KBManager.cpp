/*
 * Holds the state of the keys and turns keyboard events into calls of the bound handlers. Update
 * refreshes the state, from the device or from recorded input, and reads the buffered events;
 * CollectEvents hands those to the frame's list, and the sorted events come back through
 * TranslateKeyboardEvent. eventShift_ carries Shift from one event to the next. Init has to run
 * before the device delivers anything.
 */
#include "media/KBManager.h"

#include "app/GameException.h"
#include "media/ButtonPresses.h"
#include "media/InputClock.h"
#include "media/KeyTables.h"
#include "platform/input/InputSystem.h"
#include "platform/input/KeyboardDevice.h"

#include <algorithm>
#include <cstring>

KBManager kbManager;

KBManager::KBManager() : link_(kBufferSize) {}

KBManager::~KBManager() = default;

void KBManager::Init(platform::InputSystem& system)
{
    std::unique_ptr<platform::KeyboardDevice> keyboard = system.CreateKeyboard();
    if (!keyboard)
        throw GameException::Format("KBManager:: Init() %s", "Could not get keyboard!\n");
    // link_ owns the keyboard; this plain pointer is for calls the link does not offer, and has to
    // be taken before the move and cleared on Shutdown.
    device_ = keyboard.get();
    link_.Attach(std::move(keyboard));
}

void KBManager::Shutdown()
{
    link_.Detach();
    device_ = nullptr;
}

int KBManager::WaitForEvent()
{
    return link_.WaitForEvent();
}

bool KBManager::IsButtonDown(int code) const
{
    // The high bit of a key's state byte means down.
    return (KeyState(code) & 0x80) != 0;
}

int KBManager::BindButton(int code, ActionHandler handler, int repeatDelay, int repeatInterval)
{
    return BindInTable(bindings_, kKeyCount, code, handler, repeatDelay, repeatInterval);
}

bool KBManager::Acquire()
{
    return link_.Acquire();
}

const ButtonBinding* KBManager::Binding(int code) const
{
    return code >= 0 && code < kKeyCount ? &bindings_[code] : nullptr;
}

int KBManager::PressRecordIndex(int code) const
{
    return code >= 0 && code < kKeyCount ? code : -1;
}

uint8_t KBManager::KeyState(int code) const
{
    return code >= 0 && code < kKeyCount ? keyState_[code] : 0;
}

bool KBManager::IsBoundKeyDown(const std::string& keyName) const
{
    const int code = KeyCodeFromName(keyName);
    // Code 0 counts as no key.
    return code != 0 && IsKeyDown(code);
}

uint8_t KBManager::ShiftKeysDown() const
{
    // Bit 1 is left Shift and bit 2 right Shift, the same bits TranslateKeyboardEvent sets and
    // clears.
    return uint8_t((IsKeyDown(kLeftShift) ? 1 : 0) | (IsKeyDown(kRightShift) ? 2 : 0));
}

bool KBManager::IsShiftDown() const
{
    return IsKeyDown(kLeftShift) || IsKeyDown(kRightShift);
}

bool KBManager::IsCtrlDown() const
{
    return IsKeyDown(29) || IsKeyDown(157);
}

bool KBManager::IsAltDown() const
{
    return IsKeyDown(56) || IsKeyDown(184);
}

void KBManager::ClearBindings()
{
    std::fill(std::begin(bindings_), std::end(bindings_), ButtonBinding{});
}

void KBManager::Update()
{
    if (recorder_.Mode() == InputMode::Playback) {
        recorder_.PlayUntil(InputClockNow(), [this](const RecordedInput& record) {
            if (record.kind != 1 || record.code < 0 || record.code >= kKeyCount)
                return;
            // Stored before the dispatch, so that a handler asking for key states sees the played
            // key. The code was recorded after layout translation and is not translated again.
            keyState_[record.code] = static_cast<uint8_t>(record.value);
            eventShift_ = ShiftKeysDown();
            DispatchButtonEvent(record.value, record.code, eventShift_ != 0, *this);
        });
    } else if (!ReadKeyState()) {
        // Without a key state, Shift counts as up and this frame's buffered events are not read.
        eventShift_ = 0;
        return;
    }
    ReadBufferedData();
    // With no event waiting, the key state is the state the next event starts from.
    if (link_.WaitingCount() == 0)
        eventShift_ = ShiftKeysDown();
}

bool KBManager::ReadKeyState()
{
    if (device_ && link_.ReadState([this] { return device_->GetState(keyState_); }, [this] { ReleaseHeldKeys(); }))
        return true;
    // Clears the last good state, or its keys would seem to stay down.
    std::memset(keyState_, 0, sizeof keyState_);
    return false;
}

void KBManager::ReadBufferedData()
{
    link_.ReadBuffered();
}

void KBManager::ReleaseHeldKeys()
{
    // The releases of keys held while the focus left never arrive: end them here, so that
    // nothing stays down and repeats in the background.
    const std::vector<int> pressed = buttonPresses.Pressed();
    // Walks a copy, so handlers may change the press records meanwhile. Only indexes below
    // kKeyCount are keys.
    for (const int index : pressed)
        if (index < kKeyCount)
            DispatchButtonEvent(0, index, false, *this);
}

void KBManager::CollectEvents(std::vector<InputEvent>& list)
{
    link_.CollectInto(list, kInputKeyboard);
}

void KBManager::TranslateKeyboardEvent(const InputEvent& event)
{
    int code = event.code;
    if (device_ && code >= 0 && code < kKeyCount)
        code = static_cast<int>(device_->ToUsLayout(static_cast<uint32_t>(code)));
    // Stamped with the current clock rather than the event's own time, because playback compares
    // records with that clock.
    recorder_.Add(1, code, event.value, InputClockNow());
    // Shift as it was at this event: the frame's key state already holds the frame's later
    // events, so a Shift pressed and let go around a key within one frame would be missed.
    if (event.code == kLeftShift || event.code == kRightShift) {
        const uint8_t bit = event.code == kLeftShift ? 1 : 2;
        // Each Shift key has its own bit: with both down the value is 3, and letting go of the
        // left leaves 2, so Shift still counts as held.
        eventShift_ = event.value != 0 ? (eventShift_ | bit) : (eventShift_ & ~bit);
    }
    DispatchButtonEvent(event.value, code, eventShift_ != 0, *this);
}
