// The arcade board over a pseudo-terminal with a fake board on the other end.
#include "app/JvsBoard.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// Frames a reply from the board to the host (node 0), escaping as the line requires.
std::vector<uint8_t> Reply(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> frame{0xE0};
    uint8_t sum = 0;
    auto put = [&](uint8_t b) {
        if (b == 0xE0 || b == 0xD0) {
            frame.push_back(0xD0);
            frame.push_back(static_cast<uint8_t>(b - 1));
        } else {
            frame.push_back(b);
        }
    };
    std::vector<uint8_t> body{0x00, static_cast<uint8_t>(data.size() + 1)};
    body.insert(body.end(), data.begin(), data.end());
    for (uint8_t b : body) {
        sum = static_cast<uint8_t>(sum + b);
        put(b);
    }
    put(sum);
    return frame;
}

// Bytes written into one end of the pseudo-terminal reach the other end a moment later: the
// line waits until they stand in the other end's input queue (bounded) instead of sleeping.
struct FakeLine {
    FakeLine()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        termios tio{};
        tcgetattr(master, &tio);
        cfmakeraw(&tio);
        tcsetattr(master, TCSANOW, &tio);
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~FakeLine()
    {
        if (board >= 0)
            close(board);
        close(master);
    }
    // Opens the board's end a second time, only to see its input queue (call after the
    // board's Open, which makes the line raw).
    void WatchBoardEnd() { board = open(ptsname(master), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }
    static int Queued(int fd)
    {
        int queued = 0;
        return fd >= 0 && ioctl(fd, FIONREAD, &queued) == 0 ? queued : -1;
    }
    // Waits (at most two seconds) until `fd` holds at least `bytes` bytes; the count it last saw.
    static int WaitForQueued(int fd, int bytes, std::chrono::milliseconds limit = std::chrono::seconds(2))
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        int queued = Queued(fd);
        while (queued >= 0 && queued < bytes && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            queued = Queued(fd);
        }
        return queued;
    }
    // What the board has sent: at least `expected` bytes when the test knows how many come
    // (with a bounded wait), otherwise whatever arrives within a short wait.
    std::vector<uint8_t> Drain(size_t expected = 0)
    {
        if (expected > 0) {
            const int queued = WaitForQueued(master, int(expected));
            EXPECT_GE(queued, int(expected)) << "bytes from the board on the line after the wait";
        } else {
            pollfd ready{master, POLLIN, 0};
            poll(&ready, 1, 20);
        }
        std::vector<uint8_t> bytes(256);
        const ssize_t got = read(master, bytes.data(), bytes.size());
        bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return bytes;
    }
    // Writes the bytes and waits until the board's end holds them all.
    void Send(const std::vector<uint8_t>& bytes)
    {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ASSERT_GE(board, 0) << "WatchBoardEnd first";
        const int queued = WaitForQueued(board, int(bytes.size()));
        ASSERT_GE(queued, int(bytes.size())) << "bytes waiting at the board's end after the wait";
    }
    int master = -1;
    int board = -1;
};

} // namespace

TEST(JvsBoard, AddressesTheNodeThenReadsItsSwitches)
{
    FakeLine line;
    JvsBoard board;
    ASSERT_TRUE(board.Open(ptsname(line.master)));
    line.WatchBoardEnd();
    EXPECT_EQ(board.State(), JvsBoard::Init);

    board.SendOutputs(); // reset, then address assignment
    const std::vector<uint8_t> sent = line.Drain(12);
    const std::vector<uint8_t> expected{0xE0, 0xFF, 0x03, 0xF0, 0xD9, 0xCB, 0xE0, 0xFF, 0x03, 0xF1, 0x01, 0xF4};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(board.State(), JvsBoard::Recv);
    EXPECT_EQ(board.Node(1), nullptr);

    line.Send(Reply({0x01, 0x01}));
    board.SendOutputs();
    ASSERT_EQ(board.State(), JvsBoard::Idle);
    ASSERT_NE(board.Node(1), nullptr);
    EXPECT_EQ(board.InputCount(), 0);

    board.SendOutputs(); // switch request to node 1
    EXPECT_EQ(line.Drain(7), (std::vector<uint8_t>{0xE0, 0x01, 0x04, 0x20, 0x01, 0x01, 0x27}));
    line.Send(Reply({0x01, 0x01, 0x80, 0xE0})); // 0xE0 arrives escaped
    board.SendOutputs();
    EXPECT_EQ(board.State(), JvsBoard::Idle);
    EXPECT_EQ(board.InputCount(), 1);
    EXPECT_EQ(JvsNodeText(board.Node(1)), "Node = 1\nSwitches = 0x80E0\n");
}

TEST(JvsBoard, BadSumIsAnErrorAndMissingPortCannotConnect)
{
    FakeLine line;
    JvsBoard board;
    ASSERT_TRUE(board.Open(ptsname(line.master)));
    line.WatchBoardEnd();
    board.SendOutputs();
    line.Drain();
    std::vector<uint8_t> reply = Reply({0x01, 0x01});
    reply.back() ^= 0x01;
    line.Send(reply);
    board.SendOutputs();
    EXPECT_EQ(board.State(), JvsBoard::Error);

    JvsBoard absent;
    EXPECT_FALSE(absent.Open("/nonexistent/tty"));
    EXPECT_EQ(absent.State(), JvsBoard::ErrorConnect);
    EXPECT_STREQ(JvsStateName(absent.State()), "ErrorConnect");
    EXPECT_STREQ(JvsStateName(7), "Unknown");
    EXPECT_EQ(JvsNodeText(nullptr), "Invalid Node");
}

namespace {

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// The main loop passes the board every frame: its state is logged when it changes (the
// exchanges of a working board are its Idle), its switches when a report changes them,
// never once a pass.
TEST(JvsBoard, ThePassLogsChangesOnly)
{
    FakeLine line;
    JvsBoard board;
    ASSERT_TRUE(board.Open(ptsname(line.master)));
    line.WatchBoardEnd();
    LogCapture log;
    JvsPassLog passes;
    for (int i = 0; i < 5; ++i)
        passes.Pass(board); // Init, then waiting for the address reply
    line.Drain();
    line.Send(Reply({0x01, 0x01}));
    uint8_t high = 0x12;
    int replies = 0;
    for (int i = 0; i < 40; ++i) {
        passes.Pass(board);
        if (!line.Drain().empty()) {
            if (++replies == 10)
                high = 0x34; // a switch is pressed
            line.Send(Reply({0x01, 0x01, high, 0x00}));
        }
    }
    std::string text = log.Copy();
    EXPECT_EQ(Count(text, "JVS STATE = "), 3) << text;
    for (const char* line : {"JVS STATE = Init\n", "JVS STATE = Recv\n", "JVS STATE = Idle\n", "JVS IDLE!\n",
                             "Switches = 0x1200\n", "Switches = 0x3400\n"})
        EXPECT_EQ(Count(text, line), 1) << line << " in\n" << text;
    EXPECT_EQ(Count(text, "Taito Data Ready2\n"), 2) << text;

    // The board falls silent: the time-out is logged once, then the new attempt to connect.
    log.Clear();
    for (int i = 0; i < JvsBoard::kTimeoutPasses + 10; ++i)
        passes.Pass(board);
    text = log.Copy();
    EXPECT_EQ(text, "JVS STATE = ErrorConnect\nJVS STATE = Recv\n");
}
