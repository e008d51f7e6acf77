/*
 * Reads level files for the chooser and for play, and writes a level's globals and groups back to
 * XML. Both readers take the same path: judge the file name, check the first bytes, parse, then
 * fill a summary from the tree. ReadLevelSummary lets exceptions through to its caller, while
 * ReadLevelFile stores them in its result next to the parsed document. When saving, the sections
 * are added to the root first and SaveLevelDocument comes last, as it hashes the finished tree
 * before writing it.
 */
#include "game/LevelFile.h"

#include "app/FileManager.h"
#include "app/GameException.h"
#include "app/Log.h"
#include "app/Random.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "game/LevelNames.h"
#include "game/LevelSections.h"
#include "modes/ModeServices.h"

#include <libxml/tree.h>
#include <libxml/valid.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace {

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

void Append(xmlNode* parent, const char* name, const std::string& text)
{
    // xmlNewTextChild escapes "&" and "<" itself, so a title such as "Salt & Pepper" can be passed
    // as it is; xmlNewChild would take the "&" for the start of an entity.
    xmlNewTextChild(parent, nullptr, X(name), X(text.c_str()));
}

// Throws for a missing or empty file and for a gzip header of another method.
void CheckLevelFileStart(const uint8_t* head, size_t got)
{
    if (!head || got == 0)
        throw GameException("Bad resource for ResourceXmlSource");
    // Plain XML lacks the two gzip bytes and passes. The method is the third byte, so a file that
    // ends after the two gzip bytes is refused as well.
    if (got >= 2 && head[0] == 0x1F && head[1] == 0x8B && (got < 3 || head[2] != Z_DEFLATED))
        throw GameException("Couldn't init gzip!");
}

void ReadSummaryGlobals(xmlNode* globals, LevelChooserEntry& entry)
{
    auto text = [&](const char* name) { return XmlNodeText(XmlGetChild(XmlChildren(globals), name)); };
    auto has = [&](const char* name) { return XmlGetChild(XmlChildren(globals), name) != nullptr; };
    if (has("title")) {
        const std::string title = text("title");
        // The placeholder "Title" does not count: the entry then keeps the title that
        // SummariseLevelName took from the file name, which is why that step runs first.
        if (title != "Title")
            entry.title = title;
    }
    entry.author = text("author");
    entry.description = text("description");
    entry.objective = text("objective");
    entry.objectiveFailure = text("objective_failure");
    entry.preLevelIcon = text("prelevelicon");
    // Clamped as every load but a preview clamps them.
    entry.width = std::clamp(LevelChildInt(globals, "width", kMinLevelWidth), kMinLevelWidth, kMaxLevelSide);
    entry.height = std::clamp(LevelChildInt(globals, "height", kMinLevelHeight), kMinLevelHeight, kMaxLevelSide);
    entry.permission = PermissionFromName(has("permission") ? text("permission") : "Full");
    // The file counts themes from 1 and the entry from 0: "1" gives 0, and a missing theme reads
    // as 7 and gives 6. WriteLevelGlobals adds the 1 again.
    entry.theme = LevelChildInt(globals, "theme", 7) - 1;
    entry.music = text("music");
    entry.gameMode = LevelGameModeIndex(globals);
    entry.playerKind = text("singleplayer") == "1" ? kLevelSinglePlayer : kLevelMultiplayer;
    // Tested last so that it overrides "singleplayer" when a file sets both.
    if (IsTrueText(text("flimbmaster")))
        entry.playerKind = kLevelFlimbMaster;
}

