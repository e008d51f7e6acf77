// The level editor on the software device at 1280 x 720 (one core): a frame of a large
// level (4096 x 2048, 1,500 primitives, 200 traps, 500 flimbs; budget 8 ms) with the grid
// on and objects selected, and a save of it (budget 1 s). Run from the build's game folder;
// BM_EditorPicture writes editor-screen.png there: a shipped level in the editor with the
// grid, a selection with bounds and order numbers, hotspots, trap links and metal shown.
// The same frame with the primitive viewer over it; BM_PrimViewerPicture writes
// prim-viewer.png: the viewer's grid of terrain thumbnails over a shipped level;
// BM_EditorHudPicture writes editor-hud.png: the HUD with its tool bar, status line and
// the selected trap's preview, the level settings and the "Add Contraption" palette open.
#include "app/Log.h"
#include "app/UserFolders.h"
#include "editor/AddTrapWindow.h"
#include "editor/EditorSave.h"
#include "editor/EditorToolBar.h"
#include "editor/EditorScreen.h"
#include "editor/EditorServices.h"
#include "editor/PrimViewer.h"
#include "editor/ThumbnailViewer.h"
#include "view/EditorViewPort.h"
#include "game/LevelFile.h"
#include "game/LevelLoader.h"
#include "gui/WindowList.h"
#include "levelmodel/LevelEditorBuilder.h"
#include "levelmodel/LevelWriter.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "media/DXManager.h"
#include "media/PngFile.h"
#include "platform/gfx/Device.h"
#include "tools/replaycheck/HeadlessGame.h"
#include "traps/ModifyLandTrap.h"
#include "traps/MushBombTrap.h"
#include "traps/SlingShotTrap.h"
#include "traps/Trap.h"
#include "traps_flow/ProximityTrap.h"
#include "world/Flimb.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each benchmark here builds an EditorBench on its stack, checks its loaded flag, changes the
// editor's options or selection, and then times Frame or a save. The bench owns a temporary home
// folder and a headless game, but the editor and its screen are shared objects reached through
// Editor() and TheEditorScreen(). The order therefore matters: home folder, game, level file,
// editor, load, then some untimed frames. The timing runs use a generated level, while the picture
// runs use a shipped one and read the back buffer into a PNG after the loop.
constexpr int kWidth = 1280, kHeight = 720;
const char* const kLevel = "Level\\m_dm_bench_editor.flevel";

// mkdtemp overwrites the six X characters inside the string's own buffer, so the returned string
// is the real folder name. FLIMBS_HOME is set only when the folder was made; on failure the
// environment stays as it was and the unfilled pattern is returned.
std::string FreshHome()
{
    std::string home = (std::filesystem::temp_directory_path() / "flimbs-bench-XXXXXX").string();
    if (char* made = mkdtemp(home.data()))
        setenv("FLIMBS_HOME", made, 1);
    return home;
}

