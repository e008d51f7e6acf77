/*
 * Keeps a player's settings, key bindings, account and progress in one XML document and carries
 * them to and from the live console variables and the binding store. Load reads the defaults, then
 * the player's document, and applies both; Save collects the live values back into the document
 * before writing it. The progress methods edit the document directly, and some of them save at
 * once while others leave that to the caller. Public methods call one another with lock_ held, so
 * that lock must allow the same thread to take it again.
 */
#include "app/PlayerProfile.h"
#include "app/SaveFailures.h"

#include "app/ConsoleParam.h"
#include "app/FileManager.h"
#include "app/HostPath.h"
#include "app/KeyBindings.h"
#include "app/Log.h"
#include "app/SteamStats.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <filesystem>

std::string CurrentPlayerName;

namespace {

// Root element of the empty document that Load builds when no defaults file can be read.
constexpr const char* kRootName = "flimbs-profile";

// Settings tag -> console variable, where the names differ.
const std::map<std::string, std::string>& SettingVariables()
{
    static const std::map<std::string, std::string> names = {
        {"language", "lang"},           {"enable_sound_fx", "soundenable"}, {"sound_volume", "soundlevel"},
        {"display_sky", "showsky"},     {"display_backgrounds", "showback"}, {"reverse_wheelmouse", "reverseWheel"},
        {"enable_music", "musicenable"}, {"music_volume", "musiclevel"},   {"enable_particles", "enableparticles"},
        {"debug", "debug_mode"},        {"last_server_ip", "connectIP"},
    };
    return names;
}

// A tag missing from the table is itself the variable's name: "sound_volume" finds "soundlevel",
// while "fullscreen" finds "fullscreen". The result may be null, and callers skip such tags.
ConsoleParam* VariableFor(const std::string& tag)
{
    const auto& names = SettingVariables();
    const auto it = names.find(tag);
    return ConsoleParam::Find(it == names.end() ? tag : it->second);
}

// Assigns a profile setting (or its default) to its variable; when the parameter file set the
// variable to another value, the log says that the profile's holds.
void ApplyProfileValue(ConsoleParam& variable, const std::string& value)
{
    // Kept so that only a real change is logged. If the parameter file set 5 and the profile holds
    // 8, the first call moves 5 to 8 and logs; a reload finds 8 already there and stays silent.
    const std::string before = variable.ValueText();
    if (!variable.SetFromString(value))
        return;
    if (variable.SetByParameterFile() && variable.ValueText() != variable.ParameterFileValue() &&
        variable.ValueText() != before)
        WriteLog("Parameter %s: the profile's value %s holds over the parameter file's %s\n", variable.Name().c_str(),
                 variable.ValueText().c_str(), variable.ParameterFileValue().c_str());
}

// A null parent gives null even with create set, so a missing root or section passes through as
// "not found" instead of being dereferenced.
xmlNode* ChildElement(xmlNode* parent, const char* name, bool create)
{
    if (!parent)
        return nullptr;
    if (xmlNode* found = XmlGetChild(XmlChildren(parent), name))
        return found;
    return create ? XmlNewChild(parent, name) : nullptr;
}

// The fallback covers both a missing attribute and one that does not parse as a number.
int AttrInt(const xmlNode* node, const char* name, int fallback)
{
    const char* value = XmlGetAttrValue(node, name);
    int32_t parsed = 0;
    return value && ParseInt(value, parsed) ? parsed : fallback;
}

// A missing attribute and an empty one both come back as an empty string.
std::string AttrText(const xmlNode* node, const char* name)
{
    const char* value = XmlGetAttrValue(node, name);
    return value ? value : "";
}

// The profile keeps the sky as "showsky"; the options screen's box and the sky's loading
// read "loadthesky", which must follow it.
void FollowStoredSky()
{
    // Assigns only on a difference, so an unchanged sky setting leaves the variable alone.
    const ConsoleParam* shown = ConsoleParam::Find("showsky");
    ConsoleParam* loaded = ConsoleParam::Find("loadthesky");
    if (shown && loaded && loaded->GetInt() != shown->GetInt())
        loaded->SetInt(shown->GetInt());
}

// The callback hands the variable's text to Load, which checks the name itself, so text from the
// console needs no check before it gets here. Load's result is dropped.
ConsoleParam g_profileVariable("profile", ConsoleParamType::Text, PlayerProfile::kDefaultName, "Profile Name",
                               [](ConsoleParam& self) { CurrentProfile().Load(self.GetString()); });

} // namespace

// This list drives ApplySettings, CollectSettings and the settings part of LoadDefaults. A new tag
// needs a console variable that VariableFor can find; without one it is passed over when loading
// and when saving.
const std::vector<std::string>& ProfileSettingTags()
{
    static const std::vector<std::string> tags = {
        "language",        "last_server_ip",   "servername",          "enable_sound_fx",
        "sound_volume",    "display_sky",      "display_backgrounds", "reverse_wheelmouse",
        "autosave_matches", "enable_music",    "music_volume",        "highquality_textures",
        "enable_particles", "screen_res_x",    "screen_res_y",        "fullscreen",
        "debug",           "use_belt",         "belt_follow",         "follow_selected",
        "center_on_select", "touchscreen",     "positive_scroll",     "auto_orient",
        "auto_pause",      "positive_scroll_scale", "edge_scroll_speed", "avatar",
        "last_edited_level", "last_multiplayer_hosted_level", "last_playback_level",
        "showfps", // the frame's rate line
    };
    return tags;
}

