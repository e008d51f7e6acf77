// The joiner of a LAN match in two processes on 127.0.0.1: this process joins through Direct
// Connect with a drawing device, so that the HUD, the lobby and the end-of-match screen open
// as in the game; the second (this program's peer tests, skipped when run alone) hosts the
// match, or answers with garbage. The joiner's screens follow the match (lobby, the level
// with the HUD on top and the front end gone, the end-of-match screen over the level, Play
// Again back to the lobby), and every way a join or a match can fail ends in a message box
// that names it and a front-end menu, within bounded time.
#include "../support/ChildProcess.h"
#include "../support/LanTestGroup.h"
#include "../support/LogCapture.h"
#include "../support/MatchRun.h"
#include "../support/MenuWalk.h"
#include "../support/NetSettingsScope.h"
#include "../support/ScopedConsoleInt.h"

#include "app/ConsoleParam.h"
#include "app/PlayerProfile.h"
#include "app/UserFolders.h"
#include "frontend/menus/MainMenu.h"
#include "game/GameController.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/WindowList.h"
#include "multiplayer/EndOfMatchMenu.h"
#include "multiplayer/MultiplayerMenus.h"
#include "multiplayer/PreGameLobby.h"
#include "net/NetSettings.h"
#include "platform/net/Socket.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "session/GameSessions.h"
#include "session/SessionConsole.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace lan_joiner {

constexpr const char* kLevel = "m_dm_twin_valleys";
constexpr int kPulseMs = 20;

MenuProcessOptions Drawing()
{
    MenuProcessOptions options;
    options.drawing = true;
    return options;
}

std::string ModalBoxText()
{
    auto* box = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
    return box ? box->Text() : std::string();
}

// The text of any open message box (modal or not).
std::string AnyBoxText()
{
    if (std::string text = ModalBoxText(); !text.empty())
        return text;
    for (Primitive* window : OpenWindows())
        if (auto* box = dynamic_cast<FlimbsMessageBox*>(window); box && box->visible)
            return box->Text();
    return {};
}

// A player with a saved profile of that name for the test's time, as the main menu expects.
class ProfileScope {
public:
    explicit ProfileScope(const std::string& name) : saved_(ConsoleParam::Find("profile")->GetString())
    {
        CurrentProfile().Save(name);
        ConsoleParam::Find("profile")->SetString(name);
    }
    ~ProfileScope() { ConsoleParam::Find("profile")->SetString(saved_); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    std::string saved_;
};

// Direct Connect from the main menu, to 127.0.0.1 and the port.
bool DirectConnectTo(int port)
{
    if (!OpenMainMenuOnBackdrop() || !PressControl("Tournaments") || !PressControl("Direct Connect"))
        return false;
    Primitive* ip = FindOpenWindow("ip");
    Primitive* portField = FindOpenWindow("port");
    if (!ip || !portField)
        return false;
    ip->SetText("127.0.0.1");
    portField->SetText(std::to_string(port));
    return PressControl("Connect");
}

} // namespace lan_joiner

using namespace lan_joiner;

namespace {

constexpr const char* kServerLeft = "The server has left the game.";

// What stands on the joiner's screen, front to back, as the names of the open windows.
std::string OpenWindowNames()
{
    std::string names;
    for (Primitive* window : OpenWindows())
        if (window->visible)
            names += (names.empty() ? "" : ", ") + window->name;
    return names;
}

bool FrontEndOpen()
{
    for (const char* screen : {"FlimbsMenuTemplate", MainMenu::kName, DirectConnectMenu::kName, "InstantMatchWindow",
                               "ServerBrowserInterface"})
        if (IsOpen(screen))
            return true;
    return false;
}

// The second process hosts; the joiner tells it through a file what to do next.
class HostProcess {
public:
    explicit HostProcess(const std::string& plan)
        : portFile_(Fresh("port")), stepFile_(Fresh("step")), reportFile_(Fresh("host")),
          child_("LanJoinerPeer.Host", {{"FLIMBS_LAN_JOINER_PORTFILE", portFile_},
                                        {"FLIMBS_LAN_JOINER_LANPORT", std::to_string(GetNetSettings().lanPort)},
                                        {"FLIMBS_LAN_JOINER_STEP", stepFile_},
                                        {"FLIMBS_LAN_JOINER_REPORT", reportFile_},
                                        {"FLIMBS_LAN_JOINER_PLAN", plan}})
    {
    }
    int Port()
    {
        std::string text;
        LoopUntil([&] { return !(text = ReadTextFile(portFile_)).empty() && text.back() == '\n'; }, [] {}, 60000);
        return text.empty() ? 0 : std::atoi(text.c_str());
    }
    void Step(const std::string& step) { std::ofstream(stepFile_, std::ios::app) << step << "\n"; }
    std::string Report() const { return ReadTextFile(reportFile_); }
    ChildProcess& Child() { return child_; }

private:
    // A file of this test's own (the user folder outlives a test).
    static std::string Fresh(const std::string& what)
    {
        const std::string path = GetUserRoot() + "/lan-joiner-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + what + ".txt";
        std::remove(path.c_str());
        return path;
    }

