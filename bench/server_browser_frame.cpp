// The server browser at 1280 x 720 on the software device, on one core: one frame (update
// and drawing) with 100 servers in the grid. The LAN listener binds 127.0.0.1 only and no
// listing service is set, so nothing leaves the machine. Starts as the game does from the
// build's game folder.
#include "gui/GuiClock.h"
#include "gui/WindowList.h"
#include "media/DXManager.h"
#include "media/InputClock.h"
#include "multiplayer/ServerBrowser.h"
#include "net/LanServerListener.h"
#include "net/NetSettings.h"
#include "net/WebStats.h"
#include "platform/gfx/Device.h"
#include "tools/headless/HeadlessSession.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

uint32_t g_browserNow = 1000;

struct ServerBrowserBench {
    ServerBrowserBench()
    {
        ok = DXManager::GetDevice() != nullptr;
        SetInputClock([] { return g_browserNow; });
        GetNetSettings().lanGroup = "127.0.0.1";
        GetNetSettings().lanPort = 0;
        GlobalWebStats().SetBaseUrls({});
        browseInternet = true;
        browser = ShowServerBrowser();
        for (int i = 0; i < 100; ++i) {
            ServerRecord record;
            record.serverID[0] = uint8_t(i);
            record.serverID[1] = uint8_t(i >> 8);
            record.server_name = "Server number " + std::to_string(i);
            record.level_title = "Level " + std::to_string(i % 17);
            record.gameMode = i % 7;
            record.players = i % 9;
            record.max_players = 8;
            record.server_state = i % 6;
            record.game_version = 124;
            ServerGridWindow::OnServerEvent(record, kServerChanged, browser->GridWindow(), i == 99);
        }
    }

    void Frame()
    {
        gfx::Device* device = DXManager::GetDevice();
        g_browserNow += 16;
        SetGuiFrameElapsed(16);
        device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        browser->Update();
        browser->Draw();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr); // the frame turns, as in the game
    }

    HeadlessSession session{1280, 720};
    bool ok = false;
    ServerBrowserInterface* browser = nullptr;
};

void BM_ServerBrowserFrame100Rows(benchmark::State& state)
{
    static ServerBrowserBench bench;
    if (!bench.ok) {
        state.SkipWithError("no device: run from the build's game folder");
        return;
    }
    for (auto _ : state)
        bench.Frame();
}
BENCHMARK(BM_ServerBrowserFrame100Rows)->Unit(benchmark::kMillisecond);

} // namespace
