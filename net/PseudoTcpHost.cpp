/*
 * Serves many reliable streams from one UDP socket. Update reaps dead handshakes, reads the
 * waiting datagrams and routes each by sender through Find, with Accept making a stream for a new
 * sender, then reports the newly connected ones. Streams can be deleted in the middle of a pass,
 * so iterating_ makes Remove leave a null slot that Compact clears afterwards. A stream and its
 * host point at each other, and whichever goes first cuts the link.
 */
#include "net/PseudoTcpHost.h"

#include "app/GameException.h"
#include "app/Log.h"

#include <algorithm>

namespace {

constexpr int kHostDatagramRoom = 65535;
constexpr int kHostMaxDatagramsPerUpdate = 4096;

} // namespace

int ConnectedUdpStream::Send(const void* data, int length)
{
    if (!socket_)
        return -1;
    const int sent = socket_->SendTo(data, length, peer_);
    return sent >= 0 ? sent : -1;
}

// The base class is built before datagrams_, so datagrams.get() is read while the parameter still
// holds the pointer that the member then takes over.
FlimbsPseudoTcpManaged::FlimbsPseudoTcpManaged(PseudoTcpHost* host, std::unique_ptr<ConnectedUdpStream> datagrams)
    : FlimbsPseudoTcp(datagrams.get()), host_(host), datagrams_(std::move(datagrams))
{
}

FlimbsPseudoTcpManaged::~FlimbsPseudoTcpManaged()
{
    // Handlers go first so that closing calls none of them. The base is detached last, because
    // datagrams_ is destroyed before the base destructor runs, which would otherwise hold a
    // dangling pointer.
    SignalClosed.disconnect_all_slots();
    SignalConnected.disconnect_all_slots();
    Close();
    if (host_)
        host_->Remove(this);
    DetachDatagramStream();
}

void FlimbsPseudoTcpManaged::DetachFromHost()
{
    host_ = nullptr;
    datagrams_->DropSocket();
}

PseudoTcpHost::PseudoTcpHost(int port, NetClock clock) : clock_(std::move(clock)), alive_(std::make_shared<int>(0))
{
    if (!socket_.Open())
        throw GameException("Error Creating PseudoTcp Socket");
    // The range is checked before the cast: 65536 would wrap to 0 and bind an ephemeral port
    // instead of failing.
    if (port < 0 || port > 65535 || !socket_.Bind(0, uint16_t(port))) {
        socket_.Close();
        throw GameException("Couldn't bind to address");
    }
    socket_.SetNonBlocking();
    buffer_.reset(new uint8_t[kHostDatagramRoom]);
}

PseudoTcpHost::~PseudoTcpHost()
{
    std::vector<FlimbsPseudoTcpManaged*> streams;
    streams.swap(streams_);
    for (FlimbsPseudoTcpManaged* stream : streams) {
        if (!stream)
            continue;
        // Detaching clears host_, so the delete below does not call Remove, and a handed-over
        // stream that lives on gets -1 from its sends.
        stream->DetachFromHost();
        if (!stream->handedOver)
            delete stream;
    }
}

size_t PseudoTcpHost::StreamCount() const
{
    return size_t(std::count_if(streams_.begin(), streams_.end(), [](auto* s) { return s != nullptr; }));
}

size_t PseudoTcpHost::PendingCount() const
{
    return size_t(std::count_if(streams_.begin(), streams_.end(), [](auto* s) { return s && !s->connected; }));
}

void PseudoTcpHost::Remove(FlimbsPseudoTcpManaged* stream)
{
    auto found = std::find(streams_.begin(), streams_.end(), stream);
    if (found == streams_.end())
        return;
    // Erasing during a pass would shift later streams under the loop index and skip one, so the
    // slot is only nulled.
    if (iterating_ > 0)
        *found = nullptr;
    else
        streams_.erase(found);
    ready_.erase(std::remove(ready_.begin(), ready_.end(), stream), ready_.end());
}

void PseudoTcpHost::Compact()
{
    if (iterating_ == 0)
        streams_.erase(std::remove(streams_.begin(), streams_.end(), nullptr), streams_.end());
}

FlimbsPseudoTcpManaged* PseudoTcpHost::Find(const platform::net::Ipv4Endpoint& peer) const
{
    for (FlimbsPseudoTcpManaged* stream : streams_)
        if (stream && stream->Datagrams()->Peer() == peer)
            return stream;
    return nullptr;
}

