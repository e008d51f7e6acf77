// Movies written on the writer's thread and read back with ffprobe and ffmpeg: streams and
// counts, picture fidelity, files past the RIFF size limit, dropped pictures, a full disk
// and a folder that cannot be written.
#include "../support/MovieProbe.h"
#include "platform/movie/MovieWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform::movie;

namespace {

class MovieWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!movieprobe::HaveTools())
            GTEST_SKIP() << "needs ffprobe and ffmpeg (tools/setup.sh installs them)";
        folder_ = std::filesystem::path(::testing::TempDir()) / ("movies-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    static MovieSettings Settings(int width, int height)
    {
        MovieSettings settings;
        settings.format.width = width;
        settings.format.height = height;
        return settings;
    }
    // A smooth picture that differs from frame to frame: a diagonal ramp shifted by `n`.
    static std::vector<uint32_t> Picture(int width, int height, int n)
    {
        std::vector<uint32_t> pixels(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t r = uint32_t((x * 255) / width), g = uint32_t((y * 255) / height);
                const uint32_t b = uint32_t((n * 8) & 0xFF);
                pixels[size_t(y) * width + x] = 0xFF000000u | r << 16 | g << 8 | b;
            }
        return pixels;
    }
    // A tone of `frames` stereo frames, continuing from `start`.
    static std::vector<int16_t> Tone(size_t start, size_t frames)
    {
        std::vector<int16_t> samples(frames * 2);
        for (size_t i = 0; i < frames; ++i) {
            const auto v = int16_t(((start + i) % 100) * 200 - 10000);
            samples[2 * i] = v;
            samples[2 * i + 1] = int16_t(-v);
        }
        return samples;
    }
    // `count` pictures, each followed by its 1/60 s of sound; waits for the writer after
    // each so that none is dropped.
    static void WriteMovie(MovieWriter& writer, int width, int height, int count)
    {
        for (int n = 0; n < count; ++n) {
            const auto picture = Picture(width, height, n);
            while (!writer.HasRoom())
                std::this_thread::yield();
            EXPECT_TRUE(writer.AddPicture(picture.data(), width * 4, 1));
            const auto sound = Tone(size_t(n) * 735, 735);
            writer.AddSound(sound.data(), 735);
        }
    }

    std::filesystem::path folder_;
};

TEST_F(MovieWriterTest, PlayersSeeMjpegAtSixtyFramesAndPcmSoundOfTheSameLength)
{
    MovieWriter writer;
    std::string error;
    MovieSettings settings = Settings(64, 48);
    settings.queuedPictures = 1; // the caller waits: every picture is kept
    ASSERT_TRUE(writer.Open(Path("a.avi"), settings, error)) << error;
    WriteMovie(writer, 64, 48, 30);
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(writer.FramesWritten(), 30u);
    EXPECT_EQ(writer.PicturesDropped(), 0u);

    auto video = movieprobe::Stream(Path("a.avi"), "v:0");
    EXPECT_EQ(video["codec_name"], "mjpeg");
    EXPECT_EQ(video["width"], "64");
    EXPECT_EQ(video["height"], "48");
    EXPECT_EQ(video["r_frame_rate"], "60/1");
    EXPECT_EQ(video["nb_read_frames"], "30");
    auto audio = movieprobe::Stream(Path("a.avi"), "a:0");
    EXPECT_EQ(audio["codec_name"], "pcm_s16le");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["channels"], "2");
    EXPECT_NEAR(movieprobe::SoundSeconds(audio), 0.5, 1.0 / 60);

    // The sound comes back sample for sample, the pictures within JPEG's loss.
    const std::vector<int16_t> sound = movieprobe::Sound(Path("a.avi"));
    EXPECT_EQ(sound, Tone(0, 30 * 735));
    for (int n : {0, 17, 29})
        EXPECT_GE(movieprobe::Psnr(movieprobe::FrameRgb(Path("a.avi"), n), Picture(64, 48, n)), 35.0) << n;
}

