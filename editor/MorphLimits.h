#pragma once
// The morph limits of a group: one row per morph type (0 "Clob" .. 10 "Walk") with the belt
// picture, an on/off box, an unlimited box, down and up buttons and the number. A row's
// value is 0..99 uses, 199 unlimited or 200 switched off, kept as text in its "morphs"
// control, which also remembers the last number 0..99 so that switching the morph on again,
// or unlimited off, brings it back. The group settings window and the lobby's morph tab
// show them.
#include "gui/FlimbsCheckBox.h"
#include "gui/Label.h"
#include "gui/PrimContainer.h"

#include <cstdint>
#include <functional>
#include <string>

class FlimbMorphConfig;

constexpr int kMorphTypeCount = 11;
constexpr int kMostMorphUses = 99;
constexpr int kUnlimitedMorphUses = 199;
constexpr int kMorphSwitchedOff = 200;

// Called after every change made through a row's own controls.
using MorphRowHandler = std::function<void(FlimbMorphConfig* row)>;

// The row's value: its text and the remembered number (the user value).
class MorphCountField : public Primitive {
public:
    MorphCountField();
    std::string GetText() override { return text_; }
    // A number's text; anything else counts as 0.
    void SetText(const std::string& text) override;
    int GetIntValue() override;
    // A value of 0..99 is also remembered.
    void SetIntValue(int value) override;
    // The remembered number.
    void SetReserved(int value) override { remembered_ = value; }
    int Remembered() const { return remembered_; }
    bool GetPressed() override { return pressed != 0; }
    void ClearPressed() override { pressed = 0; }

private:
    std::string text_;
    int remembered_ = 10;
};

// On/off box and unlimited box: the skinned check box with their own pictures.
class EnableCheckBox : public FlimbsCheckBox {
public:
    EnableCheckBox();
};
class InfCheckBox : public FlimbsCheckBox {
public:
    InfCheckBox();
};

// The shown number; a click on it asks for a number.
class MorphLimitLabel : public Label {
public:
    MorphLimitLabel();
    Primitive* OnLeftButton(int x, int y, int phase) override;
    std::string GetCursorName() override { return "pointer-focus"; }
    std::function<void(Primitive* label)> onClick;
};

class FlimbMorphConfig : public PrimContainer {
public:
    FlimbMorphConfig(int type, MorphRowHandler onChange);
    // A translucent grey box over the row, then the children.
    void Draw() override;

    int Type() const { return type_; }
    MorphCountField* Field() const { return morphs_; }
    // The row's value as the field holds it.
    int Value() const;
    // Sets the value (0..99 also remembered) and marks the field changed.
    void SetValue(int value);
    // Runs the row's change handler.
    void Notify();

private:
    int type_;
    MorphRowHandler onChange_;
    MorphCountField* morphs_ = nullptr;
};

// The eleven rows, one above the other, in type order.
class FlimbsMorphsConfig : public PrimContainer {
public:
    explicit FlimbsMorphsConfig(MorphRowHandler onChange);
    // Null for a type outside 0..10.
    FlimbMorphConfig* Row(int type) const;
};

// "morph_config_<type>".
std::string MorphRowName(int type);

// Brings the row's display in line with its value: the label ("Off", "Inf." or the number);
// unless labelOnly, the boxes, the buttons and the on/off picture. While the morph is off
// the unlimited box keeps its tick (hidden), so that switching the morph on again restores
// unlimited. With notify the row's change handler runs afterwards.
void RefreshMorphRow(Primitive* row, bool labelOnly, bool notify);
// The row as a group's record fills it: the unlimited box follows the value, then the rest
// of the display as above, without notification.
void ShowMorphRowValue(Primitive* row);

// The row's handlers (each finds its row from the control).
void OnEnableToggled(Primitive* control);
void OnInfiniteToggled(Primitive* control);
void OnIncrease(Primitive* control);
void OnDecrease(Primitive* control);
// Asks for the number in a "Morph Limit" dialog centred on the label.
void OnMorphLabelClicked(Primitive* label);
// The dialog's accept: the number (0 for text that is none) within 0..99 becomes the row's
// value, the row is refreshed with notification and the dialog closes.
void AcceptMorphLimit(Primitive* control);
// A typed limit: a whole decimal number with an optional sign, clamped to 0..99; 0 for
// empty or other text.
int ParseMorphLimit(const std::string& text);
