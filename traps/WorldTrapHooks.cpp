// The world's hooks into the traps, installed when the library loads.
#include "traps/ModifyLandPrimStore.h"
#include "traps/Trap.h"
#include "world/TrapSpecs.h"
#include "world/WorldTrap.h"

namespace {

// The world makes traps (a frozen flimb) through the factory.
std::unique_ptr<WorldTrap> MakeTrapForWorld(int32_t kind)
{
    return Trap::Create(kind);
}

// Unloading the traps also empties the store of modify-land primitives.
void ClearModifiedPrimitives()
{
    ModifyLandPrimStore::Clear();
}

[[maybe_unused]] const bool g_worldTrapHooksInstalled =
    (SetWorldTrapMaker(&MakeTrapForWorld), SetTrapsUnloadedHook(&ClearModifiedPrimitives), true);

} // namespace
