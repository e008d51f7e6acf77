// A 25 KB gzip node bomb (millions of empty elements) read as a level, a package entry, an
// avatar, an assembly and a trap state from a peer: each is refused, and the reading process
// stays under 300 MB at its peak. Each reader runs in a process of its own (this program's
// peer test, skipped when run alone) so that its peak is its own.
#include "../support/ChildProcess.h"
#include "../support/Deflate.h"
#include "../support/LevelFixture.h"
#include "../support/LogCapture.h"
#include "../support/MatchRun.h"
#include "../support/SanitizedBuild.h"

#include "app/Crc32.h"
#include "app/LevelPackage.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "editor/Assemblies.h"
#include "frontend/avatar/AvatarFile.h"
#include "frontend/avatar/AvatarLayers.h"
#include "game/LevelFile.h"
#include "game/LevelLoader.h"
#include "levelmodel/EditorServices.h"
#include "levelmodel/MapEditor.h"
#include "session/SessionGame.h"
#include "traps/Trap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr uint64_t kPeakLimitKb = 300 * 1024;
// The sanitizer's red zones and quarantine make a peak of its own: there only the refusal
// counts.
constexpr bool kPeakMeasured = !kSanitizedBuild;
const char* const kKinds[] = {"level", "package", "avatar", "assembly", "trapstate"};

// A document of `nodes` empty elements under the root, gzip-compressed.
std::string GzipNodeBomb(const std::string& root, size_t nodes)
{
    std::string text = "<" + root + ">";
    text.reserve(text.size() * 2 + nodes * 4 + 8);
    for (size_t i = 0; i < nodes; ++i)
        text += "<a/>";
    text += "</" + root + ">";
    return DeflateBytes(text, 31);
}

// A ZIP archive of one stored (uncompressed) entry.
std::string StoredZip(const std::string& name, const std::string& data)
{
    std::string zip;
    const auto put = [&zip](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            zip += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const uint32_t crc = Crc32(data.data(), data.size());
    const auto header = [&](bool central) {
        put(central ? 0x02014B50 : 0x04034B50, 4);
        if (central)
            put(20, 2); // made by
        put(20, 2);     // needed
        put(0, 2);      // flags
        put(0, 2);      // stored
        put(0, 4);      // time and date
        put(crc, 4);
        put(data.size(), 4);
        put(data.size(), 4);
        put(name.size(), 2);
        put(0, 2); // extra
        if (central) {
            put(0, 2); // comment
            put(0, 2); // disk
            put(0, 2); // internal attributes
            put(0, 4); // external attributes
            put(0, 4); // local header offset
        }
        zip += name;
    };
    header(false);
    zip += data;
    const size_t directory = zip.size();
    header(true);
    const size_t directorySize = zip.size() - directory;
    put(0x06054B50, 4);
    put(0, 4);
    put(1, 2);
    put(1, 2);
    put(directorySize, 4);
    put(directory, 4);
    put(0, 2);
    return zip;
}

// The peak resident size of this process (kB), from /proc.
uint64_t PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6));
    return 0;
}

TEST(HostileDocuments, NodeBombsAreRefusedWithinThreeHundredMegabytes)
{
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        const std::string out = GetUserRoot() + "/hostile-" + kind + ".txt";
        ChildProcess reader("HostileDocumentPeer.Read", {{"FLIMBS_HOSTILE_KIND", kind}, {"FLIMBS_HOSTILE_OUT", out}});
        ASSERT_TRUE(reader.Wait(120000));
        EXPECT_EQ(reader.ExitCode(), 0);
        std::istringstream text(ReadTextFile(out));
        std::string verdict;
        uint64_t bombBytes = 0, peakKb = 0;
        text >> verdict >> bombBytes >> peakKb;
        std::printf("%s: a %llu-byte bomb refused at a peak of %llu kB\n", kind, (unsigned long long)bombBytes,
                    (unsigned long long)peakKb);
        EXPECT_EQ(verdict, "REFUSED");
        EXPECT_LE(bombBytes, 26u * 1024);
        EXPECT_GT(peakKb, 0u);
        if (kPeakMeasured) {
            EXPECT_LT(peakKb, kPeakLimitKb);
        }
    }
}

// ---- The reading process ------------------------------------------------------------------

class HostileDocumentPeer : public LevelFixture {};

TEST_F(HostileDocumentPeer, Read)
{
    const char* kindText = std::getenv("FLIMBS_HOSTILE_KIND");
    const char* out = std::getenv("FLIMBS_HOSTILE_OUT");
    if (!kindText || !out)
        GTEST_SKIP() << "run by the HostileDocuments test";
    const std::string kind = kindText;
    constexpr size_t kNodes = 6'000'000;
    const std::string root = kind == "avatar"     ? "flimbs-avatar"
                             : kind == "assembly" ? "flimbs-assembly"
                             : kind == "trapstate" ? "trap-state"
                                                   : "flimbs-level";
    const std::string bomb = GzipNodeBomb(root, kNodes);
    const std::vector<uint8_t> bytes(bomb.begin(), bomb.end());
    LogCapture log;
    bool read = true;
    if (kind == "level") {
        memory->AddFile("Level\\m_dm_bomb.flevel", bytes.data(), bytes.size());
        LevelChooserEntry entry;
        std::string why;
        read = ReadLevelSummary("Level\\m_dm_bomb.flevel", entry, &why);
        const std::unique_ptr<LevelLoader> loader = LoadFlimbsLevel("Level\\m_dm_bomb.flevel", kLevelLoadGame);
        read = read || (loader && loader->loaded);
    } else if (kind == "package") {
        const PackageContents contents = ReadPackageFromMemory(StoredZip("m_dm_bomb.flevel", bomb), "bomb.fpak");
        read = !contents.levels.empty() || contents.refused.empty();
    } else if (kind == "avatar") {
        memory->AddFile("Data\\bomb.avatar", bytes.data(), bytes.size());
        AvatarLayers layers;
        read = LoadAvatarFile("Data\\bomb.avatar", layers);
    } else if (kind == "assembly") {
        memory->AddFile(AssemblyPath("bomb"), bytes.data(), bytes.size());
        MapEditor editor;
        SetCurrentEditor(&editor);
        read = InsertAssembly(AssemblyPath("bomb"));
        SetCurrentEditor(nullptr);
    } else {
        std::unique_ptr<Trap> trap = Trap::Create(22);
        ASSERT_NE(trap, nullptr);
        read = SessionGame().LoadTrapState(*trap, bomb);
    }
    const bool boundLogged = log.Contains("refused: it holds more than 1000000 nodes");
    std::ofstream(out) << (!read && boundLogged ? "REFUSED " : "READ ") << bomb.size() << " " << PeakResidentKb()
                       << "\n";
}

} // namespace
