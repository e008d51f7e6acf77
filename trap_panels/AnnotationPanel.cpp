// The annotation's property panel in the level editor, and the pick of its destination.
#include "app/LanguageTexts.h"
#include "trap_panels/TrapPanels.h"
#include "gui/EditBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/LayoutPanel.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapTrap.h"
#include "media/FontManager.h"
#include "traps_flow/AnnotationTrap.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Shows an annotation's settings in the editor, copies them back, and handles its update and
// destination buttons. Fonts and colours are offered as plain lists, so list positions have to be
// turned into font ids and colour values on the way back, using the same sources that filled the
// lists. The update button applies the panel to the edited trap, while the destination buttons
// change the trap directly. Setting a destination is finished later, when a point has been picked.
struct NamedColour {
    const char* name;
    uint32_t argb;
};
// Colours are alpha, red, green, blue from the high byte down, all opaque. The row number is what
// the panel's choice returns, so choice 3 is Green, 0xFF00FF00. Names are translated when the
// panel is built.
const NamedColour kFontColours[] = {
    {"White", 0xFFFFFFFFu}, {"Black", 0xFF000000u},  {"Red", 0xFFFF0000u},  {"Green", 0xFF00FF00u},
    {"Blue", 0xFF0000FFu},  {"Yellow", 0xFFFFFF00u}, {"Purple", 0xFFFF00FFu}, {"Cyan", 0xFF00FFFFu},
    {"Grey", 0xFF777777u},  {"Orange", 0xFFFF8800u},
};

// The fonts the panel lists: the enabled rows of the font table, with their ids.
std::vector<int32_t> ListedFonts()
{
    // Positions in the result differ from ids once a row is disabled: with rows 0 and 2 enabled
    // and 1 disabled, the result starts 0, 2, and choice 1 means font 2. Build and Apply each call
    // this, so they agree as long as the enabled flags stay the same between them.
    std::vector<int32_t> ids;
    for (int id = 0; id < FontManager::kTableRows; ++id)
        if (FontManager::Row(id).enabled)
            ids.push_back(id);
    return ids;
}

void OnUpdate(Primitive* parent, Button* /*button*/)
{
    // The trap comes from the editor's current edit and the panel from the button's parent; if
    // either is absent, the press does nothing.
    if (auto* annotation = dynamic_cast<AnnotationTrap*>(Trap::EditedTrap()); annotation && LayoutPanel::Of(parent))
        ApplyTrapPanel(*annotation, LayoutPanel::Of(parent));
}

void OnSetDestination(Primitive* /*parent*/, Button* /*button*/)
{
    auto* annotation = dynamic_cast<AnnotationTrap*>(Trap::EditedTrap());
    if (!annotation)
        return;
    // The callback runs after this function has returned, so it keeps the id and looks the trap up
    // again instead of holding a pointer. If the id no longer leads to an annotation, the picked
    // point is ignored.
    const uint32_t id = annotation->id;
    BeginPointPick([id](int32_t px, int32_t py) {
        if (auto* picked = dynamic_cast<AnnotationTrap*>(FindEditorTrap(id))) {
            picked->SetDestination(px, py);
            RefreshObjectPanel(FindMapTrap(id));
        }
    });
}

void OnClearDestination(Primitive* /*parent*/, Button* /*button*/)
{
    if (auto* annotation = dynamic_cast<AnnotationTrap*>(Trap::EditedTrap())) {
        // A cleared destination is stored as zero in both coordinates; the layout is then redone
        // with them.
        annotation->arrow_x = annotation->arrow_y = 0;
        annotation->Layout();
    }
}

} // namespace

template <>
struct KindPanel<AnnotationTrap> {
    static std::unique_ptr<LayoutPanel> Build(AnnotationTrap& trap);
    static bool Apply(AnnotationTrap& trap, LayoutPanel* panel);
};

namespace {

[[maybe_unused]] const bool kAnnotationTrapPanelFiled = FileKindPanel<AnnotationTrap>();

} // namespace

