#pragma once
// The editor's "Level-Settings" window: the level's global settings as named controls on two
// pages. While it exists it is the store of the editor's named fields (the level writer,
// the reader in editor mode and the tool bar reach the controls through the model's field
// calls). Created once with the editor screen; its close button only hides it.
#include "gui/PrimContainer.h"
#include "levelmodel/LevelSettingsStore.h"

#include <map>
#include <string>
#include <vector>

class ComboBox;
class EditBox;
class FlimbsLayoutEngine;
class FlimbsTabControl;
class ListBox;
class MapEditor;

class LevelSettingsWindow : public PrimContainer, public ILevelSettingsStore {
public:
    // The pages as tall as their rows, within the room between the window's top and the
    // editor's tool bar (a page that still does not fit scrolls); the Close button under them.
    void FitToRoom();
    static constexpr const char* kName = "Level-Settings";
    static constexpr int kMaxLevelSide = 16384;
    static constexpr int kSizeStep = 128;

    // Registers itself as the editor's settings store.
    explicit LevelSettingsWindow(MapEditor& editor);
    ~LevelSettingsWindow() override;

    // ILevelSettingsStore: edit boxes by text; list and combo boxes by index ("filetype",
    // "difficulty", "theme", the boundaries and resize modes) or by item text ("gamemode",
    // "permission", "music"); "prelevelicon" by path; "tags" as entries. A value that is
    // not among a list's items is logged and kept as it came until the user chooses.
    bool SetFieldText(const std::string& field, const std::string& text) override;
    bool FieldText(const std::string& field, std::string& text) const override;
    bool AddFieldEntry(const std::string& field, const std::string& entry) override;
    const std::vector<std::string>* FieldEntries(const std::string& field) const override;
    void ResetFields() override;

    // The window's handlers.
    void GenerateLevelName();
    void OnPermissionChanged();
    void OnGameModeChanged();
    void OnRemoveTag();
    void OnPlayMusic();
    void OnStopMusic();
    void OnLevelSizeEdited();
    // +-128 on one axis; only below 16384 (adding) or above 0 (subtracting).
    void StepLevelSize(const char* field, int delta);
    // Hides and keeps the window; always handled.
    bool OnLevelSettingsClose();

    // Whether a control was changed by the user since the last ClearChanges.
    bool WasChanged() const { return changed_; }
    // Forgets the changes, the controls' own change flags too (after a level was read in).
    void ClearChanges()
    {
        changed_ = false;
        PrimContainer::ClearPressed();
    }
    // The controls' change flags and the window's own record of changes.
    bool GetPressed() override { return changed_ || PrimContainer::GetPressed(); }
    void ClearPressed() override { ClearChanges(); }
    void MarkTagsChanged() { MarkChanged("tags"); }

private:
    struct Held {
        enum class Kind { Edit, ListByIndex, ListByText, ComboByIndex, ComboByText, Image } kind;
        Primitive* control = nullptr;
        std::string initial;
    };

    void BuildSettingsPage(FlimbsLayoutEngine& layout);
    void FitTabsToPages(float closeHeight);
    void BuildMorePage(FlimbsLayoutEngine& layout);
    EditBox* AddEdit(FlimbsLayoutEngine& layout, const char* key, const std::string& text, int limit, bool multiline);
    void Hold(const char* field, Held::Kind kind, Primitive* control, const std::string& initial);
    void MarkChanged(const std::string& field);
    int ReadSize(const char* field) const;

    MapEditor& editor_;
    FlimbsTabControl* tabs_ = nullptr;
    Primitive* close_ = nullptr;
    std::map<std::string, Held> held_;
    std::map<std::string, std::string> unlisted_;
    mutable std::vector<std::string> entries_;
    bool changed_ = false;
};

// The level settings window of the editor, or null.
LevelSettingsWindow* FindLevelSettingsWindow(MapEditor& editor);
