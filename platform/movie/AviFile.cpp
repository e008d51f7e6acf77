/*
 * Writes an AVI file front to back and goes back to fill in sizes and totals once they are known.
 * Open builds the headers in memory with zeros in the open fields and notes where those lie;
 * WriteVideo and WriteAudio pass their data to WriteChunk, which starts a new RIFF piece when the
 * current one would grow too large. Bytes go through Append into a buffer and from there to the
 * disk, so end_ is the logical end and diskEnd_ the part already written. Close ends the last
 * piece and patches the totals. The first failure sticks, and later chunks are refused until Open
 * starts afresh.
 */
#include "platform/movie/AviFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::movie {
namespace {

// The first character lands in the lowest byte, so a little-endian write gives the text in reading
// order: "00dc" is 0x63643030.
constexpr uint32_t Fcc(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

constexpr uint32_t kVideo = 0;
constexpr uint32_t kAudio = 1;
// The digits in these ids are the stream number, which follows the order in which Open writes the
// stream lists: video, then audio.
constexpr uint32_t kChunkIds[2] = {Fcc("00dc"), Fcc("01wb")};
constexpr uint32_t kIndexIds[2] = {Fcc("ix00"), Fcc("ix01")};
constexpr uint32_t kKeyFrame = 0x10;        // AVIIF_KEYFRAME
constexpr uint32_t kHasIndex = 0x10;        // AVIF_HASINDEX
constexpr uint32_t kIsInterleaved = 0x100;  // AVIF_ISINTERLEAVED
// 24 bytes of fixed fields and 16 per piece, 4120 in all. Open reserves this much per stream,
// since the header cannot grow once frames follow it.
constexpr uint32_t kSuperIndexBytes = 24 + 16 * AviFile::kMaxPieces;

// Little-endian bytes of the headers, with the places of fields filled in later.
class Bytes {
public:
    void U8(uint8_t v) { data.push_back(v); }
    void U16(uint32_t v)
    {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void U64(uint64_t v)
    {
        U32(uint32_t(v));
        U32(uint32_t(v >> 32));
    }
    void Zeros(size_t count) { data.insert(data.end(), count, 0); }
    size_t Here() const { return data.size(); }
    // "LIST", size to come, type; the list's size is set by EndList.
    size_t BeginList(uint32_t type)
    {
        const size_t at = Here();
        U32(Fcc("LIST"));
        U32(0);
        U32(type);
        return at;
    }
    // The size leaves out the "LIST" word and the size field: a list begun at 12 and ended at 100
    // gets 80.
    void EndList(size_t at) { Set32(at + 4, uint32_t(Here() - at - 8)); }
    void Set32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
    std::vector<uint8_t> data;
};

} // namespace

AviFile::~AviFile()
{
    Close();
}

void AviFile::Fail(const std::string& what)
{
    // The first error is kept, as later ones tend to follow from it.
    if (!failed_) {
        failed_ = true;
        error_ = what;
    }
}

constexpr size_t kBufferBytes = size_t(1) << 20;

// Writes to the disk (or up to the test's space limit); what could not be written is lost
// and the file fails.
bool AviFile::WriteOut(const uint8_t* data, size_t size)
{
    // With space_ at 1000, diskEnd_ at 900 and 300 bytes to write, room is 100: those are written,
    // then the call fails with ENOSPC.
    size_t room = size;
    if (space_ && diskEnd_ + size > space_)
        room = space_ > diskEnd_ ? size_t(space_ - diskEnd_) : 0;
    size_t done = 0;
    while (done < room) {
        const ssize_t n = ::write(fd_, data + done, room - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A partial write still counts, so that diskEnd_ matches the real end of the file,
            // which Close relies on after a failure.
            diskEnd_ += done;
            Fail(n < 0 ? std::strerror(errno) : std::strerror(ENOSPC));
            return false;
        }
        done += size_t(n);
    }
    diskEnd_ += done;
    if (room != size) {
        Fail(std::strerror(ENOSPC));
        return false;
    }
    return true;
}

bool AviFile::Flush()
{
    if (buffer_.empty())
        return !failed_;
    const bool ok = !failed_ && WriteOut(buffer_.data(), buffer_.size());
    // The buffer is dropped even when writing failed, and end_ falls back to what reached the
    // disk.
    buffer_.clear();
    end_ = diskEnd_;
    return ok;
}

bool AviFile::Append(const void* data, size_t size)
{
    if (fd_ < 0 || failed_)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (buffer_.size() + size > kBufferBytes && !Flush())
        return false;
    // A block this large skips the buffer, which is empty by now: either it was flushed above or
    // it held nothing. The file order is therefore kept.
    if (size >= kBufferBytes) {
        const bool ok = WriteOut(bytes, size);
        end_ = diskEnd_;
        return ok;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    end_ = diskEnd_ + buffer_.size();
    return true;
}

// Overwrites bytes already written (a full disk has room for them).
bool AviFile::Patch(uint64_t at, const void* data, size_t size)
{
    if (fd_ < 0 || at + size > end_)
        return false;
    // Three cases, with diskEnd_ at 1000 and end_ at 1500: a patch at 1200 changes the buffer at
    // 200; four bytes at 998 straddle the edge, so the buffer is flushed first; anything below
    // goes to the file. pwrite leaves the file position alone, so the next append still lands at
    // the end.
    if (at >= diskEnd_) {
        std::memcpy(buffer_.data() + (at - diskEnd_), data, size);
        return true;
    }
    if (at + size > diskEnd_ && !Flush())
        return false;
    return ::pwrite(fd_, data, size, off_t(at)) == ssize_t(size);
}

bool AviFile::Patch32(uint64_t at, uint32_t value)
{
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return Patch(at, bytes, 4);
}

bool AviFile::Open(const std::string& path, const AviFormat& format)
{
    // Ends a file still open from an earlier call; its failure, if there was one, is then cleared
    // for the new file.
    Close();
    failed_ = false;
    error_.clear();
    // Checked before the file is opened, so a bad format does not truncate an existing file. The
    // channel count matters only with sound.
    if (format.width <= 0 || format.height <= 0 || format.framesPerSecond <= 0 || format.audioRate < 0 ||
        (format.audioRate > 0 && (format.audioChannels < 1 || format.audioChannels > 2))) {
        Fail("bad movie format");
        return false;
    }
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        Fail(std::strerror(errno));
        return false;
    }
    buffer_.clear();
    buffer_.reserve(kBufferBytes);
    format_ = format;
    end_ = diskEnd_ = 0;
    piecesEnded_ = 0;
    inPiece_ = false;
    for (int s = 0; s < 2; ++s) {
        pieceEntries_[s].clear();
        superIndex_[s].clear();
    }
    pieceAudioFrames_ = 0;
    oldIndex_.clear();
    videoFrames_ = firstPieceFrames_ = 0;
    audioFrames_ = 0;
    largestChunk_ = 0;

    const bool sound = format.audioRate > 0;
    const uint32_t blockAlign = uint32_t(format.audioChannels) * 2;
    // The headers start at file offset 0, so a position from Here() is also the file offset that
    // Patch32 needs later.
    Bytes h;
    h.U32(Fcc("RIFF"));
    h.U32(0);
    h.U32(Fcc("AVI "));
    const size_t hdrl = h.BeginList(Fcc("hdrl"));
    h.U32(Fcc("avih"));
    h.U32(56);
    // Microseconds per frame, rounded to nearest: 60 frames per second gives 16667.
    h.U32(uint32_t((1000000 + format.framesPerSecond / 2) / format.framesPerSecond));
    avihBytesPerSecondAt_ = h.Here();
    h.U32(0);
    h.U32(0); // padding granularity
    h.U32(kHasIndex | kIsInterleaved);
    avihTotalFramesAt_ = h.Here();
    h.U32(0);
    h.U32(0); // initial frames
    h.U32(sound ? 2 : 1);
    avihBufferAt_ = h.Here();
    h.U32(0);
    h.U32(uint32_t(format.width));
    h.U32(uint32_t(format.height));
    h.Zeros(16);

    // Rate divided by scale is the number of units per second, and the stream's length is counted
    // in the same units. Video has 60 / 1 frames; 44100 Hz stereo has 176400 / 4 sample frames.
    auto streamHeader = [&](uint32_t stream, uint32_t type, uint32_t handler, uint32_t scale, uint32_t rate,
                            uint32_t sampleSize) {
        h.U32(Fcc("strh"));
        h.U32(56);
        h.U32(type);
        h.U32(handler);
        h.U32(0); // flags
        h.U16(0); // priority
        h.U16(0); // language
        h.U32(0); // initial frames
        h.U32(scale);
        h.U32(rate);
        h.U32(0); // start
        strhLengthAt_[stream] = h.Here();
        h.U32(0);
        strhBufferAt_[stream] = h.Here();
        h.U32(0);
        h.U32(0xFFFFFFFFu); // quality: the default
        h.U32(sampleSize);
        h.U16(0);
        h.U16(0);
        h.U16(stream == kVideo ? uint32_t(format.width) : 0);
        h.U16(stream == kVideo ? uint32_t(format.height) : 0);
    };
    auto superIndex = [&](uint32_t stream) {
        h.U32(Fcc("indx"));
        h.U32(kSuperIndexBytes);
        superIndexAt_[stream] = h.Here();
        h.U16(4); // longs per entry
        h.U8(0);  // sub-type
        h.U8(0);  // AVI_INDEX_OF_INDEXES
        h.U32(0); // entries in use
        h.U32(kChunkIds[stream]);
        h.Zeros(12);
        h.Zeros(16 * size_t(kMaxPieces));
    };

    const size_t videoList = h.BeginList(Fcc("strl"));
    streamHeader(kVideo, Fcc("vids"), Fcc("MJPG"), 1, uint32_t(format.framesPerSecond), 0);
    h.U32(Fcc("strf"));
    h.U32(40);
    h.U32(40);
    h.U32(uint32_t(format.width));
    h.U32(uint32_t(format.height));
    h.U16(1);
    h.U16(24);
    h.U32(Fcc("MJPG"));
    h.U32(uint32_t(format.width) * uint32_t(format.height) * 3);
    h.Zeros(16);
    superIndex(kVideo);
    h.EndList(videoList);

    if (sound) {
        const size_t audioList = h.BeginList(Fcc("strl"));
        streamHeader(kAudio, Fcc("auds"), 0, blockAlign, uint32_t(format.audioRate) * blockAlign, blockAlign);
        h.U32(Fcc("strf"));
        h.U32(18);
        h.U16(1); // PCM
        h.U16(uint32_t(format.audioChannels));
        h.U32(uint32_t(format.audioRate));
        h.U32(uint32_t(format.audioRate) * blockAlign);
        h.U16(blockAlign);
        h.U16(16);
        h.U16(0);
        superIndex(kAudio);
        h.EndList(audioList);
    }

    // This list holds the frame count of the whole file, while the main header counts the first
    // piece's frames.
    const size_t odml = h.BeginList(Fcc("odml"));
    h.U32(Fcc("dmlh"));
    h.U32(248);
    dmlhFramesAt_ = h.Here();
    h.U32(0);
    h.Zeros(244);
    h.EndList(odml);
    h.EndList(hdrl);

    if (!Append(h.data.data(), h.data.size()))
        return false;
    pieceStart_ = 0;
    return StartPiece();
}

// A new RIFF piece (the first is already begun by the headers) with its "movi" list.
bool AviFile::StartPiece()
{
    // The first piece's "RIFF" word came with the headers, so only later pieces write one here.
    if (piecesEnded_ > 0) {
        pieceStart_ = end_;
        Bytes riff;
        riff.U32(Fcc("RIFF"));
        riff.U32(0);
        riff.U32(Fcc("AVIX"));
        if (!Append(riff.data.data(), riff.data.size()))
            return false;
    }
    moviStart_ = end_;
    Bytes movi;
    // The list stays open with size 0; EndPiece sets the size, or Close after a failure.
    movi.BeginList(Fcc("movi"));
    if (!Append(movi.data.data(), movi.data.size()))
        return false;
    inPiece_ = true;
    pieceAudioFrames_ = 0;
    // Close recounts from these two values when a failure cuts this piece short.
    framesBeforePiece_ = videoFrames_;
    audioBeforePiece_ = audioFrames_;
    return true;
}

uint64_t AviFile::IndexBytesOfPiece() const
{
    // What EndPiece will add: per used stream 32 bytes of index header and 8 per chunk, and in the
    // first piece 8 more plus 16 per chunk. With 100 video and 100 audio chunks there, 2 * 832 +
    // 3208 = 4872.
    uint64_t bytes = 0;
    for (int s = 0; s < 2; ++s)
        if (!pieceEntries_[s].empty())
            bytes += 32 + 8 * uint64_t(pieceEntries_[s].size());
    if (piecesEnded_ == 0)
        bytes += 8 + 16 * uint64_t(oldIndex_.size());
    return bytes;
}

bool AviFile::WriteStandardIndex(uint32_t stream)
{
    const std::vector<Entry>& entries = pieceEntries_[stream];
    // A stream without chunks in this piece gets neither an index nor a super index entry.
    if (entries.empty())
        return true;
    // The super index has fixed room in the header; one more entry would overwrite what follows
    // it.
    if (superIndex_[stream].size() >= kMaxPieces) {
        Fail("the movie is too long for its index");
        return false;
    }
    // Offsets are stored relative to the piece, so that they fit 32 bits even where the file
    // itself is far longer.
    const uint64_t base = pieceStart_;
    Bytes ix;
    ix.U32(kIndexIds[stream]);
    ix.U32(uint32_t(24 + 8 * entries.size()));
    ix.U16(2); // longs per entry
    ix.U8(0);
    ix.U8(1); // AVI_INDEX_OF_CHUNKS
    ix.U32(uint32_t(entries.size()));
    ix.U32(kChunkIds[stream]);
    ix.U64(base);
    ix.U32(0);
    for (const Entry& e : entries) {
        ix.U32(uint32_t(e.offset - base));
        ix.U32(e.size); // every frame is a key frame
    }
    const uint64_t at = end_;
    if (!Append(ix.data.data(), ix.data.size()))
        return false;
    // In the stream's own units: one per video chunk, but sample frames for sound, since an audio
    // chunk holds many.
    const uint32_t duration = stream == kVideo ? uint32_t(entries.size()) : uint32_t(pieceAudioFrames_);
    superIndex_[stream].push_back({at, uint32_t(ix.data.size()), duration});
    return true;
}

// Ends the piece: its standard indexes close the "movi" list; the first piece also gets
// the classic index. The sizes of the list and the piece are set.
bool AviFile::EndPiece()
{
    if (!inPiece_)
        return true;
    const bool first = piecesEnded_ == 0;
    // The order matters: the standard indexes belong inside the "movi" list, so its size is set
    // after them. The classic index follows the list, and the RIFF size is set last to cover
    // everything.
    bool ok = WriteStandardIndex(kVideo) && WriteStandardIndex(kAudio);
    if (ok)
        ok = Patch32(moviStart_ + 4, uint32_t(end_ - moviStart_ - 8));
    if (ok && first) {
        Bytes idx;
        idx.U32(Fcc("idx1"));
        idx.U32(uint32_t(16 * oldIndex_.size()));
        for (const OldIndexEntry& e : oldIndex_) {
            idx.U32(kChunkIds[e.stream]);
            idx.U32(kKeyFrame);
            idx.U32(e.offset);
            idx.U32(e.size);
        }
        ok = Append(idx.data.data(), idx.data.size());
        firstPieceFrames_ = videoFrames_;
    }
    if (ok)
        ok = Patch32(pieceStart_ + 4, uint32_t(end_ - pieceStart_ - 8));
    for (auto& entries : pieceEntries_)
        entries.clear();
    inPiece_ = false;
    // From here on StartPiece writes "AVIX" pieces and WriteChunk no longer collects classic index
    // entries.
    ++piecesEnded_;
    return ok;
}

bool AviFile::WriteChunk(uint32_t stream, const void* data, size_t size)
{
    if (fd_ < 0 || failed_)
        return false;
    const uint64_t padded = size + (size & 1);
    if (size > 0x7FFFFFF0u || 8 + padded + 64 >= format_.riffLimit) {
        Fail("a movie chunk is too large");
        return false;
    }
    const bool pieceHasChunks = !pieceEntries_[kVideo].empty() || !pieceEntries_[kAudio].empty();
    // Room for this chunk and the indexes that will close the piece (and the next entries).
    const uint64_t after = end_ - pieceStart_ + 8 + padded + IndexBytesOfPiece() + 32 + 8 + 16;
    // The constants in the sum allow for a stream's first index header (32), this chunk's standard
    // entry (8) and its classic entry (16). A piece without chunks is not ended, which would only
    // leave an empty one behind.
    if (pieceHasChunks && after > format_.riffLimit) {
        if (!EndPiece() || !StartPiece())
            return false;
    }
    uint8_t header[8];
    const uint32_t id = kChunkIds[stream];
    const uint32_t length = uint32_t(size);
    std::memcpy(header, &id, 4);
    for (int i = 0; i < 4; ++i)
        header[4 + i] = uint8_t(length >> (8 * i));
    // Taken after a possible change of piece, so that the offsets below refer to the piece the
    // chunk is really in.
    const uint64_t chunkAt = end_;
    if (!Append(header, 8) || (size && !Append(data, size)))
        return false;
    // Chunks start at even offsets. The pad byte is not part of the stored length: 5 bytes of data
    // take 8 + 5 + 1 = 14 in the file.
    if ((size & 1) && !Append("", 1))
        return false;
    // The two indexes count differently: this one points at the data, the classic one at the chunk
    // header, measured from the "movi" word. The first chunk of the file therefore has classic
    // offset 4.
    pieceEntries_[stream].push_back({chunkAt + 8, length});
    if (piecesEnded_ == 0)
        oldIndex_.push_back({stream, uint32_t(chunkAt - (moviStart_ + 8)), length});
    largestChunk_ = std::max(largestChunk_, length);
    return true;
}

bool AviFile::WriteVideo(const uint8_t* jpeg, size_t size)
{
    if (!jpeg || size == 0 || !WriteChunk(kVideo, jpeg, size))
        return false;
    ++videoFrames_;
    return true;
}

bool AviFile::WriteAudio(const int16_t* samples, size_t frames)
{
    // With nothing to write, the result tells whether sound could be written now.
    if (format_.audioRate <= 0 || !samples || frames == 0)
        return format_.audioRate > 0 && fd_ >= 0 && !failed_;
    // Two bytes per sample and channel: 735 stereo frames are 2940 bytes.
    if (!WriteChunk(kAudio, samples, frames * size_t(format_.audioChannels) * 2))
        return false;
    audioFrames_ += frames;
    pieceAudioFrames_ += frames;
    return true;
}

// The totals of the headers and the super indexes. Patches only overwrite, so they also
// work on a full disk.
void AviFile::PatchTotals()
{
    // Falls back to the full count when no frames were recorded for the first piece.
    Patch32(avihTotalFramesAt_, firstPieceFrames_ ? firstPieceFrames_ : videoFrames_);
    Patch32(avihBufferAt_, largestChunk_ + 8);
    // The running time in hundredths of a second keeps the division in integers: 90 frames at 60
    // per second give 150, so 3000000 bytes come to 2000000 per second. A time of 0 is kept out of
    // the division.
    const uint64_t seconds100 = uint64_t(videoFrames_) * 100 / uint64_t(format_.framesPerSecond);
    Patch32(avihBytesPerSecondAt_, seconds100 ? uint32_t(std::min<uint64_t>(end_ * 100 / seconds100, 0xFFFFFFFFu)) : 0);
    Patch32(dmlhFramesAt_, videoFrames_);
    Patch32(strhLengthAt_[kVideo], videoFrames_);
    Patch32(strhBufferAt_[kVideo], largestChunk_);
    const int streams = format_.audioRate > 0 ? 2 : 1;
    if (streams == 2) {
        Patch32(strhLengthAt_[kAudio], uint32_t(audioFrames_));
        Patch32(strhBufferAt_[kAudio], largestChunk_);
    }
    for (int s = 0; s < streams; ++s) {
        Bytes entries;
        for (const IndexEntry& e : superIndex_[s]) {
            entries.U64(e.offset);
            entries.U32(e.size);
            entries.U32(e.duration);
        }
        // The entries start after the 24 bytes of fixed fields; the count of entries in use sits 4
        // bytes into those fields.
        if (!entries.data.empty())
            Patch(superIndexAt_[s] + 24, entries.data.data(), entries.data.size());
        Patch32(superIndexAt_[s] + 4, uint32_t(superIndex_[s].size()));
    }
}

bool AviFile::Close()
{
    if (fd_ < 0)
        return !failed_;
    if (!failed_)
        EndPiece();
    // After a failure this writes nothing but drops the buffer and sets end_ to the disk's end,
    // which the recount below compares against.
    Flush();
    if (failed_) {
        // What reached the disk stays readable: the open list and piece end where the file
        // ends (a player reads up to the last whole chunk); a piece without its indexes is
        // found by reading it through.
        if (inPiece_) {
            // Only whole chunks count.
            videoFrames_ = framesBeforePiece_;
            audioFrames_ = audioBeforePiece_;
            // A chunk counts if its data ends within the file: with end_ at 5000, one at 4000 with
            // 1000 bytes counts, one with 1001 does not.
            for (const Entry& e : pieceEntries_[kVideo])
                videoFrames_ += e.offset + e.size <= end_ ? 1 : 0;
            for (const Entry& e : pieceEntries_[kAudio])
                if (e.offset + e.size <= end_)
                    audioFrames_ += e.size / (uint32_t(format_.audioChannels) * 2);
            // The same size fields EndPiece would set, now measured to where the file really
            // stops.
            Patch32(moviStart_ + 4, uint32_t(end_ - moviStart_ - 8));
            Patch32(pieceStart_ + 4, uint32_t(end_ - pieceStart_ - 8));
            if (piecesEnded_ == 0)
                firstPieceFrames_ = videoFrames_;
        }
        inPiece_ = false;
    }
    PatchTotals();
    Flush();
    // close can still report a write error that the system held back, so its result counts too.
    if (::close(fd_) != 0)
        Fail(std::strerror(errno));
    // A second Close, such as the destructor's, then returns at once with the same result.
    fd_ = -1;
    return !failed_;
}

} // namespace platform::movie
