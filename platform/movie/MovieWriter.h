#pragma once
// Writes a movie on a thread of its own: the caller hands over pictures (32-bit ARGB rows)
// and sound; the thread encodes each picture as a JPEG and writes it, with the sound, to
// an AVI file.
//
// The caller never waits for the encoder: a picture is copied into one of a fixed number
// of buffers; when all are taken the picture is dropped and counted, and the movie frames
// it would have filled go to the next picture that is taken. Sound is never dropped.

#include "platform/movie/AviFile.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::movie {

struct MovieSettings {
    AviFormat format;
    int jpegQuality = 90;
    int queuedPictures = 6; // pictures waiting for the encoder at most
};

class MovieWriter {
public:
    MovieWriter() = default;
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Creates the file and starts the thread. False, with the reason, when the file
    // cannot be made.
    bool Open(const std::string& path, const MovieSettings& settings, std::string& error);

    // A picture of the movie's size (pitch in bytes) that fills `frames` movie frames (at
    // least one). False when it was dropped.
    bool AddPicture(const void* argb, int pitch, uint32_t frames);
    // Interleaved 16-bit samples of the movie's channel count.
    void AddSound(const int16_t* samples, size_t frames);

    // Writes what is queued, the indexes and the totals, and closes the file. True when
    // the whole movie reached the disk. Idempotent.
    bool Finish();

    bool IsOpen() const { return thread_.joinable(); }
    // A picture handed over now would be kept.
    bool HasRoom() const
    {
        std::lock_guard lock(mutex_);
        return !freePictures_.empty();
    }
    // Set by the thread when writing failed (a full disk); what is written stays readable.
    bool Failed() const { return failed_.load(); }
    std::string Error() const;

    uint32_t FramesWritten() const { return framesWritten_.load(); } // movie frames in the file
    uint32_t PicturesDropped() const { return picturesDropped_.load(); }
    uint64_t SoundFramesWritten() const { return soundWritten_.load(); }
    const MovieSettings& Settings() const { return settings_; }

    // Tests: the file runs out of space after this many bytes.
    void SetSpaceForTests(uint64_t bytes) { file_.SetSpaceForTests(bytes); }

private:
    static constexpr int kRepeatLast = -2;
    struct Job {
        int picture = -1; // buffer index, -1: sound only, kRepeatLast: the last picture again
        uint32_t frames = 0;
        std::vector<int16_t> sound;
    };

    void Run();
    void Write(Job& job, std::vector<uint8_t>& jpeg);

    MovieSettings settings_;
    AviFile file_;
    std::vector<std::vector<uint32_t>> pictures_;
    std::vector<int> freePictures_; // under mutex_
    std::deque<Job> jobs_;          // under mutex_
    uint32_t pendingFrames_ = 0;     // caller's: frames of dropped pictures
    bool stopping_ = false;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;

    std::atomic<bool> failed_{false};
    std::string error_; // under mutex_
    std::atomic<uint32_t> framesWritten_{0};
    std::atomic<uint32_t> picturesDropped_{0};
    std::atomic<uint64_t> soundWritten_{0};
    bool finishedOk_ = true;
};

} // namespace platform::movie
