// The server browser's grid, sources and joins, with sessions the test makes.
#include "app/ConsoleParam.h"
#include "gui/CheckBox.h"
#include "gui/WindowList.h"
#include "multiplayer/MultiplayerSessions.h"
#include "gui/ComboBox.h"
#include "gui/GuiClock.h"
#include "modes/GameMode.h"
#include "multiplayer/ServerBrowser.h"
#include "multiplayer/ServerBrowserPanels.h"
#include "multiplayer/ServerListenerProcesses.h"
#include "net/BackgroundWorkers.h"
#include "net/LanServerListener.h"
#include "session/GameClient.h"
#include "session/GameSessions.h"
#include "../support/LanTestGroup.h"
#include "../support/LocalHttpServer.h"
#include "../support/NetWait.h"
#include "../support/StatsBaseScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds the server browser made-up servers, then checks which rows its grid shows and which joins
// it asks for. Events mostly go straight into ServerGridWindow::OnServerEvent; one test also sends
// a real UDP broadcast for the LAN listener to hear. The fixture swaps the shared session factory
// for one that logs joins and returns a FakeJoin, and its destructor puts the factory and the
// remembered source back. Tests that open the whole browser set browseInternet first, because the
// browser opens on that source.
ServerRecord Listed(uint8_t id, const std::string& name, int players, int maxPlayers)
{
    ServerRecord record;
    record.serverID[0] = id;
    record.server_name = name;
    record.level_title = "Level " + name;
    record.players = players;
    record.max_players = maxPlayers;
    record.address = "10.0.0." + std::to_string(id);
    record.server_port = 9000 + id;
    return record;
}

// Reads column 0 of the rows the grid shows now, in grid order, with a space after each name: two
// rows give "one two ", so expected strings end in a space.
std::string GridNames(const DataGridView& grid)
{
    std::string names;
    for (size_t i = 0; i < grid.RowCount(); ++i)
        names += grid.RowAt(int(i))->FieldText(0) + " ";
    return names;
}

// A joining session that connects nowhere; the test says how it ends.
class FakeJoin : public FlimbsGameClientBase {};

// Joins are kept as text in the order they were asked for. The last pointer is only borrowed: the
// session goes to the factory's caller, and the test never deletes it.
struct SessionLog {
    std::vector<std::string> joins;
    FakeJoin* last = nullptr;
};

class ServerBrowser : public ::testing::Test {
protected:
    // The factory is copied here, before the body replaces its two functions, so the destructor
    // can restore the original.
    ServerBrowser() : stats(http.Url("/")), savedFactory(SessionFactory()), savedSource(browseInternet)
    {
        SessionFactory().joinDirect = [this](const std::string& address, int port) {
            log.joins.push_back("direct " + address + ":" + std::to_string(port));
            return log.last = new FakeJoin;
        };
        SessionFactory().joinListed = [this](int id) {
            log.joins.push_back("listed " + std::to_string(id));
            return log.last = new FakeJoin;
        };
        // The local server answers the listing request, so opening the browser on the internet
        // source needs no outside host.
        http.SetReply("/server.py/get_listing", HttpAnswer(200, ""));
    }
    ~ServerBrowser() override
    {
        // Windows close and workers finish while the HTTP server, the stats base and the log still
        // exist, since members are destroyed only after this body. Restoring the factory also
        // drops the lambdas that hold this fixture's pointer.
        CloseAllWindows();
        JoinBackgroundWorkers();
        SessionFactory() = savedFactory;
        browseInternet = savedSource;
    }

    LanTestGroup lan;
    // Must stay declared before stats, which is built from this server's URL; members are
    // constructed in declaration order.
    LocalHttpServer http;
    StatsBaseScope stats;
    MultiplayerSessionFactory savedFactory;
    bool savedSource;
    SessionLog log;
};

