#pragma once
// A player of the match: who they are, the groups they command and what the game session
// keeps of them.
#include <array>
#include <cstdint>
#include <string>

class AnimSurface;

struct PlayerRecord {
    std::string name;
    std::string accountName;     // the player's site account (statistics reports)
    std::string accountPassword; // its password digest
    uint8_t id = 255;
    uint8_t ready = 0;
    std::array<uint8_t, 8> control{}; // the groups the player commands
    uint8_t team = 0;
    uint8_t spectator = 0;
    uint8_t admin = 0;
    uint8_t allowAdmin = 0; // agrees to be made the match admin
    // The flimb the player is, in modes that give each player one; kNoOwnFlimb otherwise.
    static constexpr uint32_t kNoOwnFlimb = 0xFFFFFFFFu;
    uint32_t ownFlimbId = kNoOwnFlimb;
    AnimSurface* avatar = nullptr; // cached; one image-cache reference while set

    // What the game session keeps of the player.
    uint8_t group = 0;     // kSpectatorGroup while watching
    uint8_t active = 0;
    uint8_t loaded = 0;    // has loaded the level
    uint8_t finished = 0;
    uint8_t reported = 0;  // the statistics account was confirmed
    uint8_t typing = 0;
    int32_t highlightedFlimb = -1;
    uint32_t checksum = 0;
    uint32_t checksumUpdate = 0;
    uint8_t checksumReceived = 0;
    uint16_t ping = 0;
    std::array<uint8_t, 16> profileId{};
};