// Narrower than IsSafeProfileName, which also takes '-' and '_': "Anna-1!" becomes "Anna1". The
// result can be empty or longer than 64 characters, so it still has to pass that check.
std::string FilterProfileName(const std::string& text)
{
    std::string out;
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out.push_back(c);
    return out;
}

// The name is pasted into "Profiles\<name>.xml" and into the checkpoint folder's path, so
// separators and dots must stay out, or it could point outside the profile folder. The ranges are
// spelled out so that the locale has no say.
bool IsSafeProfileName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Tells only that a file is there, not that it can be read. Load relies on this to tell a damaged
// profile from one that does not exist yet.
bool ProfileFileExists(const std::string& name)
{
    if (!IsSafeProfileName(name))
        return false;
    const std::string file = "Profiles\\" + name + ".xml";
    if (fileManager && fileManager->Exists(file, -1))
        return true;
    // The error code form turns a file system failure into "no such file" instead of an exception.
    std::error_code error;
    return std::filesystem::is_regular_file(GetUserPath(file), error);
}

PlayerProfile& CurrentProfile()
{
    static PlayerProfile profile;
    return profile;
}

// False means that the named profile's document could not be read; the name is still taken and a
// copy of the defaults stands in, so settings and bindings are applied either way. The old
// document is replaced here, so node pointers taken from it must not be kept across a call.
bool PlayerProfile::Load(const std::string& requested)
{
    std::lock_guard guard(lock_);
    std::string name = requested;
    if (!IsSafeProfileName(name)) {
        WriteLog("ERROR: refused profile name [%s]\n", requested.c_str());
        name = kDefaultName;
    }
    WriteLog("Loading profile [%s]\n", name.c_str());
    // The defaults come first because they are needed twice: as the document of a profile that has
    // none, and as the fallback for single values in Setting and ApplyBindings.
    defaults_ = XmlLoadFile("Profiles\\default-profile.xml");
    if (!defaults_) {
        const std::string path = ResolveHostPathNoCase(GetProgramFolder(), "Profiles\\default-profile.xml");
        if (!path.empty())
            defaults_ = XmlLoadHostFile(path);
    }
    if (!defaults_) {
        WriteLog("Critical Error: profile_defaults.xml missing\n");
        // An empty document keeps the copy further down possible.
        defaults_ = XmlNewDocument(kRootName);
    }
    damaged_ = false;
    bool ok = true;
    XmlDocument doc;
    // The default profile has no file of its own to read; its document is a copy of the defaults.
    if (name != kDefaultName) {
        const std::string file = "Profiles\\" + name + ".xml";
        // The player's own file is tried first, and the general lookup follows only when that
        // gives no document.
        doc = XmlLoadUserFile(file);
        if (!doc)
            doc = XmlLoadFile(file);
        if (!doc) {
            WriteLog("ERROR: [%s] profile couldn't be opened. Using defaults\n", name.c_str());
            // Marked only when a file exists that neither loader could read. A name without a file
            // is simply a new profile, and Save may create it.
            damaged_ = ProfileFileExists(name);
            ok = false;
        }
    }
    // A copy, so that edits to the profile do not reach defaults_, which Setting and LoadDefaults
    // go on reading.
    if (!doc)
        doc = XmlCopyDocument(defaults_.get());
    // The document and the name must be in place before the two Apply calls, which read the values
    // back through Setting and Section.
    doc_ = std::move(doc);
    name_ = name;
    CurrentPlayerName = name;
    ApplySettings();
    ApplyBindings();
    return ok;
}

// An empty name means the current profile. Another name writes the current document under that
// name without switching to it. The default profile is not written, so false is the normal answer
// there and not a disk error.
bool PlayerProfile::Save(const std::string& requested, bool byPlayer)
{
    std::lock_guard guard(lock_);
    const std::string name = requested.empty() ? name_ : requested;
    if (name.empty() || name == kDefaultName || !doc_)
        return false;
    if (!IsSafeProfileName(name)) {
        WriteLog("ERROR: refused profile name [%s]\n", name.c_str());
        return false;
    }
    // After a failed load the document holds defaults, and an automatic save would put them over a
    // file that might still be rescued. A save by the player, or one under another name, goes
    // ahead.
    if (damaged_ && !byPlayer && name == name_) {
        WriteLog("WARNING: profile [%s] was damaged; not overwritten until saved by the player\n", name.c_str());
        return false;
    }
    WriteLog("Saving player profile [%s]..", name.c_str());
    // Live values win over the document: a setting or key changed since the last save exists only
    // in its variable or in the binding store until it is collected here.
    CollectSettings();
    CollectBindings();
    const std::string file = "Profiles\\" + name + ".xml";
    const bool ok = XmlSaveFile(doc_.get(), file) >= 0;
    WriteLog(ok ? "saved\n" : "failed\n");
    // The document in memory is kept, so a later Save can try again. The folder's own problem is
    // added to the message when one is found.
    if (!ok) {
        const std::string path = GetUserPath(file);
        const std::string reason = FolderWriteProblem(std::filesystem::path(path).parent_path().string());
        ReportSaveFailure(SaveKind::Profile, "The profile could not be saved to " + path +
                                                 (reason.empty() ? "" : " (" + reason + ")") +
                                                 ": settings, keys and progress since the last save are not kept.");
    }
    if (ok) {
        // The mark belongs to the current profile's file, so a copy saved under another name does
        // not lift it.
        if (name == name_)
            damaged_ = false;
        if (fileManager)
            fileManager->IndexNames(nullptr, 0, file.c_str());
    }
    return ok;
}

