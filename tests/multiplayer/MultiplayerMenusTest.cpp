// The multiplayer menu and the Direct Connect menu.
#include "app/ConsoleParam.h"
#include "app/GameException.h"
#include "app/UserFolders.h"
#include "editor/LevelChooser.h"
#include "game/LevelNames.h"
#include "gui/Button.h"
#include "gui/CheckBox.h"
#include "gui/EditBox.h"
#include "gui/FlimbsListBox.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/GuiClock.h"
#include "gui/ScreenImage.h"
#include "gui/WindowList.h"
#include "multiplayer/InstantMatch.h"
#include "multiplayer/MultiplayerMenus.h"
#include "multiplayer/MultiplayerServices.h"
#include "multiplayer/MultiplayerSessions.h"
#include "multiplayer/ServerMenu.h"
#include "net/BackgroundWorkers.h"
#include "session/GameClient.h"
#include "session/GameSessions.h"
#include "session/SessionConsole.h"
#include "../support/GameFiles.h"
#include "../support/LanTestGroup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Stands in for the client that a direct join would create. It adds nothing to its base, so a test
// drives it by hand: it signals a status text through Client() and then calls Update().
class FakeDirectJoin : public FlimbsGameClientBase {};

// Swaps the direct join of the shared session factory for one that only records where it was asked
// to connect, so no test here opens a real connection that way. The factory and the two connect
// variables are process-wide, which is why the constructor saves them and the destructor puts them
// back.
class MultiplayerMenus : public ::testing::Test {
protected:
    MultiplayerMenus() : savedFactory(SessionFactory())
    {
        // Each call adds one "address:port" entry to joins and leaves the new client in last, so a
        // test can check both that a join was asked for and how the menu follows its outcome.
        SessionFactory().joinDirect = [this](const std::string& address, int port) {
            joins.push_back(address + ":" + std::to_string(port));
            return last = new FakeDirectJoin;
        };
        savedIp = ConsoleParam::Find("connectIP")->ValueText();
        savedPort = ConsoleParam::Find("connectPORT")->GetInt();
    }
    ~MultiplayerMenus() override
    {
        // Windows close and workers finish while the replaced factory and this fixture still
        // exist, because the lambda captures this. Only then are the factory and variables
        // restored.
        CloseAllWindows();
        JoinBackgroundWorkers();
        SessionFactory() = savedFactory;
        ConsoleParam::Find("connectIP")->SetFromString(savedIp);
        ConsoleParam::Find("connectPORT")->SetInt(savedPort);
    }
    // Sets the field's text and nothing else. Where a variable should follow, the test calls the
    // change handler or starts the connection itself. The named field must exist in the menu.
    static void Type(PrimContainer* menu, const char* field, const std::string& text)
    {
        menu->FindChild(field)->SetText(text);
    }
    // Presses the named row or button of an open window.
    static void Press(const char* window, const char* control)
    {
        // The cast gives null both for a window that is not open and for one that is no container,
        // so one assertion covers both. A failed assertion returns from this helper only; the
        // calling test goes on.
        auto* container = dynamic_cast<PrimContainer*>(FindOpenWindow(window));
        ASSERT_NE(container, nullptr) << window;
        auto* button = dynamic_cast<Button*>(container->FindChild(control));
        ASSERT_NE(button, nullptr) << control;
        // Calls the handler directly, without looking at whether the button is enabled.
        button->onClick(container, button);
    }
    // Null when no window is open and also when the front one is something else, so a box hidden
    // behind another window does not count.
    static FlimbsMessageBox* FrontBox()
    {
        return OpenWindows().empty() ? nullptr : dynamic_cast<FlimbsMessageBox*>(OpenWindows().front());
    }

    // A copy taken before the constructor replaces joinDirect. Restoring it whole also undoes the
    // host and hostLevel replacements made by the derived fixture.
    MultiplayerSessionFactory savedFactory;
    std::string savedIp;
    int savedPort = 0;
    std::vector<std::string> joins;
    // Not deleted by the fixture; null until the first join.
    FakeDirectJoin* last = nullptr;
};

