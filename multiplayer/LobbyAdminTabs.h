#pragma once
// The lobby's admin tabs: "Morphs" (the groups' morph budgets), "Level Modification" (the
// few traps a match may change before it starts) and "Preferences" (all groups active, the
// level's saved configurations, the game mode's options). Budgets travel as requests; the
// configurations are the level-configuration loader's.
#include "gui/TextButtons.h"
#include "gui/PrimContainer.h"

#include <cstdint>
#include <string>

class FlimbGroupSelector;
class FlimbMorphConfig;

// A trap's icon button; its tag is the trap id. The press lights its glow.
class TrapIconButton : public IconButton {
public:
    static constexpr const char* kGlowImage = "Graphics\\Menu\\IconButton\\button-glow.png";
    TrapIconButton();
    ~TrapIconButton() override;
    // The glow (twice the button's size, centred) under the button while `glow` is set.
    void Draw() override;
    void Click() override;

    uint8_t glow = 0;

private:
    AnimSurface* glowImage_ = nullptr;
};

// The id of the trap whose panel the Level Modification tab shows (0: none).
extern int32_t selectedTrapId;

PrimContainer* BuildMorphsTab();
PrimContainer* BuildLevelModificationTab();
PrimContainer* BuildPreferencesTab();

// The morph rows show the group's budgets.
void RefreshMorphRows(PrimContainer* tab, int group);
// A changed row: its count for every group (with `groupsync`, admin only) or the selected one.
void SendMorphCount(FlimbMorphConfig* row);
void SetGroupSync(bool on);
// The pressed button's trap: its lobby panel in "TRAP_PROPERTIES" and the view on it. A
// button whose trap is gone is ignored.
void SelectTrapToModify(TrapIconButton* button);
void SetAllGroupsActive(bool on);
// The "config" list's entry: loaded, the lobby rebuilt on Preferences, the others told.
void LoadSavedConfig(const std::string& title);
// "Save New Config": the title dialog; its acceptance asks before overwriting.
void AskConfigTitle(Primitive* control);
void ConfirmSaveConfig(const std::string& title);
void SaveConfigNamed(const std::string& title);
