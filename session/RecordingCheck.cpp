/*
 * Judges a recording by reading its records one after another, without playing them.
 * CheckRecording stops at the first fault with an error text and sets ok only at the very end,
 * after gathering the level, the update count and whether the recording was closed.
 * CheckRecordingOfLevel builds on that result and withdraws ok when the recording is not closed or
 * belongs to another level.
 */
#include "session/RecordingCheck.h"

#include "app/StringUtil.h"
#include "session/NetCommand.h"
#include "session/NetInfoFile.h"

#include <vector>

RecordingCheck CheckRecording(const std::string& path)
{
    RecordingCheck check;
    NetInfoFileReader reader(kMaxNetRecord);
    if (path.empty() || !reader.Open(path)) {
        check.error = "[" + path + "] is missing or is not a recording";
        return check;
    }
    bool gameData = false;
    bool lastClosesCatchUp = false;
    std::vector<uint8_t> copy;
    while (const uint8_t* stored = reader.ReadRecord()) {
        // The length is little-endian: bytes 0x10 and 0x01 give 272.
        const size_t length = size_t(stored[2] | stored[3] << 8);
        copy.assign(stored, stored + length);
        const RecordFault fault = ValidateRecord(copy.data(), copy.size());
        if (fault != RecordFault::None) {
            check.error = "[" + path + "] holds an invalid record (" + RecordFaultText(fault) + ")";
            return check;
        }
        const uint8_t id = copy[0];
        if (id == kCmdGameData && !gameData) {
            gameData = true;
            check.level = GetText(copy.data(), netfield::kGameDataName, netfield::kGameDataNameBytes);
        }
        if (id == kCmdUpdateFlimbs)
            ++check.updates;
        // Overwritten by every record, so only the last one counts: a closing NetLoad followed by
        // anything else leaves this false.
        lastClosesCatchUp = id == kCmdNetLoad && GetU32(copy.data(), netfield::kNetLoadStart) == 0;
    }
    if (reader.Damaged()) {
        check.error = "[" + path + "] is damaged";
        return check;
    }
    if (!gameData) {
        check.error = "[" + path + "] names no level";
        return check;
    }
    check.closed = lastClosesCatchUp;
    check.ok = true;
    return check;
}

RecordingCheck CheckRecordingOfLevel(const std::string& path, const std::string& levelName)
{
    RecordingCheck check = CheckRecording(path);
    if (!check.ok)
        return check;
    // An unclosed recording passes CheckRecording and is refused only here.
    if (!check.closed) {
        check.ok = false;
        check.error = "[" + path + "] is cut short";
    } else if (!EqualsNoCase(GetFileTitle(check.level, true), GetFileTitle(levelName, true))) {
        check.ok = false;
        check.error = "[" + path + "] is a recording of " + check.level;
    }
    return check;
}
