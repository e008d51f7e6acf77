#pragma once
// The two sources of the server browser as invisible GUI nodes: each frame's update drives
// its source, which reports servers through the server-list callback.
#include "gui/Primitive.h"
#include "net/LanServerListener.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace flimbsworld {
class ServerListing;
}

// Pumps a LAN listener; `listener` stays empty (logged) when it could not be created.
class LanServerListenerProcess : public Primitive {
public:
    LanServerListenerProcess();
    ~LanServerListenerProcess() override;
    void Update() override;

    std::unique_ptr<LanServerListener> listener;
};

// Asks the statistics service for the internet listing: the whole listing at creation, then
// every 5000 ms of game time the changes since the last answer, one request at a time on a
// worker thread of its own. Each answer is reported once, entry by entry in the answer's
// order, the last one flagged; an entry in state 5 (Destroyed) as removed, every other as
// changed. Destroying the process abandons a request under way without waiting for it.
class InternetServerListenerProcess : public Primitive {
public:
    static constexpr uint32_t kPeriodMs = 5000;
    using Clock = std::function<uint32_t()>;

    // The clock defaults to the program clock.
    explicit InternetServerListenerProcess(Clock clock = {});
    ~InternetServerListenerProcess() override;
    void Update() override;

    // Starts one request unless one is running.
    void RequestListing(bool fullListing);
    bool RequestRunning() const;

    ServerListCallback callback = nullptr;
    void* callbackContext = nullptr;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    Clock clock_;
    uint32_t lastUpdate_ = 0;
    uint32_t accumulated_ = 0;
    bool urlMissingLogged_ = false;
};

// Reports an answer's entries in order, the last one flagged: state 5 (Destroyed) as
// removed, every other as changed.
void ReportListedServers(const flimbsworld::ServerListing& listing, ServerListCallback callback, void* context);
