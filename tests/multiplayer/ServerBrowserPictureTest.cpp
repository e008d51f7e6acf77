// The server browser drawn at 1280 x 720 on the software device and written to
// <build>/server-browser.png: three LAN servers and one from the internet listing, the
// listed one selected with its host window on the globe; and the host window's marker,
// which shows only while the server's place faces the viewer.
#include "../gui/VideoFixture.h"

#include "app/UserFolders.h"
#include "gui/DataGridView.h"
#include "gui/DrawnLayout.h"
#include "gui/WindowList.h"
#include "media/DXManager.h"
#include "media/PngFile.h"
#include "gui/Button.h"
#include "gui/EarthPlanetScene.h"
#include "multiplayer/ServerBrowser.h"
#include "multiplayer/ServerBrowserPanels.h"
#include "multiplayer/ServerListenerProcesses.h"
#include "net/BackgroundWorkers.h"
#include "../support/LanTestGroup.h"
#include "../support/StatsBaseScope.h"

#include <algorithm>
#include <filesystem>
#include <optional>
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
    ServerRecord listed = servers[3];
    listed.level_guid = "m_dm_twin_valleys.flevel";
    listed.latitude = 48.2;
    listed.longitude = 16.4;
    for (size_t i = 0; i + 1 < std::size(servers); ++i)
        ServerGridWindow::OnServerEvent(servers[i], kServerChanged, grid, false);
    ServerGridWindow::OnServerEvent(listed, kServerChanged, grid, true);
    ASSERT_EQ(grid->Grid()->RowCount(), 4u);
    grid->Grid()->SetSelectedIndex(3);
    grid->OnSelectionChanged();
    ASSERT_NE(grid->SelectedRow(), nullptr);
    EXPECT_EQ(grid->SelectedRow()->ss_client_id, 4711);
    auto* host = dynamic_cast<ServerHostWindow*>(browser->FindChild(ServerHostWindow::kName));
    ASSERT_NE(host, nullptr);
    for (int i = 0; i < 120; ++i) // the screen settles
        Step(16);
    EXPECT_TRUE(host->MarkerShown()) << "the globe turned the server's place to the viewer";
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

    // The still globe is drawn from its picture, the same pixels; a camera move draws it anew.
    auto* globe = dynamic_cast<BrowserGlobe*>(browser->Globe());
    ASSERT_NE(globe, nullptr);
    const int redraws = globe->Redraws();
    DrawFrame([] { DrawOpenWindows(); });
    EXPECT_EQ(globe->Redraws(), redraws);
    EXPECT_EQ(0xFF000000u | Pixel(640, 300), pixels[size_t(300) * 1280 + 640]);
    // A resize resets the device: the globe gives its picture up and draws it anew after.
    ASSERT_EQ(DXManager::ResetDevice(), 0);
    DrawFrame([] { DrawOpenWindows(); });
    EXPECT_EQ(globe->Redraws(), redraws + 1);
    EXPECT_EQ(0xFF000000u | Pixel(640, 300), pixels[size_t(300) * 1280 + 640]);
    globe->RotateTo(100.0f, 10.0f, 0.0f);
    DrawFrame([] { DrawOpenWindows(); });
    EXPECT_EQ(globe->Redraws(), redraws + 2);
}

