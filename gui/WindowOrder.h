#pragma once
// Reordering the open windows.
class Primitive;

// Moves an open window to the front of the list (drawn last, offered input first).
void MoveWindowToFront(Primitive* window);
