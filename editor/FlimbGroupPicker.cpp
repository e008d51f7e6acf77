/*
 * Lets the user choose a group through a small picture and a pop-up of nine cells. A press on the
 * picture stores the picker in one shared pointer and opens the window in the picker's parent. A
 * click on a cell takes the group from the button's value, closes the window, empties the pointer
 * and calls SetGroup on the picker it held. The picker's destructor empties the pointer too, so a
 * click that comes later finds null instead of a dead picker. OpenGroupPicker does not set the
 * pointer itself; its caller must do so first.
 */
#include "editor/FlimbGroupPicker.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "gui/FlimbsWindow3.h"
#include "gui/GraphicButtons.h"
#include "gui/LayoutEngine.h"
#include "gui/UiScale.h"
#include "media/Draw2D.h"
#include "world/Groups.h"

#include <charconv>

namespace {

constexpr uint32_t kPickerHoverColour = 0x7F7F7F7F;
constexpr uint32_t kPopupFlags = 0x15;
constexpr const char* kPickerFolder = "Graphics\\Menu\\Eom";
constexpr const char* kPickerLogo = "Graphics\\Menu\\Eom\\flimbs_logo_tiny.png";
constexpr int kPopupCells = 9;
constexpr int kPopupCentreCell = 4;
constexpr int kCellsPerRow = 3;

// The one picker whose pop-up is open.
FlimbGroupPicker*& RememberedPicker()
{
    // Returned by reference, so callers assign through the call to set or clear it.
    static FlimbGroupPicker* picker = nullptr;
    return picker;
}

// The group of a pop-up cell: 0-3 before the centre, 4-7 after it.
int CellGroup(int cell)
{
    // Cell 3 gives group 3, cell 4 any group (255), cell 5 group 4 and cell 8 group 7.
    return cell < kPopupCentreCell ? cell : cell == kPopupCentreCell ? FlimbGroupPicker::kAnyGroup : cell - 1;
}

std::string ImageFileOf(int group)
{
    // Tested before the name table is indexed, as 255 is a marker and not a position in it.
    if (group == FlimbGroupPicker::kAnyGroup)
        return "any_group.png";
    return std::string("antlers_") + kGroupNames[static_cast<size_t>(group)] + ".png";
}

} // namespace

std::string GroupPickerImage(int group)
{
    return std::string(kPickerFolder) + "\\" + ImageFileOf(group < 0 ? 0 : group >= 256 ? 255 : group);
}

FlimbGroupPicker::FlimbGroupPicker(int group, bool allowAny) : allowAny_(allowAny)
{
    ShowGroup(group);
}

FlimbGroupPicker::~FlimbGroupPicker()
{
    if (RememberedPicker() == this)
        RememberedPicker() = nullptr;
}

void FlimbGroupPicker::ShowGroup(int group)
{
    // With eight groups, 300 becomes 255, -1 becomes 0, and 12 is logged and becomes 0. This must
    // be settled before SetImage, because the file name is looked up by group.
    group_ = group >= 256 ? kAnyGroup : group < 0 ? 0 : group;
    if (group_ >= kGroupCount && group_ != kAnyGroup) {
        WriteLog("Group picker: group %d does not exist; group 0 shown\n", group_);
        group_ = 0;
    }
    SetImage(GroupPickerImage(group_));
}

void FlimbGroupPicker::SetGroup(int group)
{
    // The value, the picture and the mark are in place before the handler runs, so it can read the
    // new group. Picking the group already shown runs it as well.
    ShowGroup(group);
    pressed = 1;
    if (onChange)
        onChange(parent, this);
}

void FlimbGroupPicker::SetText(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    // The number must fill the whole text: "12a" and " 3" are refused and the old group stays.
    if (text.empty() || std::from_chars(text.data(), end, value).ptr != end) {
        WriteLog("Group picker: \"%s\" is no group; group %d kept\n", text.c_str(), group_);
        return;
    }
    ShowGroup(value);
}

Primitive* FlimbGroupPicker::HitTest(int x, int y)
{
    hovered_ = visible && PointInRect(x, y);
    return hovered_ ? this : nullptr;
}