TEST_F(MovieWriterTest, MoviesPastTheRiffLimitContinueInExtensionPiecesThatPlayersIndex)
{
    MovieWriter writer;
    std::string error;
    MovieSettings settings = Settings(96, 64);
    settings.queuedPictures = 1;
    settings.format.riffLimit = 48 * 1024; // a few pictures and their sound per piece
    ASSERT_TRUE(writer.Open(Path("long.avi"), settings, error)) << error;
    WriteMovie(writer, 96, 64, 150);
    ASSERT_TRUE(writer.Finish());

    std::ifstream in(Path("long.avi"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pieces = 0;
    for (size_t at = bytes.find("AVIX"); at != std::string::npos; at = bytes.find("AVIX", at + 4))
        ++pieces;
    EXPECT_GT(pieces, 5u);
    EXPECT_NE(bytes.find("indx"), std::string::npos);
    EXPECT_NE(bytes.find("ix00"), std::string::npos);

    auto video = movieprobe::Stream(Path("long.avi"), "v:0");
    EXPECT_EQ(video["nb_read_frames"], "150");
    EXPECT_EQ(movieprobe::Sound(Path("long.avi")).size(), size_t(150) * 735 * 2);
    // A frame deep in a later piece, found through the index.
    EXPECT_GE(movieprobe::Psnr(movieprobe::FrameRgb(Path("long.avi"), 140), Picture(96, 64, 140)), 35.0);
}

TEST_F(MovieWriterTest, DroppedPicturesKeepTheMovieInStepWithItsSound)
{
    MovieWriter writer;
    std::string error;
    MovieSettings settings = Settings(320, 240);
    settings.queuedPictures = 1;
    ASSERT_TRUE(writer.Open(Path("busy.avi"), settings, error)) << error;
    // Handed over faster than they are encoded: pictures are dropped, never waited for.
    const auto picture = Picture(320, 240, 3);
    const auto sound = Tone(0, 735);
    for (int n = 0; n < 60; ++n) {
        writer.AddPicture(picture.data(), 320 * 4, 1);
        writer.AddSound(sound.data(), 735);
    }
    ASSERT_TRUE(writer.Finish());
    EXPECT_GT(writer.PicturesDropped(), 0u);
    // Every frame of the minute is in the file: a dropped one's place is taken by the next.
    EXPECT_EQ(writer.FramesWritten(), 60u);
    EXPECT_EQ(movieprobe::Stream(Path("busy.avi"), "v:0")["nb_read_frames"], "60");
    EXPECT_EQ(writer.SoundFramesWritten(), 60u * 735);
}

TEST_F(MovieWriterTest, AFullDiskStopsTheMovieAndLeavesWhatWasWrittenPlayable)
{
    MovieWriter writer;
    std::string error;
    MovieSettings settings = Settings(64, 48);
    settings.queuedPictures = 1;
    ASSERT_TRUE(writer.Open(Path("full.avi"), settings, error)) << error;
    writer.SetSpaceForTests(3 * 1024 * 1024 / 2);
    for (int n = 0; n < 2000 && !writer.Failed(); ++n) {
        const auto picture = Picture(64, 48, n);
        while (!writer.HasRoom() && !writer.Failed())
            std::this_thread::yield();
        writer.AddPicture(picture.data(), 64 * 4, 1);
        const auto sound = Tone(size_t(n) * 735, 735);
        writer.AddSound(sound.data(), 735);
    }
    EXPECT_TRUE(writer.Failed());
    EXPECT_FALSE(writer.Finish());
    EXPECT_NE(writer.Error().find("space"), std::string::npos) << writer.Error();
    EXPECT_LE(std::filesystem::file_size(Path("full.avi")), 3u * 1024 * 1024 / 2);

    auto video = movieprobe::Stream(Path("full.avi"), "v:0");
    const int frames = std::atoi(video["nb_read_frames"].c_str());
    EXPECT_GT(frames, 100);
    EXPECT_LE(frames, int(writer.FramesWritten()));
    EXPECT_GE(movieprobe::Psnr(movieprobe::FrameRgb(Path("full.avi"), 100), Picture(64, 48, 100)), 35.0);
}

TEST_F(MovieWriterTest, AFolderThatCannotBeWrittenIsRefusedWithTheReason)
{
    MovieWriter writer;
    std::string error;
    EXPECT_FALSE(writer.Open(Path("missing/folder/x.avi"), Settings(64, 48), error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_FALSE(writer.IsOpen());
    const auto picture = Picture(64, 48, 0);
    EXPECT_FALSE(writer.AddPicture(picture.data(), 64 * 4, 1));
    EXPECT_TRUE(writer.Finish());
}

} // namespace
