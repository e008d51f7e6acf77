#pragma once
// A software mix of what the sound manager plays, for movie recording: the manager tells
// it of every sound it starts (effects and sound files, whole) and of every piece of a
// stream it queues (music, a video's sound); Mix takes the next stretch of all of them
// together as 16-bit stereo at one rate. Sounds are resampled linearly; a sound placed
// beside the listener is panned and made fainter as the device does (inverse distance).
// Thread-safe: the music's refill thread queues while the main thread mixes.

#include "media/sound/SoundDecode.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace sound {

class SoundMix {
public:
    explicit SoundMix(int rate = 44100) : rate_(rate) {}

    int Rate() const { return rate_; }

    // A whole sound that starts now, at the listener or at (x, y) relative to it (units
    // of half the game view).
    void Start(std::shared_ptr<const PcmSound> sound, float gain, bool atListener, float x, float y);
    // The next samples of a stream; `stream` only tells streams apart.
    void Queue(const void* stream, const int16_t* samples, size_t frames, int channels, int rate, float gain);
    void SetStreamGain(const void* stream, float gain);
    void EndStream(const void* stream);

    // The next `frames` stereo frames (interleaved) of everything playing.
    void Mix(int16_t* out, size_t frames);

    // Sounds and streams playing.
    size_t Voices() const;

private:
    struct Voice {
        std::shared_ptr<const PcmSound> sound;
        double position = 0.0; // in the sound's frames
        float left = 1.0f, right = 1.0f;
    };
    struct Stream {
        std::vector<int16_t> samples; // interleaved, `channels` wide
        int channels = 1;
        int rate = 44100;
        double position = 0.0;
        float gain = 1.0f;
    };

    const int rate_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::map<const void*, Stream> streams_;
    std::vector<float> accumulator_;
};

} // namespace sound
