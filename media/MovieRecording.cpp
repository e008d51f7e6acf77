/*
 * Turns presented frames and the game's sound into a movie file with a steady frame rate.
 * CaptureRecordedFrame drives it: it reads the back buffer, opens a recorder when there is none of
 * the right size, and adds the picture with its matching stretch of sound. The device manager owns
 * the picture and sound recorders, and the other functions look the current one up there each
 * time. Dropping a recorder closes its file, so a pointer to it must not be used after the
 * recorders are replaced or recording is switched off.
 */
#include "media/MovieRecording.h"

#include "app/GameClock.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "media/DXManager.h"
#include "media/MediaServices.h"
#include "media/SoundManager.h"
#include "media/sound/SoundMix.h"
#include "platform/gfx/Device.h"
#include "platform/movie/MovieWriter.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

namespace MovieRecording {
namespace {

constexpr int kFramesPerSecond = 60;
// One movie frame takes 44100 / 60 = 735 sound frames, a whole number, so picture and sound can
// stay exactly level.
constexpr int kSoundRate = 44100;

struct RecordingGlobals {
    std::function<void(const std::string&)> notice;
    Tuning tuning;
};

RecordingGlobals& Globals()
{
    static RecordingGlobals globals;
    return globals;
}

// The copy of what the sound manager plays, for as long as it is owned by the device
// manager.
class SoundRecorder : public DXManager::IMovieRecorder {
public:
    // The constructor hands the mix to the sound manager and the destructor withdraws it, so the
    // tap is tied to this object's lifetime. The mix is shared because both sides hold it.
    SoundRecorder() : mix_(std::make_shared<sound::SoundMix>(kSoundRate)) { soundManager.SetMixTap(mix_); }
    ~SoundRecorder() override { soundManager.DropMixTap(mix_.get()); }
    sound::SoundMix& Mix() { return *mix_; }

private:
    std::shared_ptr<sound::SoundMix> mix_;
};

// "Cache\Movies\<date-time>.avi", with a number added when that name is taken.
std::string NewMovieName()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    std::string name = StringPrintf("Cache\\Movies\\%s.avi", stamp);
    std::error_code error;
    // A second movie started in the same second gets "_2". If the check itself fails, exists
    // returns false and the name is taken as free.
    for (int n = 2; std::filesystem::exists(GetUserPath(name), error) && n < 1000; ++n)
        name = StringPrintf("Cache\\Movies\\%s_%d.avi", stamp, n);
    return name;
}

class AviRecorder : public DXManager::IMovieRecorder {
public:
    ~AviRecorder() override
    {
        // A recorder whose Open failed has no file to finish and logs nothing here.
        if (!writer_.IsOpen())
            return;
        const bool complete = writer_.Finish();
        WriteLog("Movie %s closed%s: %u frames written, %u dropped\n", name_.c_str(),
                 complete ? "" : " after a write failure", writer_.FramesWritten(), writer_.PicturesDropped());
    }

    bool Open(int width, int height, std::string& error)
    {
        // Set before anything can fail, so that the caller can still name the file in its failure
        // notice.
        name_ = NewMovieName();
        path_ = GetUserPath(name_);
        std::error_code ignored;
        // An error here is ignored because opening the file in a missing folder fails next and
        // supplies the reason.
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
        // Read on each opening, so a change through SetTuning leaves the file being written alone
        // and applies to the next one.
        const Tuning& tuning = Globals().tuning;
        platform::movie::MovieSettings settings;
        settings.format.width = width;
        settings.format.height = height;
        settings.format.framesPerSecond = kFramesPerSecond;
        settings.format.audioRate = kSoundRate;
        settings.format.audioChannels = 2;
        settings.jpegQuality = tuning.jpegQuality;
        settings.queuedPictures = tuning.queuedPictures;
        if (!writer_.Open(path_, settings, error))
            return false;
        if (tuning.spaceForTests)
            writer_.SetSpaceForTests(tuning.spaceForTests);
        width_ = width;
        height_ = height;
        WriteLog("Movie recording to %s (%dx%d)\n", name_.c_str(), width, height);
        return true;
    }

