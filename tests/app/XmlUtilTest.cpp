/*
 * Checks how XML is parsed, searched, hashed, written and packed with gzip, down to the bounds on
 * document size and use from several threads. Tests that need named files go through the global
 * fileManager, which the fixture sets up before each of its tests and clears afterwards; the
 * others parse buffers directly. A loaded document is usually judged by its hash, which is the
 * same however the bytes were packed. Hashing also advances the shared simulation random
 * generator, so the number of values it draws is part of what is checked.
 */
#include "app/FileManager.h"
#include "app/GameException.h"
#include "app/GzipFile.h"
#include "app/Log.h"
#include "app/MemoryFileManager.h"
#include "app/Random.h"
#include "app/StandardFileManager.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"

#include "tests/support/Deflate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The stored hash matches the content, so any copy that loads intact passes XmlVerifyHash(). The
// debug element is there as a part that the digest leaves out.
const char* kGolden =
    "<flimbs-level hash=\"43FF92B54B3781434CD7B099D3782D3\"><debug>d</debug><a k=\"v\">t</a></flimbs-level>";

// In zlib's convention 31 is the largest window of 15 plus 16 for a gzip wrapper; plain 15 gives a
// zlib header instead.
std::string Gzip(const std::string& text, int windowBits = 31)
{
    return DeflateBytes(text, windowBits);
}

// Returns the whole log file as it stands, so callers look for text that has to be there rather
// than for text that must be absent.
std::string ReadXmlLog()
{
    std::ifstream in(LogFilePath());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

XmlDocument Parse(const std::string& text)
{
    return XmlParseBuffer(text.data(), text.size(), "test");
}

// A file manager over a program folder below the test's user folder, plus memory files.
class XmlFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_ = fs::path(GetUserRoot()) / "game";
        fs::create_directories(program_);
        // Set before ForProgramFolder() is called below, so that the member is made for this
        // folder and not for the game's own.
        SetProgramFolder(program_.string());
        manager_ = std::make_unique<FileManager>();
        manager_->AddMember(StandardFileManager::ForProgramFolder());
        auto memory = std::make_unique<MemoryFileManager>();
        // The plain pointer is taken before the move, because the manager owns the object
        // afterwards. It is good for as long as manager_ lives.
        memory_ = memory.get();
        manager_->AddMember(std::move(memory));
        fileManager = manager_.get();
    }
    // Runs before the fixture's members are destroyed, so the global does not point at a dead
    // manager.
    void TearDown() override { fileManager = nullptr; }

    void AddMemory(const std::string& name, const std::string& bytes)
    {
        memory_->AddFile(name, bytes.data(), bytes.size());
    }

    fs::path program_;
    std::unique_ptr<FileManager> manager_;
    MemoryFileManager* memory_ = nullptr;
};

} // namespace

