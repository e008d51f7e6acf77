#pragma once
// A small picture of one group's antlers (or of any group) that opens the "Group Picker"
// pop-up when pressed: nine cells, groups 0-3, the centre (any group, or the logo when any
// group is not allowed) and groups 4-7. Picking a cell closes the pop-up and sets the
// picker's group. The editor's default group, the lobby and the front end use it.
#include "gui/ScreenImage.h"

#include <functional>
#include <string>

class FlimbGroupPicker;
class FlimbsWindow3a;
class LayoutEngine;

class FlimbGroupPicker : public ScreenImage {
public:
    static constexpr int kAnyGroup = 255;
    static constexpr const char* kPopupName = "Group Picker";

    // Called as handler(the picker's parent, the picker) whenever the group is set.
    using ChangeHandler = std::function<void(Primitive* parent, FlimbGroupPicker* picker)>;

    explicit FlimbGroupPicker(int group = 0, bool allowAny = false);
    // Forgets itself as the owner of an open pop-up.
    ~FlimbGroupPicker() override;

    // A press opens the pop-up centred on the picker.
    Primitive* OnLeftButton(int x, int y, int phase) override;
    // Sets the hover flag while the point lies inside.
    Primitive* HitTest(int x, int y) override;
    bool OnPointerLeft(Primitive* nowUnder) override;
    // A translucent box while hovered, then the picture.
    void Draw() override;
    int GetIntValue() override { return group_; }
    void SetIntValue(int group) override { SetGroup(group); }
    std::string GetText() override { return std::to_string(group_); }
    // A number's text sets the group; other text is refused with a log line.
    void SetText(const std::string& text) override;
    bool GetPressed() override { return pressed != 0; }
    void ClearPressed() override { pressed = 0; }

    // 256 and above become 255 (any group), negative values 0; the picture follows, the
    // picker is marked changed and the change handler runs.
    void SetGroup(int group);
    // The same without the mark and the handler (a value read into the control).
    void ShowGroup(int group);
    int Group() const { return group_; }
    bool AllowsAny() const { return allowAny_; }
    bool Hovered() const { return hovered_; }

    ChangeHandler onChange;

private:
    int group_ = 0;
    bool allowAny_;
    bool hovered_ = false;
};

// "Graphics\Menu\Eom\antlers_<name>.png", or "any_group.png" for 255.
std::string GroupPickerImage(int group);
// Builds the pop-up centred on (x, y) (virtual units, the picker's parent's coordinates)
// and adds it to the picker's parent on top; null without a parent.
FlimbsWindow3a* OpenGroupPicker(FlimbGroupPicker* picker, float x, float y);
// A cell's click: closes the pop-up, then sets the cell's group on the picker that opened it
// (nothing when that picker is gone).
void PickGroupCell(Primitive* cell);
// The picker whose pop-up is open, or null.
FlimbGroupPicker* OpenGroupPickerOwner();

// The layout engine's picker maker: a picker of the group under the key, in the flow.
FlimbGroupPicker* AddGroupPicker(LayoutEngine& layout, const std::string& key, int group, bool allowAny = false);