bool FlimbGroupPicker::OnPointerLeft(Primitive* nowUnder)
{
    hovered_ = false;
    return ScreenImage::OnPointerLeft(nowUnder);
}

Primitive* FlimbGroupPicker::OnLeftButton(int x, int y, int phase)
{
    if (phase != kPhaseDown || !PointInRect(x, y) || !enabled)
        return ScreenImage::OnLeftButton(x, y, phase);
    // Set before the window opens, since PickGroupCell learns only from here whom to change.
    RememberedPicker() = this;
    const FloatRect at = GetRelativeRectVirtual();
    OpenGroupPicker(this, (at.left + at.right) / 2.0f, (at.top + at.bottom) / 2.0f);
    return this;
}

void FlimbGroupPicker::Draw()
{
    if (!visible || !highlight)
        return;
    // Drawn first, so the picture lies over the box.
    if (hovered_)
        Draw2D::DrawFilledRect(rect.left, rect.top, rect.right, rect.bottom, kPickerHoverColour);
    ScreenImage::Draw();
}

FlimbGroupPicker* OpenGroupPickerOwner()
{
    return RememberedPicker();
}

FlimbsWindow3a* OpenGroupPicker(FlimbGroupPicker* picker, float x, float y)
{
    auto* host = picker ? dynamic_cast<PrimContainer*>(picker->parent) : nullptr;
    if (!host) {
        WriteLog("The group picker has no parent to open its pop-up in\n");
        return nullptr;
    }
    auto* popup = new FlimbsWindow3a;
    popup->SetName(FlimbGroupPicker::kPopupName);
    popup->SetTitle(TranslateText(FlimbGroupPicker::kPopupName).c_str());
    popup->containerFlags |= kPopupFlags;
    popup->clipToParent = 0; // it may stand out of a small window
    LayoutEngine layout(popup->Client());
    const float margin = DesignUnitsX(8.0f);
    layout.SetMargins(margin, DesignUnitsY(8.0f), margin, DesignUnitsY(8.0f));
    layout.SetSpacing(DesignUnitsX(6.0f), DesignUnitsY(6.0f));
    for (int cell = 0; cell < kPopupCells; ++cell) {
        if (cell > 0 && cell % kCellsPerRow == 0)
            layout.NewRow();
        const std::string key = "group_cell_" + std::to_string(cell);
        const int group = CellGroup(cell);
        // The logo is a plain image without value or handler, so pressing it picks nothing.
        if (cell == kPopupCentreCell && !picker->AllowsAny()) {
            layout.AddImage(key, kPickerLogo);
            continue;
        }
        if (GraphicButton* button = layout.AddImageButton(key, kPickerFolder, ImageFileOf(group), 1)) {
            button->value = group;
            button->onClick = [](Primitive*, Button* pressed) { PickGroupCell(pressed); };
        }
    }
    // The window must be fitted to its cells before its size is read below; a width of 60 centred
    // on x = 100 then starts at 70.
    layout.Finish();
    layout.FitContainer();
    popup->AdjustSize(-1, 0.0f, 0.0f);
    host->AddChild(popup);
    const FloatPoint size = popup->GetSizeVirtual();
    popup->SetPosition(x - size.x / 2.0f, y - size.y / 2.0f);
    return popup;
}

void PickGroupCell(Primitive* cell)
{
    auto* button = dynamic_cast<GraphicButton*>(cell);
    if (!button)
        return;
    // Read before Close, so that the button is not needed once its window has closed.
    const int group = button->value;
    if (auto* popup = dynamic_cast<PrimContainer*>(button->FindOwningWindow()))
        popup->Close();
    FlimbGroupPicker* picker = RememberedPicker();
    // Cleared before SetGroup, so a handler that opens another pop-up keeps its new owner.
    RememberedPicker() = nullptr;
    if (!picker) {
        WriteLog("Group picker: the picker that opened the pop-up is gone; group %d not set\n", group);
        return;
    }
    picker->SetGroup(group);
}

FlimbGroupPicker* AddGroupPicker(LayoutEngine& layout, const std::string& key, int group, bool allowAny)
{
    auto picker = std::make_unique<FlimbGroupPicker>(group, allowAny);
    return static_cast<FlimbGroupPicker*>(layout.AddControl(std::move(picker), key));
}
