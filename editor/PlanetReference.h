#pragma once
// The planet preview of the FlimbMaster panel's "Show Planet": a full-size (1000 x 1000)
// panel "PLANET_REFERENCE" over the editor's view "MOUSEPORT" with the campaign globe turned
// to a place and a marker on it. The editor's heads-up display "LEVEL_EDITOR_HUD" hides
// while it is up; showing it again takes it down and brings the display back.
#include "world/GameHooks.h"

class MapEditor;
class PrimContainer;

inline constexpr const char* kPlanetReferenceName = "PLANET_REFERENCE";

// Shows the preview, or takes it down when it is up; false without the editor's view.
bool ToggleEditorPlanetReference(const PlanetPlace& place);
// Takes the preview down and shows the HUD again (the editor closing); false when none is up.
bool TakeDownEditorPlanetReference(MapEditor& editor);
// The preview over the editor's view; null when it is not shown.
PrimContainer* FindEditorPlanetReference();
// Installs the toggle as the simulation's planet-preview hook.
void InstallEditorPlanetReference();
