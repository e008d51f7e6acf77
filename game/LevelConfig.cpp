/*
 * Keeps a level's set-ups by title in one XML file of the current profile, and turns the groups'
 * action budgets into the document the session exchanges and back. Saving loads the whole file,
 * changes the one entry and writes everything back, so the other titles survive. Loading goes the
 * other way: mode options, then traps, then groups are put into the live objects, and each part is
 * sent on once it has been applied. The budgets live in the shared controller, so a state document
 * has to be built after the controller was changed.
 */
#include "game/LevelConfig.h"

#include "app/GameException.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "game/GameController.h"
#include "world/GameHooks.h"
#include "game/GameServices.h"
#include "game/UserDocument.h"
#include "modes/ModeServices.h"
#include "traps/Trap.h"
#include "world/Flimb.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"

#include <libxml/tree.h>

#include <cstdlib>

namespace {

constexpr const char* kRoot = "level_config";

// The first entry in file order wins when a title occurs twice. An entry without a "title"
// attribute never matches.
xmlNode* FindConfig(xmlDoc* doc, const std::string& title)
{
    for (xmlNode* n = XmlGetChild(XmlChildren(XmlRoot(doc)), "config_data"); n;
         n = XmlGetChild(XmlNext(n), "config_data")) {
        const char* value = XmlGetAttrValue(n, "title");
        if (value && title == value)
            return n;
    }
    return nullptr;
}

void RemoveChildren(xmlNode* node)
{
    // The first child is fetched afresh each round because a removed node can no longer lead to
    // its neighbour. Attributes are not among the children in libxml2, so the entry's "title"
    // stays.
    while (xmlNode* child = node->children)
        XmlRemoveNode(child);
}

// "123" only: an id with anything else is no id.
bool ParseId(const char* text, int32_t& id)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The end pointer must have reached the terminator: "12" passes, "12a" and "-1" do not. The
    // result is written only on success, so a caller's variable keeps its value after a refusal.
    if (*end != '\0' || value < 0 || value > INT32_MAX)
        return false;
    id = static_cast<int32_t>(value);
    return true;
}

// The saved element names the trap's kind (an element without "type" is taken as it is).
bool SameKind(xmlNode* element, const Trap& trap)
{
    xmlNode* type = XmlGetChild(XmlChildren(element), "type");
    return !type || EqualsNoCase(XmlNodeText(type), TrapTypeName(trap.kind));
}

// Loads the trap from the element; on failure puts its previous state back.
bool LoadTrap(Trap& trap, xmlNode* element, xmlNode* defaults)
{
    // The trap's state is taken down before the load, since a Load that throws halfway may already
    // have changed some fields.
    XmlDocument backup = XmlNewDocument("trap");
    trap.Save(XmlRoot(backup.get()));
    try {
        trap.Load(element, defaults, kTrapLoadAll);
        return true;
    } catch (const GameException& error) {
        WriteLog("WARNING: level configuration: trap %d could not be read (%s); it is skipped\n", trap.id,
                 error.what());
    }
    try {
        // Putting the state back is itself a Load and can fail too. That is only logged, so a
        // false result means "not loaded" and is no proof that the old state is back.
        trap.Load(XmlRoot(backup.get()), defaults, kTrapLoadAll);
    } catch (const GameException&) {
        WriteLog("WARNING: trap %d could not be restored\n", trap.id);
    }
    return false;
}

