// The lobby (the admin's view with two players) and the end-of-match screen (two groups,
// their history bars revealed) drawn at 1280 x 720 on the software device and written to
// <build>/lobby.png and <build>/end-of-match.png.
#include "../gui/VideoFixture.h"
#include "../support/TestWorld.h"

#include "app/UserFolders.h"
#include "game/GameController.h"
#include "gui/WindowList.h"
#include "hud/EOMGroupStat.h"
#include "media/PngFile.h"
#include "modes/GameMode.h"
#include "modes/GameStat.h"
#include "modes/ModeServices.h"
#include "multiplayer/EndOfMatchMenu.h"
#include "multiplayer/PreGameLobby.h"
#include "multiplayer/MultiplayerMenus.h"
#include "multiplayer/MultiplayerSessions.h"
#include "session/GameSessions.h"
#include "gui/StretchGraphicButton.h"
#include "media/AnimSurface.h"

#include <string>
#include <vector>

namespace {

// Each test opens its windows on the state built here, steps frames so that they can settle, then
// draws once and reads the screen back. The PNG files are for the eye; the checks cover only what
// can be measured, such as sizes, segment counts and the share of lit pixels.
class LobbyPicture : public VideoFixture {
protected:
    void SetUp() override
    {
        VideoFixture::SetUp();
        // The folder in use is read before it is replaced, so that TearDown can put it back for
        // the tests that follow in this process.
        savedFolder = GetProgramFolder();
        SetProgramFolder(FLIMBS_GAME_DIR);
        StartScreen(1280, 720);
        SetCurrentGameMode(GameMode::Create(0));
        Controller().levelFile = "m_dm_picture.flevel";
        for (int g = 0; g < 2; ++g) {
            Controller().groups[size_t(g)].inUse = 1;
            Controller().groups[size_t(g)].listed = 1;
            // The whole table holds 10 for group 0 and 11 for group 1, so the budgets of the two
            // groups differ.
            Controller().groups[size_t(g)].uses.fill(uint8_t(10 + g));
        }
        AddPlayer(0, "Ada", 0).admin = 1;
        // Ada was added first, so front() is her record. It lives on the heap behind a unique_ptr,
        // so this raw pointer survives the vector growing when the next player is added.
        Controller().localPlayer = Controller().players.front().get();
        AddPlayer(1, "Brontë", 1);
    }
    void TearDown() override
    {
        // The windows close while the game mode and the video fixture still stand; the base class
        // is torn down last, in the reverse order of SetUp.
        CloseAllWindows();
        ClearCurrentGameMode();
        SetProgramFolder(savedFolder);
        VideoFixture::TearDown();
    }
    PlayerRecord& AddPlayer(uint8_t id, const std::string& name, uint8_t group)
    {
        auto player = std::make_unique<PlayerRecord>();
        player->id = id;
        player->name = name;
        player->group = player->team = group;
        player->loaded = 1;
        Controller().players.push_back(std::move(player));
        return *Controller().players.back();
    }
    // Draws the open windows and writes the screen; the share of lit pixels.
    double WritePicture(const std::string& file)
    {
        DrawFrame([] { DrawOpenWindows(); });
        std::vector<uint32_t> pixels(size_t(1280) * 720);
        size_t lit = 0;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                const uint32_t pixel = Pixel(x, y);
                // Counted on the pixel as read. The stored copy gets its top byte forced to FF, so
                // counting there would make even a black pixel lit.
                lit += pixel != 0;
                pixels[size_t(y) * 1280 + size_t(x)] = 0xFF000000u | pixel;
            }
        EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/" + file, pixels.data(), 1280, 720));
        // The screen has 921600 pixels, so the 0.05 that the tests ask for means more than 46080
        // lit ones: enough to notice a window that did not draw, without pinning the look.
        return double(lit) / double(pixels.size());
    }

    TestWorld world;
    std::string savedFolder;
};

TEST_F(LobbyPicture, TheAdminsLobbyWithTwoPlayers)
{
    auto* lobby = new MultiPreGameMenu;
    lobby->SetPosition(140.0f, 100.0f);
    OpenWindow(lobby, true);
    for (int i = 0; i < 30; ++i)
        Step(16);
    EXPECT_GT(WritePicture("lobby.png"), 0.05);
}

TEST_F(LobbyPicture, TheEndOfAMatchWithTwoGroups)
{
    Controller().matchResult = 1;
    Controller().matchKind = 1;
    for (int g = 0; g < 2; ++g) {
        GroupSamples& samples = Controller().counters.samples[size_t(g)];
        samples.count = 60;
        // Group 0 holds the value 0 for 60 samples except 1 at 20 to 34, and group 1 is its mirror
        // image. runStarts has to name the indices where the value changes, here 0, 20 and 35.
        samples.values.assign(60, uint8_t(g));
        for (int t = 20; t < 35; ++t)
            samples.values[size_t(t)] = uint8_t(1 - g);
        samples.runStarts = {0, 20, 35};
    }
    std::vector<GroupStats> results;
    for (int g = 0; g < 2; ++g) {
        GroupStats entry(g);
        entry.rows.push_back(std::make_unique<GameStat>(kStatSaved, 12 - 5 * g));
        entry.rows.push_back(std::make_unique<GameStat>(kStatLost, 3 + g));
        entry.rows.push_back(std::make_unique<TimeGameStat>(4321));
        // The rows are held by unique_ptr, so the entry is moved into the list.
        results.push_back(std::move(entry));
    }
    auto* menu = new MultiplayerEndOfMatchMenu(results);
    menu->SetPosition(200.0f, 80.0f);
    OpenWindow(menu, true);
    for (int i = 0; i < 100; ++i) // the buttons fade in
        Step(20);
    auto* column = dynamic_cast<PrimContainer*>(menu->FindChild("STATS_COLUMN"));
    ASSERT_NE(column, nullptr);
    // The reveal is driven by hand on each statistics box; a child of another type fails the cast
    // and is passed over.
    for (Primitive* child : column->Children())
        if (auto* box = dynamic_cast<EOMGroupStat*>(child))
            box->AdvanceReveal(4000); // the bars revealed
    ASSERT_EQ(column->Children().size(), 2u);
    // One segment for each run of the samples: 0 to 19, 20 to 34 and 35 to 59.
    EXPECT_EQ(dynamic_cast<EOMGroupStat*>(column->Children().front())->ShownSegments().size(), 3u);
    EXPECT_GT(WritePicture("end-of-match.png"), 0.05);
}

