/*
 * Fills a container with controls and places them in rows or columns. Functions such as AddButton
 * make and name a control; AdoptPrimitive gives it to the target, registers it by name and records
 * it in flow_. A recorded item moves the placing state at once, and Layout can replay the whole
 * list from the origin after sizes, spacing or children have changed. Values are read back by key
 * through Find. The engine keeps plain pointers to controls that the target owns, so a registered
 * one has to be confirmed by Placed before it is used.
 */
#include "gui/LayoutEngine.h"

#include "app/Log.h"
#include "app/StringUtil.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/GraphicButtons.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/PanelChoosers.h"
#include "gui/PrimContainer.h"
#include "gui/ScreenImage.h"
#include "gui/SliderBar.h"
#include "gui/TextButtons.h"
#include "gui/ToolTip.h"
#include "gui/UiScale.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Design pixels grow with the UI scale before they become virtual units: at scale 2, 5 design
// pixels count as 10 screen pixels.
float LayoutDesignX(float pixels) { return Primitive::ToVirtualX(pixels * GetUiScale()); }
float LayoutDesignY(float pixels) { return Primitive::ToVirtualY(pixels * GetUiScale()); }

// The control's size in virtual units; a control without a size yet is fitted to its
// content first.
FloatPoint SizeOf(Primitive* control)
{
    FloatPoint size = control->GetSizeVirtual();
    if (size.x <= 0.0f || size.y <= 0.0f) {
        float width = 0.0f;
        float height = 0.0f;
        if (control->GetSize(&width, &height)) {
            // Only an axis without a size is filled in, so a width the owner has set survives a
            // missing height.
            control->SetSize(size.x <= 0.0f ? width : kKeepCoordinate, size.y <= 0.0f ? height : kKeepCoordinate);
            size = control->GetSizeVirtual();
        }
    }
    return size;
}

// Checks that a printf format holds exactly one number conversion; tells whether it is an
// integer one.
bool CheckNumberFormat(const std::string& format, bool& integer)
{
    // Guards the snprintf calls in FormatOne, which pass a single int or double. "%5.2f%%" is
    // accepted: width and precision have one digit each, f sets integer to false, the doubled
    // percent sign is skipped and one conversion remains. "%d %d" fails with two.
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0", format[j]))
            ++j;
        size_t digits = 0;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            ++j, ++digits;
        if (digits > 2)
            return false;
        if (j < format.size() && format[j] == '.') {
            ++j;
            digits = 0;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
                ++j, ++digits;
            if (digits > 2)
                return false;
        }
        if (j >= format.size())
            return false;
        // A length letter or a * ends up here and is refused, since it would ask for another type
        // or a further argument than FormatOne passes.
        const char kind = format[j];
        if (std::strchr("fFeEgG", kind))
            integer = false;
        else if (std::strchr("diuxX", kind))
            integer = true;
        else
            return false;
        ++conversions;
        i = j;
    }
    return conversions == 1;
}

// The format has been checked to hold one conversion of the argument's kind.
template <class T>
std::string FormatOne(const std::string& format, T value)
{
    // This call only measures. The buffer gets one char more for the terminating null, which the
    // resize drops again: 42 printed with "%d" has length 2 and needs a buffer of 3.
    const int length = std::snprintf(nullptr, 0, format.c_str(), value);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), value);
    text.resize(static_cast<size_t>(length));
    return text;
}

} // namespace

bool ReadPanelFloat(Primitive* panel, const std::string& key, float& field, float minimum, float maximum,
                    bool onlyIfChanged)
{
    auto* container = dynamic_cast<Container<Primitive>*>(panel);
    Primitive* control = container ? container->FindChild(key) : nullptr;
    if (!control || (onlyIfChanged && !control->GetPressed()))
        return false;
    float value = control->GetFloatValue();
    if (!std::isfinite(value))
        return false;
    // The limits apply to the magnitude and the sign is kept: with 1 and 10, -0.5 becomes -1 and
    // -20 becomes -10. Both limits at -1 mean no limits.
    if (!(minimum == -1.0f && maximum == -1.0f)) {
        const float magnitude = std::fabs(value);
        if (magnitude < minimum)
            value = std::copysign(minimum, value);
        else if (magnitude > maximum)
            value = std::copysign(maximum, value);
    }
    // Compared after limiting, so a value pushed back to what the field already holds counts as
    // unchanged.
    if (value == field)
        return false;
    field = value;
    return true;
}

