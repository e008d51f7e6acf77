// The game's command-line table.
#include "app/UserFolders.h"
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct Case {
    std::vector<std::string> arguments;
    std::string launch;
    std::string edit;
    int32_t port;
    bool multiple;
    bool help;
};

} // namespace

TEST(CommandLine, ReadsTheOptionTable)
{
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
        {{"FlimbsGame", "-L", "x", "-H", "--help"}, "", "", -1, false, false},
        {{"FlimbsGame", "-l", "-h"}, "-h", "", -1, false, false},
        {{"FlimbsGame", "-l", "a", "-e", "b", "+connect"}, "a", "b", -1, false, false},
    };
    for (const Case& c : cases) {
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

TEST(CommandLine, ALevelGivenByItsHostPathOpensByItsGamePath)
{
    // As the desktop's file types pass it: a host path, inside or outside the level folders.
    const std::string user = GetUserPath("Level");
    const std::string game = GetProgramFolder() + "/Level";
    std::filesystem::create_directories(user + "/UGC");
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
