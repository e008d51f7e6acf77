/*
 * Reads and writes files that may be gzip-compressed, through an object that holds one open file
 * at a time. Open for reading takes bytes from the file manager or else from the disk, and tries
 * the first of them to learn whether they need inflating. Open for writing goes through zlib or
 * plain stdio, into a temporary file unless it appends. Read inflates block by block and tracks
 * positions, so that a fault can be named with its byte. Close commits the temporary, and its
 * result tells whether everything was written. GzipFileCopy stands apart from the class and copies
 * a whole file in one call.
 */
#include "app/GzipFile.h"

#include "app/AtomicFile.h"
#include "app/FileManager.h"
#include "app/HostPath.h"
#include "app/Log.h"
#include "app/UserFolders.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {
constexpr size_t kInputSize = 4095;
constexpr size_t kTrialSize = 100;
} // namespace

// Reading draws on either handle or plain, and writing goes to either plain or gz. Since plain
// serves both directions, reading is what tells them apart.
struct GzipFile::State {
    int handle = 0;          // fileManager handle when reading
    std::FILE* plain = nullptr;
    gzFile gz = nullptr;
    std::unique_ptr<AtomicFileSave> save; // a new file is written beside its target
    bool writeFailed = false;
    bool reading = false;
    bool inflating = false;
    z_stream stream{};
    unsigned char input[kInputSize];
    bool endOfInput = false;
    uint64_t rawRead = 0;         // compressed bytes taken into `input` so far
    bool memberOpen = false;      // inside a gzip member whose trailer has not been read
    uint64_t memberStart = 0;     // the byte where the open member begins
    unsigned membersEnded = 0;
    uint64_t delivered = 0;          // inflated bytes returned so far
    uint64_t memberContentStart = 0; // the inflated byte where the open member begins
    ReadFault fault = ReadFault::None;
    uint64_t faultAt = 0;

    // The first fault stays: Read leaves its loop after this call and returns 0 until the file is
    // closed or another is opened.
    void Stop(ReadFault why, uint64_t at)
    {
        fault = why;
        faultAt = at;
    }
};

GzipFile::GzipFile() : state_(std::make_unique<State>()) {}

GzipFile::~GzipFile()
{
    Close();
}

bool GzipFile::OpenUserFileForReading(const std::string& name)
{
    // Files of the user folders (recordings, caches) that the file manager does not serve,
    // and host paths, are read from the disk directly.
    const bool hostPath = !name.empty() && name.front() == '/';
    if (!hostPath && !(IsConfinedRelativePath(name) && IsUserFolderPath(name)))
        return false;
    // A host path is used exactly as given; a game name is resolved below the user root.
    const std::string path = hostPath ? name : ResolveHostPathNoCase(GetUserRoot(), name);
    if (path.empty() || !std::filesystem::is_regular_file(path))
        return false;
    state_->plain = std::fopen(path.c_str(), "rb");
    return state_->plain != nullptr;
}

// Plain reads, the trial in Open and the refills in Read all come through here, so none of them
// needs to know where the bytes are held.
size_t GzipFile::RawRead(void* destination, size_t count)
{
    State& s = *state_;
    if (s.handle && fileManager)
        return fileManager->Read(s.handle, destination, count);
    if (s.plain)
        return std::fread(destination, 1, count, s.plain);
    return 0;
}

void GzipFile::RawRewind()
{
    State& s = *state_;
    if (s.handle && fileManager)
        fileManager->Seek(s.handle, 0, 0);
    else if (s.plain)
        std::rewind(s.plain);
}

bool GzipFile::IsOpen() const
{
    return state_->handle != 0 || state_->plain || state_->gz;
}

