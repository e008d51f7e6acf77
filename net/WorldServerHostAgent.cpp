/*
 * Keeps a game host reachable through the world server and lists it there. A peer message creates
 * an ICE stream; once ICE connects, that stream is wrapped in a FlimbsPseudoTcpManaged2, which is
 * handed out through SignalStreamReady when its own handshake is done. Pump drives all stages and
 * removes attempts that take too long. Streams not handed over belong to the agent, later ones to
 * the receiver. Publish sends the server listing, in full or as a refresh, and OnRegisterResult
 * takes the reply.
 */
#include "net/WorldServerHostAgent.h"

#include "app/ConsoleParam.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "gui/MessageBox.h"
#include "net/FlimbsUdpStream.h"
#include "net/IceAgent.h"
#include "net/NetServices.h"
#include "net/NetSettings.h"
#include "net/WorldServerClient.h"
#include "net/flimbsworld.pb.h"
#include "platform/desktop/OpenUrl.h"

#include <algorithm>

namespace {

constexpr uint32_t kHostGameVersion = 124;
constexpr uint32_t kHostGameVariant = 2;
// Limits how many listing slots Publish looks at, observers included.
constexpr size_t kPlayerSlots = 16;
constexpr const char* kProblemText = "Flimbs has detected that your server is not publicly accessible via the "
                                     "internet.\nWould you like to view help on port forwarding?";

// The console variable of that name; registered here when no folder has registered it.
ConsoleParam& SettingParam(const char* name, ConsoleParamType type, const char* defaultText, const char* help)
{
    if (ConsoleParam* found = ConsoleParam::Find(name))
        return *found;
    // Holding pointers keeps returned references valid: when the vector grows, the pointers move
    // but the parameters stay where they are.
    static std::vector<std::unique_ptr<ConsoleParam>> registered;
    registered.push_back(std::make_unique<ConsoleParam>(name, type, defaultText, help));
    return *registered.back();
}

// Translates the texts itself, so callers pass them untranslated. The button keeps its own copy of
// openHelp, since it can be pressed after this function has returned.
void ShowProblemBoxInGui(const std::string& title, const std::string& text, std::function<void()> openHelp)
{
    ShowClosableMessageBox(TranslateText(title), TranslateText(text),
                           {{TranslateText("Yes"), [openHelp](Primitive*, Button*) { openHelp(); }}});
}

} // namespace

// Looked up on each call, so a changed value goes into the next full listing. The default counts
// only when the variable doesn't exist yet.
int WorldServerHostAgent::ConnectPortSetting()
{
    return SettingParam("connectPORT", ConsoleParamType::Int, "9877", "the direct connect port").GetInt();
}

std::string WorldServerHostAgent::ServerNameSetting()
{
    return SettingParam("servername", ConsoleParamType::Text, "", "the server's name").GetString();
}

FlimbsPseudoTcpManaged2::FlimbsPseudoTcpManaged2(WorldServerHostAgent* agent, FlimbsUdpStream* datagrams,
                                                 uint32_t ownClientId, uint32_t peerClientId)
    : FlimbsPseudoTcp(datagrams), agent_(agent), datagrams_(datagrams), peerClientId_(peerClientId)
{
    SetConnectionKey(kIceConnectionKey);
    SetName("WCS HOST: host_client_id [" + std::to_string(ownClientId) + "] <==> peer_client_id [" +
            std::to_string(peerClientId) + "]");
    // The ICE stream goes with its agent when the host agent is taken down first.
    destroyedConnection_ = datagrams->SignalDestroyed.connect([this](FlimbsUdpStream*) {
        // Cleared so that the destructor doesn't delete a datagram stream that is already being
        // destroyed.
        datagrams_ = nullptr;
        DetachDatagramStream();
    });
}

