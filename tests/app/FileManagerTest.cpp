/*
 * Checks how one manager answers game file names from several sources: plain files in the program
 * folder, two packed archives and files held in memory. The fixture builds these sources on disk,
 * adds them in order of precedence, indexes their names and sets the global fileManager for calls
 * that are given no manager. A name on disk opens through the manager only once it is indexed, so
 * tests that add files index again. The remaining tests drive a single source directly, for
 * listings, archive reading and damaged archives.
 */
#include "app/Crc32.h"
#include "app/FileManager.h"
#include "app/Log.h"
#include "app/MemoryFileManager.h"
#include "app/ResourceFileManager.h"
#include "app/StandardFileManager.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The string is cut to the count Read returned, so a short read never leaves padding zeros, and a
// handle with size 0 gives an empty string.
std::string ReadAllFrom(IFileManager& manager, int handle)
{
    std::string bytes(manager.GetSize(handle), '\0');
    bytes.resize(manager.Read(handle, bytes.data(), bytes.size()));
    return bytes;
}

std::string ReadFileManagerLog()
{
    std::ifstream in(LogFilePath());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binary mode keeps every byte in place, which the archive test needs because it cuts and patches
// the image by offset.
std::string ReadHostFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A game folder under the test's user folder: plain files, two archives, memory files.
class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = GetUserRoot();
        program_ = fs::path(home_) / "game";
        SetProgramFolder(program_.string());
        WriteFile(program_ / "Data" / "Shared.txt", "plain");
        WriteFile(program_ / "Graphics" / "Menu" / "Title.PNG", "title");
        // Shared.txt is both on disk and in this archive, and second.txt is in both archives, each
        // time with different bytes. The bytes read back therefore tell which source answered.
        Pack("pack0", {{"Data/Shared.txt", "archive0"}, {"Data/second.txt", "second0"}});
        // Packing happens beside the program folder and only the archive is moved in. Were the
        // unpacked copies inside, the plain files could answer in place of the archive.
        fs::rename(fs::path(home_) / "pack0.dat", program_ / "Data" / "resource.dat");
        Pack("pack1", {{"Data/second.txt", "second1"}, {"Data/third.txt", "third1"}});
        fs::rename(fs::path(home_) / "pack1.dat", program_ / "Data" / "resource01.dat");
        // A real file one level above the program folder: a name that climbs out would find it, so
        // only a refusal keeps it closed.
        WriteFile(fs::path(home_) / "outside.txt", "secret");

        manager_ = std::make_unique<FileManager>();
        // The order of these calls is the precedence: plain files, resource.dat, resource01.dat,
        // memory.
        manager_->AddMember(StandardFileManager::ForProgramFolder());
        manager_->AddMember(std::make_unique<ResourceFileManager>((program_ / "Data" / "resource.dat").string()));
        manager_->AddMember(std::make_unique<ResourceFileManager>((program_ / "Data" / "resource01.dat").string()));
        auto memory = std::make_unique<MemoryFileManager>();
        // The pointer is taken before the move empties `memory`. The manager owns the object from
        // then on.
        memory_ = memory.get();
        manager_->AddMember(std::move(memory));
        // Runs after the last member is added, so that the index covers the names of all four.
        manager_->IndexNames(nullptr, 0, nullptr);
        fileManager = manager_.get();
    }
    // The global is cleared while manager_ still exists; the fixture destroys manager_ later and
    // would otherwise leave the global dangling.
    void TearDown() override { fileManager = nullptr; }

    // Writes the files to a folder under the user folder and packs it into "<folder>.dat" beside
    // it. It returns void because ASSERT_TRUE can only be used in such functions, and a failure
    // there ends Pack but not its caller.
    void Pack(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files)
    {
        for (const auto& [name, bytes] : files)
            WriteFile(fs::path(home_) / folder / name, bytes);
        std::string error;
        ASSERT_TRUE(WriteResourceArchive((fs::path(home_) / folder).string(),
                                         (fs::path(home_) / (folder + ".dat")).string(), error))
            << error;
    }

    // Gives "<missing>" for a name that does not open, so that a failure can be told from an empty
    // file.
    std::string OpenAndRead(const std::string& name)
    {
        FileHandle handle = FileHandle::FromString(name);
        if (!handle.IsOpen())
            return "<missing>";
        // The bytes are copied into the returned string while the handle is still in scope.
        const uint8_t* data = handle.ReadAll();
        return std::string(reinterpret_cast<const char*>(data), handle.Size());
    }

    std::string home_;
    fs::path program_;
    std::unique_ptr<FileManager> manager_;
    // Borrowed from manager_, so valid only as long as that lives.
    MemoryFileManager* memory_ = nullptr;
};

} // namespace

