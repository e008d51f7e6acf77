#pragma once
// Entry points of front-end screens that later parts of the front end build: the planet
// visit of the campaign. Until those screens exist these stand in for them
// (frontend/PendingScreens.cpp) and the player stays in the menus.

// Starts the planet behind the iris ("Visiting Flimbs Planet"). Until the planet exists
// the iris closes and opens again on the menus.
void VisitPlanet();
