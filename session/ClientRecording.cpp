// The client's recording of what it executes, saved playbacks and the playback slots.
#include "app/FileManager.h"
#include "app/GameException.h"
#include "app/GzipFile.h"
#include "app/HostPath.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "game/LevelNames.h"
#include "session/NetInfoFile.h"
#include "modes/ModeServices.h"
#include "session/CameraView.h"
#include "session/ClientCommandState.h"
#include "session/GameClient.h"
#include "session/NetInfoFile.h"
#include "session/SessionGame.h"
#include "world/ViewServices.h"

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

bool UserFileExists(const std::string& gamePath)
{
    std::error_code error;
    return fs::exists(GetUserPath(gamePath), error);
}

void RemoveUserFile(const std::string& gamePath)
{
    const std::string host = HostPathForWrite(gamePath);
    std::error_code error;
    if (!host.empty())
        fs::remove(host, error);
}

void LogSaved(bool ok, const std::string& path)
{
    if (ok)
        WriteLogChannel(4, "Saved to %s\n", path.c_str());
    else
        WriteLogChannel(4, "Failed to save to %s. Couldn't open file.\n", path.c_str());
    // The player sees the outcome in the console (channel 4) and, after the in-game menu's
    // Save, as a notice in the HUD's message log.
}

NetRecord ClosingNetLoad()
{
    NetRecord closing = MakeNetLoad(0, 1);
    closing[1] = static_cast<uint8_t>(ClientUpdateCounter());
    return closing;
}

// A name for a playback file from outside: one plain file name.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos && name != "." && name != "..";
}

} // namespace

std::string TempRecordingPath()
{
    return PlaybackFolder() + "temp.flimbs";
}

std::string GameClient::PlaybackPath(const std::string& name, bool fullPath)
{
    if (fullPath)
        return name;
    const std::string folder = PlaybackFolder();
    if (name.empty()) {
        std::string level = GetFileTitle(SessionGame().LoadedLevel().name, true);
        if (level.empty())
            level = "playback";
        for (int n = 0; n < 1000; ++n) {
            const std::string path = StringPrintf("%s%s_%03d.flimbs", folder.c_str(), level.c_str(), n);
            if (!UserFileExists(path))
                return path;
        }
        WriteLog("No free playback number for %s\n", level.c_str());
        return {};
    }
    if (!IsPlainName(name)) {
        WriteLog("Refused playback name [%s]\n", name.c_str());
        return {};
    }
    if (name[0] == '$')
        return folder + "Abnormal\\" + name + ".flimbs";
    return folder + name + ".flimbs";
}

bool GameClient::OpenTempRecording(const std::string&)
{
    ClientCommandState& state = CommandState();
    if (!state.recordingAllowed)
        return false;
    state.recording = std::make_unique<NetInfoFileWriter>();
    state.recording->compressed = true;
    if (!state.recording->Open(TempRecordingPath())) {
        WriteLog("Couldn't open the recording %s\n", TempRecordingPath().c_str());
        state.recording.reset();
        return false;
    }
    return true;
}

void GameClient::CloseRecording()
{
    ClientCommandState& state = CommandState();
    if (state.recording)
        state.recording->Close();
    state.recording.reset();
}

void GameClient::DiscardTempRecording()
{
    CloseRecording();
    RemoveUserFile(TempRecordingPath());
}

bool GameClient::SavePlayback(const std::string& name, bool fullPath)
{
    ClientCommandState& state = CommandState();
    const std::string target = PlaybackPath(name, fullPath);
    if (target.empty()) {
        LogSaved(false, name);
        return false;
    }
    // The recording so far must be on the disk; recording goes on in the same file.
    if (state.recording) {
        state.recording->Close();
        // A recording whose file was lost starts again with its header.
        if (!state.recording->Open(TempRecordingPath(), UserFileExists(TempRecordingPath()))) {
            WriteLog("Couldn't reopen the recording %s\n", TempRecordingPath().c_str());
            state.recording.reset();
        }
    }
    const std::string partial = target + ".part";
    bool ok = UserFileExists(TempRecordingPath()) && GzipFileCopy(TempRecordingPath(), partial, true);
    if (ok) {
        NetInfoFileWriter writer;
        writer.compressed = true;
        ok = writer.Open(partial, true);
        if (ok) {
            writer.WriteRecord(CurrentCameraView().data());
            writer.WriteRecord(ClosingNetLoad().data());
            ok = writer.Close();
        }
    }
    if (ok) {
        const std::string from = HostPathForWrite(partial);
        const std::string to = HostPathForWrite(target);
        std::error_code error;
        fs::rename(from, to, error);
        ok = !error && !to.empty();
    }
    if (!ok)
        RemoveUserFile(partial);
    LogSaved(ok, target);
    return ok;
}

