/*
 * Runs one TCP session with the world server as a state machine that its owner steps through
 * Update. Connect resolves the host and starts the connection; later Update calls confirm it,
 * answer the server's hello, take the login result and then dispatch messages, at most one frame
 * per call. Incoming bytes gather in buffer_, with fill_ counting them, and outgoing ones in
 * unsent_; Disconnect empties both. A sent request waits in pending_ until Dispatch finds an
 * answer with the same id. Signals and callbacks run inside Update.
 */
#include "net/WorldServerClient.h"

#include "app/Log.h"
#include "app/Md5.h"
#include "net/NetSettings.h"
#include "net/flimbsworld.pb.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// HandleLoginResult takes any other result value as a refusal and disconnects.
constexpr uint32_t kLoginAccepted = 1;

} // namespace

WorldServerClient::WorldServerClient(NetClock clock) : clock_(std::move(clock)) {}

// Closes the socket without raising a signal, so no slot hears of a client that is going away.
WorldServerClient::~WorldServerClient()
{
    std::printf("Destructing WorldServerClient\n");
    if (socket_.IsOpen())
        Disconnect();
}

std::string WorldServerClient::LoginDigest(const std::string& seed, const std::string& name,
                                           const std::string& password)
{
    Md5Context context;
    context.Update(seed);
    // The number is spelled out byte by byte, so the digest doesn't depend on the machine's byte
    // order.
    const uint8_t one[4] = {1, 0, 0, 0};
    context.Update(one, sizeof one);
    context.Update(name);
    context.Update(password);
    context.Update(seed);
    // Two digits per byte keep leading zeros: a byte of 10 gives "0A", and 16 bytes give 32
    // digits.
    return Md5Format(context.Final(), "%02X");
}

// The numbers go out in the answer to the server's hello, so they must be set before that hello is
// handled; until then both are 0.
void WorldServerClient::SetHelloNumbers(uint32_t gameVersion, uint32_t gameVariant)
{
    helloNumber1_ = gameVersion;
    helloNumber2_ = gameVariant;
}

void WorldServerClient::Connect()
{
    userName_.clear();
    password_.clear();
    host_ = GetNetSettings().worldServerHost;
    port_ = GetNetSettings().worldServerPort;
    state_ = kResolve;
    // One start time covers resolving and connecting together; the 15,000 ms limit isn't renewed
    // between them.
    connectStart_ = clock_();
    std::printf("WorldServerClient::Connect\n");
    ResolveAndConnect();
}

void WorldServerClient::ResolveAndConnect()
{
    std::printf("AsyncResolv2\n");
    platform::net::Ipv4Endpoint server;
    // An empty host counts as unresolved. The state set here makes the next Update report the
    // failure at once, without waiting for the time limit.
    if (host_.empty() || !platform::net::ResolveIpv4(host_, port_, server)) {
        state_ = kResolveError;
        return;
    }
    std::printf("Host %s resolved to [%s]\n", host_.c_str(), platform::net::Ipv4Text(server.address).c_str());
    // On a failure here or in Connect below, the state stays kResolve. Update then raises
    // SignalConnection(false) when the time limit has passed, so the owner hears of it from Update
    // and not from inside Connect.
    if (!socket_.Open() || !socket_.SetNonBlocking()) {
        std::printf("Failed to connect\n");
        socket_.Close();
        return;
    }
    switch (socket_.Connect(server)) {
    case platform::net::ConnectResult::InProgress:
        std::printf("Starting connection...");
        state_ = kConnecting;
        break;
    case platform::net::ConnectResult::Connected:
        // Done at once (a local server): the writability test confirms it in the next step.
        state_ = kConnecting;
        break;
    case platform::net::ConnectResult::Failed:
        std::printf("Failed to connect\n");
        socket_.Close();
        break;
    }
}

// Raises no signal: callers that must report the loss do so afterwards, when slots already see
// state 0. It may be called repeatedly, as a closed socket is skipped.
void WorldServerClient::Disconnect()
{
    state_ = kDisconnected;
    if (socket_.IsOpen()) {
        std::printf("Disconnecting socket\n");
        socket_.Close();
        // Bytes of a half-received frame mean nothing on the next connection and would be read
        // there as a length.
        fill_ = 0;
    }
    unsent_.clear();
}