FlimbsPseudoTcpManaged2::~FlimbsPseudoTcpManaged2()
{
    // Slots go first, so that Close can't call into an owner while this object is being taken
    // apart.
    SignalClosed.disconnect_all_slots();
    SignalConnected.disconnect_all_slots();
    Close();
    // Null after DisconnectAll: a handed-over stream may outlive the agent and must not call it
    // then.
    if (agent_)
        agent_->Remove(this);
    // Must precede the delete below, which would otherwise run the SignalDestroyed slot on this
    // half-destroyed object. If the ICE agent went first, datagrams_ is null and the delete does
    // nothing.
    destroyedConnection_.disconnect();
    DetachDatagramStream();
    delete datagrams_; // leaves its ICE agent's list on the way
}

WorldServerHostAgent::WorldServerHostAgent(NetClock clock)
    : showProblemBox(ShowProblemBoxInGui), clock_(std::move(clock)), alive_(std::make_shared<int>(0))
{
    client_ = std::make_unique<WorldServerClient>(clock_);
    client_->SetHelloNumbers(kHostGameVersion, kHostGameVariant);
    ice_ = std::make_unique<IceAgent>(true, clock_);
    client_->SignalPeer.connect([this](const flimbsworld::PeerMessage* message) { OnPeerMessage(message); });
    client_->Connect();
}

WorldServerHostAgent::~WorldServerHostAgent() { DisconnectAll(); }

// Skips the null entries that Remove leaves while Pump is walking the list.
size_t WorldServerHostAgent::StreamCount() const
{
    return size_t(std::count_if(streams_.begin(), streams_.end(), [](auto* s) { return s != nullptr; }));
}

// Called from a managed stream's destructor. During Pump's loop the entry is set to null instead
// of erased, since erasing would shift the next stream into the current index and the loop would
// skip it.
void WorldServerHostAgent::Remove(FlimbsPseudoTcpManaged2* stream)
{
    auto found = std::find(streams_.begin(), streams_.end(), stream);
    if (found != streams_.end()) {
        if (iterating_ > 0)
            *found = nullptr;
        else
            streams_.erase(found);
    }
    // A stream deleted before its turn must not be handed out by EmitReady.
    ready_.erase(std::remove(ready_.begin(), ready_.end(), stream), ready_.end());
}

FlimbsPseudoTcpManaged2* WorldServerHostAgent::FindStream(uint32_t peerClientId) const
{
    for (FlimbsPseudoTcpManaged2* stream : streams_)
        if (stream && stream->PeerClientId() == peerClientId)
            return stream;
    return nullptr;
}

void WorldServerHostAgent::DisconnectAll()
{
    std::vector<FlimbsPseudoTcpManaged2*> streams;
    // The list is emptied before any stream is deleted, and each agent_ is cleared, so the
    // destructors don't change what this loop walks.
    streams.swap(streams_);
    ready_.clear();
    for (FlimbsPseudoTcpManaged2* stream : streams) {
        if (!stream)
            continue;
        stream->agent_ = nullptr;
        // A handed-over stream stays alive for its receiver. It loses its datagram stream when the
        // ICE agent goes below, and its SignalDestroyed slot detaches it.
        if (!stream->handedOver)
            delete stream;
    }
    if (client_)
        client_->Disconnect();
    client_.reset();
    ice_.reset();
}

void WorldServerHostAgent::Pump()
{
    // After DisconnectAll both are null, and pumping does nothing.
    if (!client_ || !ice_)
        return;
    const uint32_t now = clock_();
    ++iterating_;
    // An index stays usable if a stream is appended during an update, where an iterator could
    // become invalid.
    for (size_t i = 0; i < streams_.size(); ++i) {
        FlimbsPseudoTcpManaged2* stream = streams_[i];
        if (!stream)
            continue;
        const int state = stream->State();
        // A stream that is still idle or connecting after kHandshakeTimeoutMs counts as abandoned.
        const bool stale = (state == FlimbsPseudoTcp::kIdle || state == FlimbsPseudoTcp::kConnecting) &&
                           TicksSince(now, stream->createdTick) > kHandshakeTimeoutMs;
        // Applies to streams that never connected. A connected one is left in place even when
        // closed, since its receiver may hold it.
        if (!stream->connected && (state == FlimbsPseudoTcp::kClosed || stale))
            delete stream;
        else
            stream->Update(true);
    }
    --iterating_;
    streams_.erase(std::remove(streams_.begin(), streams_.end(), nullptr), streams_.end());

    client_->Update();
    ice_->Pump();
    // Comes after the ICE pump, so that a stream whose ICE connection has just succeeded already
    // has its managed stream and is spared.
    ReapIceStreams(now);
    if (published_ && TicksSince(clock_(), lastPublish_) > kRefreshMs)
        Publish(false);
    // Last, because a slot may destroy this agent.
    EmitReady();
}