    std::string portFile_, stepFile_, reportFile_;
    ChildProcess child_;
};

// How the joiner comes in from the main menu.
enum class Way { DirectConnect, Console, Browser, InstantMatch };

const char* WayName(Way way)
{
    switch (way) {
    case Way::DirectConnect: return "Direct Connect";
    case Way::Console: return "console";
    case Way::Browser: return "Find Tournament";
    case Way::InstantMatch: return "Instant Match";
    }
    return "?";
}

bool StartJoining(Way way, int port)
{
    switch (way) {
    case Way::DirectConnect:
        return DirectConnectTo(port);
    case Way::Console:
        return OpenMainMenuOnBackdrop() && ExecuteConsoleLine("connectIP 127.0.0.1") &&
               ExecuteConsoleLine("connectPORT " + std::to_string(port)) && ExecuteConsoleLine("connect");
    case Way::Browser:
        return OpenMainMenuOnBackdrop() && PressControl("Tournaments") && PressControl("Find Tournament") &&
               ChooseBrowserSource("LAN") &&
               LoopUntil([] { return !ServerBrowserRows().empty(); }, MenuFrame, 30000) && SelectServerRow(0) &&
               PressControl("PLAY");
    case Way::InstantMatch:
        return OpenMainMenuOnBackdrop() && PressControl("Tournaments") && PressControl("Instant Match");
    }
    return false;
}

// The joiner comes in and waits in the lobby, the front end gone.
void JoinIntoTheLobby(HostProcess& host, Way way = Way::DirectConnect)
{
    const int port = host.Port();
    ASSERT_GT(port, 0);
    ASSERT_TRUE(StartJoining(way, port)) << OpenWindowNames();
    ASSERT_TRUE(LoopUntil(
        [] { return Controller().localPlayer && Controller().localPlayer->loaded && IsOpen(MultiPreGameMenu::kName); },
        MenuFrame, 90000))
        << OpenWindowNames();
    for (int frame = 0; frame < 5; ++frame)
        MenuFrame();
    EXPECT_FALSE(FrontEndOpen()) << OpenWindowNames();
}

// The match runs on the joiner: the lobby is gone, the HUD is on top of the level and no
// front-end screen is open.
void ExpectPlaying()
{
    // The 3-2-1-go countdown gives the players their moment before the flimbs come.
    bool countdown = false;
    ASSERT_TRUE(LoopUntil([] { return Controller().runState == kRunRunning && ClientUpdateCounter() >= 30; },
                          [&countdown] {
                              MenuFrame();
                              countdown = countdown || IsOpen("CountDownDisplay");
                          },
                          60000));
    EXPECT_TRUE(countdown) << "the countdown over the level";
    for (int frame = 0; frame < 10; ++frame)
        MenuFrame();
    EXPECT_FALSE(IsOpen(MultiPreGameMenu::kName)) << OpenWindowNames();
    EXPECT_FALSE(FrontEndOpen()) << OpenWindowNames();
    EXPECT_TRUE(IsOpen("FLIMBS_HUD")) << OpenWindowNames();
}

// The host went away: the joiner is told in a box and stands in the front end's menus.
void ExpectToldAndBackInTheFrontEnd(const std::string& what)
{
    ASSERT_TRUE(LoopUntil([] { return !IsOpen("FlimbsGameBase") && !AnyBoxText().empty(); }, MenuFrame, 30000))
        << OpenWindowNames();
    EXPECT_EQ(AnyBoxText(), what);
    EXPECT_TRUE(IsOpen(MainMenu::kName)) << OpenWindowNames();
    EXPECT_FALSE(IsOpen(MultiPreGameMenu::kName));
    EXPECT_FALSE(IsOpen(MultiplayerEndOfMatchMenu::kName));
}

class LanJoinerMatch : public ::testing::Test {
protected:
    NetSettingsScope settings;
    LanTestGroup lan;
    LogCapture log;
    ScopedConsoleInt pulse{"lag", kPulseMs};
    ScopedConsoleInt noStats{"statsmatch", 0};
    MenuProcessScope scope{kLevel, Drawing()};
    ProfileScope profile{"Joiner"};
};

} // namespace

