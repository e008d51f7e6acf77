// The placed primitive's property panel "Terrain ID: <id>" and reading it back.
#include "levelmodel/MapPrimitive.h"

#include "app/LanguageTexts.h"
#include "app/StringUtil.h"
#include "world/GameHooks.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/LayoutPanel.h"
#include "gui/SliderBar.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "levelmodel/MapEditor.h"
#include "media/AnimSurface.h"
#include "traps/Trap.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The order counts: entry i stands for the tint byte at shift 16 - 8 * i, both where the sliders
// are built and where PanelTint reads them back.
const char* const kPrimTintKeys[3] = {"tint_red", "tint_green", "tint_blue"};

const std::vector<PanelChoice>& LandTypeChoices()
{
    static const std::vector<PanelChoice> choices{{"Normal", 1},  {"Flimbium", 2},  {"Air", 0},  {"Bridge", 7},
                                                  {"Overlay", 16}, {"Fake", 6},     {"AirBridge", 4},
                                                  {"Atomize", 17}};
    return choices;
}

// The number beside each text is what ends up in landToBash. The large masks pass through int
// because a choice holds one, so 0xFFFFFFFF travels as -1 and ApplyConfigProps casts it back to
// the same bits.
const std::vector<PanelChoice>& ApplyToChoices()
{
    static const std::vector<PanelChoice> choices{{"Land Only", 0x200D6},
                                                  {"Air Only", 1},
                                                  {"Not Flimbium", static_cast<int>(0xFFFFFFE3u)},
                                                  {"Not Flimbium/Air", static_cast<int>(0xFFFFFFF2u)},
                                                  {"Any", static_cast<int>(0xFFFFFFFFu)}};
    return choices;
}

std::vector<PanelChoice> Translated(const std::vector<PanelChoice>& choices)
{
    // The texts are translated in a copy, because the lists above are static and shared by every
    // panel. Translating them in place would feed already translated text to TranslateText the
    // next time a panel is built.
    std::vector<PanelChoice> shown = choices;
    for (PanelChoice& choice : shown)
        choice.text = TranslateText(choice.text);
    return shown;
}

// A drop list that applies the panel as soon as the user picks an item.
void AddAppliedChoice(LayoutPanel& panel, const std::string& caption, const char* key,
                      const std::vector<PanelChoice>& choices, int selected, const std::string& tip)
{
    panel.Engine().AddCaption(caption, key);
    ComboBox* combo = panel.Engine().AddChoiceList(key, Translated(choices), selected);
    if (!combo)
        return;
    combo->onChange = [](Primitive* parent, ComboBox* changed) { ApplyPanelChange(parent, changed); };
    panel.Engine().SetTip(combo, tip);
}

void ApplyNumberBoxAtOnce(EditBox* box)
{
    // A null box is accepted, so the result of AddTextField can be passed straight in.
    if (box)
        box->onChange = &ApplyPanelChange;
}

void OnPrimitiveTintChanged(Primitive* parent, Primitive* slider)
{
    // The tint handling shared with the traps runs first and the apply second, so that the apply
    // reads the sliders as that handling left them.
    Trap::ReadTintPanel(parent, slider);
    ApplyPanelChange(parent, slider);
}

// "Set Image": the editor's chooser for pictures (the primitive viewer) gives every selected
// primitive the picked image, as one undo step.
void OnSetPrimitiveImage(Primitive* /*parent*/, Button* /*button*/)
{
    // The cast gives null both for no panel object and for an object of another kind; the chooser
    // then starts at "Graphics", as it does for a primitive without a named image.
    const auto* primitive = dynamic_cast<const MapPrimitive*>(MapObject::panelObject);
    std::string start = "Graphics";
    if (primitive && primitive->Image() && primitive->Image()->GetName() && *primitive->Image()->GetName())
        start = primitive->Image()->GetName();
    // The callback holds no pointer to the primitive: it asks the editor for its selection at the
    // moment of the pick, so the object may have gone while the chooser was open. An empty file
    // name changes nothing.
    OpenEditorFileChooser(ChooserKind::Image, TranslateText("Select Terrain"), start, [](const ChosenFile& chosen) {
        if (!chosen.filename.empty())
            Editor().SetImageOfSelection(chosen.filename);
    });
}

void OnConvertPrimitive(Primitive* /*parent*/, Button* /*button*/)
{
    // The panel is closed before the conversion, so that it is not left open on an object that the
    // conversion works on.
    Editor().CloseObjectPanel(false);
    ConvertEditorSelection();
}

