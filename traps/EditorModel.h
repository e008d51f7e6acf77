#pragma once
// What the trap kinds ask of the level editor's model (its placed traps, the trap of a
// placed object, whether a picking mode is on), filled by the editor's model when
// its library loads. Without the hooks the model is empty: nothing is found, no mode is on.
#include <cstdint>
#include <functional>
#include <vector>

class MapObject;
class Trap;

struct TrapEditorModelHooks {
    std::function<Trap*(uint32_t id)> findTrap;
    std::function<std::vector<Trap*>()> traps;
    std::function<Trap*(MapObject* object)> trapOfObject;
    std::function<bool()> pickingActive;
};

void SetTrapEditorModelHooks(TrapEditorModelHooks hooks);

// The placed trap of that id in the editor's model; null when none.
Trap* EditorModelTrap(uint32_t id);
// The traps of the editor's model in its list order.
std::vector<Trap*> EditorModelTraps();
// The trap of a placed trap object; null for anything else.
Trap* EditorTrapOfObject(MapObject* object);
// Whether the next click in the editor's map goes to a target or point pick.
bool EditorPickingActive();
