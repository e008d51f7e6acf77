#pragma once
// What the scripting traps' property panels share in the running editor: the trap a kind's
// panel was built for (looked up in the editor's model, so a removed or cleared trap is
// never reached), the open panel of a trap, the selected row of a panel list, refreshing a
// number box, and recording a change as one undo step.
#include <cstdint>
#include <string>

class LayoutPanel;
class MapObject;
class Trap;

// The trap whose panel of one kind was built last; null once it left the editor's model.
class PanelTrapRef {
public:
    void Set(Trap* trap);
    Trap* Get() const;
    void Clear() { trap_ = nullptr; }

private:
    Trap* trap_ = nullptr;
    uint32_t id_ = 0;
    uint32_t clearCount_ = 0; // the model's clear count when set
};

// The trap of a placed trap object; null for anything else.
Trap* TrapOfObject(MapObject* object);
class MapPrimitive;
// The placed primitive of that object id in the editor's model; null when none.
MapPrimitive* FindEditorPrimitive(int64_t objectId);
// The placed object of the trap in the editor's model; null when it is not there.
MapObject* ObjectOfTrap(const Trap& trap);
// The trap before this one in a chain of one kind: the first of the editor's traps of that
// kind linking to this trap's placed object. Null when none does, or when this trap's event-0
// chain comes back to it (a loop has no start).
const Trap* ChainPredecessor(const Trap& trap, bool (*isSameKind)(const Trap&));
// The editor's open property panel when it edits the trap; null otherwise.
LayoutPanel* OpenPanelOfTrap(const Trap& trap);
// The selected row of the list under the key in the trap's open panel; -1 when none.
int SelectedPanelRow(const Trap& trap, const char* key);
// Shows the value in the panel's number box through the format; nothing without the box.
void ShowPanelNumber(LayoutPanel* panel, const char* key, const char* format, double value);
class Primitive;
// The control's tooltip, translated; nothing without the control.
void AddPanelTip(LayoutPanel& panel, Primitive* control, const char* tip);
// Records the placed objects as modified and closes the step (one undo step).
void RecordEdit(MapObject* object);
void RecordEdits(MapObject* first, MapObject* second);
