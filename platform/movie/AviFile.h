#pragma once
// An AVI file being written: one MJPEG video stream (each frame a whole JPEG file) and,
// optionally, one stream of 16-bit PCM sound.
//
// The file is a chain of RIFF pieces: the first ("AVI ") holds the headers, the frames
// and the classic index (idx1); when a piece would pass the size limit (1 GB) the next
// frames go into "AVIX" pieces. Every piece carries a standard index per stream, and the
// headers a super index of them (the OpenDML extension), so that players find frames past
// the first gigabyte. Close writes the indexes and the totals; after a write failure (a
// full disk) Close still makes what is on the disk readable.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::movie {

struct AviFormat {
    int width = 0;
    int height = 0;
    int framesPerSecond = 60;
    int audioRate = 44100; // 0: no sound stream
    int audioChannels = 2;
    uint64_t riffLimit = uint64_t(1) << 30; // bytes a RIFF piece stays below
};

class AviFile {
public:
    // Standard-index entries the super index of a stream has room for (pieces of a file).
    static constexpr uint32_t kMaxPieces = 256;

    AviFile() = default;
    ~AviFile();
    AviFile(const AviFile&) = delete;
    AviFile& operator=(const AviFile&) = delete;

    // Creates (or truncates) the file at the host path and writes the headers.
    bool Open(const std::string& path, const AviFormat& format);
    // One frame: the bytes of a JPEG file.
    bool WriteVideo(const uint8_t* jpeg, size_t size);
    // Interleaved samples, `frames` of them per channel.
    bool WriteAudio(const int16_t* samples, size_t frames);
    // Writes indexes and totals and closes the file. True when every write succeeded.
    bool Close();

    bool IsOpen() const { return fd_ >= 0; }
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }
    uint32_t VideoFrames() const { return videoFrames_; }
    uint64_t AudioFrames() const { return audioFrames_; }
    uint32_t Pieces() const { return piecesEnded_ + (inPiece_ ? 1 : 0); }
    uint64_t Size() const { return end_; }

    // Tests: writes past this many bytes fail as on a full disk (0: no limit).
    void SetSpaceForTests(uint64_t bytes) { space_ = bytes; }

private:
    struct Entry {
        uint64_t offset; // of the chunk's data in the file
        uint32_t size;
    };
    struct IndexEntry {
        uint64_t offset;
        uint32_t size;
        uint32_t duration;
    };
    struct OldIndexEntry {
        uint32_t stream;
        uint32_t offset; // of the chunk header, from the "movi" type word
        uint32_t size;
    };

    bool WriteChunk(uint32_t stream, const void* data, size_t size);
    bool StartPiece();
    bool EndPiece();
    bool WriteStandardIndex(uint32_t stream);
    uint64_t IndexBytesOfPiece() const;
    bool Append(const void* data, size_t size);
    bool WriteOut(const uint8_t* data, size_t size);
    bool Flush();
    bool Patch(uint64_t at, const void* data, size_t size);
    bool Patch32(uint64_t at, uint32_t value);
    void Fail(const std::string& what);
    void PatchTotals();

    int fd_ = -1;
    std::vector<uint8_t> buffer_; // appended bytes not yet on the disk
    uint64_t diskEnd_ = 0;        // bytes on the disk
    AviFormat format_;
    bool failed_ = false;
    std::string error_;
    uint64_t end_ = 0;
    uint64_t space_ = 0;

    bool inPiece_ = false;
    uint32_t piecesEnded_ = 0;
    uint64_t pieceStart_ = 0; // the "RIFF" word
    uint64_t moviStart_ = 0;  // the "LIST" word of the piece's "movi" list
    std::vector<Entry> pieceEntries_[2];
    uint64_t pieceAudioFrames_ = 0;
    std::vector<OldIndexEntry> oldIndex_; // the first piece's chunks, in file order
    std::vector<IndexEntry> superIndex_[2];

    uint32_t videoFrames_ = 0;
    uint32_t firstPieceFrames_ = 0;
    uint64_t audioFrames_ = 0;
    uint32_t largestChunk_ = 0;
    uint32_t framesBeforePiece_ = 0;
    uint64_t audioBeforePiece_ = 0;

    // Where the header fields that Close fills in lie.
    uint64_t avihTotalFramesAt_ = 0;
    uint64_t avihBufferAt_ = 0;
    uint64_t avihBytesPerSecondAt_ = 0;
    uint64_t strhLengthAt_[2] = {0, 0};
    uint64_t strhBufferAt_[2] = {0, 0};
    uint64_t superIndexAt_[2] = {0, 0};
    uint64_t dmlhFramesAt_ = 0;
};

} // namespace platform::movie
