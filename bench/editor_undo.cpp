// The level editor's undo and redo of a large deletion (one core): a level of N traps (a mix
// of kinds, those that hold other traps among them) all selected and deleted as the Delete
// key does, then the deletion undone (every trap made anew at its place) and redone. The
// cost should follow N (20,000 traps: well under a second each way). Run from the build's
// game folder.
#include "editor/EditorScreen.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapTrap.h"
#include "tools/replaycheck/HeadlessGame.h"
#include "traps/Trap.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string FreshHome()
{
    std::string home = (std::filesystem::temp_directory_path() / "flimbs-bench-XXXXXX").string();
    if (char* made = mkdtemp(home.data()))
        setenv("FLIMBS_HOME", made, 1);
    return home;
}

struct UndoBench {
    explicit UndoBench(int traps) : home(FreshHome()), game(1280, 720)
    {
        InstallEditorScreen();
        MapEditor& editor = Editor();
        editor.Open();
        editor.ClearObjects();
        editor.SetLevelSize(4096, 2048);
        const int kinds[] = {21, 22, 1, 4, 6, 8, 9, 12, 20, 24, 34, 36, 39, 42};
        for (int i = 0; i < traps; ++i) {
            auto trap = std::make_unique<MapTrap>(Trap::Create(kinds[i % 14]));
            trap->SetPosition((i * 197) % 4000 + 40, (i * 89) % 1900 + 60);
            editor.AddObject(std::move(trap), false, false, -1, false);
        }
        editor.RenumberOrder();
        editor.CommitObjectStates();
    }
    ~UndoBench()
    {
        Editor().Reset();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    // Every trap selected and deleted in one step, as the Delete key does.
    static void DeleteAll()
    {
        MapEditor& editor = Editor();
        std::vector<MapObject*> doomed;
        for (const auto& trap : editor.Traps())
            doomed.push_back(trap.get());
        for (MapObject* object : doomed)
            editor.undo->RecordChange(object, kUndoDeleted);
        editor.selection.clear();
        editor.DeleteObjects(doomed);
        editor.undo->CommitStep();
    }

    std::string home;
    HeadlessGame game;
};

void BM_EditorDeleteTraps(benchmark::State& state)
{
    UndoBench bench(int(state.range(0)));
    for (auto _ : state) {
        UndoBench::DeleteAll();
        state.PauseTiming();
        Editor().undo->Undo();
        state.ResumeTiming();
    }
    state.counters["traps"] = double(Editor().Traps().size());
}

void BM_EditorUndoDeletedTraps(benchmark::State& state)
{
    UndoBench bench(int(state.range(0)));
    UndoBench::DeleteAll();
    for (auto _ : state) {
        Editor().undo->Undo();
        state.PauseTiming();
        if (Editor().Traps().size() != size_t(state.range(0)))
            state.SkipWithError("the undo did not bring every trap back");
        Editor().undo->Redo();
        state.ResumeTiming();
    }
    state.counters["traps"] = double(state.range(0));
}

void BM_EditorRedoDeletedTraps(benchmark::State& state)
{
    UndoBench bench(int(state.range(0)));
    UndoBench::DeleteAll();
    for (auto _ : state) {
        state.PauseTiming();
        Editor().undo->Undo();
        state.ResumeTiming();
        Editor().undo->Redo();
        if (!Editor().Traps().empty())
            state.SkipWithError("the redo left traps");
    }
    state.counters["traps"] = double(state.range(0));
}

BENCHMARK(BM_EditorDeleteTraps)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorUndoDeletedTraps)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorRedoDeletedTraps)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
