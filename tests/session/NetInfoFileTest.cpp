// The playback file: header, records, gzip members and raw content.
#include "session/NetInfoFile.h"

#include "app/UserFolders.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a record of `length` bytes, a 6-byte header included: the id in byte 0, the length in
// bytes 2 and 3 with the low byte first, zeros in bytes 1, 4 and 5, and `fill` from byte 6 on.
// Length 140 is stored as 140, 0 and 65535 as 255, 255, the most two bytes can hold. The length
// must be at least 6, because the header bytes are set without a check.
Bytes Record(uint8_t id, size_t length, uint8_t fill = 0)
{
    Bytes r(length, fill);
    r[0] = id;
    r[1] = 0;
    r[2] = uint8_t(length);
    r[3] = uint8_t(length >> 8);
    r[4] = r[5] = 0;
    return r;
}

// The 12-byte start of a playback: the magic low byte first, 124 in byte 4 and zeros in the rest.
// Passing another magic makes a start that the reader must refuse.
Bytes Header(uint32_t magic = kPlaybackMagic)
{
    Bytes h(12, 0);
    for (int i = 0; i < 4; ++i)
        h[size_t(i)] = uint8_t(magic >> (8 * i));
    h[4] = 124;
    return h;
}

// Puts the bytes on the disk uncompressed, replacing an earlier file. The stream is a temporary,
// so it is flushed and closed when the statement ends and a reader can open the file straight
// after.
void WriteRaw(const std::string& gamePath, const Bytes& bytes)
{
    const std::string host = GetUserPath(gamePath);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteGzip(const std::string& gamePath, const Bytes& bytes)
{
    const std::string host = GetUserPath(gamePath);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    gzFile file = gzopen(host.c_str(), "wb");
    gzwrite(file, bytes.data(), unsigned(bytes.size()));
    // Closing writes out the remaining deflate data and the member's trailer (CRC-32 and size);
    // without it the file would read as cut short.
    gzclose(file);
}

// Copies the records out until ReadRecord gives null. Null stands for a proper end as well as for
// a fault, so a test that cares which it was asks Damaged() or Fault() afterwards.
std::vector<Bytes> ReadAll(NetInfoFileReader& reader)
{
    std::vector<Bytes> records;
    while (const uint8_t* r = reader.ReadRecord())
        records.emplace_back(r, r + (r[2] | r[3] << 8));
    return records;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(NetInfoFile, WrittenInTwoRunsReadsAsOneStream)
{
    const std::string path = "Cache\\Log\\two-runs.flimbs";
    // Three ids and lengths, so a record lost, repeated or out of order changes the comparison
    // below. Id 4 is the tick that UpdateCount counts.
    const Bytes a = Record(9, 116, 'a'), tick = Record(4, 6), b = Record(3, 140, 'b');
    {
        NetInfoFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        writer.WriteRecord(a.data());
        writer.WriteRecord(tick.data());
        ASSERT_TRUE(writer.Close());
    }
    {
        NetInfoFileWriter writer;
        // `true` appends to the first run's file. The second run must add no header of its own,
        // since a header in a later member is read as another recording and ends the reading.
        ASSERT_TRUE(writer.Open(path, true));
        writer.suspended = true;
        writer.WriteRecord(b.data()); // nothing while suspended
        writer.suspended = false;
        writer.WriteRecord(b.data());
        writer.WriteRecord(tick.data());
        ASSERT_TRUE(writer.Close());
    }
    // Two gzip members on the disk.
    std::ifstream in(GetUserPath(path), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const Bytes disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(disk.size(), 2u);
    // 0x1F 0x8B opens a gzip member. The reader takes raw files too, so the read below would not
    // notice a writer that did not compress.
    EXPECT_EQ(disk[0], 0x1F);
    EXPECT_EQ(disk[1], 0x8B);

    NetInfoFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(ReadAll(reader), (std::vector<Bytes>{a, tick, b, tick}));
    // One tick from either run: the count goes on across the member boundary.
    EXPECT_EQ(reader.UpdateCount(), 2u);
    EXPECT_FALSE(reader.Damaged());
}

TEST(NetInfoFile, RawContentReadsLikeCompressed)
{
    const Bytes content = Join({Header(), Record(0, 14, 1), Record(4, 6), Record(4, 6), Record(16, 16, 2)});
    WriteRaw("Cache\\Log\\raw.flimbs", content);
    WriteGzip("Cache\\Log\\packed.flimbs", content);
    NetInfoFileReader raw, packed;
    ASSERT_TRUE(raw.Open("Cache\\Log\\raw.flimbs"));
    ASSERT_TRUE(packed.Open("Cache\\Log\\packed.flimbs"));
    const auto fromRaw = ReadAll(raw);
    // Checked against a number first, because two readers that both delivered nothing would also
    // compare equal.
    EXPECT_EQ(fromRaw.size(), 4u);
    EXPECT_EQ(fromRaw, ReadAll(packed));
    EXPECT_EQ(raw.UpdateCount(), 2u);
    EXPECT_EQ(packed.UpdateCount(), 2u);
}

TEST(NetInfoFile, HeaderOnlyAndBadStartsAreHandled)
{
    WriteGzip("Cache\\Log\\empty.flimbs", Header());
    NetInfoFileReader reader;
    // A header with no records is still a playback: Open succeeds and the first read finds the
    // end.
    ASSERT_TRUE(reader.Open("Cache\\Log\\empty.flimbs"));
    EXPECT_EQ(reader.ReadRecord(), nullptr);
    EXPECT_EQ(reader.UpdateCount(), 0u);

    // The magic stored byte-swapped, a missing file, a file shorter than the magic.
    WriteRaw("Cache\\Log\\swapped.flimbs", Join({Header(0x09E504C7u), Record(4, 6)}));
    WriteRaw("Cache\\Log\\short.flimbs", Bytes{0x09, 0xE5});
    for (const char* name : {"Cache\\Log\\swapped.flimbs", "Cache\\Log\\missing.flimbs", "Cache\\Log\\short.flimbs"}) {
        NetInfoFileReader bad;
        // A refused Open must leave the reader closed, and reading from it must give null.
        EXPECT_FALSE(bad.Open(name)) << name;
        EXPECT_FALSE(bad.IsOpen());
        EXPECT_EQ(bad.ReadRecord(), nullptr);
    }
}

TEST(NetInfoFile, RecordsAcrossTheBufferEdgeAndOfTheLargestSize)
{
    // 100-byte records in a 256-byte buffer: the third straddles its end.
    std::vector<Bytes> written;
    Bytes content = Header();
    for (int i = 0; i < 7; ++i) {
        // The fill differs from record to record, so bytes taken from the wrong place in the
        // buffer show up in the comparison.
        written.push_back(Record(3, 100, uint8_t(i)));
        content.insert(content.end(), written.back().begin(), written.back().end());
    }
    WriteGzip("Cache\\Log\\edge.flimbs", content);
    // Counting the 12-byte header, the third record covers bytes 212 to 311 and the buffer ends at
    // 256, so its two parts must be put together again.
    NetInfoFileReader small(256);
    ASSERT_TRUE(small.Open("Cache\\Log\\edge.flimbs"));
    EXPECT_EQ(ReadAll(small), written);

    const Bytes largest = Record(25, 65535, 'x');
    // The tick behind the largest record shows that its length was taken as 65535 and the next
    // record found right after it.
    WriteGzip("Cache\\Log\\largest.flimbs", Join({Header(), largest, Record(4, 6)}));
    NetInfoFileReader reader;
    ASSERT_TRUE(reader.Open("Cache\\Log\\largest.flimbs"));
    EXPECT_EQ(ReadAll(reader), (std::vector<Bytes>{largest, Record(4, 6)}));
}

TEST(NetInfoFile, ACutOrImpossibleRecordEndsTheReading)
{
    // A record cut by the end of the file is not delivered.
    Bytes cut = Join({Header(), Record(4, 6), Record(3, 140)});
    // Leaves 130 of the last record's 140 bytes. The tick before it is still delivered, and a cut
    // does not set Damaged(), unlike the impossible length below.
    cut.resize(cut.size() - 10);
    WriteGzip("Cache\\Log\\cut.flimbs", cut);
    NetInfoFileReader reader;
    ASSERT_TRUE(reader.Open("Cache\\Log\\cut.flimbs"));
    EXPECT_EQ(ReadAll(reader).size(), 1u);
    EXPECT_FALSE(reader.Damaged());

    // A length of 5 cannot be a record: the reading stops there, damaged.
    Bytes five = Join({Header(), Record(4, 6), Bytes{4, 0, 5, 0, 0}, Record(4, 6)});
    WriteGzip("Cache\\Log\\five.flimbs", five);
    NetInfoFileReader damaged;
    ASSERT_TRUE(damaged.Open("Cache\\Log\\five.flimbs"));
    // The second tick is intact but must not be delivered: with a wrong length there is no telling
    // where the next record begins.
    EXPECT_EQ(ReadAll(damaged).size(), 1u);
    EXPECT_TRUE(damaged.Damaged());
}

// The compressed stream must end properly: each fault ends the reading after the whole
// records inflated before it, and says why and at which byte of the file.
TEST(NetInfoFile, TheCompressedStreamsFaultsAreNamedAfterTheRecordsBeforeThem)
{
    const Bytes content = Join({Header(), Record(4, 6), Record(3, 140, 7), Record(4, 6)});
    // Compresses the data into one gzip member and returns its bytes. The calls share one scratch
    // file, rewritten each time, and it is closed before it is read back so that the trailer is
    // there.
    const auto member = [](const Bytes& data) {
        const std::string host = GetUserPath("Cache\\Log\\member.tmp");
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        gzFile file = gzopen(host.c_str(), "wb");
        gzwrite(file, data.data(), unsigned(data.size()));
        gzclose(file);
        std::ifstream in(host, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    };
    const Bytes whole = member(content);
    const auto with = [&](const Bytes& more) { return Join({whole, more}); };
    Bytes badCrc = whole;
    // The trailer's last 8 bytes are the CRC-32 and then the size, so this flips one bit of the
    // CRC and leaves the deflate data whole. The three records therefore still come out before the
    // fault.
    badCrc[badCrc.size() - 8] ^= 1;
    Bytes badDeflate = whole;
    badDeflate[12] = 0xFF; // the first block's header: an invalid block type
    // An empty `fault` means a proper end. `at` is the expected byte in the file, with 0 for a
    // place that is not checked, and `records` is how many come out first, with 0 meaning that
    // Open itself must fail.
    const struct {
        const char* label;
        Bytes file;
        std::string fault;
        uint64_t at;
        size_t records;
    } cases[] = {
        {"whole", whole, "", 0, 3},
        {"a second member", with(member(Record(4, 6))), "", 0, 4},
        {"an empty member, as an append that wrote nothing leaves", with(member({})), "", 0, 3},
        {"a second recording", with(member(content)), "another recording follows this one", whole.size(), 3},
        {"trailer cut off", Bytes(whole.begin(), whole.end() - 8), "the file is cut short", whole.size() - 8, 3},
        {"junk after the end", with({'j', 'u', 'n', 'k'}), "data follows the end of the compressed stream",
         whole.size(), 3},
        {"zeros after the end", with(Bytes(16, 0)), "data follows the end of the compressed stream", whole.size(), 3},
        {"a gzip-like start after the end", with({0x1f, 0x00, 0x08, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}),
         "data follows the end of the compressed stream", whole.size(), 3},
        {"wrong CRC-32", badCrc, "the compressed data's CRC-32 or size is wrong", 0, 3},
        {"damaged deflate data", badDeflate, "the compressed data is damaged", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteRaw("Cache\\Log\\fault.flimbs", c.file);
        NetInfoFileReader reader;
        if (c.records == 0) {
            EXPECT_FALSE(reader.Open("Cache\\Log\\fault.flimbs")) << "not even the header inflates";
            continue;
        }
        ASSERT_TRUE(reader.Open("Cache\\Log\\fault.flimbs"));
        EXPECT_EQ(ReadAll(reader).size(), c.records);
        EXPECT_EQ(reader.Fault(), c.fault);
        // Faults of the compressed stream are told by Fault() alone; the records that were
        // delivered had valid lengths.
        EXPECT_FALSE(reader.Damaged());
        if (!c.fault.empty()) {
            // The position counts bytes of the file on the disk, not of the inflated content,
            // which is why the table gives it in terms of whole.size().
            EXPECT_TRUE(reader.FaultInCompressedFile());
            if (c.at) {
                EXPECT_EQ(reader.FaultAt(), c.at);
            }
        }
    }
}

TEST(NetInfoFile, AWriterThatCannotOpenWritesNothing)
{
    NetInfoFileWriter writer;
    // The path leads out of the user folder, so it is refused. The writer must then take further
    // calls quietly: WriteRecord does nothing, and Close returns true because there is nothing
    // that could fail to be written.
    EXPECT_FALSE(writer.Open("..\\outside.flimbs"));
    const Bytes tick = Record(4, 6);
    writer.WriteRecord(tick.data());
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_TRUE(writer.Close());
}

} // namespace
