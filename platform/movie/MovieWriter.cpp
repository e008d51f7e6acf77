/*
 * Passes pictures and sound from the caller to one writer thread through a locked job queue.
 * Pictures travel as indexes into a pool of buffers: AddPicture takes a free index, Run takes the
 * job off the queue, and Write encodes it and gives the index back. Open must succeed before
 * anything is accepted; Finish drains the queue, joins the thread and closes the file. The
 * caller's methods share pendingFrames_ partly without the lock, so they belong on one thread.
 */
#include "platform/movie/MovieWriter.h"

#include "platform/image/ImageCodec.h"

#include <algorithm>
#include <cstring>

namespace platform::movie {

MovieWriter::~MovieWriter()
{
    // Joins the thread if it still runs, since destroying a joinable std::thread terminates the
    // program.
    Finish();
}

bool MovieWriter::Open(const std::string& path, const MovieSettings& settings, std::string& error)
{
    // A movie still open is finished first, so no thread is running while the fields below are
    // reset.
    Finish();
    settings_ = settings;
    // With no buffer at all every picture would be dropped, so 0 or less becomes 1.
    settings_.queuedPictures = std::max(1, settings.queuedPictures);
    failed_ = false;
    finishedOk_ = true;
    framesWritten_ = 0;
    picturesDropped_ = 0;
    soundWritten_ = 0;
    pendingFrames_ = 0;
    if (!file_.Open(path, settings_.format)) {
        error = file_.Error();
        file_.Close();
        return false;
    }
    const size_t pixels = size_t(settings_.format.width) * size_t(settings_.format.height);
    pictures_.assign(size_t(settings_.queuedPictures), std::vector<uint32_t>(pixels));
    freePictures_.clear();
    // Filled downwards because indexes are taken from the back: with 6 buffers, index 0 goes out
    // first.
    for (int i = settings_.queuedPictures - 1; i >= 0; --i)
        freePictures_.push_back(i);
    jobs_.clear();
    // Must be false before the thread starts, or Run would return at its first empty queue.
    stopping_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

bool MovieWriter::AddPicture(const void* argb, int pitch, uint32_t frames)
{
    if (!thread_.joinable() || !argb || frames == 0)
        return false;
    int index = -1;
    {
        std::lock_guard lock(mutex_);
        if (!freePictures_.empty()) {
            index = freePictures_.back();
            freePictures_.pop_back();
        }
    }
    if (index < 0) {
        // The frames carry over to the next accepted picture: two drops of 1 frame, then a picture
        // of 1, make a job of 3 frames.
        pendingFrames_ += frames;
        ++picturesDropped_;
        return false;
    }
    // The copy runs without the lock: the index has left the free list and is in no job yet, so
    // the thread cannot touch this buffer.
    const int width = settings_.format.width, height = settings_.format.height;
    uint32_t* to = pictures_[size_t(index)].data();
    const auto* from = static_cast<const uint8_t*>(argb);
    const size_t rowBytes = size_t(width) * 4;
    if (size_t(pitch) == rowBytes) {
        std::memcpy(to, from, rowBytes * size_t(height));
    } else {
        // Leaves out the row padding: at width 100 and pitch 448, row 2 is read from byte 896 and
        // stored at pixel 200.
        for (int y = 0; y < height; ++y)
            std::memcpy(to + size_t(y) * size_t(width), from + size_t(y) * size_t(pitch), rowBytes);
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({index, frames + pendingFrames_, {}});
    }
    pendingFrames_ = 0;
    wake_.notify_one();
    return true;
}

void MovieWriter::AddSound(const int16_t* samples, size_t frames)
{
    if (!thread_.joinable() || !samples || frames == 0 || settings_.format.audioRate <= 0)
        return;
    // Counts single samples over all channels: 480 stereo frames are 960 values.
    const size_t count = frames * size_t(settings_.format.audioChannels);
    {
        std::lock_guard lock(mutex_);
        // Sound that follows sound joins it: one chunk per stretch between pictures.
        if (!jobs_.empty() && jobs_.back().picture < 0)
            jobs_.back().sound.insert(jobs_.back().sound.end(), samples, samples + count);
        else
            jobs_.push_back({-1, 0, std::vector<int16_t>(samples, samples + count)});
    }
    wake_.notify_one();
}

// Runs on the writer thread. The jpeg buffer belongs to Run and outlives the call, so a
// kRepeatLast job can write the last encoded picture again; while it is empty there is nothing to
// repeat.
void MovieWriter::Write(Job& job, std::vector<uint8_t>& jpeg)
{
    if (job.picture == kRepeatLast) {
        for (uint32_t i = 0; i < job.frames && !jpeg.empty() && !failed_; ++i)
            if (file_.WriteVideo(jpeg.data(), jpeg.size()))
                ++framesWritten_;
    } else if (job.picture >= 0) {
        jpeg.clear();
        const auto& picture = pictures_[size_t(job.picture)];
        const bool encoded =
            platform::image::EncodeJpeg(picture.data(), settings_.format.width, settings_.format.height,
                                        settings_.format.width * 4, settings_.jpegQuality, jpeg);
        {
            std::lock_guard lock(mutex_);
            // Given back before the file is written, since from here on only the encoded bytes are
            // needed.
            freePictures_.push_back(job.picture);
        }
        if (!encoded) {
            std::lock_guard lock(mutex_);
            error_ = "a picture could not be encoded";
            failed_ = true;
            return;
        }
        // A picture that stands for several frames (dropped or late ones) is written again.
        for (uint32_t i = 0; i < job.frames && !failed_; ++i)
            if (file_.WriteVideo(jpeg.data(), jpeg.size()))
                ++framesWritten_;
    }
    if (!job.sound.empty() && !failed_ &&
        file_.WriteAudio(job.sound.data(), job.sound.size() / size_t(settings_.format.audioChannels)))
        soundWritten_ += job.sound.size() / size_t(settings_.format.audioChannels);
    // Only the first failure is recorded; after it Run stops calling Write.
    if (file_.Failed() && !failed_) {
        std::lock_guard lock(mutex_);
        error_ = file_.Error();
        failed_ = true;
    }
}

void MovieWriter::Run()
{
    std::vector<uint8_t> jpeg;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping alone does not end the loop: jobs queued before Finish are still taken.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (failed_) {
            // The file has stopped growing; the pictures go back to the caller unused.
            if (job.picture >= 0) {
                std::lock_guard lock(mutex_);
                freePictures_.push_back(job.picture);
            }
            continue;
        }
        Write(job, jpeg);
    }
}

bool MovieWriter::Finish()
{
    if (!thread_.joinable())
        return finishedOk_;
    {
        std::lock_guard lock(mutex_);
        // Frames of pictures dropped at the very end repeat the last one written.
        if (pendingFrames_ > 0)
            jobs_.push_back({kRepeatLast, pendingFrames_, {}});
        pendingFrames_ = 0;
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    // Closed only after the join, because the thread uses the file until then.
    const bool closed = file_.Close();
    if (!closed && !failed_) {
        std::lock_guard lock(mutex_);
        error_ = file_.Error();
        failed_ = true;
    }
    pictures_.clear();
    pictures_.shrink_to_fit();
    finishedOk_ = closed && !failed_;
    return finishedOk_;
}

std::string MovieWriter::Error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

} // namespace platform::movie
