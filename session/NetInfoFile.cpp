/*
 * Reads and writes recordings of network commands: a 12-byte playback header followed by records
 * laid end to end, each giving its own length in bytes 2-3. The reader's Open checks the header,
 * then ReadRecord hands out records from one sliding buffer until it returns null. Null means the
 * end or a fault alike, so the caller then asks Fault and FaultAt which it was. The writer puts
 * out the header on a fresh file and appends records as they come; its Close reports the outcome.
 */
#include "session/NetInfoFile.h"

#include "app/GzipFile.h"
#include "app/StringUtil.h"

#include <cstring>

namespace {

uint32_t ReadU32(const uint8_t* p)
{
    // The casts come before the shifts: a top byte of 0x80 or more shifted as an int would reach
    // the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

size_t RecordLengthAt(const uint8_t* p)
{
    // Bytes 0x2C 0x01 give 44 + 256 = 300.
    return static_cast<size_t>(p[2] | p[3] << 8);
}

constexpr size_t kMinRecord = 6;
// The value of kCmdUpdateFlimbs; these records are tallied in updateCount_.
constexpr uint8_t kUpdateCommand = 4;

} // namespace

// A capacity below 6 is raised, since ReadRecord needs a whole header in the buffer before it can
// return anything.
NetInfoFileReader::NetInfoFileReader(size_t capacity) : capacity_(capacity < kMinRecord ? kMinRecord : capacity) {}

NetInfoFileReader::~NetInfoFileReader()
{
    Close();
}

// Works on a local file and hands it to file_ once the header has passed. A header fault thus
// leaves file_ null, which is how Fault and FaultAt recognise it.
bool NetInfoFileReader::Open(const std::string& path)
{
    Close();
    recordFault_.clear();
    headerFaultAt_ = 0;
    headerFaultCompressed_ = false;
    auto file = std::make_unique<GzipFile>();
    file->compressed = true;
    if (!file->Open("rb", path))
        return false;
    uint8_t header[kPlaybackHeaderSize];
    const size_t got = file->Read(header, sizeof header);
    std::string fault;
    if (file->Fault() != GzipFile::ReadFault::None) {
        fault = GzipReadFaultText(file->Fault());
        headerFaultAt_ = file->FaultAt();
        headerFaultCompressed_ = true;
    } else if (got == 0) {
        // The order matters: the mark is compared only when 4 bytes were read. A file of 7 bytes
        // with the right mark is reported as ending inside its header, at 7.
        fault = "the file is empty";
    } else if (got < 4 || ReadU32(header) != kPlaybackMagic) {
        fault = "it does not begin with a playback's mark";
    } else if (got < kPlaybackHeaderSize) {
        fault = "the file ends inside its 12-byte header";
        headerFaultAt_ = got;
    }
    if (!fault.empty()) {
        file->Close();
        recordFault_ = fault;
        return false;
    }
    file_ = std::move(file);
    buffer_ = std::make_unique<uint8_t[]>(capacity_);
    readPosition_ = dataEnd_ = 0;
    updateCount_ = 0;
    consumed_ = 0;
    damaged_ = false;
    cut_ = false;
    anotherRecording_ = false;
    return true;
}

// The returned pointer aims into buffer_ and holds until the next ReadRecord, Open or Close, so a
// caller that keeps the record must copy it.
const uint8_t* NetInfoFileReader::ReadRecord()
{
    if (!file_ || !buffer_)
        return nullptr;
    size_t available = dataEnd_ - readPosition_;
    const auto complete = [&] {
        return available >= kMinRecord && available >= RecordLengthAt(buffer_.get() + readPosition_);
    };
    if (!complete()) {
        // Moves the unfinished tail to the front, leaving the rest of the buffer for the read; a
        // tail of 100 bytes leaves capacity_ - 100.
        std::memmove(buffer_.get(), buffer_.get() + readPosition_, available);
        readPosition_ = 0;
        dataEnd_ = available;
        const size_t got = file_->Read(buffer_.get() + dataEnd_, capacity_ - available);
        dataEnd_ += got;
        available = dataEnd_;
    }
    // A further gzip member continues the stream; one that starts a recording of its own
    // (a file appended to another) is not part of this one.
    if (available >= 8 && ReadU32(buffer_.get() + readPosition_) == kPlaybackMagic &&
        ReadU32(buffer_.get() + readPosition_ + 4) == kPlaybackVersionWord) {
        anotherRecording_ = true;
        return nullptr;
    }
    // Four bytes already hold the length field, so a bad length is reported as such and not as a
    // cut file. A length of 0 would also satisfy complete() and never advance.
    if (available >= 4) {
        const size_t length = RecordLengthAt(buffer_.get() + readPosition_);
        if (length < kMinRecord || length > capacity_) {
            damaged_ = true;
            recordFault_ = length < kMinRecord
                               ? StringPrintf("a record's length of %zu bytes is below the %zu of its header", length, kMinRecord)
                               : StringPrintf("a record's length of %zu bytes is above the %zu a record may have", length, capacity_);
            // Without a usable length the next record's start is unknown, so the buffered rest is
            // dropped.
            readPosition_ = dataEnd_;
            return nullptr;
        }
    }
    if (!complete()) {
        // Nothing left over means the stream ended on a record boundary, which is the normal end.
        cut_ = available > 0;
        return nullptr;
    }
    const uint8_t* record = buffer_.get() + readPosition_;
    readPosition_ += RecordLengthAt(record);
    consumed_ += RecordLengthAt(record);
    if (record[0] == kUpdateCommand)
        ++updateCount_;
    return record;
}

std::string NetInfoFileReader::Fault() const
{
    if (!recordFault_.empty() && !file_)
        return recordFault_;
    // Precedes cut_, because a failed read can leave a partial record too. The read fault lives in
    // file_, so ask before Close.
    if (file_ && file_->Fault() != GzipFile::ReadFault::None)
        return GzipReadFaultText(file_->Fault());
    if (anotherRecording_)
        return "another recording follows this one";
    if (damaged_)
        return recordFault_;
    return cut_ ? "the file is cut short" : "";
}

// The offset counts in the compressed file or in the unpacked stream; FaultInCompressedFile tells
// which, and its conditions must stay in step with these.
uint64_t NetInfoFileReader::FaultAt() const
{
    if (!recordFault_.empty() && !file_)
        return headerFaultAt_;
    if (file_ && file_->Fault() != GzipFile::ReadFault::None)
        return file_->FaultAt();
    if (anotherRecording_ && file_ && file_->LastMemberAt(RecordsEnd()) >= 0)
        return static_cast<uint64_t>(file_->LastMemberAt(RecordsEnd()));
    return CutAt();
}

bool NetInfoFileReader::FaultInCompressedFile() const
{
    if (!file_)
        return headerFaultCompressed_;
    return file_->Fault() != GzipFile::ReadFault::None ||
           (anotherRecording_ && file_->LastMemberAt(RecordsEnd()) >= 0);
}

bool NetInfoFileReader::Compressed() const
{
    return file_ && file_->compressed;
}

void NetInfoFileReader::Close()
{
    if (file_)
        file_->Close();
    file_.reset();
    buffer_.reset();
    readPosition_ = dataEnd_ = 0;
}

NetInfoFileWriter::NetInfoFileWriter() = default;

// Drops Close's result; a caller that needs it must call Close first.
NetInfoFileWriter::~NetInfoFileWriter()
{
    Close();
}

bool NetInfoFileWriter::Open(const std::string& path, bool append)
{
    Close();
    auto file = std::make_unique<GzipFile>();
    file->compressed = compressed;
    if (!file->Open(append ? "ab" : "wb", path))
        return false;
    // Appending writes no header, so the file must already begin with one to be readable.
    if (!append) {
        uint8_t header[kPlaybackHeaderSize] = {};
        const uint32_t words[3] = {kPlaybackMagic, kPlaybackVersionWord, 0};
        for (int w = 0; w < 3; ++w)
            for (int i = 0; i < 4; ++i)
                header[w * 4 + i] = static_cast<uint8_t>(words[w] >> (8 * i));
        file->Write(header, sizeof header);
    }
    file_ = std::move(file);
    return true;
}

void NetInfoFileWriter::WriteRecord(const void* record)
{
    if (!file_ || suspended || !record)
        return;
    // The byte count comes from the record's own length field, unchecked here: the caller's memory
    // must hold that many bytes.
    file_->Write(record, RecordLengthAt(static_cast<const uint8_t*>(record)));
}

bool NetInfoFileWriter::Close()
{
    if (!file_)
        return true;
    const bool ok = file_->Close();
    file_.reset();
    return ok;
}

bool NetInfoFileWriter::IsOpen() const
{
    return file_ && file_->IsOpen();
}
