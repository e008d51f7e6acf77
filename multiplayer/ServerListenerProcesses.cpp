/*
 * Collects servers for the browser from the local network and from a statistics service, and runs
 * from each node's Update. The LAN node only passes the frame on to its listener. The internet
 * node starts a background worker, which builds a query from the last answer's stamp, posts it and
 * leaves the parsed answer in the shared state. A later Update copies that answer out and reports
 * it, so the callback runs on the thread that calls Update and not on the worker.
 */
#include "multiplayer/ServerListenerProcesses.h"

#include "app/GameClock.h"
#include "app/GameException.h"
#include "app/Log.h"
#include "net/BackgroundWorkers.h"
#include "net/FormPost.h"
#include "net/ServerListing.h"
#include "net/flimbsworld.pb.h"

#include <atomic>
#include <mutex>
#include <system_error>

LanServerListenerProcess::LanServerListenerProcess()
{
    try {
        listener = std::make_unique<LanServerListener>();
    } catch (const GameException& error) {
        WriteLog("Failed to create LanServerListener\n");
        WriteLog("LAN listener: %s\n", error.what());
    }
}

LanServerListenerProcess::~LanServerListenerProcess() = default;

void LanServerListenerProcess::Update()
{
    Primitive::Update();
    if (listener)
        listener->Update();
}

// What the process and its workers share. A worker holds it for as long as it runs, so
// the process can go at any time: it marks the state abandoned and aborts the transfer.
struct InternetServerListenerProcess::Shared {
    std::mutex mutex;
    // Guarded by mutex:
    flimbsworld::ServerListing listing;
    bool requestRunning = false;
    bool hasNewListing = false;
    bool abandoned = false;
    // Atomic because the transfer is given its address and runs without the mutex.
    std::atomic<bool> abort{false};
};

namespace {

void RunListingRequest(const std::shared_ptr<InternetServerListenerProcess::Shared>& shared, bool fullListing,
                       const std::string& url)
{
    std::string query;
    {
        // Held just long enough to build the query; the transfer runs unlocked, so Update does not
        // wait for the network.
        std::lock_guard lock(shared->mutex);
        if (shared->abandoned)
            return;
        query = BuildListingQuery(shared->listing.stamp(), fullListing);
    }
    std::string reply;
    PostForm(reply, url, {{"data", query}}, &shared->abort);
    flimbsworld::ServerListing answer;
    ParseServerListing(reply, answer);
    std::lock_guard lock(shared->mutex);
    if (shared->abandoned)
        return;
    // The old listing moves into the local answer and is freed after the mutex is released.
    shared->listing.Swap(&answer);
    shared->requestRunning = false;
    shared->hasNewListing = true;
}

} // namespace

InternetServerListenerProcess::InternetServerListenerProcess(Clock clock)
    : shared_(std::make_shared<Shared>()), clock_(clock ? std::move(clock) : Clock([] { return gameClock.Now(); }))
{
    lastUpdate_ = clock_();
    RequestListing(true);
}

InternetServerListenerProcess::~InternetServerListenerProcess()
{
    std::lock_guard lock(shared_->mutex);
    shared_->abandoned = true;
    shared_->abort = true;
}

bool InternetServerListenerProcess::RequestRunning() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->requestRunning;
}

void InternetServerListenerProcess::RequestListing(bool fullListing)
{
    const std::string url = ServerListingUrl();
    if (url.empty()) {
        if (!urlMissingLogged_)
            WriteLog("No statistics service set: the internet server listing stays empty\n");
        urlMissingLogged_ = true;
        return;
    }
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->requestRunning)
            return;
        // Set under the same lock as the test, so two calls cannot both start a worker.
        shared_->requestRunning = true;
    }
    try {
        StartBackgroundWorker([shared = shared_, fullListing, url] { RunListingRequest(shared, fullListing, url); });
    } catch (const std::system_error& error) {
        WriteLog("Thread post error %d\n", error.code().value());
        std::lock_guard lock(shared_->mutex);
        // Without this reset no later request would start.
        shared_->requestRunning = false;
    }
}

void InternetServerListenerProcess::Update()
{
    Primitive::Update();
    const uint32_t now = clock_();
    // Unsigned subtraction stays right when the clock wraps: from 4294967290 to 10 it gives 16.
    accumulated_ += now - lastUpdate_;
    lastUpdate_ = now;
    if (accumulated_ >= kPeriodMs) {
        // The remainder is kept: at 5016 ms, 16 ms count towards the next period.
        accumulated_ -= kPeriodMs;
        RequestListing(false);
    }
    flimbsworld::ServerListing answer;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->hasNewListing)
            return;
        shared_->hasNewListing = false;
        // Copied, not moved, because the next query needs the stamp. Reporting waits until the
        // lock is gone, so a callback may call RequestRunning without a deadlock.
        answer = shared_->listing;
    }
    ReportListedServers(answer, callback, callbackContext);
}

void ReportListedServers(const flimbsworld::ServerListing& listing, ServerListCallback callback, void* context)
{
    const int count = listing.server_size();
    // An empty answer makes no call, so nothing is flagged as last.
    for (int i = 0; i < count && callback; ++i) {
        const ServerRecord record = ServerRecordFromInfo(listing.server(i));
        callback(record, record.server_state == 5 ? kServerRemoved : kServerChanged, context, i == count - 1);
    }
}
