/*
 * Helps tests play a match and judge it by its players, its message log and the state hashes in
 * its text logs. MatchScope puts the level files and fresh session state in place, and its
 * destructor clears them. In between, LoopUntil drives frames until a condition holds, and
 * FlimbOrders::Give sends orders through the client as updates fall due. ParseStateHashes turns
 * log text into a map by update, and CompareStateHashes matches two such maps on the updates they
 * share.
 */
#include "tests/support/MatchRun.h"

#include "app/FileManager.h"
#include "app/MemoryFileManager.h"
#include "game/GameController.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/SessionGame.h"
#include "world/Flimb.h"
#include "world/WorldState.h"

#include <array>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

StateHashes ParseStateHashes(const std::string& text)
{
    StateHashes hashes;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find("STATE HASH ");
        if (at == std::string::npos)
            continue;
        // Skips the 11 characters of the marker, its trailing space included: "STATE HASH 75 ab12"
        // gives hashes[75] = "ab12". A repeated update keeps its last hash.
        std::istringstream fields(line.substr(at + 11));
        uint32_t update = 0;
        std::string hash;
        if (fields >> update >> hash)
            hashes[update] = hash;
    }
    return hashes;
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool LoopUntil(const std::function<bool()>& done, const std::function<void()>& frame, int limitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        // Checked only between frames, so a frame that blocks can overrun the limit.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        frame();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

bool MessageLogHas(const std::string& text)
{
    for (const auto& entry : Controller().messages.Entries())
        if (entry.text == text)
            return true;
    return false;
}

bool AllPlayersLoaded(size_t count)
{
    const auto& players = Controller().players;
    if (players.size() != count)
        return false;
    std::array<int, 8> taken{};
    // The test against 8 comes before the group indexes `taken`; the post-increment yields 0 for a
    // group's first player and fails its second.
    for (const auto& player : players)
        if (!player->loaded || player->spectator || player->group >= 8 || taken[player->group]++)
            return false;
    return true;
}

std::vector<int16_t> LiveFlimbIds(int group)
{
    std::vector<int16_t> ids;
    for (const Flimb& flimb : World())
        if (flimb.IsAlive() && (group < 0 || flimb.group == group))
            ids.push_back(flimb.id);
    return ids;
}

void FlimbOrders::Give(GameClient* client)
{
    const PlayerRecord* local = Controller().localPlayer;
    const bool playing = Controller().runState == kRunRunning && !CommandState().waiting;
    if (!client || !playing || !local || local->group >= 8 || ClientUpdateCounter() < next_)
        return;
    const std::vector<int16_t> ids = LiveFlimbIds(local->group);
    if (!ids.empty()) {
        static constexpr uint8_t kOrders[] = {kClob, kWalk, kMold, kWalk, kDrill};
        // With three live flimbs and given_ at 4, this sends kDrill to ids[1].
        client->SendUpdateFlimbType(ids[size_t(given_) % ids.size()], kOrders[given_ % 5], 'X', 0);
        ++given_;
    }
    // Advances even when no flimb was alive, and from the due update, not the current one: with
    // 100 due, every 50 and the counter at 230, three calls run at once, then 250 is awaited.
    next_ += every_;
}

MatchScope::MatchScope(const std::string& level)
{
    MemoryFileManager* memory = nullptr;
    files = InstallLevelFiles(&memory);
    AddShippedLevel(*memory, level);
    SetSessionGame(nullptr);
    ResetCommandState();
}

MatchScope::~MatchScope()
{
    // The session's loaded level would tell the next test's sessions a match had started.
    SessionGame().ResetLevel();
    ResetCommandState();
    ReleaseLevelFiles();
}

HashComparison CompareStateHashes(const StateHashes& a, const StateHashes& b)
{
    HashComparison result;
    for (const auto& [update, hash] : a) {
        const auto found = b.find(update);
        if (found == b.end())
            continue;
        ++result.common;
        // The map is walked in ascending order, so the first mismatch kept is the lowest update.
        if (found->second != hash && result.firstDifference == 0)
            result.firstDifference = update;
    }
    return result;
}
