#pragma once
// Leaving a match: asked first when there is someone to leave behind or a server to leave.

class Button;

// What the prompt asks: 0 nothing (leave at once), 1 the host drops its clients, 2 the
// client disconnects.
int QuitPromptKind();
// Leaves at once, or asks ("Yes" leaves, "No" stays) as QuitPromptKind says.
void ShowQuitPrompt(Button* pressed);
