#pragma once
// The campaign road's entry points: the progress gate that chooses a FlimbMaster, the
// training, the planet visit behind the iris and its done callbacks, and the stand-ins of
// the user-made FlimbMasters' deletion and the statistics recap.
#include <string>

struct FlimbMasterEntry;
class FlimbMasterWindow;
class PlanetInterface;
class PrimContainer;
class Primitive;
class StandardGuiLoader;

// The gate: "required" points (-1 or 0: none) against the player's points total, unless
// "god" is on. Locked: the president says how many puzzles are missing and an open
// FlimbMaster window closes (null). Open: the record's FlimbMaster window, kept when it was
// open already (and then on to the training when both its thresholds are met).
FlimbMasterWindow* SelectFlimbMaster(int required, const FlimbMasterEntry* level);
// The president's text for a locked FlimbMaster.
std::string GateMessage(int required, int pointsTotal);
// The training view of the open planet screen.
void ContinueToTraining();
// Puts the screen on the FlimbMaster and opens its training (the camera at once when jump).
void FocusFlimbMaster(const FlimbMasterEntry* level, PlanetInterface* screen, const std::string& levelName, bool jump);

// The planet built behind the iris ("Visiting Flimbs Planet"); the done callback gets
// (null, the loader) and opens the built screen.
using PlanetLoadedCallback = void (*)(Primitive* parent, StandardGuiLoader* loader);
void VisitPlanet(PlanetLoadedCallback done);
// From the main menu.
void OpenLoadedScreen(Primitive* parent, StandardGuiLoader* loader);
// After a campaign level: back on the FlimbMaster last played.
void ShowPlanetInterface(Primitive* parent, StandardGuiLoader* loader);
// After a beaten FlimbMaster's outro: its medallion flies to the player's window.
void ShowPlanetAfterMedallion(Primitive* parent, StandardGuiLoader* loader);

// The deletion dialog of a user-made FlimbMaster (frontend/campaign/UserFlimbMasters.h).
void ConfirmDeleteUserFlimbMaster(const FlimbMasterEntry* level);
// A new statistics recap window (frontend/campaign/RecapStats.h).
Primitive* CreateRecapStats();
// A new recap window centred on the screen over `owner` (the planet's Stats button).
Primitive* ShowRecapStatsOver(PrimContainer& owner);