void WorldServerClient::AttachConnectedSocket(int descriptor, int state, int clientId)
{
    Disconnect();
    socket_.Adopt(descriptor);
    socket_.SetNonBlocking();
    // Out-of-range states are pulled to the nearest one that works on an open socket: 3 becomes 4,
    // and 9 becomes 6.
    state_ = std::clamp(state, int(kWaitHello), int(kLoggedIn));
    clientId_ = clientId;
    connectStart_ = clock_();
}

void WorldServerClient::TimedOut()
{
    std::printf("Connection Failed..Timed out!\n");
    Disconnect();
    SignalConnection(false); // last: a slot may delete this client
}

void WorldServerClient::Update()
{
    switch (state_) {
    case kResolve:
        std::printf("RESOLVE\n");
        // The limit is exclusive: at exactly 15,000 ms it still waits.
        if (TicksSince(clock_(), connectStart_) > kConnectTimeoutMs)
            TimedOut();
        return;
    case kResolveError:
        std::printf("RESOLVE_ERROR\n");
        TimedOut();
        return;
    case kConnecting:
        if (socket_.IsWritable()) {
            // Writable also means failed: the pending error tells which.
            const int error = socket_.PendingError();
            if (error != 0) {
                WriteLog("World server connection failed: %s\n", std::strerror(error));
                Disconnect();
                SignalConnection(false);
                return;
            }
            std::printf("Connection Success!\n");
            socket_.SetNoDelay();
            // Set before the signal, so slots see a connected client. Reading starts with the next
            // Update.
            state_ = kWaitHello;
            SignalConnection(true);
            return;
        }
        if (TicksSince(clock_(), connectStart_) > kConnectTimeoutMs)
            TimedOut();
        return;
    case kWaitHello:
    case kWaitLogin:
    case kLoggedIn:
        break;
    default:
        return;
    }

    // Sends what an earlier step couldn't. This can end the connection, hence the state test
    // before the socket is read.
    FlushOutput();
    if (state_ == kDisconnected)
        return;
    if (!ReceiveSome())
        return;
    uint32_t length = 0;
    // ReceiveSome also returns true when nothing new came, so frames left over from an earlier
    // receive are still handled. If two frames arrive together, the second waits for the next
    // Update.
    if (!FrontFrame(length))
        return;
    std::printf("Got Message\n");
    // The frame is copied out, so the handlers may send and change the buffer.
    std::vector<uint8_t> frame(buffer_ + 4, buffer_ + 4 + length);
    // Must come before the handler. A handler may disconnect, which sets fill_ to 0; dropping a
    // 300-byte frame after that would compute 0 - 304 and hand memmove a huge size.
    DropFrame(length);
    HandleFrame(frame.data(), length);
}

bool WorldServerClient::ReceiveSome()
{
    // A receive with no room would return 0, which is also the sign that the peer closed, so the
    // full buffer is handled apart. Since a frame takes at most 4 + 1,020 = 1,024 bytes, a full
    // buffer holds a whole frame or an oversized length that FrontFrame rejects.
    const int room = kBufferSize - fill_;
    if (room == 0)
        return true; // a whole frame waits in the full buffer
    const int got = socket_.Receive(buffer_ + fill_, room);
    if (got == 0) {
        std::printf("RCV=0, Disconnected by peer\n");
        Disconnect();
        return false;
    }
    if (got == platform::net::kSocketError) {
        WriteLog("World server connection lost: %s\n", std::strerror(socket_.LastError()));
        Disconnect();
        return false;
    }
    // Other negative results mean no data for now; fill_ stays as it is and the connection goes
    // on.
    if (got > 0)
        fill_ += got;
    return true;
}

bool WorldServerClient::FrontFrame(uint32_t& length)
{
    if (fill_ < 4)
        return false;
    // Each byte is widened to unsigned before its shift, so a high top byte can't overflow a
    // signed int. Bytes 2C 01 00 00 give 44 + 256 = 300.
    length = uint32_t(buffer_[0]) | uint32_t(buffer_[1]) << 8 | uint32_t(buffer_[2]) << 16 | uint32_t(buffer_[3]) << 24;
    // Compared as unsigned before any conversion to int, so a length of FFFFFFFF is rejected and
    // doesn't turn into -1. This check also ensures that an accepted frame fits the buffer and can
    // be completed.
    if (length > uint32_t(kMaxMessageSize)) {
        WriteLog("World server frame of %u bytes is larger than the buffer; disconnecting\n", length);
        Disconnect();
        return false;
    }
    // A frame of 300 bytes is complete once fill_ reaches 304. On false, length may already be
    // set, so callers use it only after true.
    return length <= uint32_t(fill_ - 4);
}

