// Movie recording of the game's frames and sound, read back with ffprobe and ffmpeg: a
// sample level in movie mode 3 (fixed steps), the switch thrown off and on, a new screen
// size, and files that cannot be written.
#include "FrontEndFixture.h"
#include "../support/LogCapture.h"
#include "../support/MovieProbe.h"
#include "app/ConsoleSettings.h"
#include "app/GameClock.h"
#include "game/GameController.h"
#include "game/GameServices.h"
#include "hud/HudWindow.h"
#include "../support/LevelFixture.h"
#include "media/DXManager.h"
#include "media/MediaServices.h"
#include "media/MovieRecording.h"
#include "media/SoundManager.h"
#include "modes/ModeServices.h"
#include "session/GameSessions.h"
#include "world/AnimationSpec.h"
#include "world/TrapSpecs.h"
#include "world/WorldServices.h"
#include "../support/TestWorld.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

namespace {

class MovieRecordingFiles : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        if (!movieprobe::HaveTools())
            GTEST_SKIP() << "needs ffprobe and ffmpeg (tools/setup.sh installs them)";
        std::error_code ignored;
        std::filesystem::remove_all(MoviesFolder(), ignored);
        startedSound_ = !soundManager.IsActive() && soundManager.Start();
        ::MovieRecording::SetTuning({});
        ::MovieRecording::SetNoticeHandler([this](const std::string& text) { notices_.push_back(text); });
    }
    void TearDown() override
    {
        MovieModeParam().SetInt(0);
        DXManager::SetMovieRecording(false);
        ::MovieRecording::SetNoticeHandler(nullptr);
        ::MovieRecording::SetTuning({});
        if (startedSound_)
            soundManager.Shutdown();
        gameClock.SwitchToRealTime();
        std::error_code ignored;
        std::filesystem::remove_all(MoviesFolder(), ignored);
        FrontEndFixture::TearDown();
    }
    static std::string MoviesFolder() { return GetUserPath("Cache\\Movies"); }
    static std::set<std::string> Movies()
    {
        std::set<std::string> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(MoviesFolder(), error))
            files.insert(entry.path().string());
        return files;
    }
    // One pass of the game's loop: the clock, the windows, the frame, its capture. The
    // game drops a frame the encoder has no room for; here the loop waits for the encoder
    // (bounded), so the frames a test counts do not depend on the machine's load.
    static void Frame()
    {
        gameClock.Update();
        Step(16);
        DrawFrameLikeTheGame();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!::MovieRecording::HasRoom() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CaptureRecordedFrame();
    }
    static std::vector<uint32_t> BackBuffer()
    {
        std::vector<uint32_t> pixels(size_t(DXManager::screenWidth) * DXManager::screenHeight);
        for (int y = 0; y < DXManager::screenHeight; ++y)
            for (int x = 0; x < DXManager::screenWidth; ++x)
                pixels[size_t(y) * DXManager::screenWidth + x] = Pixel(x, y);
        return pixels;
    }

    bool startedSound_ = false;
    std::vector<std::string> notices_;
    LogCapture log_;
};

// The level hosted as "-l" does; frames run until its intro holds it.
class MovieRecordingOfALevel : public MovieRecordingFiles {
protected:
    void SetUp() override
    {
        MovieRecordingFiles::SetUp();
        if (IsSkipped())
            return;
        InstallLevelServices();
        ResetControllerGlobals();
        LoadActionSprites();
        LoadTrapSpecs();
        InitParticles();
        LoadBonusItems();
        InstallHudGameView();
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            CloseAllWindows();
            SetHudGameViewMaker(nullptr);
            ReleaseLevelServices();
        }
        MovieRecordingFiles::TearDown();
    }
    TestWorld world_;
};

TEST_F(MovieRecordingOfALevel, MovieModeThreeRecordsTheLevelAtSixtyFramesWithItsSound)
{
    auto* host = new FlimbsGameHost(0, false);
    OpenWindow(host, true);
    host->HostLevel("s_dm_first_steps");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Find("START") && std::chrono::steady_clock::now() < deadline)
        Frame();

    MovieModeParam().SetInt(3);
    ASSERT_TRUE(DXManager::IsMovieRecording());
    std::vector<uint32_t> frame60;
    std::string file;
    for (int n = 0; n < 120; ++n) {
        if (n == 30)
            soundManager.PlayEffect(2, 1.0f);
        Frame();
        if (n == 0)
            file = ::MovieRecording::CurrentFile();
        if (n == 60)
            frame60 = BackBuffer();
    }
    EXPECT_EQ(::MovieRecording::FramesRecorded(), 120u);
    DXManager::SetMovieRecording(false); // as the key F8 does

    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Movies(), std::set<std::string>{file});
    EXPECT_NE(log_.Copy().find("Movie recording to Cache\\Movies\\"), std::string::npos);
    EXPECT_NE(log_.Copy().find("closed: 120 frames written, 0 dropped"), std::string::npos) << log_.Copy();

    auto video = movieprobe::Stream(file, "v:0");
    EXPECT_EQ(video["codec_name"], "mjpeg");
    EXPECT_EQ(video["width"], "1280");
    EXPECT_EQ(video["height"], "720");
    EXPECT_EQ(video["r_frame_rate"], "60/1");
    EXPECT_EQ(video["nb_read_frames"], "120");
    auto audio = movieprobe::Stream(file, "a:0");
    EXPECT_EQ(audio["codec_name"], "pcm_s16le");
    EXPECT_NEAR(movieprobe::SoundSeconds(audio), 2.0, 1.0 / 60);
    const std::vector<uint8_t> decoded = movieprobe::FrameRgb(file, 60);
    EXPECT_GE(movieprobe::Psnr(decoded, frame60), 33.0); // the level's clouds and mountains are fine detail for MJPEG
    // Kept with the build for a look: the frame as a player sees it.
    if (decoded.size() == frame60.size() * 3) {
        std::vector<uint32_t> argb(frame60.size());
        for (size_t i = 0; i < argb.size(); ++i)
            argb[i] = 0xFF000000u | uint32_t(decoded[3 * i]) << 16 | uint32_t(decoded[3 * i + 1]) << 8 | decoded[3 * i + 2];
        EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/movie-recording-frame.png", argb.data(), 1280, 720));
    }

    // Silence until the effect, then the effect.
    const std::vector<int16_t> sound = movieprobe::Sound(file);
    ASSERT_EQ(sound.size(), size_t(120) * 735 * 2);
    auto loudest = [&](size_t from, size_t to) {
        int peak = 0;
        for (size_t i = from; i < to; ++i)
            peak = std::max(peak, std::abs(int(sound[i])));
        return peak;
    };
    EXPECT_GT(loudest(size_t(30) * 735 * 2, size_t(60) * 735 * 2), 1000);

    // Switched on again, a second file.
    DXManager::SetMovieRecording(true);
    for (int n = 0; n < 10; ++n)
        Frame();
    const std::string second = ::MovieRecording::CurrentFile();
    DXManager::SetMovieRecording(false);
    EXPECT_NE(second, file);
    EXPECT_EQ(Movies().size(), 2u);
    EXPECT_EQ(movieprobe::Stream(second, "v:0")["nb_read_frames"], "10");
}