TEST_F(MultiplayerMenus, TheMenuHasFourRowsAndOpeningItAgainOnlyShowsIt)
{
    ASSERT_TRUE(OpenMultiplayerMenu(0, 0));
    Primitive* menu = FindOpenWindow("multiplayer_menu");
    ASSERT_NE(menu, nullptr);
    auto* container = dynamic_cast<PrimContainer*>(menu);
    for (const char* row : {"Instant Match", "Find Tournament", "Host Tournament", "Direct Connect"})
        EXPECT_NE(container->FindChild(row), nullptr) << row;
    // Hidden by hand, so the second opening has to find this same window and make it visible again
    // instead of creating another.
    menu->visible = 0;
    ASSERT_TRUE(OpenMultiplayerMenu(0, 0));
    EXPECT_EQ(FindOpenWindow("multiplayer_menu"), menu);
    EXPECT_TRUE(menu->visible);
}

TEST_F(MultiplayerMenus, DirectConnectRefusesBadPortsAndShowsAFailedJoin)
{
    ConsoleParam::Find("connectIP")->SetFromString("127.0.0.1");
    ConsoleParam::Find("connectPORT")->SetInt(9877);
    DirectConnectMenu* menu = ShowDirectConnectMenu();
    EXPECT_EQ(menu->GetChildText("ip"), "127.0.0.1");
    EXPECT_EQ(menu->GetChildText("port"), "9877");
    EXPECT_EQ(menu->StatusText(), "Idle");

    // Two ports below the range, one above it and one that is no number. The variable takes the
    // typed value even when the connection is refused: "70000" stores 70000, while "port" stores
    // 0.
    const struct {
        const char* typed;
        int stored;
    } refused[] = {{"70000", 70000}, {"0", 0}, {"-5", -5}, {"port", 0}};
    for (const auto& c : refused) {
        Type(menu, "port", c.typed);
        menu->SetConnecting(true);
        EXPECT_EQ(menu->StatusText(), "Connect Error") << c.typed;
        EXPECT_NE(menu->StatusTip().find("65535"), std::string::npos) << c.typed;
        EXPECT_EQ(ConsoleParam::Find("connectPORT")->GetInt(), c.stored) << "kept as typed";
        EXPECT_TRUE(menu->ConnectButton()->enabled);
    }
    EXPECT_TRUE(joins.empty());

    Type(menu, "ip", "127.0.0.1");
    Type(menu, "port", "9");
    menu->SetConnecting(true);
    // The join is made inside SetConnecting, with no update in between, and the four refused ports
    // before it left no entry.
    ASSERT_EQ(joins, std::vector<std::string>{"127.0.0.1:9"});
    EXPECT_EQ(menu->StatusText(), "Connecting");
    EXPECT_FALSE(menu->ConnectButton()->enabled);
    EXPECT_EQ(menu->LeftButton()->GetText(), "Cancel");

    // The failure arrives in two steps: the text is signalled on the client, then the session's
    // Update lets the menu show it as the tip and return to its idle buttons.
    last->Client()->SignalStatusText("Connection refused");
    last->Update();
    EXPECT_EQ(menu->StatusText(), "Connect Error");
    EXPECT_EQ(menu->StatusTip(), "Connection refused");
    EXPECT_TRUE(menu->ConnectButton()->enabled);
    EXPECT_EQ(menu->LeftButton()->GetText(), "Back");
    EXPECT_EQ(FindOpenWindow(DirectConnectMenu::kName), menu) << "the menu stays open";
    EXPECT_EQ(FindOpenWindow("FlimbsGameBase"), nullptr);
}