void WorldServerClient::DropFrame(uint32_t length)
{
    // Needs a complete frame at the front, as FrontFrame reports it. With fill_ at 310 and a
    // length of 300, 304 bytes go and the 6 bytes of the next frame move to the start. The ranges
    // may overlap, hence memmove.
    const int used = int(length) + 4;
    std::memmove(buffer_, buffer_ + used, size_t(fill_ - used));
    fill_ -= used;
}

// The state alone decides how the bytes are parsed, because a frame carries no type of its own.
void WorldServerClient::HandleFrame(const uint8_t* data, uint32_t length)
{
    switch (state_) {
    case kWaitHello:
        HandleHello(data, length);
        break;
    case kWaitLogin:
        HandleLoginResult(data, length);
        break;
    case kLoggedIn: {
        flimbsworld::GenericServerMessage message;
        if (!message.ParseFromArray(data, int(length))) {
            std::printf("UPDATE ERROR: %s\n", "Couldn't parse generic server message!");
            Disconnect();
            return;
        }
        Dispatch(message);
        break;
    }
    default:
        break;
    }
}

void WorldServerClient::HandleHello(const uint8_t* data, uint32_t length)
{
    flimbsworld::ServerHello hello;
    if (!hello.ParseFromArray(data, int(length))) {
        std::printf("UPDATE ERROR: %s\n", "Couldn't parse hello msg");
        Disconnect();
        return;
    }
    std::printf("Successfully decoded hello packet!\n");
    std::printf("Name = %s\n", hello.name().c_str());
    std::printf("Seed = %s\n", hello.seed().c_str());
    if (hello.protocol_version() > 1) {
        std::printf("We aren't compatible with this version of the server..need to upgrade client!");
        return;
    }
    flimbsworld::ClientHello answer;
    answer.set_protocol_version(1);
    answer.set_login_name(userName_);
    answer.set_login_secret(password_);
    answer.set_login_digest(LoginDigest(hello.seed(), userName_, password_));
    answer.set_game_version(helloNumber1_);
    answer.set_game_variant(helloNumber2_);
    SendMessage(answer);
    // SendMessage may have disconnected. Without this test the state would go from 0 back to
    // waiting for a login on a closed socket.
    if (state_ == kWaitHello)
        state_ = kWaitLogin;
}

void WorldServerClient::HandleLoginResult(const uint8_t* data, uint32_t length)
{
    flimbsworld::ServerLoginResult result;
    if (!result.ParseFromArray(data, int(length))) {
        std::printf("UPDATE ERROR: %s\n", "Couldn't parse server login result");
        Disconnect();
        return;
    }
    if (result.result() == kLoginAccepted) {
        std::printf("Successfully Logged in! Client ID: %d\n", int(result.client_id()));
        clientId_ = int(result.client_id());
        state_ = kLoggedIn;
    } else {
        std::printf("ERROR: Authentication failed!\n");
        Disconnect();
    }
    // Raised for acceptance and refusal alike, after the state has changed. The result is a local
    // object, so slots must not keep the pointer.
    SignalLogin(&result);
}

// A message whose id matches a waiting request is its answer and goes to that request's callback
// alone. Of the others, peer messages are acknowledged and signalled, and the rest are ignored.
void WorldServerClient::Dispatch(const flimbsworld::GenericServerMessage& message)
{
    auto found = std::find_if(pending_.begin(), pending_.end(),
                              [&](const PendingRequest& p) { return p.requestId == message.request_id(); });
    // The request is used up even when the answer holds neither kind of result; its callback is
    // then not called.
    if (found != pending_.end()) {
        // Taken out first: a callback may send new requests.
        PendingRequest request = std::move(*found);
        pending_.erase(found);
        if (message.has_peer_message()) {
            if (request.onPeerResult)
                request.onPeerResult(int(message.peer_message().kind()));
        } else if (message.has_register_result()) {
            registeredServerId_ = int(message.register_result().registered());
            if (request.onRegister)
                request.onRegister(message.register_result());
        }
        return;
    }
    if (!message.has_peer_message())
        return;
    std::printf("Received Peer Command\n");
    flimbsworld::GenericClientMessage answer;
    // The acknowledgement repeats the sender's request id, with the two client ids swapped, so
    // that the sender can match it to its waiting request.
    answer.set_request_id(message.request_id());
    flimbsworld::PeerMessage* received = answer.mutable_peer_message();
    received->set_from_client_id(uint32_t(clientId_));
    received->set_to_client_id(message.peer_message().from_client_id());
    received->set_kind(flimbsworld::PEER_RECEIVED);
    SendMessage(answer);
    const flimbsworld::PeerMessage peer = message.peer_message();
    SignalPeer(&peer); // last: a slot may delete this client
}

