// The editor property panel of SizeTrap.
#include "traps/SizeTrap.h"

#include "app/LanguageTexts.h"
#include "gui/LayoutPanel.h"
#include "trap_panels/TrapPanels.h"
#include "traps/TrapKindHelpers.h"

#include <algorithm>
#include <cmath>
#include <string>

// Offers three named sizes for each side of the trap and writes the chosen pair back. The trap
// keeps sizes as floats while the choices are indexes 0 to 2, so both directions truncate and
// clamp.
template <>
struct KindPanel<SizeTrap> {
    static std::unique_ptr<LayoutPanel> Build(SizeTrap& trap);
    static bool Apply(SizeTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kSizeTrapPanelFiled = FileKindPanel<SizeTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<SizeTrap>::Build(SizeTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    const std::vector<std::string> sizes = {TranslateText("Tiny"), TranslateText("Normal"), TranslateText("Large")};
    panel->AddChoice(TranslateText("Left Size"), "sizein", sizes, std::clamp(TruncToInt(trap.sizeIn), 0, 2));
    panel->AddChoice(TranslateText("Right Size"), "sizeout", sizes, std::clamp(TruncToInt(trap.sizeOut), 0, 2));
    return panel;
}

bool KindPanel<SizeTrap>::Apply(SizeTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    // Both start from the stored sizes, so the comparison below has a value for a side that gives
    // no reading.
    int32_t in = std::clamp(TruncToInt(trap.sizeIn), 0, 2), out = std::clamp(TruncToInt(trap.sizeOut), 0, 2);
    // Both fields are read whatever the first gives.
    const bool readIn = panel->ReadInt("sizein", in);
    const bool readOut = panel->ReadInt("sizeout", out);
    const bool changed = readIn || readOut;
    // Equal sizes are refused: 1 and 1 leave the former pair in place, while 0 and 2 are stored as
    // 0.0 and 2.0.
    if (changed && in != out) {
        trap.sizeIn = static_cast<float>(in);
        trap.sizeOut = static_cast<float>(out);
    }
    // The reload comes after the sizes are written, so loading works from the new pair.
    trap.ReleaseGraphics();
    trap.LoadGraphics();
    return true;
}
