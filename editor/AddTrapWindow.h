#pragma once
// The "Add Contraption" palette: five tabs of trap icons (seven to a row), a click adds a
// trap of that kind at the centre of the view; the single-flimb entry adds a flimb. Kinds
// without an icon are left out. Escape, "Close" or an added trap close it.
#include "gui/PrimContainer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Button;
class FlimbsTabControl;
class MapEditor;
class MapObject;

// The single-flimb entry of the palette.
constexpr int32_t kAddFlimbEntry = 9999;

struct AddTrapTab {
    const char* name;
    std::vector<int32_t> kinds;
};
// The tabs in order with their kinds in button order.
const std::array<AddTrapTab, 5>& AddTrapTabs();
// "Graphics\Traps\Icons\icon_trap_<type name>.png", or the flimb's still for 9999.
std::string AddTrapIconPath(int32_t kind);

class AddTrapWindow : public PrimContainer {
public:
    static constexpr const char* kName = "Add Contraption";
    static constexpr int kButtonsPerRow = 7;
    static constexpr int kMaxIconSide = 64;
    static constexpr uint32_t kIconFrameMs = 38;

    // Whether an icon file exists; none: the game's file manager answers.
    using IconCheck = std::function<bool(const std::string& path)>;

    explicit AddTrapWindow(IconCheck iconExists = nullptr);
    // Escape closes the window.
    int OnKey(int value, int code, bool shift, IInputDevice& device) override;
    // The children's box plus 20 units of height.
    bool GetSize(float* width, float* height) override;

    FlimbsTabControl* Tabs() const { return tabs_; }

private:
    FlimbsTabControl* tabs_ = nullptr;
};

// A trap button's click: the trap of the button's kind at the view's centre, selected and
// recorded for undo; a kind the factory cannot make shows "Trap is not functional yet".
// The window closes either way.
void AddTrapOfKind(Button* button);
// Adds the trap of that kind to the editor as the palette does; null when none is made.
MapObject* AddTrapToEditor(MapEditor& editor, int32_t kind);
// One flimb of the group chosen in the group settings at the view's centre, selected and
// recorded for undo; then the tool bar's windows close, except for the palette's own
// single-flimb button, which leaves the palette open.
MapObject* AddFlimb(MapEditor& editor, bool closeToolWindows = true);
// The view's centre in level pixels (the camera's look-at point), rounded and kept inside
// the level.
void EditorViewCentre(const MapEditor& editor, int& x, int& y);
// A coordinate kept inside a level side of that size, clear of its edges.
int InsideLevel(int value, int32_t size);
