/*
 * Forwards questions about the editor's model to installed functions, testing each hook before
 * calling it, since calling an empty std::function throws.
 */
#include "traps/EditorModel.h"

#include <utility>

namespace {

TrapEditorModelHooks& ModelHooks()
{
    // Built on first use, so hooks can be installed even during static initialisation.
    static TrapEditorModelHooks hooks;
    return hooks;
}

} // namespace

void SetTrapEditorModelHooks(TrapEditorModelHooks hooks)
{
    ModelHooks() = std::move(hooks);
}

Trap* EditorModelTrap(uint32_t id)
{
    return ModelHooks().findTrap ? ModelHooks().findTrap(id) : nullptr;
}

std::vector<Trap*> EditorModelTraps()
{
    return ModelHooks().traps ? ModelHooks().traps() : std::vector<Trap*>{};
}

Trap* EditorTrapOfObject(MapObject* object)
{
    return object && ModelHooks().trapOfObject ? ModelHooks().trapOfObject(object) : nullptr;
}

bool EditorPickingActive()
{
    return ModelHooks().pickingActive && ModelHooks().pickingActive();
}
