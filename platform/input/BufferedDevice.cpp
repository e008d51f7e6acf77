/*
 * Holds the acquire state and the event queue that the input devices share. The input system
 * drives it from one side through Regain, LoseInput and Feed, whose overrides queue events with
 * Push; the owner works from the other side with Acquire, GetData and WaitForEvent. Three flags
 * carry the protocol: acquired_ lets events in, lost_ makes reads answer InputLost, and wanted_
 * remembers the owner's wish across a focus loss.
 */
#include "platform/input/BufferedDevice.h"

#include "platform/input/InputSystem.h"

#include <chrono>

namespace platform {

BufferedDevice::BufferedDevice(InputSystem& system, Kind kind) : system_(&system), kind_(kind)
{
    system.Register(this);
}

BufferedDevice::~BufferedDevice()
{
    if (system_)
        system_->Unregister(this);
}

InputResult BufferedDevice::Acquire()
{
    if (!system_)
        return InputResult::NoDevice;
    // Set before the foreground test, so an Acquire refused in the background still lets Regain
    // take input later.
    wanted_ = true;
    if (!system_->IsForeground())
        return InputResult::OtherAppHasPriority;
    if (acquired_)
        return InputResult::AlreadyAcquired;
    acquired_ = true;
    lost_ = false;
    return InputResult::Ok;
}

bool BufferedDevice::IsForeground() const
{
    return system_ && system_->IsForeground();
}

bool BufferedDevice::WaitForEvent(uint32_t timeoutMs)
{
    std::unique_lock lock(signalMutex_);
    // The predicate makes an event pushed before the wait count at once; several pushes between
    // two waits collapse into one wake-up.
    const bool arrived = signal_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return signalled_; });
    signalled_ = false; // auto-reset
    return arrived;
}

void BufferedDevice::Unacquire()
{
    acquired_ = false;
    wanted_ = false;
    lossUnreported_ = false;
    buffer_.clear();
}

InputResult BufferedDevice::GetData(DeviceEvent* out, int& count)
{
    const int room = count;
    count = 0;
    if (!system_)
        return InputResult::NoDevice;
    // Tested before acquired_, because LoseInput clears that flag too and the answer would
    // otherwise be NotAcquired.
    if (lost_)
        return InputResult::InputLost;
    if (!acquired_)
        return InputResult::NotAcquired;
    while (count < room && !buffer_.empty()) {
        out[count++] = buffer_.front();
        buffer_.pop_front();
    }
    // Reported once, and the events just copied to `out` are still valid.
    if (overflowed_) {
        overflowed_ = false;
        return InputResult::BufferOverflow;
    }
    return InputResult::Ok;
}

void BufferedDevice::Push(uint32_t code, uint32_t value, uint32_t timeStamp)
{
    if (!system_ || !acquired_ || lost_ || !system_->IsForeground())
        return;
    // A full buffer keeps its oldest events and drops the new one, which gets no sequence number.
    if (buffer_.size() >= capacity_) {
        overflowed_ = true;
        return;
    }
    DeviceEvent event;
    event.code = code;
    event.value = value;
    event.timeStamp = timeStamp;
    event.sequence = system_->NextSequence();
    buffer_.push_back(event);
    {
        std::lock_guard lock(signalMutex_);
        signalled_ = true;
    }
    signal_.notify_all();
}

void BufferedDevice::OnInputLost() {}

bool BufferedDevice::TakeLossReport()
{
    const bool report = lossUnreported_;
    lossUnreported_ = false;
    return report;
}

void BufferedDevice::Regain()
{
    if (!wanted_ || acquired_ || !system_ || !system_->IsForeground())
        return;
    acquired_ = true;
    // Regaining clears lost_, so the loss is noted here for the next state read to report.
    if (lost_)
        lossUnreported_ = true;
    lost_ = false;
}

void BufferedDevice::LoseInput()
{
    if (!acquired_)
        return;
    acquired_ = false;
    lost_ = true;
    buffer_.clear();
    OnInputLost();
}

} // namespace platform
