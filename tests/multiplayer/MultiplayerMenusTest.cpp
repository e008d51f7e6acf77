// The multiplayer menu and the Direct Connect menu.
#include "app/ConsoleParam.h"
#include "gui/Button.h"
#include "gui/EditBox.h"
#include "gui/WindowList.h"
#include "multiplayer/MultiplayerMenus.h"
#include "multiplayer/MultiplayerServices.h"
#include "multiplayer/MultiplayerSessions.h"
#include "session/GameClient.h"
#include "session/GameSessions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FakeDirectJoin : public FlimbsGameClientBase {};

class MultiplayerMenus : public ::testing::Test {
protected:
    MultiplayerMenus() : savedFactory(SessionFactory())
    {
        SessionFactory().joinDirect = [this](const std::string& address, int port) {
            joins.push_back(address + ":" + std::to_string(port));
            return last = new FakeDirectJoin;
        };
        savedIp = ConsoleParam::Find("connectIP")->ValueText();
        savedPort = ConsoleParam::Find("connectPORT")->GetInt();
    }
    ~MultiplayerMenus() override
    {
        CloseAllWindows();
        SessionFactory() = savedFactory;
        ConsoleParam::Find("connectIP")->SetFromString(savedIp);
        ConsoleParam::Find("connectPORT")->SetInt(savedPort);
    }
    static void Type(PrimContainer* menu, const char* field, const std::string& text)
    {
        menu->FindChild(field)->SetText(text);
    }

    MultiplayerSessionFactory savedFactory;
    std::string savedIp;
    int savedPort = 0;
    std::vector<std::string> joins;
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
    ASSERT_EQ(joins, std::vector<std::string>{"127.0.0.1:9"});
    EXPECT_EQ(menu->StatusText(), "Connecting");
    EXPECT_FALSE(menu->ConnectButton()->enabled);
    EXPECT_EQ(menu->LeftButton()->GetText(), "Cancel");

    last->Client()->SignalStatusText("Connection refused");
    last->Update();
    EXPECT_EQ(menu->StatusText(), "Connect Error");
    EXPECT_EQ(menu->StatusTip(), "Connection refused");
    EXPECT_TRUE(menu->ConnectButton()->enabled);
    EXPECT_EQ(menu->LeftButton()->GetText(), "Back");
    EXPECT_EQ(FindOpenWindow(DirectConnectMenu::kName), menu) << "the menu stays open";
    EXPECT_EQ(FindOpenWindow("FlimbsGameBase"), nullptr);
}

} // namespace