void LoadTraps(xmlNode* config)
{
    xmlNode* defaults = LevelDefaultsElement("traps", "trap");
    for (xmlNode* n = XmlGetChild(XmlChildren(config), "trap"); n; n = XmlGetChild(XmlNext(n), "trap")) {
        int32_t id = 0;
        const char* idText = XmlGetAttrValue(n, "id");
        if (!ParseId(idText, id)) {
            WriteLog("WARNING: level configuration: a trap id [%s] is no number; skipped\n", idText ? idText : "");
            continue;
        }
        Trap* trap = FindTrapById(id);
        if (!trap) {
            WriteLog("Level configuration: trap %d no longer exists; skipped\n", id);
            continue;
        }
        if (!SameKind(n, *trap)) {
            WriteLog("WARNING: level configuration: trap %d is a %s now; skipped\n", id, TrapTypeName(trap->kind));
            continue;
        }
        // Only a trap that was loaded is sent; a skipped one has nothing new to tell the session.
        if (LoadTrap(*trap, n, defaults))
            SendTrapState(*trap, 0, -1);
    }
}

// A group that the element does not mention keeps its present budgets. In a group that is
// mentioned, an action without a child is set to 0.
void LoadGroups(xmlNode* groups)
{
    auto& entries = Controller().groups;
    for (xmlNode* n = XmlGetChild(XmlChildren(groups), "group"); n; n = XmlGetChild(XmlNext(n), "group")) {
        int32_t id = 0;
        const char* idText = XmlGetAttrValue(n, "id");
        if (!ParseId(idText, id) || id >= kControllerGroups) {
            WriteLog("WARNING: level configuration: group [%s] is no group; skipped\n", idText ? idText : "");
            continue;
        }
        for (int action = 0; action < kActionCount; ++action) {
            const int value = XmlGetChildInt(n, FlimbTypeName(action), 0);
            // The budget is a byte, so the value is limited before the cast: 300 becomes 255 and
            // -4 becomes 0, where a plain cast would turn 300 into 44.
            entries[static_cast<size_t>(id)].uses[static_cast<size_t>(action)] =
                static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
        }
    }
}

} // namespace

std::string ManagerStateDocument()
{
    XmlDocument doc = XmlNewDocument("game-manager-state");
    const auto& groups = Controller().groups;
    // Writes every controller group, listed or not, unlike SaveLevelConfig, which leaves unlisted
    // groups out.
    for (int g = 0; g < kControllerGroups; ++g) {
        xmlNode* group = XmlNewChild(XmlRoot(doc.get()), "group");
        XmlSetAttrInt(group, "id", g);
        for (int action = 0; action < kActionCount; ++action)
            XmlAddChildInt(group, FlimbTypeName(action), groups[static_cast<size_t>(g)].uses[static_cast<size_t>(action)]);
    }
    return XmlDocumentText(doc.get());
}

bool ReadManagerStateDocument(const std::string& xml)
{
    XmlDocument doc = XmlParseBuffer(xml.data(), xml.size(), "game-manager-state");
    xmlNode* root = doc ? XmlRoot(doc.get()) : nullptr;
    if (!root || XmlName(root) != "game-manager-state") {
        WriteLog("WARNING: UPDATE_MORPH_COUNT holds no game-manager-state; dropped\n");
        return false;
    }
    bool taken = false;
    auto& entries = Controller().groups;
    for (xmlNode* n = XmlGetChild(XmlChildren(root), "group"); n; n = XmlGetChild(XmlNext(n), "group")) {
        int32_t id = 0;
        const char* idText = XmlGetAttrValue(n, "id");
        if (!ParseId(idText, id) || id >= kControllerGroups) {
            WriteLog("WARNING: morph counts of group [%s] refused: no such group\n", idText ? idText : "");
            continue;
        }
        for (int action = 0; action < kActionCount; ++action) {
            xmlNode* count = XmlGetChild(XmlChildren(n), FlimbTypeName(action));
            // A missing action leaves the present count alone, so a document may carry just some
            // counts. LoadGroups differs here: it reads a missing action as 0.
            if (!count)
                continue;
            int32_t value = 0;
            const std::string text = Trim(XmlNodeText(count));
            // ParseId serves as the strict number check and already refuses negatives, so only the
            // upper bound is tested here: "7" and "255" are taken, "7x", "-1" and "256" are not.
            if (!ParseId(text.c_str(), value) || value > 255) {
                WriteLog("WARNING: morph count [%s] of %s for group %d refused\n", text.c_str(),
                         FlimbTypeName(action), id);
                continue;
            }
            entries[static_cast<size_t>(id)].uses[static_cast<size_t>(action)] = static_cast<uint8_t>(value);
            // One accepted count is enough for a true result, even when it equals the old value.
            taken = true;
        }
    }
    return taken;
}

