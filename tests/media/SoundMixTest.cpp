// The recording's software mix of what plays: resampling, gain and side, streams and the
// sound manager's copy to it.
#include "media/SoundManager.h"
#include "media/sound/SoundMix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Samples are interleaved, so the buffer holds frames * channels values. With one constant level,
// the mixed output shows the applied gain directly.
std::shared_ptr<const sound::PcmSound> Constant(int rate, int channels, size_t frames, int16_t value)
{
    auto pcm = std::make_shared<sound::PcmSound>();
    pcm->sampleRate = rate;
    pcm->channels = channels;
    pcm->samples.assign(frames * size_t(channels), value);
    return pcm;
}

// Frames of the mix until it falls silent, and the level of its first frame (left, right).
struct Heard {
    size_t frames = 0;
    int left = 0, right = 0;
};
// Always mixes 100 blocks of 1000 frames, about 2.3 s at 44100 Hz, and keeps the position after
// the last frame that is not silent. A sound ending at index 409 of block 4 gives 4 * 1000 + 409 +
// 1 = 4410. A silent gap in the middle would not end the count.
Heard Listen(sound::SoundMix& mix)
{
    Heard heard;
    std::vector<int16_t> out(2 * 1000);
    for (int block = 0; block < 100; ++block) {
        mix.Mix(out.data(), 1000);
        if (block == 0) {
            heard.left = out[0];
            heard.right = out[1];
        }
        for (size_t i = 0; i < 1000; ++i)
            if (out[2 * i] != 0 || out[2 * i + 1] != 0)
                heard.frames = size_t(block) * 1000 + i + 1;
    }
    return heard;
}

TEST(SoundMix, SoundsPlayTheirLengthAtTheMixRateWithTheirGainAndSide)
{
    // `frames` is the length expected in the mix, not that of the source.
    struct Case {
        const char* what;
        int rate, channels;
        float gain;
        bool atListener;
        float x;
        size_t frames;
        int left, right;
    };
    // At distance 1 the level is unchanged; at distance 2 it is 10000 / sqrt(2), about 7071.
    // Off-centre sounds go wholly to one side, even when they are close.
    const Case cases[] = {
        {"same rate at the listener", 44100, 2, 1.0f, true, 0.0f, 4410, 10000, 10000},
        {"half rate lasts twice as long", 22050, 1, 0.5f, true, 0.0f, 4410, 5000, 5000},
        {"far right: right only, fainter", 44100, 1, 1.0f, false, 2.0f, 4410, 0, 7071},
        {"just left of the listener", 44100, 1, 1.0f, false, -1.0f, 4410, 10000, 0},
    };
    for (const Case& c : cases) {
        // A new mix for each case keeps voices of different cases from adding up.
        sound::SoundMix mix(44100);
        // The source lasts 0.1 s in each case: 4410 frames at 44100 Hz or 2205 at 22050 Hz, and
        // both should fill 4410 frames of the mix.
        mix.Start(Constant(c.rate, c.channels, c.rate == 44100 ? 4410 : 2205, 10000), c.gain, c.atListener, c.x,
                  0.0f);
        const Heard heard = Listen(mix);
        EXPECT_NEAR(double(heard.frames), double(c.frames), 2.0) << c.what;
        EXPECT_NEAR(heard.left, c.left, 2) << c.what;
        EXPECT_NEAR(heard.right, c.right, 2) << c.what;
        // A sound that has played out must be removed from the mix without being asked.
        EXPECT_EQ(mix.Voices(), 0u) << c.what;
    }
}

TEST(SoundMix, StreamPiecesPlayInOrderAndLoudSoundsClip)
{
    sound::SoundMix mix(44100);
    // Only the address matters: it identifies the stream, so both Queue calls append to the same
    // one.
    int tag = 0;
    const std::vector<int16_t> first(100, 1000), second(100, 2000);
    mix.Queue(&tag, first.data(), 100, 1, 44100, 1.0f);
    mix.Queue(&tag, second.data(), 100, 1, 44100, 1.0f);
    // Lies over the first 50 frames only, which is why the plain level of the first piece is
    // checked at frame 60.
    mix.Start(Constant(44100, 1, 50, 32000), 1.0f, true, 0.0f, 0.0f);
    std::vector<int16_t> out(2 * 300);
    mix.Mix(out.data(), 300);
    EXPECT_EQ(out[0], 32767);       // 32000 + 1000, clipped
    EXPECT_EQ(out[2 * 60], 1000);   // the first piece
    EXPECT_EQ(out[2 * 150], 2000);  // then the second
    EXPECT_EQ(out[2 * 250], 0);     // then nothing
    mix.EndStream(&tag);
    EXPECT_EQ(mix.Voices(), 0u);
}

TEST(SoundMix, TheSoundManagerCopiesWhatItPlaysToTheTapUntilItIsDropped)
{
    SoundManager manager;
    if (!manager.Start())
        GTEST_SKIP() << "no audio device";
    auto mix = std::make_shared<sound::SoundMix>(44100);
    manager.SetMixTap(mix);
    auto stream = manager.OpenSampleStream(1, 44100, 0.5f);
    ASSERT_NE(stream, nullptr);
    // Mixing is driven by the Mix call below, not by the device, so it does not matter how much of
    // these 10 ms the device has already played.
    const std::vector<int16_t> piece(441, 8000);
    stream->Queue(piece.data(), piece.size());
    EXPECT_EQ(mix->Voices(), 1u);
    std::vector<int16_t> out(2);
    mix->Mix(out.data(), 1);
    // The stream's own gain reaches the copy: 8000 * 0.5 = 4000.
    EXPECT_EQ(out[0], 4000);
    // Closing the stream must end its voice in the mix at once, although only one of 441 frames
    // was taken.
    stream.reset();
    EXPECT_EQ(mix->Voices(), 0u);

    // The tap is named by its address. A stream opened afterwards still plays but must add no
    // voice to the mix.
    manager.DropMixTap(mix.get());
    auto later = manager.OpenSampleStream(1, 44100, 0.5f);
    later->Queue(piece.data(), piece.size());
    EXPECT_EQ(mix->Voices(), 0u);
    later.reset();
    manager.Shutdown();
}

} // namespace