// The component of the tint that a changed slider names, else the tint's own.
uint32_t PanelTint(const LayoutPanel& panel, uint32_t tint)
{
    for (int i = 0; i < 3; ++i) {
        int32_t value = 0;
        if (!panel.ReadInt(kPrimTintKeys[i], value))
            continue;
        // Red sits at shift 16, green at 8, blue at 0. With a tint of 0x102030 and a "tint_green"
        // of 300, the value is clamped to 255 and replaces only the middle byte, giving 0x10FF30.
        const int shift = 16 - 8 * i;
        tint = (tint & ~(0xFFu << shift)) | (static_cast<uint32_t>(std::clamp(value, 0, 255)) << shift);
    }
    return tint;
}

// Leaves the field as it is when the panel gives no value for the key. The clamp is done on the
// 32-bit value before the cast, so a field of a narrower type cannot wrap round.
template <class Field>
void TakeInt(const LayoutPanel& panel, const char* key, Field& field, int32_t minimum, int32_t maximum)
{
    int32_t value = 0;
    if (panel.ReadInt(key, value))
        field = static_cast<Field>(std::clamp(value, minimum, maximum));
}

} // namespace

// The name set here and the control keys are a contract with ApplyConfigProps, which looks for
// "Terrain ID" in the name and reads the values by the same keys. A control added here needs its
// line there, and a renamed key must change in both.
Primitive* MapPrimitive::BuildPropertiesPanel()
{
    auto panel = std::make_unique<LayoutPanel>();
    const std::string title = StringPrintf("Terrain ID: %d", static_cast<int>(id));
    panel->SetName(title.c_str());
    panel->SetTitle(title.c_str());
    panel->ownerId = id;
    // OnSetPrimitiveImage gets no primitive from its button and finds this one through
    // panelObject.
    panelObject = this;

    // The two numbers after the value are the slider's ends, the higher first: 255 then 0 here,
    // 255 then -255 for the shadow's darkness.
    panel->AddSlider(TranslateText("Alpha: "), "prim_alpha", static_cast<float>(alpha), 255.0f, 0.0f,
                     TranslateText("A+{Mouse Up/Down}"), &ApplyPanelChange);
    ApplyNumberBoxAtOnce(panel->AddTextField(TranslateText("Scale"), "prim_scalex", "%.3f", scaleX,
                                             TranslateText("X scale for primitive") + ". W+{Mouse Up/Down}"));
    // The caption is left empty because this box continues the "Scale" entry of the X box before
    // it.
    ApplyNumberBoxAtOnce(panel->AddTextField(std::string(), "prim_scaley", "%.3f", scaleY,
                                             TranslateText("Y scale for primitive") + ". W+{Mouse Up/Down}"));
    const struct {
        const char* icon;
        float factor;
        const char* tip;
    } sizeButtons[] = {{"Graphics\\HUD\\InGame\\arrow_up.png", 2.0f, "Double size.  PLUS key."},
                       {"Graphics\\HUD\\InGame\\arrow_down.png", 0.5f, "Half size.  MINUS key."}};
    for (const auto& size : sizeButtons) {
        IconButton* button = panel->Engine().AddIconButton(std::string(), "sizeup", size.icon, 0);
        if (!button)
            continue;
        // The factor is copied out so that the lambda holds its own value. sizeButtons is a local
        // array and is gone by the time the user clicks.
        const float factor = size.factor;
        button->onClick = [factor](Primitive*, Button* pressed) { ScalePanelFields(pressed, factor); };
        panel->Engine().SetTip(button, TranslateText(size.tip));
    }
    // The slider starts at whole degrees, cut and not rounded: a rotation of 89.7 shows as 89,
    // while GetRotation gives 90.
    panel->AddSlider(TranslateText("Rotation"), "prim_rotation", static_cast<float>(static_cast<int>(rotation)),
                     359.0f, 0.0f, TranslateText("F+{Mouse Up/Down}"), &ApplyPanelChange);
    // This box has no field behind it: it starts unchecked on each new panel and ApplyConfigProps
    // does not read it.
    panel->AddCheckBox(TranslateText("Brightness"), "bright", false,
                       TranslateText("Check to sync the tints, thus tweaking brightness"));
    const char* const tintCaptions[3] = {"Red", "Green", "Blue"};
    const char* const tintTips[3] = {"R+{Mouse Up/Down}", "G+{Mouse Up/Down}", "B+{Mouse Up/Down}"};
    // Each slider starts at its own byte of the tint: 0x336699 gives 51, 102 and 153.
    for (int i = 0; i < 3; ++i)
        panel->AddSlider(TranslateText(tintCaptions[i]), kPrimTintKeys[i],
                         static_cast<float>((tint >> (16 - 8 * i)) & 0xFFu), 255.0f, 0.0f,
                         TranslateText(tintTips[i]), &OnPrimitiveTintChanged);
    AddAppliedChoice(*panel, TranslateText("Land Type"), "land_type", LandTypeChoices(), static_cast<int>(bashType),
                     TranslateText("The land type"));
    AddAppliedChoice(*panel, TranslateText("Apply to"), "bash_to", ApplyToChoices(), static_cast<int>(landToBash),
                     TranslateText("The existing type of land to modify"));
    panel->AddSlider(TranslateText("Alpha Cutoff: "), "alpha_threshold", static_cast<float>(alphaThreshold), 255.0f,
                     0.0f, TranslateText("Any pixels with alpha below this will be excluded"));
    panel->AddCheckBox(TranslateText("Opaque"), "alpha_opaque", alphaOpaque != 0,
                       TranslateText("All pixel alpha will be set to opaque (255)"));
    panel->AddCheckBox(TranslateText("Bash On Load"), "bash_on_load", bashOnLoad != 0,
                       TranslateText("Uncheck to not bash when level loads (for use with ModifyLand traps)"));
    panel->AddCheckBox(TranslateText("Shadow"), "shadow_mode", shadowMode != 0,
                       TranslateText("Add a shadow of object which shows up when bashed"));
    panel->AddSlider(TranslateText("Dark: "), "shadow_val", static_cast<float>(shadowVal), 255.0f, -255.0f,
                     TranslateText("How dark should the shadow be? 255=darkest"));
    panel->AddButton(TranslateText("Set Image"), "b42", &OnSetPrimitiveImage);
    if (TextButton* convert = panel->AddButton(TranslateText("Convert"), std::string(), &OnConvertPrimitive))
        panel->Engine().SetTip(convert, TranslateText("Convert terrain to background trap [U]"));
    // Finish follows the last control, and the size is adjusted only after it.
    panel->Finish();
    panel->AdjustSize(1, DesignUnitsX(10.0f), 0.0f);
    return panel.release();
}

