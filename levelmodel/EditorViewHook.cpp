/*
 * Routes the view conversion through one global function pointer, so forward declarations of both
 * classes are enough here.
 */
#include "levelmodel/EditorViewHook.h"

namespace {

EditorViewBaseAnswer g_viewBaseAnswer = nullptr;

} // namespace

void SetEditorViewBaseAnswer(EditorViewBaseAnswer answer)
{
    g_viewBaseAnswer = answer;
}

LandscapeViewport* EditorViewBase(EditorViewPort* view)
{
    return view && g_viewBaseAnswer ? g_viewBaseAnswer(view) : nullptr;
}