    // One presented frame at the clock's time `now`.
    void Add(const void* bits, int pitch, uint32_t now, bool fixedStep, sound::SoundMix* mix)
    {
        // The index of the movie frame this picture belongs to. The first picture takes index 0
        // and sets the time from which real-time frames are counted.
        uint32_t target = 0;
        if (!started_) {
            started_ = true;
            firstTime_ = now;
        } else if (fixedStep) {
            // In fixed-step mode the picture takes the next free place, whatever the clock says.
            target = covered_;
        } else {
            // Rounds to the nearest movie frame: 50 ms after the first picture gives 50 * 60 /
            // 1000 = 3. The unsigned subtraction stays right when the millisecond counter wraps
            // around.
            target = uint32_t(std::lround(double(uint32_t(now - firstTime_)) * kFramesPerSecond / 1000.0));
            // At 5 ms the result is 0.3, rounded to 0, which the first picture already holds.
            // Returning here also keeps the unsigned subtraction below from going under zero.
            if (target < covered_)
                return; // early: its place is taken
        }
        // The picture fills the gap up to its own place: with covered_ at 1 and target 3 it is
        // written for 3 frames, and covered_ becomes 4.
        const uint32_t frames = target - covered_ + 1;
        writer_.AddPicture(bits, pitch, frames);
        covered_ += frames;
        // Worked out from the running total, so rounding cannot build up: 4 frames want 2940 sound
        // frames, and with 735 already written 2205 follow. The product is 64-bit because 32 bits
        // would overflow after about 27 minutes.
        const uint64_t soundWanted = uint64_t(covered_) * kSoundRate / kFramesPerSecond;
        const auto soundFrames = size_t(soundWanted - soundFrames_);
        // Two samples, left and right, for each sound frame.
        sound_.resize(soundFrames * 2);
        if (mix)
            mix->Mix(sound_.data(), soundFrames);
        else
            std::fill(sound_.begin(), sound_.end(), int16_t(0));
        writer_.AddSound(sound_.data(), soundFrames);
        soundFrames_ = soundWanted;
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t Covered() const { return covered_; }
    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }
    platform::movie::MovieWriter& Writer() { return writer_; }

private:
    platform::movie::MovieWriter writer_;
    std::string name_;
    std::string path_;
    int width_ = 0;
    int height_ = 0;
    bool started_ = false;
    uint32_t firstTime_ = 0;
    uint32_t covered_ = 0;
    uint64_t soundFrames_ = 0;
    std::vector<int16_t> sound_;
};

AviRecorder* CurrentRecorder()
{
    // Gives null both when no writer is set and when it is of another type, so callers test the
    // result.
    return dynamic_cast<AviRecorder*>(DXManager::MovieAviWriter());
}

// The recording ends; the game goes on. The texts are copies: the recorder that holds them
// is deleted on the way.
void StopForFailure(std::string name, std::string reason)
{
    WriteLog("Movie recording stopped: %s: %s\n", name.c_str(), reason.c_str());
    // Switched off before the notice goes out, so the handler runs when the recording has already
    // ended.
    DXManager::SetMovieRecording(false);
    const std::string notice = "Movie recording stopped: " + name + " could not be written (" + reason + ")";
    if (Globals().notice)
        Globals().notice(notice);
}

} // namespace

void SetNoticeHandler(std::function<void(const std::string&)> notice) { Globals().notice = std::move(notice); }

void NoteSwitched(bool on)
{
    const std::string text = on ? "Movie recording started (F8 stops it)" : "Movie recording stopped";
    WriteLog("%s\n", text.c_str());
    if (Globals().notice)
        Globals().notice(text);
}

