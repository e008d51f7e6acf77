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

#include <string>
#include <vector>

namespace {

class LobbyPicture : public VideoFixture {
protected:
    void SetUp() override
    {
        VideoFixture::SetUp();
        savedFolder = GetProgramFolder();
        SetProgramFolder(FLIMBS_GAME_DIR);
        StartScreen(1280, 720);
        SetCurrentGameMode(GameMode::Create(0));
        Controller().levelFile = "m_dm_picture.flevel";
        for (int g = 0; g < 2; ++g) {
            Controller().groups[size_t(g)].inUse = 1;
            Controller().groups[size_t(g)].listed = 1;
            Controller().groups[size_t(g)].uses.fill(uint8_t(10 + g));
        }
        AddPlayer(0, "Ada", 0).admin = 1;
        Controller().localPlayer = Controller().players.front().get();
        AddPlayer(1, "Brontë", 1);
    }
    void TearDown() override
    {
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
                lit += pixel != 0;
                pixels[size_t(y) * 1280 + size_t(x)] = 0xFF000000u | pixel;
            }
        EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/" + file, pixels.data(), 1280, 720));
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
        results.push_back(std::move(entry));
    }
    auto* menu = new MultiplayerEndOfMatchMenu(results);
    menu->SetPosition(200.0f, 80.0f);
    OpenWindow(menu, true);
    for (int i = 0; i < 100; ++i) // the buttons fade in
        Step(20);
    auto* column = dynamic_cast<PrimContainer*>(menu->FindChild("STATS_COLUMN"));
    ASSERT_NE(column, nullptr);
    for (Primitive* child : column->Children())
        if (auto* box = dynamic_cast<EOMGroupStat*>(child))
            box->AdvanceReveal(4000); // the bars revealed
    ASSERT_EQ(column->Children().size(), 2u);
    EXPECT_EQ(dynamic_cast<EOMGroupStat*>(column->Children().front())->ShownSegments().size(), 3u);
    EXPECT_GT(WritePicture("end-of-match.png"), 0.05);
}

} // namespace
