// The sky trap's property panel in the level editor: motion, rotation centre, base colour
// and image.
#include "app/LanguageTexts.h"
#include "trap_panels/TrapPanels.h"
#include "world/SimulationState.h"
#include "world/GameHooks.h"
#include "gui/CheckBox.h"
#include "gui/LayoutPanel.h"
#include "gui/SliderBar.h"
#include "levelmodel/EditorPicking.h"
#include "traps_flow/SkyTrap.h"

#include <algorithm>
#include <cmath>

namespace {

// Used in both directions between the stored radians and the quarter-degrees shown on the rotation
// slider.
constexpr float kSkyPanelPi = 3.1415927f;
const char* const kBaseKeys[3] = {"base_red", "base_green", "base_blue"};

// Index 0, 1 or 2 takes bits 16, 8 or 0 upwards: 0xFF204060 gives 0x20 for index 0 and 0x60 for
// index 2.
int Channel(uint32_t colour, int index)
{
    return static_cast<int>((colour >> (16 - 8 * index)) & 0xFFu);
}

// With "bright" checked, moving one base colour slider moves the other two by as much.
void OnBaseColourMoved(Primitive* /*parent*/, Primitive* moved)
{
    // The trap comes from the editor-wide edited trap, not from the slider, so the cast gives null
    // when the panel built last belongs to another kind.
    LayoutPanel* panel = LayoutPanel::Of(moved);
    auto* sky = dynamic_cast<SkyTrap*>(Trap::EditedTrap());
    auto* bright = panel ? dynamic_cast<CheckBox*>(panel->Find("bright")) : nullptr;
    if (!sky || !bright || !bright->IsChecked())
        return;
    // The index stays -1 when the moved control is none of the three sliders, and then nothing
    // else moves.
    int index = -1;
    for (int i = 0; i < 3; ++i)
        if (panel->Find(kBaseKeys[i]) == moved)
            index = i;
    auto* slider = dynamic_cast<GraphicSliderBar*>(moved);
    if (index < 0 || !slider)
        return;
    // The step is measured against the colour stored in the trap, not the slider's previous
    // position. With red stored as 100 and the slider at 120, delta is 20, and a stored green of
    // 245 stops at 255.
    const int delta = static_cast<int>(std::lround(slider->GetFloatValue())) - Channel(sky->sky_base_color, index);
    for (int i = 0; i < 3; ++i)
        if (i != index)
            if (auto* other = dynamic_cast<GraphicSliderBar*>(panel->Find(kBaseKeys[i])))
                other->SetValue(static_cast<float>(std::clamp(Channel(sky->sky_base_color, i) + delta, 0, 255)), true);
}

void OnSetRotationCentre(Primitive* /*parent*/, Button* /*button*/)
{
    auto* sky = dynamic_cast<SkyTrap*>(Trap::EditedTrap());
    if (!sky)
        return;
    // The pick finishes after this function has returned, so the id is captured instead of the
    // pointer. The lookup and the cast are repeated then, and a trap that is gone by that time is
    // skipped.
    const uint32_t id = sky->id;
    BeginPointPick([id](int32_t px, int32_t py) {
        if (auto* picked = dynamic_cast<SkyTrap*>(FindEditorTrap(id))) {
            picked->SetRotationCentre(static_cast<float>(px), static_cast<float>(py));
            RefreshObjectPanel(FindMapTrap(id));
        }
    });
    EditorNotice(TranslateText("Click for center point"), -1);
}

void OnSetSkyImage(Primitive* /*parent*/, Button* /*button*/)
{
    auto* sky = dynamic_cast<SkyTrap*>(Trap::EditedTrap());
    if (!sky)
        return;
    // As with the rotation centre, only the id outlives this call, because the trap may be removed
    // while the chooser is open.
    const uint32_t id = sky->id;
    OpenEditorFileChooser(ChooserKind::Image, TranslateText("Select Sky Image"), "Graphics\\Primitives\\Beach\\BackTiles\\",
                          [id](const ChosenFile& chosen) {
                              if (auto* picked = dynamic_cast<SkyTrap*>(FindEditorTrap(id))) {
                                  picked->SetSkyImage(chosen.filename);
                                  RefreshObjectPanel(FindMapTrap(id));
                              }
                          });
}

} // namespace

