// The FlimbMaster map of the fixture boss level at 1280 x 720 on the software device, on one
// core: one frame (update and drawing) of the open map with the preview window of one of
// its puzzles slid up over it. Starts as the game does from the build's game folder.
#include "app/PlayerProfile.h"
#include "app/XmlUtil.h"
#include "frontend/campaign/FlimbMasterMap.h"
#include "frontend/campaign/MapLevelPreview.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/GuiClock.h"
#include "media/DXManager.h"
#include "platform/gfx/Device.h"
#include "tools/headless/HeadlessSession.h"
#include "traps_flow/LevelTrap.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

struct CampaignMapBench {
    CampaignMapBench()
    {
        std::ifstream in(std::string(FLIMBS_BENCH_SOURCE_DIR) + "/tests/frontend/fixtures/boss_map.flevel");
        std::stringstream text;
        text << in.rdbuf();
        const std::string level = text.str();
        boss.bossName = "Fixture Boss";
        boss.document = XmlParseBuffer(level.data(), level.size(), "boss_map.flevel");
        ok = DXManager::GetDevice() != nullptr && boss.document != nullptr;
        if (!ok)
            return;
        map = std::make_unique<FlimbMasterMap>(&boss);
        map->SetPosition(0.0f, 0.0f);
        map->UpdateAbsolutePosition();
        map->originX = 640;
        map->originY = 360;
        map->SetZoom(1.0f);
        for (LevelTrap* node : map->Nodes())
            if (node->isUnlocked) {
                map->OpenNode(node);
                break;
            }
        if (map->Preview())
            map->Preview()->WaitForWorker(60000);
        for (int i = 0; i < 60; ++i)
            Frame();
    }

    void Frame()
    {
        gfx::Device* device = DXManager::GetDevice();
        SetGuiFrameElapsed(16);
        device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        map->Update();
        map->Draw();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr); // the frame turns, as in the game
    }

    HeadlessSession session{1280, 720};
    bool ok = false;
    FlimbMasterEntry boss;
    std::unique_ptr<FlimbMasterMap> map;
};

void BM_CampaignMapFrame(benchmark::State& state)
{
    static CampaignMapBench bench;
    if (!bench.ok) {
        state.SkipWithError("no device or fixture level: run from the build's game folder");
        return;
    }
    for (auto _ : state)
        bench.Frame();
    state.counters["nodes"] = double(bench.map->Nodes().size());
    state.counters["preview"] = bench.map->Preview() ? 1.0 : 0.0;
}
BENCHMARK(BM_CampaignMapFrame)->Unit(benchmark::kMillisecond);

} // namespace
