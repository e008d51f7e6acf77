/*
 * Covers the steps around entering the level editor: copying out the example levels, checking the
 * depth buffer, deleting a level file and opening one. Deleting and opening take a bare file name
 * and put the Level folder before it themselves. Opening loads into the one shared editor and
 * shows its window once the load has succeeded; after a failure the editor is reset and
 * EnterLevelEditor is called instead.
 */
#include "editor/EditorEntryMenu.h"

#include "app/FileManager.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "editor/EditorSave.h"
#include "editor/EditorScreen.h"
#include "editor/EditorServices.h"
#include "editor/LevelChooser.h"
#include "editor/LevelSettingsWindow.h"
#include "game/LevelLoader.h"
#include "game/LevelNames.h"
#include "gui/MessageBox.h"
#include "gui/WindowList.h"
#include "levelmodel/LevelEditorBuilder.h"
#include "levelmodel/MapEditor.h"
#include "media/DXManager.h"
#include "platform/gfx/Device.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

bool IsPlainLevelFileName(const std::string& file)
{
    // Refuses two dots in a row anywhere, so a..b is turned away though it has no separator; the
    // extension is not looked at.
    return !file.empty() && file.find_first_of("/\\:") == std::string::npos && file.find("..") == std::string::npos &&
           file[0] != '.';
}

} // namespace

int ExtractExampleLevels()
{
    int extracted = 0;
    for (const char* name : kExampleLevels) {
        const std::string gamePath = std::string("Level\\") + name;
        std::error_code error;
        // A copy already in the user folder is kept, with whatever was changed in it, and is not
        // counted.
        if (fs::exists(GetUserPath(gamePath), error))
            continue;
        if (ExtractFile(gamePath))
            ++extracted;
    }
    return extracted;
}

bool EditorStencilSupported()
{
    gfx::Device* device = DXManager::GetDevice();
    if (!device)
        return true; // headless: no device to draw through, nothing to check
    gfx::Ref<gfx::Surface> depthStencil;
    if ( gfx::FAILED(device->GetDepthStencilSurface(depthStencil.out())) || !depthStencil)
        return false;
    // Just this format passes, 24 bits of depth and 8 of stencil; another format with a stencil
    // gives false.
    return depthStencil->Format() == gfx::D3DFMT_D24S8;
}

bool DeleteUserLevel(const std::string& file)
{
    std::error_code error;
    // An empty host marks a refused name and ends the test below before the disk is touched.
    const std::string host = IsPlainLevelFileName(file) ? GetUserPath("Level\\" + file) : std::string();
    if (host.empty() || !fs::is_regular_file(host, error) || !fs::remove(host, error)) {
        WriteLog("Level editor: cannot delete [%s]%s%s\n", file.c_str(), error ? ": " : "",
                 error ? error.message().c_str() : "");
        ShowMessageBox(TranslateText("Error"), TranslateText("Cannot delete file! File in use?"));
        return false;
    }
    WriteLog("Level editor: deleted [%s]\n", file.c_str());
    return true;
}

void AskToDeleteChosenLevel(LevelChooser& chooser)
{
    const std::string file = chooser.GetSelectedLevelFile();
    if (file.empty())
        return;
    const std::string question =
        TranslateText("Are you sure you want to DELETE ") + "`" + chooser.GetSelectedLevelTitle() + "`?";
    // The Yes handler keeps a plain pointer, so the chooser must still exist when it runs; the
    // file name is its own copy.
    LevelChooser* target = &chooser;
    ShowMessageBox(TranslateText("Yikes"), question,
                   {{TranslateText("Yes"),
                     [target, file](Primitive*, Button*) {
                         DeleteUserLevel(file);
                         target->Refill();
                         target->SelectLevel(std::string(), false);
                     }},
                    {TranslateText("No"), nullptr}});
}

bool LoadLevelForEditing(const std::string& file)
{
    if (!IsPlainLevelFileName(file))
        return false;
    InstallEditorScreen();
    MapEditor& editor = Editor();
    DeactivateAllWindows();
    // The lowered copy just finds the extension in either case; the name is cut from the original
    // and keeps its capitals.
    const size_t extension = ToLowerAscii(file).rfind(kLevelExtension);
    SetTestedLevel(extension == std::string::npos ? file : file.substr(0, extension));
    editor.Open();
    std::string said;
    if (!LoadLevelIntoMap(editor, "Level\\" + file, &said)) {
        WriteLog("Level editor: [%s] could not be loaded\n", file.c_str());
        editor.Reset();
        EnterLevelEditor();
        ShowMessageBox(TranslateText("Error"), TranslateText("Error loading level") + "\n\n" + said);
        return false;
    }
    if (!said.empty())
        ShowMessageBox(TranslateText("Warning"), said, {}, true);
    // Loading is not an edit, so the mark is cleared after it.
    editor.modified = false;
    if (LevelSettingsWindow* settings = FindLevelSettingsWindow(editor))
        settings->ClearChanges();
    TheEditorScreen().CentreViewOn(editor, editor.viewX, editor.viewY, editor.viewZoom);
    OpenWindow(&editor, false);
    WriteLog("Level editor: opened [%s]\n", file.c_str());
    return true;
}