std::string FormatPanelNumber(const std::string& format, double value)
{
    bool integer = false;
    if (!CheckNumberFormat(format, integer)) {
        WriteLog("LayoutEngine: unusable number format \"%s\"\n", format.c_str());
        return StringPrintf("%g", value);
    }
    if (integer) {
        // Clamped first because casting a double outside the int range is undefined: 3e9 gives
        // 2147483647, and NaN or infinity gives 0. The cast drops the fraction, so 2.9 is shown as
        // 2.
        const double clamped = std::isfinite(value) ? std::clamp(value, -2147483648.0, 2147483647.0) : 0.0;
        return FormatOne(format, static_cast<int>(clamped));
    }
    return FormatOne(format, value);
}

LayoutEngine::LayoutEngine(PrimContainer* target)
    : target_(target), spacingX_(LayoutDesignX(5.0f)), spacingY_(LayoutDesignY(5.0f)), controlWidth_(LayoutDesignX(150.0f))
{
    ResetState();
}

LayoutEngine::~LayoutEngine() = default;

ComboBox* LayoutEngine::AddComboBox(const std::string& key, PrimContainer* owner)
{
    auto combo = std::make_unique<ComboBox>();
    combo->SetName(key.c_str());
    if (owner)
        combo->listHost = owner;
    float height = 0.0f;
    combo->GetSize(nullptr, &height);
    combo->SetSize(controlWidth_, height);
    return Adopt(std::move(combo));
}

ListBox* LayoutEngine::AddListBox(const std::string& key)
{
    auto list = std::make_unique<SimpleListBox>();
    list->SetName(key.c_str());
    // Three fifths as high as wide, in pixels of either axis.
    list->SetSize(controlWidth_, Primitive::ToVirtualY(Primitive::ToPixelsX(controlWidth_) * 0.6f));
    return Adopt(std::move(list));
}

SimpleLabel* LayoutEngine::AddLabel(const std::string& text, const char* key, bool labelSuffix)
{
    auto label = std::make_unique<SimpleLabel>();
    label->SetText(text);
    if (key)
        label->SetName((std::string(key) + (labelSuffix ? "_label" : "")).c_str());
    // With the suffix, the label for "volume" is named "volume_label", which leaves the plain key
    // free for the control itself. It is also adopted as a caption, so PlaceControl can pad it to
    // captionWidth_.
    return Adopt(std::move(label), key && labelSuffix);
}

EditBox* LayoutEngine::AddEditBox(const std::string& key, const std::string& text, bool multiline)
{
    auto box = std::make_unique<EditBox>();
    box->multiline = multiline ? 1 : 0;
    box->SetName(key.c_str());
    box->InitText(text, true);
    float height = 0.0f;
    box->SetSize(controlWidth_, 0.0f);
    box->GetSize(nullptr, &height);
    box->SetSize(kKeepCoordinate, multiline ? height * 4.0f : height);
    return Adopt(std::move(box));
}

GraphicSliderBar* LayoutEngine::AddSlider(const std::string& key, float value, float maximum, float minimum)
{
    auto slider = std::make_unique<GraphicSliderBar>("Graphics\\Menu\\Slider", "slider_groove.png", "slider_bar.png");
    slider->SetName(key.c_str());
    slider->SetRange(minimum, maximum);
    slider->SetValue(value, false);
    float height = 0.0f;
    slider->SetSize(controlWidth_, 0.0f);
    slider->GetSize(nullptr, &height);
    slider->SetSize(kKeepCoordinate, height);
    return Adopt(std::move(slider));
}

CheckBox* LayoutEngine::AddCheckBox(const std::string& key, bool checked)
{
    auto box = std::make_unique<CheckBox>();
    box->SetName(key.c_str());
    box->SetChecked(checked, false, false);
    return Adopt(std::move(box));
}

TextButton* LayoutEngine::AddButton(const std::string& caption, const std::string& key, int commandId)
{
    auto button = std::make_unique<SimpleButton>();
    button->SetMargins(LayoutDesignX(8.0f), LayoutDesignY(3.0f), LayoutDesignX(8.0f), LayoutDesignY(3.0f));
    button->SetCaption(caption.c_str());
    button->SetName(key.c_str());
    button->commandId = commandId;
    button->secondId = -1;
    return Adopt(std::move(button));
}

