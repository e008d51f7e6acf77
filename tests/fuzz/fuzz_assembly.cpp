// Assembly and set files as users hand-edit them: the bytes go into the editor's empty level
// as an assembly (inserted, undone, redone, undone) and are read as a user set.
#include "FuzzHome.h"
#include "FuzzStart.h"
#include "app/MemoryFileManager.h"
#include "app/UserFolders.h"
#include "editor/Assemblies.h"
#include "editor/PrimViewer.h"
#include "levelmodel/EditorServices.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/UndoHistory.h"
#include "media/DXManager.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* const kAssemblyPath = "User\\Assemblies\\fuzz.flevel";
const char* const kSetName = "fuzz";

// The editor is opened once, with its windows, which are the same for every input (building
// them took most of an input's time); each input starts from its empty level.
struct Harness {
    Harness()
    {
        UseTemporaryHome();
        DiscardLog();
        DXManager::GetDevice();
        StartOnSourceData(startup);
        std::filesystem::create_directories(GetUserPath("User\\Sets"));
        SetCurrentEditor(&editor);
        editor.Open();
    }
    ~Harness()
    {
        editor.Reset();
        SetCurrentEditor(nullptr);
    }
    GameStartup startup;
    MapEditor editor; // goes before the start-up's services
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    harness.startup.MemoryFiles()->AddFile(kAssemblyPath, data, size);
    {
        MapEditor& editor = harness.editor;
        if (InsertAssembly(kAssemblyPath) && !editor.selection.empty()) {
            editor.undo->Undo();
            editor.undo->Redo();
            // Taken out again as the editor takes it out.
            editor.undo->Undo();
        }
        editor.ClearObjects();
    }
    std::ofstream(GetUserPath(SetFilePath(kSetName)), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ReadUserSet(kSetName);
    return 0;
}