// Join, lobby, the match, its end, Play Again, and the joiner's own EXIT, whichever way the
// joiner came in: the host hears of the leaving.
TEST_F(LanJoinerMatch, ScreensFollowTheMatchAndPlayAgainAndLeaving)
{
    ASSERT_TRUE(scope.HasDevice());
    for (Way way : {Way::DirectConnect, Way::Console, Way::Browser, Way::InstantMatch}) {
        SCOPED_TRACE(WayName(way));
        HostProcess host("full");
        JoinIntoTheLobby(host, way);
        if (HasFatalFailure())
            return;
        host.Step("start");
        ExpectPlaying();
        host.Step("end");
        ASSERT_TRUE(LoopUntil([] { return IsOpen(MultiplayerEndOfMatchMenu::kName); }, MenuFrame, 60000))
            << OpenWindowNames();
        EXPECT_TRUE(IsOpen("FLIMBS_HUD"));
        EXPECT_TRUE(IsOpen("FlimbsGameBase"));
        EXPECT_FALSE(FrontEndOpen()) << OpenWindowNames();
        host.Step("again");
        ASSERT_TRUE(LoopUntil(
            [] { return IsOpen(MultiPreGameMenu::kName) && !IsOpen(MultiplayerEndOfMatchMenu::kName); }, MenuFrame,
            60000))
            << OpenWindowNames();
        EXPECT_FALSE(FrontEndOpen()) << OpenWindowNames();

        ASSERT_TRUE(PressControl("exit"));
        auto* prompt = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->Text(), "Are you sure you want to disconnect from the server?");
        prompt->Press(0);
        ASSERT_TRUE(LoopUntil([] { return !IsOpen("FlimbsGameBase"); }, MenuFrame, 10000));
        EXPECT_TRUE(IsOpen(MainMenu::kName)) << OpenWindowNames();
        EXPECT_EQ(AnyBoxText(), "") << "leaving is no problem";
        ASSERT_TRUE(host.Child().Wait(30000));
        EXPECT_EQ(host.Child().ExitCode(), 0);
        EXPECT_NE(host.Report().find("has left the game."), std::string::npos) << host.Report();
        CloseAllWindows();
        MenuFrame();
    }
}

// The host quits in the lobby, during the match and on the end-of-match screen.
TEST_F(LanJoinerMatch, HostQuittingInTheLobbyIsTold)
{
    ASSERT_TRUE(scope.HasDevice());
    HostProcess host("quit");
    JoinIntoTheLobby(host);
    host.Step("quit");
    ExpectToldAndBackInTheFrontEnd(kServerLeft);
}

TEST_F(LanJoinerMatch, HostQuittingDuringTheMatchIsTold)
{
    ASSERT_TRUE(scope.HasDevice());
    HostProcess host("quit");
    JoinIntoTheLobby(host);
    host.Step("start");
    ExpectPlaying();
    host.Step("quit");
    ExpectToldAndBackInTheFrontEnd(kServerLeft);
}

TEST_F(LanJoinerMatch, HostQuittingAtTheEndOfTheMatchIsTold)
{
    ASSERT_TRUE(scope.HasDevice());
    HostProcess host("quit");
    JoinIntoTheLobby(host);
    host.Step("start");
    ExpectPlaying();
    host.Step("end");
    ASSERT_TRUE(LoopUntil([] { return IsOpen(MultiplayerEndOfMatchMenu::kName); }, MenuFrame, 60000));
    host.Step("quit");
    ExpectToldAndBackInTheFrontEnd(kServerLeft);
}

