// The trap's editor property panel, the editing of its event links, the link overlay and
// the admin guard of the in-match settings panels.
#include "traps/Trap.h"

#include "app/LanguageTexts.h"
#include "world/SimulationState.h"
#include "world/GameHooks.h"
#include "gui/Button.h"
#include "gui/CheckBox.h"
#include "gui/LayoutPanel.h"
#include "gui/MessageBox.h"
#include "gui/SliderBar.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapObject.h"
#include "levelmodel/MapTrap.h"
#include "media/Draw2D.h"
#include "traps/TrapEvents.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"
#include "world/ViewServices.h"

#include <algorithm>
#include <string>

namespace {

// The editor-wide state of the panels: the trap whose panel was built last and the event
// id of the last "Set ... Target" button.
struct EditState {
    // Not owned. BuildBaseTrapPanel sets it, and a trap that is about to be destroyed has to be
    // passed to ForgetEditedTrap or this pointer is left dangling.
    Trap* edited = nullptr;
    // Bridges the time between the button press and the pick, since the pick callback receives
    // only the two map objects.
    uint32_t pendingEvent = 0;
};

// A function-local static is built on first use, so callers do not depend on the initialisation
// order of other files.
EditState& Editing()
{
    static EditState state;
    return state;
}

// The one kind that ApplyBaseTrapPanel lets scale up to 40 instead of 20.
constexpr int32_t kProximityKind = 24;
// The order is fixed: positions 0, 1 and 2 go with shifts 16, 8 and 0 when the sliders are filled
// and when they are read.
const char* const kTintKeys[3] = {"tint_red", "tint_green", "tint_blue"};

// "Set %s Target" in the current language with the event's name in it.
std::string TargetButtonText(const char* eventName)
{
    // The name is put in by search and replace, so a translation without the placeholder comes
    // back unchanged and translated text never serves as a format string.
    std::string text = TranslateText("Set %s Target");
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, eventName);
    return text;
}

// The tint with the components of the tint sliders the user changed.
uint32_t TintFromPanel(const LayoutPanel& panel, uint32_t tint)
{
    // With a tint of 0x00112233 and only green read, as 300, the value is clamped to 255, bits 8
    // to 15 are cleared and the result is 0x0011FF33. The top byte is left as it was.
    for (int i = 0; i < 3; ++i) {
        int32_t value = 0;
        if (!panel.ReadInt(kTintKeys[i], value))
            continue;
        const int shift = 16 - 8 * i;
        const uint32_t component = static_cast<uint32_t>(std::clamp(value, 0, 255));
        tint = (tint & ~(0xFFu << shift)) | (component << shift);
    }
    return tint;
}

// Having no local player counts as not being admin.
bool LocalPlayerIsAdmin()
{
    const PlayerRecord* local = Simulation().localPlayer;
    return local && local->admin != 0;
}

void DenyAccess()
{
    ShowMessageBox(TranslateText("Access Denied"), TranslateText("Only the admin can update these values"), {}, true);
}

// The settings must be applied first; sending before that would pass on the old state.
void ApplySettingsAndSend(Trap& trap, Primitive* changed)
{
    trap.ApplySettingsPanel(changed);
    SendTrapState(trap, 0, -1);
}

} // namespace

Trap* Trap::EditedTrap()
{
    return Editing().edited;
}

void Trap::EndEditing()
{
    Editing().edited = nullptr;
}

uint32_t Trap::PendingEventId()
{
    return Editing().pendingEvent;
}

// The comparison keeps the removal of some other trap from ending the current edit.
void Trap::ForgetEditedTrap(const Trap* trap)
{
    if (Editing().edited == trap)
        Editing().edited = nullptr;
}

