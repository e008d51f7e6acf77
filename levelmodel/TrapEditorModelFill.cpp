// Fills the trap kinds' view of the editor's model from the running level editor.
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapTrap.h"
#include "traps/EditorModel.h"

namespace {

Trap* TrapOfPlaced(MapObject* object)
{
    auto* placed = dynamic_cast<MapTrap*>(object);
    // A null object is fine: the cast gives null and the test stops before GetKind is called.
    return placed && object->GetKind() == kMapTrap ? placed->GetTrap() : nullptr;
}

// The pointers are borrowed from the placed traps and hold only while those stay in the model.
// Placed objects without a trap are left out.
std::vector<Trap*> ModelTraps()
{
    std::vector<Trap*> traps;
    for (const auto& object : Editor().Traps())
        if (Trap* trap = TrapOfPlaced(object.get()))
            traps.push_back(trap);
    return traps;
}

// Installs the hooks during static initialisation; Editor() is first called when a hook is used.
[[maybe_unused]] const bool kTrapEditorModelFilled = [] {
    TrapEditorModelHooks hooks;
    hooks.findTrap = FindEditorTrap;
    hooks.traps = ModelTraps;
    hooks.trapOfObject = TrapOfPlaced;
    hooks.pickingActive = [] { return TargetPickActive() || PointPickActive(); };
    SetTrapEditorModelHooks(std::move(hooks));
    return true;
}();

} // namespace