// Fixes the digest of a known document, then shows which changes leave it alone and which do not.
TEST(XmlHash, GoldenVectorAndWhatItIgnores)
{
    XmlDocument doc = Parse(kGolden);
    ASSERT_TRUE(doc);
    xmlNode* root = XmlRoot(doc.get());
    EXPECT_EQ(XmlComputeHash(root), "43FF92B54B3781434CD7B099D3782D3"); // 31 digits: one byte below 16
    EXPECT_TRUE(XmlVerifyHash(root));

    // The debug element's own name, text and attributes and every hash attribute are left out;
    // children of debug are not.
    for (const char* same : {"<flimbs-level><debug x=\"1\">other</debug><a k=\"v\" hash=\"zz\">t</a></flimbs-level>",
                             "<flimbs-level>\n  <debug/>\n  <a k=\"v\">t</a>\n</flimbs-level>"}) {
        // The second variant also adds line breaks and indentation between the elements, which do
        // not count either.
        XmlDocument other = Parse(same);
        ASSERT_TRUE(other) << same;
        EXPECT_EQ(XmlComputeHash(XmlRoot(other.get())), "43FF92B54B3781434CD7B099D3782D3") << same;
    }
    // One change each that has to alter the digest: a child below debug, the letter case of a
    // text, an attribute's value.
    for (const char* changed : {"<flimbs-level><debug><b/></debug><a k=\"v\">t</a></flimbs-level>",
                                "<flimbs-level><a k=\"v\">T</a></flimbs-level>",
                                "<flimbs-level><a k=\"w\">t</a></flimbs-level>"}) {
        XmlDocument other = Parse(changed);
        EXPECT_NE(XmlComputeHash(XmlRoot(other.get())), "43FF92B54B3781434CD7B099D3782D3") << changed;
    }

    // Verification is exact: a zero-padded or lower-case form of the same digest fails.
    for (const char* stored : {"43FF92B54B3781434CD7B099D37820D3", "43ff92b54b3781434cd7b099d3782d3", ""}) {
        // Writing the attribute cannot disturb the digest, since hash attributes are left out of
        // it. What varies here is just the stored text.
        XmlSetAttrText(root, "hash", stored);
        EXPECT_FALSE(XmlVerifyHash(root)) << stored;
    }
    XmlSetHash(root);
    EXPECT_TRUE(XmlVerifyHash(root));
    // A document without a hash attribute fails the check; it is not taken as unprotected and
    // passed.
    XmlDocument bare = Parse("<flimbs-level><a/></flimbs-level>");
    EXPECT_FALSE(XmlVerifyHash(XmlRoot(bare.get())));
    // The progress flag has to be down again after a check, also after one that failed.
    EXPECT_FALSE(IsHashCheckInProgress());
}

// Starts the generator from the same seed twice, once for a hash and once for sixteen plain draws,
// and compares the states. A different number of draws would shift each simulation value that
// follows a hash.
TEST(XmlHash, EachComputationDrawsSixteenSimulationValues)
{
    XmlDocument doc = Parse(kGolden);
    SimSrand(1234);
    XmlComputeHash(XmlRoot(doc.get()));
    const uint32_t afterHash = SimRandom().State();
    SimSrand(1234);
    for (int i = 0; i < 16; ++i)
        SimRand();
    EXPECT_EQ(afterHash, SimRandom().State());

    SimSrand(99);
    // Verifying computes the digest once, so it costs the same sixteen draws.
    EXPECT_TRUE(XmlVerifyHash(XmlRoot(doc.get())));
    const uint32_t afterVerify = SimRandom().State();
    SimSrand(99);
    for (int i = 0; i < 16; ++i)
        SimRand();
    EXPECT_EQ(afterVerify, SimRandom().State());
}

TEST_F(XmlFilesTest, PlainGzipAndZlibFilesLoadToTheSameHash)
{
    AddMemory("Level\\plain.flevel", kGolden);
    AddMemory("Level\\packed.flevel", Gzip(kGolden));
    // Two gzip members joined end to end, split in the middle of the document. A reader that
    // stopped after the first would see an unclosed root element.
    AddMemory("Level\\two-members.flevel", Gzip("<flimbs-level hash=\"43FF92B54B3781434CD7B099D3782D3\"><debug>d</debug>") +
                                               Gzip("<a k=\"v\">t</a></flimbs-level>"));
    // Packed with a zlib header instead of a gzip one; the loader has to tell them apart by
    // content, as the extension is the same.
    AddMemory("Level\\deflated.flevel", Gzip(kGolden, 15));
    for (const char* name : {"Level\\plain.flevel", "Level\\packed.flevel", "Level\\two-members.flevel",
                             "Level\\deflated.flevel"}) {
        XmlDocument doc = XmlLoadFile(name);
        ASSERT_TRUE(doc) << name;
        EXPECT_TRUE(XmlVerifyHash(XmlRoot(doc.get()))) << name;
    }

    const std::string gz = Gzip(kGolden);
    AddMemory("Level\\cut.flevel", gz.substr(0, gz.size() / 2));
    // The ten header bytes and the first two of data are kept, so the file is still taken for gzip
    // and fails while being unpacked.
    AddMemory("Level\\corrupt.flevel", gz.substr(0, 12) + std::string(40, '\x55'));
    AddMemory("Level\\broken.xml", "<flimbs-level><a></flimbs-level>");
    AddMemory("Level\\empty.xml", "");
    // Broken and missing files alike give an empty document rather than an exception.
    for (const char* name : {"Level\\cut.flevel", "Level\\corrupt.flevel", "Level\\broken.xml", "Level\\empty.xml",
                             "Level\\missing.xml"})
        EXPECT_FALSE(XmlLoadFile(name)) << name;
}