TEST_F(ServerBrowser, TheGridFollowsAddsChangesAndRemovals)
{
    ServerGridWindow window;
    ServerGridWindow::OnServerEvent(Listed(1, "one", 1, 8), kServerAdded, &window, false);
    ServerGridWindow::OnServerEvent(Listed(2, "two", 1, 8), kServerChanged, &window, true); // unknown: added
    EXPECT_EQ(GridNames(*window.Grid()), "one two ");

    // Only the id still matches the first row, so the update has to find it by id. The name and
    // player count must change, while the new address and port must be ignored.
    ServerRecord changed = Listed(1, "uno", 5, 8);
    changed.address = "192.168.1.1";
    changed.server_port = 1;
    ServerGridWindow::OnServerEvent(changed, kServerChanged, &window, true);
    EXPECT_EQ(GridNames(*window.Grid()), "uno two ");
    window.Grid()->SetSelectedIndex(0);
    const ServerInfoDataRow* row = window.SelectedRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->players, 5);
    EXPECT_EQ(row->address, "10.0.0.1") << "the address stays as first listed";
    EXPECT_EQ(row->server_port, 9001);

    ServerGridWindow::OnServerEvent(Listed(9, "nine", 0, 8), kServerRemoved, &window, true);
    EXPECT_EQ(window.RowCount(), 2u) << "removing an unknown server adds nothing";
    // The final argument is false here, unlike on the last event of the batches above, and the row
    // must still go without waiting for another event.
    ServerGridWindow::OnServerEvent(Listed(1, "uno", 5, 8), kServerRemoved, &window, false);
    EXPECT_EQ(GridNames(*window.Grid()), "two ") << "a removed row leaves the grid at once";

    // State 9 lies outside the named states and must read the same as 0.
    const struct {
        int state;
        const char* text;
    } states[] = {{0, "Unknown"}, {1, "Waiting"}, {2, "Run"}, {3, "Checksum"}, {4, "Paused"}, {5, "Destroyed"}, {9, "Unknown"}};
    for (const auto& s : states)
        EXPECT_EQ(ServerStateText(s.state), s.text);
}

TEST_F(ServerBrowser, FiltersMatchNamesLevelsModesAndFullServers)
{
    ServerGridWindow window;
    ServerRecord full = Listed(1, "Alpha", 8, 8);
    full.gameMode = 2;
    ServerGridWindow::OnServerEvent(full, kServerAdded, &window, false);
    ServerGridWindow::OnServerEvent(Listed(2, "beta", 3, 8), kServerAdded, &window, false);
    ServerGridWindow::OnServerEvent(Listed(3, "alphabet", 0, 4), kServerAdded, &window, true);
    // The filter fields are name, level, mode and hide-full, with -1 for any mode. Text matches
    // anywhere and ignores case: "level b" finds "Level beta" but not "Level alphabet".
    const struct {
        ServerFilterSettings filters;
        const char* shown;
    } cases[] = {
        {{"ALPHA", "", -1, false}, "Alpha alphabet "},
        {{"", "level b", -1, false}, "beta "},
        {{"", "", 2, false}, "Alpha "},
        {{"", "", -1, true}, "beta alphabet "},
        {{"alpha", "", -1, true}, "alphabet "},
        {{}, "Alpha beta alphabet "},
    };
    // The cases share one grid, so each filter must also bring back rows the one before it hid;
    // the last case restores all three after only "alphabet" was left.
    for (const auto& c : cases) {
        ApplyServerFilters(*window.Grid(), c.filters);
        EXPECT_EQ(GridNames(*window.Grid()), c.shown);
    }
}

