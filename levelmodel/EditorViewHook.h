#pragma once
// The level editor's view as the model sees it: the landscape viewport it is. The view's own
// class lives with the views, above the model; they install the answer when the library
// loads. Without it the model sees no view.
class EditorViewPort;
class LandscapeViewport;

using EditorViewBaseAnswer = LandscapeViewport* (*)(EditorViewPort* view);

void SetEditorViewBaseAnswer(EditorViewBaseAnswer answer);
// The view as a landscape viewport; null for a null view or without the answer.
LandscapeViewport* EditorViewBase(EditorViewPort* view);
