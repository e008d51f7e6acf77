#pragma once
// How a placed trap builds and reads back its property panel: the panels' folder installs
// them when its library loads. Without them a trap has no panel.
#include <functional>
#include <memory>

class LayoutPanel;
class Trap;

struct TrapPanelHooks {
    std::function<std::unique_ptr<LayoutPanel>(Trap& trap)> build;
    std::function<bool(Trap& trap, LayoutPanel* panel)> apply;
};

void SetTrapPanelHooks(TrapPanelHooks hooks);
// The trap's panel; null without the hooks.
std::unique_ptr<LayoutPanel> BuildPlacedTrapPanel(Trap& trap);
// Reads the panel back into the trap; false without the hooks.
bool ApplyPlacedTrapPanel(Trap& trap, LayoutPanel* panel);
