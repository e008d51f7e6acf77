#pragma once
// What the player's single-player totals and viewed films open on the campaign planet.
struct FlimbMasterEntry;

// The points total reaches the level's minimum points and the medallion total its
// minimum fragments.
bool FlimbMasterOpenByTotals(const FlimbMasterEntry& level);
// The same, or the console variable "god" at 1.
bool FlimbMasterOpenForPlayer(const FlimbMasterEntry& level);
// The profile's viewed flags, keyed by the boss name.
bool FlimbMasterIntroSeen(const FlimbMasterEntry& level);
bool FlimbMasterOutroSeen(const FlimbMasterEntry& level);
// Ten medallions make 100 %: trunc(total / 10.0 x 100), clamped to 0..100.
int MedallionPercentOf(int medallionTotal);