// The window is titled and skinned; the connecting picture shows only while it connects,
// and the height follows over 400 ms each way.
TEST_F(MultiplayerMenus, DirectConnectShowsItsPictureWhileConnectingAndResizes)
{
    DirectConnectMenu* menu = ShowDirectConnectMenu();
    EXPECT_EQ(menu->Title(), "Direct Connect");
    ASSERT_NE(menu->Picture(), nullptr);
    EXPECT_EQ(menu->Picture()->ImagePath(), DirectConnectMenu::kPicture);
    EXPECT_FALSE(menu->Picture()->visible);
    const float idle = menu->GetSizeVirtual().y;
    EXPECT_FLOAT_EQ(idle, menu->TargetHeight());
    // Runs one menu update as if ms milliseconds had passed, then sets the elapsed time back to 0
    // so that later updates do not move the animation further.
    const auto run = [menu](uint32_t ms) {
        SetGuiFrameElapsed(ms);
        menu->Update();
        SetGuiFrameElapsed(0);
    };

    Type(menu, "ip", "127.0.0.1");
    Type(menu, "port", "9");
    menu->SetConnecting(true);
    EXPECT_TRUE(menu->Picture()->visible);
    const float connecting = menu->TargetHeight();
    EXPECT_GT(connecting, idle + menu->Picture()->GetSizeVirtual().y);
    run(200);
    EXPECT_GT(menu->GetSizeVirtual().y, idle);
    EXPECT_LT(menu->GetSizeVirtual().y, connecting) << "half way at 200 ms";
    // 200 + 250 = 450 ms is past the 400 ms of the animation, so the height must stop exactly at
    // its target and not overshoot.
    run(250);
    EXPECT_FLOAT_EQ(menu->GetSizeVirtual().y, connecting);

    menu->SetConnecting(false); // Cancel
    // The picture goes at once, although the height still needs its 400 ms to shrink.
    EXPECT_FALSE(menu->Picture()->visible);
    run(200);
    EXPECT_GT(menu->GetSizeVirtual().y, idle);
    EXPECT_LT(menu->GetSizeVirtual().y, connecting);
    run(250);
    EXPECT_FLOAT_EQ(menu->GetSizeVirtual().y, idle);
}

// The rows open their screens without bringing the main menu back; each screen's way back
// leads to the multiplayer menu.
TEST_F(MultiplayerMenus, TheRowsLeadToTheirScreensAndBack)
{
    LanTestGroup lan;
    // Three of the menu's four rows; Find Tournament is not walked here.
    const struct {
        const char* row;
        const char* screen;
        const char* back;
    } rows[] = {
        {"Instant Match", InstantMatchWindow::kName, "Cancel"},
        {"Host Tournament", ServerMenu::kName, "Back"},
        {"Direct Connect", DirectConnectMenu::kName, "Back"},
    };
    for (const auto& r : rows) {
        ASSERT_TRUE(OpenMultiplayerMenu(0, 0));
        Press("multiplayer_menu", r.row);
        EXPECT_NE(FindOpenWindow(r.screen), nullptr) << r.row;
        EXPECT_EQ(FindOpenWindow("multiplayer_menu"), nullptr) << r.row;
        EXPECT_EQ(FindOpenWindow("main_menu"), nullptr) << r.row << ": the menu's own close action stays out";
        Press(r.screen, r.back);
        EXPECT_EQ(FindOpenWindow(r.screen), nullptr) << r.row;
        EXPECT_NE(FindOpenWindow("multiplayer_menu"), nullptr) << r.row;
        // The way back left the multiplayer menu open. Closing it makes the next row start with no
        // windows.
        CloseAllWindows();
    }
}