GraphicButton* LayoutEngine::AddImageButton(const std::string& key, const std::string& folder,
                                            const std::string& file, int frames)
{
    auto button = std::make_unique<GraphicButton>(folder, file, std::max(frames, 1));
    button->SetName(key.c_str());
    return Adopt(std::move(button));
}

ToolTip* LayoutEngine::AddToolTip(const std::string& text)
{
    auto tip = std::make_unique<SimpleToolTip>();
    tip->SetText(text);
    return AdoptToolTip(std::move(tip));
}

ToolTip* LayoutEngine::AdoptToolTip(std::unique_ptr<ToolTip> toolTip)
{
    if (!target_ || !toolTip)
        return nullptr;
    // The target holds the tip from here on. A tip does not go through Adopt, so it gets no
    // registry entry and no place in the flow; without a target, the return above lets the
    // unique_ptr delete it.
    toolTip_ = toolTip.release();
    target_->AddChild(toolTip_);
    return toolTip_;
}

ScreenImage* LayoutEngine::AddImage(const std::string& key, const std::string& path)
{
    auto image = std::make_unique<ScreenImage>(path);
    image->SetName(key.c_str());
    return Adopt(std::move(image));
}

AnimButton* LayoutEngine::AddAnimButton(const std::string& key, const std::string& path, int frameWidth,
                                        int frameHeight, uint32_t frameTimeMs)
{
    auto button = std::make_unique<AnimButton>(path, std::max(frameWidth, 1), std::max(frameHeight, 1), frameTimeMs);
    button->SetName(key.c_str());
    return Adopt(std::move(button));
}

TextButton* LayoutEngine::AddCompactButton(const std::string& caption, const std::string& key, int commandId)
{
    TextButton* button = AddButton(caption, key, commandId);
    if (!button)
        return nullptr;
    button->SetFont(3, 0xFFFFFFFF, 1.0f);
    button->SetMargins(LayoutDesignX(4.0f), LayoutDesignY(1.0f), LayoutDesignX(4.0f), LayoutDesignY(1.0f));
    // The margins changed its natural size.
    button->SetSize(0.0f, 0.0f);
    // AddButton has already sized and placed the button. Its size was zeroed so that SizeOf
    // measures it afresh with the new font and margins, and Layout then replays the flow with the
    // result.
    SizeOf(button);
    Layout();
    return button;
}

IconButton* LayoutEngine::AddIconButton(const std::string& caption, const std::string& key,
                                        const std::string& iconPath, int commandId)
{
    auto button = std::make_unique<IconButton>();
    button->hoverOffsetX = 0.0f;
    button->hoverOffsetY = 0.0f;
    button->SetIcon(iconPath, 1, 1, true);
    button->SetCaption(caption.c_str());
    button->SetName(key.c_str());
    button->commandId = commandId;
    button->secondId = -1;
    return Adopt(std::move(button));
}

GroupChooser* LayoutEngine::AddGroupChooser(const std::string& key, int group, bool allowAny)
{
    auto chooser = std::make_unique<GroupChooser>(allowAny);
    chooser->SetName(key.c_str());
    chooser->SetIntValue(group);
    float height = 0.0f;
    chooser->GetSize(nullptr, &height);
    chooser->SetSize(controlWidth_, height);
    return Adopt(std::move(chooser));
}

ImageChooser* LayoutEngine::AddImageChooser(const std::string& key, const std::string& folder,
                                            const std::string& pattern, const std::string& current)
{
    auto chooser = std::make_unique<ImageChooser>(folder, pattern);
    chooser->SetName(key.c_str());
    chooser->Refresh();
    chooser->SetText(current);
    float height = 0.0f;
    chooser->GetSize(nullptr, &height);
    chooser->SetSize(controlWidth_, height);
    return Adopt(std::move(chooser));
}

SimpleLabel* LayoutEngine::AddCaption(const std::string& text, const std::string& key)
{
    if (direction_ == FlowDirection::Rows)
        NewRow();
    return AddLabel(text, key.c_str(), true);
}