// The profile's folder, without ".xml"; CheckpointPath builds on it.
std::string PlayerProfile::GetPath() const
{
    std::lock_guard guard(lock_);
    return "Profiles\\" + name_;
}

std::string PlayerProfile::AvatarPath() const
{
    std::lock_guard guard(lock_);
    const ConsoleParam* avatar = ConsoleParam::Find("avatar");
    // The live variable wins over the stored text, which may be older than the player's last
    // choice; the stored one serves only when there is no such variable.
    return "User\\Avatars\\" + (avatar ? avatar->GetString() : Setting("avatar"));
}

std::string PlayerProfile::AvatarDataPath() const
{
    std::lock_guard guard(lock_);
    // "User\Avatars\cat.jpg" becomes "User\AvatarsData\cat.jpg" here and
    // "User\AvatarsData\cat.flevel" on the next line.
    const std::string source = ReplaceAll(AvatarPath(), "User\\Avatars", "User\\AvatarsData");
    return ReplaceAll(source, ".jpg", ".flevel");
}

// With create unset a missing section gives null and the document stays unchanged, which lets
// const readers use it.
xmlNode* PlayerProfile::Section(const char* name, bool create) const
{
    return ChildElement(Root(), name, create);
}

// Looks in the profile's own settings, with the defaults section handed along as the fallback. A
// lookup that throws gives an empty string, so a caller cannot tell a missing value from an empty
// one.
std::string PlayerProfile::Setting(const std::string& tag) const
{
    std::lock_guard guard(lock_);
    xmlNode* defaults = ChildElement(XmlRoot(defaults_.get()), "settings", false);
    try {
        return XmlGetTagText(Section("settings", false), tag.c_str(), defaults);
    } catch (const std::exception&) {
        return {};
    }
}

// Writes both the document and the variable. For a listed tag the document alone would not do,
// because the next Save copies the variable's text over it. The file is not written here.
void PlayerProfile::SetSetting(const std::string& tag, const std::string& value)
{
    std::lock_guard guard(lock_);
    XmlAddChildText(Section("settings", true), tag.c_str(), value);
    if (ConsoleParam* variable = VariableFor(tag))
        variable->SetFromString(value);
}

void PlayerProfile::ApplySettings()
{
    for (const std::string& tag : ProfileSettingTags()) {
        ConsoleParam* variable = VariableFor(tag);
        if (!variable)
            continue;
        const std::string value = Setting(tag);
        // An empty value leaves a variable of another type as it is, since there is nothing to
        // convert. A text variable takes it, because empty text is a valid setting and the former
        // profile's text must not linger.
        if (!value.empty() || variable->Type() == ConsoleParamType::Text)
            ApplyProfileValue(*variable, value);
    }
    // Has to follow the loop, which is where "display_sky" sets the variable it copies from.
    FollowStoredSky();
    // The site account lives in its own section and in the variables "username" and
    // "password" (the password's digest).
    if (ConsoleParam* user = ConsoleParam::Find("username"))
        user->SetString(AccountUser());
    // Assigned without a test for empty text, so that a change of profile does not leave the
    // former player's account in the variables.
    if (ConsoleParam* password = ConsoleParam::Find("password"))
        password->SetString(AccountPassword());
}

void PlayerProfile::CollectSettings()
{
    // Tags without a variable are skipped, so whatever the document already holds for them
    // survives the save.
    xmlNode* settings = Section("settings", true);
    for (const std::string& tag : ProfileSettingTags())
        if (const ConsoleParam* variable = VariableFor(tag))
            XmlAddChildText(settings, tag.c_str(), variable->ValueText());
    const ConsoleParam* user = ConsoleParam::Find("username");
    const ConsoleParam* password = ConsoleParam::Find("password");
    // The account section is created only when at least one of the two variables exists.
    if (user || password) {
        xmlNode* account = Section("account", true);
        if (user)
            XmlAddChildText(account, "username", user->GetString());
        if (password)
            XmlAddChildText(account, "password", password->GetString());
    }
}

