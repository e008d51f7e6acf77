// The commands the HUD shows: chat lines in the message list and highlighted flimbs in the
// history strip.
#include "app/Log.h"
#include "app/StringUtil.h"
#include "game/GameController.h"
#include "modes/ModeServices.h"
#include "session/ClientCommandState.h"
#include "session/CommandRooms.h"
#include "session/SessionGame.h"
#include "world/Flimb.h"
#include "world/FlimbQueries.h"
#include "world/GameHooks.h"

using namespace netfield;

namespace {

void Chat(const uint8_t* r)
{
    const uint8_t speaker = r[kChatSpeaker];
    const uint8_t typing = r[kChatTyping];
    PlayerRecord* player = FindEffectPlayer(speaker);
    // A non-zero byte makes the record a typing notice: 1 sets the player's mark, other values
    // clear it, and no text is read or shown.
    if (typing) {
        if (player)
            player->typing = typing == 1 ? 1 : 0;
        return;
    }
    // A group-only line is dropped only when both the speaker and the local player are known and
    // their groups differ, so one from a speaker without a record is still shown.
    const PlayerRecord* local = Controller().localPlayer;
    if (r[kChatGroupOnly] && player && local && player->group != local->group)
        return;
    const std::string text = GetText(r, kChatText, kChatTextField);
    WriteLog("%s\n", text.c_str());
    // Speakers 254 and 255 are not players; the signed cast passes them on as -2 and -1.
    AddMessage(text, speaker >= 254 ? static_cast<int8_t>(speaker) : speaker);
    if (player)
        player->typing = 0;
}

void Highlight(const uint8_t* r)
{
    const int16_t id = static_cast<int16_t>(GetU16(r, kHighlightFlimb));
    const uint32_t word = GetU32(r, kHighlightWord);
    const int playerId = static_cast<int>(word >> 16);
    const bool on = (word & 0xFF) != 0;
    Flimb* flimb = FindFlimbById(id);
    if (!flimb)
        return;
    PlayerRecord* player = FindEffectPlayer(playerId);
    // The bound is tested before the cast to a byte, which could fold a larger number onto another
    // player.
    if (!player && CommandState().sessionKind != kSessionLive && playerId < kMaxPlayers) {
        // A recording holds no NEWPLAYER: a player of a playback is known by what it does.
        player = &FindOrAddPlayer(static_cast<uint8_t>(playerId));
        player->name = StringPrintf("Player%d", playerId);
        SetPlayerGroup(*player, flimb->group);
    }
    if (!player) {
        WriteLog("MISSING PLAYER FOR HIGHLIGHT %d\n", playerId);
        return;
    }
    // Only the drawing depends on group, id or mode: a highlight that is not drawn is still noted
    // in the player's record and handed to the history strip.
    if (flimb->group == player->group || id >= 10000 || CurrentGameModeIndex() == kLoopMode)
        SessionGame().HighlightFlimb(*flimb, playerId, on);
    player->highlightedFlimb = on ? id : -1;
    HudAddToHistoryStrip(flimb);
}

} // namespace

void AddHudCommands(CommandTable& table)
{
    table.Add(kCmdChat, [](const uint8_t* r) { Chat(r); return 0; });
    table.Add(kCmdHighlight, [](const uint8_t* r) { Highlight(r); return 0; });
}
