// How often a level's start opens and parses its file: the host's start, a joined client's
// GAMEDATA, a playback's, the editor's open and a preview's.
#include "../support/LevelFixture.h"
#include "../support/LogCapture.h"
#include "../support/MatchRun.h"

#include "app/FileManager.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "game/GameController.h"
#include "game/LevelLoader.h"
#include "game/LevelNames.h"
#include "game/LevelPreview.h"
#include "gui/WindowList.h"
#include "levelmodel/LevelEditorBuilder.h"
#include "levelmodel/MapEditor.h"
#include "session/ClientCommandState.h"
#include "session/GameServer.h"
#include "session/GameSessions.h"
#include "session/NetCommand.h"
#include "session/SessionGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace {

constexpr const char* kReadLevel = "s_dm_first_steps";
constexpr const char* kReadLevelPath = "Level\\s_dm_first_steps.flevel";

// Counts the file manager's opens of the level file and the parses of its bytes.
class LevelReads {
public:
    LevelReads()
    {
        fileManager->SetOpenObserver([this](const std::string& name) {
            if (name == "level\\s_dm_first_steps.flevel")
                ++opens_;
        });
        SetXmlParseObserver([this](const std::string& label) {
            std::lock_guard lock(mutex_);
            if (label == kReadLevelPath)
                ++parses_;
        });
    }
    ~LevelReads()
    {
        fileManager->SetOpenObserver(nullptr);
        SetXmlParseObserver(nullptr);
    }
    int Opens() const { return opens_; }
    int Parses()
    {
        std::lock_guard lock(mutex_);
        return parses_;
    }

private:
    int opens_ = 0; // told under the file manager's lock
    std::mutex mutex_;
    int parses_ = 0;
};

uint32_t ReadLevelCrc()
{
    SessionLevelInfo info;
    EXPECT_TRUE(SessionGame().ResolveLevel(kReadLevel, info));
    return info.crc;
}

class LevelReadsPerStart : public ::testing::Test {
protected:
    void TearDown() override
    {
        CloseAllWindows();
        SetCurrentServer(nullptr);
    }
    MatchScope scope{kReadLevel};
    LogCapture log;
};

TEST_F(LevelReadsPerStart, TheHostsStartOpensAndParsesTheLevelOnce)
{
    FlimbsGameHost host(0, false);
    {
        LevelReads reads;
        host.HostLevel(kReadLevel);
        ASSERT_TRUE(LoopUntil([] { return Controller().levelFile.size() > 0 && SessionGame().LoadedLevel().crc != 0; },
                              [&] { host.Update(); }, 20000));
        EXPECT_EQ(reads.Opens(), 1);
        EXPECT_EQ(reads.Parses(), 1);
    }
    host.Close();
}

TEST_F(LevelReadsPerStart, AJoinedClientsAndAPlaybacksGameDataOpenAndParseTheLevelOnce)
{
    const uint32_t crc = ReadLevelCrc();
    for (const int kind : {int(kSessionLive), int(kPlaybackPlaying)}) {
        // A fresh state: nothing of the level was read before its GAMEDATA.
        SessionGameState fresh;
        SetSessionGame(&fresh);
        ResetCommandState();
        CommandState().sessionKind = kind;
        LevelReads reads;
        // A playback's file may differ from the recorded one: it warns and plays on.
        ASSERT_EQ(ExecuteCommand(MakeGameData(kReadLevel, kind == kSessionLive ? crc : crc ^ 1u, 0).data()), 0) << kind;
        EXPECT_EQ(fresh.LoadedLevel().crc, crc) << kind;
        EXPECT_EQ(reads.Opens(), 1) << kind;
        EXPECT_EQ(reads.Parses(), 1) << kind;
        fresh.ResetLevel();
        SetSessionGame(nullptr);
    }
    ResetCommandState();
}

TEST_F(LevelReadsPerStart, TheEditorAndAPreviewParseTheLevelOnce)
{
    {
        MapEditor editor;
        LevelReads reads;
        ASSERT_TRUE(LoadLevelIntoMap(editor, kReadLevelPath));
        EXPECT_EQ(reads.Opens(), 1);
        EXPECT_EQ(reads.Parses(), 1);
    }
    {
        std::filesystem::remove(GetUserPath(LevelPreviewPath(kReadLevelPath)));
        LevelReads reads;
        ASSERT_TRUE(RefreshLevelPreview(kReadLevel, true));
        // One open asks the file's time (is the preview older?), one reads it.
        EXPECT_EQ(reads.Opens(), 2);
        EXPECT_EQ(reads.Parses(), 1);
    }
}

} // namespace