// Adds a fake host to the direct join of the base fixture: ports asked for go to hosts, levels to
// hosted, and no level is loaded.
class ServerMenuTest : public MultiplayerMenus {
protected:
    ServerMenuTest() : savedFolder(GetProgramFolder())
    {
        SetProgramFolder(FLIMBS_GAME_DIR); // the sample levels
        for (const char* name : {"servername", "serverPORT", "maxconnections", "username", "password", "statsmatch"})
            saved.emplace_back(name, ConsoleParam::Find(name)->ValueText());
        SessionFactory().host = [this](int port) -> FlimbsGameHost* {
            // Recorded before the throw, so a failed attempt still counts in hosts.
            hosts.push_back(port);
            if (hostFailure)
                throw GameException(hostFailure);
            // The host is made with 0 whatever port was asked for; the requested one is seen only
            // in hosts.
            return new FlimbsGameHost(0, false);
        };
        SessionFactory().hostLevel = [this](FlimbsGameHost&, const std::string& level) { hosted.push_back(level); };
    }
    ~ServerMenuTest() override
    {
        // The base destructor closes windows too, but it runs after hosts, hosted and files are
        // destroyed, and the factory lambdas use the first two. So the windows have to go here.
        CloseAllWindows();
        for (const auto& [name, value] : saved)
            ConsoleParam::Find(name)->SetFromString(value);
        SetProgramFolder(savedFolder);
    }

    std::string savedFolder;
    ScopedGameFiles files;
    std::vector<std::pair<std::string, std::string>> saved;
    std::vector<int> hosts;
    std::vector<std::string> hosted;
    // Null lets hosting succeed; otherwise it is the text of the exception thrown by the fake
    // host.
    const char* hostFailure = nullptr;
};

TEST_F(ServerMenuTest, FieldsSetTheVariablesAndAnEmptyServerNameIsFilledIn)
{
    ConsoleParam::Find("servername")->SetFromString("");
    ConsoleParam::Find("username")->SetFromString("Ann");
    ServerMenu* menu = ShowServerMenu();
    EXPECT_EQ(menu->GetChildText("servername"), "Ann's server");
    EXPECT_EQ(ConsoleParam::Find("servername")->ValueText(), "Ann's server");
    EXPECT_EQ(menu->GetChildText("maxcon"), "8");

    Type(menu, "servername", "Friday");
    Type(menu, "serverport", "none");
    Type(menu, "maxcon", "12");
    // Typing alone does not store the values, so the handlers are called as the fields would call
    // them.
    OnServerNameOrPortChanged(menu);
    OnMaxConnectionsChanged(menu);
    EXPECT_EQ(ConsoleParam::Find("servername")->ValueText(), "Friday");
    EXPECT_EQ(ConsoleParam::Find("serverPORT")->GetInt(), 0) << "no number stores 0";
    EXPECT_EQ(ConsoleParam::Find("maxconnections")->GetInt(), 12);
    EXPECT_EQ(maxPlayers, 12) << "the server's limit follows";
    ConsoleParam::Find("maxconnections")->SetInt(8);
    EXPECT_EQ(MaxPlayersSetting(), 8);
}

TEST_F(ServerMenuTest, StartLevelHostsTheChosenLevelOnTheServerPort)
{
    ServerMenu* menu = ShowServerMenu();
    LevelChooser* chooser = menu->Chooser();
    chooser->FinishPreview(); // the first level's, made as the menu opens: a refill waits for it
    // A search that matches nothing empties the list, which leaves no level selected for
    // StartHostedLevel.
    chooser->Search()->SetText("no level has this name");
    chooser->Search()->onChange(chooser, chooser->Search());
    ASSERT_EQ(chooser->List()->GetCount(), 0);
    StartHostedLevel(menu);
    EXPECT_TRUE(hosts.empty()) << "no level chosen";

    // The chosen level's preview is still being made when Start level is pressed: it is
    // finished before the level loads (the two would share the flimbs' animations).
    bool previewBusyAtLoad = true;
    // A preview another test of this process made would be shown at once.
    std::filesystem::remove(GetUserPath(LevelPreviewPath("Level\\m_dm_twin_valleys.flevel")));
    // Replaces the fixture's recorder to look at the preview at the moment of loading. The flag
    // starts as true, so it ends false only if this ran and found the preview finished.
    SessionFactory().hostLevel = [&](FlimbsGameHost&, const std::string& level) {
        hosted.push_back(level);
        previewBusyAtLoad = chooser->PreviewBusy();
    };
    chooser->SelectLevel("m_dm_twin_valleys", true);
    ASSERT_EQ(chooser->GetSelectedLevelFile(), "m_dm_twin_valleys.flevel");
    // Without a preview still in progress here, the check after the press would prove nothing.
    ASSERT_TRUE(chooser->PreviewBusy());
    ConsoleParam::Find("serverPORT")->SetInt(0);
    Press(ServerMenu::kName, "Start level");
    EXPECT_FALSE(previewBusyAtLoad);
    // Port 0 is passed on unchanged when hosting, whereas Direct Connect refuses it.
    EXPECT_EQ(hosts, std::vector<int>{0});
    EXPECT_EQ(hosted, std::vector<std::string>{"m_dm_twin_valleys"});
    EXPECT_NE(FindOpenWindow("FlimbsGameBase"), nullptr);
}

