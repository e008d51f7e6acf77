// The headless tools as their users call them: playbackrun on a recording whose level does
// not exist, on a recording cut inside a record (given by a relative path), on recordings of
// another level version or with a record out of order, on hostile gzip recordings (cut,
// joined, out of sequence, oversized, empty, with no header or data that is no record), and -h.
#include "../support/SanitizedBuild.h"

#include "session/NetCommand.h"
#include "session/NetInfoFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    std::string output; // standard output and error
    int exitCode = -1;
};

// A playback file stored raw (the reader takes it as it takes a gzip one): the header, the
// records, then any bytes more.
void WriteRawPlayback(const fs::path& path, const std::vector<std::vector<uint8_t>>& records,
                      const std::vector<uint8_t>& more = {})
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : {kPlaybackMagic, kPlaybackVersionWord, 0u})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(word >> shift));
    for (const auto& record : records)
        bytes.insert(bytes.end(), record.begin(), record.end());
    bytes.insert(bytes.end(), more.begin(), more.end());
    FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    EXPECT_EQ(std::fclose(file), 0);
}

std::vector<uint8_t> RecordBytesOf(const NetRecord& record)
{
    return {record.data(), record.data() + record.size()};
}

using Records = std::vector<std::vector<uint8_t>>;

std::vector<uint8_t> PlaybackHeader()
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : {kPlaybackMagic, kPlaybackVersionWord, 0u})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(word >> shift));
    return bytes;
}

std::vector<uint8_t> Joined(const Records& records)
{
    std::vector<uint8_t> bytes;
    for (const auto& record : records)
        bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

// One gzip member of the data. `flushAt`: a full flush after that many bytes, whose end in
// the compressed output goes to `flushedAt` (a cut there ends the inflated data exactly).
std::vector<uint8_t> GzipMember(const std::vector<uint8_t>& data, size_t flushAt = 0, size_t* flushedAt = nullptr)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> out(deflateBound(&stream, uLong(data.size())) + 64);
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    stream.next_in = const_cast<Bytef*>(data.data());
    if (flushAt > 0) {
        stream.avail_in = uInt(flushAt);
        EXPECT_EQ(deflate(&stream, Z_FULL_FLUSH), Z_OK);
        if (flushedAt)
            *flushedAt = out.size() - stream.avail_out;
    }
    stream.avail_in = uInt(data.size() - flushAt);
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(out.size() - stream.avail_out);
    deflateEnd(&stream);
    return out;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

Records SolutionRecords(const std::string& level)
{
    NetInfoFileReader reader;
    EXPECT_TRUE(reader.Open(std::string(FLIMBS_GAME_DIR) + "/Level/Solutions/" + level + ".flimbs"));
    Records records;
    while (const uint8_t* record = reader.ReadRecord())
        records.emplace_back(record, record + RecordLength(record));
    return records;
}

// The byte of the content where record `index` begins.
uint64_t ContentByte(const Records& records, size_t index)
{
    uint64_t at = kPlaybackHeaderSize;
    for (size_t i = 0; i < index; ++i)
        at += records[i].size();
    return at;
}

// The index of the n-th tick (0-based).
size_t TickIndex(const Records& records, int n)
{
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i][0] == kCmdUpdateFlimbs && n-- == 0)
            return i;
    ADD_FAILURE() << "no such tick";
    return 0;
}

class PlaybackRunTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        work = fs::temp_directory_path() / ("playbackrun-" + std::string(info->name()) + "-" +
                                            std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work / "home");
    }
    void TearDown() override { fs::remove_all(work); }

    // Runs a tool of the build's Bin folder from the work folder with a user folder of its own.
    ToolRun Run(const std::string& tool, const std::string& arguments) const
    {
        const std::string command = "cd '" + work.string() + "' && FLIMBS_HOME='" + (work / "home").string() +
                                    "' '" + std::string(FLIMBS_GAME_DIR) + "/Bin/" + tool + "' " + arguments +
                                    " 2>&1";
        ToolRun run;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
                run.output.append(buffer, got);
            const int status = pclose(pipe);
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return run;
    }

    // Runs a tool as a child of its own and measures its peak memory (resident, bytes).
    ToolRun RunMeasured(const std::string& tool, const std::string& file, uint64_t& peakBytes) const
    {
        const std::string outputPath = (work / "output.txt").string();
        const std::string home = "FLIMBS_HOME=" + (work / "home").string();
        const std::string program = std::string(FLIMBS_GAME_DIR) + "/Bin/" + tool;
        const pid_t child = fork();
        if (child == 0) {
            const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || ::chdir(work.string().c_str()) != 0)
                _exit(127);
            dup2(out, 1);
            dup2(out, 2);
            putenv(const_cast<char*>(home.c_str()));
            execl(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ToolRun run;
        int status = 0;
        rusage usage{};
        EXPECT_EQ(wait4(child, &status, 0, &usage), child);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        peakBytes = uint64_t(usage.ru_maxrss) * 1024;
        std::ostringstream text;
        text << std::ifstream(outputPath).rdbuf();
        run.output = text.str();
        return run;
    }

    fs::path work;
};