// Changes only the live variables and key names, for the sections whose bits are set in the mask.
// The document follows when Save collects them, so until then a reload of the profile brings back
// the stored values.
void PlayerProfile::LoadDefaults(int sectionMask)
{
    std::lock_guard guard(lock_);
    xmlNode* root = XmlRoot(defaults_.get());
    if (!root) {
        WriteLog("Critical Error: profile_defaults.xml missing\n");
        return;
    }
    if (sectionMask & kDefaultSettings) {
        xmlNode* settings = ChildElement(root, "settings", false);
        for (const std::string& tag : ProfileSettingTags()) {
            ConsoleParam* variable = VariableFor(tag);
            // Reads the defaults' nodes directly, because Setting would prefer the player's own
            // value. A tag that the defaults do not name keeps its current value.
            xmlNode* node = XmlGetChild(XmlChildren(settings), tag.c_str());
            if (!variable || !node)
                continue;
            const std::string value = XmlNodeText(node);
            if (!value.empty() || variable->Type() == ConsoleParamType::Text)
                ApplyProfileValue(*variable, value);
        }
        FollowStoredSky();
    }
    if (sectionMask & kDefaultBindings) {
        xmlNode* bindings = ChildElement(root, "bindings", false);
        BindingStore& store = GetBindingStore();
        for (const BindingEntry& constEntry : store.Entries()) {
            // Entries gives read-only access, so the entry is fetched again by its name to be
            // changed. The name comes from the store itself, which is why the result is used
            // without a check.
            BindingEntry& entry = *store.FindByName(constEntry.action);
            xmlNode* action = XmlGetChild(XmlChildren(bindings), entry.action.c_str());
            // Index 0 is "primary" and 1 is "secondary", as in ApplyBindings and CollectBindings;
            // the three must agree or the keys change places.
            entry.keyNames[0] = XmlNodeText(XmlGetChild(XmlChildren(action), "primary"));
            entry.keyNames[1] = XmlNodeText(XmlGetChild(XmlChildren(action), "secondary"));
        }
    }
}

void PlayerProfile::ApplyBindings()
{
    BindingStore& store = GetBindingStore();
    xmlNode* defaults = ChildElement(XmlRoot(defaults_.get()), "bindings", false);
    // Runs before the loop over the entries, which would otherwise have nothing to fill.
    if (store.Entries().empty()) {
        // Until the game modes publish their action lists, the defaults name the actions.
        std::vector<std::string> actions;
        for (xmlNode* n = XmlChildren(defaults); n; n = XmlNext(n))
            if (!XmlName(n).empty())
                actions.push_back(XmlName(n));
        store.Build({actions});
    }
    xmlNode* own = Section("bindings", false);
    for (const BindingEntry& constEntry : store.Entries()) {
        BindingEntry& entry = *store.FindByName(constEntry.action);
        xmlNode* action = XmlGetChild(XmlChildren(own), entry.action.c_str());
        // The fallback works for a whole action, not for a single key: if the profile has the
        // action with only a primary key, the secondary one is not looked up in the defaults.
        if (!action)
            action = XmlGetChild(XmlChildren(defaults), entry.action.c_str());
        entry.keyNames[0] = XmlNodeText(XmlGetChild(XmlChildren(action), "primary"));
        entry.keyNames[1] = XmlNodeText(XmlGetChild(XmlChildren(action), "secondary"));
    }
}

// Writes the actions the store knows now. Others already in the document stay as they are, so
// bindings of actions not in the store are not lost on a save.
void PlayerProfile::CollectBindings()
{
    xmlNode* bindings = Section("bindings", true);
    for (const BindingEntry& entry : GetBindingStore().Entries()) {
        xmlNode* action = ChildElement(bindings, entry.action.c_str(), true);
        XmlAddChildText(action, "primary", entry.keyNames[0]);
        XmlAddChildText(action, "secondary", entry.keyNames[1]);
    }
}

// Fields are named by action and index: the action "jump" fills "jump_0" with its primary key and
// "jump_1" with its secondary one. Other fields in the map are left alone.
void PlayerProfile::LoadBindings(std::map<std::string, std::string>& fields) const
{
    std::lock_guard guard(lock_);
    for (const BindingEntry& entry : GetBindingStore().Entries())
        for (int i = 0; i < 2; ++i)
            fields[StringPrintf("%s_%d", entry.action.c_str(), i)] = entry.keyNames[i];
}

// The reverse of LoadBindings, using the same field names. A missing field leaves its key
// unchanged, while a field with empty text clears it. The keys reach the document here, but the
// file only with the next Save.
void PlayerProfile::SaveBindings(const std::map<std::string, std::string>& fields)
{
    std::lock_guard guard(lock_);
    WriteLog("Saving bindings..");
    BindingStore& store = GetBindingStore();
    for (const BindingEntry& constEntry : store.Entries()) {
        BindingEntry& entry = *store.FindByName(constEntry.action);
        for (int i = 0; i < 2; ++i) {
            const auto it = fields.find(StringPrintf("%s_%d", entry.action.c_str(), i));
            if (it != fields.end())
                entry.keyNames[i] = it->second;
        }
    }
    CollectBindings();
}

