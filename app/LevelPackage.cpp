/*
 * Reads a level package, a ZIP archive, into a PackageContents. ReadPackage loads the file whole
 * and hands the bytes to ReadPackageFromMemory, which lets minizip read them through the memory
 * callbacks and walks the entries in archive order. An entry to be kept passes checks on name,
 * kind, repetition and declared size before it is inflated, and on its content afterwards. A
 * failure of the whole package sets an error and ends the reading; a failure of one entry goes to
 * the refused list and, unless the directory itself is broken, the walk goes on.
 */
#include "app/LevelPackage.h"

#include "app/Log.h"
#include "app/Random.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace {

std::string Printable(const std::string& name);

// ---- minizip over a buffer in memory -------------------------------------------------------

struct MemoryArchive {
    // The bytes are borrowed and must outlive the ZipReader that points here.
    const char* data = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
};

// minizip passes the opaque pointer set by ZipReader; it doubles as the stream, so there is one
// position and the file name is ignored. Modes other than plain reading are turned away.
voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    auto* archive = static_cast<MemoryArchive*>(opaque);
    archive->position = 0;
    return archive;
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* archive = static_cast<MemoryArchive*>(stream);
    // A position past the end counts as the end, so the subtraction cannot wrap and the read gives
    // 0 bytes. With size 100 and position 90, a request for 16 copies 10.
    const uint64_t left = archive->size - std::min(archive->position, archive->size);
    const uint64_t count = std::min<uint64_t>(size, left);
    if (count)
        std::memcpy(buffer, archive->data + archive->position, count);
    archive->position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream)
{
    return static_cast<MemoryArchive*>(stream)->position;
}

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* archive = static_cast<MemoryArchive*>(stream);
    uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = archive->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = archive->size; break;
    default: return -1;
    }
    // Tested in this order so that no sum can overflow: with size 100 and position 90, an offset
    // of 10 reaches the end and is allowed, 11 is refused. A negative offset arrives as a huge
    // unsigned value and is refused too.
    if (offset > archive->size || base > archive->size - offset)
        return -1;
    archive->position = base + offset;
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK ErrorMemory(voidpf, voidpf)
{
    return 0;
}

// The open archive, closed when it goes.
class ZipReader {
public:
    explicit ZipReader(std::string_view bytes)
    {
        memory_.data = bytes.data();
        memory_.size = bytes.size();
        zlib_filefunc64_def functions{};
        functions.zopen64_file = OpenMemory;
        functions.zread_file = ReadMemory;
        functions.zwrite_file = WriteMemory;
        functions.ztell64_file = TellMemory;
        functions.zseek64_file = SeekMemory;
        functions.zclose_file = CloseMemory;
        functions.zerror_file = ErrorMemory;
        // The callbacks keep the address of memory_, which is why a ZipReader cannot be copied.
        functions.opaque = &memory_;
        file_ = unzOpen2_64("memory", &functions);
    }
    ~ZipReader()
    {
        if (file_)
            unzClose(file_);
    }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    unzFile Handle() const { return file_; }

private:
    MemoryArchive memory_;
    unzFile file_ = nullptr;
};