TEST_F(ServerBrowserPicture, TheHostWindowMarksTheServerOnlyOnTheVisibleSide)
{
    browseInternet = false;
    ServerBrowserInterface* browser = ShowServerBrowser();
    ServerGridWindow* grid = browser->GridWindow();
    ServerRecord north = Server(1, "North", "Nowhere", 0, 1, 1, -1);
    north.latitude = 60.0;
    north.longitude = -30.0;
    ServerRecord flat = Server(2, "Flat", "Nowhere", 0, 1, 1, -1);
    flat.level_guid = "m_dm_not_installed.flevel";
    ServerGridWindow::OnServerEvent(north, kServerAdded, grid, false);
    ServerGridWindow::OnServerEvent(flat, kServerAdded, grid, true);

    grid->Grid()->SetSelectedIndex(1);
    grid->OnSelectionChanged();
    auto* flatHost = dynamic_cast<ServerHostWindow*>(browser->FindChild(ServerHostWindow::kName));
    ASSERT_NE(flatHost, nullptr) << "no place on the globe: the window still offers Play";
    EXPECT_FALSE(flatHost->Placed());
    EXPECT_FALSE(flatHost->MarkerShown());
    EXPECT_TRUE(flatHost->Play()->visible && flatHost->Play()->enabled);
    EXPECT_TRUE(browser->Filters()->PreviewArea()->Play()->visible) << "an unknown level still offers Play";

    grid->Grid()->SetSelectedIndex(0);
    grid->OnSelectionChanged();
    auto* host = dynamic_cast<ServerHostWindow*>(browser->FindChild(ServerHostWindow::kName));
    ASSERT_NE(host, nullptr);
    float width = 0, height = 0;
    host->GetSize(&width, &height);
    const FloatPoint at = host->GetPositionVirtual();
    EXPECT_NEAR(at.x + width, 950.0f, 0.5f);
    EXPECT_NEAR(at.y, 175.0f, 0.5f);
    EarthPlanetScene* globe = browser->Globe();
    EXPECT_NEAR(globe->CameraDistance(), ServerHostWindow::kCameraDistance, 1e-3f);
    for (int i = 0; i < 100; ++i) // the turn ends
        Step(16);
    float azimuth = 0, elevation = 0;
    globe->GetCameraAngles(&azimuth, &elevation);
    EXPECT_NEAR(azimuth, -30.0f, 0.1f);
    EXPECT_NEAR(elevation, -60.0f, 0.1f);
    ASSERT_TRUE(host->MarkerShown());

    // Turned away, the place is behind the globe: no marker; turned back, it returns.
    globe->RotateTo(150.0f, 60.0f, 0.0f);
    ServerHostWindow::OnCameraMoved(nullptr, globe);
    EXPECT_FALSE(host->MarkerShown());
    globe->FaceLatLong(-60.0f, -30.0f, 400.0f);
    for (int i = 0; i < 40; ++i)
        Step(16);
    EXPECT_TRUE(host->MarkerShown()) << "the camera's moves update the marker";

    // Another selection replaces the window; none clears the preview and the window.
    grid->Grid()->SetSelectedIndex(1);
    grid->OnSelectionChanged();
    auto* replaced = dynamic_cast<ServerHostWindow*>(browser->FindChild(ServerHostWindow::kName));
    ASSERT_NE(replaced, nullptr);
    EXPECT_FALSE(replaced->Placed());
    grid->Grid()->SetSelectedIndex(-1);
    grid->OnSelectionChanged();
    EXPECT_EQ(browser->FindChild(ServerHostWindow::kName), nullptr);
    EXPECT_FALSE(browser->Filters()->PreviewArea()->Play()->visible);
}