// Lays out the controls that the kind's traits allow, as the starting point for the kinds' own
// Build functions. It also records the trap as the edited one, which the slider and button
// callbacks look up later. The keys used here must match those read in ApplyBaseTrapPanel.
std::unique_ptr<LayoutPanel> BuildBaseTrapPanel(Trap& trap)
{
    auto panel = std::make_unique<LayoutPanel>();
    Editing().edited = &trap;
    const char* typeName = TrapTypeName(trap.kind);
    panel->SetName(typeName);
    panel->SetTitle(typeName);
    // Id and kind lead back from the panel to its trap: ReadTintPanel compares both,
    // CheckAdminEdit searches by id and CheckAdminEditPanel by kind.
    panel->ownerId = trap.id;
    panel->ownerKind = trap.kind;

    bool anyEvent = false;
    for (uint32_t event = 0; event < 3; ++event) {
        // An empty name marks an event the kind does not have. Numbers are not closed up: if only
        // events 0 and 2 have names, their buttons are given "0" and "2".
        const char* eventName = TrapEventName(trap.kind, event);
        if (!*eventName)
            continue;
        panel->AddButton(TargetButtonText(eventName), std::to_string(event), &Trap::OnSetTargetButton);
        anyEvent = true;
    }
    if (anyEvent)
        panel->AddButton(TranslateText("Clear Target(s)"), std::string(), &Trap::OnClearTargets);
    panel->AddGap(5.0f);

    const TrapKindTraits& traits = KindTraits(trap.kind);
    if (traits.layered) {
        // The two similar keys are easy to swap: "traprender" belongs to flimborder and
        // "traprender2" to zorder, here and in the apply step.
        panel->AddCheckBox(TranslateText("Behind flimbs"), "traprender", trap.flimborder != 0,
                           TranslateText("Render behind the flimbs", "Render behind the flimbs (on if under shadow)"));
        panel->AddCheckBox(TranslateText("Behind landscape", "Behind land"), "traprender2", trap.zorder != 0,
                           TranslateText("Render behind the landscape"));
        panel->AddCheckBox(TranslateText("Behind shadow"), "renderUnderShadow", trap.renderUnderShadow != 0,
                           TranslateText("Render behind the landscape shadow, if in use"));
        panel->AddGap(5.0f);
        panel->AddSlider(TranslateText("Alpha"), "alpha", trap.alpha, 255.0f, 0.0f, TranslateText("A+{Mouse Up/Down}"));
    }
    if (traits.rotatable)
        panel->AddSlider(TranslateText("Rotation"), "trap_rotation", trap.rotation, 359.0f, 0.0f,
                         TranslateText("Gravity will be inferred from this") + ". F+{Mouse Up/Down}");
    if (traits.scalable) {
        const std::string tip = TranslateText("W+{Mouse Up/Down}");
        panel->AddTextField(TranslateText("Scale"), "scale_x", "%.2f", trap.scale_x, tip);
        panel->AddTextField(std::string(), "scale_y", "%.2f", trap.scale_y, tip);
    }
    if (traits.tintable) {
        // This box is not stored in the trap. It starts unchecked in each new panel and matters
        // only to ReadTintPanel while a slider moves.
        panel->AddCheckBox(TranslateText("Brightness Adjust"), "bright", false,
                           TranslateText("Check to sync the tints, thus tweaking brightness"));
        const char* const labels[3] = {"Red: ", "Green: ", "Blue: "};
        const char* const tips[3] = {"R+{Mouse Up/Down}", "G+{Mouse Up/Down}", "B+{Mouse Up/Down}"};
        // A tint of 0x00FF8040 sets the sliders to 255, 128 and 64.
        for (int i = 0; i < 3; ++i) {
            const float component = static_cast<float>((trap.tint >> (16 - 8 * i)) & 0xFFu);
            panel->AddSlider(TranslateText(labels[i]), kTintKeys[i], component, 255.0f, 0.0f, TranslateText(tips[i]),
                             &Trap::ReadTintPanel);
        }
    }
    if (traits.pickup_capable) {
        panel->AddCheckBox(TranslateText("Pickup Mode"), "pickup_mode", trap.pickup_mode != 0,
                           TranslateText("Use trap as a power up"));
        panel->AddCheckBox(TranslateText("Floating"), "floating_pickup", trap.floating_pickup != 0,
                           TranslateText("Checked to float, unchecked to bounce"));
        panel->AddTextField(TranslateText("Pickups"), "pickup_left", "%d", trap.pickup_left,
                            TranslateText("How many times to allow pickup? (0 is infinite)"));
    }
    if (traits.can_fall)
        panel->AddCheckBox(TranslateText("Allow fall"), "allow_fall", trap.allow_fall != 0,
                           TranslateText("Does gravity cause this trap to fall down?"));
    if (traits.audible_option)
        panel->AddCheckBox(TranslateText("Audible"), "audible", trap.audible != 0, std::string());
    return panel;
}

// Gives no panel at all, so a caller has to test for null.
std::unique_ptr<LayoutPanel> Trap::BuildSettingsPanel()
{
    return nullptr;
}