EditBox* LayoutEngine::AddNumberBox(const std::string& key, const std::string& format, double value)
{
    return AddEditBox(key, FormatPanelNumber(format, value), false);
}

ComboBox* LayoutEngine::AddChoiceList(const std::string& key, const std::vector<PanelChoice>& choices, int selected)
{
    ComboBox* combo = AddComboBox(key, nullptr);
    if (!combo)
        return nullptr;
    for (const PanelChoice& choice : choices)
        combo->AddItem(choice.text, choice.value);
    combo->SetIntValue(selected);
    // The preset choice must not look like a change by the user, which WasChanged reads from the
    // pressed state.
    combo->ClearPressed();
    return combo;
}

ScreenImage* LayoutEngine::AddImageView(const std::string& key, const std::string& path, float width, float height)
{
    ScreenImage* image = AddImage(key, path);
    if (!image)
        return nullptr;
    image->SetSize(width > 0.0f ? width : kKeepCoordinate, height > 0.0f ? height : kKeepCoordinate);
    Layout();
    return image;
}

void LayoutEngine::SetTip(Primitive* control, const std::string& tip)
{
    if (!control)
        return;
    // One tip serves the controls given to SetTip. It is made on first use, and again when the old
    // one has left the target or is inactive.
    if (!toolTip_ || !Placed(toolTip_))
        AddToolTip(std::string());
    if (toolTip_ && Placed(toolTip_))
        toolTip_->SetTip(control, tip);
}

void LayoutEngine::SetOrigin(float x, float y) { Record(FlowItem{FlowItem::Kind::Origin, nullptr, false, x, y}); }

void LayoutEngine::SetSpacing(float x, float y)
{
    // kKeepCoordinate leaves an axis alone. Spacing is not a flow item, so the next Layout applies
    // the latest value to controls added earlier as well.
    if (x > kKeepCoordinate)
        spacingX_ = x;
    if (y > kKeepCoordinate)
        spacingY_ = y;
}

void LayoutEngine::SetMargins(float left, float top, float right, float bottom)
{
    marginLeft_ = left;
    marginTop_ = top;
    marginRight_ = right;
    marginBottom_ = bottom;
    originX_ = left;
    originY_ = top;
    // Once something is in the flow, the new origin waits for the next Layout; a reset here would
    // put the next control on top of the first.
    if (flow_.empty())
        ResetState();
}

void LayoutEngine::NewRow() { Record(FlowItem{FlowItem::Kind::Row}); }
void LayoutEngine::NewColumn(float extra) { Record(FlowItem{FlowItem::Kind::Column, nullptr, false, extra}); }
void LayoutEngine::AddGap(float units) { Record(FlowItem{FlowItem::Kind::Gap, nullptr, false, units}); }

void LayoutEngine::Layout()
{
    // Controls that left the target are dropped from the flow first.
    std::erase_if(flow_, [this](const FlowItem& item) {
        return item.kind == FlowItem::Kind::Control && !(target_ && target_->HasChild(item.control));
    });
    ResetState();
    for (const FlowItem& item : flow_)
        Apply(item);
    // The last line is left open, so a control added next continues it.
    AlignLine();
}

void LayoutEngine::Finish()
{
    Layout();
    // Closes the last line, so the next control starts a new one. This break is not a flow item,
    // and a later Layout opens the line again.
    EndLine();
}

void LayoutEngine::FitContainer()
{
    if (!target_)
        return;
    Finish();
    // The left and top margins are already part of the positions. With margins of 10 and one
    // control 150 wide, maxRight is 160 and the container becomes 170 wide.
    target_->SetSize(state_.maxRight + marginRight_, state_.maxBottom + marginBottom_);
}

Primitive* LayoutEngine::Find(const std::string& key) const
{
    if (!target_)
        return nullptr;
    // Registry entries can outlive their controls, so Placed must be asked before the name is
    // read. When the entry does not hold, the target's own search answers, which can also find
    // controls the engine did not add.
    const auto it = registry_.find(key);
    // A registered control counts while it is in the target under that name (a control
    // made later at the address of a removed one does not answer for the old key).
    if (it != registry_.end() && Placed(it->second) && it->second->name == key)
        return it->second;
    return target_->FindChild(key);
}

