/*
 * Writes a level package as a zip archive. BuildPackage wraps Build, which walks the snapshot's
 * levels, adding each file and its rendered preview to one ZipWriter, then the generated master
 * level when the first level's name begins with "s", then package.xml. The archive grows in a
 * ".part" file that is renamed over the target at the end; a failure after it was opened removes
 * it. The job is shared with the main thread: the build reads its stop flag, counts levels in its
 * status and leaves that at -1.
 */
#include "editor/PackageBuilder.h"

#include "app/FileManager.h"
#include "app/Log.h"
#include "app/Random.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "editor/EditorSave.h"
#include "game/LevelLoader.h"
#include "media/DXManager.h"

#include <libxml/tree.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

// The width asked of the level loader for a preview, and the quality given to the JPEG encoder.
constexpr int kPreviewWidth = 800;
constexpr int kPreviewQuality = 90;

// The bytes of a game file through the file manager; false when it cannot be read.
bool ReadGameFile(const std::string& name, std::string& bytes)
{
    FileHandle handle = FileHandle::FromString(name);
    if (!handle.IsOpen())
        return false;
    const uint8_t* data = handle.ReadAll();
    const uint64_t size = handle.Size();
    // An empty file counts as read and yields empty bytes; missing data is a failure only when the
    // size says there should be some.
    if (size > 0 && !data)
        return false;
    bytes.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    return true;
}

// A gzip stream of the bytes at level 9; empty on failure.
std::string Gzip(const std::string& text)
{
    // The zeroed stream leaves the allocator pointers null, which makes zlib use its own
    // allocator.
    z_stream stream{};
    // Window bits 15 ask for the largest window, and the added 16 selects a gzip header and
    // trailer instead of the zlib ones.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // Room for the worst case, so that the single deflate call with Z_FINISH can end the stream
    // without a loop.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Any result but Z_STREAM_END means the stream was not finished, so the partial bytes are
    // dropped.
    return result == Z_STREAM_END ? out : std::string();
}

// The indented document text.
std::string IndentedText(xmlDoc* doc)
{
    xmlChar* text = nullptr;
    int size = 0;
    // The last argument turns on indentation. The library allocates the buffer, so the text is
    // copied out of it before xmlFree.
    xmlDocDumpFormatMemoryEnc(doc, &text, &size, "UTF-8", 1);
    std::string out = text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
    xmlFree(text);
    return out;
}

// The 800-wide preview of a level as JPEG bytes; empty when the level makes none.
std::string RenderPreview(const std::string& levelFile)
{
    std::unique_ptr<LevelLoader> loader = LoadFlimbsLevel("Level\\" + levelFile, kLevelLoadPreview, nullptr, kPreviewWidth);
    std::vector<uint8_t> jpeg;
    // The chain stops at the first step that fails: the surface is looked at only after the level
    // has loaded, and encoded only if it exists.
    const bool made = loader && LoadLevel(*loader) && loader->previewSurface &&
                      DXManager::EncodeSurface(DXManager::kFormatJpeg, nullptr, loader->previewSurface.get(),
                                               kPreviewQuality, jpeg);
    // The document is closed whether or not a preview was made, and not before the surface has
    // been encoded.
    if (loader)
        CloseLevelDocument(*loader);
    return made ? std::string(jpeg.begin(), jpeg.end()) : std::string();
}

// Owns one minizip handle; a null handle means that the archive did not open or is already closed.
// Copies are forbidden because two owners would close the same handle.
class ZipWriter {
public:
    // APPEND_STATUS_CREATE starts a new archive instead of adding to one that exists.
    explicit ZipWriter(const std::string& hostPath) : zip_(zipOpen64(hostPath.c_str(), APPEND_STATUS_CREATE)) {}
    ~ZipWriter() { Close(); }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool IsOpen() const { return zip_ != nullptr; }
    // The library's result code (ZIP_OK on success).
    int Add(const std::string& entryName, const std::string& bytes)
    {
        zip_fileinfo info{};
        // The last argument asks for 64-bit size fields, which an entry needs from 0xFFFFFFFF
        // bytes up; smaller entries keep the plain format.
        int result = zipOpenNewFileInZip64(zip_, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                           Z_DEFAULT_COMPRESSION, bytes.size() >= 0xFFFFFFFFull ? 1 : 0);
        if (result != ZIP_OK)
            return result;
        result = zipWriteInFileInZip(zip_, bytes.data(), static_cast<unsigned>(bytes.size()));
        // The entry is closed even after a failed write, and the write's error is then returned
        // before any error from closing.
        const int closed = zipCloseFileInZip(zip_);
        return result != ZIP_OK ? result : closed;
    }
    // Writes the zip's central directory, without which the archive cannot be read, so its result
    // decides whether the file is usable. A second call does nothing and returns true, which lets
    // the destructor follow an explicit call.
    bool Close()
    {
        if (!zip_)
            return true;
        const int result = zipClose(zip_, nullptr);
        // Cleared whatever the result was, because zipClose gives up the handle and it must not be
        // closed again.
        zip_ = nullptr;
        return result == ZIP_OK;
    }

private:
    zipFile zip_;
};

