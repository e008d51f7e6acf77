#pragma once
// The main menu's entry to the campaign planet (frontend/PendingScreens.cpp).

// Starts the planet behind the iris ("Visiting Flimbs Planet") from the main menu.
void VisitPlanet();
