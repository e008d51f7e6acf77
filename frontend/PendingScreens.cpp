// The main menu's planet visit.
#include "frontend/PendingScreens.h"

#include "frontend/campaign/CampaignEntryPoints.h"

void VisitPlanet() { VisitPlanet(OpenLoadedScreen); }
