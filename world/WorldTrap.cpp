/*
 * Forwards trap creation to one installed function pointer, shared by all threads; the latest set
 * wins.
 */
#include "world/WorldTrap.h"

namespace {

WorldTrapMaker g_maker = nullptr;

} // namespace

void SetWorldTrapMaker(WorldTrapMaker maker)
{
    g_maker = maker;
}

std::unique_ptr<WorldTrap> MakeWorldTrap(int32_t kind)
{
    return g_maker ? g_maker(kind) : nullptr;
}