std::string CurrentFile()
{
    const AviRecorder* recorder = CurrentRecorder();
    return recorder ? recorder->Path() : std::string();
}

uint32_t FramesRecorded()
{
    AviRecorder* recorder = CurrentRecorder();
    return recorder ? recorder->Covered() : 0;
}

uint32_t PicturesDropped()
{
    AviRecorder* recorder = CurrentRecorder();
    return recorder ? recorder->Writer().PicturesDropped() : 0;
}

bool HasRoom()
{
    AviRecorder* recorder = CurrentRecorder();
    // With no recorder there is no queue to be full, so the answer is true.
    return !recorder || recorder->Writer().HasRoom();
}

void SetTuning(const Tuning& tuning) { Globals().tuning = tuning; }

} // namespace MovieRecording

void CaptureRecordedFrame()
{
    using namespace MovieRecording;
    // Called for frames whether or not a recording runs; the switch decides before the back buffer
    // is touched.
    if (!DXManager::IsMovieRecording())
        return;
    gfx::Device* device = DXManager::GetDevice();
    if (!device)
        return;
    gfx::Ref<gfx::Surface> backBuffer;
    gfx::D3DSURFACE_DESC desc;
    if (gfx::FAILED(device->GetBackBuffer(0, 0, gfx::D3DBACKBUFFER_TYPE_MONO, backBuffer.out())) ||
        gfx::FAILED(backBuffer->GetDesc(&desc)))
        return; // a lost device: nothing to take this frame
    if (desc.Format != gfx::D3DFMT_X8R8G8B8 && desc.Format != gfx::D3DFMT_A8R8G8B8) {
        // There may be no recorder yet at this point, so a general text stands in for the file
        // name.
        StopForFailure("the movie", "the back buffer is not 32-bit");
        return;
    }

    AviRecorder* recorder = CurrentRecorder();
    if (recorder && (recorder->Width() != int(desc.Width) || recorder->Height() != int(desc.Height))) {
        WriteLog("Movie recording: the screen is now %ux%u, a new file follows\n", desc.Width, desc.Height);
        // Drops the sound recorder along with the picture recorder and closes the old file. The
        // local pointer is dangling after this, so it is cleared, which leads into the opening
        // below.
        DXManager::SetMovieRecorders(nullptr, nullptr);
        recorder = nullptr;
    }
    if (!recorder) {
        auto made = std::make_unique<AviRecorder>();
        std::string error;
        // The recorder is handed over only once its file is open; on failure it is still owned
        // here and goes away on return.
        if (!made->Open(int(desc.Width), int(desc.Height), error)) {
            StopForFailure(made->Name(), error);
            return;
        }
        // Taken before the move empties the unique_ptr. The sound recorder is made only now, so
        // sound is not tapped for a file that could not be opened.
        recorder = made.get();
        DXManager::SetMovieRecorders(std::move(made), std::make_unique<SoundRecorder>());
    }
    auto* sound = dynamic_cast<SoundRecorder*>(DXManager::MovieSoundRecorder());

    gfx::D3DLOCKED_RECT locked;
    // A frame that cannot be locked is left out; in real time the next picture is repeated to
    // cover its place.
    if (gfx::FAILED(backBuffer->LockRect(&locked, nullptr, gfx::D3DLOCK_READONLY)))
        return;
    // The pixel pointer is valid only while the surface is locked, so the picture is added before
    // UnlockRect.
    recorder->Add(locked.pBits, locked.Pitch, gameClock.Now(), gameClock.mode == GameClock::kFixedStep,
                  sound ? &sound->Mix() : nullptr);
    backBuffer->UnlockRect();
    DXManager::RecordedFrames() = recorder->Covered();

    // Checked last, after the surface is unlocked and the count is stored, because StopForFailure
    // ends the recording and the recorder pointer must not be used after it.
    if (recorder->Writer().Failed())
        StopForFailure(recorder->Name(), recorder->Writer().Error());
}
