#pragma once
// Movie recording: while the device manager's recording switch is on, each presented frame
// (CaptureRecordedFrame, MediaServices.h) goes into "Cache\Movies\<date-time>.avi" as an
// MJPEG frame, with the sound the sound manager plays as 16-bit stereo PCM. The file opens
// on the first frame after the switch goes on, at the back buffer's size, and closes when
// the switch is thrown again, when the recorders are dropped at shutdown, or when the back
// buffer changes size (a new file then follows at the new size).
//
// Movie frames are 1/60 s: in the clock's fixed-step mode each presented frame is one of
// them; in real time a frame takes the places of the clock's time since the first one
// (repeated to fill a gap, left out when it comes early). The sound runs with the frames:
// after n movie frames the file holds exactly n/60 s of it.
//
// A file that cannot be made or written (an unwritable folder, a full disk) ends the
// recording with a log line and a notice for the player; what was written stays playable.

#include <cstdint>
#include <functional>
#include <string>

namespace MovieRecording {

// Where notices for the player go (the game's message log); null: the log only.
void SetNoticeHandler(std::function<void(const std::string&)> notice);
// Tells the player (through the notice handler) that the recording switch went on or off.
void NoteSwitched(bool on);

// The host path of the movie being written, empty when none is.
std::string CurrentFile();
// Movie frames in it so far, and pictures the writer had no room for.
uint32_t FramesRecorded();
uint32_t PicturesDropped();
// A frame captured now would be kept (also when nothing is recorded).
bool HasRoom();

struct Tuning {
    int jpegQuality = 90;
    int queuedPictures = 6;
    uint64_t spaceForTests = 0; // bytes a file may grow to (0: the disk's)
};
// Tests and benchmarks: settings of the files opened from now on.
void SetTuning(const Tuning& tuning);

} // namespace MovieRecording
