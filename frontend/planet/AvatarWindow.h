#pragma once
// The smaller windows of the campaign planet: the player's own window (avatar, door, the
// medallion badge and "Stats"), the president's window (beside which the president's
// bubble appears) and the row of the user-made FlimbMaster grid.
#include "gui/DataGridView.h"
#include "gui/FlimbsWindow3.h"

#include <string>

class Medallion;

class AvatarWindow : public FlimbsWindow3 {
public:
    static constexpr const char* kWindowName = "AvatarWindow";

    AvatarWindow();

    // The percentage before the medallion just won.
    void ShowPreviousMedallionPercent();
    // Counts up to the present total with sound effect 2.
    void CountUpMedallion();
    // Screen thousandths.
    FloatPoint MedallionCentre() const;
    bool GetSize(float* width, float* height) override;

    Medallion* Badge() const { return medallion_; }

private:
    Medallion* medallion_ = nullptr;
};

class PresidentWindow : public FlimbsWindow3 {
public:
    static constexpr const char* kWindowName = "PresidentWindow";
    static constexpr const char* kBubbleName = "presidentVoice";
    static constexpr uint32_t kBubbleFadeMs = 250;

    PresidentWindow();

    bool GetSize(float* width, float* height) override;
    // A press on the president's bubble fades it out and closes it.
    Primitive* OnLeftButton(int x, int y, int phase) override;

    bool shown = true;
    // Set by the progress gate whenever it has spoken through (or closed) the window; the
    // window itself does not read it.
    uint8_t gateSpoken = 0;
};

// Columns: user, title, description (all text); the file name is not shown.
class UGCDataRow : public DataRowBase {
public:
    int ColumnType(int index) const override;
    int ColumnCount() const override { return 3; }
    const void* ColumnField(int index) const override;

    std::string fileName, user, title, description;
};