// The second argument is stored as given, so the caller must pass the digest and not the password.
// Document and variables are set together because Save copies the variables back over the section.
void PlayerProfile::SetAccount(const std::string& user, const std::string& passwordMd5)
{
    std::lock_guard guard(lock_);
    xmlNode* account = Section("account", true);
    XmlAddChildText(account, "username", user);
    XmlAddChildText(account, "password", passwordMd5);
    if (ConsoleParam* variable = ConsoleParam::Find("username"))
        variable->SetString(user);
    if (ConsoleParam* variable = ConsoleParam::Find("password"))
        variable->SetString(passwordMd5);
}

std::string PlayerProfile::AccountUser() const
{
    std::lock_guard guard(lock_);
    return XmlNodeText(XmlGetChild(XmlChildren(Section("account", false)), "username"));
}

std::string PlayerProfile::AccountPassword() const
{
    std::lock_guard guard(lock_);
    return XmlNodeText(XmlGetChild(XmlChildren(Section("account", false)), "password"));
}

// Records are keyed by the file's title, so different paths with the same title share one record;
// the comparison is case-sensitive. The node belongs to the document and is good only until it is
// removed or another profile is loaded.
xmlNode* PlayerProfile::LevelNode(const std::string& levelFile, bool create)
{
    const std::string title = GetFileTitle(levelFile, true);
    xmlNode* stats = Section("singleplayer_stats", create);
    // The search goes on from the next sibling, so elements of other names in between are stepped
    // over.
    for (xmlNode* n = XmlGetChild(XmlChildren(stats), "level"); n; n = XmlGetChild(XmlNext(n), "level"))
        if (AttrText(n, "filename") == title)
            return n;
    if (!create || !stats)
        return nullptr;
    xmlNode* level = XmlNewChild(stats, "level");
    XmlSetAttrText(level, "filename", title);
    return level;
}

// Returns a separate copy, or null when there is no record and create is unset. Changes to it
// reach the document only through StoreLevelStats or RecordSession. A record without a group reads
// as -1.
std::unique_ptr<LevelStats> PlayerProfile::GetLevelStatsNode(const std::string& levelFile, bool create)
{
    std::lock_guard guard(lock_);
    xmlNode* node = LevelNode(levelFile, create);
    if (!node)
        return nullptr;
    auto stats = std::make_unique<LevelStats>();
    stats->fileName = AttrText(node, "filename");
    stats->nAttempts = AttrInt(node, "nAttempts", 0);
    stats->nPasses = AttrInt(node, "nPasses", 0);
    stats->qdotsObtained = XmlGetAttrBool(node, "qdots_obtained");
    stats->fragmentObtained = XmlGetAttrBool(node, "fragment_obtained");
    stats->groupID = AttrInt(node, "groupID", -1);
    return stats;
}

// Overwrites all five values with the caller's, creating the record if needed. A copy read before
// some other change would therefore put old counts back.
void PlayerProfile::StoreLevelStats(const LevelStats& stats)
{
    std::lock_guard guard(lock_);
    xmlNode* node = LevelNode(stats.fileName, true);
    XmlSetAttrInt(node, "nAttempts", stats.nAttempts);
    XmlSetAttrInt(node, "nPasses", stats.nPasses);
    XmlSetAttrInt(node, "qdots_obtained", stats.qdotsObtained ? 1 : 0);
    XmlSetAttrInt(node, "fragment_obtained", stats.fragmentObtained ? 1 : 0);
    XmlSetAttrInt(node, "groupID", stats.groupID);
}

// Counts the attempt in the caller's copy and stores that copy before adding the session: 4
// attempts and 2 passes become 5 and 3 after a passed session. The file is not written here.
void PlayerProfile::RecordSession(LevelStats& stats, const SessionRecord& session)
{
    std::lock_guard guard(lock_);
    ++stats.nAttempts;
    if (session.passed)
        ++stats.nPasses;
    StoreLevelStats(stats);
    xmlNode* s = XmlNewChild(LevelNode(stats.fileName, true), "session");
    XmlSetAttrInt(s, "id", session.id);
    XmlSetAttrInt(s, "passed", session.passed ? 1 : 0);
    XmlSetAttrInt(s, "points", session.points);
    XmlSetAttrInt(s, "final", session.final ? 1 : 0);
    XmlSetAttrInt(s, "group", session.group);
    XmlSetAttrText(s, "time", session.time);
    XmlSetAttrText(s, "playback", session.playback);
    XmlSetAttrInt(s, "saved_flimbs", session.savedFlimbs);
}

// Gives the sessions in document order, with 0, false or empty text for attributes that are
// missing.
std::vector<SessionRecord> PlayerProfile::Sessions(const std::string& levelFile)
{
    std::lock_guard guard(lock_);
    std::vector<SessionRecord> sessions;
    xmlNode* level = LevelNode(levelFile, false);
    for (xmlNode* s = XmlGetChild(XmlChildren(level), "session"); s; s = XmlGetChild(XmlNext(s), "session")) {
        SessionRecord r;
        r.id = AttrInt(s, "id", 0);
        r.passed = XmlGetAttrBool(s, "passed");
        r.points = AttrInt(s, "points", 0);
        r.final = XmlGetAttrBool(s, "final");
        r.group = AttrInt(s, "group", 0);
        r.time = AttrText(s, "time");
        r.playback = AttrText(s, "playback");
        r.savedFlimbs = AttrInt(s, "saved_flimbs", 0);
        sessions.push_back(std::move(r));
    }
    return sessions;
}

