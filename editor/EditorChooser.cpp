// The editor's file chooser as the traps' panels open it: sounds through the file picker,
// pictures through the primitive viewer with a pick handler; and the terrain viewer of the
// tool bar.
#include "editor/EditorScreen.h"
#include "editor/EditorServices.h"
#include "editor/FilePicker.h"
#include "editor/PrimViewer.h"
#include "editor/ThumbnailViewer.h"
#include "world/GameHooks.h"

void OpenEditorChooser(ChooserKind kind, const std::string& title, const std::string& startFolder,
                       FileChosenHandler handler)
{
    if (kind == ChooserKind::Sound) {
        OpenFilePicker(startFolder, [handler = std::move(handler)](const std::string& filename) {
            if (handler && !filename.empty())
                handler(ChosenFile{filename});
        });
        return;
    }
    // A window of its own over the editor: the editor screen draws the level over its children.
    OpenPrimViewer(
        nullptr,
        [handler = std::move(handler)](FlimbsPrimViewer& viewer, ThumbControl& thumb) {
            ChosenFile chosen{thumb.path};
            SpriteSheetInfo sheet;
            if (ReadSpriteSheetInfo(thumb.path, sheet)) {
                chosen.animation = true;
                chosen.frameWidth = sheet.frameWidth;
                chosen.frameHeight = sheet.frameHeight;
                chosen.frameRate = sheet.frameRate;
            }
            viewer.Deactivate();
            if (handler)
                handler(chosen);
        },
        startFolder, title, false, false);
}

void InstallEditorFileChooser() { CurrentGameHooks().openFileChooser = OpenEditorChooser; }

FlimbsPrimViewer* OpenTerrainViewer()
{
    return OpenPrimViewer(nullptr, nullptr, TheEditorScreen().options.primitiveFolder + "\\", "Add Terrain", false,
                          true);
}
