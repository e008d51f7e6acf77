#include "traps/EditorModel.h"

#include <utility>

namespace {

TrapEditorModelHooks& Hooks()
{
    static TrapEditorModelHooks hooks;
    return hooks;
}

} // namespace

void SetTrapEditorModelHooks(TrapEditorModelHooks hooks)
{
    Hooks() = std::move(hooks);
}

Trap* EditorModelTrap(uint32_t id)
{
    return Hooks().findTrap ? Hooks().findTrap(id) : nullptr;
}

std::vector<Trap*> EditorModelTraps()
{
    return Hooks().traps ? Hooks().traps() : std::vector<Trap*>{};
}

Trap* EditorTrapOfObject(MapObject* object)
{
    return object && Hooks().trapOfObject ? Hooks().trapOfObject(object) : nullptr;
}

MapPrimitive* EditorModelPrimitive(int64_t objectId)
{
    return Hooks().findPrimitive ? Hooks().findPrimitive(objectId) : nullptr;
}

bool EditorPickingActive()
{
    return Hooks().pickingActive && Hooks().pickingActive();
}