// Takes out the whole level element, and with it the sessions, skill levels, best stats and qloop
// record below it. Without a record the caller's struct is left untouched.
void PlayerProfile::ResetLevelStats(LevelStats& stats)
{
    std::lock_guard guard(lock_);
    xmlNode* level = LevelNode(stats.fileName, false);
    if (!level)
        return;
    XmlRemoveNode(level);
    // The name is set aside because the next line clears the struct, and the caller still needs it
    // to store new results for the same level.
    const std::string name = stats.fileName;
    stats = LevelStats{};
    stats.fileName = name;
}

void PlayerProfile::GetSkillLevel(const LevelStats& stats, bool beaten[3])
{
    std::lock_guard guard(lock_);
    // Cleared first, so the caller gets a valid answer even for a level without a record. The
    // array must have room for three.
    beaten[0] = beaten[1] = beaten[2] = false;
    xmlNode* level = LevelNode(stats.fileName, false);
    for (xmlNode* s = XmlGetChild(XmlChildren(level), "skill_level"); s; s = XmlGetChild(XmlNext(s), "skill_level")) {
        // A missing number becomes -1 and is dropped by the range check, as is anything above 2.
        const int n = AttrInt(s, "level", -1);
        if (n >= 0 && n < 3)
            beaten[n] = true;
    }
}

void PlayerProfile::SaveSkillLevel(const LevelStats& stats, int level)
{
    std::lock_guard guard(lock_);
    bool beaten[3];
    GetSkillLevel(stats, beaten);
    // A level already beaten is not added again, so each appears once and repeated wins cause no
    // further file writes.
    if (level < 0 || level > 2 || beaten[level])
        return;
    XmlSetAttrInt(XmlNewChild(LevelNode(stats.fileName, true), "skill_level"), "level", level);
    Save();
}

int PlayerProfile::CountLevelsWithSkill(int level) const
{
    std::lock_guard guard(lock_);
    int count = 0;
    xmlNode* stats = Section("singleplayer_stats", false);
    for (xmlNode* n = XmlGetChild(XmlChildren(stats), "level"); n; n = XmlGetChild(XmlNext(n), "level"))
        for (xmlNode* s = XmlGetChild(XmlChildren(n), "skill_level"); s; s = XmlGetChild(XmlNext(s), "skill_level"))
            if (AttrInt(s, "level", -1) == level) {
                ++count;
                // One match is enough: a level that holds the same skill twice still counts as
                // one.
                break;
            }
    return count;
}

std::vector<BestStat> PlayerProfile::ReadBestStats(const std::string& levelFile)
{
    std::lock_guard guard(lock_);
    std::vector<BestStat> stats;
    xmlNode* best = XmlGetChild(XmlChildren(LevelNode(levelFile, false)), "best-stats");
    for (xmlNode* s = XmlGetChild(XmlChildren(best), "stat"); s; s = XmlGetChild(XmlNext(s), "stat"))
        stats.push_back(BestStat{AttrText(s, "type"), AttrInt(s, "value", 0)});
    return stats;
}

// Replaces the whole block instead of merging, so a type missing from the new list is gone
// afterwards. An empty list leaves an empty block. The caller has to save.
void PlayerProfile::WriteBestStats(const std::string& levelFile, const std::vector<BestStat>& stats)
{
    std::lock_guard guard(lock_);
    xmlNode* level = LevelNode(levelFile, true);
    if (xmlNode* old = XmlGetChild(XmlChildren(level), "best-stats")) {
        XmlRemoveNode(old);
    }
    xmlNode* best = XmlNewChild(level, "best-stats");
    for (const BestStat& stat : stats) {
        xmlNode* s = XmlNewChild(best, "stat");
        XmlSetAttrText(s, "type", stat.type);
        XmlSetAttrInt(s, "value", stat.value);
    }
}

SingleplayerTotals PlayerProfile::LoadSingleplayerTotals() const
{
    std::lock_guard guard(lock_);
    const xmlNode* stats = Section("singleplayer_stats", false);
    return SingleplayerTotals{AttrInt(stats, "qdots_total", 0), AttrInt(stats, "medallion_total", 0),
                              AttrInt(stats, "points_total", 0), AttrInt(stats, "playtime_total", 0)};
}

void PlayerProfile::SetSingleplayerTotals(const SingleplayerTotals& totals)
{
    std::lock_guard guard(lock_);
    xmlNode* stats = Section("singleplayer_stats", true);
    XmlSetAttrInt(stats, "qdots_total", totals.qdotsTotal);
    XmlSetAttrInt(stats, "medallion_total", totals.medallionTotal);
    XmlSetAttrInt(stats, "points_total", totals.pointsTotal);
    XmlSetAttrInt(stats, "playtime_total", totals.playtimeTotal);
}