// Builds the level from index arithmetic instead of random numbers, so repeated runs measure the
// same layout. Needs the headless game to be up already, since it creates real traps and flimbs.
void WriteLargeLevel()
{
    LevelDescription level;
    level.title = "Bench";
    level.width = 4096;
    level.height = 2048;
    for (int g = 0; g < 8; ++g) {
        level.groups[size_t(g)].present = 1;
        level.groups[size_t(g)].available = 1;
    }
    // Owns the placed objects until the function returns. The three lists below hold bare pointers
    // into it for BuildLevelDocument, so it has to outlive that call.
    std::vector<std::unique_ptr<MapObject>> objects;
    std::vector<const MapObject*> traps, flimbs, primitives;
    const char* const files[] = {"Graphics\\Terrain\\ground.png", "Graphics\\Terrain\\rock.png",
                                 "Graphics\\Terrain\\girder.png"};
    const int kinds[] = {21, 22, 1, 4, 6, 8, 9, 12, 20, 24, 34, 42};
    for (int i = 0; i < 200; ++i) {
        auto trap = std::make_unique<MapTrap>(Trap::Create(kinds[i % 12]));
        // The multipliers scatter the traps and the remainders keep them inside the level: x stays
        // within 40 to 4039 and y within 60 to 1959. Trap 21, for example, gives 4137 % 4000 + 40
        // = 177 and 1869 % 1900 + 60 = 1929.
        trap->SetPosition((i * 197) % 4000 + 40, (i * 89) % 1900 + 60);
        traps.push_back(trap.get());
        objects.push_back(std::move(trap));
    }
    for (int i = 0; i < 500; ++i) {
        auto flimb = std::make_unique<Flimb>();
        flimb->Init();
        // Cycles through the eight groups marked present above, so the 500 flimbs split into 63
        // for groups 0 to 3 and 62 for groups 4 to 7.
        flimb->group = uint8_t(i % 8);
        flimb->type = 3;
        auto placed = std::make_unique<MapFlimb>(std::move(flimb));
        placed->SetPosition((i * 53) % 4000 + 40, (i * 31) % 1900 + 60);
        flimbs.push_back(placed.get());
        objects.push_back(std::move(placed));
    }
    for (int i = 0; i < 1500; ++i) {
        auto primitive = std::make_unique<MapPrimitive>();
        primitive->fileName = files[i % 3];
        primitive->SetPositionF(float((i * 173) % 4096), float((i * 71) % 2048));
        // Mostly quarter turns, with 15 degrees added to every seventh piece so that some are
        // drawn at an oblique angle. Piece 7 gets 3 * 90 + 15 = 285, piece 8 gets 0.
        primitive->rotation = float((i % 4) * 90 + (i % 7 == 0 ? 15 : 0));
        primitive->bashType = i % 11 == 0 ? 2 : 1;
        // Gives the primitives distinct, consecutive order numbers from 0 to 1499, in the same
        // sequence as the list.
        primitive->mapOrder = i;
        primitives.push_back(primitive.get());
        objects.push_back(std::move(primitive));
    }
    XmlDocument doc = BuildLevelDocument(level, traps, flimbs, primitives);
    SaveLevelDocument(doc.get(), kLevel, true);
}

// The editor open on a level over the headless game.
struct EditorBench {
    // The member order does real work here: home is initialised before game, so FLIMBS_HOME is
    // already set when the game is constructed. A failed load does not throw; it leaves loaded
    // false, and the caller has to test that before using the level.
    explicit EditorBench(const std::string& level, bool writeLarge) : home(FreshHome()), game(kWidth, kHeight)
    {
        if (writeLarge)
            WriteLargeLevel();
        InstallEditorScreen();
        EditorScreen& screen = TheEditorScreen();
        screen.viewArea = gfx::RECT{0, 0, kWidth, kHeight};
        MapEditor& editor = Editor();
        editor.Open();
        loaded = LoadLevelIntoMap(editor, level);
        // Copies the last five log lines to stderr, because the destructor removes the temporary
        // home folder and the benchmark's own message gives no cause.
        if (!loaded)
            std::system(("tail -5 '" + LogFilePath() + "' >&2").c_str());
        screen.CentreViewOn(editor, editor.width / 2, editor.height / 2, 0.0f);
        OpenWindow(&editor, false);
        // These frames run in the constructor, outside the timed loop, so the settling is not part
        // of the figures.
        for (int i = 0; i < 40; ++i) // the zoom settles
            Frame();
    }
    // The editor outlives this object, so it is reset for the next benchmark. The body runs before
    // the members are destroyed, which means the game still exists during the reset. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    ~EditorBench()
    {
        Editor().Reset();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    // Updates the windows before drawing them, so the picture shows the state of this same frame.
    // The depth buffer is cleared along with the colour.
    void Frame()
    {
        UpdateOpenWindows();
        gfx::Device* device = DXManager::GetDevice();
        device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET | gfx::D3DCLEAR_ZBUFFER, 0xFF1A2433u, 1.0f, 0);
        device->BeginScene();
        DrawOpenWindows();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr); // the frame turns, as in the game
    }
    // Saves what the latest Frame left in the back buffer, so at least one frame must have run
    // since the last change that should be visible.
    bool WritePicture(const std::string& path) const
    {
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        // Stores the pixels row by row, so (5, 2) lands at 2 * 1280 + 5 = 2565. The OR forces
        // alpha to 255, which makes the PNG opaque whatever alpha the drawing left behind.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels[size_t(y) * kWidth + size_t(x)] =
                    DXManager::GetBackBuffer()->ReadPixel(uint32_t(x), uint32_t(y)) | 0xFF000000u;
        return WritePngFile(path, pixels.data(), kWidth, kHeight);
    }
    // Picks the first count traps, or fewer if the level has fewer, and then the first primitive
    // if there is one. Select(5) on the large level thus covers six objects of two sorts.
    void Select(size_t count)
    {
        MapEditor& editor = Editor();
        for (size_t i = 0; i < count && i < editor.Traps().size(); ++i)
            editor.ToggleSelection(editor.Traps()[i].get(), true);
        if (!editor.Primitives().empty())
            editor.ToggleSelection(editor.Primitives().front().get(), true);
        // Done once after the loop, since the bounds depend on the whole selection.
        editor.UpdateSelectionBounds();
        editor.orderChanged = true;
    }

    std::string home;
    HeadlessGame game;
    bool loaded = false;
};