std::string LevelConfigPath()
{
    // The path follows the profile and level current at the time of the call, so a change of
    // either leads saving and loading to another file.
    return CurrentProfile().GetPath() + "\\LevelConfig\\" + Controller().GetLevelName(false) + ".cfg";
}

bool SaveLevelConfig(const std::string& title)
{
    const std::string path = LevelConfigPath();
    // An existing document is carried on, which is what keeps the set-ups of the other titles.
    XmlDocument doc = LoadUserDocument(path, kRoot);
    if (!doc)
        doc = XmlNewDocument(kRoot);
    xmlNode* config = FindConfig(doc.get(), title);
    if (config) {
        // The element itself stays and is only emptied, so the entry keeps its place in the file
        // and its title.
        RemoveChildren(config);
    } else {
        config = XmlNewChild(XmlRoot(doc.get()), "config_data");
        XmlSetAttrText(config, "title", title);
    }
    ModeWriteOptions(XmlNewChild(config, "gamemode_data"));
    for (int32_t kind : {kTrapStart, kTrapExit}) {
        for (Trap* trap : GetTrapsOfKind(static_cast<uint32_t>(kind))) {
            xmlNode* element = XmlNewChild(config, "trap");
            XmlSetAttrInt(element, "id", trap->id);
            trap->Save(element);
        }
    }
    xmlNode* groups = XmlNewChild(config, "groups");
    const auto& entries = Controller().groups;
    for (int g = 0; g < kControllerGroups; ++g) {
        // Groups left out here keep whatever budgets they have when the set-up is loaded again.
        if (!entries[static_cast<size_t>(g)].listed)
            continue;
        xmlNode* group = XmlNewChild(groups, "group");
        XmlSetAttrInt(group, "id", g);
        for (int action = 0; action < kActionCount; ++action)
            XmlAddChildInt(group, FlimbTypeName(action), entries[static_cast<size_t>(g)].uses[static_cast<size_t>(action)]);
    }
    return SaveUserDocument(doc.get(), path);
}

bool LoadLevelConfig(const std::string& title)
{
    XmlDocument doc = LoadUserDocument(LevelConfigPath(), kRoot);
    xmlNode* config = doc ? FindConfig(doc.get(), title) : nullptr;
    if (!config)
        return false;
    if (xmlNode* modeData = XmlGetChild(XmlChildren(config), "gamemode_data")) {
        // The options are applied before the state is sent, because ModeStateDocument is given
        // nothing and can only describe the mode as it stands.
        ModeReadOptions(modeData, LevelDefaultsElement("globals", "gamemode_data"));
        SendGameModeState(ModeStateDocument());
    }
    LoadTraps(config);
    if (xmlNode* groups = XmlGetChild(XmlChildren(config), "groups")) {
        LoadGroups(groups);
        SendGameManagerState(ManagerStateDocument());
    }
    // True means that the title was found. Traps and groups skipped on the way do not change the
    // result.
    return true;
}

std::vector<std::string> ListLevelConfigTitles()
{
    std::vector<std::string> titles;
    XmlDocument doc = LoadUserDocument(LevelConfigPath(), kRoot);
    if (!doc)
        return titles;
    for (xmlNode* n = XmlGetChild(XmlChildren(XmlRoot(doc.get())), "config_data"); n;
         n = XmlGetChild(XmlNext(n), "config_data")) {
        const char* value = XmlGetAttrValue(n, "title");
        // An entry without a title is listed as an empty string, so the list has one item per
        // entry; repeated titles are repeated here too.
        titles.push_back(value ? value : "");
    }
    return titles;
}
