// Server listing answers from untrusted bytes: parsed, reported entry by entry and shown in
// the server browser's grid, one to three answers in a row, then sorted by a column. The
// grid never shows more rows than the window keeps, and every cell reads.
//
// Input: byte 0 picks the sort column and order, byte 1 the number of answers; the rest is
// cut into that many answer bodies.
#include "FuzzHome.h"
#include "multiplayer/ServerBrowser.h"
#include "multiplayer/ServerListenerProcesses.h"
#include "net/NetSettings.h"
#include "net/ServerListing.h"
#include "net/WebStats.h"
#include "net/flimbsworld.pb.h"

#include <google/protobuf/stubs/logging.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

void IgnoreProtobufLog(google::protobuf::LogLevel, const char*, int, const std::string&) {}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseTemporaryHome();
    DiscardLog();
    google::protobuf::SetLogHandler(IgnoreProtobufLog);
    // Nothing leaves the machine: no statistics service, the LAN on loopback without a group.
    GlobalWebStats().SetBaseUrls({});
    GetNetSettings().lanGroup = "127.0.0.1";
    GetNetSettings().lanPort = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static auto window = std::make_unique<ServerGridWindow>();
    window->SetSource(true); // an empty grid
    const size_t answers = size_t(data[1] % 3) + 1;
    const size_t bodySize = (size - 2) / answers;
    for (size_t i = 0; i < answers; ++i) {
        const size_t start = 2 + i * bodySize;
        const size_t length = i + 1 == answers ? size - start : bodySize;
        flimbsworld::ServerListing listing;
        ParseServerListing(std::string(reinterpret_cast<const char*>(data) + start, length), listing);
        ReportListedServers(listing, &ServerGridWindow::OnServerEvent, window.get());
    }
    DataGridView& grid = *window->Grid();
    grid.SortByColumn(int(data[0] % grid.ColumnCount()), (data[0] & 0x80) != 0);
    Check(grid.RowCount() <= window->RowCount());
    for (size_t row = 0; row < grid.RowCount(); ++row)
        for (size_t column = 0; column < grid.ColumnCount(); ++column)
            (void)grid.Column(column)->CellText(*grid.RowAt(int(row)));
    return 0;
}