void ReadSummaryGroups(xmlNode* groups, LevelChooserEntry& entry)
{
    // The caller's entry may hold groups from an earlier read, so each is reset to its defaults.
    // The slot number is carried over because the reset would lose it.
    for (GroupSetup& group : entry.groups) {
        const uint8_t slot = group.slot;
        group = GroupSetup{};
        group.slot = slot;
    }
    entry.availableGroups = 0;
    for (xmlNode* element : LevelSectionElements(groups, "group")) {
        int32_t id = -1;
        const char* idText = XmlGetAttrValue(element, "id");
        if (!idText || !ParseLeadingInt(idText, id) || id < 0 || id >= kLevelGroupCount) {
            WriteLog("WARNING: level group id [%s] is not a group slot; skipped\n", idText ? idText : "");
            continue;
        }
        GroupSetup& group = entry.groups[static_cast<size_t>(id)];
        group.present = 1;
        int32_t gravity = 0;
        // A missing or unusable gravity leaves the default and the group still counts as present.
        // ReadLevelDocument is stricter and skips a group whose gravity is unusable.
        if (const char* gravityText = XmlGetAttrValue(element, "group_gravity"))
            if (ParseLeadingInt(gravityText, gravity) && gravity >= 0 && gravity <= 3)
                group.gravity = static_cast<uint8_t>(gravity);
        group.available = XmlGetAttrBool(element, "available_group") ? 1 : 0;
        if (group.available)
            ++entry.availableGroups;
    }
}

} // namespace

namespace {

// Returns false in every case, so a check can set the reason and leave in one statement. The
// reason is dropped when the caller passed no string.
bool Refuse(std::string* problem, const char* why)
{
    if (problem)
        *problem = why;
    return false;
}

// The summary's checks of the path and what the file name gives it.
bool SummariseLevelName(const std::string& path, LevelChooserEntry& entry, std::string* problem)
{
    if (path.size() > kMaxLevelPath)
        return Refuse(problem, "its path is too long");
    const std::string fileName = GetFileTitle(path, false);
    LevelFileName parts;
    // The editor's test level is exempt from the naming pattern. In both branches the title is
    // provisional, as the one in the file's globals may replace it.
    if (!EqualsNoCase(fileName, "editor-test-level.flevel")) {
        if (!ParseLevelFileName(path, parts))
            return Refuse(problem, "its name is not a level's name");
        entry.title = parts.name;
    } else {
        entry.title = GetFileTitle(path, true);
    }
    entry.fileName = fileName;
    entry.name = ToLowerAscii(GetFileTitle(path, true));
    return true;
}

// The summary's part of the parsed document (null: `why` says what the parser refused).
bool SummariseLevelDocument(const std::string& path, xmlDoc* doc, const std::string& why, LevelChooserEntry& entry,
                            std::string* problem)
{
    xmlNode* root = XmlRoot(doc);
    if (!root || XmlName(root) != "flimbs-level") {
        WriteLog("Error : Couldn't read the level summary of [%s]\n", path.c_str());
        // Only this exact parser message is swapped for a shorter one; other reasons are passed on
        // word for word.
        if (!root)
            return Refuse(problem, why == "it is not well-formed XML" ? "its XML is broken" : why.c_str());
        return Refuse(problem, "it is not a level file");
    }
    const char* hash = XmlGetAttrValue(root, "hash");
    entry.hash = hash ? hash : "";
    // The walk ends at the first "groups" section, so globals placed behind it would not be read.
    // Without a "groups" section the entry's groups are not even reset.
    for (xmlNode* section = XmlChildren(root); section; section = XmlNext(section)) {
        const std::string name = XmlName(section);
        if (name == "globals") {
            ReadSummaryGlobals(section, entry);
        } else if (name == "groups") {
            ReadSummaryGroups(section, entry);
            break;
        }
    }
    return true;
}

} // namespace