// A new handle takes the lowest free number: with 1000 closed and 1001 still open, the third file
// gets 1000 and not 1002.
TEST_F(GameFolderTest, HandlesStartAt1000AndAreReused)
{
    const int first = manager_->Open("Data\\Shared.txt");
    const int second = manager_->Open("Data\\second.txt");
    EXPECT_EQ(first, 1000);
    EXPECT_EQ(second, 1001);
    EXPECT_TRUE(manager_->Close(first));
    EXPECT_EQ(manager_->Open("Data\\third.txt"), 1000);

    // Closed, stale and out-of-range handles fail cleanly.
    EXPECT_FALSE(manager_->Close(first + 5));
    EXPECT_TRUE(manager_->Close(1000));
    EXPECT_FALSE(manager_->Close(1000));
    char byte = 0;
    // Covers zero, the number just below the range, the handle just closed, one never given out, a
    // far one and a negative one. 1001 is left out because it is still open.
    for (int bad : {0, 999, 1000, 1002, 123456, -1}) {
        EXPECT_EQ(manager_->Read(bad, &byte, 1), 0u) << bad;
        EXPECT_EQ(manager_->GetSize(bad), 0u) << bad;
        EXPECT_EQ(manager_->Map(bad, 0, 1), 0) << bad;
        EXPECT_EQ(manager_->GetMapData(bad), nullptr) << bad;
    }
    // The open handle must have come through all the bad calls unharmed.
    EXPECT_TRUE(manager_->Close(second));
}

TEST_F(GameFolderTest, EarlierMembersWinAndUnindexedNamesGoToMemory)
{
    EXPECT_EQ(OpenAndRead("Data\\Shared.txt"), "plain");   // program folder over resource.dat
    EXPECT_EQ(OpenAndRead("Data\\second.txt"), "second0"); // resource.dat over resource01.dat
    EXPECT_EQ(OpenAndRead("Data\\third.txt"), "third1");
    EXPECT_TRUE(manager_->Exists("Data\\third.txt", -1));
    // third.txt is only in an archive. It is found with -1 but not with 2, so the second argument
    // limits where the name is looked for.
    EXPECT_FALSE(manager_->Exists("Data\\third.txt", 2));

    // A name that no index entry knows is routed to the memory member. That is why a file added
    // there later opens without indexing again.
    EXPECT_EQ(manager_->FindMemberForName("Generated\\thumb.png"), memory_);
    EXPECT_EQ(OpenAndRead("Generated\\thumb.png"), "<missing>");
    memory_->AddFile("Generated\\thumb.png", "png!", 4);
    EXPECT_EQ(OpenAndRead("generated\\THUMB.png"), "png!");
    EXPECT_TRUE(memory_->StampTime("Generated\\thumb.png"));

    // A plain file written after indexing is found once its folder is indexed again.
    WriteFile(program_ / "Data" / "late.txt", "late");
    EXPECT_EQ(OpenAndRead("Data\\late.txt"), "<missing>");
    // Indexing by one name adds to the index instead of replacing it: third.txt, indexed in SetUp,
    // must still open afterwards.
    manager_->IndexNames(nullptr, 0, "Data\\late.txt");
    EXPECT_EQ(OpenAndRead("Data\\late.txt"), "late");
    EXPECT_EQ(OpenAndRead("Data\\third.txt"), "third1");
}

