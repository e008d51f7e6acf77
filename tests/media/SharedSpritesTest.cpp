// The shared sprite sheet: the game's description names the turning medallion's strip, and
// a description that is missing, broken or without the animation gives nothing and a log line.
#include "SurfaceFixture.h"

#include "../support/LogCapture.h"
#include "app/StandardFileManager.h"
#include "media/PngFile.h"
#include "media/SharedSprites.h"

namespace {

// The build's game folder as plain files over the archive; the test's descriptions first.
class SharedSprites : public SurfaceFixture {
protected:
    void SetUp() override
    {
        memoryFilesFirst_ = true;
        SurfaceFixture::SetUp();
        manager_->AddMember(std::make_unique<StandardFileManager>(
            std::vector<StandardFileManager::Root>{{"", std::string(FLIMBS_GAME_DIR)}}));
        manager_->IndexNames(nullptr, 0, nullptr);
    }
    void AddText(const std::string& name, const std::string& text)
    {
        memory_->AddFile(name, text.data(), text.size());
        manager_->IndexNames(nullptr, 0, nullptr);
    }
};

TEST_F(SharedSprites, TheGamesSheetHoldsTheTurningMedallion)
{
    const std::optional<SharedSprite> medallion = FindSharedSprite("medallion");
    ASSERT_TRUE(medallion);
    EXPECT_EQ(medallion->imagePath, "Graphics\\Sprites\\medallion.png");
    EXPECT_EQ(medallion->animation.frameWidth, 72);
    EXPECT_EQ(medallion->animation.frameHeight, 68);
    EXPECT_GT(medallion->animation.frameDelay, 0);
    PNGReader strip;
    ASSERT_TRUE(strip.Init(medallion->imagePath));
    EXPECT_EQ((strip.Width() / 72) * (strip.Height() / 68), 12) << "twelve frames, row after row";
}

TEST_F(SharedSprites, AMissingSheetOrAnimationGivesNothingAndALogLine)
{
    AddText("Test\\plain.xml", R"(<sprite-sheet frameWidth="8" frameHeight="8">
  <animation name="coin" file="coin.png"/>
  <animation name="blank" file=""/>
</sprite-sheet>)");
    AddText("Test\\broken.xml", "<sprite-sheet rootPath=");
    const struct {
        const char* description;
        const char* name;
        const char* logLine;
    } cases[] = {
        {"Test\\none.xml", "medallion", "Cannot read the sprite sheet Test\\none.xml"},
        {"Test\\broken.xml", "medallion", "Cannot read the sprite sheet Test\\broken.xml"},
        {"Test\\plain.xml", "medallion", "Sprite sheet Test\\plain.xml has no animation \"medallion\""},
        {"Test\\plain.xml", "blank", "Sprite sheet Test\\plain.xml has no animation \"blank\""},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(FindSharedSprite(c.name, c.description)) << c.description << " " << c.name;
        EXPECT_TRUE(log.Contains(c.logLine)) << log.Copy();
    }
    // Without a root path the strips are in the default folder.
    const std::optional<SharedSprite> coin = FindSharedSprite("COIN", "Test\\plain.xml");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->imagePath, "Graphics\\Sprites\\coin.png");
    EXPECT_EQ(coin->animation.frameWidth, 8);
}

} // namespace
