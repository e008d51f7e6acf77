#pragma once
// What a level is built into: the world, a preview or a model. The caller picks it when it
// opens the level; the section steps hand it what they make and ask it the few rules that
// differ, never the load mode.
#include "game/LevelObjectReads.h"

#include <cstdint>
#include <memory>

class Landscape;
class LevelLoader;
class LevelModelSink;

class LevelBuilder {
public:
    virtual ~LevelBuilder() = default;
    // The load mode the trap kinds are told (Trap::ResetToStart).
    virtual int32_t TrapLoadMode() const = 0;
    // The level is read to be played: a Multiverse match's universes, the zoom flimb, a
    // frozen flimb held for its group, the primitive files checked.
    virtual bool Plays() const { return false; }
    // Only a picture is drawn: neither the hash nor the size is held against the level,
    // no game mode is made, and the read runs in a private world.
    virtual bool DrawsOnly() const { return false; }
    virtual LevelModelSink* Model() { return nullptr; }

    // The surface the globals ask for: the game's landscape, or the preview's picture.
    virtual void MakeSurface(LevelLoader& loader) = 0;
    // The landscape primitives are stamped into (null: none).
    virtual Landscape* Land(LevelLoader& loader) = 0;
    virtual void TakeTrap(LevelLoader& loader, ReadLevelTrap placed) = 0;
    // A flimb read and placed; the builder may take the record (leaving it null).
    virtual void TakeFlimb(LevelLoader& loader, uint32_t id, std::unique_ptr<Flimb>& record) = 0;
    virtual void TakePrimitive(LevelLoader& loader, const ReadLevelPrimitive& primitive, int32_t universe) = 0;
    // The whole build over the opened level (LoadLevel's work for this builder).
    virtual void Build(LevelLoader& loader, uint32_t started) = 0;
};

std::unique_ptr<LevelBuilder> MakeWorldBuilder();
std::unique_ptr<LevelBuilder> MakePreviewBuilder();
std::unique_ptr<LevelBuilder> MakeModelBuilder(LevelModelSink* model);