// The name and sizes of the current entry; false when the directory entry is broken.
bool CurrentEntry(unzFile file, std::string& name, unz_file_info64& info)
{
    // Asked twice: the first call gives the name's length, the second fills a buffer of exactly
    // that size. Zero bytes inside the name are kept, so the name check can see them.
    if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    name.assign(info.size_filename, '\0');
    if (info.size_filename &&
        unzGetCurrentFileInfo64(file, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
        return false;
    return true;
}

// Inflates the current entry into `bytes`, refusing more than `limit` bytes or more than it
// declared. Empty on success, else the reason.
std::string ReadCurrentEntry(unzFile file, const unz_file_info64& info, uint64_t limit, std::string& bytes)
{
    if (info.flag & 1)
        return "encrypted";
    if (unzOpenCurrentFile(file) != UNZ_OK)
        return "cannot be opened";
    bytes.clear();
    // The declared size comes from the archive, so the reservation is held to the limit.
    bytes.reserve(static_cast<size_t>(std::min<uint64_t>(info.uncompressed_size, limit)));
    std::string problem;
    char chunk[16384];
    for (;;) {
        const int got = unzReadCurrentFile(file, chunk, sizeof chunk);
        if (got < 0) {
            problem = "broken data";
            break;
        }
        if (got == 0)
            break;
        // Both tests come before the append, so the buffer never exceeds the limit or the declared
        // size. With 20,000 declared and 16,384 held, a chunk of 3,617 bytes is refused.
        if (bytes.size() + size_t(got) > limit) {
            problem = "inflates beyond its cap";
            break;
        }
        if (bytes.size() + size_t(got) > info.uncompressed_size) {
            problem = "inflates beyond its declared size";
            break;
        }
        bytes.append(chunk, size_t(got));
    }
    // minizip reports a checksum mismatch on closing, and only once all the data was read; an
    // earlier problem keeps its own reason.
    const int closed = unzCloseCurrentFile(file);
    if (problem.empty() && closed == UNZ_CRCERROR)
        problem = "checksum mismatch";
    if (problem.empty() && bytes.size() != info.uncompressed_size)
        problem = "shorter than declared";
    if (!problem.empty())
        bytes.clear();
    return problem;
}

// The first text of the first child element of `parent` with this name (case ignored).
std::string ChildText(xmlNode* parent, const char* name, bool* found = nullptr)
{
    // Stops at the first match, even an empty one; without a match, found is left as the caller
    // set it.
    for (xmlNode* child = parent ? XmlChildren(parent) : nullptr; child; child = XmlNext(child))
        if (EqualsNoCase(XmlName(child), name)) {
            if (found)
                *found = true;
            return XmlNodeText(child);
        }
    return {};
}

// Reads package.xml; empty when it reads, else why not (the package is then not whole).
std::string ReadInfo(const std::string& bytes, const std::string& label, PackageContents& contents)
{
    // Set before parsing, so a description that cannot be read still makes a later package.xml a
    // second one.
    contents.hasInfo = true;
    std::string problem;
    XmlDocument doc = XmlParseBuffer(bytes.data(), bytes.size(), label + ":package.xml", &problem);
    xmlNode* root = XmlRoot(doc.get());
    if (!root)
        return "the package description cannot be read: " +
               (problem.empty() ? std::string("it has no root element") : problem);
    // Shown to the player and printed: controls (terminal escapes, bidirectional overrides) go.
    contents.title = Printable(ChildText(root, "title"));
    contents.description = Printable(ChildText(root, "description"));
    return {};
}

// Reads the level as the game does (the bounded reader, a "flimbs-level" root with its
// globals) and takes its title. Empty when it reads as a level, else the reason.
std::string ReadLevelTitle(PackageLevel& level, const std::string& label)
{
    std::string problem;
    XmlDocument doc = XmlParseBuffer(level.bytes.data(), level.bytes.size(), label + ":" + level.entryName, &problem);
    xmlNode* root = XmlRoot(doc.get());
    if (!root)
        return "not a level: " + (problem.empty() ? std::string("it has no root element") : problem);
    if (XmlName(root) != "flimbs-level")
        return "not a level: its root element is <" + XmlName(root) + ">";
    xmlNode* globals = nullptr;
    for (xmlNode* child = XmlChildren(root); child && !globals; child = XmlNext(child))
        if (XmlName(child) == "globals")
            globals = child;
    // The game's loader refuses a level whose content hash is missing or stale (changed
    // outside the editor); the hash draws from a private generator, not the simulation's.
    if (!XmlGetAttrValue(root, "hash"))
        return "not a level: it has no content hash";
    {
        RandomGenerator hashRandom;
        ScopedSimRandom scope(hashRandom);
        if (!XmlVerifyHash(root))
            return "not a level: its content hash does not match (it was changed outside the editor)";
    }
    if (!globals)
        return "not a level: it has no globals";
    xmlNode* title = nullptr;
    for (xmlNode* child = globals ? XmlChildren(globals) : nullptr; child && !title; child = XmlNext(child))
        if (XmlName(child) == "title")
            title = child;
    level.title = Printable(XmlNodeText(title));
    // A missing title does not refuse the level; it is only marked and logged.
    level.titleRead = !level.title.empty();
    if (!level.titleRead)
        WriteLog("WARNING: package %s: level %s has no readable title\n", label.c_str(), level.entryName.c_str());
    return {};
}

// A symbolic link stored by a Unix zip: its data is the link's target, not a level.
bool IsSymbolicLink(const unz_file_info64& info)
{
    // The high byte of the version field names the system that made the entry, and for Unix the
    // upper 16 bits of the external attributes hold its file mode. Mode 0120777 masked with
    // 0170000 gives 0120000, a link; 0100644 gives 0100000, a regular file.
    constexpr uLong kMadeOnUnix = 3;
    constexpr uLong kTypeMask = 0170000, kLink = 0120000;
    return (info.version >> 8) == kMadeOnUnix && ((info.external_fa >> 16) & kTypeMask) == kLink;
}

// A name as it may go into a log line or a message: control characters (C0, DEL, C1 and
// the bidirectional controls) shown as '?'.
std::string Printable(const std::string& name)
{
    std::string shown;
    for (size_t at = 0; at < name.size();) {
        const size_t length = ControlSequenceLengthAt(name, at);
        if (length) {
            // The whole sequence becomes a single '?', so the three bytes of U+202E show as one
            // character.
            shown += '?';
            at += length;
        } else {
            shown += name[at++];
        }
    }
    return shown;
}

void Refuse(PackageContents& contents, const std::string& label, const std::string& name, const std::string& reason)
{
    const std::string shown = Printable(name);
    WriteLog("WARNING: package %s: entry [%s] refused: %s\n", label.c_str(), shown.c_str(), reason.c_str());
    contents.refused.push_back({shown, reason});
}

// An archive of no entries: only the end record of the central directory (which minizip
// does not find when it starts the file).
bool IsEmptyArchive(std::string_view archive)
{
    constexpr size_t kEndRecordSize = 22;
    if (archive.size() < kEndRecordSize || archive.compare(0, 4, "PK\x05\x06") != 0)
        return false;
    // Fields are little-endian 16-bit: 8 and 10 hold the entry counts, 20 the comment length. A
    // bare record is 22 bytes; with a 5-byte comment the archive must be exactly 27.
    auto field = [&](size_t at) { return unsigned(uint8_t(archive[at])) | unsigned(uint8_t(archive[at + 1])) << 8; };
    return field(8) == 0 && field(10) == 0 && archive.size() == kEndRecordSize + field(20);
}

// The archive without its comment when the comment is longer than minizip looks back
// (it searches the last 65,535 bytes for the end record, which a comment of up to 65,535
// bytes after the 22-byte record can push out of reach); the whole archive otherwise.
std::string_view WithoutLongComment(std::string_view archive)
{
    constexpr size_t kEndRecordSize = 22;
    constexpr size_t kMaxComment = 0xFFFF;
    if (archive.size() < kEndRecordSize)
        return archive;
    // The earliest place the record can start. An archive of 70,000 bytes gives 4,443 (70,000 - 22
    // - 65,535); one of 65,557 bytes or fewer is searched down to 0.
    const size_t lowest = archive.size() > kEndRecordSize + kMaxComment ? archive.size() - kEndRecordSize - kMaxComment : 0;
    // Runs backwards from the last place a whole record fits; the + 1 is undone by the decrement
    // in the test, which also lets the unsigned counter stop after lowest.
    for (size_t at = archive.size() - kEndRecordSize + 1; at-- > lowest;) {
        if (archive.compare(at, 4, "PK\x05\x06") != 0)
            continue;
        const size_t comment = size_t(uint8_t(archive[at + 20])) | size_t(uint8_t(archive[at + 21])) << 8;
        // The signature may also occur inside a comment or data, so a record counts only when its
        // comment ends exactly at the archive's end. In 100 bytes, a record at 70 with an 8-byte
        // comment fits (70 + 22 + 8), and the first 92 bytes are returned.
        if (at + kEndRecordSize + comment == archive.size())
            return archive.substr(0, at + kEndRecordSize);
    }
    return archive;
}

} // namespace

size_t ControlSequenceLengthAt(std::string_view text, size_t at)
{
    // Reads past the end give 0, so a sequence cut short matches nothing; the size test below
    // tells that 0 from a real zero byte, which counts as a control of length 1.
    const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned first = byte(at);
    if (first < 0x20 || first == 0x7F)
        return at < text.size() ? 1 : 0;
    // C1 controls U+0080..U+009F: C2 80..C2 9F.
    if (first == 0xC2 && byte(at + 1) >= 0x80 && byte(at + 1) <= 0x9F)
        return 2;
    // U+061C: D8 9C.
    if (first == 0xD8 && byte(at + 1) == 0x9C)
        return 2;
    if (first == 0xE2) {
        const unsigned second = byte(at + 1), third = byte(at + 2);
        // U+200E, U+200F (E2 80 8E/8F), U+202A..U+202E (E2 80 AA..AE), U+2066..U+2069 (E2 81 A6..A9).
        if (second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE)))
            return 3;
        if (second == 0x81 && third >= 0xA6 && third <= 0xA9)
            return 3;
    }
    return 0;
}