// The admin kicks the joiner in the lobby and during the match: it reads that it was kicked.
TEST_F(LanJoinerMatch, AKickInTheLobbyIsTold)
{
    ASSERT_TRUE(scope.HasDevice());
    HostProcess host("kick");
    JoinIntoTheLobby(host);
    host.Step("kick");
    ExpectToldAndBackInTheFrontEnd(GameClient::kKickedText);
}

TEST_F(LanJoinerMatch, AKickDuringTheMatchIsTold)
{
    ASSERT_TRUE(scope.HasDevice());
    HostProcess host("kick");
    JoinIntoTheLobby(host);
    host.Step("start");
    ExpectPlaying();
    host.Step("kick");
    ExpectToldAndBackInTheFrontEnd(GameClient::kKickedText);
}

// Direct Connect to a port where no game answers: nothing (a closed port) or garbage from a
// second process. The menu stays open with the status "Connect Error" and the reason as the
// status's tooltip, Connect can be pressed again, and no session is left behind.
TEST(LanJoiner, DirectConnectWithoutAGameThereSaysWhy)
{
    LogCapture log;
    ScopedConsoleInt pulse("lag", kPulseMs);
    MenuProcessScope scope(kLevel, Drawing());
    ProfileScope profile("Joiner");
    ASSERT_TRUE(scope.HasDevice());
    const struct {
        const char* what;
        bool garbage;
        const char* reason;
    } cases[] = {{"a closed port", false, "The connection to the server timed out."},
                 {"a port answering garbage", true, "The connection to the server timed out."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int port = 0;
        std::unique_ptr<ChildProcess> answerer;
        const std::string portFile = GetUserRoot() + "/lan-joiner-garbage-port.txt";
        std::remove(portFile.c_str());
        if (c.garbage) {
            answerer = std::make_unique<ChildProcess>("LanJoinerPeer.Garbage",
                                                      std::map<std::string, std::string>{{"FLIMBS_LAN_JOINER_PORTFILE", portFile}});
            std::string text;
            ASSERT_TRUE(LoopUntil([&] { return !(text = ReadTextFile(portFile)).empty() && text.back() == '\n'; }, [] {},
                                  30000));
            port = std::atoi(text.c_str());
        } else {
            platform::net::UdpSocket probe;
            ASSERT_TRUE(probe.Open() && probe.Bind(platform::net::MakeIpv4(127, 0, 0, 1), 0));
            port = probe.LocalEndpoint().port;
        }
        ASSERT_GT(port, 0);
        ASSERT_TRUE(DirectConnectTo(port));
        auto* menu = dynamic_cast<DirectConnectMenu*>(FindOpenWindow(DirectConnectMenu::kName));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->StatusText(), "Connecting");
        ASSERT_TRUE(LoopUntil([&] { return menu->StatusText() != "Connecting"; }, MenuFrame, 30000));
        EXPECT_EQ(menu->StatusText(), "Connect Error");
        EXPECT_EQ(menu->StatusTip(), c.reason);
        EXPECT_TRUE(menu->ConnectButton()->enabled);
        EXPECT_FALSE(IsOpen("FlimbsGameBase"));
        // The game's input pass drops closed windows: the session and its client go.
        const auto inputAndFrame = [] {
            UpdateGuiInput(0, 0);
            MenuFrame();
        };
        EXPECT_TRUE(LoopUntil([] { return CurrentClient() == nullptr; }, inputAndFrame, 5000)) << "the client is gone";
        if (answerer) {
            EXPECT_TRUE(answerer->Wait(30000));
        }
        CloseAllWindows();
        MenuFrame();
    }
}

// ---- The second process -------------------------------------------------------------------