TEST_F(XmlFilesTest, SavedDocumentsReloadAndRehashKeepsCompression)
{
    XmlDocument doc = XmlNewDocument("flimbs-level");
    xmlNode* root = XmlRoot(doc.get());
    // The ampersand and angle brackets have to be escaped on writing and come back unchanged.
    XmlAddChildText(root, "title", "Fish & <Chips>");
    XmlAddChildFloat(root, "scale", 1.5f);
    // A positive result means that the file was written. A path that climbs out of the user folder
    // gives a negative one.
    ASSERT_GT(XmlSaveFile(doc.get(), "Level\\Saved.flevel"), 0);
    EXPECT_LT(XmlSaveFile(doc.get(), "..\\..\\escape.xml"), 0);

    StandardFileManager user(std::vector<StandardFileManager::Root>{{"", GetUserRoot()}});
    // The letter case differs from the saved name on purpose: the lookup ignores it. A handle of 0
    // would mean that nothing was found.
    const int handle = user.Open("level\\saved.FLEVEL");
    ASSERT_NE(handle, 0);
    user.Close(handle);
    manager_->IndexNames(nullptr, 0, nullptr);
    // The fixture's manager covers the program folder and memory, not the user folder where the
    // save went, so the saved bytes are handed over as a memory file.
    AddMemory("Level\\copy.flevel", [&] {
        std::ifstream in(GetUserPath("Level\\Saved.flevel"));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }());
    XmlDocument back = XmlLoadFile("Level\\copy.flevel");
    ASSERT_TRUE(back);
    EXPECT_EQ(XmlNodeText(XmlGetChild(XmlChildren(XmlRoot(back.get())), "title")), "Fish & <Chips>");
    EXPECT_EQ(XmlNodeText(XmlGetChild(XmlChildren(XmlRoot(back.get())), "scale")), "1.5000");

    // The re-hash program sets the hash in place and keeps gzip files compressed.
    const fs::path level = program_ / "one.flevel";
    // Starts without a hash attribute, so the one found afterwards was added by the program.
    const std::string gz = Gzip("<flimbs-level><debug>d</debug><a k=\"v\">t</a></flimbs-level>");
    std::ofstream(level, std::ios::binary) << gz;
    // Runs the real program through the shell; the single quotes keep a path with spaces in one
    // piece.
    const std::string command = std::string(FLIMBS_GAME_DIR) + "/Bin/rehash '" + level.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(level, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(written.size(), 2u);
    // 0x1F is the first byte of a gzip file, so the program packed its output again.
    EXPECT_EQ(static_cast<uint8_t>(written[0]), 0x1F);
    XmlDocument rehashed = XmlParseBuffer(written.data(), written.size(), "one");
    ASSERT_TRUE(rehashed);
    // The same digest as the golden document, since the two differ just in the hash attribute.
    EXPECT_STREQ(XmlGetAttrValue(XmlRoot(rehashed.get()), "hash"), "43FF92B54B3781434CD7B099D3782D3");

    EXPECT_FALSE(XmlRehashFile("Level\\missing.flevel"));
    EXPECT_NE(ReadXmlLog().find("XmlHash(): File not found"), std::string::npos);
}

// Covers the two families of lookup: direct children with typed values and defaults, and searches
// through the whole tree.
TEST(XmlRead, LookupsAndTypedReads)
{
    XmlDocument doc = Parse(
        "<root><trap kind=\"Fire\" available_group=\"YeS\"><Speed>12abc</Speed><speed>7</speed><flag>1</flag>"
        "<word>true</word><scale>2.5</scale><big>4294967297</big><empty/><!-- note --></trap>"
        "<trap kind=\"ice\"><speed>3</speed></trap><defaults><speed required=\"1\">5</speed><alt>9</alt></defaults>"
        "</root>");
    xmlNode* root = XmlRoot(doc.get());
    xmlNode* trap = XmlGetChild(XmlChildren(root), "trap");
    // The last argument counts from 1 among children of the same name, so 2 is the ice trap.
    xmlNode* second = XmlGetChild(XmlChildren(root), "trap", 2);
    xmlNode* defaults = XmlGetChild(XmlChildren(root), "defaults");

    EXPECT_EQ(XmlNodeText(XmlGetChild(XmlChildren(trap), "Speed")), "12abc"); // exact-name lookup
    // Reads the leading digits and stops at the first letter, so 12abc gives 12.
    EXPECT_EQ(XmlGetTagUInt(trap, "Speed"), 12u);
    EXPECT_EQ(XmlGetTagUInt(trap, "big"), 1u); // wraps modulo 2^32
    // An element that is present but empty counts as found; it does not fall through to the
    // defaults.
    EXPECT_EQ(XmlGetTagText(trap, "empty"), "");
    // The tag is looked for in the node first. When it is missing there, the defaults are
    // searched, here under the other name given last.
    EXPECT_EQ(XmlGetTagText(second, "missing", defaults, "alt"), "9");
    EXPECT_EQ(XmlGetTagText(second, "speed", defaults), "3");
    // Without a node the value comes from the defaults. That entry is marked required, which adds
    // the warning to the log.
    EXPECT_EQ(XmlGetTagText(nullptr, "speed", defaults), "5");
    EXPECT_NE(ReadXmlLog().find("WARNING: Tag [speed] is required but not found. Using defaults\n"), std::string::npos);
    // Caught by hand because the message is checked as well as the type.
    try {
        XmlGetTagText(second, "nowhere", defaults);
        FAIL() << "no exception";
    } catch (const GameException& e) {
        EXPECT_STREQ(e.what(), "The requested tag [nowhere] was not found in level and in defaults\n");
    }

    EXPECT_TRUE(XmlGetTagBool(trap, "flag"));
    EXPECT_FALSE(XmlGetTagBool(trap, "word")); // "true" is not a true word
    EXPECT_TRUE(XmlGetAttrBool(trap, "available_group"));
    // The second trap lacks the attribute, so the value comes from the node given as defaults.
    // When neither has it, the call throws.
    EXPECT_TRUE(XmlGetAttrWithDefault(second, trap, "available_group"));
    EXPECT_THROW(XmlGetAttrWithDefault(second, defaults, "available_group"), GameException);
    // Children match by exact letter case, so this passes over Speed with 12abc and takes the 7.
    EXPECT_EQ(XmlGetChildInt(trap, "speed", -1), 7);
    EXPECT_EQ(XmlGetChildInt(trap, "none", -1), -1);
    EXPECT_FLOAT_EQ(XmlGetChildFloat(trap, "scale", 0), 2.5f);
    EXPECT_FALSE(XmlGetChildBool(trap, "none"));

    // Tree searches ignore letter case and return the first match in document order, unlike the
    // child lookups above.
    EXPECT_EQ(XmlFindNode(root, "SPEED"), XmlGetChild(XmlChildren(trap), "Speed"));
    // This search goes by the node's text: the match is the element that contains 3, which carries
    // no attribute.
    EXPECT_EQ(XmlFindNodeWithAttr(root, "speed", "3"), XmlGetChild(XmlChildren(second), "speed"));
    EXPECT_EQ(XmlFindNodeWithAttrValue(root, "TRAP", "kind", "ICE"), second);
    EXPECT_EQ(XmlFindNodeWithAttrValue(root, "speed", "kind", ""), XmlGetChild(XmlChildren(trap), "Speed"));
    EXPECT_EQ(XmlFindNodeHavingAttr(root, "required"), XmlGetChild(XmlChildren(defaults), "speed"));
    ASSERT_NE(XmlFindComment(root), nullptr);

    int speeds = 0;
    // Each step goes on from the last match and passes that node as the one to skip, or the search
    // would return it for ever. The four found are Speed and speed in the first trap, then one
    // each in the second trap and the defaults.
    for (xmlNode* n = XmlFindNode(root, "speed"); n; n = XmlFindNodeFrom(n, "speed", n))
        ++speeds;
    EXPECT_EQ(speeds, 4);
}

TEST(XmlWrite, SetOrAddAndNumberFormats)
{
    XmlDocument doc = XmlNewDocument("profile");
    xmlNode* root = XmlRoot(doc.get());
    XmlAddChildInt(root, "volume", 10);
    // A second integer under the same name replaces the first, so there is no second volume
    // element.
    XmlAddChildInt(root, "volume", -3);
    XmlSetChildFloat(root, "positive_scroll_scale", 1.25f);
    XmlAddChildFloat(root, "f", 2.0f);
    // A second float under the same name is added beside the first, unlike the integer above. At
    // four decimals -0.00006 rounds to -0.0001.
    XmlAddChildFloat(root, "f", -0.00006f);
    XmlSetAttrInt(root, "id", 42);
    EXPECT_EQ(XmlNodeText(XmlGetChild(XmlChildren(root), "volume")), "-3");
    EXPECT_EQ(XmlGetChild(XmlChildren(root), "volume", 2), nullptr);
    EXPECT_EQ(XmlNodeText(XmlGetChild(XmlChildren(root), "positive_scroll_scale")), "1.2500");
    EXPECT_EQ(XmlNodeText(XmlGetChild(XmlChildren(root), "f", 2)), "-0.0001");
    EXPECT_STREQ(XmlGetAttrValue(root, "id"), "42");
}

TEST_F(XmlFilesTest, GzipStreamReadsPlainAndMultiMemberFiles)
{
    // Comes to 13890 characters, which the 777-byte buffer cannot take evenly. The member boundary
    // at 5000 also falls inside a buffer, between 4662 and 5439.
    std::string big;
    for (int i = 0; i < 3000; ++i)
        big += std::to_string(i) + ",";
    AddMemory("Cache\\plain.bin", big);
    AddMemory("Cache\\packed.bin", Gzip(big.substr(0, 5000)) + Gzip(big.substr(5000)));
    for (const char* name : {"Cache\\plain.bin", "Cache\\packed.bin"}) {
        GzipFile file;
        ASSERT_TRUE(file.Open("rb", name)) << name;
        std::string read;
        char buffer[777];
        size_t got = 0;
        while ((got = file.Read(buffer, sizeof buffer)) > 0)
            read.append(buffer, got);
        EXPECT_EQ(read, big) << name;
        // Opening for reading sets the flag from the file's content, since both names end alike.
        EXPECT_EQ(file.compressed, std::string(name) == "Cache\\packed.bin");
    }
    GzipFile missing;
    EXPECT_FALSE(missing.Open("r", "Cache\\none.bin"));

    GzipFile writer;
    // A new file has no content to judge by, so compression has to be chosen before Open().
    writer.compressed = true;
    ASSERT_TRUE(writer.Open("wb", "Cache\\Log\\out.gz"));
    EXPECT_EQ(writer.Write(big.data(), big.size()), big.size());
    // A file open for writing reads nothing, and the null buffer is not touched.
    EXPECT_EQ(writer.Read(nullptr, 1), 0u);
    // Closed before the copy, because the end of the gzip data is not complete on disk until then.
    writer.Close();
    // The last argument false asks for plain output, so the copy can be compared with the text
    // directly.
    ASSERT_TRUE(GzipFileCopy("Cache\\Log\\out.gz", "Cache\\Log\\out.txt", false));
    std::ifstream in(GetUserPath("Cache\\Log\\out.txt"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), big);
}

// A file the player names by its host path (a playback on the command line) opens without the
// file manager refusing it in the log first.
TEST_F(XmlFilesTest, AHostPathOpensWithoutARefusal)
{
    const std::string host = GetUserPath("Cache\\Log\\named.bin");
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host, std::ios::binary) << Gzip("named");
    std::string logged;
    // The callback writes into a local string, so it is taken out again right after Open(), before
    // an assertion can leave the test early.
    SetLogEcho([&](const std::string& line, uint32_t) { logged += line; });
    GzipFile file;
    const bool opened = file.Open("rb", host);
    SetLogEcho(nullptr);
    ASSERT_TRUE(opened);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(logged.find("refused"), std::string::npos) << logged;
}

