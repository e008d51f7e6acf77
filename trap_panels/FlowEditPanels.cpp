// The level editor's property panels of the start, exit, win-lose and path traps: the common
// controls, then each kind's own; applying takes what the user changed, within its range.
#include "app/LanguageTexts.h"
#include "trap_panels/TrapPanels.h"
#include "gui/LayoutPanel.h"
#include "traps/TrapGroupChoice.h"
#include "traps_flow/ExitTrap.h"
#include "traps_flow/PathTrap.h"
#include "traps_flow/StartTrap.h"
#include "traps_flow/WinLoseTrap.h"

#include <algorithm>

namespace {

// Builds and applies the panels of the exit, path, start and win-lose traps. Each Build adds its
// kind's controls to the common panel under string keys; the matching Apply runs the common part
// first, stops if that fails, and then reads the rest by the same keys. Most values go straight
// into the trap's fields, but the group of exits and starts and the scale of exits go through
// setters. The scale choice relies on the same order of sizes in three places.
int ScaleChoiceOf(float scale)
{
    // The limits lie halfway between the sizes 0.5, 1, 2 and 3 that Apply sets, so a scale is
    // shown as its nearest size. One exactly on a limit takes the larger: 1.5 gives 2, "Large".
    return scale < 0.75f ? 0 : scale < 1.5f ? 1 : scale < 2.5f ? 2 : 3;
}

// Made on the first call and kept until the program ends, so the returned reference stays valid.
// The position of a name is the choice number used by ScaleChoiceOf and kScales.
const std::vector<std::string>& ScaleNames()
{
    static const std::vector<std::string> names = {"Small", "Normal", "Large", "Huge"};
    return names;
}

} // namespace

template <>
struct KindPanel<ExitTrap> {
    static std::unique_ptr<LayoutPanel> Build(ExitTrap& trap);
    static bool Apply(ExitTrap& trap, LayoutPanel* panel);
};

template <>
struct KindPanel<PathTrap> {
    static std::unique_ptr<LayoutPanel> Build(PathTrap& trap);
    static bool Apply(PathTrap& trap, LayoutPanel* panel);
};

template <>
struct KindPanel<StartTrap> {
    static std::unique_ptr<LayoutPanel> Build(StartTrap& trap);
    static bool Apply(StartTrap& trap, LayoutPanel* panel);
};

template <>
struct KindPanel<WinLoseTrap> {
    static std::unique_ptr<LayoutPanel> Build(WinLoseTrap& trap);
    static bool Apply(WinLoseTrap& trap, LayoutPanel* panel);
};

