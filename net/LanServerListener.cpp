/*
 * Keeps the list of LAN servers up to date from the announcements received. Each Update reads the
 * clock, takes in at most one datagram and, when an ageing period is full, drops the silent
 * servers. Servers are matched by serverID, and changes to the list reach the owner through the
 * callback.
 */
#include "net/LanServerListener.h"

#include "app/GameClock.h"
#include "net/LanMulticast.h"

#include <algorithm>

LanServerListener::LanServerListener(Clock clock)
    : socket_(std::make_unique<LanMulticastReceiver>()),
      clock_(clock ? std::move(clock) : Clock([] { return gameClock.Now(); })),
      buffer_(new char[LanMulticastReceiver::kMaxDatagram + 1])
{
    // Starts from the present time, so the first Update doesn't count the clock's whole value as
    // elapsed.
    lastUpdate_ = clock_();
}

LanServerListener::~LanServerListener() = default;

uint16_t LanServerListener::Port() const
{
    return socket_->Port();
}

void LanServerListener::Notify(const ServerRecord& record, int event) const
{
    if (callback)
        callback(record, event, callbackContext, true);
}

void LanServerListener::Update()
{
    const uint32_t now = clock_();
    // Unsigned subtraction stays correct when the 32-bit clock wraps between two updates.
    const uint32_t elapsed = now - lastUpdate_;
    lastUpdate_ = now;
    // Receiving comes before ageing, so a server heard in this very update has a fresh lastSeen
    // when Age looks at it.
    Receive(now);
    ageing_ += elapsed;
    if (ageing_ >= kAgeingPeriodMs) {
        ageing_ -= kAgeingPeriodMs;
        Age(now);
    }
}

void LanServerListener::Receive(uint32_t now)
{
    std::string sender;
    const int length = socket_->Receive(buffer_.get(), &sender);
    if (length <= 0)
        return;
    // A full-size datagram carries no terminating zero: the text ends at the buffer's end.
    buffer_[length] = '\0';
    Hear(std::string_view(buffer_.get(), size_t(length)), sender, now);
}

void LanServerListener::Hear(std::string_view datagram, const std::string& sender, uint32_t now)
{
    // Parsed into a separate record, so a datagram that can't be read leaves the list untouched.
    auto heard = std::make_unique<ServerRecord>();
    if (!readServerBroadcast(*heard, datagram))
        return;
    heard->address = sender;
    heard->lastSeen = now;
    const auto known = std::find_if(servers_.begin(), servers_.end(),
                                    [&heard](const auto& listed) { return listed->serverID == heard->serverID; });
    if (known == servers_.end()) {
        servers_.push_back(std::move(heard));
        // Notified after the insertion, so the callback gets the listed record and not a temporary
        // one.
        Notify(*servers_.back(), kServerAdded);
    } else if (**known == *heard) {
        (*known)->lastSeen = now;
    } else {
        **known = *heard;
        Notify(**known, kServerChanged);
    }
}

void LanServerListener::Age(uint32_t now)
{
    for (auto it = servers_.begin(); it != servers_.end();) {
        // Exactly 4500 ms of silence still passes. A server silent for 4400 ms at one pass stays
        // until the next, about 9400 ms after it was last heard.
        if (now - (*it)->lastSeen > kMaxSilenceMs) {
            // The callback needs the record, so it runs before the erase destroys it. It must not
            // call Hear or Update, which could change the list under this loop.
            Notify(**it, kServerRemoved);
            it = servers_.erase(it);
        } else {
            ++it;
        }
    }
}
