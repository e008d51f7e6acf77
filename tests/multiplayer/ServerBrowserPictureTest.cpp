// The server browser drawn at 1280 x 720 on the software device and written to
// <build>/server-browser.png: three LAN servers and one from the internet listing, the
// listed one selected.
#include "../gui/VideoFixture.h"

#include "app/UserFolders.h"
#include "gui/DataGridView.h"
#include "gui/WindowList.h"
#include "media/PngFile.h"
#include "multiplayer/ServerBrowser.h"
#include "multiplayer/ServerListenerProcesses.h"
#include "net/BackgroundWorkers.h"
#include "../support/LanTestGroup.h"
#include "../support/StatsBaseScope.h"

#include <string>
#include <vector>

namespace {

class ServerBrowserPicture : public VideoFixture {
protected:
    void SetUp() override
    {
        VideoFixture::SetUp();
        savedFolder = GetProgramFolder();
        SetProgramFolder(FLIMBS_GAME_DIR);
        StartScreen(1280, 720);
        savedSource = browseInternet;
    }
    void TearDown() override
    {
        CloseAllWindows();
        JoinBackgroundWorkers();
        browseInternet = savedSource;
        SetProgramFolder(savedFolder);
        VideoFixture::TearDown();
    }

    LanTestGroup lan;
    StatsBaseScope stats{""};
    std::string savedFolder;
    bool savedSource = true;
};

ServerRecord Server(uint8_t id, const char* name, const char* level, int mode, int players, int state, int listingId)
{
    ServerRecord record;
    record.serverID[0] = id;
    record.server_name = name;
    record.level_title = level;
    record.gameMode = mode;
    record.players = players;
    record.max_players = 8;
    record.server_state = state;
    record.game_version = 124;
    record.ss_client_id = listingId;
    record.address = "127.0.0." + std::to_string(id);
    record.server_port = 9877;
    return record;
}

TEST_F(ServerBrowserPicture, ThreeLanServersAndAListedOne)
{
    browseInternet = false;
    ServerBrowserInterface* browser = ShowServerBrowser();
    ServerGridWindow* grid = browser->GridWindow();
    const ServerRecord servers[] = {
        Server(1, "Ann's server", "Twin Valleys", 0, 3, 1, -1),
        Server(2, "Lunch break", "Three Hills", 2, 8, 2, -1),
        Server(3, "Bo's den", "The Gardener", 1, 1, 1, -1),
        Server(4, "World cup heat", "Twin Valleys", 3, 5, 4, 4711),
    };
    for (size_t i = 0; i < std::size(servers); ++i)
        ServerGridWindow::OnServerEvent(servers[i], kServerChanged, grid, i + 1 == std::size(servers));
    ASSERT_EQ(grid->Grid()->RowCount(), 4u);
    grid->Grid()->SetSelectedIndex(3);
    ASSERT_NE(grid->SelectedRow(), nullptr);
    EXPECT_EQ(grid->SelectedRow()->ss_client_id, 4711);
    for (int i = 0; i < 120; ++i) // the screen settles
        Step(16);
    DrawFrame([] { DrawOpenWindows(); });

    std::vector<uint32_t> pixels(size_t(1280) * 720);
    size_t lit = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const uint32_t pixel = Pixel(x, y);
            lit += pixel != 0;
            pixels[size_t(y) * 1280 + size_t(x)] = 0xFF000000u | pixel;
        }
    EXPECT_GT(lit, pixels.size() / 10) << "the browser was drawn";
    EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/server-browser.png", pixels.data(), 1280, 720));
}

} // namespace
