/*
 * Fills a map editor from a level file. LoadLevelIntoMap resets the editor and gives the loader an
 * EditorModelBuilder as its sink; the builder writes what it is handed straight into the editor.
 * Finish settles ids and order numbers once the objects are in, while Fail empties the editor
 * again.
 */
#include "levelmodel/LevelEditorBuilder.h"

#include "app/ConsoleParam.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "game/LevelGlobals.h"
#include "game/LevelLoader.h"
#include "game/LevelNames.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "modes/ModeServices.h"

void EditorModelBuilder::Begin(const LevelLoader& loader)
{
    editor_.ClearObjects();
    LevelFileName parts;
    // A path that does not parse as a level file name falls back to its file title.
    editor_.SetFieldText("LevelName", ParseLevelFileName(loader.path, parts) ? parts.name
                                                                              : GetFileTitle(loader.path, true));
    editor_.path = loader.path;
}

void EditorModelBuilder::TakeGlobals(LevelLoader& loader, xmlNode* globals, xmlNode* defaults)
{
    const LevelChooserEntry& info = loader.info;
    editor_.SetFieldText("LevelTitle", info.title);
    editor_.SetFieldText("LevelDesc", info.description);
    editor_.SetFieldText("author", info.author);
    editor_.SetFieldText("objective", info.objective);
    editor_.SetFieldText("objective_failure", info.objectiveFailure);
    editor_.SetFieldText("prelevelicon", info.preLevelIcon);
    editor_.SetFieldText("permission", PermissionName(info.permission));
    // Permissions 1 and 3 make the level read-only. The level globals hold a second copy of the
    // switch, so both are set together.
    editor_.readOnly = info.permission == 1 || info.permission == 3;
    CurrentLevelGlobals().editorReadOnly = editor_.readOnly;
    editor_.SetLevelSize(info.width, info.height);

    // Difficulty is read from the XML here, not taken from info, and stored in the loader before
    // the field below uses it.
    loader.difficulty = DifficultyFromName(XmlGetTagText(globals, "difficulty", defaults));
    editor_.SetFieldText("music", info.music);
    editor_.SetFieldText("gamemode", GameModeKeyName(info.gameMode));
    editor_.SetFieldValue("filetype", loader.kind);
    editor_.SetFieldValue("difficulty", loader.difficulty);
    editor_.SetFieldValue("theme", info.theme);
    // The loader keeps the boundaries as top, bottom, left, right, so the indices here run 0, 2,
    // 3, 1.
    editor_.SetFieldValue("boundary_top", loader.boundaries[0]);
    editor_.SetFieldValue("boundary_left", loader.boundaries[2]);
    editor_.SetFieldValue("boundary_right", loader.boundaries[3]);
    editor_.SetFieldValue("boundary_bottom", loader.boundaries[1]);
    editor_.SetFieldValue("zoomFlimbID", loader.zoomFlimbId);
    // A tag is the name of a child element; its content is not read, and nameless nodes are
    // skipped.
    for (xmlNode* tag = XmlChildren(XmlGetChild(XmlChildren(globals), "tags")); tag; tag = XmlNext(tag))
        if (!XmlName(tag).empty())
            editor_.AddFieldEntry("tags", XmlName(tag));
}

void EditorModelBuilder::TakeView(const LevelLoader& loader, xmlNode* globals, xmlNode* defaults)
{
    const int32_t x = XmlGetTagInt(globals, "last_editor_x", defaults, -999);
    const int32_t y = XmlGetTagInt(globals, "last_editor_y", defaults, -999);
    const float zoom = XmlGetTagFloat(globals, "last_editor_zoom", defaults, 1.0f);
    // -999 stands for a missing coordinate, and one missing is enough to centre on the level: at
    // 2000 by 1000 with only x saved, the view goes to 1000, 500. The saved zoom applies either
    // way.
    if (x == -999 || y == -999)
        editor_.CentreView(loader.info.width / 2, loader.info.height / 2, zoom);
    else
        editor_.CentreView(x, y, zoom);
}

GroupSetup& EditorModelBuilder::Group(int32_t slot)
{
    // The caller writes into the editor's own record through this reference; slot must be a valid
    // index of the array.
    return editor_.groups[static_cast<size_t>(slot)];
}

void EditorModelBuilder::TakeDefaultGroup(int32_t slot)
{
    editor_.SetFieldValue("default_group", slot);
}

void EditorModelBuilder::AddTrap(ReadLevelTrap trap)
{
    editor_.AddObject(std::make_unique<MapTrap>(std::move(trap)), false, false, -1, false);
}

void EditorModelBuilder::AddFlimb(ReadLevelFlimb flimb)
{
    editor_.AddObject(std::make_unique<MapFlimb>(std::move(flimb)), false, false, -1, true);
}

void EditorModelBuilder::AddPrimitive(const ReadLevelPrimitive& primitive)
{
    auto placed = std::make_unique<MapPrimitive>(primitive);
    // Done before AddObject, because the pointer is moved away there.
    placed->SetImage(placed->fileName);
    editor_.AddObject(std::move(placed), false, false, -1, false);
}

void EditorModelBuilder::Finish()
{
    editor_.FixObjectIds();
    editor_.RenumberOrder();
    // Comes last, when ids and order numbers are final.
    editor_.CommitObjectStates();
}

void EditorModelBuilder::Fail()
{
    editor_.Reset();
}

bool LoadLevelIntoMap(MapEditor& editor, const std::string& path, std::string* said)
{
    // An open editor stays open: the load replaces its level and its undo history.
    const bool open = editor.IsOpen();
    editor.Reset();
    if (open)
        editor.Open();
    // The loader gets this local's address, so the builder has to outlive the read.
    EditorModelBuilder builder(editor);
    std::unique_ptr<LevelLoader> loader = LoadFlimbsLevel(path, kLevelLoadEditor, &builder);
    if (ConsoleParam* touchscreen = ConsoleParam::Find("touchscreen")) {
        // The old value is saved before it is overwritten with 0, and both happen before LoadLevel
        // runs.
        editor.rememberedTouchscreen = touchscreen->GetInt();
        touchscreen->SetInt(0);
    }
    const bool read = LoadLevel(*loader);
    CloseLevelDocument(*loader);
    // A failure without a text of its own gets the general sentence, so the player is told
    // something whenever the read fails.
    if (said)
        *said = read ? loader->notice : loader->failure.empty() ? "The level could not be read." : loader->failure;
    if (open)
        editor.Open(); // a failed read reset the editor
    return read;
}

bool ReloadEditorLevel(MapEditor& editor)
{
    // A copy, because the load takes the path by reference while it resets the editor and assigns
    // editor.path.
    const std::string path = editor.path;
    return LoadLevelIntoMap(editor, path);
}
