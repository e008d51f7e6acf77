/*
 * Builds the rows that edit a group's morph limits and keeps each row's display, stored value and
 * change handler in step. A hidden "morphs" field in the row holds the value as text, and the
 * label, boxes, buttons and pictures are derived from it. A click climbs from the control to its
 * row, writes the field, then calls RefreshMorphRow, which redraws from the field and notifies
 * last. Parts are found by name at each use, so the names given in the constructors must match the
 * keys used in the helpers and handlers.
 */
#include "editor/MorphLimits.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "editor/FlimbsInputDialog.h"
#include "gui/EditBox.h"
#include "gui/GraphicButtons.h"
#include "gui/ScreenImage.h"
#include "gui/ToolTip.h"
#include "gui/UiScale.h"
#include "media/Draw2D.h"
#include "world/Flimb.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr uint32_t kMorphRowFill = 0x80808080;
constexpr uint32_t kMorphRowEdge = 0xAA808080;
// In design units; passed through DesignUnitsY before use as a height.
constexpr int kMorphRowHeightPx = 34;
constexpr float kBeltPictureScale = 0.75f;

// The morph limit dialog remembers the row it edits by its window and name, so that a row
// that went while the dialog was open is not reached.
class MorphLimitDialog : public FlimbsInputDialog {
public:
    // The accept callback captures nothing: AcceptMorphLimit gets back to this dialog, and through
    // it to the row, from the control it is handed.
    MorphLimitDialog(const std::string& initial, PrimContainer* host, Primitive* rowWindow, std::string rowName)
        : FlimbsInputDialog(TranslateText("Morph Limit"), TranslateText("Enter Number Of Morphs"), initial,
                            [](Primitive*, Primitive* control) { AcceptMorphLimit(control); }),
          host_(host), rowWindow_(rowWindow), rowName_(std::move(rowName))
    {
    }

    // The row when its window still stands beside the dialog, else null.
    FlimbMorphConfig* EditedRow() const
    {
        // Holds only once OnMorphLabelClicked has added the dialog to the host.
        if (!host_ || !host_->HasChild(this))
            return nullptr;
        // Compared as a pointer before it is used: the window may be gone.
        if (rowWindow_ != host_ && !host_->HasChild(rowWindow_))
            return nullptr;
        // The cast reads the object, so it has to follow the membership test above. The row is
        // then searched by name, never through a kept row pointer.
        auto* window = dynamic_cast<PrimContainer*>(rowWindow_);
        return window ? dynamic_cast<FlimbMorphConfig*>(window->FindChild(rowName_)) : nullptr;
    }

private:
    PrimContainer* host_;
    Primitive* rowWindow_;
    std::string rowName_;
};

// The search starts at the control itself, so a row passed in is its own answer. Null when no
// ancestor is a row.
FlimbMorphConfig* RowOf(Primitive* control)
{
    for (Primitive* at = control; at; at = at->parent)
        if (auto* row = dynamic_cast<FlimbMorphConfig*>(at))
            return row;
    return nullptr;
}

// A null row, or one that is no container, gives null, so the helpers built on this one need no
// test of their own.
Primitive* PartOf(Primitive* row, const char* key)
{
    auto* container = dynamic_cast<PrimContainer*>(row);
    return container ? container->FindChild(key) : nullptr;
}

bool IsTicked(Primitive* row, const char* key)
{
    Primitive* box = PartOf(row, key);
    return box && box->IsChecked();
}

// The row's value as a number; 0 without a field.
int ValueOf(Primitive* row)
{
    Primitive* field = PartOf(row, "morphs");
    return field ? field->GetIntValue() : 0;
}

// Goes through the concrete field type, which is where Remembered() is declared; 0 when the field
// is absent or of another type.
int RememberedOf(Primitive* row)
{
    auto* field = dynamic_cast<MorphCountField*>(PartOf(row, "morphs"));
    return field ? field->Remembered() : 0;
}