bool ReadLevelSummary(const std::string& path, LevelChooserEntry& entry, std::string* problem)
{
    // The entry is filled step by step, so after a false result or an exception it may be partly
    // changed.
    if (!SummariseLevelName(path, entry, problem))
        return false;
    FileHandle file = FileHandle::FromString(path);
    // A file that is missing and one that is empty both end up with null data here, which
    // CheckLevelFileStart turns into an exception.
    const uint64_t size = file.IsOpen() ? file.Size() : 0;
    const uint8_t* data = size ? file.ReadAll() : nullptr;
    CheckLevelFileStart(data, data ? static_cast<size_t>(size) : 0);
    std::string why;
    XmlDocument doc = XmlParseBuffer(data, static_cast<size_t>(size), path, &why);
    return SummariseLevelDocument(path, doc.get(), why, entry, problem);
}

// The result is never null; its outcome tells how far the read came. A file that could not be
// opened returns with the outcome a new LevelFileRead starts with.
std::shared_ptr<LevelFileRead> ReadLevelFile(const std::string& path)
{
    auto read = std::make_shared<LevelFileRead>();
    read->path = path;
    FileHandle file = FileHandle::FromString(path);
    if (!file.IsOpen())
        return read;
    // Damaged is assumed from here on and changed to kRead only after the summary succeeded, so
    // every early way out in between reports damage without setting it again.
    read->outcome = LevelFileRead::kDamaged;
    read->crc = file.Crc();
    fileManager->GetFileTime(&read->fileTime, file.Handle());
    read->inUserFolder = fileManager->Exists(path, 2);
    const uint64_t size = file.Size();
    const uint8_t* data = size ? file.ReadAll() : nullptr;
    const size_t bytes = data ? static_cast<size_t>(size) : 0;
    try {
        // Filled locally and moved over only on success, so a failed read leaves no half-filled
        // summary in the result.
        LevelChooserEntry entry;
        std::string why;
        // A refused name leaves the outcome at kDamaged although the document may have been
        // parsed, so kDamaged does not mean that there is no document.
        if (!SummariseLevelName(path, entry, &read->problem)) {
            // The play load reads a level whatever its name.
            if (bytes)
                read->document = XmlParseBuffer(data, bytes, path, &why);
            return read;
        }
        CheckLevelFileStart(data, bytes);
        read->document = XmlParseBuffer(data, bytes, path, &why);
        if (SummariseLevelDocument(path, read->document.get(), why, entry, &read->problem)) {
            read->summary = std::move(entry);
            read->outcome = LevelFileRead::kRead;
        }
    } catch (const std::exception& failure) {
        read->problem = Trim(failure.what());
        // Tells a problem that came as an exception from one that a check reported through Refuse.
        read->problemThrown = true;
    }
    return read;
}

// Adds a new "globals" section at each call and replaces none, so the root should not have one
// yet. It has to run before WriteLevelGroups, because the summary stops reading at "groups".
void WriteLevelGlobals(xmlNode* root, const LevelDescription& level)
{
    xmlNode* globals = XmlNewChild(root, "globals");
    Append(globals, "title", level.title);
    Append(globals, "author", level.author);
    Append(globals, "description", level.description);
    Append(globals, "objective", level.objective);
    Append(globals, "objective_failure", level.objectiveFailure);
    Append(globals, "prelevelicon", level.preLevelIcon);
    Append(globals, "width", std::to_string(level.width));
    Append(globals, "height", std::to_string(level.height));
    Append(globals, "music", level.music);
    // At most one of the two flags is "1". A multiplayer level writes "0" for both, which
    // ReadSummaryGlobals reads back as multiplayer.
    Append(globals, "singleplayer", level.kind == kLevelSinglePlayer ? "1" : "0");
    Append(globals, "flimbmaster", level.kind == kLevelFlimbMaster ? "1" : "0");
    // A negative mode means none and is never looked up. Without a name, neither "gamemode" nor
    // "gamemode_data" is written.
    const char* modeName = level.gameMode >= 0 ? GameModeKeyName(level.gameMode) : "";
    if (*modeName) {
        Append(globals, "gamemode", modeName);
        xmlNode* modeData = XmlNewChild(globals, "gamemode_data");
        if (level.writeModeData)
            level.writeModeData(modeData);
    }
    Append(globals, "permission", PermissionName(level.permission));
    Append(globals, "difficulty", DifficultyName(level.difficulty));
    Append(globals, "theme", std::to_string(level.theme + 1));
    xmlNode* tags = XmlNewChild(globals, "tags");
    for (const std::string& tag : level.tags) {
        // A tag becomes an element name, so it must follow the XML rules for names: "boss-fight"
        // is written, while "2 players" is left out for its leading digit and its blank.
        if (xmlValidateNameValue(reinterpret_cast<const xmlChar*>(tag.c_str())))
            XmlNewChild(tags, tag.c_str());
        else
            WriteLog("WARNING: level tag [%s] is not an XML name; not written\n", tag.c_str());
    }
    Append(globals, "boundary_top", std::to_string(level.boundaryTop));
    Append(globals, "boundary_left", std::to_string(level.boundaryLeft));
    Append(globals, "boundary_right", std::to_string(level.boundaryRight));
    Append(globals, "boundary_bottom", std::to_string(level.boundaryBottom));
    Append(globals, "last_editor_x", std::to_string(level.lastEditorX));
    Append(globals, "last_editor_y", std::to_string(level.lastEditorY));
    Append(globals, "last_editor_zoom", StringPrintf("%.4f", static_cast<double>(level.lastEditorZoom)));
    Append(globals, "zoomFlimbID", std::to_string(level.zoomFlimbId));
}