TEST_F(ServerMenuTest, HostingFailuresReturnToTheServerMenuWithTheReason)
{
    // 70000 and -1 are refused before a host is asked for, hence 0 hosts made. 9877 is in range,
    // so it reaches the factory, which throws, and the box shows the exception's text.
    const struct {
        int port;
        const char* failure;
        const char* shown;
        size_t hostsMade;
    } cases[] = {
        {70000, nullptr, "65535", 0},
        {-1, nullptr, "65535", 0},
        {9877, "Couldn't bind the server port", "Couldn't bind the server port", 1},
    };
    for (const auto& c : cases) {
        // Cleared so that hostsMade counts this case alone.
        hosts.clear();
        hostFailure = c.failure;
        ServerMenu* menu = ShowServerMenu();
        menu->Chooser()->SelectLevel("m_dm_twin_valleys", true);
        ConsoleParam::Find("serverPORT")->SetInt(c.port);
        StartHostedLevel(menu);
        EXPECT_EQ(hosts.size(), c.hostsMade) << c.port;
        EXPECT_EQ(ConsoleParam::Find("serverPORT")->GetInt(), c.port) << "kept as typed";
        EXPECT_NE(FindOpenWindow(ServerMenu::kName), nullptr) << c.port;
        EXPECT_EQ(FindOpenWindow("FlimbsGameBase"), nullptr) << c.port;
        FlimbsMessageBox* box = FrontBox();
        ASSERT_NE(box, nullptr) << c.port;
        EXPECT_NE(box->Text().find(c.shown), std::string::npos) << box->Text();
        CloseAllWindows();
    }
}

TEST_F(ServerMenuTest, AStatsMatchNeedsANameAndAPasswordOfMoreThanFourCharacters)
{
    // Four characters are one too few and five are enough: "abcd" is refused, "abcde" accepted.
    const struct {
        const char* user;
        const char* password;
        bool accepted;
    } cases[] = {{"Ann", "abcd", false}, {"Ann", "abcde", true}, {"Ann", "", false}};
    for (const auto& c : cases) {
        // Starts at 0, so a 1 afterwards can only come from the handler.
        ConsoleParam::Find("statsmatch")->SetInt(0);
        ConsoleParam::Find("username")->SetFromString(c.user);
        ConsoleParam::Find("password")->SetFromString(c.password);
        EXPECT_EQ(OnStatsMatchChanged(true), c.accepted) << c.password;
        EXPECT_EQ(ConsoleParam::Find("statsmatch")->GetInt(), c.accepted ? 1 : 0) << c.password;
        FlimbsMessageBox* box = FrontBox();
        EXPECT_EQ(box != nullptr, !c.accepted) << c.password;
        if (box) {
            // Searching backwards from position 0 can match only at the start, so this checks how
            // the text begins.
            EXPECT_EQ(box->Text().rfind("You have enabled FlimbStats logging", 0), 0u);
        }
        CloseAllWindows();
    }
    // The password is still empty from the last case: switching off is accepted without one.
    EXPECT_TRUE(OnStatsMatchChanged(false));
    EXPECT_EQ(ConsoleParam::Find("statsmatch")->GetInt(), 0);
}

} // namespace
