#pragma once
// The campaign's context of the level in play, which the modes read at the match's end and
// the front end sets and resets.
#include <cstdint>

struct FlimbMasterEntry;

// Forgets the current FlimbMaster and the current level points.
void ClearCampaignContext();
// The FlimbMaster whose map the player trains on (a record of the global list, not owned;
// null for none) and the points of the level chosen on it. Any thread may read or set them.
void SetCurrentFlimbMaster(const FlimbMasterEntry* boss);
const FlimbMasterEntry* CurrentFlimbMaster();
void SetCurrentLevelPoints(int32_t points);
int32_t CurrentLevelPoints();