// The level's title as the entry names use it: the file name without its last extension.
std::string TitleOf(const std::string& levelFile)
{
    // Searching from the end keeps earlier dots: "cave.v2.flevel" gives "cave.v2".
    const size_t dot = levelFile.rfind('.');
    return dot == std::string::npos ? levelFile : levelFile.substr(0, dot);
}

// Keeps a level name inside the Level folder, since it is appended to that path and also becomes a
// zip entry name. Separators, colons, "..", and a leading dot are refused. The empty test comes
// first, so name[0] is there to read.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos &&
           name[0] != '.';
}

// The text stays in English here; the creator translates it on the main thread when it shows the
// box.
PackageBuildResult Failed(const char* text)
{
    return PackageBuildResult{false, "Error", text};
}

// Runs the steps in archive order and returns at the first failure. An unreadable level ends the
// build, while a level without a preview does not.
PackageBuildResult Build(const PackageSnapshot& snapshot, PackageJob& job)
{
    if (snapshot.packageName.empty() || !IsValidLevelName(snapshot.packageName) || snapshot.levels.empty())
        return Failed("Failed to create package");
    const std::string target = GetUserPath(PackagePath(snapshot.packageName));
    std::error_code error;
    // The error is not looked at here: without the folder the archive cannot be opened, and that
    // is tested below.
    fs::create_directories(fs::path(target).parent_path(), error);
    const std::string temporary = target + ".part";
    // A file left by a build that was cut short is removed first.
    fs::remove(temporary, error);
    auto zip = std::make_unique<ZipWriter>(temporary);
    if (!zip->IsOpen())
        return Failed("Failed to create package");
    // The way out for failures once the archive is open. The writer goes first, because Windows
    // does not delete a file that is still open for writing.
    const auto abandon = [&](PackageBuildResult result) {
        zip.reset();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return result;
    };

    for (const std::string& level : snapshot.levels) {
        // Looked at before each level, so a level already under way is finished first.
        if (job.stop.load())
            return abandon(Failed("Failed to add level to package."));
        std::string bytes;
        if (!IsPlainName(level) || !ReadGameFile("Level\\" + level, bytes)) {
            WriteLog("Package: level [%s] cannot be read\n", level.c_str());
            return abandon(Failed("Failed to add level to package."));
        }
        if (const int result = zip->Add(level, bytes); result != ZIP_OK) {
            WriteLog("ZipAdd fail: %d\n", result);
            return abandon(Failed("Failed to add level to package."));
        }
        const std::string preview = RenderPreview(level);
        if (preview.empty())
            WriteLog("Package: level [%s] has no preview; packed without one\n", level.c_str());
        else if (zip->Add(TitleOf(level) + "_big.jpg", preview) != ZIP_OK)
            return abandon(Failed("Failed to add preview to package"));
        // One step per level, against the job's total, which the creator sets to the number of
        // levels.
        job.status.fetch_add(1);
    }

    // The first level speaks for the whole package, as the creator refuses to add a level whose
    // first letter differs.
    if (!snapshot.levels.front().empty() && snapshot.levels.front()[0] == 's') {
        // There is a template per level count: seven levels ask for "Level\f_dm_warlock7.flevel",
        // and a count without a readable template fails the build.
        const std::string templateName = StringPrintf("Level\\f_dm_warlock%d.flevel", int(snapshot.levels.size()));
        std::string templateBytes;
        const std::string level =
            ReadGameFile(templateName, templateBytes) ? MakeFlimbMasterLevel(templateBytes, snapshot) : std::string();
        if (level.empty()) {
            WriteLog("Package: the FlimbMaster template [%s] cannot be read\n", templateName.c_str());
            return abandon(Failed("Failed to open FlimbMaster template."));
        }
        const std::string name = "f_dm_" + snapshot.packageName + "-" + MakeRandomLevelCode() + ".flevel";
        if (zip->Add(name, level) != ZIP_OK)
            return abandon(Failed("Failed to add map to package"));
    }

    XmlDocument info = XmlNewDocument("package_info");
    XmlAddChildText(XmlRoot(info.get()), "title", snapshot.title);
    XmlAddChildText(XmlRoot(info.get()), "description", snapshot.description);
    if (zip->Add("package.xml", IndentedText(info.get())) != ZIP_OK)
        return abandon(Failed("Failed to add package info to zip"));
    // Closed by hand rather than by the destructor, for the result and because the file must be
    // released before it is renamed.
    if (!zip->Close())
        return abandon(Failed("Failed to create package"));
    // Replaces an existing target, so the previous package stays in place up to this point.
    fs::rename(temporary, target, error);
    if (error) {
        WriteLog("Package: [%s] cannot replace the old package: %s\n", target.c_str(), error.message().c_str());
        return abandon(Failed("Failed to create package"));
    }
    WriteLog("Package: built [%s] with %d levels\n", PackagePath(snapshot.packageName).c_str(),
             int(snapshot.levels.size()));
    // The player is told where the file went: that is what an upload by hand needs.
    return PackageBuildResult{true, "Success", "Package created!\n\nIt was written to " + target + "."};
}

} // namespace