void WorldServerHostAgent::ReapIceStreams(uint32_t now)
{
    // Collected first and removed afterwards, since RemoveStream changes the list being walked.
    std::vector<FlimbsUdpStream*> stale;
    for (FlimbsUdpStream* stream : ice_->Streams())
        if (!FindStream(stream->ownerTag) && TicksSince(now, stream->CreatedTick()) > kIceTimeoutMs)
            stale.push_back(stream);
    for (FlimbsUdpStream* stream : stale) {
        WriteLog("[ha] Dropping the unfinished ICE stream of client %u\n", stream->ownerTag);
        ice_->RemoveStream(stream);
    }
}

void WorldServerHostAgent::EmitReady()
{
    if (ready_.empty())
        return;
    std::vector<FlimbsPseudoTcpManaged2*> ready;
    ready.swap(ready_);
    // Expires when a slot destroys the agent; the loop then stops before it touches a member.
    const std::weak_ptr<int> alive = alive_;
    for (FlimbsPseudoTcpManaged2* stream : ready) {
        if (alive.expired())
            return;
        // Set before the signal, because the slot may delete the stream or call DisconnectAll,
        // which reads this mark. With no slot connected it stays false, and the agent goes on
        // owning the stream.
        stream->handedOver = SignalStreamReady.num_slots() > 0;
        SignalStreamReady(stream);
    }
}

void WorldServerHostAgent::OnPeerMessage(const flimbsworld::PeerMessage* message)
{
    const uint32_t peer = message->from_client_id();
    // Counts the ICE streams without a managed stream, which are the joins still under way. A
    // second message from a client among them is ignored, so its first attempt isn't disturbed. At
    // kMaxPendingIce no further client is taken on.
    size_t pending = 0;
    for (FlimbsUdpStream* stream : ice_->Streams()) {
        if (FindStream(stream->ownerTag))
            continue;
        ++pending;
        if (stream->ownerTag == peer) {
            WriteLog("[ha] Client %u already has a connection under way\n", peer);
            return;
        }
    }
    if (pending >= kMaxPendingIce) {
        WriteLog("[ha] Too many clients joining at once; ignoring client %u\n", peer);
        return;
    }
    FlimbsUdpStream* stream = ice_->CreateStream();
    if (!stream)
        return;
    stream->ownerTag = peer;
    // Kept until local gathering ends; OnGathered then applies them.
    stream->peerCandidates = message->candidates();
    stream->SignalCandidatesGathered.connect([this](FlimbsUdpStream* s) { OnGathered(s); });
    stream->SetRemoteCredentials(message->credentials());
    stream->GatherCandidates();
}

void WorldServerHostAgent::OnGathered(FlimbsUdpStream* stream)
{
    WriteLog("[ha] Host finished gathering candidates\n");
    flimbsworld::PeerCandidates candidates;
    flimbsworld::Credentials credentials;
    stream->GetLocalCandidates(candidates);
    stream->GetLocalCredentials(credentials);
    // The callback captures nothing, so it stays valid if the stream is gone when the answer
    // comes.
    client_->SendPeerMessage(stream->ownerTag, candidates, credentials, [](int result) {
        if (result == 1)
            WriteLog("[ha] Client really got the list of candidates!  Waiting for connection to be established!\n");
    });
    // Bound before the remote candidates are set, since these can start the checks whose result it
    // receives.
    stream->SignalIceResult.connect([this](FlimbsUdpStream* s, bool ok) { OnIceUdpConnection(s, ok); });
    stream->SetRemoteCandidates(stream->peerCandidates);
}