// Build shows the stored values in panel units and Apply undoes the same conversions, so a change
// to one needs the matching change in the other.
template <>
struct KindPanel<SkyTrap> {
    static std::unique_ptr<LayoutPanel> Build(SkyTrap& trap);
    static bool Apply(SkyTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kSkyTrapPanelFiled = FileKindPanel<SkyTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<SkyTrap>::Build(SkyTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    // The slider shows a thousand times the stored velocity: 0.05 appears as 50, and Apply divides
    // by 1000 again.
    panel->AddSlider(TranslateText("Vel. X"), "vx", std::round(trap.vx * 1000.0f), 100.0f, -100.0f,
                     TranslateText("X velocity of background tile in px/sec"));
    panel->AddSlider(TranslateText("Vel. Y"), "vy", std::round(trap.vy * 1000.0f), 100.0f, -100.0f,
                     TranslateText("Y velocity of background tile in px/sec"));
    // A stored 0.1 radians is about 5.73 degrees, or 22.9 quarter-degrees, and shows as 22 because
    // the fraction is dropped.
    panel->AddSlider(TranslateText("Rotation"), "rot", std::trunc(trap.rot * 180.0f / kSkyPanelPi * 4.0f), 100.0f, -100.0f,
                     TranslateText("Rotation of background (quarter-degrees/second)"));
    panel->AddTextField(TranslateText("Rot. Center X"), "rx", "%.3f", trap.rx, TranslateText("X center of rotation"));
    panel->AddTextField(TranslateText("Rot. Center Y"), "ry", "%.3f", trap.ry, TranslateText("Y center of rotation"));
    panel->AddButton(TranslateText("Set rotation center"), "Set rotation center", &OnSetRotationCentre);
    const char* const captions[3] = {"Base Red", "Base Green", "Base Blue"};
    for (int i = 0; i < 3; ++i)
        panel->AddSlider(TranslateText(captions[i]), kBaseKeys[i], static_cast<float>(Channel(trap.sky_base_color, i)),
                         255.0f, 0.0f, std::string(), &OnBaseColourMoved);
    panel->AddButton(TranslateText("Set Image"), "setskyimage", &OnSetSkyImage);
    return panel;
}

bool KindPanel<SkyTrap>::Apply(SkyTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    int32_t value = 0;
    if (panel->ReadInt("vx", value))
        trap.vx = static_cast<float>(value) / 1000.0f;
    if (panel->ReadInt("vy", value))
        trap.vy = static_cast<float>(value) / 1000.0f;
    // The reverse of Build: 22 quarter-degrees are 5.5 degrees, or about 0.096 radians.
    if (panel->ReadInt("rot", value))
        trap.rot = static_cast<float>(value) / 4.0f * kSkyPanelPi / 180.0f;
    panel->ReadFloat("rx", trap.rx, 0.0f, 1.0e6f);
    panel->ReadFloat("ry", trap.ry, 0.0f, 1.0e6f);
    bool colourChanged = false;
    // Channels are replaced one at a time, so one without a reading keeps its stored value. A
    // green of 0x80 on 0xFF204060 clears bits 8 to 15 and gives 0xFF208060.
    uint32_t colour = trap.sky_base_color;
    for (int i = 0; i < 3; ++i) {
        if (!panel->ReadInt(kBaseKeys[i], value))
            continue;
        const int shift = 16 - 8 * i;
        colour = (colour & ~(0xFFu << shift)) | (static_cast<uint32_t>(std::clamp(value, 0, 255)) << shift);
        colourChanged = true;
    }
    // The top byte is forced to 255 whatever was stored before.
    trap.sky_base_color = 0xFF000000u | (colour & 0xFFFFFFu);
    // The same image is set again so that SetSkyImage runs with the new colour already in the
    // trap; without an image there is nothing to set again.
    if (colourChanged && !trap.sky_image.empty())
        trap.SetSkyImage(trap.sky_image);
    return true;
}
