#pragma once
// The planet screen's user-made FlimbMasters: the "User Generated Mode" window with its grid
// of installed FlimbMasters (user, title, description), the switch between the official and
// the user-made globe, and the deletion of a user-made FlimbMaster with all its levels.
//
// The planet screen calls BuildUserLevelGrid(*this) once after its ribbon is built, and
// ToggleUserLevels(*this) from its PLANET_UGC check box (and from FocusFlimbMaster when a
// user-made FlimbMaster is focused outside user-made mode). Both find the screen's globe
// ("PLANET_SCENE") and ribbon among the screen's children.
#include "gui/FlimbsWindow.h"

#include <memory>
#include <string>
#include <vector>

struct FlimbMasterEntry;
class AnimatePosition;
class DataGridView;
class FlimbsDataGrid;
class UGCDataRow;

class UserFlimbMasterWindow : public FlimbsWindow2 {
public:
    static constexpr const char* kWindowName = "UserFlimbMasters";
    static constexpr const char* kGridName = "UGC_GRID";
    static constexpr uint32_t kSlideMs = 1500;
    static constexpr float kShownY = 781.0f;
    static constexpr float kHiddenY = 1000.0f;
    static constexpr float kHeight = 200.0f;
    // The window is anchored at its centre: hidden, it lies wholly below the screen.
    static constexpr float kHiddenCentreY = kHiddenY + kHeight * 0.5f;

    UserFlimbMasterWindow();
    ~UserFlimbMasterWindow() override;

    FlimbsDataGrid* Grid() const { return grid_; }
    AnimatePosition* Slide() const { return slide_; }
    const std::vector<std::unique_ptr<UGCDataRow>>& Rows() const { return rows_; }
    // Refills the row list from the global list's user-made records and the grid from it.
    void FillRows();
    // Forgets the grid's rows and the row list.
    void ClearRows();

    bool userMode = false;
    FloatPoint home;
    // The ribbon's place at the first switch-on and its slide (a child of the screen).
    FloatPoint ribbonHome;
    bool ribbonHomeKnown = false;
    AnimatePosition* ribbonSlide = nullptr;

private:
    FlimbsDataGrid* grid_ = nullptr;
    AnimatePosition* slide_ = nullptr;
    std::vector<std::unique_ptr<UGCDataRow>> rows_;
};

// Builds the user-made window and its grid on the planet screen unless it has one; gives
// the screen's window.
UserFlimbMasterWindow* BuildUserLevelGrid(PrimContainer& screen);
// The screen's user-made window, null when it has none.
UserFlimbMasterWindow* FindUserFlimbMasterWindow(PrimContainer& screen);
// Flips the screen's user-made mode: the globe's marker set, the grid (rescanning
// Level\UGC\ after every switch-off), the window and ribbon slides, and on leaving the
// ribbon's first FlimbMaster selected (none when the ribbon is empty).
void ToggleUserLevels(PrimContainer& screen);
// The grid's row handler: the selected row's FlimbMaster is chosen as by a marker click.
void OnUserLevelRowChosen(DataGridView* grid, void* screen);

// The FlimbMaster window's "Delete": the confirmation for a user-made record; nothing for
// an official one or none.
void ConfirmUserFlimbMasterDeletion(const FlimbMasterEntry* record);
// The confirmation's yes: deletes the open FlimbMaster window's record with its levels,
// closes the window and rescans the user-made list.
void DeleteUserFlimbMaster();

// A level name a user-made FlimbMaster may name for deletion: a plain file name ending in
// ".flevel" (case ignored), without '\', '/', ':' or "..".
bool IsPlainLevelFileName(const std::string& name);

// What a deletion did: level names deleted, failed (missing or in use) and refused (not a
// plain name), and whether the FlimbMaster file itself went.
struct UserFlimbMasterDeletion {
    std::vector<std::string> deleted, failed, refused;
    bool bossFileDeleted = false;
};
// Deletes, in the user folder's Level\, every level the record's file names, then the file
// the record was read from; each failure gets its "Error" box and log line. A record that
// is not user-made deletes nothing.
UserFlimbMasterDeletion DeleteUserFlimbMasterFiles(const FlimbMasterEntry& record);