namespace {

// Reserves the full length first, as the texts built here run to millions of characters.
std::string Repeated(const std::string& piece, size_t count)
{
    std::string text;
    text.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(XmlBounds, DocumentsPastABoundAreRefusedWithTheReasonAndAFileNearThemReads)
{
    // The root comes on top of kXmlMaxNodes children, which puts the document one over the bound.
    const std::string overNodes = "<r>" + Repeated("<a/>", kXmlMaxNodes) + "</r>";
    // These 200001 elements alone would stay far below the bound. Each counts as five with its two
    // attributes and their values, 1000005 in all.
    const std::string overAttributes = "<r>" + Repeated("<a b=\"\" c=\"\"/>", kXmlMaxNodes / 5 + 1) + "</r>";
    // 65 levels against the 64 allowed; the next text has exactly 64 and must read.
    const std::string overDepth = Repeated("<a>", kXmlMaxDepth + 1) + Repeated("</a>", kXmlMaxDepth + 1);
    const std::string deepest = Repeated("<a>", kXmlMaxDepth) + Repeated("</a>", kXmlMaxDepth);
    // Each piece is an element and a text node, so 499998 of them and the root make 999997 nodes.
    const std::string wide = "<r>" + Repeated("<a>t</a>", kXmlMaxNodes / 2 - 2) + "</r>";
    // The number is spelled out in the message, so it has to be changed together with
    // kXmlMaxNodes.
    const std::string nodes = "it holds more than 1000000 nodes";
    const struct {
        const char* label;
        std::string bytes;
        std::string problem; // empty: it reads
    } cases[] = {
        {"nodes", overNodes, nodes},
        {"nodes, gzip", DeflateBytes(overNodes, 31), nodes},
        {"attributes", overAttributes, nodes},
        {"depth", overDepth, "it nests deeper than 64 levels"},
        {"deepest allowed", deepest, ""},
        {"widest allowed", wide, ""},
        {"broken", "<r><a></r>", "it is not well-formed XML"},
        {"broken gzip", std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + "garbage", "its compressed data is broken"},
        {"empty", "", "it is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts with a text no case expects, so a successful parse has to clear it and a failed
        // one has to replace it.
        std::string problem = "unset";
        const XmlDocument doc = XmlParseBuffer(c.bytes.data(), c.bytes.size(), c.label, &problem);
        EXPECT_EQ(doc != nullptr, c.problem.empty());
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(XmlRead, AFloatOutsideItsRangeTakesTheFallbackWithALine)
{
    // Beside the range of 0.01 to 100, low is one below the smallest 32-bit integer, and nan
    // compares false with both ends, so a careless range test would let it through.
    const std::string text = "<r><big>100000000</big><low>-2147483649</low><nan>nan</nan><fine>2.5</fine></r>";
    const XmlDocument doc = XmlParseBuffer(text.data(), text.size(), "floats");
    xmlNode* root = XmlRoot(doc.get());
    const std::pair<const char*, float> cases[] = {{"big", 1.0f}, {"low", 1.0f}, {"nan", 1.0f}, {"fine", 2.5f}};
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(XmlGetTagFloatInRange(root, name, nullptr, 1.0f, 0.01f, 100.0f), expected) << name;
}

TEST(XmlLibrary, DocumentsParseOnManyThreadsAfterAGamesEndCleanedTheLibraryUp)
{
    // A game's end cleans the library up; the next game in the same process (tests run
    // several) parses and makes documents on several threads at once.
    XmlCleanupLibrary();
    const std::string text = "<items><item id=\"a\" type=\"crate\"/><item id=\"b\" type=\"bomb\"/></items>";
    // The threads just count failures; the assertion is left to the main thread.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Eight threads with 200 rounds each make 1600 parsed and 1600 new documents, so that
            // their use of the library overlaps.
            for (int i = 0; i < 200; ++i) {
                std::string problem;
                XmlDocument doc = XmlParseBuffer(text.data(), text.size(), "items.xml", &problem);
                XmlDocument made = XmlNewDocument("made");
                if (!doc || !XmlRoot(doc.get()) || !made || !XmlRoot(made.get()))
                    ++failures;
            }
        });
    // Joined before the counter is read and before the text and counter they refer to go out of
    // scope.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}
