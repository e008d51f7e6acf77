/*
 * Brings a joining player to a host through two tasks that run side by side: the world-server
 * login and the gathering of local ICE candidates. Whichever ends second triggers SendCandidates.
 * From there each callback starts the next stage: the peer result, the host's answer, the ICE
 * result and at last the reliable stream. Update drives all of it, and the flags keep a repeated
 * event from starting a stage twice.
 */
#include "net/WorldServerClientAgent.h"

#include "app/Log.h"
#include "net/FlimbsUdpStream.h"
#include "net/IceAgent.h"
#include "net/WorldServerClient.h"
#include "net/flimbsworld.pb.h"

namespace {

// The host agent sends the same pair of numbers in its own hello.
constexpr uint32_t kGameVersion = 124;
constexpr uint32_t kGameVariant = 2;

} // namespace

WorldServerClientAgent::WorldServerClientAgent(int hostClientId, NetClock clock)
    : hostClientId_(hostClientId), clock_(std::move(clock))
{
    start_ = clock_();
    client_ = std::make_unique<WorldServerClient>(clock_);
    // Numbers and slots are in place before Connect; the client raises its signals from Update, so
    // none is missed.
    client_->SetHelloNumbers(kGameVersion, kGameVariant);
    client_->SignalConnection.connect([this](bool connected) { OnConnection(connected); });
    client_->SignalLogin.connect([this](const flimbsworld::ServerLoginResult* result) { OnLogin(result); });
    client_->Connect();
    authenticated_ = false;
    ice_ = std::make_unique<IceAgent>(false, clock_);
    iceStream_ = ice_->CreateStream();
    if (!iceStream_) {
        Fail("Couldn't establish a connection!");
        return;
    }
    // Connected before gathering starts, so that an early finish still reaches OnGathered.
    iceStream_->SignalCandidatesGathered.connect([this](FlimbsUdpStream*) { OnGathered(); });
    iceStream_->GatherCandidates();
}

WorldServerClientAgent::~WorldServerClientAgent()
{
    // The reliable stream uses iceStream_, which came from ice_, so it must go before the ICE
    // context.
    stream_.reset();
    ice_.reset();
    client_.reset();
}

void WorldServerClientAgent::Update()
{
    if (running_) {
        if (stream_)
            stream_->Update(true);
        client_->Update();
        ice_->Pump();
        // Tested anew, because OnIceResult may have created the stream since the first test.
        if (stream_)
            stream_->Update(true);
        // The client's update may have ended the attempt already, so running_ is read again. The
        // 30,000 ms count from construction and stop mattering once ICE connects. A world server
        // that can't be reached is reported earlier, by the client's own 15,000 ms limit.
        if (running_ && !iceConnected_ && TicksSince(clock_(), start_) > kEstablishTimeoutMs) {
            WriteLog("[ca][%d] Gave up waiting for the host\n", Now());
            Fail("Couldn't establish a connection!");
        }
    }
    // Runs even when running_ is false, and comes last, after this step's work on the members is
    // done.
    EmitPending();
}

void WorldServerClientAgent::OnConnection(bool connected)
{
    if (!connected) {
        Fail("World Server Client Connection Failed!");
        return;
    }
    WriteLog("[ca][%d] World Server Client Connected!\n", Now());
}

// On a refusal the client has already disconnected before this is called.
void WorldServerClientAgent::OnLogin(const flimbsworld::ServerLoginResult* result)
{
    if (result->result() != 1) {
        Fail("World Server Client Authentication FAILED!");
        return;
    }
    WriteLog("[ca][%d] World Server Client Authenticated!\n", Now());
    authenticated_ = true;
    if (gathered_)
        SendCandidates();
}

void WorldServerClientAgent::OnGathered()
{
    WriteLog("[ca][%d] Candidates are ready!\n", Now());
    gathered_ = true;
    if (authenticated_)
        SendCandidates();
}

void WorldServerClientAgent::SendCandidates()
{
    // The flag is set before sending, so the host gets one offer per agent. A stopped attempt
    // sends nothing.
    if (candidatesSent_ || !running_)
        return;
    candidatesSent_ = true;
    flimbsworld::PeerCandidates candidates;
    flimbsworld::Credentials credentials;
    iceStream_->GetLocalCandidates(candidates);
    iceStream_->GetLocalCredentials(credentials);
    client_->SendPeerMessage(uint32_t(hostClientId_), candidates, credentials,
                             [this](int result) { OnPeerResult(result); });
}

void WorldServerClientAgent::OnPeerResult(int result)
{
    if (result != 1) {
        Fail("Couldn't send candidates to peer!");
        return;
    }
    WriteLog("[ca][%d] Server really got the list of candidates!  Waiting for list of candidates from server.\n",
             Now());
    // Keeps a single slot on SignalPeer; a second one would apply each host answer twice.
    if (!waitingForHost_) {
        waitingForHost_ = true;
        client_->SignalPeer.connect([this](const flimbsworld::PeerMessage* message) { OnHostAnswer(message); });
    }
}

void WorldServerClientAgent::OnHostAnswer(const flimbsworld::PeerMessage* message)
{
    WriteLog("[ca][%d] Got host candidate list!\n", Now());
    // Other clients can send peer messages too; those not from the chosen host are dropped.
    if (message->from_client_id() != uint32_t(hostClientId_) || !running_)
        return;
    // ICE checks are authenticated with the remote credentials, so these are set before the
    // candidates that the checks go to. A repeated answer is applied again, but the result slot is
    // bound once.
    iceStream_->SetRemoteCredentials(message->credentials());
    iceStream_->SetRemoteCandidates(message->candidates());
    if (!iceBound_) {
        iceBound_ = true;
        iceStream_->SignalIceResult.connect([this](FlimbsUdpStream*, bool ok) { OnIceResult(ok); });
    }
}

void WorldServerClientAgent::OnIceResult(bool ok)
{
    if (!ok) {
        Fail("Couldn't establish a connection!");
        return;
    }
    WriteLog("[ca][%d] Client successfully established UDP stream\n", Now());
    // Ends the 30,000 ms limit in Update; from here the reliable stream reports its own failures
    // through SignalClosed.
    iceConnected_ = true;
    if (stream_)
        return;
    stream_ = std::make_unique<FlimbsPseudoTcp>(iceStream_);
    stream_->SetClock(clock_);
    // Both ends must use the same key; the host's managed stream sets this one too.
    stream_->SetConnectionKey(FlimbsPseudoTcp::kIceConnectionKey);
    stream_->SetName("WCS CLIENT: client [" + std::to_string(client_->ClientId()) + "] <==> server_client_id [" +
                     std::to_string(hostClientId_) + "]");
    stream_->SignalConnected.connect([this] {
        WriteLog("[ca][%d] PseudoTCP Stream connected\n", Now());
        StreamReady(stream_.get());
    });
    stream_->SignalClosed.connect([this](PseudoTcpCloseResult reason) { Fail(CloseReasonText(reason)); });
    // This side opens the reliable connection, after its slots are bound; the host's stream
    // doesn't call Connect.
    stream_->Connect();
}
