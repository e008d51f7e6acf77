// The game's command-line table.
#include "app/UserFolders.h"
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// One row of the option table: the words given, program name first, and what parsing must yield.
// Rows are filled by position, so the order of the fields must match the order of the values in
// each row.
struct Case {
    std::vector<std::string> arguments;
    std::string launch;
    std::string edit;
    // -1 means no usable port was read, while 0 is a port that was given as 0.
    int32_t port;
    bool multiple;
    bool help;
};

} // namespace

TEST(CommandLine, ReadsTheOptionTable)
{
    // The rows fix the edges. A port needs a colon before it, so "4000" alone leaves -1. The
    // number must be all digits and fit int32_t: 2147483647 is kept, 2147483648 is not, and 70000
    // passes with no check against the port range. An option that takes a value takes the next
    // word whatever it looks like, so "-l -h" launches "-h" and shows no help. A last "-l" or
    // "+connect" without a value changes nothing.
    const Case cases[] = {
        {{"FlimbsGame"}, "", "", -1, false, false},
        {{"FlimbsGame", "-l", "Level\\a.flevel"}, "Level\\a.flevel", "", -1, false, false},
        {{"FlimbsGame", "-e", "b.flevel", "-m"}, "", "b.flevel", -1, true, false},
        {{"FlimbsGame", "+connect", "host:4000"}, "", "", 4000, false, false},
        {{"FlimbsGame", "+connect", "4000"}, "", "", -1, false, false},
        {{"FlimbsGame", "+connect", "host:0"}, "", "", 0, false, false},
        {{"FlimbsGame", "+connect", "host:70000"}, "", "", 70000, false, false},
        {{"FlimbsGame", "+connect", "host:2147483647"}, "", "", 2147483647, false, false},
        {{"FlimbsGame", "+connect", "host:2147483648"}, "", "", -1, false, false},
        {{"FlimbsGame", "+connect", "host:12x"}, "", "", -1, false, false},
        {{"FlimbsGame", "+connect", "host:-5"}, "", "", -1, false, false},
        {{"FlimbsGame", "+connect", "host:x"}, "", "", -1, false, false},
        {{"FlimbsGame", "-h", "-l"}, "", "", -1, false, true},
        {{"FlimbsGame", "-L", "x", "-H", "--help"}, "", "", -1, false, true},
        {{"FlimbsGame", "-l", "-h"}, "-h", "", -1, false, false},
        {{"FlimbsGame", "-l", "a", "-e", "b", "+connect"}, "a", "b", -1, false, false},
    };
    for (const Case& c : cases) {
        // Fresh for each row, since the expected values include the defaults of fields that the
        // arguments leave alone.
        CommandLineOptions options;
        ParseCommandLine(c.arguments, options);
        const std::string label = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(options.launchFile, c.launch) << label;
        EXPECT_EQ(options.editFile, c.edit) << label;
        EXPECT_EQ(options.connectPort, c.port) << label;
        EXPECT_EQ(options.allowMultiple, c.multiple) << label;
        EXPECT_EQ(options.showHelp, c.help) << label;
    }
}

// An option the game does not know is kept to be refused, never taken for another.
TEST(CommandLine, KeepsTheFirstUnknownOption)
{
    // The first word is the program's name and is never judged, even with a leading dash. A
    // leading "+" marks an option as "-" does, so "+join" is reported. Letter case counts: "-L" is
    // unknown although "-l" is not. In "-l -x" the "-x" is a value, so nothing is unknown.
    const struct {
        std::vector<std::string> arguments;
        std::string unknown;
    } cases[] = {
        {{"FlimbsGame"}, ""},
        {{"-dash-named-program"}, ""},
        {{"FlimbsGame", "-l", "-x"}, ""},
        {{"FlimbsGame", "some-file.flevel"}, ""},
        {{"FlimbsGame", "-l"}, ""},
        {{"FlimbsGame", "-e", "a", "+connect"}, ""},
        {{"FlimbsGame", "--helpme"}, "--helpme"},
        {{"FlimbsGame", "-L", "x", "-H"}, "-L"},
        {{"FlimbsGame", "-m", "+join", "h:1"}, "+join"},
        {{"FlimbsGame", "-x", "--help"}, "-x"},
    };
    for (const auto& c : cases) {
        CommandLineOptions options;
        ParseCommandLine(c.arguments, options);
        EXPECT_EQ(options.unknownOption, c.unknown) << ::testing::PrintToString(c.arguments);
    }
}

// A word that is neither an option nor an option's value (a level's path given bare) is kept,
// so that the game says why it did not open it instead of dropping it unseen.
TEST(CommandLine, KeepsALooseWordToSayWhyItWasNotOpened)
{
    // "-m" takes no value, so the word after it is loose, and of two loose words the first is
    // kept: "-m a.flevel b.flevel" yields "a.flevel". Values of "-l", "-e" and "+connect" are not
    // loose, nor is an unknown option.
    const struct {
        std::vector<std::string> arguments;
        std::string loose;
    } cases[] = {
        {{"FlimbsGame"}, ""},
        {{"FlimbsGame", "/tmp/sent/m_dm_gift.flevel"}, "/tmp/sent/m_dm_gift.flevel"},
        {{"FlimbsGame", "-m", "a.flevel", "b.flevel"}, "a.flevel"},
        {{"FlimbsGame", "-l", "a.flevel", "-e", "b.flevel", "+connect", "h:1"}, ""},
        {{"FlimbsGame", "-x", "--help"}, ""},
    };
    for (const auto& c : cases) {
        CommandLineOptions options;
        ParseCommandLine(c.arguments, options);
        const std::string label = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(options.looseArgument, c.loose) << label;
        const std::string notice = LooseArgumentNotice(options);
        EXPECT_EQ(notice.empty(), c.loose.empty()) << label;
        if (!c.loose.empty()) {
            // rfind with position 0 can match only at the start, so this checks that the notice
            // begins with the word itself.
            EXPECT_EQ(notice.rfind(c.loose + " was not opened: ", 0), 0u) << notice;
            EXPECT_NE(notice.find("-e <filename>"), std::string::npos) << notice;
        }
    }
}

