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
// The FlimbMaster map's build function (a loader thread runs it): the boss's map, or null
// without a boss. frontend/campaign/FlimbMasterMap.h opens and closes it.
Primitive* PlanetOpenFlimbMasterMap(const FlimbMasterEntry* level);
// A globe marker was clicked.
void PlanetMarkerClicked(const FlimbMasterEntry* level);