// Both branches set the number and mark the field as changed; the second serves a container that
// is not a FlimbMorphConfig but has a "morphs" child. The display is left as it was until
// RefreshMorphRow runs.
void StoreValue(Primitive* row, int value)
{
    if (auto* config = dynamic_cast<FlimbMorphConfig*>(row))
        config->SetValue(value);
    else if (Primitive* field = PartOf(row, "morphs")) {
        field->SetIntValue(value);
        field->pressed = 1;
    }
}

// Replaces the remembered number without touching the value. MorphCountField does no range check
// here, so callers must not pass 199 or 200.
void Remember(Primitive* row, int value)
{
    if (Primitive* field = PartOf(row, "morphs"))
        field->SetReserved(value);
}

void ShowPart(Primitive* row, const char* key, bool shown)
{
    if (Primitive* part = PartOf(row, key))
        part->SetVisible(shown ? 1 : 0);
}

GraphicButton* AddRowButton(PrimContainer& row, const char* key, const char* file, float x,
                            std::function<void(Primitive*)> handler)
{
    auto* button = new GraphicButton("Graphics\\Menu\\ScrollBar", file, 1);
    button->SetName(key);
    // One step a click, on the press; held, it steps again after the system's delay.
    button->clickOnPress = true;
    button->leftRepeat = kHeldKeyRepeat;
    button->repeatInterval = 150;
    button->onClick = [handler = std::move(handler)](Primitive*, Button* self) { handler(self); };
    row.AddChild(button);
    // The size is needed to centre the button: 14 high in a row 34 high, it sits at (34 - 14) / 2
    // = 10.
    float w = 0.0f, h = 0.0f;
    button->GetSize(&w, &h);
    button->SetPosition(x, (DesignUnitsY(kMorphRowHeightPx) - h) / 2.0f);
    return button;
}

} // namespace

// Starts at the same 10 as the remembered number. The field stays hidden because the label shows
// the value in its place.
MorphCountField::MorphCountField() : text_("10")
{
    visible = 0;
}

// The whole text must be a number that fits an int: "12a", "+5" and " 5" all become 0. Since the
// result goes through SetIntValue, that 0 is remembered too.
void MorphCountField::SetText(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    if (std::from_chars(text.data(), end, value).ptr != end || text.empty())
        value = 0;
    SetIntValue(value);
}

int MorphCountField::GetIntValue()
{
    int value = 0;
    const char* end = text_.data() + text_.size();
    return std::from_chars(text_.data(), end, value).ptr == end && !text_.empty() ? value : 0;
}

void MorphCountField::SetIntValue(int value)
{
    text_ = std::to_string(value);
    // 199 and 200 fall outside the range, so switching a row from 25 to off or unlimited leaves 25
    // to come back to.
    if (value >= 0 && value <= kMostMorphUses)
        remembered_ = value;
}

EnableCheckBox::EnableCheckBox()
{
    SetStateImages("enable-on.png", "enable-off.png");
}

InfCheckBox::InfCheckBox()
{
    SetStateImages("infinite-on.png", "infinite-off.png");
}

MorphLimitLabel::MorphLimitLabel() : Label(4, 0xFFFFFFFF, kLabelCentre | kLabelVCentre) {}

// Acts on release, and only when enabled with a handler set. Inside the rectangle every phase
// returns the label, even if nothing ran.
Primitive* MorphLimitLabel::OnLeftButton(int x, int y, int phase)
{
    if (!PointInRect(x, y))
        return nullptr;
    if (phase == kPhaseUp && enabled && onClick)
        onClick(this);
    return this;
}

// Also the lookup key for FlimbsMorphsConfig::Row and the limit dialog, so it must differ for each
// type within a window.
std::string MorphRowName(int type)
{
    return "morph_config_" + std::to_string(type);
}