TEST(CommandLine, ALevelGivenByItsHostPathOpensByItsGamePath)
{
    // As the desktop's file types pass it: a host path, inside or outside the level folders.
    const std::string user = GetUserPath("Level");
    const std::string game = GetProgramFolder() + "/Level";
    // Only the folders are made, not the player's level files named below: the name is worked out
    // from the path alone.
    std::filesystem::create_directories(user + "/UGC");
    // Bare names and game paths come back unchanged. A host path under either level folder becomes
    // "Level\\" plus the rest, with backslashes. ".." is resolved before the folder is compared,
    // so "UGC/../m_dm_mine.flevel" stays inside while "Level/../m_dm_outside.flevel" falls outside
    // and gives an empty name, as does the folder itself.
    const struct {
        std::string argument;
        std::string name;
    } cases[] = {
        {"m_dm_hills", "m_dm_hills"},
        {"Level\\UGC\\f_dm_x.flevel", "Level\\UGC\\f_dm_x.flevel"},
        {user + "/m_dm_mine.flevel", "Level\\m_dm_mine.flevel"},
        {user + "/UGC/f_dm_pack-AB12C.flevel", "Level\\UGC\\f_dm_pack-AB12C.flevel"},
        {user + "/UGC/../m_dm_mine.flevel", "Level\\m_dm_mine.flevel"},
        {game + "/m_dm_three_hills.flevel", "Level\\m_dm_three_hills.flevel"},
        {user + "/../m_dm_outside.flevel", ""},
        {"/tmp/elsewhere/m_dm_mine.flevel", ""},
        {user, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineLevelName(c.argument), c.name) << c.argument;
}

// A level sent from elsewhere is copied into the player's level folder under its own name; a
// different level of that name there is never overwritten, and what is no level file stays out.
TEST(CommandLine, ALevelFromOutsideIsCopiedIntoThePlayersLevelFolder)
{
    namespace fs = std::filesystem;
    const fs::path sent = fs::temp_directory_path() / "flimbs-sent-levels";
    fs::create_directories(sent);
    // The stream is a temporary, so the file is flushed and closed when the statement ends and the
    // next step reads it whole. Binary mode keeps the bytes exactly as given, which the
    // comparisons below rely on.
    const auto write = [](const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; };
    write(sent / "m_dm_sent.flevel", "<level one/>");
    write(sent / "m_dm_clash.flevel", "<level two/>");
    write(sent / "notes.txt", "text");
    const fs::path user = GetUserPath("Level");
    fs::create_directories(user);
    // Same name as a sent level but other content, in place before any copying, so that the clash
    // row meets it.
    write(user / "m_dm_clash.flevel", "<another level/>");
    // Row order matters: the first row makes the copy that the second finds. Identical bytes count
    // as success and give the same name again, whereas different bytes under one name are refused.
    const struct {
        fs::path file;
        std::string name; // empty: refused
    } cases[] = {
        {sent / "m_dm_sent.flevel", "Level\\m_dm_sent.flevel"},
        {sent / "m_dm_sent.flevel", "Level\\m_dm_sent.flevel"}, // the same bytes are there already
        {sent / "m_dm_clash.flevel", ""},
        {sent / "notes.txt", ""},
        {sent / "m_dm_missing.flevel", ""},
    };
    for (const auto& c : cases) {
        std::string failure;
        EXPECT_EQ(CopyLevelIntoPlayerFolder(c.file.string(), &failure), c.name) << c.file;
        // A reason must be given exactly when the copy is refused: both sides are true for a row
        // with a name and false for one without.
        EXPECT_EQ(failure.empty(), !c.name.empty()) << c.file << ": " << failure;
    }
    std::ifstream copied(user / "m_dm_sent.flevel", std::ios::binary);
    // istreambuf_iterator reads raw characters without skipping white space, and the empty braces
    // stand for the end of the stream.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "<level one/>");
    std::ifstream kept(user / "m_dm_clash.flevel", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "<another level/>");
    std::string failure;
    // A refusal leaves both files as they were, so the same call can be repeated just to read its
    // message.
    CopyLevelIntoPlayerFolder((sent / "m_dm_clash.flevel").string(), &failure);
    EXPECT_NE(failure.find("rename the file"), std::string::npos) << failure;
    // Only this test's two files leave the player's level folder, which other tests use as well;
    // the temporary folder is removed whole.
    fs::remove(user / "m_dm_sent.flevel");
    fs::remove(user / "m_dm_clash.flevel");
    fs::remove_all(sent);
}
