/*
 * Writes small zip packages and level texts for the installer's tests and reads files back. The
 * public writers all go through WriteAll, which creates the archive, adds the plain entries, then
 * the links, then at most one entry whose declared size the caller chooses, and closes it. The
 * text builders supply the contents; a level is parsed and stamped with its hash before it is
 * packed.
 */
#include "tests/installer/PackageFiles.h"
#include "tests/support/Deflate.h"

#include "app/XmlUtil.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

namespace {

bool AddEntry(zipFile zip, const std::string& name, const std::string& bytes)
{
    zip_fileinfo info{};
    if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
        return false;
    const bool written = bytes.empty() ||
                         zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    // An empty entry skips the write but is still recorded. The close stands first here so that a
    // failed write does not leave the entry open.
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// A symbolic link as a Unix zip stores it: the target as the data, the link type in the
// high half of the external attributes.
bool AddLink(zipFile zip, const std::string& name, const std::string& target)
{
    zip_fileinfo info{};
    // 0120000 is the Unix link type and 0777 the permissions. In the constant below, 3 in the high
    // byte names Unix as the host and 20 means zip version 2.0.
    info.external_fa = 0120777ul << 16;
    constexpr uLong kMadeOnUnix = (3u << 8) | 20u;
    if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                kMadeOnUnix, 0, 0) != ZIP_OK)
        return false;
    const bool written = zipWriteInFileInZip(zip, target.data(), static_cast<unsigned>(target.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

bool WriteAll(const std::string& hostPath, const PackageEntries& entries, const RawPackageEntry* raw,
              const PackageEntries& links = {})
{
    zipFile zip = zipOpen64(hostPath.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& [name, bytes] : entries)
        ok = ok && AddEntry(zip, name, bytes);
    for (const auto& [name, target] : links)
        ok = ok && AddLink(zip, name, target);
    // A raw entry is stored as given, so its size and checksum are supplied at the close. The
    // checksum is that of the inflated bytes, but declaredSize may differ from their length: 1000
    // bytes can be declared as 10.
    if (ok && raw) {
        zip_fileinfo info{};
        const std::string deflated = DeflateBytes(raw->inflated, -15);
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(raw->inflated.data()),
                                static_cast<uInt>(raw->inflated.size()));
        ok = zipOpenNewFileInZip2_64(zip, raw->name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9,
                                     1, 1) == ZIP_OK &&
             zipWriteInFileInZip(zip, deflated.data(), static_cast<unsigned>(deflated.size())) == ZIP_OK &&
             zipCloseFileInZipRaw64(zip, raw->declaredSize, crc) == ZIP_OK;
    }
    // zipClose runs even after a failure, so the archive is not left open; a partial file stays on
    // disk.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace

bool WritePackageFile(const std::string& hostPath, const PackageEntries& entries)
{
    return WriteAll(hostPath, entries, nullptr);
}

bool WritePackageFileWithRawEntry(const std::string& hostPath, const PackageEntries& entries,
                                  const RawPackageEntry& raw)
{
    return WriteAll(hostPath, entries, &raw);
}

bool WritePackageFileWithLinks(const std::string& hostPath, const PackageEntries& entries,
                               const PackageEntries& links)
{
    return WriteAll(hostPath, entries, nullptr, links);
}

// A file that is missing or cannot be opened reads as an empty string.
std::string ReadWholeTestFile(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Text that gives no root element comes back unchanged and unhashed.
std::string HashedLevel(const std::string& text)
{
    XmlDocument doc = XmlParseBuffer(text.data(), text.size(), "test level");
    if (!XmlRoot(doc.get()))
        return text;
    XmlSetHash(XmlRoot(doc.get()));
    return XmlDocumentText(doc.get());
}

std::string LevelWithTitle(const std::string& title)
{
    // The title goes in unescaped, so it must not hold an ampersand or an opening angle bracket.
    return HashedLevel("<?xml version=\"1.0\"?>\n<flimbs-level><globals><title>" + title +
                       "</title></globals><groups/></flimbs-level>\n");
}

std::string PackageInfo(const std::string& title, const std::string& description)
{
    return "<?xml version=\"1.0\"?>\n<package_info><title>" + title + "</title><description>" + description +
           "</description></package_info>\n";
}