TEST(LanJoinerPeer, Host)
{
    const char* portFile = std::getenv("FLIMBS_LAN_JOINER_PORTFILE");
    const char* stepFile = std::getenv("FLIMBS_LAN_JOINER_STEP");
    const char* reportFile = std::getenv("FLIMBS_LAN_JOINER_REPORT");
    if (!portFile || !stepFile || !reportFile)
        GTEST_SKIP() << "run by the LanJoinerMatch tests";
    std::ofstream report(reportFile);
    LogCapture log;
    log.OnLine([&report](const std::string& line) { report << line << std::flush; });
    NetSettingsScope settings;
    if (const char* lanPort = std::getenv("FLIMBS_LAN_JOINER_LANPORT")) {
        GetNetSettings().lanGroup = "127.0.0.1";
        GetNetSettings().lanPort = std::atoi(lanPort);
    }
    ScopedConsoleInt pulse("lag", kPulseMs);
    ScopedConsoleInt noStats("statsmatch", 0);
    ScopedConsoleInt notPublic("publicServer", 0);
    MatchScope scope(kLevel);
    auto host = std::make_unique<FlimbsGameHost>(0, true);
    const auto frame = [&] { host->Update(); };
    ASSERT_TRUE(ExecuteConsoleLine(std::string("loadlevel ") + kLevel));
    ASSERT_TRUE(LoopUntil([] { return AllPlayersLoaded(1); }, frame, 60000));
    ASSERT_TRUE(ExecuteConsoleLine("lag " + std::to_string(kPulseMs)));
    std::ofstream(portFile) << host->Server()->Port() << "\n";
    size_t done = 0;
    const auto nextStep = [&](std::string& step) {
        std::istringstream lines(ReadTextFile(stepFile));
        std::vector<std::string> steps;
        for (std::string line; std::getline(lines, line);)
            steps.push_back(line);
        if (steps.size() <= done)
            return false;
        step = steps[done++];
        return true;
    };
    std::string step;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!LoopUntil([&] { return nextStep(step); }, frame, 1000)) {
            const std::string said = ReadTextFile(reportFile);
            if (Controller().players.size() == 1 &&
                (said.find("has left the game.") != std::string::npos || said.find("has been kicked") != std::string::npos))
                break;
            continue;
        }
        report << "STEP " << step << "\n" << std::flush;
        if (step == "start") {
            ASSERT_TRUE(LoopUntil([] { return AllPlayersLoaded(2); }, frame, 60000));
            host->Client()->RequestStartMatch();
        } else if (step == "end") {
            ASSERT_TRUE(LoopUntil([] { return ClientUpdateCounter() >= 60; }, frame, 60000));
            ASSERT_TRUE(ExecuteConsoleLine("endmatch"));
        } else if (step == "kick") {
            ASSERT_TRUE(LoopUntil([] { return AllPlayersLoaded(2) || Controller().runState == kRunRunning; }, frame, 60000));
            ASSERT_TRUE(ExecuteConsoleLine("kick 1"));
        } else if (step == "again") {
            host->Client()->SendGameData(Controller().GetLevelName(true));
        } else if (step == "quit") {
            host->Close();
            host.reset();
            return;
        }
    }
}

// Answers every datagram with a few of garbage, for at most 30 seconds and 2,000 answers.
TEST(LanJoinerPeer, Garbage)
{
    const char* portFile = std::getenv("FLIMBS_LAN_JOINER_PORTFILE");
    if (!portFile || std::getenv("FLIMBS_LAN_JOINER_STEP"))
        GTEST_SKIP() << "run by the LanJoiner tests";
    platform::net::UdpSocket socket;
    ASSERT_TRUE(socket.Open() && socket.Bind(platform::net::MakeIpv4(127, 0, 0, 1), 0));
    socket.SetNonBlocking();
    std::ofstream(portFile) << socket.LocalEndpoint().port << "\n" << std::flush;
    uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 214013u + 2531011u) >> 16; };
    uint8_t buffer[2048];
    int answers = 0, quiet = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (answers < 2000 && std::chrono::steady_clock::now() < deadline && quiet < 200) {
        platform::net::Ipv4Endpoint from{};
        const int got = socket.ReceiveFrom(buffer, sizeof buffer, &from);
        if (got <= 0) {
            ++quiet;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        quiet = 0;
        for (int i = 0; i < 3; ++i, ++answers) {
            uint8_t junk[600];
            const int length = int(next() % sizeof junk) + 1;
            for (int b = 0; b < length; ++b)
                junk[b] = uint8_t(next());
            // Now and then the sender's own first bytes, so that the header looks right.
            if (i == 1)
                std::copy(buffer, buffer + std::min(got, 12), junk);
            socket.SendTo(junk, length, from);
        }
    }
}