TEST_F(PlaybackRunTool, ARecordingOfAMissingLevelFailsNamingTheLevel)
{
    WriteRawPlayback(work / "nowhere.flimbs", {RecordBytesOf(MakeGameData("s_dm_nowhere_at_all", 1234, 0)),
                                               RecordBytesOf(MakeStartGame({1})), RecordBytesOf(MakeUpdateFlimbs()),
                                               RecordBytesOf(MakeUpdateFlimbs().U8(1, 1))});

    const ToolRun run = Run("playbackrun", "nowhere.flimbs");
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("s_dm_nowhere_at_all"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("cannot be loaded"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("result "), std::string::npos) << "no result line: " << run.output;
}

TEST_F(PlaybackRunTool, ACutRecordingIsRefusedSayingWhere)
{
    // The stored solution's first records, then half of the next one.
    NetInfoFileReader reader;
    ASSERT_TRUE(reader.Open(std::string(FLIMBS_GAME_DIR) + "/Level/Solutions/s_dm_sunset_ridge.flimbs"));
    std::vector<std::vector<uint8_t>> records;
    while (const uint8_t* record = reader.ReadRecord())
        records.emplace_back(record, record + RecordLength(record));
    ASSERT_GT(records.size(), 400u);
    const size_t kept = records.size() / 2;
    const std::vector<std::vector<uint8_t>> whole(records.begin(), records.begin() + std::ptrdiff_t(kept));
    uint64_t cutAt = kPlaybackHeaderSize;
    for (const auto& record : whole)
        cutAt += record.size();
    std::vector<uint8_t> cut(records[kept].begin(), records[kept].begin() + 4);
    cut[2] = 32; // the record claims 32 bytes; 4 follow
    cut[3] = 0;
    WriteRawPlayback(work / "cut.flimbs", whole, cut);

    const ToolRun run = Run("playbackrun", "cut.flimbs");
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("cut.flimbs] is damaged at byte " + std::to_string(cutAt) + ": the file is cut short"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("result "), std::string::npos) << "no result line: " << run.output;
}

// Recordings come from other players: each of these would once play on to a result (or
// name the wrong fault); now each is refused, naming the byte and the reason.
TEST_F(PlaybackRunTool, RecordingsThatAreNotOneWholeRecordingAreRefusedWithTheirReason)
{
    const Records records = SolutionRecords("s_dm_sunset_ridge");
    ASSERT_GT(records.size(), 800u);
    const std::vector<uint8_t> header = PlaybackHeader();
    const auto content = [&](const Records& r) {
        std::vector<uint8_t> bytes = header;
        const std::vector<uint8_t> joined = Joined(r);
        bytes.insert(bytes.end(), joined.begin(), joined.end());
        return bytes;
    };
    const std::vector<uint8_t> whole = content(records);

    // Cut between two records: a full flush there ends the inflated data on a record's end.
    const size_t half = TickIndex(records, 400);
    size_t flushedAt = 0;
    const std::vector<uint8_t> flushed = GzipMember(whole, size_t(ContentByte(records, half)), &flushedAt);
    ASSERT_GT(flushedAt, 0u);
    WriteBytes(work / "cut-between.flimbs", std::vector<uint8_t>(flushed.begin(), flushed.begin() + std::ptrdiff_t(flushedAt)));

    // Another level's recording appended as a second member, as the writer appends.
    std::vector<uint8_t> joined = GzipMember(whole);
    const std::vector<uint8_t> other = GzipMember(Joined(SolutionRecords("s_dm_dig_and_build")));
    joined.insert(joined.end(), other.begin(), other.end());
    WriteBytes(work / "appended.flimbs", joined);
    // A whole recording (its own header) appended as a second member.
    std::vector<uint8_t> twoRecordings = GzipMember(whole);
    const size_t secondMemberAt = twoRecordings.size();
    const std::vector<uint8_t> second = GzipMember(content(SolutionRecords("s_dm_dig_and_build")));
    twoRecordings.insert(twoRecordings.end(), second.begin(), second.end());
    WriteBytes(work / "two-recordings.flimbs", twoRecordings);

    // Junk after the member, and a member whose CRC-32 is wrong.
    std::vector<uint8_t> junk = GzipMember(whole);
    const size_t memberEnd = junk.size();
    for (char c : std::string("not a member"))
        junk.push_back(uint8_t(c));
    WriteBytes(work / "junk.flimbs", junk);
    std::vector<uint8_t> badCrc = GzipMember(whole);
    badCrc[badCrc.size() - 8] ^= 0x55;
    WriteBytes(work / "bad-crc.flimbs", badCrc);

    // The level named with CRC 0.
    Records crcZero = records;
    for (auto& record : crcZero)
        if (record[0] == kCmdGameData)
            PutU32(record.data(), netfield::kGameDataCrc, 0);
    WriteBytes(work / "crc-zero.flimbs", GzipMember(content(crcZero)));

    // A tick given twice, and 256 ticks left out.
    const size_t tick300 = TickIndex(records, 300);
    Records duplicated = records;
    duplicated.insert(duplicated.begin() + std::ptrdiff_t(tick300), records[tick300]);
    WriteBytes(work / "duplicated.flimbs", GzipMember(content(duplicated)));
    Records gap;
    for (size_t i = 0; i < records.size(); ++i)
        if (i < tick300 || i > TickIndex(records, 555) || records[i][0] != kCmdUpdateFlimbs)
            gap.push_back(records[i]);
    WriteBytes(work / "gap.flimbs", GzipMember(content(gap)));
    Records oneMissing = records;
    oneMissing.erase(oneMissing.begin() + std::ptrdiff_t(tick300));
    WriteBytes(work / "one-missing.flimbs", GzipMember(content(oneMissing)));

    // No recording at all: the header alone, another file, nothing, a gzip stream cut in or
    // just after its own header.
    WriteBytes(work / "header-only.flimbs", GzipMember(header));
    WriteBytes(work / "not-a-playback.flimbs", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'l', 'a', 'y', 'b', 'a', 'c', 'k'});
    WriteBytes(work / "empty.flimbs", {});
    const std::vector<uint8_t> member = GzipMember(whole);
    const size_t gzipCuts[] = {5, 10, 11, 12, 20};
    for (size_t cut : gzipCuts)
        WriteBytes(work / ("gzip-" + std::to_string(cut) + ".flimbs"),
                   std::vector<uint8_t>(member.begin(), member.begin() + std::ptrdiff_t(cut)));
    // Whole streams whose data after the records is none: a length below a record's header,
    // zeros, records of no command, a tick longer than the rest, text.
    const auto followedBy = [&](const std::vector<uint8_t>& more) {
        std::vector<uint8_t> bytes = whole;
        bytes.insert(bytes.end(), more.begin(), more.end());
        return GzipMember(bytes);
    };
    WriteBytes(work / "length-3.flimbs", followedBy({kCmdUpdateFlimbs, 0, 3, 0}));
    WriteBytes(work / "zeros.flimbs", followedBy(std::vector<uint8_t>(1 << 20, 0)));
    std::vector<uint8_t> commandZero;
    for (int n = 0; n < 1000; ++n)
        commandZero.insert(commandZero.end(), {0, 0, 6, 0, 0, 0});
    WriteBytes(work / "command-0.flimbs", followedBy(commandZero));
    WriteBytes(work / "long-tick.flimbs", followedBy({kCmdUpdateFlimbs, 0, 0xFF, 0xFF, 0, 0}));
    const std::string text = "text after the last record\n";
    WriteBytes(work / "text.flimbs", followedBy(std::vector<uint8_t>(text.begin(), text.end())));

    const struct {
        const char* file;
        std::string reason;
    } cases[] = {
        {"cut-between.flimbs", "is damaged at byte " + std::to_string(flushedAt) + " of the compressed file: the file is cut short"},
        {"appended.flimbs", "is damaged at byte " + std::to_string(whole.size()) + ": a second GAMEDATA follows the ticks"},
        {"two-recordings.flimbs", "is damaged at byte " + std::to_string(secondMemberAt) +
                                      " of the compressed file: another recording follows this one"},
        {"junk.flimbs", "is damaged at byte " + std::to_string(memberEnd) +
                            " of the compressed file: data follows the end of the compressed stream"},
        {"bad-crc.flimbs", "of the compressed file: the compressed data's CRC-32 or size is wrong"},
        {"crc-zero.flimbs", "was recorded on another version of level s_dm_sunset_ridge"},
        {"duplicated.flimbs", "is damaged at byte " + std::to_string(ContentByte(duplicated, tick300 + 1)) +
                                  ": the tick of update 300 repeats (update 301 expected)"},
        {"gap.flimbs", "is damaged at byte " + std::to_string(ContentByte(records, TickIndex(records, 556)) - 256 * 6) +
                           ": the ticks skip 256 updates after update 299"},
        {"one-missing.flimbs", ": the ticks skip 1 update after update 299"},
        {"header-only.flimbs", "is damaged at byte 12: the playback names no level"},
        {"not-a-playback.flimbs", "is damaged at byte 0: it does not begin with a playback's mark"},
        {"empty.flimbs", "is damaged at byte 0: the file is empty"},
        {"missing.flimbs", "missing.flimbs] is damaged or missing"},
        {"gzip-5.flimbs", "is damaged at byte 5 of the compressed file: the file is cut short"},
        {"gzip-10.flimbs", "is damaged at byte 10 of the compressed file: the file is cut short"},
        {"gzip-11.flimbs", "is damaged at byte 11 of the compressed file: the file is cut short"},
        {"gzip-12.flimbs", "is damaged at byte 12 of the compressed file: the file is cut short"},
        {"gzip-20.flimbs", "is damaged at byte 20 of the compressed file: the file is cut short"},
        {"length-3.flimbs", "is damaged at byte " + std::to_string(whole.size()) +
                                " of the unpacked data: a record's length of 3 bytes is below the 6 of its header"},
        {"zeros.flimbs", "is damaged at byte " + std::to_string(whole.size()) +
                             " of the unpacked data: a record's length of 0 bytes is below the 6 of its header"},
        {"command-0.flimbs", "is damaged at byte " + std::to_string(whole.size()) + ": a record of command 0 is not valid"},
        {"long-tick.flimbs", "is damaged at byte " + std::to_string(whole.size()) +
                                 ": a record of 65535 bytes is longer than the 6 bytes that follow"},
        {"text.flimbs", "is damaged at byte " + std::to_string(whole.size()) + ": " + std::to_string(text.size()) +
                            " bytes that are no record follow the last record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ToolRun run = Run("playbackrun", c.file);
        EXPECT_NE(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("result "), std::string::npos) << "no result line: " << run.output;
    }

    // The whole recording written the same way plays to its win.
    WriteBytes(work / "whole.flimbs", GzipMember(whole));
    const ToolRun run = Run("playbackrun", "whole.flimbs");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("result win"), std::string::npos) << run.output;
}