FlimbMorphConfig::FlimbMorphConfig(int type, MorphRowHandler onChange) : type_(type), onChange_(std::move(onChange))
{
    SetName(MorphRowName(type).c_str());
    const std::string typeName = FlimbTypeName(type);
    const float height = DesignUnitsY(kMorphRowHeightPx);
    // Running left edge: each visible part is placed here, then x moves on by its width and a gap.
    float x = DesignUnitsX(4.0f);

    auto* on = new ScreenImage("Graphics\\Belt\\belt_" + typeName + "_on.png");
    on->SetName("on_img");
    on->SetScale(kBeltPictureScale, kBeltPictureScale);
    AddChild(on);
    auto* off = new ScreenImage("Graphics\\Belt\\belt_" + typeName + "_off.png");
    off->SetName("off_img");
    off->SetScale(kBeltPictureScale, kBeltPictureScale);
    AddChild(off);
    float w = 0.0f, h = 0.0f;
    on->GetSize(&w, &h);
    on->SetPosition(x, (height - h) / 2.0f);
    // Both pictures share one spot, placed by the size of the "on" one; RefreshMorphRow shows one
    // of them at a time.
    off->SetPosition(x, (height - h) / 2.0f);
    x += w + DesignUnitsX(6.0f);

    auto* enable = new EnableCheckBox;
    enable->SetName("enable");
    enable->onChange = [](Primitive*, Primitive* box) { OnEnableToggled(box); };
    AddChild(enable);
    enable->GetSize(&w, &h);
    enable->SetPosition(x, (height - h) / 2.0f);
    x += w + DesignUnitsX(4.0f);

    auto* infinite = new InfCheckBox;
    infinite->SetName("infinite");
    infinite->onChange = [](Primitive*, Primitive* box) { OnInfiniteToggled(box); };
    AddChild(infinite);
    infinite->GetSize(&w, &h);
    infinite->SetPosition(x, (height - h) / 2.0f);
    x += w + DesignUnitsX(6.0f);

    GraphicButton* down = AddRowButton(*this, "down", "scroll-down.png", x, OnDecrease);
    down->GetSize(&w, &h);
    x += w + DesignUnitsX(2.0f);

    // Takes no room in the layout, but must be added before the refresh below, which returns at
    // once without a "morphs" child.
    morphs_ = new MorphCountField;
    morphs_->SetName("morphs");
    AddChild(morphs_);

    auto* label = new MorphLimitLabel;
    label->SetName("label");
    label->onClick = OnMorphLabelClicked;
    AddChild(label);
    label->SetPosition(x, 0.0f);
    label->SetSize(DesignUnitsX(36.0f), height);
    // The label's 36 plus a gap of 2.
    x += DesignUnitsX(38.0f);

    GraphicButton* up = AddRowButton(*this, "up", "scroll-up.png", x, OnIncrease);
    up->GetSize(&w, &h);
    SetSize(x + w + DesignUnitsX(4.0f), height);
    // Sets the boxes, pictures and label for the starting value 10. Notification is off, so the
    // change handler does not run during construction.
    RefreshMorphRow(this, false, false);
}

// Without the highlight flag nothing is drawn, the children included. The fill comes first so that
// the children lie on top of it.
void FlimbMorphConfig::Draw()
{
    if (!visible || !highlight)
        return;
    Draw2D::DrawFilledRect(rect.left, rect.top, rect.right, rect.bottom, kMorphRowFill);
    Draw2D::DrawRectOutline(rect.left, rect.top, rect.right, rect.bottom, kMorphRowEdge);
    PrimContainer::Draw();
}

int FlimbMorphConfig::Value() const
{
    return morphs_->GetIntValue();
}

// Neither refreshes the display nor notifies; a caller follows it with RefreshMorphRow.
void FlimbMorphConfig::SetValue(int value)
{
    morphs_->SetIntValue(value);
    morphs_->pressed = 1;
}

void FlimbMorphConfig::Notify()
{
    // Calling an empty std::function would throw.
    if (onChange_)
        onChange_(this);
}