// Upper and lower case, and forward and backward slashes, are equal in names, and one leading
// "..\" is dropped. So "..\DATA\THIRD.TXT" finds the entry packed as "Data/third.txt".
TEST_F(GameFolderTest, NamesMatchIgnoringCaseAndTheLeadingParentStep)
{
    EXPECT_EQ(OpenAndRead("graphics\\menu\\title.png"), "title");
    EXPECT_EQ(OpenAndRead("..\\GRAPHICS\\MENU\\TITLE.PNG"), "title");
    EXPECT_EQ(OpenAndRead("Graphics/Menu/Title.png"), "title");
    EXPECT_EQ(OpenAndRead("..\\DATA\\THIRD.TXT"), "third1");
}

TEST_F(GameFolderTest, NamesThatLeaveTheRootAreRefused)
{
    // A plain source with no index in front of it, to show that it refuses such names by itself.
    StandardFileManager plain(std::vector<StandardFileManager::Root>{{"", program_.string()}});
    // Climbing is judged over the whole name, not just its start: "Data\..\..\outside.txt" goes
    // one folder down and two up, which ends beside the program folder. Absolute paths and drive
    // letters are refused too, even "c:outside.txt" with no slash.
    for (const char* name : {"..\\..\\outside.txt", "..\\Data\\..\\..\\outside.txt", "Data\\..\\..\\outside.txt",
                             "/etc/passwd", "\\etc\\passwd", "C:\\Windows\\win.ini", "c:outside.txt"}) {
        EXPECT_EQ(manager_->Open(name), 0) << name;
        EXPECT_FALSE(manager_->Exists(name, -1)) << name;
        EXPECT_EQ(plain.Open(name), 0) << name;
    }
    // On disk, a single step up from the root would reach the real outside.txt, so this must fail
    // as well.
    EXPECT_EQ(plain.Open("..\\outside.txt"), 0);
    EXPECT_NE(ReadFileManagerLog().find("refused file name outside the game folders [..\\..\\outside.txt]"), std::string::npos);
}

TEST_F(GameFolderTest, ListsPlainFilesAndExtractsArchivedOnes)
{
    WriteFile(program_ / "Level" / "f_one.flevel", "1");
    WriteFile(program_ / "Level" / "s_two.flevel", "2");
    WriteFile(program_ / "Level" / "Sub" / "f_three.flevel", "3");
    WriteFile(program_ / "Level" / ".hidden" / "f_four.flevel", "4");
    std::vector<std::string> names;
    // The plain listing gives bare file names from that one folder. The recursive one below puts
    // the folder before each name, goes into Sub and skips the folder whose name starts with a
    // dot.
    manager_->ListFiles("Level\\f_*.flevel", names, 2);
    EXPECT_EQ(names, std::vector<std::string>{"f_one.flevel"});
    names.clear();
    manager_->ListFilesRecursive("Level", "f_*.flevel", names, 2);
    EXPECT_EQ(names, (std::vector<std::string>{"Level\\f_one.flevel", "Level\\Sub\\f_three.flevel"}));

    // Extraction writes the archived bytes to the same name under the program folder, and returns
    // false for a name that no source has.
    ASSERT_TRUE(ExtractFile("Data\\third.txt"));
    EXPECT_EQ(ReadHostFile(program_ / "Data" / "third.txt"), "third1");
    EXPECT_FALSE(ExtractFile("Data\\nothing.txt"));
}