TEST_F(ServerBrowser, TheFilterPanelFiltersTheGridAndSlidesInAndOut)
{
    browseInternet = false;
    auto* browser = ShowServerBrowser();
    ServerGridWindow* grid = browser->GridWindow();
    ServerRecord full = Listed(1, "Alpha", 8, 8);
    full.gameMode = 2;
    ServerGridWindow::OnServerEvent(full, kServerAdded, grid, false);
    ServerGridWindow::OnServerEvent(Listed(2, "beta", 3, 8), kServerAdded, grid, true);
    ServerFilters* filters = browser->Filters();
    ASSERT_NE(filters, nullptr);

    auto* mode = dynamic_cast<ComboBox*>(filters->FindChild("mode"));
    ASSERT_NE(mode, nullptr);
    ASSERT_EQ(mode->GetCount(), 1 + kModeCount) << "any mode, then the seven modes in table order";
    // Entry 0 is any mode, so entry 3 stands for mode 2, the one Alpha was given.
    mode->SetSelection(3, true);
    EXPECT_EQ(mode->GetIntValue(), 2);
    EXPECT_EQ(GridNames(*grid->Grid()), "Alpha ");
    mode->SetSelection(0, true);
    EXPECT_EQ(GridNames(*grid->Grid()), "Alpha beta ");
    dynamic_cast<CheckBox*>(filters->FindChild("not_full"))->Toggle();
    EXPECT_EQ(GridNames(*grid->Grid()), "beta ");
    // Alpha matches "ALP" but is full at 8 of 8, and beta has room but does not match, so no row
    // passes both filters.
    filters->FindChild("name")->SetText("ALP");
    filters->Apply();
    EXPECT_EQ(GridNames(*grid->Grid()), "") << "the filters hold together";

    // The toggle slides the panel onto the screen's right edge and back out.
    auto* toggle = dynamic_cast<CheckBox*>(browser->FindChild("FILTERS_TOGGLE"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_GE(filters->GetPositionVirtual().x, 1000.0f);
    toggle->Toggle();
    // The slide runs on the GUI frame time, set by hand: 40 frames of 16 ms give it 640 ms to
    // finish.
    for (int i = 0; i < 40; ++i) {
        SetGuiFrameElapsed(16);
        UpdateOpenWindows();
    }
    float width = 0, height = 0;
    filters->GetSize(&width, &height);
    EXPECT_NEAR(filters->GetPositionVirtual().x + width, 990.0f, 1.0f);
    toggle->Toggle();
    for (int i = 0; i < 40; ++i) {
        SetGuiFrameElapsed(16);
        UpdateOpenWindows();
    }
    // The frame time is global, so it goes back to zero for whatever runs next.
    SetGuiFrameElapsed(0);
    EXPECT_GE(filters->GetPositionVirtual().x, 1000.0f);
}

TEST_F(ServerBrowser, ANetworkLevelIdNamesAPreviewOnlyAsAPlainFileName)
{
    EXPECT_EQ(ServerLevelPicture(""), "");
    // The ids hold parent folders, separators, a drive prefix or bare dots; the last is a plain
    // name with no such level. Each must give the placeholder, never a path built from the id.
    for (const char* id : {"..\\Profiles\\me.xml", "../../etc/passwd", "C:evil.flevel", "Level\\m_dm_x.flevel",
                           "..", "m_dm_not_here.flevel"})
        EXPECT_EQ(ServerLevelPicture(id), kServerPreviewPlaceholder) << id;
}

TEST_F(ServerBrowser, TheSourceIsRememberedAndLanServersShowAtOnce)
{
    browseInternet = true;
    auto* browser = ShowServerBrowser();
    ASSERT_TRUE(browser->InternetToggle()->checked);
    EXPECT_FALSE(browser->LanToggle()->checked);
    ServerGridWindow* grid = browser->GridWindow();
    ASSERT_NE(grid->LanProcess(), nullptr);

    // A LAN server heard while the internet is shown.
    LanServerListener& lanListener = *grid->LanProcess()->listener;
    // The datagram carries a closing zero byte after the text, and the size sent counts it.
    const std::string text = writeServerBroadcast(Listed(4, "lan host", 1, 8)) + std::string(1, '\0');
    platform::net::UdpSocket sender;
    ASSERT_TRUE(sender.Open());
    ASSERT_EQ(sender.SendTo(text.data(), int(text.size()), lan.Destination()), int(text.size()));
    // The LAN process is updated by hand until its listener has the server. The grid must stay
    // empty meanwhile, because LAN servers are not the shown source.
    ASSERT_TRUE(PumpUntil([&] { return !lanListener.Servers().empty(); }, [&] { grid->LanProcess()->Update(); }));
    EXPECT_EQ(grid->RowCount(), 0u);

    // A click on the shown source keeps it; a click on LAN lists what was heard.
    ServerGridWindow::OnServerEvent(Listed(7, "internet host", 1, 8), kServerChanged, grid, true);
    browser->InternetToggle()->Toggle();
    EXPECT_TRUE(browser->InternetToggle()->checked);
    EXPECT_EQ(GridNames(*grid->Grid()), "internet host ");
    browser->LanToggle()->Toggle();
    EXPECT_FALSE(browseInternet);
    EXPECT_FALSE(browser->InternetToggle()->checked);
    EXPECT_EQ(GridNames(*grid->Grid()), "lan host ");
    // GridNames cannot tell a name containing a space from two rows, so the first row's name is
    // checked by itself.
    EXPECT_EQ(grid->Grid()->RowAt(0)->FieldText(0), "lan host");

    CloseAllWindows();
    // The browser pointer is taken anew, as the old one belongs to the closed window.
    browser = ShowServerBrowser();
    EXPECT_TRUE(browser->LanToggle()->checked) << "the next opening shows LAN";
    EXPECT_FALSE(browser->InternetToggle()->checked);
}

TEST_F(ServerBrowser, JoinsByAddressOrListingIdAndShowsAFailureInTheConnectingWindow)
{
    browseInternet = false;
    auto* browser = ShowServerBrowser();
    ServerGridWindow* grid = browser->GridWindow();
    ServerRecord listed = Listed(2, "listed", 1, 8);
    // This listing id sends the second join through joinListed; the first server keeps the default
    // and is joined by address.
    listed.ss_client_id = 42;
    ServerGridWindow::OnServerEvent(Listed(1, "lan", 1, 8), kServerAdded, grid, false);
    ServerGridWindow::OnServerEvent(listed, kServerAdded, grid, true);

    browser->ConnectToSelected();
    EXPECT_TRUE(log.joins.empty()) << "nothing selected";
    grid->Grid()->SetSelectedIndex(0);
    OnPlaySelected();
    grid->Grid()->SetSelectedIndex(1);
    browser->ConnectToSelected();
    ASSERT_EQ(log.joins.size(), 2u);
    EXPECT_EQ(log.joins[0], "direct 10.0.0.1:9001");
    EXPECT_EQ(log.joins[1], "listed 42");
    // Both parameters hold the latest join's server even though it was joined by listing id: port
    // 9000 + 2 is 9002.
    EXPECT_EQ(ConsoleParam::Find("connectIP")->ValueText(), "10.0.0.2");
    EXPECT_EQ(ConsoleParam::Find("connectPORT")->GetInt(), 9002);

    // The client's refusal reaches the failure handler on the session's next update.
    FakeJoin* session = log.last;
    ASSERT_TRUE(IsWindowOpen(session));
    session->Client()->SignalStatusText("Server is full");
    session->Update();
    Primitive* connecting = browser->FindChild("ConnectingWindow");
    ASSERT_NE(connecting, nullptr);
    // The message may sit in the window or in its label. Adding the two texts accepts either
    // place, but fails if it shows twice or with other text.
    EXPECT_EQ(connecting->GetText() + browser->FindChild("CONNECTING_LABEL")->GetText(), "Server is full");
    // After the failing update the session pointer is only compared with the open windows, not
    // dereferenced.
    EXPECT_FALSE(IsWindowOpen(session));
    EXPECT_EQ(FindOpenWindow("FlimbsGameBase"), nullptr) << "the earlier join gave way to the later one";
    EXPECT_TRUE(IsWindowOpen(browser));
}

} // namespace
