// Assembly and set files as users hand-edit them: the bytes go into a fresh editor as an
// assembly (inserted, undone, redone) and are read as a user set.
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

struct Harness {
    Harness()
    {
        UseTemporaryHome();
        DiscardLog();
        DXManager::GetDevice();
        StartOnSourceData(startup);
        std::filesystem::create_directories(GetUserPath("User\\Sets"));
    }
    GameStartup startup;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    harness.startup.MemoryFiles()->AddFile(kAssemblyPath, data, size);
    {
        MapEditor editor;
        SetCurrentEditor(&editor);
        editor.Open();
        if (InsertAssembly(kAssemblyPath) && !editor.selection.empty()) {
            editor.undo->Undo();
            editor.undo->Redo();
        }
        editor.Reset();
        SetCurrentEditor(nullptr);
    }
    std::ofstream(GetUserPath(SetFilePath(kSetName)), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ReadUserSet(kSetName);
    return 0;
}