// Returns the first problem found, empty when the name will do. The test for an empty name must
// come before front(). Two dots in a row are refused anywhere, so "a..flevel" fails too.
std::string PackageEntryNameProblem(std::string_view name)
{
    if (name.size() > kPackageMaxEntryNameBytes)
        return StringPrintf("its name is longer than the %zu bytes a level file can be saved with",
                            kPackageMaxEntryNameBytes);
    if (name.empty() || name.front() == '.' || name.find("..") != std::string_view::npos)
        return "not a plain file name";
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return "not a plain file name";
    // C0 controls and DEL were refused above, so a match here is C1 or bidirectional, and the lead
    // byte C2 tells the two apart.
    for (size_t at = 0; at < name.size(); ++at)
        if (ControlSequenceLengthAt(name, at)) {
            // Shown reordered or swallowed by a terminal, the name would not be what is written.
            return static_cast<unsigned char>(name[at]) == 0xC2 ? "its name holds a C1 control character"
                                                                : "its name holds a bidirectional control character";
        }
    return {};
}

bool IsPlainPackageEntryName(std::string_view name)
{
    return PackageEntryNameProblem(name).empty();
}

PackageContents ReadPackageFromMemory(std::string_view archive, const std::string& label)
{
    PackageContents contents;
    if (archive.size() > kPackageMaxFileBytes) {
        contents.error = "the package is too large";
        WriteLog("ERROR: package %s: %s\n", label.c_str(), contents.error.c_str());
        return contents;
    }
    if (IsEmptyArchive(archive)) {
        contents.opened = true; // nothing in it: listed empty, nothing to install
        return contents;
    }
    // The reader closes the archive on each return below; file is only borrowed from it.
    ZipReader zip(WithoutLongComment(archive));
    unzFile file = zip.Handle();
    unz_global_info64 global{};
    if (!file || unzGetGlobalInfo64(file, &global) != UNZ_OK) {
        contents.error = "not a package (no ZIP archive)";
        WriteLog("ERROR: package %s: %s\n", label.c_str(), contents.error.c_str());
        return contents;
    }
    if (global.number_entry > kPackageMaxEntries) {
        contents.error = StringPrintf("too many entries (%llu)", static_cast<unsigned long long>(global.number_entry));
        WriteLog("ERROR: package %s: %s\n", label.c_str(), contents.error.c_str());
        return contents;
    }
    contents.opened = true;
    contents.entryCount = global.number_entry;

    uint64_t total = 0;
    std::set<std::string> seen; // level names, lower case
    int step = global.number_entry ? unzGoToFirstFile(file) : UNZ_END_OF_LIST_OF_FILE;
    // A continue still moves to the next entry through the loop's step, so entries can be refused
    // freely; a break leaves at once. The index stops the walk at the declared count.
    for (uint64_t index = 0; step == UNZ_OK && index < global.number_entry; ++index, step = unzGoToNextFile(file)) {
        std::string name;
        unz_file_info64 info{};
        if (!CurrentEntry(file, name, info)) {
            Refuse(contents, label, StringPrintf("#%llu", static_cast<unsigned long long>(index)), "broken directory entry");
            break;
        }
        contents.entryNames.push_back(name);
        // The description wins over the level test: "package.xml.flevel" counts as a misnamed
        // description and is refused.
        const bool isInfo = name.find("package.xml") != std::string::npos;
        const bool isLevel = !isInfo && name.find(".flevel") != std::string::npos;
        if (const std::string problem = PackageEntryNameProblem(name); !problem.empty()) {
            Refuse(contents, label, name, problem);
            continue;
        }
        if (isInfo && name != "package.xml") {
            Refuse(contents, label, name, "neither the package description (package.xml) nor a level name");
            continue;
        }
        if (!isInfo && !isLevel) {
            // "A.FLEVEL" is refused with a reason, while an unrelated name such as "view.png" is
            // only logged.
            const std::string lower = ToLowerAscii(name);
            if (lower.find(".flevel") != std::string::npos || lower.find("package.xml") != std::string::npos) {
                Refuse(contents, label, name, "a level or description name must be in lower case");
                continue;
            }
            WriteLog("Package %s: entry [%s] passed over (not a level)\n", label.c_str(), Printable(name).c_str());
            continue; // a preview
        }
        if (isLevel && !EndsWithNoCase(name, ".flevel")) {
            Refuse(contents, label, name, "not a level file name");
            continue;
        }
        if (IsSymbolicLink(info)) {
            Refuse(contents, label, name, "a symbolic link");
            continue;
        }
        if (isInfo && contents.hasInfo) {
            Refuse(contents, label, name, "a second package description");
            continue;
        }
        // Compared in lower case, so "Cave.flevel" and "cave.flevel" clash. The name is taken even
        // if the entry is refused further down.
        if (isLevel && !seen.insert(ToLowerAscii(name)).second) {
            Refuse(contents, label, name, "a repeated name");
            continue;
        }
        // No entry can add more than its cap, so total never passes kPackageMaxTotalBytes and the
        // subtraction cannot wrap. If the total limit were 100 and 70 were used, the next entry
        // could have at most 30.
        const uint64_t cap = std::min(isInfo ? kPackageMaxInfoBytes : kPackageMaxLevelBytes,
                                      kPackageMaxTotalBytes - total);
        if (info.uncompressed_size > cap) {
            Refuse(contents, label, name, "too large");
            continue;
        }
        std::string bytes;
        if (const std::string problem = ReadCurrentEntry(file, info, cap, bytes); !problem.empty()) {
            Refuse(contents, label, name, problem);
            continue;
        }
        // Counted before the content is judged, so entries refused later still use up the total.
        total += bytes.size();
        if (isInfo) {
            if (const std::string problem = ReadInfo(bytes, label, contents); !problem.empty())
                Refuse(contents, label, name, problem);
            continue;
        }
        PackageLevel level;
        level.entryName = name;
        level.generated = name.find("f_dm_") != std::string::npos;
        level.bytes = std::move(bytes);
        if (const std::string problem = ReadLevelTitle(level, label); !problem.empty()) {
            Refuse(contents, label, name, problem);
            continue;
        }
        contents.levels.push_back(std::move(level));
    }
    if (step != UNZ_OK && step != UNZ_END_OF_LIST_OF_FILE)
        WriteLog("WARNING: package %s: the archive's directory ends early\n", label.c_str());
    return contents;
}

PackageContents ReadPackage(const std::string& hostPath)
{
    PackageContents contents;
    struct stat info {};
    // Only a regular file goes on, so a folder or a pipe is never opened; stat follows links, so a
    // link to a regular file is accepted.
    if (hostPath.empty() || ::stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        contents.error = "the package file cannot be found";
        WriteLog("ERROR: package [%s]: %s\n", hostPath.c_str(), contents.error.c_str());
        return contents;
    }
    // Checked before the buffer is allocated.
    if (uint64_t(info.st_size) > kPackageMaxFileBytes) {
        contents.error = "the package is too large";
        WriteLog("ERROR: package [%s]: %s\n", hostPath.c_str(), contents.error.c_str());
        return contents;
    }
    std::ifstream in(hostPath, std::ios::binary);
    std::string bytes;
    bytes.resize(size_t(info.st_size));
    // A file that shrank since stat gives a short read and fails here.
    if (!in || !in.read(bytes.data(), std::streamsize(bytes.size()))) {
        contents.error = "the package file cannot be read";
        WriteLog("ERROR: package [%s]: %s\n", hostPath.c_str(), contents.error.c_str());
        return contents;
    }
    return ReadPackageFromMemory(bytes, hostPath);
}
