#pragma once
// The planet menu's glue: the loader that rebuilds the main menu behind the iris, and the
// callbacks the planet screen hands to its buttons and to the globe.
struct FlimbMasterEntry;
class Primitive;
class TransitionGuiLoader;

// The worker only builds the menu backdrop; the done callback deactivates every window,
// opens the backdrop and puts the main menu (and its music, and the campaign's reset) in.
TransitionGuiLoader* LoadMainMenu();

// Back to the main menu; true.
bool PlanetBackToMainMenu();
// Seam: the FlimbMaster map screen's build function; null until the map lands.
Primitive* PlanetOpenFlimbMasterMap(const FlimbMasterEntry* level);
// A globe marker was clicked.
void PlanetMarkerClicked(const FlimbMasterEntry* level);