// A small file holding millions of ticks is refused at the bound while it is read: the
// reader never holds more than the bound's worth of records.
TEST_F(PlaybackRunTool, TwentyMillionTicksAreRefusedInSmallMemory)
{
    const Records records = SolutionRecords("s_dm_sunset_ridge");
    const size_t firstTick = TickIndex(records, 0);
    const std::string path = (work / "ticks.flimbs").string();
    gzFile file = gzopen(path.c_str(), "wb9");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> start = PlaybackHeader();
    const std::vector<uint8_t> setUp = Joined(Records(records.begin(), records.begin() + std::ptrdiff_t(firstTick)));
    start.insert(start.end(), setUp.begin(), setUp.end());
    ASSERT_EQ(gzwrite(file, start.data(), unsigned(start.size())), int(start.size()));
    // Ticks in sequence by their stamp byte (no high stamp byte, as a held-back tick).
    std::vector<uint8_t> block;
    for (int stamp = 0; stamp < 256; ++stamp) {
        const NetRecord tick = MakeUpdateFlimbs().U8(1, uint8_t(stamp));
        block.insert(block.end(), tick.data(), tick.data() + tick.size());
    }
    constexpr int kTicks = 20'000'128;
    for (int n = 0; n < kTicks / 256; ++n)
        ASSERT_EQ(gzwrite(file, block.data(), unsigned(block.size())), int(block.size()));
    ASSERT_EQ(gzclose(file), Z_OK);
    const uint64_t fileBytes = fs::file_size(path);
    EXPECT_LT(fileBytes, 1u << 20);

    uint64_t peak = 0;
    const ToolRun run = RunMeasured("playbackrun", "ticks.flimbs", peak);
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(": it holds more than 131072 updates"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("result "), std::string::npos) << "no result line: " << run.output;
    // The same start refused at its second tick: the program's own size without the records.
    std::vector<uint8_t> early = start;
    early.insert(early.end(), block.begin(), block.begin() + 6);
    early.insert(early.end(), block.begin(), block.begin() + 6);
    WriteBytes(work / "early.flimbs", GzipMember(early));
    uint64_t baseline = 0;
    EXPECT_NE(RunMeasured("playbackrun", "early.flimbs", baseline).exitCode, 0);
    std::printf("%llu-byte file of %d ticks: refused at a peak of %llu MB (%llu MB refusing at once)\n",
                (unsigned long long)fileBytes, kTicks, (unsigned long long)(peak >> 20),
                (unsigned long long)(baseline >> 20));
    // Under AddressSanitizer the program alone is larger; what the records add is measured.
    EXPECT_LT(kSanitizedBuild ? peak - std::min(peak, baseline) : peak, 100u << 20)
        << "peak memory of playbackrun on a " << fileBytes << "-byte file";
}

