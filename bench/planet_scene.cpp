// The campaign globe at 1280 x 720 on the software device, on one core: one frame (update
// and drawing) of the whole planet turning slowly with its moon beside it and 12 level
// markers, the textures sampled through their mip chains. Starts as the game does from the
// build's game folder; the 12 boss levels are copies of the game's own, placed round the
// globe and held in memory.
#include "app/FileManager.h"
#include "app/MemoryFileManager.h"
#include "frontend/planet/FlimbsPlanetScene.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/GuiClock.h"
#include "gui/UiScale.h"
#include "media/DXManager.h"
#include "platform/gfx/Device.h"
#include "tools/headless/HeadlessSession.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

namespace {

// Twelve boss levels on the front half of the planet; false when the game's level is missing.
bool AddPlanetBenchLevels()
{
    std::ifstream in(ProgramFolderFromExecutable() + "/Level/f_dm_the_gardener.flevel");
    std::stringstream text;
    text << in.rdbuf();
    auto* memory = fileManager && fileManager->MemberCount() > 0
                       ? dynamic_cast<MemoryFileManager*>(fileManager->Member(fileManager->MemberCount() - 1))
                       : nullptr;
    if (text.str().empty() || !memory)
        return false;
    for (int i = 0; i < 12; ++i) {
        const int longitude = -75 + (i % 6) * 30, latitude = (i < 6) ? 20 : -25;
        std::string level = std::regex_replace(text.str(), std::regex("<longitude>[^<]*</longitude>"),
                                               "<longitude>" + std::to_string(longitude) + "</longitude>");
        level = std::regex_replace(level, std::regex("<latitude>[^<]*</latitude>"),
                                   "<latitude>" + std::to_string(latitude) + "</latitude>");
        level = std::regex_replace(level, std::regex("<elevation>[^<]*</elevation>"), "<elevation>700</elevation>");
        const std::string name = "Level\\f_dm_bench_marker_" + std::to_string(10 + i) + ".flevel";
        memory->AddFile(name, level.data(), level.size());
    }
    fileManager->IndexNames(nullptr, 0, nullptr);
    FlimbMasterLevelList::Global().Clear();
    FlimbMasterLevelList::Global().Load(false);
    return true;
}

struct PlanetSceneBench {
    PlanetSceneBench()
    {
        ok = DXManager::GetDevice() != nullptr && AddPlanetBenchLevels();
        if (!ok)
            return;
        scene = std::make_unique<FlimbsPlanetScene>();
        scene->SetPosition(0, 0);
        scene->SetSize(1000, 1000);
        scene->UpdateAbsolutePosition();
        scene->RotateTo(0, 10, 0);
        scene->autoRotate = true;
        markers = scene->Markers().size();
    }

    void Frame()
    {
        gfx::Device* device = DXManager::GetDevice();
        SetGuiFrameElapsed(16);
        device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        scene->Update();
        scene->Draw();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr); // the frame turns, as in the game
    }

    HeadlessSession session{1280, 720};
    bool ok = false;
    size_t markers = 0;
    std::unique_ptr<FlimbsPlanetScene> scene;
};

void BM_PlanetSceneFrame(benchmark::State& state)
{
    static PlanetSceneBench bench;
    if (!bench.ok) {
        state.SkipWithError("no device or levels: run from the build's game folder");
        return;
    }
    for (auto _ : state)
        bench.Frame();
    state.counters["markers"] = double(bench.markers);
}
BENCHMARK(BM_PlanetSceneFrame)->Unit(benchmark::kMillisecond);

} // namespace
