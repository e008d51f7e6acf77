/*
 * Builds, checks and reads the binary records that carry the session's commands. NetCommandTable
 * ties a command number to its name and size, and both directions rest on it: the builders take
 * the record length from it through Fixed and Variable, and ValidateRecord compares incoming
 * lengths with it. A received record has to pass ValidateRecord before its fields are read,
 * because the readers go by the length the record states and by fixed offsets. Two further
 * functions recover a full update number from the one-byte stamp of a record and test whether that
 * number can be right.
 */
#include "session/NetCommand.h"

#include "app/StringUtil.h"

#include <algorithm>
#include <cstring>

using namespace netfield;

// Indexed by command number, so the order of the rows is part of the protocol and a row must stay
// at its kCmd value. The first value is the record's whole length in bytes. Where the second flag
// (variableLength) is set, it is the length of the fixed part, and a zero-terminated text follows.
const std::array<NetCommandSpec, kNetCommandCount> NetCommandTable = {{
    {14, "STARTGAME", true, false, true},
    {32, "CREATE_FLIMB", true, false, true},
    {16, "UPDATE_FLIMB_TYPE", true, false, true},
    {140, "CHAT", false, false, false},
    {6, "UPDATE_FLIMBS", true, false, true},
    {12, "HIGHLIGHT", true, false, true},
    {32, "PLAYERID", false, false, false},
    {66, "UPDATE_USERNAME", true, false, false},
    {64, "NEWPLAYER", true, false, false},
    {116, "GAMEDATA", true, false, true},
    {20, "NETRESULT", true, false, false},
    {16, "CHECKSUM", false, false, false},
    {8, "SPING", false, false, false},
    {12, "GAMEOVER", true, false, false},
    {10, "GULPCHANGE", true, false, true},
    {38, "REQUESTPING", false, false, false},
    {16, "TEAMCHANGE", true, false, true},
    {16, "NETLOAD", false, false, false},
    {52, "AUTHENICATE", false, false, false},
    {268, "FILETX", false, false, false},
    {12, "KEYCHANGE", true, false, false},
    {16, "ACTIONSELECT", true, false, false},
    {12, "CHANGE_GAMEMODE", true, false, false},
    {6, "KEEP_ALIVE", false, false, false},
    {304, "NETBASH", true, false, true},
    {20, "UPDATE_TRAP", true, true, true},
    {6, "GAME_MODE_OPTIONS", true, true, true},
    {16, "UPATE_GROUP", true, false, true},
    {10, "UPATE_MODIFIER", true, true, true},
    {16, "CAMERA_VIEW", false, false, false},
    {24, "SESSION", true, false, false},
    {6, "UPDATE_MORPH_COUNT", true, true, true},
    {16, "SET_HOST_VARIABLE", true, false, false},
    {12, "NETINFO_CTRL", false, false, false},
    {8, "NETINFO_ACK", false, false, false},
    {24, "DECORATION", true, false, true},
    {1312, "FILEDATA", false, false, false},
    {148, "LEVELQUERY", false, false, false},
    {28, "PROFILEID", true, false, false},
    {12, "BATTLESKILL", true, false, true},
    {12, "FREEZETIME", true, false, true},
}};

// The number is tested before it is used as an index, so a negative or too large one gives a
// printable name as well.
const char* NetCommandName(int id)
{
    return id >= 0 && id < kNetCommandCount ? NetCommandTable[static_cast<size_t>(id)].name : "UNKNOWN";
}

// The position in the list is the code, from 0 for NR_FILENOTFOUND to 20 for NR_RESET; a higher
// code gives an empty string, not null, so the result can go straight into a log format.
const char* NetResultName(uint32_t code)
{
    static const char* const names[] = {
        "NR_FILENOTFOUND", "NR_READFAIL",        "NR_LOADLEVELOK",     "NR_BADCHECKSUM",   "NR_BADCRC",
        "NR_BADSIZE",      "NR_MEMERR",          "NR_WRONGVERSION",    "NR_BADFORMAT",     "NR_VERSIONOK",
        "NR_LEVELNOTAVAIL", "NR_AUTHENTICATEFAIL", "NR_LEVELDOWNLOADED", "NR_WAITFORPLAYERS", "NR_CONTINUEGAME",
        "NR_UDPPORT",      "NR_MS_PER_UPDATE",   "NR_HOST_RUN",        "NR_HOST_PAUSE",    "NR_CONNECT",
        "NR_RESET",
    };
    return code < std::size(names) ? names[code] : "";
}

