#pragma once
// The editor's "Group Settings" window: one group at a time (chosen on the group selector)
// with its availability to players, its camera direction and its eleven morph limits; a
// button that adds a single flimb of the group; "Sync Groups", which makes morph changes go
// to all eight groups; and the level's default group. Values go to the group's record as
// soon as a control changes; switching the group only shows the other group. Created once
// with the editor screen and only hidden and shown. While it exists it holds the level's
// "default_group" field for the model's field calls.
#include "gui/FlimbsWindow3.h"
#include "levelmodel/LevelSettingsStore.h"

class FlimbGroupPicker;
class FlimbGroupSelector;
class FlimbMorphConfig;
class FlimbsMorphsConfig;
class MapEditor;

class GroupSettingsWindow : public FlimbsWindow3b, public ILevelSettingsStore {
public:
    static constexpr const char* kName = "Group Settings";

    // Registers itself with the editor as the store of the default group.
    explicit GroupSettingsWindow(MapEditor& editor);
    ~GroupSettingsWindow() override;

    // ILevelSettingsStore: "default_group" only (a group 0..7; other numbers are clamped and
    // text that is no number refused, each with a log line).
    bool SetFieldText(const std::string& field, const std::string& text) override;
    bool FieldText(const std::string& field, std::string& text) const override;
    bool AddFieldEntry(const std::string&, const std::string&) override { return false; }
    const std::vector<std::string>* FieldEntries(const std::string&) const override { return nullptr; }
    void ResetFields() override;

    // The handlers.
    // Shows the newly selected group.
    void OnGroupSelected();
    // Applies the window without the morph rows to the selected group.
    void OnGroupControlChanged();
    // Applies the window with the morph rows (to all groups while "Sync Groups" is ticked).
    void OnMorphsChanged();
    // The picked default group becomes the selected group and is shown.
    void OnDefaultGroupPicked();
    // Fills the controls from the selected group's record.
    void ShowSelectedGroup();

    FlimbGroupSelector* Selector() const { return selector_; }
    FlimbsMorphsConfig* Morphs() const { return morphs_; }
    FlimbGroupPicker* DefaultGroup() const { return defaultGroup_; }

private:
    // Applies the window to the selected group, then clears the change marks it read.
    void Apply(bool skipMorphs);

    MapEditor& editor_;
    FlimbGroupSelector* selector_ = nullptr;
    FlimbsMorphsConfig* morphs_ = nullptr;
    FlimbGroupPicker* defaultGroup_ = nullptr;
};

// Builds the window (not yet added anywhere).
GroupSettingsWindow* BuildGroupSettingsWindow(MapEditor& editor);
// The editor's group settings window, or null.
GroupSettingsWindow* FindGroupSettingsWindow(MapEditor& editor);