// Every row gets a copy of the same handler, which tells the rows apart by the pointer it
// receives.
FlimbsMorphsConfig::FlimbsMorphsConfig(MorphRowHandler onChange)
{
    SetName("morphs_config");
    float y = 0.0f;
    for (int type = 0; type < kMorphTypeCount; ++type) {
        auto* row = new FlimbMorphConfig(type, onChange);
        AddChild(row);
        row->SetPosition(0.0f, y);
        float w = 0.0f, h = 0.0f;
        row->GetSize(&w, &h);
        y += h + DesignUnitsY(2.0f);
    }
    // Every row as wide as the widest.
    float widest = 0.0f;
    // Needs a second pass, as the widest row is known only once all are built.
    for (int type = 0; type < kMorphTypeCount; ++type)
        widest = std::max(widest, Row(type)->GetSizeVirtual().x);
    for (int type = 0; type < kMorphTypeCount; ++type)
        Row(type)->SetSize(widest, kKeepCoordinate);
    // y includes the gap below the last row: nominally 11 * (34 + 2) = 396 design units.
    SetSize(widest, y);
}

FlimbMorphConfig* FlimbsMorphsConfig::Row(int type) const
{
    if (type < 0 || type >= kMorphTypeCount)
        return nullptr;
    return dynamic_cast<FlimbMorphConfig*>(const_cast<FlimbsMorphsConfig*>(this)->FindChild(MorphRowName(type)));
}

void RefreshMorphRow(Primitive* row, bool labelOnly, bool notify)
{
    Primitive* field = PartOf(row, "morphs");
    if (!field)
        return;
    const std::string text = field->GetText();
    // "200" and "199" are kMorphSwitchedOff and kUnlimitedMorphUses as text and must change along
    // with them.
    if (Primitive* label = PartOf(row, "label"))
        label->SetText(text == "200" ? TranslateText("Off") : text == "199" ? TranslateText("Inf.") : text);
    if (!labelOnly) {
        const int value = field->GetIntValue();
        const bool on = value != kMorphSwitchedOff;
        const bool unlimited = value == kUnlimitedMorphUses;
        if (auto* enable = dynamic_cast<CheckBox*>(PartOf(row, "enable")))
            enable->SetChecked(on, false, false);
        if (auto* infinite = dynamic_cast<CheckBox*>(PartOf(row, "infinite"))) {
            if (on)
                infinite->SetChecked(unlimited, false, false);
            infinite->SetVisible(on ? 1 : 0);
        }
        // Stepping applies only to a counted limit: 25 shows both buttons, 199 and 200 hide them.
        ShowPart(row, "up", on && !unlimited);
        ShowPart(row, "down", on && !unlimited);
        ShowPart(row, "on_img", on);
        ShowPart(row, "off_img", !on);
    }
    // Comes last so that the handler sees the row already up to date.
    if (notify)
        if (auto* config = dynamic_cast<FlimbMorphConfig*>(row))
            config->Notify();
}

void ShowMorphRowValue(Primitive* row)
{
    // RefreshMorphRow leaves this tick alone while the row is off. Without this step a row that
    // showed 199 and is then filled with 200 would keep the old tick, and switching it on would
    // give unlimited.
    if (auto* infinite = dynamic_cast<CheckBox*>(PartOf(row, "infinite")))
        infinite->SetChecked(ValueOf(row) == kUnlimitedMorphUses, false, false);
    RefreshMorphRow(row, false, false);
}

// From 25, unticking stores 200 and ticking brings 25 back. With unlimited ticked it goes 199,
// 200, 199.
void OnEnableToggled(Primitive* control)
{
    FlimbMorphConfig* row = RowOf(control);
    if (!row)
        return;
    const bool unlimited = IsTicked(row, "infinite");
    if (control->IsChecked()) {
        StoreValue(row, unlimited ? kUnlimitedMorphUses : RememberedOf(row));
    } else {
        // An unlimited row skips this, or 199 would replace the remembered count.
        if (!unlimited)
            Remember(row, ValueOf(row));
        StoreValue(row, kMorphSwitchedOff);
    }
    RefreshMorphRow(row, false, true);
}

