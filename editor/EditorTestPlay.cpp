/*
 * Runs the level being edited as a test and then brings the editor back. RunTestPlay keeps the
 * editor's state, writes a test copy, resets the editor, sets the controller's editorTest flag and
 * hosts the copy. EndTestPlay reverses this: it closes the session, clears the flag, loads the
 * copy into the map and puts the kept state over it. The flag guards the way back, and g_kept
 * carries the state from one function to the other, so both must be set before anything can end
 * the test.
 */
#include "editor/EditorTestPlay.h"

#include "app/ConsoleParam.h"
#include "app/GameException.h"
#include "app/HostPath.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "editor/EditorSave.h"
#include "editor/EditorScreen.h"
#include "editor/EditorServices.h"
#include "editor/EditorToolBar.h"
#include "editor/LevelSettingsWindow.h"
#include "game/GameController.h"
#include "game/LevelGlobals.h"
#include "game/LevelLoader.h"
#include "game/LevelManager.h"
#include "game/LevelNames.h"
#include "gui/MessageBox.h"
#include "gui/WindowList.h"
#include "levelmodel/LevelEditorBuilder.h"
#include "levelmodel/MapEditor.h"
#include "media/SoundManager.h"
#include "session/GameSessions.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// What the test copy does not carry back into the editor.
struct KeptForTestPlay {
    std::string levelName;
    std::string fileType;
    std::string permission;
    bool readOnly = false;
    std::string testedLevel;
    bool modified = false;
    std::string path;
};

// Filled by RunTestPlay once the test copy is written, and read by EndTestPlay after the copy is
// loaded again.
KeptForTestPlay g_kept;

// RunTestPlay calls this before SaveTestLevel and Reset, so the values belong to the edited level
// and not to its copy.
KeptForTestPlay KeepEditorState(const MapEditor& editor)
{
    KeptForTestPlay kept;
    kept.levelName = editor.FieldText("LevelName");
    kept.fileType = editor.FieldText("filetype");
    kept.permission = editor.FieldText("permission");
    kept.readOnly = editor.readOnly;
    kept.testedLevel = TestedLevelName();
    kept.modified = editor.modified;
    kept.path = editor.path;
    return kept;
}

void RestoreEditorState(MapEditor& editor, const KeptForTestPlay& kept)
{
    editor.SetFieldText("LevelName", kept.levelName);
    editor.SetFieldText("filetype", kept.fileType);
    editor.SetFieldText("permission", kept.permission);
    editor.readOnly = kept.readOnly;
    CurrentLevelGlobals().editorReadOnly = kept.readOnly;
    SetTestedLevel(kept.testedLevel);
    if (LevelSettingsWindow* settings = FindLevelSettingsWindow(editor))
        settings->ClearChanges();
    // These two are assigned last, so whatever the field setters above do to them, the kept values
    // win.
    editor.modified = kept.modified;
    editor.path = kept.path;
}

void CloseTestSessions()
{
    // The in-game menu's way out may have deactivated the session already: it is closed all
    // the same, so that the level it ran is let go.
    const std::vector<Primitive*> windows = OpenWindows();
    // The loop runs over its own copy of the window list, so a Close that changes the open windows
    // does not disturb the iteration.
    for (Primitive* window : windows)
        if (window->name == "FlimbsGameBase")
            if (auto* session = dynamic_cast<FlimbsGameBase*>(window))
                session->Close();
}

// The test copy and its recording, once the editor has read the copy back (a review of the
// test play has ended by then).
void RemoveTestFiles()
{
    for (const std::string& file : {std::string("Level\\") + kEditorTestLevel,
                                    PlaybackFolder() + kEditorTestRecording + ".flimbs"}) {
        std::error_code error;
        const std::string host = HostPathForWrite(file);
        // The error_code overloads report failures instead of throwing. A file that does not
        // exist, such as a recording that was never made, is passed over without a warning; only a
        // failed removal is logged.
        if (!host.empty() && std::filesystem::exists(host, error) && !std::filesystem::remove(host, error))
            WriteLog("WARNING: the editor's test file [%s] stays: %s\n", file.c_str(), error.message().c_str());
    }
}