namespace {

// Four separate calls, one for each kind, placed after the specializations they concern; a further
// kind in this file needs both.
[[maybe_unused]] const bool kExitTrapPanelFiled = FileKindPanel<ExitTrap>();
[[maybe_unused]] const bool kPathTrapPanelFiled = FileKindPanel<PathTrap>();
[[maybe_unused]] const bool kStartTrapPanelFiled = FileKindPanel<StartTrap>();
[[maybe_unused]] const bool kWinLoseTrapPanelFiled = FileKindPanel<WinLoseTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<ExitTrap>::Build(ExitTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    AddTrapGroupChoice(*panel, TranslateText("Group"), "groupID", trap.group_, false);
    panel->AddCheckBox(TranslateText("Default On"), "default_on", trap.defaultOn, "");
    // Judged by scale_x alone, so a scale between the sizes appears under the nearest name.
    panel->AddChoice(TranslateText("Scale"), "scale", ScaleNames(), ScaleChoiceOf(trap.scale_x));
    panel->AddTextField(TranslateText("Min Flimbs"), "min_flimbs", "%d", trap.minFlimbs,
                        TranslateText("Minimum flimbs required to pass in singleplayer."));
    panel->AddTextField(TranslateText("Max Flimbs"), "max_flimbs", "%d", trap.maxFlimbs,
                        TranslateText("Maximum flimbs this exit can beam up."));
    panel->AddCheckBox(TranslateText("Bogus"), "bogus", trap.bogus,
                       TranslateText("A bogus exit will crush flimbs instead of beaming them up."));
    panel->AddCheckBox(TranslateText("Protection"), "apply_protection", trap.applyProtection,
                       TranslateText("Lay down flimbium under the exit point in game"));
    panel->AddCheckBox(TranslateText("Exclusive"), "exclusive", trap.exclusive, TranslateText("Only absorb flimbs of same group"));
    return panel;
}

bool KindPanel<ExitTrap>::Apply(ExitTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // Follows the order of ScaleNames: choice 2, "Large", sets 2.0.
    static constexpr float kScales[] = {0.5f, 1.0f, 2.0f, 3.0f};
    // A wider copy is read, and SetGroup is called just when the group differs from the present
    // one, so applying other changes does not set the group again.
    int32_t group = trap.group_;
    if (ReadTrapGroupChoice(*panel, "groupID", group) && group != trap.group_)
        trap.SetGroup(static_cast<uint8_t>(group));
    int32_t scaleChoice = 0;
    // The clamp keeps the index inside the table; a choice of -1 would take the first size, 0.5.
    if (panel->ReadInt("scale", scaleChoice))
        trap.SetScale(kScales[std::clamp(scaleChoice, 0, 3)], 0.0f);
    // One byte can serve all four boxes because it is used right after a successful read and
    // ignored after a failed one.
    uint8_t flag = 0;
    if (panel->ReadChecked("default_on", flag))
        trap.defaultOn = flag != 0;
    if (panel->ReadChecked("bogus", flag))
        trap.bogus = flag != 0;
    if (panel->ReadChecked("apply_protection", flag))
        trap.applyProtection = flag != 0;
    if (panel->ReadChecked("exclusive", flag))
        trap.exclusive = flag != 0;
    panel->ReadInt("min_flimbs", trap.minFlimbs);
    panel->ReadInt("max_flimbs", trap.maxFlimbs);
    return true;
}

std::unique_ptr<LayoutPanel> KindPanel<PathTrap>::Build(PathTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddTextField(TranslateText("Ordinal"), "path_ordinal", "%d", trap.ordinal,
                        TranslateText("The order in which the path must be activated"));
    panel->AddTextField(TranslateText("Set"), "path_set", "%d", trap.set, TranslateText("The set that this path belongs to"));
    // The common panel may already have this box. Adding it again would give two controls for one
    // key, and Apply could not tell them apart.
    if (!panel->Find("visible"))
        panel->AddCheckBox(TranslateText("Visible"), "visible", trap.visible != 0, "");
    panel->AddCheckBox(TranslateText("Can Trigger"), "can_trigger", trap.canTrigger,
                       TranslateText("Flimbs can trigger by walking into"));
    return panel;
}

bool KindPanel<PathTrap>::Apply(PathTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    panel->ReadInt("path_ordinal", trap.ordinal);
    panel->ReadInt("path_set", trap.set);
    // Works with whichever "visible" box the panel has, the common one or the one added in Build.
    // The field takes the byte directly, while canTrigger below goes through a local one.
    panel->ReadChecked("visible", trap.visible);
    uint8_t trigger = 0;
    if (panel->ReadChecked("can_trigger", trigger))
        trap.canTrigger = trigger != 0;
    return true;
}

std::unique_ptr<LayoutPanel> KindPanel<StartTrap>::Build(StartTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddTextField(TranslateText("Energy"), "spawn_energy", "%d", trap.spawnEnergy,
                        TranslateText("Energy imparted to new flimbs"));
    panel->AddTextField(TranslateText("Delta"), "spawn_energy_delta", "%d", trap.spawnEnergyDelta,
                        TranslateText("Delta energy per spawn"));
    AddTrapGroupChoice(*panel, TranslateText("Group"), "groupID", trap.group_, false);
    // What its apply reads: how many flimbs, how fast, which way.
    trap.AddPlaySettingRows(*panel);
    return panel;
}

bool KindPanel<StartTrap>::Apply(StartTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // StartTrap both adds these rows and reads them, so their keys are kept there; a change to the
    // rows belongs in that class and not in this panel.
    trap.ApplySettings(StartTrap::ReadPlaySettingRows(*panel));
    int32_t group = trap.group_;
    // As with exits, the setter runs just for a real change of group.
    if (ReadTrapGroupChoice(*panel, "groupID", group) && group != trap.group_)
        trap.SetGroup(static_cast<uint8_t>(group));
    if (panel->ReadInt("spawn_energy", trap.spawnEnergy))
        trap.spawnEnergy = std::clamp(trap.spawnEnergy, 0, StartTrap::kMaxEnergy);
    // The delta may be negative, so that energy can go down from spawn to spawn; -40000 becomes
    // -30000.
    if (panel->ReadInt("spawn_energy_delta", trap.spawnEnergyDelta))
        trap.spawnEnergyDelta = std::clamp(trap.spawnEnergyDelta, -30000, 30000);
    return true;
}

std::unique_ptr<LayoutPanel> KindPanel<WinLoseTrap>::Build(WinLoseTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    panel->AddCheckBox(TranslateText("Trigger Win"), "trigger_win", trap.triggerWin,
                       TranslateText("Un-check to trigger a loss when activated."));
    AddTrapGroupChoice(*panel, TranslateText("group"), "group", trap.group, true, TranslateText("The group that is targeted."));
    return panel;
}

bool KindPanel<WinLoseTrap>::Apply(WinLoseTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    uint8_t win = 0;
    if (panel->ReadChecked("trigger_win", win))
        trap.triggerWin = win != 0;
    // The group is read straight into the field here, with no setter, unlike the exit and start
    // traps.
    ReadTrapGroupChoice(*panel, "group", trap.group);
    return true;
}