bool GameClient::SavePlaybackAs(const std::string& name, bool fullPath)
{
    const PlaybackSlot& slot = CommandState().slots[0];
    if (slot.records.empty())
        return false;
    const std::string target = PlaybackPath(name, fullPath);
    NetInfoFileWriter writer;
    bool ok = !target.empty() && writer.Open(target);
    if (ok) {
        for (size_t i = 0; i < slot.cursor && i < slot.records.size(); ++i)
            writer.WriteRecord(slot.records[i].data());
        writer.WriteRecord(ClosingNetLoad().data());
        ok = writer.Close();
    }
    LogSaved(ok, target.empty() ? name : target);
    return ok;
}

std::string GameClient::SaveSlots()
{
    const ClientCommandState& state = CommandState();
    if (state.slots[0].records.empty())
        return {};
    const std::string target = PlaybackPath("");
    NetInfoFileWriter writer;
    if (target.empty() || !writer.Open(target))
        return {};
    for (const PlaybackSlot& slot : state.slots)
        for (const NetRecord& record : slot.records)
            writer.WriteRecord(record.data());
    return writer.Close() ? target : std::string();
}

namespace {

// Ticks run one update each, in order: every tick must carry the update after the one
// before it, in its stamp byte and, when the writer set it, in its high stamp byte.
class TickSequence {
public:
    // Empty when the tick follows on, else why not.
    std::string Follow(const uint8_t* tick)
    {
        const bool marked = (tick[5] & kHighStampMark) != 0;
        const uint32_t stamp = marked ? uint32_t(tick[5] & 0x7F) << 8 | tick[1] : tick[1];
        const uint32_t mask = marked ? 0x7FFFu : 0xFFu;
        std::string fault;
        if (next_) {
            const uint32_t expected = *next_;
            // Before the first marked tick only the low byte of the update is known.
            const uint32_t ahead = (stamp - expected) & (highKnown_ ? mask : 0xFFu);
            if (ahead != 0 && ahead > mask / 2)
                fault = StringPrintf("the tick of update %u repeats (update %u expected)",
                                     expected - ((expected - stamp) & mask), expected);
            else if (ahead != 0)
                fault = StringPrintf("the ticks skip %u update%s after update %u", ahead, ahead == 1 ? "" : "s", expected - 1);
            if (!fault.empty())
                return fault;
            next_ = marked && !highKnown_ ? stamp + 1 : expected + 1;
        } else {
            next_ = stamp + 1;
        }
        highKnown_ = highKnown_ || marked;
        ++count_;
        return fault;
    }
    uint32_t Count() const { return count_; }

private:
    std::optional<uint32_t> next_;
    bool highKnown_ = false;
    uint32_t count_ = 0;
};

} // namespace

