#pragma once
// The start menu's own commands: the example levels put into the player's Level folder, the
// stencil check, and the chooser's "Delete" and "Load".
#include <string>

class LevelChooser;

// The example levels the start menu offers to open.
constexpr const char* kExampleLevels[] = {"s_dm_example0.flevel", "s_dm_example-mo-JYJ0G.flevel",
                                          "s_dm_example-ba-IY3T4.flevel", "s_dm_example-tr-48S2M.flevel"};

// Extracts each example level from the packed resources into the user's Level folder when
// the player has no file of that name; the number extracted.
int ExtractExampleLevels();
// The editor draws through an 8-bit stencil: true when the device has a D24S8 depth-stencil
// (and when there is no device, as in headless runs).
bool EditorStencilSupported();
// Asks "Yikes" about deleting the chooser's selected level; yes deletes the player's file
// and refills the chooser. Nothing without a selection.
void AskToDeleteChosenLevel(LevelChooser& chooser);
// Deletes "Level\<file>" from the player's folder; false (with the "Error" box) when it is
// not the player's or cannot be removed.
bool DeleteUserLevel(const std::string& file);
// Opens the level of that file name in the editor; on failure the start menu comes back with
// "Error loading level".
bool LoadLevelForEditing(const std::string& file);
