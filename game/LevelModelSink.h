#pragma once
// Where a level read for editing goes: the editor's model takes the globals and the placed
// objects as the reader meets them. The model lives above the game; it implements this.
#include "game/LevelObjectReads.h"

#include <cstdint>

class LevelLoader;
struct GroupSetup;
typedef struct _xmlNode xmlNode;

class LevelModelSink {
public:
    virtual ~LevelModelSink() = default;
    // The read begins: the model's objects cleared, its name and path taken.
    virtual void Begin(const LevelLoader& loader) = 0;
    // The globals: the level's fields, size and boundaries (before the landscape is made).
    virtual void TakeGlobals(LevelLoader& loader, xmlNode* globals, xmlNode* defaults) = 0;
    // The view's place from the globals (after the landscape is made).
    virtual void TakeView(const LevelLoader& loader, xmlNode* globals, xmlNode* defaults) = 0;
    // The model's own setup of a group slot (0..7).
    virtual GroupSetup& Group(int32_t slot) = 0;
    virtual void TakeDefaultGroup(int32_t slot) = 0;
    virtual void AddTrap(ReadLevelTrap trap) = 0;
    virtual void AddFlimb(ReadLevelFlimb flimb) = 0;
    virtual void AddPrimitive(const ReadLevelPrimitive& primitive) = 0;
    // The read ended: ids fixed, order renewed, states committed; or it failed.
    virtual void Finish() = 0;
    virtual void Fail() = 0;
};