TEST_F(MovieRecordingFiles, ANewScreenSizeStartsANewFileAtThatSize)
{
    MovieModeParam().SetInt(3);
    for (int n = 0; n < 5; ++n)
        Frame();
    const std::string first = ::MovieRecording::CurrentFile();
    ASSERT_EQ(DXManager::SetScreenSize(640, 480), 0);
    for (int n = 0; n < 7; ++n)
        Frame();
    const std::string second = ::MovieRecording::CurrentFile();
    MovieModeParam().SetInt(0);
    EXPECT_NE(first, second);
    auto a = movieprobe::Stream(first, "v:0");
    auto b = movieprobe::Stream(second, "v:0");
    EXPECT_EQ(a["width"] + "x" + a["height"] + " " + a["nb_read_frames"], "1280x720 5");
    EXPECT_EQ(b["width"] + "x" + b["height"] + " " + b["nb_read_frames"], "640x480 7");
    DXManager::SetScreenSize(1280, 720);
}

// A full disk and a folder that cannot be made: the recording stops with a log line and a
// notice, the game goes on, and what was written plays.
TEST_F(MovieRecordingFiles, AFileThatCannotBeWrittenStopsTheRecordingAndTheGameGoesOn)
{
    ::MovieRecording::Tuning tuning;
    tuning.queuedPictures = 1;
    tuning.spaceForTests = 400 * 1024;
    ::MovieRecording::SetTuning(tuning);
    DXManager::SetMovieRecording(true);
    std::string file;
    for (int n = 0; n < 600 && DXManager::IsMovieRecording(); ++n) {
        Frame();
        if (file.empty())
            file = ::MovieRecording::CurrentFile();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(DXManager::IsMovieRecording());
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_NE(notices_[0].find("Movie recording stopped"), std::string::npos) << notices_[0];
    EXPECT_NE(log_.Copy().find("Movie recording stopped: Cache\\Movies\\"), std::string::npos) << log_.Copy();
    EXPECT_GT(std::atoi(movieprobe::Stream(file, "v:0")["nb_read_frames"].c_str()), 0);
    Frame(); // frames go on

    // Cache\Movies is a file: nothing can be made there.
    ::MovieRecording::SetTuning({});
    std::error_code ignored;
    std::filesystem::remove_all(MoviesFolder(), ignored);
    FrontEndFixture::WriteText(MoviesFolder(), "not a folder");
    DXManager::SetMovieRecording(true);
    Frame();
    EXPECT_FALSE(DXManager::IsMovieRecording());
    ASSERT_EQ(notices_.size(), 2u);
    EXPECT_NE(notices_[1].find("could not be written"), std::string::npos) << notices_[1];
    Frame();
}

} // namespace

namespace {

// Movie modes 2 (input played back) and 3 (input off) capture in fixed steps; mode 1
// (input recorded) and 0 end the movie.
TEST_F(MovieRecordingFiles, ModesTwoAndThreeCaptureAndTheOthersCloseTheFile)
{
    for (const int mode : {2, 3}) {
        MovieModeParam().SetInt(mode);
        EXPECT_EQ(gameClock.mode, GameClock::kFixedStep) << mode;
        EXPECT_EQ(kbManager.Mode(), mode == 2 ? InputMode::Playback : InputMode::Off) << mode;
        for (int n = 0; n < 12; ++n)
            Frame();
        const std::string file = ::MovieRecording::CurrentFile();
        EXPECT_EQ(::MovieRecording::FramesRecorded(), 12u) << mode;
        MovieModeParam().SetInt(mode == 2 ? 1 : 0);
        EXPECT_FALSE(DXManager::IsMovieRecording()) << mode;
        EXPECT_EQ(movieprobe::Stream(file, "v:0")["nb_read_frames"], "12") << mode;
    }
    EXPECT_EQ(Movies().size(), 2u);
}

} // namespace
