/*
 * Checks console parameters, the loader for parameter text and the log channels. The parameters
 * defined at file level can be found by name in a registry and are shared by the tests, so a value
 * set in one test is still there in the next unless it is put back. Refused assignments are
 * checked from several sides: the return value, the value that stays, the change handler's count
 * and the line written to the log file.
 */
#include "app/ConsoleParam.h"
#include "app/Log.h"
#include "app/StringUtil.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Reads the file afresh at each call, so a line is found only if the log has already written it
// out by then.
std::string ReadLog()
{
    std::ifstream in(LogFilePath());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts the calls of test_lag's change handler. It is never set back, so tests compare it with a
// copy taken at their start.
int g_lagChanges = 0;
ConsoleParam g_testLag("test_lag", ConsoleParamType::Int, "75", "network clock pulse (milliseconds)",
                       [](ConsoleParam&) { ++g_lagChanges; });
ConsoleParam g_testName("test_servername", ConsoleParamType::Text, "", "Set's the server's name");
ConsoleParam g_testScale("test_scroll_scale", ConsoleParamType::Float, "1.5", "scroll scale");

} // namespace

TEST(ConsoleParam, DefaultsAndTypedAssignments)
{
    EXPECT_EQ(g_testLag.GetInt(), 75);
    EXPECT_FLOAT_EQ(g_testScale.GetFloat(), 1.5f);
    EXPECT_EQ(g_testName.GetString(), "");

    const int before = g_lagChanges;
    EXPECT_TRUE(g_testLag.SetInt(4));
    // Blanks around the number are accepted. Together with the SetInt above this makes two
    // assignments, hence two handler calls.
    EXPECT_TRUE(g_testLag.SetFromString(" 75 "));
    EXPECT_EQ(g_testLag.GetInt(), 75);
    EXPECT_EQ(g_lagChanges, before + 2);

    EXPECT_TRUE(g_testScale.SetFromString("2.25"));
    // A float is turned into text with four decimals, so 2.25 reads back as 2.2500.
    EXPECT_EQ(g_testScale.ValueText(), "2.2500");
    EXPECT_TRUE(g_testName.SetFromString("my server"));
    EXPECT_EQ(g_testName.GetString(), "my server");
}

TEST(ConsoleParam, RefusesWrongTypesWithoutCallingTheHandler)
{
    const int before = g_lagChanges;
    EXPECT_FALSE(g_testName.SetInt(3));
    EXPECT_NE(ReadLog().find("ERROR: int value assigned to a non int param\n"), std::string::npos);

    EXPECT_FALSE(g_testLag.SetFromString("fast"));
    // An integer parameter refuses a fraction outright; it does not cut 1.5 down to 1.
    EXPECT_FALSE(g_testLag.SetFromString("1.5"));
    EXPECT_EQ(g_testLag.GetInt(), 75);
    EXPECT_EQ(g_lagChanges, before);
}

TEST(ConsoleParam, AvailabilityTestRefusesAssignments)
{
    bool open = false;
    // The empty braces leave out the change handler. The last argument is asked at each assignment
    // and sees the local flag by reference, so changing the flag later unlocks the parameter.
    ConsoleParam locked("test_locked", ConsoleParamType::Int, "1", "", {}, [&] { return open; });
    EXPECT_FALSE(locked.SetInt(5));
    EXPECT_EQ(locked.GetInt(), 1);
    open = true;
    EXPECT_TRUE(locked.SetInt(5));
}

TEST(ConsoleParam, CommandsReceiveTheirArgument)
{
    std::string received;
    // A command receives its argument as its own text value, which the handler reads through the
    // parameter passed to it.
    ConsoleParam command("test_say", ConsoleParamType::Command, "", "says a text",
                         [&](ConsoleParam& self) { received = self.GetString(); });
    EXPECT_TRUE(command.Execute("hello there"));
    EXPECT_EQ(received, "hello there");
}

TEST(ConsoleParam, RegistryLookupAndWalk)
{
    EXPECT_EQ(ConsoleParam::Find("TEST_LAG"), &g_testLag);
    EXPECT_EQ(ConsoleParam::Find("no_such_param"), nullptr);
    EXPECT_EQ(ConsoleParam::HelpTextOf("test_servername"), "Set's the server's name");

    std::vector<std::string> walked;
    // The walk needs no iterator: each name is the key to the next one, and an empty name ends it.
    for (std::string name = ConsoleParam::FirstName(); !name.empty(); name = ConsoleParam::NextName(name))
        walked.push_back(name);
    ASSERT_FALSE(walked.empty());
    // Compared in lower case because plain byte order would put capitals before all small letters.
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end(), [](const std::string& a, const std::string& b) {
        return ToLowerAscii(a) < ToLowerAscii(b);
    }));
    EXPECT_NE(std::find(walked.begin(), walked.end(), "test_lag"), walked.end());
}

