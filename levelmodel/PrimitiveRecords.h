#pragma once
// Between the level model's placed primitives and the modify-land traps' records.
#include "levelmodel/MapPrimitive.h"
#include "traps/ModifyLandPrimStore.h"

#include <memory>

// A moved primitive made of a copy of the placed one (its image too).
ModifiedPrimitivePtr MakeModifiedPrimitive(const MapPrimitive& placed);
// A placed primitive with the record's values (no image).
std::unique_ptr<MapPrimitive> PlacedPrimitiveOf(const PrimitiveRecord& record);
