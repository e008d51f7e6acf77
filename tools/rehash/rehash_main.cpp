// rehash [--gzip] <file>...: sets the content hash on the root of each XML file (plain or
// gzip) and writes it back in place, keeping its compression; the files after --gzip are
// written gzip-compressed.
#include "app/FileManager.h"
#include "app/MemoryFileManager.h"
#include "app/StandardFileManager.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"

#include <libxml/tree.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Takes the bare file name, with the program folder already set to the file's own. A document that
// does not load or has no root returns false before anything is saved.
bool RehashCompressed(const std::string& name)
{
    XmlDocument doc = XmlLoadFile(name);
    if (!doc || !XmlRoot(doc.get()))
        return false;
    XmlSetHash(XmlRoot(doc.get()));
    // The mode belongs to the document and acts when it is saved, so it must be set first; 9 is
    // the strongest gzip level.
    xmlSetDocCompressMode(doc.get(), 9);
    return XmlSaveFile(doc.get(), name) >= 0;
}

const char* const kUsage = "usage: rehash [--gzip] <file>...\n"
                           "Sets the content hash on the root of each XML file; the files after --gzip are\n"
                           "written gzip-compressed.\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    // The options are read before any file is touched.
    for (int i = 1; i < argc; ++i) {
        // Help wins wherever it stands, even after an unknown option, because this loop ends
        // before the next one starts.
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s", kUsage);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        // A file whose name begins with a dash needs a path in front, such as ./-a.xml.
        if (argv[i][0] == '-' && std::strcmp(argv[i], "--gzip") != 0) {
            std::fprintf(stderr, "rehash: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    int failures = 0;
    bool gzip = false;
    for (int i = 1; i < argc; ++i) {
        // The switch stays on: in "a.xml --gzip b.xml", a.xml goes to XmlRehashFile and b.xml to
        // RehashCompressed.
        if (std::strcmp(argv[i], "--gzip") == 0) {
            gzip = true;
            continue;
        }
        // Made absolute first, since a bare name like a.xml has an empty parent path.
        const std::filesystem::path path = std::filesystem::absolute(argv[i]);
        SetProgramFolder(path.parent_path().string());
        FileManager manager;
        manager.AddMember(StandardFileManager::ForProgramFolder());
        manager.AddMember(std::make_unique<MemoryFileManager>());
        manager.IndexNames(nullptr, 0, path.filename().c_str());
        fileManager = &manager;
        const std::string name = path.filename().string();
        // A failed file is counted and the loop goes on to the rest.
        if (!(gzip ? RehashCompressed(name) : XmlRehashFile(name))) {
            std::fprintf(stderr, "rehash: cannot rehash %s\n", path.c_str());
            ++failures;
        }
        // The manager lives for one pass only, so the global pointer is cleared before it is
        // destroyed.
        fileManager = nullptr;
    }
    return failures == 0 ? 0 : 1;
}