std::string PackagePath(const std::string& packageName)
{
    return "User\\Packages\\" + packageName + ".fpak";
}

std::string MakeFlimbMasterLevel(const std::string& templateBytes, const PackageSnapshot& snapshot)
{
    // A parse that fails or finds no root gives an empty string, which Build reports as a template
    // failure.
    XmlDocument doc = XmlParseBuffer(templateBytes.data(), templateBytes.size(), "FlimbMaster template");
    xmlNode* root = doc ? XmlRoot(doc.get()) : nullptr;
    if (!root)
        return {};
    // The trap kinds and level messages are child elements: the trap is their parent.
    if (xmlNode* type = XmlFindNodeWithAttr(root, "type", "FlimbMaster"); type && type->parent) {
        xmlNode* master = type->parent;
        XmlAddChildText(master, "enabled", "1");
        XmlAddChildText(master, "text_win_small", snapshot.title);
        XmlAddChildText(master, "text_win_large", snapshot.description);
        XmlAddChildText(master, "text_lose_small", snapshot.author);
    }
    for (size_t i = 0; i < snapshot.levels.size(); ++i) {
        // Slots are found by their message, not by position: index 0 looks for "Level 1". A slot
        // that the template lacks is skipped.
        const std::string message = StringPrintf("Level %d", int(i + 1));
        xmlNode* slot = XmlFindNodeWithAttr(root, "pre_level_message", message.c_str());
        if (!slot || !slot->parent)
            continue;
        XmlAddChildText(slot->parent, "level_filename", snapshot.levels[i]);
        if (!snapshot.enforceOrder)
            XmlAddChildInt(slot->parent, "unlock_leveltrap_id", -1);
    }
    {
        // The content hash draws from a generator: not the simulation's.
        RandomGenerator hashRandom;
        ScopedSimRandom scope(hashRandom);
        // Comes after the edits above, so that the hash is renewed on the finished content, and
        // before the text is written out.
        XmlSetHash(root);
    }
    return Gzip(IndentedText(doc.get()));
}

// The worker's entry point: whatever happens in Build, it returns a result and marks the job as
// ended.
PackageBuildResult BuildPackage(const PackageSnapshot& snapshot, PackageJob& job)
{
    PackageBuildResult result;
    // An exception that left the thread's function would end the whole program, so it becomes a
    // failed result here.
    try {
        result = Build(snapshot, job);
    } catch (const std::exception& e) {
        WriteLog("Package: the build failed: %s\n", e.what());
        result = Failed("Failed to create package");
    }
    // Stored last, since the main thread takes -1 as the end. The caller still has to put the
    // result away after this, and the join in FinishWork waits for that.
    job.status.store(-1);
    return result;
}