// The check word is read from bytes 10 and 11, low byte first (0x34, 0x12 gives 0x1234), and only
// after the length test. A null result means the datagram is dropped.
FlimbsPseudoTcpManaged* PseudoTcpHost::Accept(const platform::net::Ipv4Endpoint& peer, const uint8_t* data,
                                              int length)
{
    // Only a sender that speaks the protocol gets a stream.
    if (length < FlimbsPseudoTcp::kHeaderSize || (data[10] | data[11] << 8) != PseudoTcpCheckWord(data, 0))
        return nullptr;
    // Too many handshakes under way from the sender's address, or in all: the sender takes
    // the place of the oldest one that had its time to complete, or is ignored while every
    // one is younger than that. So a flood holds a few places, cannot keep other addresses
    // out, and cannot push out a handshake that is completing.
    const uint32_t now = clock_();
    FlimbsPseudoTcpManaged* oldestOfAddress = nullptr;
    FlimbsPseudoTcpManaged* oldest = nullptr;
    size_t ofAddress = 0;
    size_t pending = 0;
    for (FlimbsPseudoTcpManaged* stream : streams_) {
        if (!stream || stream->connected)
            continue;
        ++pending;
        const bool aged = TicksSince(now, stream->createdTick) >= kHandshakeGraceMs;
        const bool sameAddress = stream->Datagrams()->Peer().address == peer.address;
        ofAddress += sameAddress ? 1 : 0;
        // New streams are appended and removal keeps the order, so the first aged one found is the
        // oldest.
        if (aged && !oldest)
            oldest = stream;
        if (aged && sameAddress && !oldestOfAddress)
            oldestOfAddress = stream;
    }
    const bool addressFull = ofAddress >= kMaxPendingPerAddress;
    const bool allFull = pending >= kMaxPendingStreams;
    if (addressFull || allFull) {
        // A full address gives up one of its own handshakes even when the total is full too. With
        // 8 under way from one address, the oldest goes if it is 250 ms old; if it is only 100 ms
        // old, the newcomer is refused.
        FlimbsPseudoTcpManaged* evicted = addressFull ? oldestOfAddress : oldest;
        if (++refusals_ == 1 || refusals_ % 1000 == 0)
            WriteLog("HOST: too many handshakes under way (%zu from %s, %zu in all); %u refused or replaced so far\n",
                     ofAddress, platform::net::Ipv4Text(peer.address).c_str(), pending, refusals_);
        if (!evicted)
            return nullptr;
        delete evicted;
    }
    auto datagrams = std::make_unique<ConnectedUdpStream>(&socket_, peer);
    auto* stream = new FlimbsPseudoTcpManaged(this, std::move(datagrams));
    stream->SetClock(clock_);
    stream->createdTick = now;
    stream->SetName("HOST:" + platform::net::Ipv4Text(peer.address) + ":" + std::to_string(peer.port));
    stream->SignalConnected.connect([this, stream] {
        // The stream is only queued here and Update reports it after the pass, so the receiver's
        // code does not run inside the loops over streams_.
        stream->connected = true;
        ready_.push_back(stream);
    });
    streams_.push_back(stream);
    return stream;
}

void PseudoTcpHost::UpdateStreams()
{
    ++iterating_;
    for (size_t i = 0; i < streams_.size(); ++i)
        if (FlimbsPseudoTcpManaged* stream = streams_[i])
            stream->Update(true);
    --iterating_;
}

void PseudoTcpHost::Update()
{
    const uint32_t now = clock_();
    ++iterating_;
    for (size_t i = 0; i < streams_.size(); ++i) {
        FlimbsPseudoTcpManaged* stream = streams_[i];
        if (!stream)
            continue;
        const int state = stream->State();
        const bool stale = (state == FlimbsPseudoTcp::kIdle || state == FlimbsPseudoTcp::kConnecting) &&
                           TicksSince(now, stream->createdTick) > kHandshakeTimeoutMs;
        if (!stream->connected && (state == FlimbsPseudoTcp::kClosed || stale))
            delete stream;
        else
            stream->Update(true);
    }

    for (int i = 0; i < kHostMaxDatagramsPerUpdate; ++i) {
        platform::net::Ipv4Endpoint from;
        const int got = socket_.ReceiveFrom(buffer_.get(), kHostDatagramRoom, &from);
        if (got == platform::net::kTruncated)
            continue;
        if (got < 0)
            break;
        FlimbsPseudoTcpManaged* stream = Find(from);
        if (!stream)
            stream = Accept(from, buffer_.get(), got);
        if (stream)
            stream->Datagrams()->SignalReceived(buffer_.get(), got);
    }
    --iterating_;

    UpdateStreams();
    Compact();

    if (ready_.empty())
        return;
    std::vector<FlimbsPseudoTcpManaged*> ready;
    ready.swap(ready_);
    // A receiver may destroy this host; the local list and this weak pointer outlive it, so the
    // loop can stop before touching a member.
    const std::weak_ptr<int> alive = alive_;
    for (FlimbsPseudoTcpManaged* stream : ready) {
        if (alive.expired())
            return;
        // A receiver takes the stream over; without one the host keeps it.
        stream->handedOver = SignalStreamReady.num_slots() > 0;
        // handedOver is set before this call, so if the receiver destroys the host, the host's
        // destructor leaves this stream to it.
        SignalStreamReady(stream);
    }
}
