/*
 * Passes the simulation's questions and notices to the one installed ModePort, or answers for "no
 * game mode" while g_modePort is null. In that case permissions are granted, notices do nothing,
 * and the calls that report something as handled return false. The pointer is read at each call,
 * so SetModePort takes effect from the next one.
 */
#include "world/ModePort.h"

#include "world/Groups.h"
#include "world/WorldState.h"

namespace {
// Borrowed, not owned: clear it through SetModePort(nullptr) before the port is destroyed.
ModePort* g_modePort = nullptr;
} // namespace

void SetModePort(ModePort* port)
{
    g_modePort = port;
}

int CurrentGameModeIndex()
{
    return g_modePort ? g_modePort->ModeIndex() : kNoModeIndex;
}

bool ModeAcceptsCommand(int32_t flimbId)
{
    return !g_modePort || g_modePort->AcceptsCommand(flimbId);
}

bool ModeMaySelect(int32_t flimbId)
{
    return !g_modePort || g_modePort->MaySelect(flimbId);
}

int ModeSelectionFilter()
{
    return g_modePort ? g_modePort->SelectionFilter() : kAllGroups;
}

void ModeFlimbCreated(int32_t flimbId)
{
    if (g_modePort)
        g_modePort->FlimbCreated(flimbId);
}

void ModeFlimbDied(int32_t flimbId)
{
    if (g_modePort)
        g_modePort->FlimbDied(flimbId);
}

void ModeFlimbTypeChange(int32_t flimbId, int newType, int oldType)
{
    if (g_modePort)
        g_modePort->FlimbTypeChange(flimbId, newType, oldType);
}

bool ModeFlimbSaved(int32_t flimbId, int32_t exitTrapId)
{
    return g_modePort && g_modePort->FlimbSaved(flimbId, exitTrapId);
}

void ModeSetResult(int32_t code, int32_t group)
{
    if (g_modePort)
        g_modePort->SetResult(code, group);
}

void ModeOnPickup(int32_t trapId, int32_t flimbId)
{
    if (g_modePort)
        g_modePort->OnPickup(trapId, flimbId);
}

void ModeOnObjectLost(int32_t trapId)
{
    if (g_modePort)
        g_modePort->OnObjectLost(trapId);
}

void ModeOnBlast(int32_t sourceFlimbId, float x, float y, int kind)
{
    if (g_modePort)
        g_modePort->OnBlast(sourceFlimbId, x, y, kind);
}

bool ModeQdotCollected(int32_t flimbId)
{
    return g_modePort && g_modePort->QdotCollected(flimbId);
}

bool ModeOnKey(int code, int state, const IInputDevice* device)
{
    return g_modePort && g_modePort->OnKey(code, state, device);
}

uint64_t ModeStateHash()
{
    return g_modePort ? g_modePort->StateHash() : 0;
}

uint32_t ModeNextFlimbId(int localFlag, int group, int originTrapId, int count)
{
    // Without a port each call uses up an id: a counter at 7 returns 7 and moves to 8. Call it
    // once per new flimb, not to peek at the next id.
    return g_modePort ? g_modePort->NextFlimbId(localFlag, group, originTrapId, count)
                      : uint32_t(World().nextIdLow++);
}