TEST(ConsoleParam, ParameterFileAssignsKnownVariables)
{
    const int assigned = LoadParamText("# settings\n"
                                       "test_lag 40   // faster\n"
                                       "test_servername  Quantum  Hall\r\n"
                                       "no_such_param 3\n"
                                       "test_scroll_scale oops\n");
    // Only the lag and the server name count. The # line is skipped, the // remark and the
    // carriage return are cut off, and the double blank inside the name is kept; the unknown name
    // and the text "oops" assign nothing.
    EXPECT_EQ(assigned, 2);
    EXPECT_EQ(g_testLag.GetInt(), 40);
    EXPECT_EQ(g_testName.GetString(), "Quantum  Hall");
    EXPECT_NE(ReadLog().find("Unknown console parameter [no_such_param]"), std::string::npos);
    // Minus one tells a file that cannot be read from one that assigned nothing, which gives 0.
    EXPECT_EQ(LoadParamFile("/nonexistent/params.cfg"), -1);
    // Back to 75, the value other tests expect to find.
    g_testLag.ResetToDefault();
}

// Each value is checked against its variable's range; a number that is not finite is no
// value for any float.
TEST(ConsoleParam, ParameterFileValuesOutsideTheirRangeAreRefusedWithALine)
{
    // These two parameters are not defined in this test, so they must be looked up, and their
    // values are kept to be put back at the end.
    ConsoleParam* port = ConsoleParam::Find("serverPORT");
    ConsoleParam* scale = ConsoleParam::Find("positive_scroll_scale");
    ASSERT_TRUE(port && scale);
    const int portBefore = port->GetInt();
    const float scaleBefore = scale->GetFloat();
    const int assigned = LoadParamText("serverPORT 99999999\n"
                                       "positive_scroll_scale nan\n"
                                       "positive_scroll_scale inf\n"
                                       "serverPORT -1\n"
                                       "test_scroll_scale nan\n");
    // All five lines are refused. Since nan compares false with any bound, asking only whether a
    // value is too small or too large would let it through; test_scroll_scale refuses it as well,
    // though it was given no range.
    EXPECT_EQ(assigned, 0);
    EXPECT_EQ(port->GetInt(), portBefore);
    EXPECT_EQ(scale->GetFloat(), scaleBefore);
    EXPECT_TRUE(std::isfinite(g_testScale.GetFloat()));
    // Taken before the valid port 4100 is loaded below, so the check that no new port was
    // announced concerns the refused values.
    const std::string log = ReadLog();
    EXPECT_NE(log.find("ERROR: 99999999 is outside the range of serverPORT (0 to 65535); it stays"), std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR: -1 is outside the range of serverPORT (0 to 65535)"), std::string::npos);
    EXPECT_NE(log.find("is outside the range of positive_scroll_scale (0.01 to 100)"), std::string::npos);
    EXPECT_NE(log.find("is not a finite number for test_scroll_scale"), std::string::npos);
    EXPECT_EQ(log.find("Parameter serverPORT set to"), std::string::npos);

    EXPECT_EQ(LoadParamText("serverPORT 4100\npositive_scroll_scale 2.5\n"), 2);
    EXPECT_EQ(port->GetInt(), 4100);
    port->SetInt(portBefore);
    scale->SetFloat(scaleBefore);
}

TEST(Log, ChannelsHonourTheirEchoFlag)
{
    std::vector<std::string> echoed;
    SetLogEcho([&](const std::string& line, uint32_t) { echoed.push_back(line); });
    WriteLogChannel(4, "The game is over\n");
    SetLogChannelEcho(6, false);
    WriteLogChannel(6, "quiet %d\n", 6);
    // The flag belongs to the whole process, so it is switched on again for later tests.
    SetLogChannelEcho(6, true);
    WriteLogChannel(99, "bad channel still logged\n");
    // The callback refers to the local vector and must be removed before that goes out of scope.
    SetLogEcho({});

    const std::string log = ReadLog();
    EXPECT_NE(log.find("The game is over\n"), std::string::npos);
    EXPECT_EQ(log.find("quiet 6"), std::string::npos);
    EXPECT_NE(log.find("bad channel still logged"), std::string::npos);
    EXPECT_EQ(echoed.size(), 3u); // the console sees every line, echo flag or not
}