bool GzipFile::Open(const char* mode, const std::string& name)
{
    // Whatever is still open is finished first, which also commits a pending write.
    Close();
    State& s = *state_;
    const std::string m = mode ? mode : "";
    if (m == "r" || m == "rb") {
        // A host path (a file the player named) is not the file manager's to refuse.
        if (fileManager && (name.empty() || name.front() != '/'))
            s.handle = fileManager->Open(name);
        if (s.handle == 0 && !OpenUserFileForReading(name))
            return false;
        // The state object is reused from file to file, so every position and count has to start
        // again here.
        s.reading = true;
        s.endOfInput = false;
        s.rawRead = 0;
        s.memberOpen = false;
        s.memberStart = 0;
        s.membersEnded = 0;
        s.delivered = 0;
        s.memberContentStart = 0;
        s.fault = ReadFault::None;
        s.faultAt = 0;
        s.stream = z_stream{};
        // 31 is 15, the largest window, plus 16, which makes zlib accept only the gzip wrapper.
        if (inflateInit2(&s.stream, 31) != Z_OK) {
            compressed = false;
        } else {
            unsigned char trial[kTrialSize];
            unsigned char out[4096];
            const size_t got = RawRead(trial, sizeof trial);
            s.stream.next_in = trial;
            s.stream.avail_in = static_cast<uInt>(got);
            s.stream.next_out = out;
            s.stream.avail_out = sizeof out;
            const int result = inflate(&s.stream, Z_NO_FLUSH);
            // A gzip start counts even when the trial already meets a fault (a small file's
            // wrong CRC-32): the reading names it.
            const bool gzipStart = got >= 2 && trial[0] == 0x1f && trial[1] == 0x8b;
            // Plain text starting with "ab" fails zlib's header check with Z_DATA_ERROR and is
            // then read as it is. An empty file gives 0 bytes and counts as plain too.
            compressed = got > 0 && (gzipStart || (result != Z_DATA_ERROR && result != Z_STREAM_ERROR));
            if (compressed) {
                // Drops what the trial inflated but keeps the gzip setting, so that Read starts
                // afresh from the first byte.
                inflateReset(&s.stream);
                s.inflating = true;
            } else {
                // Close ends only a stream marked as inflating, so this one has to be released
                // here.
                inflateEnd(&s.stream);
            }
            s.stream.next_in = s.input;
            // With no input left over from the trial, the first Read has to fill its own buffer.
            s.stream.avail_in = 0;
        }
        // The trial took up to 100 bytes from the source. Without going back, Read would miss
        // them, and the positions counted from 0 would be wrong.
        RawRewind();
        return true;
    }
    const std::string path = HostPathForWrite(name);
    if (path.empty())
        return false;
    std::string target = path;
    if (m.find('a') == std::string::npos) {
        // Writing anew: the target is replaced only when Close finishes the whole file.
        s.save = std::make_unique<AtomicFileSave>(path);
        if (!s.save->IsOpen()) {
            s.save.reset();
            return false;
        }
        target = s.save->TemporaryPath();
    } else {
        // Appending needs the contents already there, so it works on the target itself. An error
        // is ignored here because the opening below then fails and reports it.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    }
    s.writeFailed = false;
    // For writing, the flag is an input: it must hold the wanted format before Open is called, and
    // an earlier opening for reading leaves its own finding in it.
    if (compressed)
        s.gz = gzopen(target.c_str(), m.c_str());
    else
        s.plain = std::fopen(target.c_str(), m.c_str());
    // When the temporary cannot be opened, the save is dropped uncommitted and the target keeps
    // its old contents.
    if (!IsOpen())
        s.save.reset();
    return IsOpen();
}

size_t GzipFile::Read(void* destination, size_t count)
{
    State& s = *state_;
    // A result of 0 can mean the end of the file or a fault, so a caller that must know the
    // difference asks Fault.
    if (!s.reading || !destination || s.fault != ReadFault::None)
        return 0;
    if (!s.inflating)
        return RawRead(destination, count);
    s.stream.next_out = static_cast<Bytef*>(destination);
    s.stream.avail_out = static_cast<uInt>(std::min<size_t>(count, UINT32_MAX));
    while (s.stream.avail_out > 0) {
        if (s.stream.avail_in == 0) {
            if (s.endOfInput)
                break;
            const size_t got = RawRead(s.input, kInputSize);
            if (got == 0) {
                s.endOfInput = true;
                // A member without its end of stream and trailer: the file was cut.
                if (s.memberOpen)
                    s.Stop(ReadFault::CutShort, s.rawRead);
                break;
            }
            s.rawRead += got;
            s.stream.next_in = s.input;
            s.stream.avail_in = static_cast<uInt>(got);
        }
        if (!s.memberOpen) {
            // Bytes taken in less bytes not yet used give the place of the next byte: 4095 taken
            // with 95 left put the member at 4000.
            s.memberStart = s.rawRead - s.stream.avail_in;
            // The same place in the inflated contents: what earlier calls returned plus what this
            // call has produced so far.
            s.memberContentStart = s.delivered + (count - s.stream.avail_out);
            // Only a further member (its first byte 0x1f) may follow one that ended.
            if (s.membersEnded > 0 && s.stream.next_in[0] != 0x1f) {
                s.Stop(ReadFault::DataAfterEnd, s.memberStart);
                break;
            }
            s.memberOpen = true;
        }
        // Z_OK and Z_BUF_ERROR both go round the loop again, which refills the input or stops once
        // the destination is full.
        const int result = inflate(&s.stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            // zlib has checked the member's CRC-32 and size; a following member continues.
            inflateReset(&s.stream);
            // With no member open, the end of the input here is a normal end and not a cut file.
            // Input left after the trailer stays in the buffer and is looked at as a further
            // member.
            s.memberOpen = false;
            ++s.membersEnded;
        } else if (result == Z_DATA_ERROR) {
            const std::string message = s.stream.msg ? s.stream.msg : "";
            const uint64_t at = s.rawRead - s.stream.avail_in;
            // Z_DATA_ERROR covers failed trailer checks and bad data alike, so zlib's message text
            // has to tell them apart. A header error after a finished member, with nothing
            // inflated from the new one, means foreign bytes that happen to begin with 0x1f; it is
            // reported where they start.
            if (message == "incorrect data check" || message == "incorrect length check")
                s.Stop(ReadFault::BadCheck, at);
            else if (s.membersEnded > 0 && s.stream.total_out == 0 &&
                     (message == "incorrect header check" || message == "unknown compression method"))
                s.Stop(ReadFault::DataAfterEnd, s.memberStart);
            else
                s.Stop(ReadFault::Damaged, at);
            break;
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            s.Stop(ReadFault::Damaged, s.rawRead - s.stream.avail_in);
            break;
        }
    }
    // What was inflated before a fault is delivered; the fault ends the reading.
    s.delivered += count - s.stream.avail_out;
    return count - s.stream.avail_out;
}

// Translates an inflated position into the stored byte where the latest member begins, provided
// its contents start exactly there. If that member starts at stored byte 4000 and inflated byte
// 1024, asking for 1024 gives 4000 and asking for 1025 gives -1. Plain files give -1 as well, and
// earlier members are not remembered.
int64_t GzipFile::LastMemberAt(uint64_t contentByte) const
{
    const State& s = *state_;
    if (!s.inflating || s.memberContentStart != contentByte)
        return -1;
    return static_cast<int64_t>(s.memberStart);
}

// Close clears the fault, so ask before closing.
GzipFile::ReadFault GzipFile::Fault() const
{
    return state_->fault;
}

// Counts bytes of the file as stored, not of its inflated contents, and has a meaning only while
// Fault is not None.
uint64_t GzipFile::FaultAt() const
{
    return state_->faultAt;
}

const char* GzipReadFaultText(GzipFile::ReadFault fault)
{
    switch (fault) {
    case GzipFile::ReadFault::None:
        return "no fault";
    case GzipFile::ReadFault::CutShort:
        return "the file is cut short";
    case GzipFile::ReadFault::DataAfterEnd:
        return "data follows the end of the compressed stream";
    case GzipFile::ReadFault::BadCheck:
        return "the compressed data's CRC-32 or size is wrong";
    case GzipFile::ReadFault::Damaged:
        return "the compressed data is damaged";
    }
    // Without a default label the compiler can warn of an enumerator left out of the switch; this
    // line answers for a value that is not listed.
    return "the compressed data is damaged";
}

size_t GzipFile::Write(const void* data, size_t count)
{
    State& s = *state_;
    size_t written = 0;
    if (s.reading) {
        return 0;
    } else if (s.plain) {
        written = std::fwrite(data, 1, count, s.plain);
    } else if (s.gz) {
        const int got = gzwrite(s.gz, data, static_cast<unsigned>(count));
        // gzwrite returns 0 on failure, which the comparison below then treats as a short write.
        written = got > 0 ? static_cast<size_t>(got) : 0;
    } else {
        return 0;
    }
    // One short write marks the whole file as failed, even if later writes succeed, and Close then
    // does not commit it.
    if (written != count)
        s.writeFailed = true;
    return written;
}

// With nothing open this changes nothing of note and returns true, so Open and the destructor can
// call it at any time.
bool GzipFile::Close()
{
    State& s = *state_;
    if (s.inflating)
        inflateEnd(&s.stream);
    s.inflating = false;
    s.fault = ReadFault::None;
    if (s.handle && fileManager)
        fileManager->Close(s.handle);
    s.handle = 0;
    s.reading = false;
    bool ok = !s.writeFailed;
    // Closing flushes what is still buffered, and gzclose also writes the gzip trailer, so a full
    // disk may show only now. Both must therefore come before the commit, and a failure in either
    // prevents it.
    if (s.plain && std::fclose(s.plain) != 0)
        ok = false;
    s.plain = nullptr;
    if (s.gz && gzclose(s.gz) != Z_OK)
        ok = false;
    s.gz = nullptr;
    if (s.save) {
        if (ok)
            ok = s.save->Commit();
        else
            WriteLog("ERROR: cannot save [%s]: write failed\n", s.save->TargetPath().c_str());
        s.save.reset(); // removes the temporary when it was not committed
    }
    s.writeFailed = false;
    return ok;
}

bool GzipFileCopy(const std::string& source, const std::string& target, bool compress)
{
    const std::string from = GetUserPath(source);
    const std::string to = HostPathForWrite(target);
    if (to.empty())
        return false;
    gzFile in = gzopen(from.c_str(), "rb"); // reads plain files as they are
    if (!in) {
        WriteLog("ERROR: cannot read [%s]\n", from.c_str());
        return false;
    }
    // The function fills the temporary file, and its result decides whether the copy counts as
    // complete.
    const bool ok = SaveFileAtomically(to, [&](const std::string& temporary) {
        gzFile outGz = compress ? gzopen(temporary.c_str(), "wb9") : nullptr;
        std::FILE* outPlain = compress ? nullptr : std::fopen(temporary.c_str(), "wb");
        bool copied = outGz || outPlain;
        char buffer[1 << 16];
        int got = 0;
        // gzread gives 0 at the end and a negative number on an error. Both end the loop, so the
        // test after it is what separates a finished copy from a broken one.
        while (copied && (got = gzread(in, buffer, sizeof buffer)) > 0)
            copied = outGz ? gzwrite(outGz, buffer, static_cast<unsigned>(got)) == got
                           : std::fwrite(buffer, 1, static_cast<size_t>(got), outPlain) == static_cast<size_t>(got);
        if (got < 0)
            copied = false;
        // The outputs are closed even after a failed copy, so no handle stays open; a failed close
        // can only turn success into failure.
        if (outGz && gzclose(outGz) != Z_OK)
            copied = false;
        if (outPlain && std::fclose(outPlain) != 0)
            copied = false;
        return copied;
    });
    // The input has to stay open until here, because the function above reads from it during the
    // save.
    gzclose(in);
    if (!ok)
        WriteLog("ERROR: cannot write [%s]\n", to.c_str());
    return ok;
}
