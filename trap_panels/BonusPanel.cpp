// The editor property panel of BonusTrap.
#include "traps/BonusTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "gui/ListBox.h"
#include "trap_panels/TrapPanels.h"

#include <algorithm>
#include <string>

// Lets the editor pick the decoration a BonusTrap carries. Build lists the ids of the known
// decorations, and Apply turns the chosen row's text back into the trap's item id and reloads its
// graphics.
template <>
struct KindPanel<BonusTrap> {
    static std::unique_ptr<LayoutPanel> Build(BonusTrap& trap);
    static bool Apply(BonusTrap& trap, LayoutPanel* panel);
};

namespace {

// Indexed by bonusType, so the order matters: type 0 reads the list keyed "decoration".
const char* const kListKeys[3] = {"decoration", "stamp", "level"};

[[maybe_unused]] const bool kBonusTrapPanelFiled = FileKindPanel<BonusTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<BonusTrap>::Build(BonusTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddChoice(TranslateText("Mode"), "bonus_type", {TranslateText("Decoration")}, 0);
    std::vector<BonusItemInfo> decorations;
    BonusItemList::CollectDecorations(decorations);
    std::vector<std::string> ids;
    // Stays -1 when the trap's id is not among the decorations; otherwise it is the row the id is
    // about to take in ids.
    int selected = -1;
    for (const BonusItemInfo& decoration : decorations) {
        if (decoration.id == trap.bonusItemId)
            selected = static_cast<int>(ids.size());
        ids.push_back(decoration.id);
    }
    panel->AddLabel(TranslateText("Decoration"));
    if (ListBox* list = panel->AddList("decoration", ids))
        list->SetSelection(selected, false);
    return panel;
}

bool KindPanel<BonusTrap>::Apply(BonusTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    panel->ReadInt("bonus_type", trap.bonusType);
    // The range test has to come before the indexing, and Accepted before the Find result is
    // dereferenced.
    if (trap.bonusType >= 0 && trap.bonusType <= 2 && panel->Accepted(kListKeys[trap.bonusType])) {
        const std::string chosen = panel->Find(kListKeys[trap.bonusType])->GetText();
        // Empty text keeps the old item and its graphics.
        if (!chosen.empty()) {
            trap.bonusItemId = chosen;
            trap.ReleaseGraphics();
            trap.LoadGraphics();
        }
    }
    panel->ReadChecked("apply_decor", trap.applyDecor);
    return true;
}