void GameClient::LoadPlayback(const std::string& path)
{
    ClientCommandState& state = CommandState();
    PlaybackSlot* slot = nullptr;
    for (PlaybackSlot& candidate : state.slots)
        if (candidate.Free()) {
            slot = &candidate;
            break;
        }
    if (!slot)
        throw GameException("There are no open playback slots");
    state.playbackLength = 0;
    NetInfoFileReader reader(kMaxNetRecord);
    const auto damaged = [&](uint64_t at, const std::string& reason) {
        return GameException(StringPrintf("Playback file [%s] is damaged at byte %llu: %s", path.c_str(),
                                          static_cast<unsigned long long>(at), reason.c_str()));
    };
    // The reader's own fault: its byte is one of the compressed file or of the content.
    const auto readerFault = [&](const std::string& reason) {
        return GameException(StringPrintf("Playback file [%s] is damaged at byte %llu%s: %s", path.c_str(),
                                          static_cast<unsigned long long>(reader.FaultAt()),
                                          reader.FaultInCompressedFile() ? " of the compressed file"
                                          : reader.Compressed()            ? " of the unpacked data"
                                                                           : "",
                                          reason.c_str()));
    };
    if (!reader.Open(path)) {
        if (reader.Fault().empty())
            throw GameException(StringPrintf("Playback file [%s] is damaged or missing", path.c_str()));
        throw readerFault(reader.Fault());
    }
    std::vector<NetRecord> records;
    size_t storedBytes = 0;
    size_t readRecords = 0;
    TickSequence ticks;
    // The update of the last record; a level's first record starts a block above 0 so that
    // a stamp behind it is seen.
    std::optional<uint32_t> lastUpdate;
    while (const uint8_t* stored = reader.ReadRecord()) {
        NetRecord record = NetRecord::Copy(stored);
        const uint64_t at = reader.RecordsEnd() - record.size();
        if (const RecordFault fault = ValidateRecord(record.data(), record.size()); fault != RecordFault::None)
            throw damaged(at, StringPrintf("a record of command %u is not valid (%s)", record.Command(),
                                           RecordFaultText(fault)));
        // Records that are not played count too: millions of them cost time all the same.
        if (++readRecords > kMaxPlaybackRecords)
            throw damaged(at, StringPrintf("it holds more than %zu records or %zu bytes", kMaxPlaybackRecords,
                                           kMaxPlaybackBytes));
        if (!NetCommandTable[record.Command()].clientRecords)
            continue;
        const uint8_t stamp = record.data()[1];
        if (record.Command() == kCmdGameData) {
            // Another recording joined on behind this one would play on to its own end.
            if (ticks.Count() > 0)
                throw damaged(at, "a second GAMEDATA follows the ticks of the first");
        }
        if (record.Command() == kCmdUpdateFlimbs) {
            const std::string fault = ticks.Follow(record.data());
            if (!fault.empty())
                throw damaged(at, fault);
            if (ticks.Count() > kMaxPlaybackUpdates)
                throw damaged(at, StringPrintf("it holds more than %u updates", kMaxPlaybackUpdates));
        }
        if (record.Command() == kCmdGameData || !lastUpdate)
            lastUpdate = 256u + stamp;
        const uint32_t update = RebuildUpdateNumber(*lastUpdate, stamp);
        if (update < *lastUpdate)
            throw damaged(at, StringPrintf("a record goes back %u updates", *lastUpdate - update));
        lastUpdate = update;
        if (record.Command() == kCmdGameData && !CurrentGameMode()) {
            SessionLevelInfo info;
            const std::string level = GetText(record.data(), netfield::kGameDataName, netfield::kGameDataNameBytes);
            // Another version of the level would play to another end: refused, not warned
            // about. A recorded CRC of 0 matches only a level that has none either.
            const uint32_t recorded = GetU32(record.data(), netfield::kGameDataCrc);
            if (SessionGame().ResolveLevel(level, info) && info.crc != 0 && info.crc != recorded)
                throw GameException(StringPrintf("Playback file [%s] was recorded on another version of level %s",
                                                 path.c_str(), level.c_str()));
        }
        storedBytes += record.size();
        if (records.size() >= kMaxPlaybackRecords || storedBytes > kMaxPlaybackBytes)
            throw damaged(at, StringPrintf("it holds more than %zu records or %zu bytes", kMaxPlaybackRecords,
                                           kMaxPlaybackBytes));
        records.push_back(std::move(record));
    }
    std::string fault = reader.Fault();
    // Whole data that ends inside a record was never cut: what follows the last record is
    // no record, or a record longer than what is left.
    const bool endsInRecord = reader.CutShort() && !reader.FaultInCompressedFile();
    const bool wholeStream = endsInRecord && reader.Compressed();
    const size_t leftover = reader.LeftoverSize();
    if (endsInRecord && leftover > 0 && reader.Leftover()[0] >= kNetCommandCount)
        throw damaged(reader.RecordsEnd(), StringPrintf("%zu bytes that are no record follow the last record", leftover));
    if (wholeStream && leftover >= 4) {
        const uint8_t* rest = reader.Leftover();
        throw damaged(reader.RecordsEnd(), StringPrintf("a record of %u bytes is longer than the %zu bytes that follow",
                                                        unsigned(rest[2] | rest[3] << 8), leftover));
    }
    if (wholeStream)
        throw damaged(reader.RecordsEnd(), StringPrintf("%zu bytes that are no record follow the last record", leftover));
    if (!fault.empty())
        throw readerFault(fault);
    // A header alone plays nothing on no level.
    if (records.empty())
        throw damaged(reader.RecordsEnd(), "the playback names no level");
    reader.Close();
    slot->records = std::move(records);
    slot->cursor = 0;
    state.playbackLength = ticks.Count();
    state.playbackPath = path;
}

void GameClient::ClearPlaybackSlots()
{
    ClientCommandState& state = CommandState();
    for (PlaybackSlot& slot : state.slots) {
        slot.records.clear();
        slot.cursor = 0;
    }
    state.playbackLength = 0;
}

void GameClient::SeekPlayback(uint32_t update)
{
    const uint32_t counter = ClientUpdateCounter();
    if (update >= counter) {
        RunPlayback(update - counter);
        return;
    }
    CommandState().slots[0].cursor = 0;
    RunPlayback(update);
}

bool GameClient::RewindPlayback()
{
    ClientCommandState& state = CommandState();
    PlaybackSlot& slot = state.slots[0];
    if (slot.records.empty())
        return false;
    slot.cursor = 0;
    state.playbackEnded = false;
    return true;
}

void GameClient::RunPlayback(uint32_t count)
{
    ClientCommandState& state = CommandState();
    PlaybackSlot& slot = state.slots[0];
    if (slot.records.empty() || count == 0)
        return;
    state.drawing = false;
    uint32_t done = 0;
    while (done < count && !slot.Free()) {
        // A copy: executing GAMEDATA may reload the slots' owner state.
        const NetRecord record = slot.records[slot.cursor++];
        ExecuteCommand(record.data());
        RecordExecuted(record.data(), true);
        if (record.Command() == kCmdUpdateFlimbs)
            ++done;
    }
    // A run that used up the recording ends a playback session as the timed feed does.
    if (slot.Free()) {
        state.playbackEnded = true;
        if (state.sessionKind == kPlaybackPlaying || state.sessionKind == kPlaybackPaused)
            state.sessionKind = kPlaybackFinished;
    }
    state.drawing = true;
}