// The globe is drawn under the grid: a press on a row that lies over the globe's body chooses
// the row (it does not grab the globe), and the drawn layout tells a walk the row is there.
TEST_F(ServerBrowserPicture, ARowOverTheGlobeTakesThePress)
{
    browseInternet = false;
    ServerBrowserInterface* browser = ShowServerBrowser();
    ServerGridWindow* grid = browser->GridWindow();
    for (uint8_t id = 1; id <= 8; ++id)
        ServerGridWindow::OnServerEvent(Server(id, "host", "Twin Valleys", 0, 1, 1, -1), kServerAdded, grid, id == 8);
    for (int i = 0; i < 30; ++i)
        Step(16);
    std::vector<DrawnControl> rows;
    for (const DrawnControl& c : CollectDrawnControls())
        if (c.name.rfind("DATA_GRID.row", 0) == 0)
            rows.push_back(c);
    ASSERT_GE(rows.size(), 8u);
    EarthPlanetScene* globe = browser->Globe();
    int overTheBody = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const DrawnControl& row = rows[i];
        const int x = (row.left + row.right) / 2, y = (row.top + row.bottom) / 2;
        overTheBody += globe->PickBody(x, y, nullptr) ? 1 : 0;
        EXPECT_TRUE(row.uncovered) << row.name;
        EXPECT_FALSE(globe->TakesPressAt(x, y)) << row.name;
        RouteLeftButton(kPhaseDown, 1000 + uint32_t(i) * 1000, x, y);
        EXPECT_FALSE(globe->dragging) << row.name;
        RouteLeftButton(kPhaseUp, 1010 + uint32_t(i) * 1000, x, y);
        EXPECT_EQ(grid->Grid()->SelectedIndex(), int(i)) << row.name;
    }
    EXPECT_GT(overTheBody, 0) << "the globe's body lies under a row";
    // Where nothing is drawn over it, the globe still takes the press.
    const int x = 640, y = 250;
    ASSERT_TRUE(globe->PickBody(x, y, nullptr));
    RouteLeftButton(kPhaseDown, 20000, x, y);
    EXPECT_TRUE(globe->dragging);
    RouteLeftButton(kPhaseUp, 20010, x, y);

    // A chosen LAN server has no place on the globe: its window shows its Play all the same,
    // wholly drawn and uncovered with the filter panel shut, and the globe stays as it was.
    ServerRecord lan = Server(9, "lan", "Twin Valleys", 0, 1, 1, -1);
    lan.level_guid = "m_dm_twin_valleys.flevel";
    ServerGridWindow::OnServerEvent(lan, kServerAdded, grid, true);
    const float distance = globe->CameraDistance();
    grid->Grid()->SetSelectedIndex(int(grid->Grid()->RowCount()) - 1);
    grid->OnSelectionChanged();
    for (int i = 0; i < 60; ++i)
        Step(16);
    auto* host = dynamic_cast<ServerHostWindow*>(browser->FindChild(ServerHostWindow::kName));
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->MarkerShown());
    EXPECT_FLOAT_EQ(globe->CameraDistance(), distance);
    const auto drawn = [](const Primitive* control) {
        const std::vector<DrawnControl> all = CollectDrawnControls();
        const auto found = std::find_if(all.begin(), all.end(),
                                        [control](const DrawnControl& c) { return c.primitive == control; });
        return found == all.end() ? std::optional<DrawnControl>() : std::optional<DrawnControl>(*found);
    };
    const auto hostPlay = drawn(host->Play());
    ASSERT_TRUE(hostPlay);
    EXPECT_TRUE(hostPlay->whole && hostPlay->uncovered && hostPlay->enabled);
    EXPECT_LE(hostPlay->right, 1280);
    EXPECT_LE(hostPlay->bottom, 720);
    // For looking at: build/screens/server-browser-lan-selected.png.
    DrawFrame([] { DrawOpenWindows(); });
    std::vector<uint32_t> pixels(size_t(1280) * 720);
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            pixels[size_t(y) * 1280 + size_t(x)] = 0xFF000000u | Pixel(x, y);
    std::filesystem::create_directories(std::string(FLIMBS_GAME_DIR) + "/screens");
    EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/screens/server-browser-lan-selected.png", pixels.data(),
                             1280, 720));

    // The filter panel's preview offers it too, wholly drawn inside the panel once it slides in.
    browser->ShowFilters(true);
    for (int i = 0; i < 60; ++i)
        Step(16);
    const auto play = drawn(browser->Filters()->PreviewArea()->Play());
    ASSERT_TRUE(play);
    EXPECT_TRUE(play->whole && play->enabled);
    EXPECT_LE(play->right, 1280);
}

} // namespace
