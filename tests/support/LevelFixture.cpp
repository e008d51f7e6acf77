/*
 * Builds level documents for tests and sets up what loading them needs: a file manager, the level
 * defaults and the landscape. LevelFixture's SetUp makes the world first and then installs the
 * files and services; TearDown goes the other way, so the services are released while the world
 * and manager still exist. Levels a test adds are hashed unless it says otherwise, optionally
 * gzipped, stored in memory and then indexed by name.
 */
#include "tests/support/LevelFixture.h"

#include "app/Random.h"
#include "app/ResourceFileManager.h"
#include "app/StandardFileManager.h"
#include "app/XmlUtil.h"
#include "game/FlimbMasterLevelList.h"
#include "game/GameServices.h"
#include "modes/ModeServices.h"
#include "world/WorldServices.h"

#include <zlib.h>

#include <fstream>
#include <sstream>

std::string LevelParts::Text() const
{
    // The sections go in as they are, without escaping, so a test can pass elements or broken
    // markup.
    return "<flimbs-level><debug>test</debug><globals>" + globals + "</globals><groups>" + groups +
           "</groups><traps>" + traps + "</traps><preflimbs>" + flimbs + "</preflimbs><primitives>" + primitives +
           "</primitives></flimbs-level>";
}

std::vector<uint8_t> GzipBytes(const std::string& text)
{
    z_stream stream{};
    // 31 is the largest window, 15 bits, plus 16, which asks zlib for a gzip wrapper instead of
    // its own.
    deflateInit2(&stream, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case, so the single Z_FINISH call below can finish the whole
    // stream.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(text.size())) + 64);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::unique_ptr<FileManager> InstallLevelFiles(MemoryFileManager** memory)
{
    auto manager = std::make_unique<FileManager>();
    auto user = std::make_unique<StandardFileManager>();
    user->AddRootFolder("Level");
    user->AddRootFolder("Cache");
    manager->AddMember(std::move(user));
    manager->AddMember(std::make_unique<ResourceFileManager>(std::string(FLIMBS_GAME_DIR) + "/Data/resource.dat"));
    auto held = std::make_unique<MemoryFileManager>();
    // A borrowed pointer: the manager owns the files, so it is good only as long as the manager
    // lives.
    if (memory)
        *memory = held.get();
    manager->AddMember(std::move(held));
    manager->IndexNames(nullptr, 0, nullptr);
    fileManager = manager.get();
    InstallLevelServices();
    return manager;
}

void InstallLevelServices()
{
    std::ifstream defaults(std::string(FLIMBS_SOURCE_DIR) + "/data/game/Level/level_defaults.xml");
    std::stringstream text;
    text << defaults.rdbuf();
    SetLevelDefaultsDocument(text.str());
    InitLandscape();
}

void ReleaseLevelServices()
{
    ClearCurrentGameMode();
    ReleaseLandscape();
    SetLevelDefaultsDocument("");
}

std::vector<uint8_t> ReadShippedLevel(const std::string& name)
{
    // A level that cannot be opened gives an empty vector, not a failure.
    std::ifstream in(std::string(FLIMBS_GAME_DIR) + "/Level/" + name + ".flevel", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void AddShippedLevel(MemoryFileManager& memory, const std::string& name)
{
    const std::vector<uint8_t> bytes = ReadShippedLevel(name);
    memory.AddFile("Level\\" + name + ".flevel", bytes.data(), bytes.size());
}

void ReleaseLevelFiles()
{
    ReleaseLevelServices();
    fileManager = nullptr;
}

void LevelFixture::SetUp()
{
    world = std::make_unique<TestWorld>();
    manager = InstallLevelFiles(&memory);
    // The run's FlimbMaster list was read from the files of whatever ran before.
    FlimbMasterLevelList::Global().Clear();
}

void LevelFixture::TearDown()
{
    // Clears the global fileManager before manager.reset() frees what it points to.
    ReleaseLevelFiles();
    FlimbMasterLevelList::Global().Clear();
    world.reset();
    manager.reset();
}

std::string LevelFixture::Hashed(const std::string& text)
{
    XmlDocument doc = XmlParseBuffer(text.data(), text.size(), "level");
    // Text that does not parse is handed back unhashed, so malformed levels can be added too.
    if (!doc)
        return text;
    RandomGenerator own;
    ScopedSimRandom use(own);
    XmlSetHash(XmlRoot(doc.get()));
    return XmlDocumentText(doc.get());
}

void LevelFixture::AddLevel(const std::string& path, const std::string& text, bool hash, bool gzip)
{
    const std::string body = hash ? Hashed(text) : text;
    AddFile(path, gzip ? GzipBytes(body) : std::vector<uint8_t>(body.begin(), body.end()));
}

void LevelFixture::AddFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    memory->AddFile(path, bytes.data(), bytes.size());
    manager->IndexNames(nullptr, 0, nullptr);
}
