#pragma once
// What the simulation asks of the current game mode. The game modes install their port when
// the game's library loads (modes/CurrentGameMode.cpp); it gives the answer of "no game mode"
// while none is current, as each call below does without a port.
#include <cstdint>

class IInputDevice;

// The index of no game mode.
constexpr int kNoModeIndex = 7;

class ModePort {
public:
    virtual ~ModePort() = default;
    virtual int ModeIndex() = 0;
    virtual bool AcceptsCommand(int32_t flimbId) = 0;
    virtual bool MaySelect(int32_t flimbId) = 0;
    virtual int SelectionFilter() = 0;
    virtual void FlimbDied(int32_t flimbId) = 0;
    virtual void FlimbTypeChange(int32_t flimbId, int newType, int oldType) = 0;
    virtual bool FlimbSaved(int32_t flimbId, int32_t exitTrapId) = 0;
    virtual void SetResult(int32_t code, int32_t group) = 0;
    virtual void OnPickup(int32_t trapId, int32_t flimbId) = 0;
    virtual void OnObjectLost(int32_t trapId) = 0;
    virtual void OnBlast(int32_t sourceFlimbId, float x, float y, int kind) = 0;
    virtual bool QdotCollected(int32_t flimbId) = 0;
    virtual bool OnKey(int code, int state, const IInputDevice* device) = 0;
    virtual uint64_t StateHash() = 0;
    virtual uint32_t NextFlimbId(int localFlag, int group, int originTrapId, int count) = 0;
    virtual void FlimbCreated(int32_t flimbId) = 0;
};
// Null: no game mode.
void SetModePort(ModePort* port);

// The current mode's index; 7 (no mode) without one.
int CurrentGameModeIndex();
// Whether the local player may command the flimb (no mode: yes).
bool ModeAcceptsCommand(int32_t flimbId);
// Whether the local player may select the flimb (no mode: yes).
bool ModeMaySelect(int32_t flimbId);
// The group filter of the selection pick (no mode: 255, all groups).
int ModeSelectionFilter();
void ModeFlimbCreated(int32_t flimbId);
void ModeFlimbDied(int32_t flimbId);
void ModeFlimbTypeChange(int32_t flimbId, int newType, int oldType);
// A flimb entered an exit. False without a mode (the caller retires the flimb itself).
bool ModeFlimbSaved(int32_t flimbId, int32_t exitTrapId);
void ModeSetResult(int32_t code, int32_t group);
void ModeOnPickup(int32_t trapId, int32_t flimbId);
void ModeOnObjectLost(int32_t trapId);
// A blast of a source kind (the particle or missile kind; 4 .. 11: a lopper) at a point.
void ModeOnBlast(int32_t sourceFlimbId, float x, float y, int kind = 0);
// Whether the Qdot completed the group's set (no mode: false).
bool ModeQdotCollected(int32_t flimbId);
// Key hook: true when a mode command ran.
bool ModeOnKey(int code, int state, const IInputDevice* device);
// The current mode's part of the world state hash; 0 with no mode.
uint64_t ModeStateHash();
// The id for a new flimb (no mode: the world's flimb-id counter).
uint32_t ModeNextFlimbId(int localFlag, int group, int originTrapId, int count);
