#pragma once
// The trap kinds' editor property panels: one table keyed by trap kind. A kind that adds
// widgets of its own files its panel (FileKindPanel); every other kind, and a trap that is
// not of its kind's class (a stand-in), gets the common panel.
#include "traps/Trap.h"

#include <cstdint>
#include <memory>

class LayoutPanel;

// The common panel: titled and named with the kind's type name, carrying the trap's id and
// kind; the link buttons of the kind's events, then the common widgets the kind's switches
// call for. Makes the trap the one being edited. Kinds add their widgets after these.
std::unique_ptr<LayoutPanel> BuildBaseTrapPanel(Trap& trap);
// Reads back the common widgets the user changed, with their limits. True (the common part
// never refuses); false without a panel.
bool ApplyBaseTrapPanel(Trap& trap, LayoutPanel* panel);

// The trap's panel and its reading back, through its kind's entry.
std::unique_ptr<LayoutPanel> BuildTrapPanel(Trap& trap);
bool ApplyTrapPanel(Trap& trap, LayoutPanel* panel);

struct TrapPanelEntry {
    std::unique_ptr<LayoutPanel> (*build)(Trap& trap) = nullptr;
    bool (*apply)(Trap& trap, LayoutPanel* panel) = nullptr;
};
// Files the kind's entry; a part left null is the common one.
void FileTrapPanel(int32_t kind, TrapPanelEntry entry);

// Files KindPanel<Kind>'s Build and Apply (either may be missing) for Kind::kKind.
template <class Kind>
bool FileKindPanel()
{
    TrapPanelEntry entry;
    if constexpr (requires(Kind& trap) { KindPanel<Kind>::Build(trap); }) {
        entry.build = [](Trap& trap) {
            auto* own = dynamic_cast<Kind*>(&trap);
            return own ? KindPanel<Kind>::Build(*own) : BuildBaseTrapPanel(trap);
        };
    }
    if constexpr (requires(Kind& trap, LayoutPanel* panel) { KindPanel<Kind>::Apply(trap, panel); }) {
        entry.apply = [](Trap& trap, LayoutPanel* panel) {
            auto* own = dynamic_cast<Kind*>(&trap);
            return own ? KindPanel<Kind>::Apply(*own, panel) : ApplyBaseTrapPanel(trap, panel);
        };
    }
    FileTrapPanel(Kind::kKind, entry);
    return true;
}
