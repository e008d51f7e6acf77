/*
 * Mixes one-shot sounds and queued streams into 16-bit stereo at one output rate. Start adds a
 * voice with fixed left and right gains, and Queue appends samples to a stream known by its key;
 * Mix resamples and sums them all, then drops what has played. One mutex guards the voices and
 * streams, so sounds can be added from other threads than the mixing one. A stream stays until
 * EndStream, even when it has run dry.
 */
#include "media/sound/SoundMix.h"

#include <algorithm>
#include <cmath>

namespace sound {
namespace {

// The sample of channel `c` at a fractional frame position (linear between neighbours).
float SampleAt(const int16_t* samples, size_t frames, int channels, double position, int c)
{
    // The position must lie before the end of the source. At 2.25, between samples 100 and 200,
    // the result is 125; the last frame has no neighbour and is held. A mono source gives its one
    // channel to both sides.
    const auto first = size_t(position);
    const float t = float(position - double(first));
    const float a = samples[first * size_t(channels) + size_t(std::min(c, channels - 1))];
    const float b = first + 1 < frames ? samples[(first + 1) * size_t(channels) + size_t(std::min(c, channels - 1))] : a;
    return a + (b - a) * t;
}

// Adds frames of a source to the stereo accumulator from `position`; returns the new
// position. Stops at the end of the source.
double AddSource(const int16_t* samples, size_t frames, int channels, int rate, double position, float left,
                 float right, int outRate, float* out, size_t outFrames)
{
    // Source frames per output frame: 22050 Hz into 44100 Hz steps by 0.5.
    const double step = double(rate) / double(outRate);
    for (size_t i = 0; i < outFrames && position < double(frames); ++i, position += step) {
        out[2 * i] += SampleAt(samples, frames, channels, position, 0) * left;
        out[2 * i + 1] += SampleAt(samples, frames, channels, position, 1) * right;
    }
    return position;
}

} // namespace

void SoundMix::Start(std::shared_ptr<const PcmSound> sound, float gain, bool atListener, float x, float y)
{
    if (!sound || sound->samples.empty() || sound->channels < 1 || sound->channels > 2 || sound->sampleRate <= 0)
        return;
    Voice voice;
    voice.sound = std::move(sound);
    gain = std::clamp(gain, 0.0f, 1.0f);
    voice.left = voice.right = gain;
    if (!atListener) {
        // Inverse distance beyond one unit, and an equal-power pan by the side.
        const float distance = std::sqrt(x * x + y * y);
        const float fade = distance > 1.0f ? 1.0f / distance : 1.0f;
        // Dividing by at least 1 softens the pan within one unit, so a sound passing the listener
        // does not jump from side to side.
        const float side = distance > 0.0f ? std::clamp(x / std::max(distance, 1.0f), -1.0f, 1.0f) : 0.0f;
        // Maps the side from -1..1 to 0..pi/2. At side 0 both factors come to 1 after the root of
        // two; at x = 2, y = 0 the left is about 0 and the right about 0.71 of the gain.
        const float angle = (side + 1.0f) * 0.25f * 3.14159265f;
        voice.left = gain * fade * std::cos(angle) * 1.41421356f;
        voice.right = gain * fade * std::sin(angle) * 1.41421356f;
        // The root of two can lift one side above the gain: at x = 1, y = 0 the right would be
        // 1.41 times it.
        voice.left = std::min(voice.left, gain);
        voice.right = std::min(voice.right, gain);
    }
    std::lock_guard lock(mutex_);
    voices_.push_back(std::move(voice));
}

void SoundMix::Queue(const void* stream, const int16_t* samples, size_t frames, int channels, int rate, float gain)
{
    if (!samples || frames == 0 || channels < 1 || channels > 2 || rate <= 0)
        return;
    std::lock_guard lock(mutex_);
    // The pointer serves only as a key and is not dereferenced; the first use creates the stream.
    Stream& s = streams_[stream];
    // Samples of two formats cannot share one buffer, so a change drops what has not played yet.
    if (s.channels != channels || s.rate != rate) {
        s.samples.clear();
        s.position = 0.0;
        s.channels = channels;
        s.rate = rate;
    }
    s.gain = std::clamp(gain, 0.0f, 1.0f);
    s.samples.insert(s.samples.end(), samples, samples + frames * size_t(channels));
}

void SoundMix::SetStreamGain(const void* stream, float gain)
{
    std::lock_guard lock(mutex_);
    if (auto it = streams_.find(stream); it != streams_.end())
        it->second.gain = std::clamp(gain, 0.0f, 1.0f);
}

void SoundMix::EndStream(const void* stream)
{
    std::lock_guard lock(mutex_);
    streams_.erase(stream);
}

void SoundMix::Mix(int16_t* out, size_t frames)
{
    if (!out || frames == 0)
        return;
    std::lock_guard lock(mutex_);
    // Summed in float, so that loud sounds together do not wrap around before the final clamp.
    accumulator_.assign(frames * 2, 0.0f);
    float* acc = accumulator_.data();
    for (Voice& v : voices_) {
        const PcmSound& s = *v.sound;
        const size_t length = s.samples.size() / size_t(s.channels);
        v.position = AddSource(s.samples.data(), length, s.channels, s.sampleRate, v.position, v.left, v.right, rate_,
                               acc, frames);
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) {
                                     return v.position >= double(v.sound->samples.size() / size_t(v.sound->channels));
                                 }),
                  voices_.end());
    for (auto& [key, s] : streams_) {
        // Streams are created only by Queue, which sets one or two channels, so this does not
        // divide by zero.
        const size_t length = s.samples.size() / size_t(s.channels);
        s.position = AddSource(s.samples.data(), length, s.channels, s.rate, s.position, s.gain, s.gain, rate_, acc,
                               frames);
        // What has played is let go.
        const auto played = std::min(size_t(s.position), length);
        if (played > 0) {
            s.samples.erase(s.samples.begin(), s.samples.begin() + std::ptrdiff_t(played * size_t(s.channels)));
            // Keeps the fraction, so the next piece continues without a jump: at 512.5 of 600
            // frames, 512 are erased and 0.5 remains.
            s.position -= double(played);
        }
    }
    // Rounds and limits each sum: 40000 becomes 32767.
    for (size_t i = 0; i < frames * 2; ++i)
        out[i] = int16_t(std::clamp(std::lround(acc[i]), -32768L, 32767L));
}

size_t SoundMix::Voices() const
{
    std::lock_guard lock(mutex_);
    // Streams count even when they have no samples waiting.
    return voices_.size() + streams_.size();
}

} // namespace sound
