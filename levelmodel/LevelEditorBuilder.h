#pragma once
// The editor's model built from a level file: the level reader's model sink over a map
// editor, and the editor's ways to open a level.
#include "game/LevelModelSink.h"

#include <string>

class MapEditor;

class EditorModelBuilder : public LevelModelSink {
public:
    explicit EditorModelBuilder(MapEditor& editor) : editor_(editor) {}

    void Begin(const LevelLoader& loader) override;
    void TakeGlobals(LevelLoader& loader, xmlNode* globals, xmlNode* defaults) override;
    void TakeView(const LevelLoader& loader, xmlNode* globals, xmlNode* defaults) override;
    GroupSetup& Group(int32_t slot) override;
    void TakeDefaultGroup(int32_t slot) override;
    void AddTrap(ReadLevelTrap trap) override;
    void AddFlimb(ReadLevelFlimb flimb) override;
    void AddPrimitive(const ReadLevelPrimitive& primitive) override;
    void Finish() override;
    void Fail() override;

private:
    MapEditor& editor_;
};

// Resets the editor, reads the level into it (the console value "touchscreen" remembered
// in the editor and set to 0) and closes the file. An open editor stays open, with an empty
// undo history. After the read, the editor's ids are fixed and its order numbers renewed.
// With `said`, the loader's failure (on false) or notice (on true) for the player.
bool LoadLevelIntoMap(MapEditor& editor, const std::string& path, std::string* said = nullptr);
bool ReloadEditorLevel(MapEditor& editor);