// Copies the base controls back into the trap under the same trait checks that decided their
// creation. It fails only for a null panel; a control without a reading leaves its setting alone
// and does not stop the rest.
bool ApplyBaseTrapPanel(Trap& trap, LayoutPanel* panel)
{
    if (!panel)
        return false;
    const TrapKindTraits& traits = KindTraits(trap.kind);
    if (traits.layered) {
        panel->ReadChecked("traprender2", trap.zorder);
        panel->ReadChecked("traprender", trap.flimborder);
        panel->ReadChecked("renderUnderShadow", trap.renderUnderShadow);
        // Drawing under the shadow implies drawing behind the flimbs. This must come after both
        // boxes are read, since it overrides the "traprender" value, and the box is ticked to
        // match.
        if (trap.renderUnderShadow) {
            trap.flimborder = 1;
            panel->SetChecked("traprender", true);
        }
        // Goes through a wider integer so that 300 is clamped to 255 instead of wrapping to 44 in
        // eight bits.
        int32_t value = trap.alpha;
        if (panel->ReadInt("alpha", value))
            trap.alpha = static_cast<uint8_t>(std::clamp(value, 0, 255));
        // The base panel has no control with this key; kinds that offer the box, such as
        // ShockTrap, add it in their own Build.
        panel->ReadChecked("visible", trap.visible);
    }
    if (traits.rotatable) {
        float degrees = trap.rotation;
        if (panel->ReadFloat("trap_rotation", degrees, 0.0f, 359.0f))
            trap.rotation = std::clamp(degrees, 0.0f, 359.0f);
    }
    if (traits.scalable) {
        // The lower bound of 0.05 is there to keep a trap from being scaled to nothing or
        // mirrored.
        const float most = trap.kind == kProximityKind ? 40.0f : 20.0f;
        panel->ReadFloat("scale_x", trap.scale_x, 0.05f, most);
        panel->ReadFloat("scale_y", trap.scale_y, 0.05f, most);
    }
    if (traits.tintable)
        trap.tint = TintFromPanel(*panel, trap.tint);
    if (traits.pickup_capable) {
        // The new flags are held aside so that the graphics are released while the trap still has
        // its old mode and loaded once it has the new one. If neither flag differs, the reload is
        // skipped.
        uint8_t mode = trap.pickup_mode, floating = trap.floating_pickup;
        panel->ReadChecked("pickup_mode", mode);
        panel->ReadChecked("floating_pickup", floating);
        if (mode != trap.pickup_mode || floating != trap.floating_pickup) {
            trap.ReleaseGraphics();
            trap.pickup_mode = mode;
            trap.floating_pickup = floating;
            trap.LoadGraphics();
        }
        // Zero stands for unlimited pickups, so a negative entry, clamped to 0, means unlimited
        // too; 150 is stored as 99.
        int32_t left = trap.pickup_left;
        if (panel->ReadInt("pickup_left", left))
            trap.pickup_left = std::clamp(left, 0, 99);
    }
    if (traits.can_fall)
        panel->ReadChecked("allow_fall", trap.allow_fall);
    // Read outside the trait checks because the box is added by individual kinds, not by the base
    // panel.
    panel->ReadChecked("enabled", trap.enabled);
    if (traits.audible_option)
        panel->ReadChecked("audible", trap.audible);
    return true;
}

void Trap::ReadTintPanel(Primitive* /*parent*/, Primitive* slider)
{
    LayoutPanel* panel = LayoutPanel::Of(slider);
    if (!panel || !slider)
        return;
    auto* bright = dynamic_cast<CheckBox*>(panel->Find("bright"));
    if (bright && bright->IsChecked()) {
        // The other sliders take the moved slider's value itself, not the same step: red moved to
        // 200 puts green and blue at 200 as well, whatever they were.
        const float value = slider->GetFloatValue();
        for (const char* key : kTintKeys) {
            auto* other = dynamic_cast<GraphicSliderBar*>(panel->Find(key));
            if (!other || other == slider)
                continue;
            other->SetValue(value, false);
            other->pressed = 1;
        }
    }
    // In the editor every selected object takes the tint at once, as a recorded change.
    if (LevelEditorOpen() && !GetSelectedObjects().empty()) {
        // Returning here keeps the direct write below from applying the tint a second time.
        ApplyPanelChange(nullptr, slider);
        return;
    }
    // Otherwise the trap being edited shows it.
    Trap* trap = EditedTrap();
    // Another panel may have been built since this one, making a different trap the edited one;
    // matching both id and kind keeps that trap from taking this panel's tint.
    if (trap && trap->id == panel->ownerId && trap->kind == panel->ownerKind)
        trap->tint = TintFromPanel(*panel, trap->tint);
}