bool PlayerProfile::SaveStats()
{
    std::lock_guard guard(lock_);
    // Writing back what was just read fixes missing totals as explicit zeros and makes sure the
    // section exists before the save.
    SetSingleplayerTotals(LoadSingleplayerTotals());
    return Save();
}

std::array<bool, 8> PlayerProfile::LoadQloopGroup(const std::string& levelFile)
{
    std::lock_guard guard(lock_);
    std::array<bool, 8> done{};
    xmlNode* level = LevelNode(levelFile, false);
    const std::string groups = AttrText(XmlGetChild(XmlChildren(level), "qloop"), "groups");
    // Each character stands for the group at its position: "0100" marks group 1 alone. Groups past
    // the end of a short text stay false, and characters after the eighth are ignored.
    for (size_t g = 0; g < done.size() && g < groups.size(); ++g)
        done[g] = groups[g] == '1';
    return done;
}

bool PlayerProfile::SaveQloopGroup(const std::string& levelFile, int group)
{
    std::lock_guard guard(lock_);
    if (group < 0 || group >= 8)
        return false;
    // The stored flags are read first so that the new one joins them: "10000000" with group 3
    // becomes "10010000".
    std::array<bool, 8> done = LoadQloopGroup(levelFile);
    done[size_t(group)] = true;
    xmlNode* level = LevelNode(levelFile, true);
    xmlNode* record = XmlGetChild(XmlChildren(level), "qloop");
    if (!record)
        record = XmlNewChild(level, "qloop");
    std::string groups;
    for (bool flag : done)
        groups += flag ? '1' : '0';
    XmlSetAttrText(record, "groups", groups);
    // False can also mean that the file was not written; the document holds the new flag even
    // then.
    return Save();
}

bool PlayerProfile::RemoveQloopRecord(const std::string& levelFile)
{
    std::lock_guard guard(lock_);
    if (xmlNode* record = XmlGetChild(XmlChildren(LevelNode(levelFile, false)), "qloop"))
        XmlRemoveNode(record);
    // Saves even when there was no record to remove, so the result speaks only for the write.
    return Save();
}

bool PlayerProfile::AddBonusItem(const UnlockedBonusItem& item)
{
    std::lock_guard guard(lock_);
    // The id is the key, whatever the type. An empty or repeated one returns false before the
    // achievement call, so the unlock is requested only when the item is new to this profile.
    if (item.id.empty() || HasBonusItem(item.id))
        return false;
    xmlNode* node = XmlNewChild(Section("bonus", true), "bonus_item");
    XmlSetAttrText(node, "type", item.type);
    XmlSetAttrText(node, "id", item.id);
    SteamStats::UnlockAchievement("ACH_" + item.id);
    return true;
}

// Removes the entire section, which AddBonusItem creates again when needed. Achievements already
// unlocked are not touched, and the file is not written here.
void PlayerProfile::ClearBonusItems()
{
    std::lock_guard guard(lock_);
    if (xmlNode* bonus = Section("bonus", false))
        XmlRemoveNode(bonus);
}

bool PlayerProfile::HasBonusItem(const std::string& id) const
{
    std::lock_guard guard(lock_);
    xmlNode* bonus = Section("bonus", false);
    for (xmlNode* n = XmlGetChild(XmlChildren(bonus), "bonus_item"); n; n = XmlGetChild(XmlNext(n), "bonus_item"))
        if (AttrText(n, "id") == id)
            return true;
    return false;
}

std::vector<UnlockedBonusItem> PlayerProfile::LoadBonusItems() const
{
    std::lock_guard guard(lock_);
    std::vector<UnlockedBonusItem> items;
    xmlNode* bonus = Section("bonus", false);
    for (xmlNode* n = XmlGetChild(XmlChildren(bonus), "bonus_item"); n; n = XmlGetChild(XmlNext(n), "bonus_item"))
        items.push_back(UnlockedBonusItem{AttrText(n, "type"), AttrText(n, "id")});
    return items;
}

// Works like LevelNode, but matches the name exactly as given. With create set, a new node gets
// its name at once so that the next search finds it.
xmlNode* PlayerProfile::FlimbMasterNode(const std::string& name, bool create)
{
    xmlNode* masters = Section("flimbmasters", create);
    for (xmlNode* n = XmlGetChild(XmlChildren(masters), "flimbmaster"); n; n = XmlGetChild(XmlNext(n), "flimbmaster"))
        if (AttrText(n, "name") == name)
            return n;
    if (!create || !masters)
        return nullptr;
    xmlNode* node = XmlNewChild(masters, "flimbmaster");
    XmlSetAttrText(node, "name", name);
    return node;
}

bool PlayerProfile::GetFlimbMasterProgress(const std::string& name, FlimbMasterProgress& progress) const
{
    std::lock_guard guard(lock_);
    // The cast is sound because, with create unset, the search does not change the document.
    xmlNode* node = const_cast<PlayerProfile*>(this)->FlimbMasterNode(name, false);
    // Reset before the test, so that on false the caller holds the name with cleared flags and no
    // leftovers from an earlier call.
    progress = FlimbMasterProgress{name, {}, false, false};
    if (!node)
        return false;
    progress.lastLevelPlayed = XmlNodeText(XmlGetChild(XmlChildren(node), "last_level_played"));
    progress.introViewed = XmlGetChildBool(node, "intro_viewed");
    progress.outtroViewed = XmlGetChildBool(node, "outtro_viewed");
    return true;
}

