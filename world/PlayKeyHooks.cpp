/*
 * Keeps one table of key handlers, replaced as a whole by each install, and passes key events on
 * to it; a key out of range or without a handler is ignored.
 */
#include "world/PlayKeyHooks.h"

namespace {

PlayKeyHooks g_playKeyHooks;

} // namespace

void SetPlayKeyHooks(const PlayKeyHooks& hooks)
{
    g_playKeyHooks = hooks;
}

const PlayKeyHooks& InstalledPlayKeyHooks()
{
    return g_playKeyHooks;
}

void RunPlayKey(PlayKey key, bool down)
{
    const int index = static_cast<int>(key);
    if (index < 0 || index >= static_cast<int>(PlayKey::kCount))
        return;
    if (const PlayKeyHandler handler = g_playKeyHooks.keys[index])
        handler(down);
}

bool RunLandscapeKey(int key, int state, const IInputDevice* device)
{
    return g_playKeyHooks.landscapeKey && g_playKeyHooks.landscapeKey(key, state, device);
}