TEST_F(PlaybackRunTool, ARecordingOfAnotherLevelVersionOrWithAStampGoingBackIsRefused)
{
    NetInfoFileReader reader;
    ASSERT_TRUE(reader.Open(std::string(FLIMBS_GAME_DIR) + "/Level/Solutions/s_dm_sunset_ridge.flimbs"));
    std::vector<std::vector<uint8_t>> records;
    while (const uint8_t* record = reader.ReadRecord())
        records.emplace_back(record, record + RecordLength(record));
    ASSERT_GT(records.size(), 400u);

    // Another shipped level named in GAMEDATA, the CRC still the recorded level's.
    std::vector<std::vector<uint8_t>> renamed = records;
    auto gameData = std::find_if(renamed.begin(), renamed.end(), [](const auto& r) { return r[0] == kCmdGameData; });
    ASSERT_NE(gameData, renamed.end());
    const uint32_t crc = GetU32(gameData->data(), netfield::kGameDataCrc);
    *gameData = RecordBytesOf(MakeGameData("s_dm_dig_and_build", crc, 0));
    WriteRawPlayback(work / "renamed.flimbs", renamed);

    // A record moved behind the 39 updates that followed it.
    std::vector<std::vector<uint8_t>> moved = records;
    size_t from = 100;
    while (from < moved.size() && moved[from][0] == kCmdUpdateFlimbs)
        ++from;
    size_t to = from;
    for (int updates = 0; updates < 39 && to + 1 < moved.size(); )
        updates += moved[++to][0] == kCmdUpdateFlimbs ? 1 : 0;
    ASSERT_LT(to, moved.size());
    const std::vector<uint8_t> late = moved[from];
    moved.erase(moved.begin() + std::ptrdiff_t(from));
    moved.insert(moved.begin() + std::ptrdiff_t(to), late);
    uint64_t movedAt = kPlaybackHeaderSize;
    for (size_t i = 0; i < to; ++i)
        movedAt += moved[i].size();
    WriteRawPlayback(work / "moved.flimbs", moved);

    const struct {
        const char* file;
        std::string reason;
    } cases[] = {{"renamed.flimbs", "was recorded on another version of level s_dm_dig_and_build"},
                 {"moved.flimbs", "is damaged at byte " + std::to_string(movedAt) + ": a record goes back"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ToolRun run = Run("playbackrun", c.file);
        EXPECT_NE(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("result "), std::string::npos) << "no result line: " << run.output;
    }
}

TEST_F(PlaybackRunTool, DashHPrintsTheUsageOfEveryHeadlessTool)
{
    for (const char* tool : {"playbackrun", "levelrun", "solutionrec", "replaycheck", "trapcheck", "viewrun"}) {
        SCOPED_TRACE(tool);
        const ToolRun run = Run(tool, "-h");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.rfind(std::string("usage: ") + tool, 0), 0u) << run.output;
    }
}

} // namespace
