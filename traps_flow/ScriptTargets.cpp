/*
 * Small helpers without state of their own for traps that name their targets by id. Unusable input
 * gives a plain fallback such as null, 0 or group 255, so callers test the result and handle no
 * errors.
 */
#include "traps_flow/ScriptTargets.h"

#include "app/StringUtil.h"
#include "world/SimulationState.h"
#include "world/EditorOpen.h"
#include "media/AnimSurface.h"
#include "world/StateHash.h"
#include "world/TrapRegistry.h"

#include <cstdint>

Trap* FindScriptTarget(uint32_t id)
{
    if (id > static_cast<uint32_t>(INT32_MAX))
        return nullptr;
    return FindTrapById(static_cast<int32_t>(id));
}

uint32_t RemapTrapId(uint32_t id, const std::vector<TrapIdPair>& pairs)
{
    // The loop does not stop at a match: pairs 5 to 9 and then 9 to 12 turn 5 into 12.
    for (const TrapIdPair& pair : pairs)
        if (id == pair.oldId)
            id = pair.newId;
    return id;
}

uint32_t ParseTrapId(const std::string& text)
{
    return ParseLeadingUInt(text);
}

int32_t SpriteFrameCount(const Trap& trap)
{
    return trap.sprite ? trap.sprite->frameCount : 0;
}

int32_t WrapFrame(int64_t frame, int32_t count)
{
    if (count <= 0)
        return 0;
    const int64_t wrapped = frame % count;
    // The remainder keeps the sign of the frame: -1 with 4 frames gives -1, moved up to 3.
    return static_cast<int32_t>(wrapped < 0 ? wrapped + count : wrapped);
}

void DrawIconInEditor(Trap& trap)
{
    if (!LevelEditorOpen())
        return;
    // The icon shows at its own size; the trap's scale is put back at once.
    const float scaleX = trap.scale_x, scaleY = trap.scale_y;
    trap.scale_x = 1.0f;
    trap.scale_y = 1.0f;
    // The qualified call bypasses an overriding Draw, which can therefore call this helper without
    // recursing.
    trap.Trap::Draw();
    trap.scale_x = scaleX;
    trap.scale_y = scaleY;
}

int32_t LocalPlayerGroup()
{
    const PlayerRecord* local = Simulation().localPlayer;
    return local ? local->team : 255;
}

void HashText(StateHasher& hasher, const std::string& text)
{
    // With the length first, "ab" then "c" hashes differently from "a" then "bc".
    hasher.Add(static_cast<uint32_t>(text.size()));
    hasher.AddBytes(text.data(), text.size());
}