bool LayoutEngine::IsRegistered(const Primitive* control) const
{
    return std::any_of(registry_.begin(), registry_.end(),
                       [control](const auto& entry) { return entry.second == control; });
}

bool LayoutEngine::WasChanged(const std::string& key) const
{
    Primitive* control = Find(key);
    return control && control->GetPressed();
}

// Starts a new round for WasChanged. Entries that are no longer placed are passed over, because
// their pointers may be stale.
void LayoutEngine::ClearChanged()
{
    for (const auto& [key, control] : registry_)
        if (Placed(control))
            control->ClearPressed();
}

int LayoutEngine::ReadInt(const std::string& key, int fallback) const
{
    Primitive* control = Find(key);
    return control ? control->GetIntValue() : fallback;
}

float LayoutEngine::ReadFloat(const std::string& key, float fallback) const
{
    Primitive* control = Find(key);
    return control ? control->GetFloatValue() : fallback;
}

std::string LayoutEngine::ReadText(const std::string& key) const
{
    Primitive* control = Find(key);
    return control ? control->GetText() : std::string();
}

bool LayoutEngine::IsChecked(const std::string& key) const
{
    auto* box = dynamic_cast<CheckBox*>(Find(key));
    return box && box->IsChecked();
}

bool LayoutEngine::SetChecked(const std::string& key, bool checked)
{
    auto* box = dynamic_cast<CheckBox*>(Find(key));
    if (!box)
        return false;
    box->SetChecked(checked, false, false);
    return true;
}

void LayoutEngine::Register(const std::string& key, Primitive* control) { registry_[key] = control; }

Primitive* LayoutEngine::AddControl(std::unique_ptr<Primitive> control, const std::string& key)
{
    if (!control)
        return nullptr;
    if (!key.empty())
        control->SetName(key.c_str());
    return Adopt(std::move(control));
}

// Takes over the raw pointer: the target has the control afterwards, or it is deleted here and
// false is returned. AddChild has to come before Record, because placing the control runs
// AlignLine, which drops from the line whatever is not a child of the target.
bool LayoutEngine::AdoptPrimitive(Primitive* control, bool caption)
{
    if (!target_) {
        WriteLog("LayoutEngine: no target container for \"%s\"\n", control->name.c_str());
        delete control;
        return false;
    }
    target_->AddChild(control);
    Register(control->name, control);
    Record(FlowItem{FlowItem::Kind::Control, control, caption});
    return true;
}

void LayoutEngine::Record(FlowItem item)
{
    flow_.push_back(item);
    Apply(item);
}

// Moves the placing state on by one flow item. In a row flow a line is a row: lineStart is its x,
// lineTop its y, and home the y where a new column begins. In a column flow the axes are swapped.
// Breaks end the current line first, and EndLine does nothing for an empty one, so two NewRow
// calls in a row flow leave no blank row.
void LayoutEngine::Apply(const FlowItem& item)
{
    FlowState& s = state_;
    const bool rows = direction_ == FlowDirection::Rows;
    switch (item.kind) {
    case FlowItem::Kind::Control:
        PlaceControl(item.control, item.caption);
        break;
    case FlowItem::Kind::Row:
        EndLine();
        if (!rows) {
            // In a column flow, the next band of columns starts below everything placed so far,
            // back at the home x.
            s.y = s.lineStart = s.maxBottom + spacingY_;
            s.x = s.lineTop = s.home;
        }
        break;
    case FlowItem::Kind::Column:
        EndLine();
        if (rows) {
            // In a row flow, a new block of rows starts to the right of everything placed so far,
            // at the home y. With maxRight 160, spacing 5 and an extra of 10, x becomes 175.
            s.x = s.lineStart = s.maxRight + spacingX_ + item.a;
            s.y = s.lineTop = s.home;
        } else {
            s.x += item.a;
            s.lineTop = s.x;
        }
        break;
    case FlowItem::Kind::Gap:
        // The gap comes on top of the normal spacing: after a row at 40 that is 20 high, spacing 5
        // and a gap of 10 put the next row at 75.
        EndLine();
        if (rows)
            s.y = s.lineTop = s.y + item.a;
        else
            s.x = s.lineTop = s.x + item.a;
        break;
    case FlowItem::Kind::Origin:
        EndLine();
        // Either axis can be kept on its own. Home follows the axis across the lines, so later
        // columns or bands start from the new origin.
        if (item.a != kKeepCoordinate) {
            s.x = rows ? (s.lineStart = item.a) : (s.lineTop = item.a);
            if (!rows)
                s.home = item.a;
        }
        if (item.b != kKeepCoordinate) {
            s.y = rows ? (s.lineTop = item.b) : (s.lineStart = item.b);
            if (rows)
                s.home = item.b;
        }
        break;
    }
}

