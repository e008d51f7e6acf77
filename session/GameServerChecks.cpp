// Which connection may send what: a request acts only for its sender's own player, or, for
// the match's admin, on another; a connection that has not joined yet sends nothing but its
// version answer. Results and names are passed on as the sender's, whoever they name.
#include "session/GameServer.h"

#include "app/Log.h"
#include "net/IFlimbsStream.h"
#include "net/NetClock.h"
#include "game/GameController.h"
#include "session/ServerPlayers.h"

#include <algorithm>

using namespace netfield;
using namespace server;

namespace {

// The results a client reports about itself; the others are the host's to announce.
bool ClientResult(uint32_t code)
{
    // An unlisted code falls to the default and is refused, so a new result that clients may
    // report has to be added here before Refusal lets it through.
    switch (code) {
    case kNrFileNotFound:
    case kNrReadFail:
    case kNrLoadLevelOk:
    case kNrBadChecksum:
    case kNrBadCrc:
    case kNrBadSize:
    case kNrWrongVersion:
    case kNrBadFormat:
    case kNrVersionOk:
    case kNrLevelDownloaded:
    case kNrFellBehind:
        return true;
    default:
        return false;
    }
}

// True for a count above ten that is not a power of ten. Trailing zeros are stripped: 1000 ends at
// 1 and gives false, 250 ends at 25 and gives true. Returning early for small counts also keeps 0
// out of the loop, which would never end on it.
bool Flooding(uint32_t count)
{
    if (count <= 10)
        return false;
    while (count % 10 == 0)
        count /= 10;
    return count != 1;
}

} // namespace

// Judges the record now in the receive buffer, the broadest test first: connection known, not
// kicked, joined, speaking for itself, and only then the rule of the single command. The later
// tests rely on the earlier ones, so their order matters.
const char* GameServer::Refusal(int client) const
{
    const uint8_t* r = receive_.get();
    const auto found = clients_.find(client);
    if (found == clients_.end())
        return "unknown connection";
    if (found->second->kicked)
        return "the player was kicked";
    const uint8_t id = RecordCommand(r);
    // A chat speaker of kMaxPlayers or more names no player and so passes; a lower one must be the
    // sender's own number. Commands without a case here count as own and are judged by the switch
    // further down.
    const bool own = [&] {
        switch (id) {
        case kCmdChat:
            return r[kChatSpeaker] >= kMaxPlayers || r[kChatSpeaker] == client;
        case kCmdProfileId:
            return GetU32(r, kProfileIdPlayer) == static_cast<uint32_t>(client);
        default:
            return true;
        }
    }();
    if (!found->second->joined) {
        const uint32_t code = GetU32(r, kNetResultCode);
        // The code is read from the buffer whatever the command is, so it means something only
        // together with the kCmdNetResult test.
        const bool joining = id == kCmdNetResult && own && (code == kNrVersionOk || code == kNrWrongVersion);
        return joining || id == kCmdKeepAlive ? nullptr : "the connection has not joined";
    }
    if (!own)
        return "names another player";
    switch (id) {
    case kCmdNetResult:
        return ClientResult(GetU32(r, kNetResultCode)) ? nullptr : "a result only the host sends";
    case kCmdNewPlayer:
        // A player leaves by itself; the admin removes, promotes and allows others.
        if (r[kNewPlayerKind] == 0 && r[kNewPlayerId] == client)
            return nullptr;
        return IsAdminOrHost(client) ? nullptr : "acts on another player without being the admin";
    case kCmdTeamChange:
        return GetU32(r, kTeamChangePlayer) == static_cast<uint32_t>(client) || IsAdminOrHost(client)
                   ? nullptr
                   : "moves another player without being the admin";
    case kCmdActionSelect:
        return IsAdminOrHost(client) ? nullptr : "sets a budget without being the admin";
    default:
        return nullptr;
    }
}

// Takes the command's name from the receive buffer, so it must be called while the dropped record
// is still there. With one unchanging reason, drops 1 to 10 are logged, then 100, 1000 and so on.
void GameServer::NoteDropped(int client, const char* why)
{
    const auto found = clients_.find(client);
    if (found == clients_.end())
        return;
    const uint32_t count = ++found->second->droppedRecords;
    const bool newReason = found->second->lastDropReason != why;
    found->second->lastDropReason = why;
    if (Flooding(count) && !newReason)
        return;
    const uint8_t id = receive_[0];
    WriteLog("Dropped %s from connection %s: %s (%u dropped so far)\n", NetCommandName(id), ClientLabel(client).c_str(),
             why, count);
}

// Asks and books in one step: a true result has already entered the transfer in levelSends, so
// call it only when the level is really about to be sent. The number must be a known client, since
// at() throws otherwise.
bool GameServer::LevelTransferAllowed(int number, const std::string& name)
{
    Client& client = *clients_.at(number);
    const uint32_t now = clock_();
    auto& sends = client.levelSends;
    // Keeps a sliding window: with sends at 0, 10000 and 20000 ms a request at 50000 still finds
    // three entries, while at 60000 the first has aged out.
    sends.erase(std::remove_if(sends.begin(), sends.end(),
                               [now](const auto& sent) { return TicksSince(now, sent.first) >= kLevelSendWindowMs; }),
                sends.end());
    const char* why = nullptr;
    if (!levelLoaded_ || !SameLevelFile(level_.name, name))
        why = "not the match's level";
    else if (!sends.empty() && client.stream && client.stream->UnsentBytes() > 0)
        why = "a transfer is under way";
    else if (sends.size() >= kLevelSendsPerMinute)
        why = "too many transfers this minute";
    else if (std::any_of(sends.begin(), sends.end(), [&](const auto& sent) { return SameLevelFile(sent.second, name); }))
        why = "the level was sent this minute";
    if (why) {
        // A refused request adds no entry, so asking again does not lengthen the wait.
        NoteDropped(number, why);
        return false;
    }
    sends.emplace_back(now, name);
    return true;
}
