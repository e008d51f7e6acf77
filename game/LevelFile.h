#pragma once
// The level file: one XML document (root "flimbs-level" with a content hash in its "hash"
// attribute; sections debug, globals, groups, traps, preflimbs, primitives), stored gzip
// compressed or plain. Here: the summary reader for level lists, which streams only the
// header, and the writer.
#include "app/IFileManager.h"
#include "app/XmlUtil.h"
#include "game/LevelChooserEntry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>


constexpr int32_t kLevelBuildNumber = 124;
constexpr int32_t kMinLevelWidth = 1024;
constexpr int32_t kMinLevelHeight = 768;
constexpr int32_t kMaxLevelSide = 16384;

// Reads the header of a level file into the entry: the hash, the globals the level list
// shows and the groups. False when the file name cannot be split (other than the editor's
// test level) or the file is not a level. Throws GameException "Bad resource for
// ResourceXmlSource" for a missing or empty file and "Couldn't init gzip!" for gzip data
// that cannot be inflated. A false result says why in `problem` when one is given.
bool ReadLevelSummary(const std::string& path, LevelChooserEntry& entry, std::string* problem = nullptr);

// A level file read once for a start: what the session checks (its checksum, its summary)
// and what the play load builds from (its parsed document), so that neither opens it again.
struct LevelFileRead {
    enum Outcome { kRead, kMissing, kDamaged };
    Outcome outcome = kMissing;
    std::string path;
    // kDamaged: why, as ReadLevelSummary says it (or the text of what it throws).
    std::string problem;
    bool problemThrown = false; // the reader threw it (a missing start, broken gzip)
    uint32_t crc = 0;          // CRC-32 of the file's bytes
    FileTime fileTime = 0;      // the file manager's file time
    bool inUserFolder = false; // the file manager's existence test, mode 2
    // The summary ReadLevelSummary gives (kRead only) and the whole document, parsed when
    // the file could be (even when the summary could not be made); the play load takes it.
    LevelChooserEntry summary;
    XmlDocument document;
};
// Opens the file once through `fileManager`, takes its checksum, parses it and makes its
// summary. Never throws.
std::shared_ptr<LevelFileRead> ReadLevelFile(const std::string& path);

// Everything a level file's globals and groups hold, as the writer writes them.
struct LevelDescription {
    std::string title = "Title";
    std::string author;
    std::string description;
    std::string objective;
    std::string objectiveFailure;
    std::string preLevelIcon;
    int32_t width = kMinLevelWidth;
    int32_t height = kMinLevelHeight;
    std::string music;
    int32_t kind = kLevelMultiplayer; // LevelKind
    int32_t gameMode = 0;             // index in the game-mode table
    int32_t permission = 0;
    int32_t difficulty = 0;
    int32_t theme = 0; // theme index (written plus 1)
    std::vector<std::string> tags;
    int32_t boundaryTop = 0;
    int32_t boundaryLeft = 0;
    int32_t boundaryRight = 0;
    int32_t boundaryBottom = 0;
    int32_t lastEditorX = -999;
    int32_t lastEditorY = -999;
    float lastEditorZoom = 1.0f;
    uint32_t zoomFlimbId = 0;
    // The groups written (present ones, in slot order) and the single player's group.
    std::array<GroupSetup, kLevelGroupCount> groups{};
    int32_t defaultGroup = 0;
    // Fills the "gamemode_data" element (the game mode's options); none leaves it empty.
    std::function<void(xmlNode*)> writeModeData;
};

// The "globals" element under root. A gameMode outside the table leaves "gamemode" and
// "gamemode_data" out; a tag that is not an XML name is skipped with a log line.
void WriteLevelGlobals(xmlNode* root, const LevelDescription& level);
// The "groups" element: the present groups in slot order.
void WriteLevelGroups(xmlNode* root, const LevelDescription& level);
// Sets the hash on the root (drawn from a private generator) and saves the document
// atomically, gzip at level 9 or plain, then refreshes the file index for it. With
// readOnly nothing is written and false returned unless the path is the editor's test
// level. False when the file cannot be written.
bool SaveLevelDocument(xmlDoc* doc, const std::string& path, bool compressed, bool readOnly = false);