// The value is moved by its bits through GetU32, so it shares the byte order of the integer
// fields; memcpy does this without breaking the aliasing rules.
float GetF32(const uint8_t* p, size_t at)
{
    const uint32_t bits = GetU32(p, at);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void PutF32(uint8_t* p, size_t at, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(p, at, bits);
}

// Reads up to the first zero byte or the end of the field, whichever comes first, so a field
// filled to its last byte is still read within its bounds.
std::string GetText(const uint8_t* p, size_t at, size_t bytes)
{
    const auto* begin = reinterpret_cast<const char*>(p + at);
    return std::string(begin, strnlen(begin, bytes));
}

// The bytes start as zeros, so a field that a builder does not set goes out as 0. A length below
// the header size is raised to it, since the command and length are written here; the length is
// stored as 16 bits.
NetRecord::NetRecord(uint8_t command, size_t length) : bytes_(std::max(length, kNetHeaderSize), 0)
{
    bytes_[0] = command;
    PutU16(bytes_.data(), 2, static_cast<uint16_t>(bytes_.size()));
}

// Copies as many bytes as the record itself states, so the length must have been checked against
// the buffer beforehand.
NetRecord NetRecord::Copy(const uint8_t* record)
{
    NetRecord copy;
    copy.bytes_.assign(record, record + RecordLength(record));
    return copy;
}

// Keeps at most bytes - 1 bytes of the text and zeroes the rest of the field, so it ends in a
// zero: an 8-byte field given "abcdefghij" holds "abcdefg". The caller must keep at + bytes within
// the record, which is not tested here.
NetRecord& NetRecord::Text(size_t at, size_t bytes, std::string_view text)
{
    if (bytes == 0)
        return *this;
    const size_t n = std::min(text.size(), bytes - 1);
    std::memcpy(bytes_.data() + at, text.data(), n);
    std::memset(bytes_.data() + at + n, 0, bytes - n);
    return *this;
}

// Finds the update number whose low byte is the stamp and which lies nearest to the counter, at
// most 128 away from it.
uint32_t RebuildUpdateNumber(uint32_t counter, uint8_t stamp)
{
    const int32_t d = static_cast<int32_t>(stamp) - static_cast<int32_t>(counter % 256);
    // Starts in the counter's own block of 256 and moves one block when the stamp lies more than
    // half a block away. Counter 510 is block 1, low byte 254: stamp 3 differs by -251, so block 2
    // gives 515. The other way round, counter 515 with stamp 254 differs by 251 and gives 510.
    int64_t block = counter / 256;
    if (d > 127)
        --block;
    if (d < -127)
        ++block;
    // Signed 64-bit arithmetic lets results outside the range show up: counter 2 with stamp 250
    // would give -6, and the counter is returned instead.
    const int64_t n = block * 256 + stamp;
    return n < 0 || n > int64_t(UINT32_MAX) ? counter : static_cast<uint32_t>(n);
}

// ---- Validation -------------------------------------------------------------------------

const char* RecordFaultText(RecordFault fault)
{
    switch (fault) {
    case RecordFault::None:
        return "valid";
    case RecordFault::TooShort:
        return "truncated record";
    case RecordFault::BadId:
        return "invalid type";
    case RecordFault::BadSize:
        return "invalid CMD SIZE";
    case RecordFault::NoTerminator:
        return "unterminated text";
    case RecordFault::BadField:
        return "field out of range";
    }
    // Reached only by a value that is none of the enumerators.
    return "invalid";
}

namespace {

// Types 0 to 21 are accepted in UPDATE_FLIMB_TYPE; 255 is let through separately.
constexpr uint8_t kNetFlimbTypeCount = 22;

// Cuts an unterminated text by overwriting the last byte of its field, so such a record is
// repaired and not refused. The field must be at least one byte long.
void ForceNul(uint8_t* record, size_t at, size_t bytes)
{
    record[at + bytes - 1] = 0;
}

// Takes the full 32 bits, so a wide field is compared before it is narrowed: 256 is refused and
// not mistaken for player 0.
bool IsPlayer(uint32_t v)
{
    return v < kMaxPlayers;
}

// A group byte: a group, or the spectator and any-group values.
bool IsGroupOrSpecial(uint8_t v)
{
    return v < 8 || v == kSpectatorGroup || v == kAnyGroup;
}

// Tests the fields that have a limited range and closes the fixed text fields in place, so the
// record may be changed. It reads at fixed offsets without looking at the length, which
// ValidateRecord must have matched to the command first.
bool CheckFields(uint8_t* r)
{
    switch (RecordCommand(r)) {
    case kCmdUpdateFlimbType: {
        const uint8_t type = r[kFlimbTypeType];
        const uint8_t sub = r[kFlimbTypeSubKind];
        if (sub == 'B')
            return true; // byte 6 names a group; the executor bounds it
        return type < kNetFlimbTypeCount || type == 255;
    }
    case kCmdChat:
        ForceNul(r, kChatText, kChatTextField);
        // Numbers from 254 up are speakers that are not players; the chat handler shows them
        // without needing a player record.
        return IsPlayer(r[kChatSpeaker]) || r[kChatSpeaker] >= 254;
    case kCmdHighlight:
        return IsPlayer(GetU32(r, kHighlightWord) >> 16);
    case kCmdPlayerId:
        return IsPlayer(r[kPlayerIdClient]);
    case kCmdUpdateUsername:
        ForceNul(r, kUserName, kUserNameBytes);
        ForceNul(r, kPassword, kPasswordBytes);
        return IsPlayer(r[kUserPlayer]);
    case kCmdNewPlayer:
        ForceNul(r, kNewPlayerName, kNewPlayerNameBytes);
        ForceNul(r, kNewPlayerText2, kNewPlayerText2Bytes);
        return IsPlayer(r[kNewPlayerId]) && IsGroupOrSpecial(r[kNewPlayerGroup]);
    case kCmdGameData:
        ForceNul(r, kGameDataName, kGameDataNameBytes);
        return true;
    case kCmdNetResult:
        return IsPlayer(r[kNetResultPlayer]) || r[kNetResultPlayer] == 255;
    case kCmdSPing:
        return IsPlayer(r[kSPingPlayer]);
    case kCmdTeamChange:
        return (IsPlayer(GetU32(r, kTeamChangePlayer)) || GetU32(r, kTeamChangePlayer) == 255) &&
               IsGroupOrSpecial(r[kTeamChangeGroup]) && (r[kTeamChangeTeam] < 8 || r[kTeamChangeTeam] == 255);
    case kCmdActionSelect:
        return r[kActionSelectAction] < 11 && r[kActionSelectGroup] < 8;
    case kCmdNetBash:
        ForceNul(r, kNetBashName, kNetBashNameBytes);
        return true;
    case kCmdDecoration:
        ForceNul(r, kDecorationName, kDecorationNameBytes);
        return true;
    case kCmdFileData:
        ForceNul(r, kFileName, kFileNameBytes);
        // The count may not exceed the chunk a record has room for. The owner is tested only for
        // kind 1; with kind 0 its value does not matter.
        return GetU32(r, kFileCount) <= kFileChunk && GetU32(r, kFileKind) <= 1 &&
               (GetU32(r, kFileKind) == 0 || IsPlayer(GetU32(r, kFileOwner)));
    case kCmdLevelQuery:
        ForceNul(r, kLevelQueryName, kLevelQueryNameBytes);
        return true;
    case kCmdProfileId:
        return IsPlayer(GetU32(r, kProfileIdPlayer));
    // Commands without a case here, KEYCHANGE for one, pass on their number and length alone, so
    // their handlers must bound the values they use.
    default:
        return true;
    }
}

} // namespace

// The order of the tests matters: the header must be there before the length is read, the number
// must be in range before it indexes the table, and the length must fit the command before
// CheckFields reads at its offsets. The record is writable because CheckFields may close its
// texts.
RecordFault ValidateRecord(uint8_t* record, size_t available)
{
    if (!record || available < kNetHeaderSize)
        return RecordFault::TooShort;
    const size_t length = RecordLength(record);
    // The stated length may be smaller than what is available, since more records can follow in
    // the same buffer, but not larger.
    if (length < kNetHeaderSize || length > available)
        return RecordFault::TooShort;
    if (RecordCommand(record) >= kNetCommandCount)
        return RecordFault::BadId;
    const NetCommandSpec& spec = NetCommandTable[RecordCommand(record)];
    // A variable record needs at least its closing zero after the fixed part: GAME_MODE_OPTIONS
    // has a fixed part of 6, so its shortest valid record is 7 bytes with an empty text.
    if (spec.variableLength) {
        if (length < size_t(spec.size) + 1 || record[length - 1] != 0)
            return RecordFault::NoTerminator;
    } else if (length != spec.size) {
        return RecordFault::BadSize;
    }
    return CheckFields(record) ? RecordFault::None : RecordFault::BadField;
}

// ---- Builders ---------------------------------------------------------------------------

namespace {

// The command must be a valid number, as it indexes the table untested. The remaining fields are
// zero until the builder sets them.
NetRecord Fixed(uint8_t command)
{
    return NetRecord(command, NetCommandTable[command].size);
}

// Puts the text right behind the fixed part, whose own fields the caller fills in afterwards.
NetRecord Variable(uint8_t command, std::string_view text)
{
    const size_t fixed = NetCommandTable[command].size;
    // The record's length is 16 bits: a text that would not fit is cut.
    const size_t n = std::min(text.size(), kMaxNetRecord - fixed - 1);
    // The extra byte is the closing zero that ValidateRecord asks for; the constructor has already
    // cleared it, so only the text is copied.
    NetRecord record(command, fixed + n + 1);
    std::memcpy(record.data() + fixed, text.data(), n);
    return record;
}

} // namespace

NetRecord MakeStartGame(const std::array<uint8_t, 8>& groups)
{
    NetRecord r = Fixed(kCmdStartGame);
    for (size_t i = 0; i < 8; ++i)
        r.U8(kStartGameGroups + i, groups[i]);
    return r;
}

// Shares the CREATE_FLIMB record with MakeServerCreateFlimb: the kind byte 'c' together with the
// id of an existing flimb marks a move.
NetRecord MakeMoveFlimb(int32_t x, int32_t y, int16_t flimbId)
{
    NetRecord r = Fixed(kCmdCreateFlimb);
    r.U32(kCreateFlimbX, static_cast<uint32_t>(x)).U32(kCreateFlimbY, static_cast<uint32_t>(y));
    r.U16(kCreateFlimbId, static_cast<uint16_t>(flimbId)).U8(kCreateFlimbKind, 'c');
    return r;
}

NetRecord MakeServerCreateFlimb(int32_t x, int32_t y, uint8_t type, uint8_t param)
{
    NetRecord r = Fixed(kCmdCreateFlimb);
    r.U32(kCreateFlimbX, static_cast<uint32_t>(x)).U32(kCreateFlimbY, static_cast<uint32_t>(y));
    // No flimb exists yet, so the id is 0xFFFF, which reads as -1 in a signed 16-bit field.
    r.U16(kCreateFlimbId, 0xFFFF).U8(kCreateFlimbKind, type).U8(kCreateFlimbFlags, 1).U8(kCreateFlimbGravity, 0);
    // The type is written as a u16 (byte 23 stays 0).
    r.U8(kCreateFlimbBehaviour, param).U16(kCreateFlimbType, 10).U16(kCreateFlimbEnergy, 13023);
    return r;
}

NetRecord MakeUpdateFlimbType(int16_t flimbId, uint8_t type, uint8_t subKind, uint32_t argument)
{
    NetRecord r = Fixed(kCmdUpdateFlimbType);
    r.U16(kFlimbTypeFlimb, static_cast<uint16_t>(flimbId)).U8(kFlimbTypeType, type).U8(kFlimbTypeSubKind, subKind);
    r.U32(kFlimbTypeArgument, argument);
    return r;
}

NetRecord MakeChat(std::string_view text, uint8_t speaker, uint8_t groupOnly, uint8_t typing)
{
    NetRecord r = Fixed(kCmdChat);
    // CutUtf8 shortens the text first, because Text cuts at a byte count and could split a
    // character of several bytes.
    r.Text(kChatText, kChatTextField, CutUtf8(text, kChatMaxText));
    r.U8(kChatSpeaker, speaker).U8(kChatGroupOnly, groupOnly).U8(kChatTyping, typing);
    return r;
}

NetRecord MakeUpdateFlimbs(uint8_t flags)
{
    return Fixed(kCmdUpdateFlimbs).U8(kRecordDelivery, flags);
}

NetRecord MakeHighlight(int16_t flimbId, uint8_t player, bool on)
{
    NetRecord r = Fixed(kCmdHighlight);
    r.U16(kHighlightFlimb, static_cast<uint16_t>(flimbId));
    // The player goes into the upper 16 bits and the state into the lowest one: player 3 switching
    // on gives 0x00030001, which the handler splits again with a shift and a mask.
    r.U32(kHighlightWord, static_cast<uint32_t>(player) << 16 | (on ? 1u : 0u));
    return r;
}

NetRecord MakePlayerId(uint8_t clientNumber, uint32_t serverCounter)
{
    return Fixed(kCmdPlayerId)
        .U8(kPlayerIdClient, clientNumber)
        .U16(kPlayerIdVersion, kProtocolVersion)
        .U32(kPlayerIdCounter, serverCounter);
}

NetRecord MakeUpdateUsername(std::string_view name, std::string_view password, uint8_t player)
{
    NetRecord r = Fixed(kCmdUpdateUsername);
    r.Text(kUserName, kUserNameBytes, name).Text(kPassword, kPasswordBytes, password).U8(kUserPlayer, player);
    return r;
}

// The record's second text field is not filled here and stays empty.
NetRecord MakeNewPlayer(uint8_t player, uint8_t kind, uint8_t group, std::string_view name, uint8_t flag59,
                        uint8_t flag60)
{
    NetRecord r = Fixed(kCmdNewPlayer);
    r.U8(kNewPlayerId, player).U8(kNewPlayerKind, kind).U8(kNewPlayerGroup, group);
    r.Text(kNewPlayerName, kNewPlayerNameBytes, name).U8(kNewPlayerActive, flag59).U8(kNewPlayerAdmin, flag60);
    return r;
}

NetRecord MakeGameData(std::string_view levelName, uint32_t crc, uint8_t loadQuick)
{
    NetRecord r = Fixed(kCmdGameData);
    r.Text(kGameDataName, kGameDataNameBytes, levelName).U32(kGameDataCrc, crc).U8(kGameDataLoadQuick, loadQuick);
    return r;
}

NetRecord MakeNetResult(uint32_t code, uint32_t value, uint8_t player)
{
    return Fixed(kCmdNetResult).U32(kNetResultCode, code).U32(kNetResultValue, value).U8(kNetResultPlayer, player);
}

NetRecord MakeChecksum(uint32_t checksum)
{
    return Fixed(kCmdChecksum).U32(kChecksumValue, checksum);
}

// The delivery flags are fixed here and not left to the caller: a ping is sent unordered and
// unreliable.
NetRecord MakeSPing(uint8_t value)
{
    return Fixed(kCmdSPing).U8(kRecordDelivery, kDeliveryUnordered | kDeliveryUnreliable).U8(kSPingPlayer, value);
}

NetRecord MakeGameOver(uint32_t counter)
{
    return Fixed(kCmdGameOver).U32(kGameOverCounter, counter);
}

NetRecord MakeGulpChange(int16_t flimbId, bool on)
{
    return Fixed(kCmdGulpChange).U16(kGulpChangeFlimb, static_cast<uint16_t>(flimbId)).U8(kGulpChangeOn, on ? 1 : 0);
}

NetRecord MakeRequestPing(const std::array<uint16_t, 16>& pings, uint8_t flags)
{
    NetRecord r = Fixed(kCmdRequestPing);
    r.U8(kRecordDelivery, flags);
    // Sixteen entries of two bytes take 32 of the record's 38 bytes.
    for (size_t i = 0; i < 16; ++i)
        r.U16(kRequestPingTimes + 2 * i, pings[i]);
    return r;
}

NetRecord MakeTeamChange(uint32_t player, uint8_t group, uint8_t team)
{
    return Fixed(kCmdTeamChange).U32(kTeamChangePlayer, player).U8(kTeamChangeGroup, group).U8(kTeamChangeTeam, team);
}

NetRecord MakeNetLoad(uint32_t start, uint32_t second)
{
    return Fixed(kCmdNetLoad).U32(kNetLoadStart, start).U32(kNetLoadSecond, second);
}

NetRecord MakeActionSelect(uint8_t action, uint8_t on, uint8_t group)
{
    return Fixed(kCmdActionSelect)
        .U8(kActionSelectAction, action)
        .U8(kActionSelectUses, on)
        .U8(kActionSelectGroup, group);
}

// ReadNetBash is the exact counterpart, so a field added or moved in one must be changed in the
// other. The signed values travel as their unsigned bit patterns and are cast back there.
NetRecord MakeNetBash(const NetBashArgs& a)
{
    NetRecord r = Fixed(kCmdNetBash);
    r.Text(kNetBashName, kNetBashNameBytes, a.brushFile).U32(kNetBashCrc, a.crc);
    r.U32(kNetBashA, static_cast<uint32_t>(a.a)).U32(kNetBashB, static_cast<uint32_t>(a.b));
    r.F32(kNetBashScaleX, a.scaleX).F32(kNetBashScaleY, a.scaleY).F32(kNetBashRotation, a.rotation);
    r.U32(kNetBashC, a.c).U32(kNetBashD, a.d).U32(kNetBashE, a.e).U8(kNetBashFlag, a.flag);
    return r;
}

NetBashArgs ReadNetBash(const uint8_t* r)
{
    NetBashArgs a;
    // A name longer than the field was cut when the record was built, so it can differ from the
    // one the sender passed in.
    a.brushFile = GetText(r, kNetBashName, kNetBashNameBytes);
    a.crc = GetU32(r, kNetBashCrc);
    a.a = static_cast<int32_t>(GetU32(r, kNetBashA));
    a.b = static_cast<int32_t>(GetU32(r, kNetBashB));
    a.scaleX = GetF32(r, kNetBashScaleX);
    a.scaleY = GetF32(r, kNetBashScaleY);
    a.rotation = GetF32(r, kNetBashRotation);
    a.c = GetU32(r, kNetBashC);
    a.d = GetU32(r, kNetBashD);
    a.e = GetU32(r, kNetBashE);
    a.flag = r[kNetBashFlag];
    return a;
}

NetRecord MakeUpdateTrap(uint32_t trapId, uint8_t trigger, int32_t flimbId, std::string_view xml)
{
    // The text must be known first, since it decides the record's length; the fixed fields lie in
    // front of it and are filled in next. A flimbId of -1 travels as 0xFFFFFFFF.
    NetRecord r = Variable(kCmdUpdateTrap, xml);
    r.U32(kUpdateTrapId, trapId).U8(kUpdateTrapTrigger, trigger).U32(kUpdateTrapFlimb, static_cast<uint32_t>(flimbId));
    return r;
}

NetRecord MakeGameModeOptions(std::string_view xml)
{
    return Variable(kCmdGameModeOptions, xml);
}

NetRecord MakeUpdateModifier(uint8_t index, int16_t flimbId, std::string_view text)
{
    NetRecord r = Variable(kCmdUpdateModifier, text);
    r.U8(kUpdateModifierIndex, index).U16(kUpdateModifierFlimb, static_cast<uint16_t>(flimbId));
    return r;
}

NetRecord MakeUpdateMorphCount(std::string_view xml)
{
    return Variable(kCmdUpdateMorphCount, xml);
}

NetRecord MakeUpdateGroup(uint8_t group)
{
    return Fixed(kCmdUpdateGroup).U8(kUpdateGroupGroup, group);
}

// Negative values go out in 16-bit two's complement, -5 as 65531, so a reader must cast them back
// to int16_t.
NetRecord MakeCameraView(int16_t x, int16_t y, int16_t zoom, int16_t degrees)
{
    NetRecord r = Fixed(kCmdCameraView);
    r.U16(kCameraViewX, static_cast<uint16_t>(x)).U16(kCameraViewY, static_cast<uint16_t>(y));
    r.U16(kCameraViewZoom, static_cast<uint16_t>(zoom)).U16(kCameraViewDegrees, static_cast<uint16_t>(degrees));
    return r;
}

NetRecord MakeSession(const std::array<uint8_t, 16>& guid)
{
    NetRecord r = Fixed(kCmdSession);
    // The 16 bytes from offset 8 fill the record to its 24 bytes; the SESSION handler copies from
    // the same offset, so the two must change together.
    std::memcpy(r.data() + 8, guid.data(), 16);
    return r;
}

NetRecord MakeSetHostVariable(uint32_t variable, uint32_t value)
{
    return Fixed(kCmdSetHostVariable).U32(kHostVariable, variable).U32(kHostVariableValue, value);
}

NetRecord MakeDecoration(std::string_view name, int16_t flimbId)
{
    NetRecord r = Fixed(kCmdDecoration);
    r.Text(kDecorationName, kDecorationNameBytes, name).U16(kDecorationFlimb, static_cast<uint16_t>(flimbId));
    return r;
}

NetRecord MakeLevelQuery(std::string_view levelName, uint32_t crc, uint32_t answer, uint32_t value)
{
    NetRecord r = Fixed(kCmdLevelQuery);
    r.Text(kLevelQueryName, kLevelQueryNameBytes, levelName).U32(kLevelQueryCrc, crc);
    r.U32(kLevelQueryAnswer, answer).U32(kLevelQueryValue, value);
    return r;
}

NetRecord MakeProfileId(const std::array<uint8_t, 16>& profileId, uint32_t player)
{
    NetRecord r = Fixed(kCmdProfileId);
    std::memcpy(r.data() + kProfileIdBytes, profileId.data(), profileId.size());
    r.U32(kProfileIdPlayer, player);
    return r;
}

NetRecord MakeBattleSkill(uint32_t value)
{
    return Fixed(kCmdBattleSkill).U32(kBattleSkillValue, value);
}

NetRecord MakeFreezeTime()
{
    // The command itself is the whole message, and the bytes behind the header stay 0.
    return Fixed(kCmdFreezeTime);
}

// Returns the text behind the fixed part without its closing zero: an UPDATE_TRAP record of 26
// bytes has a fixed part of 20 and so holds five characters and the zero. The modulo keeps the
// table index in range for an unknown command, and a record with nothing behind the fixed part
// gives an empty string.
std::string VariableText(const uint8_t* record)
{
    const size_t fixed = NetCommandTable[RecordCommand(record) % kNetCommandCount].size;
    const size_t length = RecordLength(record);
    if (length <= fixed)
        return {};
    return GetText(record, fixed, length - fixed);
}

NetRecord MakeKeepAlive()
{
    return Fixed(kCmdKeepAlive).U8(kRecordDelivery, kDeliveryUnordered);
}

// Tells whether the number rebuilt from the low stamp is the one the sender meant. The second
// stamp byte carries bits 8 to 14 of that number, so a record too far from the counter for one
// byte to resolve is noticed. Without the mark there is nothing to compare, and the record is
// accepted.
bool StampReachable(uint32_t counter, const uint8_t* record)
{
    if (!(record[kRecordHighStamp] & kHighStampMark))
        return true;
    // With counter 515 and stamp 254 the rebuilt number is 510, whose upper part is 1. High bits
    // of 1 agree; high bits of 2 would mean 766, which is out of reach, and give false. With 15
    // bits in all, a distance of exactly 32768 still looks the same.
    const uint32_t rebuilt = RebuildUpdateNumber(counter, RecordStamp(record));
    return ((rebuilt >> 8) & 0x7F) == (record[kRecordHighStamp] & 0x7F);
}