// The admin's buttons carry their icons, all four as wide as the widest; the row is
// written to <build>/eom-buttons.png.
TEST_F(LobbyPicture, TheEndOfMatchButtonsCarryTheirIcons)
{
    std::vector<GroupStats> results;
    // A group without statistics rows is enough, as only the buttons are looked at.
    results.emplace_back(0);
    auto* menu = new MultiplayerEndOfMatchMenu(results);
    menu->SetPosition(200.0f, 80.0f);
    OpenWindow(menu, true);
    for (int i = 0; i < 100; ++i) // the buttons fade in
        Step(20);
    const struct {
        const char* name;
        const char* icon;
    } rows[] = {{"play_again", "Graphics\\Menu\\Eom\\ButtonIcons\\play_again.png"},
                {"change_level", "Graphics\\Menu\\Eom\\ButtonIcons\\return.png"},
                {"quit", "Graphics\\Menu\\Eom\\ButtonIcons\\reset_icon.png"},
                {"eom_players", nullptr}};
    float width = -1.0f;
    // An inside-out rectangle: the first button replaces all four sides through min and max, and
    // each later one can only widen it. The width of -1 above likewise means that no button has
    // been measured yet.
    FloatRect row{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& r : rows) {
        auto* button = dynamic_cast<StretchGraphicButton*>(menu->FindChild(r.name));
        ASSERT_NE(button, nullptr) << r.name;
        if (r.icon) {
            ASSERT_TRUE(button->IconImage()) << r.name;
            EXPECT_STREQ(button->IconImage().get()->GetName(), r.icon);
        } else {
            EXPECT_FALSE(button->IconImage()) << r.name;
        }
        if (width < 0.0f)
            width = button->rect.right - button->rect.left;
        EXPECT_FLOAT_EQ(button->rect.right - button->rect.left, width) << r.name;
        row = {std::min(row.left, button->rect.left), std::min(row.top, button->rect.top),
               std::max(row.right, button->rect.right), std::max(row.bottom, button->rect.bottom)};
    }
    DrawFrame([] { DrawOpenWindows(); });
    // The crop adds 8 pixels on each side and is cut at the screen edges, so Pixel is never asked
    // for a point outside. A row from 300 to 700 gives left 292 and w 416, which covers 292 to
    // 707.
    const int left = std::max(0, int(row.left) - 8), top = std::max(0, int(row.top) - 8);
    const int w = std::min(1280 - left, int(row.right - row.left) + 16);
    const int h = std::min(720 - top, int(row.bottom - row.top) + 16);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    size_t lit = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t pixel = Pixel(left + x, top + y);
            lit += pixel != 0;
            pixels[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | pixel;
        }
    EXPECT_GT(lit, pixels.size() / 4);
    EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/eom-buttons.png", pixels.data(), w, h));
}

// The Direct Connect window while it connects, grown to show its picture, written to
// <build>/direct-connect.png.
TEST_F(LobbyPicture, DirectConnectWhileConnecting)
{
    struct FakeJoin : FlimbsGameClientBase {};
    // SessionFactory() hands out shared state by reference, so a copy is kept to put back at the
    // end. The checks here are all EXPECT, which lets a failed one still reach that line.
    const MultiplayerSessionFactory saved = SessionFactory();
    SessionFactory().joinDirect = [](const std::string&, int) { return new FakeJoin; };
    DirectConnectMenu* menu = ShowDirectConnectMenu();
    menu->FindChild("ip")->SetText("127.0.0.1");
    menu->FindChild("port")->SetText("9");
    for (int i = 0; i < 100; ++i) // the controls fly in
        Step(20);
    // Measured once the controls have settled, so that the growth compared below comes from
    // SetConnecting.
    const float idle = menu->GetSizeVirtual().y;
    menu->SetConnecting(true);
    for (int i = 0; i < 25; ++i)
        Step(20);
    EXPECT_GT(menu->GetSizeVirtual().y, idle);
    // After 25 steps of 20 the height has arrived at its target, so the picture does not catch the
    // window half grown.
    EXPECT_FLOAT_EQ(menu->GetSizeVirtual().y, menu->TargetHeight());
    EXPECT_GT(WritePicture("direct-connect.png"), 0.05);
    CloseAllWindows();
    SessionFactory() = saved;
}

} // namespace