TEST(UserRootFolder, ListsTheFilesOfTheRootFolderItself)
{
    const std::filesystem::path folder = GetUserPath("Level");
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "m_listed.flevel") << "x";
    StandardFileManager user;
    // The root folder's name is the first part of the game names, so the pattern
    // "Level\m_listed*.flevel" must look in the root itself and not in a Level folder below it.
    user.AddRootFolder("Level");
    std::vector<std::string> names;
    user.ListFiles("Level\\m_listed*.flevel", names, 2);
    EXPECT_EQ(names, std::vector<std::string>{"m_listed.flevel"});
    // This test has no fixture to rebuild its folder, so it takes its own file away again.
    std::filesystem::remove(folder / "m_listed.flevel");
}

// Each thread reads a file of its own, with contents "0", "1111" up to "7777". A handle or read
// position shared by mistake between threads would show as wrong text.
TEST_F(GameFolderTest, ConcurrentOpenersSeeTheirOwnBytes)
{
    for (int i = 0; i < 8; ++i)
        memory_->AddFile("Mem\\file" + std::to_string(i), std::to_string(i * 1111).c_str(), std::to_string(i * 1111).size());
    // Threads only count mismatches; the check is made once, after they are joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 300; ++round) {
                const std::string expected = std::to_string(t * 1111);
                const int handle = manager_->Open("Mem\\file" + std::to_string(t));
                if (ReadAllFrom(*manager_, handle) != expected)
                    ++wrong;
                manager_->Close(handle);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The game's start reads its files by a name index built from a walk of the program folder,
// which other programs write in at the same time (the test programs' pictures, movies and
// folders beside the game's own). Folders that come and go during the walk must not end it:
// the files it has not reached yet would go unindexed and could not be opened. Each round
// indexes anew and reads a data file while other threads open, read and close files.
TEST_F(GameFolderTest, NamesStayIndexedWhileOtherProgramsChangeTheFolder)
{
    const std::string items = "<bonus-items><item type=\"Stamp\" id=\"s\" min_qdots=\"5\"/></bonus-items>";
    WriteFile(program_ / "Data" / "bonus_items.xml", items);
    // The extra folders make the walk longer, so that it overlaps with the folders coming and
    // going.
    for (int i = 0; i < 40; ++i)
        WriteFile(program_ / ("kept" + std::to_string(i)) / "file.txt", "kept");
    std::atomic<bool> done{false};
    std::vector<std::thread> others;
    // Folders made and removed at the top of the program folder and below it.
    for (int t = 0; t < 2; ++t)
        others.emplace_back([&, t] {
            for (int round = 0; !done; ++round) {
                // The thread number keeps the two threads out of each other's folders, and the
                // remainder reuses 16 names for each: round 17 of thread 0 makes churn0_1 again.
                const fs::path folder = program_ / ("churn" + std::to_string(t) + "_" + std::to_string(round % 16)) / "inner";
                // The overloads taking an error code do not throw on file system errors. An
                // exception leaving a thread's function would end the whole test program.
                std::error_code ignored;
                fs::create_directories(folder, ignored);
                std::ofstream(folder / "part.png") << "x";
                fs::remove_all(folder.parent_path(), ignored);
            }
        });
    // Readers of other files through the same manager.
    std::atomic<int> wrongOthers{0};
    for (int t = 0; t < 2; ++t)
        others.emplace_back([&] {
            while (!done) {
                const int handle = manager_->Open("Graphics\\Menu\\Title.PNG");
                // A failed open counts too: a name already indexed must stay available while
                // another thread indexes anew.
                if (handle == 0 || ReadAllFrom(*manager_, handle) != "title")
                    ++wrongOthers;
                manager_->Close(handle);
            }
        });
    int unread = 0;
    std::string problem, lastProblem;
    for (int round = 0; round < 300; ++round) {
        manager_->IndexNames(nullptr, 0, nullptr);
        if (!XmlLoadFile("Data\\bonus_items.xml", &problem)) {
            // Failures are counted instead of asserted, because leaving the test here would
            // destroy threads that are still running, which terminates the program.
            ++unread;
            lastProblem = problem;
        }
    }
    // Must be set before the joins, since the other threads loop until they see it.
    done = true;
    for (auto& thread : others)
        thread.join();
    EXPECT_EQ(unread, 0) << "of 300 rounds; the last: " << lastProblem;
    EXPECT_EQ(wrongOthers.load(), 0);
}

TEST(ResourceArchive, PackerOutputReadsBackExactly)
{
    const fs::path root = fs::path(GetUserRoot()) / "packsrc";
    std::string binary;
    // Gives varied bytes, zeros included: i = 1 gives 7919 >> 3 = 989, kept as 221 in eight bits.
    // The length of 70000 is more than 16 bits can count.
    for (int i = 0; i < 70000; ++i)
        binary.push_back(static_cast<char>((i * 7919) >> 3));
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Data\\Odd.bin", std::string("\x01\x02\x03", 3)},
        {"Graphics\\Traps\\trap-spec.xml", "<trap-spec/>"},
        {"Sounds\\big.bin", binary},
        {"empty.txt", ""},
    };
    for (const auto& [name, bytes] : files) {
        std::string host = name;
        // Names use backslashes inside the game, but on this host they must become folders for the
        // packer to walk.
        std::replace(host.begin(), host.end(), '\\', '/');
        WriteFile(root / host, bytes);
    }
    const fs::path archive = fs::path(GetUserRoot()) / "out.dat";
    // Runs the packer program itself, where the other tests call WriteResourceArchive. The quotes
    // let the paths contain spaces.
    const std::string command = std::string(FLIMBS_GAME_DIR) + "/Bin/packer '" + root.string() + "' '" + archive.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    ResourceFileManager reader(archive.string());
    ASSERT_TRUE(reader.IsValid());
    EXPECT_EQ(reader.EntryCount(), files.size());
    NameIndex index;
    reader.IndexNames(&index, 0, nullptr);
    // Four entries are stored but three are indexed. The empty one still opens in the loop below,
    // because the reader is asked directly.
    EXPECT_EQ(index.Size(), files.size() - 1); // the empty entry carries no data
    for (const auto& [name, bytes] : files) {
        const int handle = reader.Open(ToLowerAscii(name));
        ASSERT_NE(handle, 0) << name;
        EXPECT_EQ(ReadAllFrom(reader, handle), bytes) << name;
        EXPECT_EQ(reader.GetCrc(handle), Crc32(bytes.data(), bytes.size())) << name;
        reader.Close(handle);
    }
    EXPECT_TRUE(reader.Exists("GRAPHICS\\TRAPS\\TRAP-SPEC.XML", -1));

    const int handle = reader.Open("data\\odd.bin");
    // The entry holds the bytes 1, 2, 3, and the last argument counts from the start (0), the
    // current position (1) or the end (2). Positions are clamped, not refused: -5 from the start
    // gives 0, and 100 further on gives 3.
    EXPECT_TRUE(reader.Seek(handle, -5, 0));
    EXPECT_EQ(reader.Tell(handle), 0u);
    EXPECT_TRUE(reader.Seek(handle, 100, 1));
    EXPECT_EQ(reader.Tell(handle), 3u);
    char byte = 0;
    EXPECT_EQ(reader.Read(handle, &byte, 1), 0u);
    // One before the end is position 2, so a read of five bytes gets a single one, the 3.
    EXPECT_TRUE(reader.Seek(handle, -1, 2));
    EXPECT_EQ(reader.Read(handle, &byte, 5), 1u);
    EXPECT_EQ(byte, 3);
    // Starting at 1, two bytes are left, 2 and 3. The map from offset 50 below lies wholly past
    // the end and has size 0.
    const int map = reader.Map(handle, 1, 1000); // clamped to the entry
    EXPECT_EQ(reader.GetMapSize(map), 2u);
    EXPECT_EQ(reader.GetMapData(map)[0], 2);
    EXPECT_EQ(reader.GetMapSize(reader.Map(handle, 50, 4)), 0u);
    EXPECT_TRUE(reader.Close(handle));
    EXPECT_EQ(reader.GetMapData(map), nullptr); // closing drops its maps
}

