/*
 * Calls Trap's own Draw without virtual dispatch, so an override can call this without recursing.
 */
#include "traps/EditorOnlyDraw.h"

#include "world/EditorOpen.h"
#include "traps/Trap.h"

void DrawInEditorOnly(Trap& trap)
{
    if (LevelEditorOpen())
        trap.Trap::Draw();
}
