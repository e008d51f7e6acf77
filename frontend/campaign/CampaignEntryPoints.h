#pragma once
// The campaign road's entry points that the planet's windows call: choosing a FlimbMaster,
// the training, the planet visit, deleting a user-made FlimbMaster and the statistics
// recap. Until the pilgrimage screens land each one logs its call and does nothing more.
struct FlimbMasterEntry;
class Primitive;

// Seam: the progress gate and FlimbMaster selection wait for the pilgrimage issue.
void SelectFlimbMaster(int index, const FlimbMasterEntry* level);
// Seam: the training view waits for the pilgrimage issue.
void ContinueToTraining();
// The planet visit itself is frontend/PendingScreens.h's VisitPlanet.
// Seam: the return to the planet screen waits for the pilgrimage issue.
void ShowPlanetInterface();
// The deletion dialog of a user-made FlimbMaster (frontend/campaign/UserFlimbMasters.h).
void ConfirmDeleteUserFlimbMaster(const FlimbMasterEntry* level);
// A new statistics recap window (frontend/campaign/RecapStats.h).
Primitive* CreateRecapStats();
