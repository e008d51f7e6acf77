/*
 * Records the attempt's events in a queue and emits them later in the order recorded, using a weak
 * token to notice that a slot has deleted the agent.
 */
#include "net/ClientAgent.h"

ClientAgent::ClientAgent() : alive_(std::make_shared<int>(0)) {}

ClientAgent::~ClientAgent() = default;

const char* ClientAgent::CloseReasonText(PseudoTcpCloseResult reason)
{
    switch (reason) {
    case TCR_LOST_CONNECTION: return "The connection to the server timed out.";
    case TCR_PEER_DISCONNECT: return "The server has left the game.";
    case TCR_QUEUE_OVERFLOW: return "Couldn't connect to server.";
    case TCR_SEND_FAILED: return "Failed to send data to the server.";
    case TCR_PEER_RESET: return "The server dropped your connection.";
    case TCR_USER: break;
    }
    return nullptr;
}

void ClientAgent::Fail(const char* text)
{
    // Cleared even for a null text or a repeated failure, neither of which records an event.
    running_ = false;
    if (failed_ || !text)
        return;
    failed_ = true;
    pending_.push_back({nullptr, text});
}

void ClientAgent::StreamReady(IFlimbsStream* stream) { pending_.push_back({stream, {}}); }

void ClientAgent::EmitPending()
{
    if (pending_.empty())
        return;
    const std::weak_ptr<int> alive = alive_;
    std::vector<Event> events;
    // Swapped into a local, so the loop's list survives the agent, and events a slot records wait
    // for the next call.
    events.swap(pending_);
    for (const Event& event : events) {
        if (alive.expired())
            return;
        if (event.stream)
            SignalStreamReady(event.stream);
        else
            SignalFailure(event.failure.c_str());
    }
}
