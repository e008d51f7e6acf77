/*
 * Keeps one process-wide flag, false until it is set.
 */
#include "world/EditorOpen.h"

namespace {
bool g_levelEditorOpen = false;
} // namespace

bool LevelEditorOpen()
{
    return g_levelEditorOpen;
}

void SetLevelEditorOpen(bool open)
{
    g_levelEditorOpen = open;
}
