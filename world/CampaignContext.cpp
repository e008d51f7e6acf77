/*
 * Holds two process-wide values in atomics. Each is read or written whole, but the two are not
 * changed as one step, so a reader may meet one before the other.
 */
#include "world/CampaignContext.h"

#include <atomic>

namespace {
std::atomic<const FlimbMasterEntry*> currentFlimbMaster{nullptr};
std::atomic<int32_t> currentLevelPoints{0};
} // namespace

void ClearCampaignContext()
{
    currentFlimbMaster = nullptr;
    currentLevelPoints = 0;
}

void SetCurrentFlimbMaster(const FlimbMasterEntry* boss) { currentFlimbMaster = boss; }
const FlimbMasterEntry* CurrentFlimbMaster() { return currentFlimbMaster; }
void SetCurrentLevelPoints(int32_t points) { currentLevelPoints = points; }
int32_t CurrentLevelPoints() { return currentLevelPoints; }