// Puts the client id in the upper 16 bits and a running counter below: client 5 with the counter
// at 3 gives 327,680 + 3 = 327,683. Dispatch relies on ids being distinct among the waiting
// requests. The counter isn't reset by a new connection.
uint32_t WorldServerClient::NextRequestId() { return uint32_t(clientId_) << 16 | requestCounter_++; }

void WorldServerClient::RegisterServer(const flimbsworld::ServerInfo& info, RegisterCallback onResult)
{
    flimbsworld::GenericClientMessage message;
    const uint32_t id = NextRequestId();
    message.set_request_id(id);
    *message.mutable_server_info() = info;
    // Recording the request after sending is early enough, since answers are read only in Update.
    // If the send is refused, the callback is dropped without a call.
    if (SendMessage(message))
        pending_.push_back({id, std::move(onResult), {}});
}

// The callback receives the kind of the peer message that comes back under this request's id.
void WorldServerClient::SendPeerMessage(uint32_t targetClientId, const flimbsworld::PeerCandidates& candidates,
                                        const flimbsworld::Credentials& credentials, PeerResultCallback onResult)
{
    flimbsworld::GenericClientMessage message;
    const uint32_t id = NextRequestId();
    message.set_request_id(id);
    flimbsworld::PeerMessage* peer = message.mutable_peer_message();
    peer->set_from_client_id(uint32_t(clientId_));
    peer->set_to_client_id(targetClientId);
    *peer->mutable_candidates() = candidates;
    *peer->mutable_credentials() = credentials;
    if (SendMessage(message))
        pending_.push_back({id, {}, std::move(onResult)});
}

// True means that the frame was queued, not that it arrived: the flush at the end may send part of
// it, or fail and disconnect.
bool WorldServerClient::SendMessage(const google::protobuf::MessageLite& message)
{
    const size_t size = message.ByteSizeLong();
    if (size > size_t(kMaxMessageSize)) {
        std::printf("Message is larger than output buffer\n");
        return false;
    }
    if (!message.IsInitialized()) {
        WriteLog("World server message %s lacks required fields; not sent\n", message.GetTypeName().c_str());
        return false;
    }
    if (!socket_.IsOpen())
        return false;
    // The length goes in front, lowest byte first, and doesn't count its own 4 bytes. A message of
    // 300 bytes starts with 2C 01 00 00 and makes a frame of 304.
    std::string frame(4, '\0');
    for (int i = 0; i < 4; ++i)
        frame[size_t(i)] = char(size >> (8 * i));
    message.AppendToString(&frame);
    // Checked before appending, so unsent_ doesn't exceed 65,536 bytes and no frame is queued in
    // part.
    if (unsent_.size() + frame.size() > kMaxUnsentBytes) {
        WriteLog("World server does not take our data; disconnecting\n");
        Disconnect();
        return false;
    }
    unsent_ += frame;
    FlushOutput();
    std::printf("SENT [%d] bytes\n", int(frame.size()));
    return true;
}

void WorldServerClient::FlushOutput()
{
    while (!unsent_.empty() && socket_.IsOpen()) {
        const int sent = socket_.Send(unsent_.data(), int(unsent_.size()));
        // A full socket is no failure. The rest stays queued, and the next Update or SendMessage
        // continues from there.
        if (sent == platform::net::kWouldBlock)
            return;
        if (sent < 0) {
            WriteLog("World server send failed: %s\n", std::strerror(socket_.LastError()));
            Disconnect();
            return;
        }
        // The socket may take part of the data; only that part is removed, so the stream continues
        // at the right byte.
        unsent_.erase(0, size_t(sent));
    }
}