void BM_EditorFrame(benchmark::State& state)
{
    EditorBench bench(kLevel, true);
    if (!bench.loaded) {
        state.SkipWithError("the level did not load for editing");
        return;
    }
    TheEditorScreen().options.enableGrid = true;
    bench.Select(5);
    for (auto _ : state)
        bench.Frame();
    state.counters["objects"] = double(Editor().ObjectCount());
    // Read after the loop, so this is the count for the final frame and not a sum over the run.
    state.counters["drawn"] = double(TheEditorScreen().objectsDrawnLastFrame);
}
// The fixed iteration count keeps the library from calling the function repeatedly to find one,
// which would write and load the large level again every time.
BENCHMARK(BM_EditorFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_EditorSave(benchmark::State& state)
{
    EditorBench bench(kLevel, true);
    if (!bench.loaded) {
        state.SkipWithError("the level did not load for editing");
        return;
    }
    // Saves under a second name, so the level that was loaded is not overwritten between
    // iterations.
    for (auto _ : state)
        if (!SaveLevelDocument(Editor(), "Level\\m_dm_bench_saved.flevel"))
            state.SkipWithError("the level was not saved");
}
BENCHMARK(BM_EditorSave)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EditorPicture(benchmark::State& state)
{
    EditorBench bench("Level\\s_dm_trap_gauntlet.flevel", false);
    if (!bench.loaded) {
        state.SkipWithError("the level did not load for editing");
        return;
    }
    EditorOptions& options = TheEditorScreen().options;
    options.enableGrid = true;
    options.showHotspots = true;
    options.showMetalPrims = true;
    // Two pieces of terrain shown as metal (in memory only).
    for (size_t i = 0; i < 2 && i < Editor().Primitives().size(); ++i)
        if (auto* prim = dynamic_cast<MapPrimitive*>(Editor().Primitives()[i].get()))
            prim->bashType = 2;
    // Comes after the options and the metal pieces have been changed directly, so the grid is
    // rebuilt from the final state.
    TheEditorScreen().RebuildGrid(Editor());
    bench.Select(4);
    for (auto _ : state)
        bench.Frame();
    if (!bench.WritePicture("editor-screen.png"))
        state.SkipWithError("the picture was not written");
}
// One iteration is enough for the picture, as the constructor has already run its settling frames.
BENCHMARK(BM_EditorPicture)->Unit(benchmark::kMillisecond)->Iterations(1);

// The primitive viewer over the editor, its grid filled from the terrain set (every picture
// below Graphics\Primitives); the frames are timed once every thumbnail is cached.
FlimbsPrimViewer* OpenFilledPrimViewer(EditorBench& bench)
{
    FlimbsPrimViewer* viewer = OpenTerrainViewer();
    viewer->SearchPrimitives("");
    viewer->Grid()->SelectIndex(7);
    // The limit is read again on each pass, so it follows the list if that grows while frames run.
    // The extra five frames are slack: 20 thumbnails give 25 frames.
    for (size_t i = 0; i < viewer->Grid()->Thumbs().size() + 5; ++i) // one new thumbnail a frame
        bench.Frame();
    return viewer;
}

void BM_EditorFrameWithPrimViewer(benchmark::State& state)
{
    EditorBench bench(kLevel, true);
    if (!bench.loaded) {
        state.SkipWithError("the level did not load for editing");
        return;
    }
    TheEditorScreen().options.enableGrid = true;
    bench.Select(5);
    FlimbsPrimViewer* viewer = OpenFilledPrimViewer(bench);
    for (auto _ : state)
        bench.Frame();
    state.counters["thumbnails"] = double(viewer->Grid()->Thumbs().size());
}
BENCHMARK(BM_EditorFrameWithPrimViewer)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_PrimViewerPicture(benchmark::State& state)
{
    EditorBench bench("Level\\s_dm_trap_gauntlet.flevel", false);
    if (!bench.loaded) {
        state.SkipWithError("the level did not load for editing");
        return;
    }
    // The returned viewer is not needed here, only its effect on the screen.
    OpenFilledPrimViewer(bench);
    for (auto _ : state)
        bench.Frame();
    if (!bench.WritePicture("prim-viewer.png"))
        state.SkipWithError("the picture was not written");
}
BENCHMARK(BM_PrimViewerPicture)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EditorHudPicture(benchmark::State& state)
{
    EditorBench bench("Level\\s_dm_trap_gauntlet.flevel", false);
    if (!bench.loaded) {
        state.SkipWithError("the level did not load for editing");
        return;
    }
    MapEditor& editor = Editor();
    ShowKeptEditorWindow("Level-Settings");
    auto* palette = new AddTrapWindow;
    palette->SetPosition(330.0f, 60.0f);
    // The palette is handed to the editor as a child, and nothing in this function deletes it.
    editor.AddChild(palette);
    // The test guards front(), which is undefined on an empty list.
    if (!editor.Traps().empty())
        editor.ToggleSelection(editor.Traps().front().get(), true);
    editor.messages.Add("Your level has been saved.", -1);
    for (auto _ : state)
        bench.Frame();
    if (!bench.WritePicture("editor-hud.png"))
        state.SkipWithError("the picture was not written");
}
BENCHMARK(BM_EditorHudPicture)->Unit(benchmark::kMillisecond)->Iterations(30);

// A new trap of the kind placed in the editor at (x, y), as its class.
template <class T>
T* PlaceTrap(MapEditor& editor, int32_t kind, int x, int y)
{
    // The kind number and T must agree: the cast gives null for a trap of another class, and the
    // callers use the result directly. The pointer is taken before the move and stays a borrowed
    // one, since the placed object goes to the editor.
    auto placed = std::make_unique<MapTrap>(Trap::Create(kind));
    auto* trap = dynamic_cast<T*>(placed->GetTrap());
    placed->SetPosition(x, y);
    editor.AddObject(std::move(placed));
    return trap;
}

void BM_EditorTrapsPicture(benchmark::State& state)
{
    EditorBench bench("Level\\s_dm_trap_gauntlet.flevel", false);
    // The second test matters because the scene below moves the level's first primitive; testing
    // loaded first avoids looking into a level that did not load.
    if (!bench.loaded || Editor().Primitives().empty()) {
        state.SkipWithError("the level did not load for editing");
        return;
    }
    MapEditor& editor = Editor();
    TheEditorScreen().options.trapGuides = true;
    // The constructor centred the view on this same point, so the scene is laid out by offsets
    // from it, from 300 left to 380 right.
    const int cx = editor.width / 2, cy = editor.height / 2;
    // A modify-land pair that carries a primitive 160 pixels right and back, predicted, with
    // a custom centre.
    auto* prim = dynamic_cast<MapPrimitive*>(editor.Primitives().front().get());
    prim->SetPositionF(float(cx - 220), float(cy + 60));
    auto* there = PlaceTrap<ModifyLandTrap>(editor, ModifyLandTrap::kKind, cx - 300, cy - 80);
    auto* back = PlaceTrap<ModifyLandTrap>(editor, ModifyLandTrap::kKind, cx - 240, cy - 80);
    for (ModifyLandTrap* land : {there, back}) {
        ModifyLandTarget record;
        record.prim_id = int32_t(prim->id);
        land->targets = {record};
        land->relative = 1;
        land->custom_center = 1;
        land->x_center = cx - 140;
        land->y_center = cy + 140;
        land->show_prim_prediction = 1;
    }
    // The two traps mirror each other: +160 and then -160 cancel out, so the pair brings the
    // primitive back to where it began.
    there->x_final_pos = 160;
    there->x_pos_delta = 2.0f;
    back->x_final_pos = -160;
    back->x_pos_delta = -2.0f;
    // Links go by trap id, so both traps must be placed before either can name the other. Together
    // they form a loop, there to back to there.
    there->SetLink(TrapLink{0, back->id});
    back->SetLink(TrapLink{0, there->id});
    // Prediction runs last, once targets, distances and links are set. Each trap starts with its
    // own empty visited list, so nothing recorded for the first carries over to the second.
    for (ModifyLandTrap* land : {there, back}) {
        std::vector<const ModifyLandTrap*> visited;
        land->Predict(visited);
    }
    // A proximity that shows one trap and hides another.
    auto* proximity = PlaceTrap<ProximityTrap>(editor, 24, cx + 40, cy - 160);
    Trap* shown = PlaceTrap<Trap>(editor, 25, cx + 220, cy - 220);
    Trap* hidden = PlaceTrap<Trap>(editor, 25, cx + 260, cy - 60);
    // The actions name their traps by id, which is why the two targets are placed first.
    proximity->actions = {TriggerAction{int32_t(shown->id), TriggerAction::kShow, 0, -1},
                          TriggerAction{int32_t(hidden->id), TriggerAction::kHide, 10, -1}};
    // A sling's path and a mush-bomb's reach.
    auto* sling = PlaceTrap<SlingShotTrap>(editor, SlingShotTrap::kKind, cx + 40, cy + 40);
    sling->rotation = 60.0f;
    sling->slingMagnitude = 24;
    sling->showPrediction = 1;
    auto* bomb = PlaceTrap<MushBombTrap>(editor, MushBombTrap::kKind, cx + 380, cy + 120);
    bomb->maxRadius = 120;
    bomb->radiusStep = 20;
    bomb->mushType = 3;
    editor.selection.clear();
    // The explicit list type is needed because the four pointers have different classes and only
    // share Trap as a base. PlaceTrap returned the inner traps, so FindTrap looks up what the
    // editor selects. The sling is left out of the selection and has showPrediction set instead.
    for (Trap* trap : std::initializer_list<Trap*>{there, back, proximity, bomb})
        editor.ToggleSelection(editor.FindTrap(trap->id), true);
    editor.UpdateSelectionBounds();
    for (auto _ : state)
        bench.Frame();
    if (!bench.WritePicture("editor-traps.png"))
        state.SkipWithError("the picture was not written");
}
BENCHMARK(BM_EditorTrapsPicture)->Unit(benchmark::kMillisecond)->Iterations(10);

// The large level's frame with 50 traps selected (their link overlays drawn).
void BM_EditorFrameFiftySelected(benchmark::State& state)
{
    EditorBench bench(kLevel, true);
    if (!bench.loaded) {
        state.SkipWithError("the level did not load for editing");
        return;
    }
    TheEditorScreen().options.trapGuides = true;
    // Takes 50 of the 200 traps plus the first primitive, so 51 objects are passed for selection.
    bench.Select(50);
    for (auto _ : state)
        bench.Frame();
    state.counters["selected"] = double(Editor().selection.size());
}
BENCHMARK(BM_EditorFrameFiftySelected)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