void Trap::OnSetTargetButton(Primitive* /*parent*/, Button* button)
{
    if (!button)
        return;
    // Held to the three event numbers 0 to 2, and stored before the pick begins because
    // OnTargetPicked reads it from the shared state.
    Editing().pendingEvent = static_cast<uint32_t>(std::clamp(button->commandId, 0, 2));
    BeginTargetPick(&Trap::OnTargetPicked);
    EditorNotice(TranslateText("Click on the target trap."), -1);
}

void Trap::OnTargetPicked(MapObject* source, MapObject* clicked)
{
    // Tested first so that a click on the source gets its own message; a null click falls through
    // to the next test.
    if (clicked && clicked == source) {
        EditorNotice(TranslateText("Traps cannot self trigger."), -2);
        return;
    }
    auto* clickedTrap = dynamic_cast<MapTrap*>(clicked);
    if (!clicked || clicked->GetKind() != kMapTrap || !clickedTrap || !clickedTrap->GetTrap()) {
        EditorNotice(TranslateText("You did not click on a trap."), -2);
        return;
    }
    // A link holds the target's id, not a pointer, so DrawEditorLinks can look the target up
    // afresh and pass over one that no longer exists.
    const uint32_t targetId = clickedTrap->GetTrap()->id;
    // One pick links every other selected trap to the target, all with the same event.
    for (MapObject* object : GetSelectedObjects()) {
        auto* placed = dynamic_cast<MapTrap*>(object);
        if (!placed || object->GetKind() != kMapTrap || !placed->GetTrap())
            continue;
        // A selected trap that is the clicked one would trigger itself.
        if (placed == clickedTrap || placed->GetTrap()->id == targetId)
            continue;
        placed->GetTrap()->SetLink(TrapLink{Editing().pendingEvent, targetId});
        RefreshObjectPanel(object);
    }
}

// Unlike setting a target, this touches only the edited trap and not the whole selection.
void Trap::OnClearTargets(Primitive* /*parent*/, Button* /*button*/)
{
    if (Trap* trap = EditedTrap())
        trap->ClearLinks();
}

// Returns true only when a filter is given and a link leads to it, so a call with draw off serves
// as a plain query. Without a filter, each link whose target is found can be drawn, and the result
// is still false.
bool Trap::DrawEditorLinks(MapObject* filter, bool draw)
{
    if (links.empty())
        return false;
    const Trap* filterTrap = nullptr;
    // A filter that is not a placed trap can match no link, so the answer is false before anything
    // is drawn.
    if (filter) {
        auto* placed = dynamic_cast<MapTrap*>(filter);
        if (!placed || filter->GetKind() != kMapTrap || !placed->GetTrap())
            return false;
        filterTrap = placed->GetTrap();
    }
    float fromX = x, fromY = y;
    WorldToScreen(fromX, fromY);
    for (const TrapLink& link : links) {
        const Trap* target = FindEditorTrap(link.target_id);
        if (!target)
            continue;
        if (filterTrap && link.target_id != filterTrap->id)
            continue;
        if (draw) {
            float toX = target->x, toY = target->y;
            WorldToScreen(toX, toY);
            Draw2D::DrawLine(fromX, fromY, toX, toY, 0xFFFF0000u);
        }
        // The first match settles the answer, so several links to the same target draw one line.
        if (filterTrap)
            return true;
    }
    return false;
}

// Applies a change to the single trap whose id the panel carries. A null panel is looked up from
// the changed control, and the admin test comes before any trap is touched.
void Trap::CheckAdminEdit(Primitive* changed, LayoutPanel* panel)
{
    if (!panel)
        panel = LayoutPanel::Of(changed);
    if (!LocalPlayerIsAdmin()) {
        DenyAccess();
        return;
    }
    // The id is unsigned but the search takes a signed number, so values above INT32_MAX are
    // turned away before the cast could make them negative.
    if (!panel || panel->ownerId > static_cast<uint32_t>(INT32_MAX))
        return;
    if (Trap* trap = FindTrapById(static_cast<int32_t>(panel->ownerId)))
        ApplySettingsAndSend(*trap, changed);
}

// Works under the same admin test as CheckAdminEdit, but the change goes to every trap of the
// panel's kind, each one applied and sent in turn.
void Trap::CheckAdminEditPanel(Primitive* changed, LayoutPanel* panel)
{
    if (!panel)
        panel = LayoutPanel::Of(changed);
    if (!LocalPlayerIsAdmin()) {
        DenyAccess();
        return;
    }
    // A negative kind would turn into a huge number in the unsigned cast below.
    if (!panel || panel->ownerKind < 0)
        return;
    for (Trap* trap : GetTrapsOfKind(static_cast<uint32_t>(panel->ownerKind)))
        ApplySettingsAndSend(*trap, changed);
}