void OnInfiniteToggled(Primitive* control)
{
    FlimbMorphConfig* row = RowOf(control);
    if (!row)
        return;
    if (control->IsChecked()) {
        // Must precede the store, which overwrites the value: 25 is kept, 199 stored, and
        // unticking returns 25.
        Remember(row, ValueOf(row));
        StoreValue(row, kUnlimitedMorphUses);
    } else {
        StoreValue(row, RememberedOf(row));
    }
    RefreshMorphRow(row, false, true);
}

// At 99 the value stays put, yet the row is still marked changed and the handler runs.
void OnIncrease(Primitive* control)
{
    if (FlimbMorphConfig* row = RowOf(control)) {
        StoreValue(row, std::min(ValueOf(row) + 1, kMostMorphUses));
        RefreshMorphRow(row, false, true);
    }
}

// Stops at 0, which is still a switched-on row; off is the separate value 200.
void OnDecrease(Primitive* control)
{
    if (FlimbMorphConfig* row = RowOf(control)) {
        StoreValue(row, std::max(ValueOf(row) - 1, 0));
        RefreshMorphRow(row, false, true);
    }
}

void OnMorphLabelClicked(Primitive* label)
{
    FlimbMorphConfig* row = RowOf(label);
    if (!row)
        return;
    Primitive* window = row->FindOwningWindow();
    // The dialog goes beside the row's window, or inside it when the window has no parent.
    auto* host = dynamic_cast<PrimContainer*>(window && window->parent ? window->parent : window);
    if (!host) {
        WriteLog("The morph limit dialog has no window to open in\n");
        return;
    }
    // Offers the field's raw text, so an unlimited row opens with 199 and not "Inf.".
    auto* dialog = new MorphLimitDialog(row->Field()->GetText(), host, window, row->name);
    host->AddChild(dialog);
    const FloatRect at = label->GetScreenRect();
    const FloatRect origin = host->GetScreenRect();
    const FloatPoint size = dialog->GetSizeVirtual();
    // Screen positions are turned into host ones: label centre 300, host left 100 and dialog width
    // 120 give x = 300 - 100 - 60 = 140.
    dialog->SetPosition((at.left + at.right) / 2.0f - origin.left - size.x / 2.0f,
                        (at.top + at.bottom) / 2.0f - origin.top - size.y / 2.0f);
    if (dialog->Box())
        dialog->Box()->TakeFocus();
}

// " +150 " gives 99, "-7" gives 0, and "12a" gives 0 with a log line.
int ParseMorphLimit(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    // The sign is taken off by hand because std::from_chars does not accept a leading plus.
    bool negative = false;
    if (begin < end && (*begin == '+' || *begin == '-'))
        negative = *begin++ == '-';
    long long value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (begin == end || stop != end) {
        WriteLog("Morph limit \"%s\" is no number: 0\n", text.c_str());
        return 0;
    }
    // On overflow from_chars still consumes all the digits and leaves value unset, so an overlong
    // number passes the test above and is settled here by its sign.
    if (error == std::errc::result_out_of_range || negative)
        return negative ? 0 : kMostMorphUses;
    return static_cast<int>(std::clamp<long long>(value, 0, kMostMorphUses));
}

void AcceptMorphLimit(Primitive* control)
{
    auto* dialog = dynamic_cast<MorphLimitDialog*>(FindInputDialog(control));
    if (!dialog)
        return;
    // The row is looked up only now, since it may have gone while the dialog was open. A number
    // typed for an off or unlimited row also switches it to a counted limit.
    if (FlimbMorphConfig* row = dialog->EditedRow()) {
        row->SetValue(ParseMorphLimit(dialog->Text()));
        RefreshMorphRow(row, false, true);
    } else {
        WriteLog("The morph limit dialog's row is gone; nothing changed\n");
    }
    // Closes in both cases, after the text and row have been read from the dialog.
    dialog->Close();
}