void LayoutEngine::PlaceControl(Primitive* control, bool caption)
{
    FlowState& s = state_;
    const FloatPoint size = SizeOf(control);
    control->SetPosition(s.x, s.y);
    const bool rows = direction_ == FlowDirection::Rows;
    if (rows) {
        // Only a caption that opens the row is padded, which lines up the controls behind the
        // captions: with captionWidth_ 100 and spacing 5, a label 60 wide puts the next control
        // 105 further on, while its own size stays 60. The test needs the line as it was before
        // this control, so the push comes later.
        const float width = caption && s.line.empty() ? std::max(size.x, captionWidth_) : size.x;
        s.x += width + spacingX_;
        s.lineExtent = std::max(s.lineExtent, size.y);
    } else {
        const float width = caption ? std::max(size.x, captionWidth_) : size.x;
        s.y += size.y + spacingY_;
        s.lineExtent = std::max(s.lineExtent, width);
    }
    const FloatPoint at = control->GetPositionVirtual();
    // Measured before centring, which does not spoil maxBottom: the tallest control fills the row
    // from lineTop and the others stay within that height.
    s.maxRight = std::max(s.maxRight, at.x + size.x);
    s.maxBottom = std::max(s.maxBottom, at.y + size.y);
    s.line.push_back(control);
    AlignLine();
}

void LayoutEngine::AlignLine()
{
    // Rows: the controls of the row are centred on its height.
    // Controls that left the target since they were placed are skipped.
    std::erase_if(state_.line, [this](Primitive* control) { return !target_ || !target_->HasChild(control); });
    if (direction_ != FlowDirection::Rows)
        return;
    for (Primitive* control : state_.line) {
        const FloatPoint size = control->GetSizeVirtual();
        // In a row at 100 that is 30 high, a control 20 high goes to 105. PlaceControl repeats
        // this for each control, since a taller one raises the extent and shifts those before it.
        control->SetPosition(kKeepCoordinate, state_.lineTop + (state_.lineExtent - size.y) / 2.0f);
    }
}

void LayoutEngine::EndLine()
{
    FlowState& s = state_;
    if (s.line.empty())
        return;
    const bool rows = direction_ == FlowDirection::Rows;
    AlignLine();
    if (rows) {
        // A row at 10 that is 20 high, with spacing 5, puts the next row at 35, and x goes back to
        // the start of the line.
        s.y = s.lineTop = s.lineTop + s.lineExtent + spacingY_;
        s.x = s.lineStart;
    } else {
        s.x = s.lineTop = s.lineTop + s.lineExtent + spacingX_;
        s.y = s.lineStart;
    }
    s.lineExtent = 0.0f;
    s.line.clear();
}

// Clears only the placing state. Origin, spacing, margins and the recorded flow stay, which lets
// Layout start over.
void LayoutEngine::ResetState()
{
    state_ = FlowState{};
    const bool rows = direction_ == FlowDirection::Rows;
    state_.x = originX_;
    state_.y = originY_;
    state_.lineStart = rows ? originX_ : originY_;
    state_.lineTop = rows ? originY_ : originX_;
    state_.home = state_.lineTop;
}

// Walks the target's whole tree, nested containers included, with the copied child list as its
// stack. A control that is found but inactive counts as not placed.
bool LayoutEngine::Placed(const Primitive* control) const
{
    if (!target_ || !control)
        return false;
    // Compares pointers only: a deleted control is never dereferenced.
    std::vector<Primitive*> pending = target_->CopyChildList();
    while (!pending.empty()) {
        Primitive* node = pending.back();
        pending.pop_back();
        if (node == control)
            return node->active != 0;
        if (auto* container = dynamic_cast<Container<Primitive>*>(node))
            for (Primitive* child : container->Children())
                pending.push_back(child);
    }
    return false;
}