// Creates the record when there is none and writes the file at once, without passing a failed save
// on to the caller.
void PlayerProfile::SetIntroViewed(const std::string& name, bool viewed)
{
    std::lock_guard guard(lock_);
    XmlAddChildText(FlimbMasterNode(name, true), "intro_viewed", viewed ? "1" : "0");
    Save();
}

void PlayerProfile::SetOutroViewed(const std::string& name, bool viewed)
{
    std::lock_guard guard(lock_);
    // GetFlimbMasterProgress reads the tag with this same spelling; changing it on one side alone
    // would lose the flags already stored.
    XmlAddChildText(FlimbMasterNode(name, true), "outtro_viewed", viewed ? "1" : "0");
    Save();
}

// Finds the level's default group, or -1. The answer is remembered under the name as passed, -1
// included, so a level file that appears or changes later is not read again while the entry lasts.
int PlayerProfile::GetLevelGroup(const std::string& levelFile)
{
    std::lock_guard guard(lock_);
    if (const auto known = levelGroups_.find(levelFile); known != levelGroups_.end())
        return known->second;
    // A bare name is looked for in the level folder: "cave.flevel" becomes "Level\cave.flevel",
    // while a name with a backslash is used as it is.
    const std::string path = levelFile.find('\\') == std::string::npos ? "Level\\" + levelFile : levelFile;
    int group = -1;
    const XmlDocument level = XmlLoadFile(path);
    xmlNode* groups = level ? XmlGetChild(XmlChildren(XmlRoot(level.get())), "groups") : nullptr;
    // Group elements are asked for by number from 1 until one is the default and has an id, or
    // until none is left.
    for (int n = 1; groups && group < 0; ++n) {
        xmlNode* g = XmlGetChild(XmlChildren(groups), "group", n);
        if (!g)
            break;
        const char* isDefault = XmlGetAttrValue(g, "default_group");
        const char* id = XmlGetAttrValue(g, "id");
        if (isDefault && std::string(isDefault) == "1" && id)
            group = std::atoi(id);
    }
    levelGroups_[levelFile] = group;
    return group;
}

void PlayerProfile::SaveLastLevelPlayed(const std::string& name, const std::string& levelFile)
{
    std::lock_guard guard(lock_);
    // One entry: the newest replaces the ones before it (older files may hold several).
    xmlNode* boss = FlimbMasterNode(name, true);
    while (xmlNode* old = XmlGetChild(XmlChildren(boss), "last_level_played"))
        XmlRemoveNode(old);
    XmlAddChildText(boss, "last_level_played", levelFile);
    Save();
}

std::string PlayerProfile::CheckpointPath(const std::string& levelFile, bool automatic, int slot,
                                          bool levelFileKind) const
{
    std::lock_guard guard(lock_);
    // A player's slot is "<level>-<slot>", the automatic one "auto-<level><slot>".
    return GetPath() + "\\Checkpoints\\" + (automatic ? "auto-" : "") + GetFileTitle(levelFile, true) +
           (automatic ? "" : "-") + std::to_string(slot) + (levelFileKind ? ".flevel" : ".flimbs");
}

// Reads the checkpoint folder on disk and returns plain file names, not paths. It takes apart the
// names that CheckpointPath builds, so the two must change together.
std::vector<std::string> PlayerProfile::ListCheckpoints(const std::string& levelFile) const
{
    std::lock_guard guard(lock_);
    namespace fs = std::filesystem;
    const std::string title = ToLowerAscii(GetFileTitle(levelFile, true));
    std::vector<std::string> names;
    std::error_code error;
    const fs::path folder = GetUserPath(GetPath() + "\\Checkpoints");
    // With the error code a missing or unreadable folder ends the loop instead of throwing; the
    // names found up to then are returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string leaf = it->path().filename().string();
        std::string stem = ToLowerAscii(leaf);
        if (!EndsWithNoCase(stem, ".flimbs"))
            continue;
        // Seven is the length of ".flimbs", which the test above has just confirmed.
        stem.resize(stem.size() - 7);
        const bool automatic = stem.rfind("auto-", 0) == 0;
        if (automatic)
            stem.erase(0, 5);
        // For a player's slot, "cave-12" loses its digits here and one dash below, leaving "cave".
        // The cast is needed because isdigit is undefined for negative characters.
        while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back())))
            stem.pop_back();
        if (!automatic && !stem.empty() && stem.back() == '-')
            stem.pop_back();
        if (stem == title)
            names.push_back(leaf);
    }
    // The automatic checkpoint first, then the user slots.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const bool autoA = StartsWithNoCase(a, "auto-"), autoB = StartsWithNoCase(b, "auto-");
        // Within each group the order is that of the text and not of the slot number:
        // "cave-10.flimbs" comes before "cave-2.flimbs".
        return autoA != autoB ? autoA : a < b;
    });
    return names;
}