void WriteLevelGroups(xmlNode* root, const LevelDescription& level)
{
    xmlNode* groups = XmlNewChild(root, "groups");
    for (size_t slot = 0; slot < level.groups.size(); ++slot) {
        const GroupSetup& setup = level.groups[slot];
        if (!setup.present)
            continue;
        xmlNode* group = XmlNewChild(groups, "group");
        // The id is the position in the array, not the setup's own slot field, so the array's
        // order decides which group is which.
        XmlSetAttrInt(group, "id", static_cast<int>(slot));
        XmlSetAttrInt(group, "group_gravity", setup.gravity);
        XmlSetAttrInt(group, "available_group", setup.available ? 1 : 0);
        // Only the default group gets this attribute. For the others ReadDocumentGroups falls back
        // on the defaults document, which therefore has to supply a value.
        if (static_cast<int32_t>(slot) == level.defaultGroup)
            XmlSetAttrText(group, "default_group", "1");
        for (int action = 0; action < kLevelActionCount; ++action)
            Append(group, LevelActionName(action), std::to_string(setup.actions[static_cast<size_t>(action)]));
    }
}

bool SaveLevelDocument(xmlDoc* doc, const std::string& path, bool compressed, bool readOnly)
{
    if (!doc)
        return false;
    // The test level's name is looked for anywhere in the path, in any case; a match lets the file
    // be written despite the read-only flag.
    if (readOnly && FindNoCase(path, "editor-test-level.flevel") == std::string::npos) {
        WriteLog("Level [%s] is read only; not written\n", path.c_str());
        return false;
    }
    {
        // The content hash draws from the generator; the simulation's stays untouched.
        RandomGenerator hashRandom;
        ScopedSimRandom scope(hashRandom);
        // The hash is put into the caller's own tree and stays there even if the write fails. The
        // sections must be complete by now, as a later change would no longer match it.
        XmlSetHash(XmlRoot(doc));
    }
    // Level 9 is zlib's strongest compression and 0 writes plain XML; CheckLevelFileStart accepts
    // both forms. The mode belongs to the document and must be set before the save.
    xmlSetDocCompressMode(doc, compressed ? 9 : 0);
    if (XmlSaveFile(doc, path) < 0) {
        WriteLog("ERROR: level [%s] could not be written\n", path.c_str());
        return false;
    }
    // The file index learns of the new file.
    if (fileManager)
        fileManager->IndexNames(nullptr, 0, path.c_str());
    return true;
}
