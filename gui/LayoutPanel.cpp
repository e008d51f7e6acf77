/*
 * Builds a property window by handing each Add call to a layout engine bound to the window's
 * client, then reads the edited values back by key. The constructor sets the engine's measures,
 * the Add methods create and set up the widgets, and Finish sizes the window once they are in.
 * LimitHeight compares that finished size with a limit, so it comes after Finish. The field
 * readers all pass through Accepted, which tests the flag that ClearChanged drops.
 */
#include "gui/LayoutPanel.h"

#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/Label.h"
#include "gui/LayoutEngine.h"
#include "gui/ListBox.h"
#include "gui/SliderBar.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

void FitPanelToContent(Primitive* control)
{
    float width = 0.0f, height = 0.0f;
    if (control && control->GetSize(&width, &height))
        control->SetSize(width, height);
}

} // namespace

// The base window is constructed before engine_, so Client() can already be called here. The
// measures are set before the first widget because the engine places each control as it is added.
LayoutPanel::LayoutPanel() : engine_(std::make_unique<FlimbsLayoutEngine>(Client()))
{
    draggable = 1;
    engine_->SetMargins(DesignUnitsX(8.0f), DesignUnitsY(8.0f), DesignUnitsX(8.0f), DesignUnitsY(8.0f));
    engine_->SetSpacing(DesignUnitsX(4.0f), DesignUnitsY(3.0f));
    engine_->SetCaptionWidth(DesignUnitsX(90.0f));
    engine_->SetControlWidth(DesignUnitsX(140.0f));
}

// Defined here, where FlimbsLayoutEngine is a complete type, as the unique_ptr needs it to delete
// the engine.
LayoutPanel::~LayoutPanel() = default;

void LayoutPanel::Caption(const std::string& label, const std::string& key)
{
    if (!label.empty())
        engine_->AddCaption(label, key);
}

TextButton* LayoutPanel::AddButton(const std::string& label, const std::string& userText, ButtonCallback onClick)
{
    engine_->NewRow();
    // User text "12" gives key "12" and command id 12. An empty one gives the label as key and id
    // 0, as does any text atoi finds no number in, though that text stays the key.
    const std::string key = userText.empty() ? label : userText;
    TextButton* button = engine_->AddButton(label, key, std::atoi(userText.c_str()));
    if (button)
        button->onClick = std::move(onClick);
    return button;
}

CheckBox* LayoutPanel::AddCheckBox(const std::string& label, const std::string& key, bool value,
                                   const std::string& tip)
{
    engine_->NewRow();
    CheckBox* box = engine_->AddCheckBox(key, value);
    if (!box)
        return nullptr;
    box->caption = label;
    FitPanelToContent(box);
    if (!tip.empty())
        engine_->SetTip(box, tip);
    // The engine placed the box before it had its caption, so the flow is run again with the new
    // size.
    engine_->Layout();
    return box;
}

GraphicSliderBar* LayoutPanel::AddSlider(const std::string& label, const std::string& key, float value,
                                         float maximum, float minimum, const std::string& tip,
                                         ControlCallback onChange)
{
    Caption(label, key);
    GraphicSliderBar* slider = engine_->AddSlider(key, value, maximum, minimum);
    if (!slider)
        return nullptr;
    // Attached after AddSlider has set the starting value, so building the panel cannot run the
    // callback.
    slider->onChange = std::move(onChange);
    if (!tip.empty())
        engine_->SetTip(slider, tip);
    return slider;
}

EditBox* LayoutPanel::AddTextField(const std::string& label, const std::string& key, const std::string& format,
                                   double value, const std::string& tip)
{
    Caption(label, key);
    EditBox* box = engine_->AddNumberBox(key, format, value);
    if (box && !tip.empty())
        engine_->SetTip(box, tip);
    return box;
}

ComboBox* LayoutPanel::AddChoice(const std::string& label, const std::string& key,
                                 const std::vector<std::string>& choices, int selected, const std::string& tip)
{
    Caption(label, key);
    std::vector<PanelChoice> items;
    items.reserve(choices.size());
    for (size_t i = 0; i < choices.size(); ++i)
        items.push_back(PanelChoice{choices[i], static_cast<int>(i)});
    ComboBox* combo = engine_->AddComboBox(key, nullptr);
    if (!combo)
        return nullptr;
    for (const PanelChoice& item : items)
        combo->AddItem(item.text, item.value);
    combo->SetIntValue(selected);
    // Comes after the filling and selecting, so that Accepted stays false until the user picks
    // something.
    combo->ClearPressed();
    if (!tip.empty())
        engine_->SetTip(combo, tip);
    return combo;
}