// Each value is read on its own, and a control that reports none leaves its field alone. The
// result says whether the panel was of this kind, not whether something changed.
bool MapPrimitive::ApplyConfigProps(Primitive* panelPrimitive)
{
    auto* panel = dynamic_cast<LayoutPanel*>(panelPrimitive);
    if (!panel || panel->name.find("Terrain ID") == std::string::npos)
        return false;
    TakeInt(*panel, "prim_alpha", alpha, 0, 255);
    // Both scales are read with 0.05 and 8 as their limits; ScalePanelFields does not limit what
    // it writes into the boxes.
    ReadPanelFloat(panel, "prim_scalex", scaleX, 0.05f, 8.0f, true);
    ReadPanelFloat(panel, "prim_scaley", scaleY, 0.05f, 8.0f, true);
    ReadPanelFloat(panel, "prim_rotation", rotation, -1.0f, -1.0f, true);
    tint = PanelTint(*panel, tint);
    int32_t value = 0;
    if (panel->ReadInt("land_type", value))
        bashType = static_cast<uint32_t>(value);
    // The value comes back signed, and the cast restores the mask: -1 for "Any" becomes
    // 0xFFFFFFFF.
    if (panel->ReadInt("bash_to", value))
        landToBash = static_cast<uint32_t>(value);
    panel->ReadChecked("bash_on_load", bashOnLoad);
    panel->ReadChecked("alpha_opaque", alphaOpaque);
    panel->ReadChecked("shadow_mode", shadowMode);
    panel->ReadChecked("no_cache", noCache);
    TakeInt(*panel, "shadow_val", shadowVal, -255, 255);
    TakeInt(*panel, "alpha_threshold", alphaThreshold, 0, 255);
    return true;
}

// Works on the texts in the boxes and not on a primitive's fields, so it builds on what the user
// has typed. The fields get the new scales through the same apply as a typed change.
void MapPrimitive::ScalePanelFields(Primitive* control, float factor)
{
    LayoutPanel* panel = LayoutPanel::Of(control);
    if (!panel)
        return;
    for (const char* key : {"prim_scalex", "prim_scaley"}) {
        auto* box = dynamic_cast<EditBox*>(panel->Find(key));
        if (!box)
            continue;
        // A box showing 1.500 becomes 0.750 with the factor 0.5. Text that does not start with a
        // number counts as 0.
        const float scaled = std::strtof(box->GetText().c_str(), nullptr) * factor;
        box->SetText(StringPrintf("%.3f", static_cast<double>(scaled)));
        // The flag is set by hand because the text came from code and not from typing, and it must
        // be set before the apply below.
        box->pressed = 1;
    }
    // Applied once after the loop, so that both scales are taken together and not one after the
    // other.
    ApplyPanelChange(nullptr, panel);
}
