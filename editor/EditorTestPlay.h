#pragma once
// Test play of the level being edited: the test copy "Level\editor-test-level.flevel" is
// written and played through a local game host while the game controller's editor-test
// flag is set; leaving the level brings the editor back with the copy as it was tested.
#include <string>

class Button;

// The tool bar's F8: asks for a level title and for saving first as needed.
void StartTestPlay();
// Writes the test copy and hosts it; the pressed button's question box, if any, closes.
void RunTestPlay(Button* button = nullptr);
// Ends a test play: the session closes and the editor opens the tested copy again, with the
// settings the copy does not carry (file name, type, permission, read-only state, tested
// level, unsaved-changes flag) as they were. A non-empty error is logged. False when no test
// play runs.
bool EndTestPlay(const std::string& error);
// Whether a level started from the editor runs.
bool EditorTestPlayRunning();