ListBox* LayoutPanel::AddList(const std::string& key, const std::vector<std::string>& lines)
{
    engine_->NewRow();
    ListBox* list = engine_->AddListBox(key);
    if (!list)
        return nullptr;
    for (const std::string& line : lines)
        list->AddItem(line);
    list->ClearPressed();
    return list;
}

SimpleLabel* LayoutPanel::AddLabel(const std::string& text)
{
    engine_->NewRow();
    return engine_->AddLabel(text, nullptr, false);
}

void LayoutPanel::AddGap(float units)
{
    engine_->AddGap(DesignUnitsY(units));
}

Primitive* LayoutPanel::Find(const std::string& key) const
{
    return engine_->Find(key);
}

LayoutPanel* LayoutPanel::Of(Primitive* widget)
{
    // Starts at the widget itself and climbs, so the nearest panel wins; a null widget gives null.
    for (Primitive* node = widget; node; node = node->parent)
        if (auto* panel = dynamic_cast<LayoutPanel*>(node))
            return panel;
    return nullptr;
}

bool LayoutPanel::Accepted(const std::string& key) const
{
    Primitive* control = Find(key);
    return control && control->GetPressed();
}

bool LayoutPanel::ReadChecked(const std::string& key, uint8_t& field) const
{
    if (!Accepted(key))
        return false;
    field = Find(key)->IsChecked() ? 1 : 0;
    return true;
}

bool LayoutPanel::ReadInt(const std::string& key, int32_t& field) const
{
    if (!Accepted(key))
        return false;
    field = Find(key)->GetIntValue();
    return true;
}

bool LayoutPanel::ReadFloat(const std::string& key, float& field, float minimum, float maximum) const
{
    if (!Accepted(key))
        return false;
    float value = Find(key)->GetFloatValue();
    // NaN would fail both comparisons below and reach the field, so non-finite values are turned
    // away first.
    if (!std::isfinite(value))
        return false;
    const float magnitude = std::fabs(value);
    // With limits 0.5 and 10, -0.2 becomes -0.5, 25 becomes 10 and 0 becomes 0.5. Unlike in
    // ReadPanelFloat, -1 for both limits does not switch the limiting off.
    const float kept = magnitude < minimum ? minimum : (magnitude > maximum ? maximum : magnitude);
    field = value < 0.0f ? -kept : kept;
    return true;
}

bool LayoutPanel::SetChecked(const std::string& key, bool checked)
{
    return engine_->SetChecked(key, checked);
}

void LayoutPanel::ClearChanged()
{
    engine_->ClearChanged();
}

void LayoutPanel::LimitHeight(float maxHeight)
{
    float width = 0.0f, height = 0.0f;
    GetSize(&width, &height);
    FlimbsWindow3Client* client = Client();
    if (height <= maxHeight || !client)
        return;
    // The child rects are read next, so they are brought up to date first.
    UpdateAbsolutePosition();
    // Starting from the client's top makes the measured height zero when there are no children.
    float bottom = client->rect.top;
    for (const Primitive* child : client->Children())
        bottom = std::max(bottom, child->rect.bottom);
    constexpr float kFootMargin = 8.0f;    // pixels under the last row
    constexpr float kScrollBarWidth = 18.0f; // pixels, at the UI scale
    // The rects are in pixels but SetSize takes virtual units, hence the conversion of the bar's
    // width.
    SetSize(width + ToVirtualX(kScrollBarWidth * GetUiScale()), maxHeight);
    client->containerFlags |= kContainerAutoScroll;
    // A client top of 100 and a lowest child edge of 700 give 608 at UI scale 1.
    client->SetContentHeight(bottom - client->rect.top + kFootMargin * GetUiScale());
    UpdateAbsolutePosition();
}

void LayoutPanel::Finish()
{
    // The client must have its size before the window is adjusted; the result is then read back
    // and set as the window's size.
    engine_->FitContainer();
    AdjustSize(0, 0.0f, 0.0f);
    float width = 0.0f, height = 0.0f;
    GetSize(&width, &height);
    SetSize(width, height);
}