std::unique_ptr<LayoutPanel> KindPanel<AnnotationTrap>::Build(AnnotationTrap& trap)
{
    std::unique_ptr<LayoutPanel> panel = BuildBaseTrapPanel(trap);
    // The clamp only protects the selection shown here; a stored mode outside 0 to 2 is not
    // corrected in the trap by building the panel.
    panel->AddChoice(TranslateText("Mode"), "annotationMode",
                     {TranslateText("Standard"), TranslateText("Voice"), TranslateText("Bubble")},
                     std::clamp(trap.annotationMode, 0, 2));
    panel->AddButton(TranslateText("Update"), "Update", &OnUpdate);
    panel->AddLabel(TranslateText("Message to display"));
    panel->Engine().AddEditBox("message", trap.message, true);
    std::vector<std::string> fonts;
    // If no listed font matches the trap's, the first entry is shown as selected.
    int selectedFont = 0;
    for (int32_t id : ListedFonts()) {
        if (id == trap.fontStyle)
            selectedFont = static_cast<int>(fonts.size());
        fonts.push_back(FontManager::Row(id).name);
    }
    panel->AddChoice(TranslateText("Font Style"), "font_style", fonts, selectedFont);
    std::vector<std::string> colours;
    // Likewise, a colour that is not in the table shows as entry 0, White.
    int selectedColour = 0;
    for (const NamedColour& colour : kFontColours) {
        if (colour.argb == trap.fontColor)
            selectedColour = static_cast<int>(colours.size());
        colours.push_back(TranslateText(colour.name));
    }
    panel->AddChoice(TranslateText("Font Color"), "fontColor", colours, selectedColour);
    // The slider takes its highest value before its lowest, here 255 and then 0.
    panel->AddSlider(TranslateText("Font Size"), "font_size", static_cast<float>(trap.font_scale), 255.0f, 0.0f,
                     std::string());
    panel->AddCheckBox(TranslateText("Visible"), "visible", trap.visible != 0, TranslateText("Visible when level starts"));
    panel->AddCheckBox(TranslateText("Clickable"), "click_close", trap.click_close != 0,
                       TranslateText("Clicking will close message"));
    panel->AddCheckBox(TranslateText("Text Only"), "text_only", trap.text_only != 0, TranslateText("Only display the text"));
    panel->AddCheckBox(TranslateText("Auto Size"), "autoSize", trap.autoSize != 0, std::string());
    panel->AddCheckBox(TranslateText("Fade"), "fade", trap.annotationFade != 0, TranslateText("Fade in/out"));
    panel->AddCheckBox(TranslateText("Wobble"), "wobble", trap.wobble != 0,
                       TranslateText("Wobble the annotation when displayed"));
    panel->AddCheckBox(TranslateText("Relative"), "arrow_relative", trap.arrow_relative != 0,
                       TranslateText("The arrow is relative to the annotation"));
    panel->AddCheckBox(TranslateText("Follow"), "follow_flimb", trap.follow_flimb != 0,
                       TranslateText("Follows flimb that activated this annotation"));
    panel->AddButton(TranslateText("Set Destination"), "Set Destination", &OnSetDestination);
    panel->AddButton(TranslateText("Clear Destination"), "Clear Destination", &OnClearDestination);
    panel->AddSlider(TranslateText("Distance"), "z_dist", static_cast<float>(trap.annotate_z_dist), 2048.0f, -256.0f,
                     TranslateText("Depth of annotation"));
    return panel;
}

// The order matters in places: the mode and the follow flag have to be known before the relative
// arrow is settled, and the layout comes last so that it works from the finished values.
bool KindPanel<AnnotationTrap>::Apply(AnnotationTrap& trap, LayoutPanel* panel)
{
    if (!ApplyBaseTrapPanel(trap, panel))
        return false;
    panel->ReadInt("z_dist", trap.annotate_z_dist);
    // The edit box is looked up only once the panel has accepted the text; otherwise the trap
    // keeps its old message.
    if (panel->Accepted("message"))
        trap.message = panel->Find("message")->GetText();
    panel->ReadChecked("click_close", trap.click_close);
    panel->ReadChecked("text_only", trap.text_only);
    panel->ReadChecked("autoSize", trap.autoSize);
    panel->ReadChecked("fade", trap.annotationFade);
    panel->ReadChecked("wobble", trap.wobble);
    panel->ReadChecked("arrow_relative", trap.arrow_relative);
    panel->ReadChecked("follow_flimb", trap.follow_flimb);
    // One variable serves three reads in turn. Each use is guarded by its own read's result, so a
    // value left from the font cannot be taken for a colour or a mode.
    int32_t choice = 0;
    const std::vector<int32_t> fonts = ListedFonts();
    // The choice is a position in the list, not a font id, and is checked before indexing; a
    // position outside the list leaves the font unchanged.
    if (panel->ReadInt("font_style", choice) && choice >= 0 && choice < static_cast<int32_t>(fonts.size()))
        trap.fontStyle = fonts[size_t(choice)];
    if (panel->ReadInt("font_size", trap.font_scale))
        trap.font_scale = std::clamp(trap.font_scale, 0, 255);
    if (panel->ReadInt("fontColor", choice) && choice >= 0 && choice < static_cast<int32_t>(std::size(kFontColours)))
        trap.fontColor = kFontColours[choice].argb;
    if (panel->ReadInt("annotationMode", choice)) {
        choice = std::clamp(choice, 0, 2);
        // The graphics are reloaded only when the mode really changes, and after the new mode is
        // stored. A choice of 7 is first brought down to 2.
        if (choice != trap.annotationMode) {
            trap.annotationMode = choice;
            trap.ReleaseGraphics();
            trap.LoadGraphics();
        }
    }
    // Voice and bubble annotations, and those that follow a flimb, have a relative arrow whatever
    // the checkbox said. This has to come after that checkbox and the mode are read, or the tick
    // would win.
    if (trap.annotationMode == AnnotationTrap::kVoice || trap.annotationMode == AnnotationTrap::kBubble || trap.follow_flimb)
        trap.arrow_relative = 1;
    trap.Layout();
    return true;
}
