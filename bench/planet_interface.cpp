// The campaign's planet screen at 1280 x 720 on the software device, on one core: one frame
// (update and drawing) of the overview with the globe, its markers, the president's greeting,
// the player's window, the top bar and the ribbon; and building the whole screen as the
// planet visit's worker does. Starts as the game does from the build's game folder.
#include "app/PlayerProfile.h"
#include "frontend/campaign/PlanetInterface.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/GuiClock.h"
#include "gui/WindowList.h"
#include "media/DXManager.h"
#include "platform/gfx/Device.h"
#include "tools/headless/HeadlessSession.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct PlanetInterfaceBench {
    PlanetInterfaceBench()
    {
        ok = DXManager::GetDevice() != nullptr;
        if (!ok)
            return;
        CurrentProfile().SetSingleplayerTotals(SingleplayerTotals{0, 3, 420, 0});
        FlimbMasterLevelList::Global().Clear();
        FlimbMasterLevelList::Global().Load(false);
        markers = FlimbMasterLevelList::Global().Entries().size();
    }

    HeadlessSession session{1280, 720};
    bool ok = false;
    size_t markers = 0;
};

PlanetInterfaceBench& Bench()
{
    static PlanetInterfaceBench bench;
    return bench;
}

void BM_PlanetOverviewFrame(benchmark::State& state)
{
    PlanetInterfaceBench& bench = Bench();
    if (!bench.ok) {
        state.SkipWithError("no device: run from the build's game folder");
        return;
    }
    auto* planet = new PlanetInterface;
    OpenWindow(planet, false);
    gfx::Device* device = DXManager::GetDevice();
    for (auto _ : state) {
        SetGuiFrameElapsed(16);
        UpdateOpenWindows();
        device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        DrawOpenWindows();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr); // the frame turns, as in the game
    }
    state.counters["bosses"] = double(bench.markers);
    CloseAllWindows();
}
BENCHMARK(BM_PlanetOverviewFrame)->Unit(benchmark::kMillisecond);

void BM_PlanetInterfaceBuild(benchmark::State& state)
{
    if (!Bench().ok) {
        state.SkipWithError("no device: run from the build's game folder");
        return;
    }
    for (auto _ : state) {
        auto planet = std::make_unique<PlanetInterface>();
        benchmark::DoNotOptimize(planet.get());
    }
}
BENCHMARK(BM_PlanetInterfaceBuild)->Unit(benchmark::kMillisecond);

} // namespace