void StartTestAfterSaving()
{
    if (SaveLevel(Editor(), true))
        RunTestPlay();
}

} // namespace

bool EditorTestPlayRunning()
{
    return Controller().editorTest != 0;
}

void StartTestPlay()
{
    MapEditor& editor = Editor();
    if (editor.FieldText("LevelTitle").empty()) {
        // The settings stay in view even when they were open already: the title goes there.
        CloseEditorWindows(1);
        ShowKeptEditorWindow(LevelSettingsWindow::kName);
        ShowEditorMessage(TranslateText("Error"), TranslateText("You must first enter a level title."));
        return;
    }
    CloseEditorWindows(0);
    // The save is tried only when the level has no file name yet, and a save that fails ends the
    // attempt. A named level goes on to the question about unsaved changes.
    if (editor.FieldText("LevelName").empty() && !SaveLevel(editor, true))
        return;
    if (!editor.modified) {
        RunTestPlay();
        return;
    }
    ShowClosableMessageBox("Play Test", "Would you like to save your changes first?",
                           {{TranslateText("Yes"), [](Primitive*, Button*) { StartTestAfterSaving(); }},
                            {TranslateText("No"), [](Primitive*, Button* button) { RunTestPlay(button); }}});
}

void RunTestPlay(Button*)
{
    // A question box closes itself once its button's action has run.
    MapEditor& editor = Editor();
    const KeptForTestPlay kept = KeepEditorState(editor);
    const std::string testFile = SaveTestLevel(editor);
    // Up to here neither g_kept, the editor's map nor the flag has been touched, so a failed copy
    // leaves the user editing as before.
    if (testFile.empty()) {
        ShowEditorMessage(TranslateText("Failed"), TranslateText("Could not start level"));
        return;
    }
    g_kept = kept;
    if (ConsoleParam* touchscreen = ConsoleParam::Find("touchscreen"))
        touchscreen->SetInt(editor.rememberedTouchscreen);
    editor.Reset();
    // The flag must be set before the host is made. EndTestPlay returns at once without it, so a
    // constructor that throws could not bring the editor back.
    Controller().editorTest = 1;
    FlimbsGameHost* host = nullptr;
    try {
        host = new FlimbsGameHost(0, false);
    } catch (const GameException& failure) {
        EndTestPlay(failure.what());
        return;
    }
    OpenWindow(host, true);
    LevelRequest request;
    // The file name is captured by value, so the request does not depend on this function's local
    // variable.
    request.run = [host, testFile](GameClient&) { host->HostLevel(testFile); };
    request.onError = [](const std::string& error) { EndTestPlay(error); };
    host->SetFailureHandler([](const std::string& error) { EndTestPlay(error); });
    host->RunLevelRequest(request);
}

bool EndTestPlay(const std::string& error)
{
    // The constructor's exception, the request's error, the host's failure handler and the
    // ordinary return all end here. Once one of them has cleared the flag, a later call gets false
    // and changes nothing.
    if (!EditorTestPlayRunning())
        return false;
    CloseTestSessions();
    UpdateOpenWindows();
    Controller().editorTest = 0;
    soundManager.StopMusic();
    if (!error.empty())
        WriteLog("Couldn't play test: %s\n", error.c_str());
    InstallEditorScreen();
    MapEditor& editor = Editor();
    editor.Open();
    const std::string path = std::string("Level\\") + kEditorTestLevel;
    if (!LoadLevelIntoMap(editor, path)) {
        // The copy was written before the test: only a vanished file gets here.
        WriteLog("The level editor could not read its test copy [%s] back\n", path.c_str());
        // Without the copy there is no level to show, so the start menu takes the editor's place
        // and g_kept is not applied. The answer is still true because the test play did end.
        editor.Reset();
        EnterLevelEditor();
        return true;
    }
    RemoveTestFiles();
    // This has to follow the load, which fills the same map from the copy.
    RestoreEditorState(editor, g_kept);
    TheEditorScreen().CentreViewOn(editor, editor.viewX, editor.viewY, editor.viewZoom);
    OpenWindow(&editor, false);
    WriteLog("Level editor: back from the test play of [%s]\n", path.c_str());
    return true;
}

bool ReturnToEditorFromTestPlay()
{
    return EndTestPlay(std::string());
}