void WorldServerHostAgent::OnIceUdpConnection(FlimbsUdpStream* stream, bool ok)
{
    if (FindStream(stream->ownerTag)) {
        WriteLog("[ha] OnIceUdpConnection : Found existing managed tcp stream\n");
        return;
    }
    if (!ok) {
        WriteLog("[ha] OnIceUdpConnection: Host-Client UDP stream FAIL!\n");
        ice_->RemoveStream(stream); // nothing of the stream is touched after this
        return;
    }
    WriteLog("[ha][%d] OnIceUdpConnection: Host successfully established UDP stream with client\n", Now());
    // From here the managed stream owns the ICE stream and deletes it in its own destructor.
    auto* managed = new FlimbsPseudoTcpManaged2(this, stream, uint32_t(client_->ClientId()), stream->ownerTag);
    managed->SetClock(clock_);
    managed->createdTick = clock_();
    // Only queues the stream. EmitReady hands it out at the end of Pump, so the receiver's slot
    // doesn't run in the middle of the stream's own update.
    managed->SignalConnected.connect([this, managed] {
        WriteLog("[ha][%d] Host successfully connected with client via pseudo tcp\n", Now());
        managed->connected = true;
        ready_.push_back(managed);
    });
    streams_.push_back(managed);
}

void WorldServerHostAgent::Publish(bool full)
{
    if (!client_ || client_->State() != WorldServerClient::kLoggedIn)
        return;
    // A refresh lacks the name, level, mode and port, so it waits for a first successful
    // registration; OnRegisterResult sends it then.
    if (!full && !everRegistered_) {
        publishWanted_ = true;
        return;
    }
    const HostListing listing = listingSource ? listingSource() : HostListing{};
    flimbsworld::ServerInfo info;
    if (full) {
        info.set_server_name(ServerNameSetting());
        info.set_level_title(listing.matchText);
        info.set_level_guid(listing.levelFile);
        info.set_game_mode(listing.modeValue);
        info.set_max_players(listing.maxPlayers);
        info.set_server_port(uint32_t(ConnectPortSetting()));
    }
    uint32_t players = 0;
    // The limit counts slots, not players: of 20 entries the last 4 are left out. Five entries
    // with two observers give a player count of 3.
    for (size_t slot = 0; slot < listing.players.size() && slot < kPlayerSlots; ++slot) {
        const HostListing::Player& player = listing.players[slot];
        if (player.observer)
            continue;
        ++players;
        flimbsworld::FlimbsPlayer* entry = info.add_player();
        entry->set_name(player.name);
        entry->set_detail(player.account);
        entry->set_player_uuid(UuidToString(player.profileId));
    }
    info.set_players(players);
    info.set_server_state(listing.serverState);
    // The callback may use this agent because the client that keeps it is destroyed in
    // DisconnectAll. The reply is handled in a later Pump.
    client_->RegisterServer(info, [this](const flimbsworld::ServerRegisterResult& result) { OnRegisterResult(result); });
    publishWanted_ = false;
    // Starts the next refresh interval at sending, without waiting for the reply.
    lastPublish_ = clock_();
    published_ = true;
}

void WorldServerHostAgent::OnRegisterResult(const flimbsworld::ServerRegisterResult& result)
{
    if (result.registered() != 0) {
        everRegistered_ = true;
        if (result.reason() == 0) {
            PostNetNotice(TranslateText("Your server has been publicly listed."));
            WriteLog("[ha] Server is registered and ready!\n");
        }
        // everRegistered_ is already true here, so the postponed refresh goes out and isn't put
        // off again. It uses the current listing, not the one from when it was asked for.
        if (publishWanted_)
            Publish(false);
        return;
    }
    // Reason 1 opens the port forwarding question, at most once per agent, however often
    // registration is refused. An empty showProblemBox turns the box off.
    if (result.reason() == 1 && !networkProblemShown_) {
        networkProblemShown_ = true;
        if (showProblemBox)
            showProblemBox("Network Problem", kProblemText,
                           [] { platform::OpenUrl(GetNetSettings().portForwardingHelpUrl); });
    }
    WriteLog("[ha] Server isn't registered!\n");
}