TEST(ResourceArchive, TruncatedAndInconsistentArchivesAreRefused)
{
    const fs::path root = fs::path(GetUserRoot()) / "small";
    WriteFile(root / "a.txt", "alpha");
    WriteFile(root / "Sub" / "b.txt", "bravo!");
    const fs::path archive = fs::path(GetUserRoot()) / "small.dat";
    std::string error;
    ASSERT_TRUE(WriteResourceArchive(root.string(), archive.string(), error)) << error;
    const std::string image = ReadHostFile(archive);

    // Tries every cut from nothing up to one byte short, so that a missing piece of any part of
    // the archive, the last data byte included, must be noticed.
    for (size_t length = 0; length < image.size(); ++length) {
        ResourceFileManager cut(image.data(), length);
        EXPECT_FALSE(cut.IsValid()) << length;
        EXPECT_EQ(cut.Open("a.txt"), 0) << length;
    }
    // The uncut image is accepted, which shows that the refusals above come from the missing
    // bytes.
    ASSERT_TRUE(ResourceFileManager(image.data(), image.size()).IsValid());

    // Each call overwrites bytes in a fresh copy, so every broken image has just one fault.
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::string copy = image;
        for (uint8_t b : bytes)
            copy[at++] = static_cast<char>(b);
        return copy;
    };
    const std::vector<std::string> broken = {
        patched(0, {0xFF, 0xFF, 0xFF, 0x7F}), // entry count far beyond the file
        patched(4 + 18, {0xFF, 0xFF}),        // first name runs past the end
        patched(4, {0xF0, 0xFF, 0xFF, 0xFF}), // first offset beyond the data
        patched(8, {0xFF, 0xFF, 0xFF, 0xFF}), // first size: offset + size overflows 32 bits
    };
    for (size_t i = 0; i < broken.size(); ++i) {
        ResourceFileManager reader(broken[i].data(), broken[i].size());
        EXPECT_FALSE(reader.IsValid()) << i;
        // A refused archive must report no entries at all, not those that were read before the
        // fault.
        EXPECT_EQ(reader.EntryCount(), 0u) << i;
    }
    // Archives given as bytes have no path, so the log names them "(memory)".
    EXPECT_NE(ReadFileManagerLog().find("resource archive [(memory)] refused"), std::string::npos);

    ResourceFileManager missing((fs::path(GetUserRoot()) / "nothing.dat").string());
    EXPECT_FALSE(missing.IsValid());
}

// Files reached through symbolic links are named by where they sit in the game folder, not
// by where the links point: a linked file found by the walk, and one below a linked folder
// indexed by name.
TEST_F(GameFolderTest, FilesBehindLinksKeepTheirGameNames)
{
    // The links' targets lie outside the program folder. If links were resolved first, these files
    // would have no name below the root.
    const fs::path elsewhere = fs::path(home_) / "elsewhere" / "levels";
    WriteFile(elsewhere / "linked.flevel", "linked");
    fs::create_directories(program_ / "Level");
    fs::create_symlink(elsewhere / "linked.flevel", program_ / "Level" / "linked.flevel");
    manager_->IndexNames(nullptr, 0, nullptr);
    EXPECT_EQ(OpenAndRead("Level\\linked.flevel"), "linked");

    // This link is made after the full walk, so its file can only be found through the indexing by
    // name that follows.
    fs::create_directory_symlink(elsewhere, program_ / "Linked");
    WriteFile(elsewhere / "late.flevel", "late");
    manager_->IndexNames(nullptr, 0, "Linked\\late.flevel");
    EXPECT_EQ(OpenAndRead("Linked\\late.flevel"), "late");
}
