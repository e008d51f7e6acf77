/*
 * Keeps the language list and the text table of the current language in one shared store and
 * answers look-ups on it under a single mutex. LoadSpecification has to run before SetLanguage,
 * because the table's path comes from the list. SetLanguage parses the table outside the lock,
 * swaps it in and then runs the loaded handler. TranslateText turns an English text into its
 * hashed key and looks that up in the swapped-in table, falling back to the caller's text when
 * nothing is to be shown.
 */
#include "app/LanguageTexts.h"

#include "app/Log.h"
#include "app/Md5.h"
#include "app/XmlUtil.h"

#include <cctype>
#include <mutex>
#include <unordered_map>

namespace LanguageDatabase {

namespace {

struct Entry {
    std::string text;
    bool override = false;
};

// One lock guards all the fields. It is not recursive, so a method holding it must not call
// another that takes it. The key cache outlives a language change, since a key depends only on the
// English text.
struct Database {
    std::mutex lock;
    std::vector<LanguageInfo> languages;
    std::string current = "en";
    std::unordered_map<std::string, Entry> texts;
    std::function<void()> onLoaded;
    // The keys of texts asked for (a hash each): many are asked on every frame.
    std::unordered_map<std::string, std::string> keys;
};

constexpr size_t kMostKeys = 4096;

Database& TheDatabase()
{
    static Database db;
    return db;
}

// Empty codes are refused here, so listed languages have a first character for LanguageList to
// lower-case. "pt-BR" passes; "a/b" does not.
bool IsValidCode(const std::string& code)
{
    if (code.empty() || code.size() > 16)
        return false;
    for (unsigned char c : code)
        if (!std::isalnum(c) && c != '-' && c != '_')
            return false;
    return true;
}

XmlDocument LoadGameXml(const std::string& path)
{
    XmlDocument doc = XmlLoadFile(path);
    if (!doc)
        doc = XmlLoadUserFile(path);
    return doc;
}

} // namespace

// Builds a new list aside and swaps it in at the end, so a file that cannot be read leaves the
// earlier list in place.
bool LoadSpecification(const std::string& path)
{
    XmlDocument doc = LoadGameXml(path);
    xmlNode* root = doc ? XmlRoot(doc.get()) : nullptr;
    if (!root) {
        WriteLog("LanguageDatabase: cannot read [%s]\n", path.c_str());
        return false;
    }
    std::vector<LanguageInfo> languages;
    for (xmlNode* node = XmlChildren(root); node; node = XmlNext(node)) {
        if (XmlName(node) != "language")
            continue;
        const char* code = XmlGetAttrValue(node, "code");
        const char* table = XmlGetAttrValue(node, "table");
        const char* charset = XmlGetAttrValue(node, "charset");
        if (!code || !table || !IsValidCode(code)) {
            WriteLog("LanguageDatabase: language entry without a valid code or table skipped\n");
            continue;
        }
        languages.push_back({code, table, charset ? charset : "UTF-8"});
    }
    Database& db = TheDatabase();
    std::lock_guard<std::mutex> guard(db.lock);
    db.languages = std::move(languages);
    return true;
}

bool SetLanguage(const std::string& code)
{
    Database& db = TheDatabase();
    std::unordered_map<std::string, Entry> texts;
    bool loaded = false;
    // FindLanguage takes the lock itself and returns a copy, so the table can be parsed without
    // holding the lock.
    const std::optional<LanguageInfo> info = FindLanguage(code);
    if (!info) {
        WriteLog("LanguageDatabase: unknown language [%s]\n", code.c_str());
    } else {
        XmlDocument doc = LoadGameXml(info->table);
        xmlNode* root = doc ? XmlRoot(doc.get()) : nullptr;
        if (!root) {
            WriteLog("LanguageDatabase: cannot read [%s]\n", info->table.c_str());
        } else {
            for (xmlNode* node = XmlChildren(root); node; node = XmlNext(node)) {
                const char* key = XmlGetAttrValue(node, "key");
                if (XmlName(node) != "text" || !key)
                    continue;
                // A repeated key keeps its last text, and the attribute's presence alone marks an
                // override, whatever its value.
                texts[key] = Entry{XmlNodeText(node), XmlGetAttr(node, "override") != nullptr};
            }
            loaded = true;
        }
    }
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> guard(db.lock);
        // A well-formed but unlisted code such as "xx" still becomes current, with an empty table;
        // GetCurrentLanguageIndex then gives -1.
        db.current = IsValidCode(code) ? code : "en";
        db.texts = std::move(texts);
        // Copied here and run after the guard is gone: a handler that looks up texts would
        // otherwise wait on the same mutex forever.
        handler = db.onLoaded;
    }
    if (handler)
        handler();
    return loaded;
}

int GetLanguageCount()
{
    Database& db = TheDatabase();
    std::lock_guard<std::mutex> guard(db.lock);
    return static_cast<int>(db.languages.size());
}

std::string GetLanguageCode(int index)
{
    Database& db = TheDatabase();
    std::lock_guard<std::mutex> guard(db.lock);
    return index >= 0 && index < static_cast<int>(db.languages.size()) ? db.languages[index].code : std::string();
}

std::optional<LanguageInfo> FindLanguage(const std::string& code)
{
    Database& db = TheDatabase();
    std::lock_guard<std::mutex> guard(db.lock);
    for (const LanguageInfo& info : db.languages)
        if (info.code == code)
            return info;
    return std::nullopt;
}

int GetCurrentLanguageIndex()
{
    Database& db = TheDatabase();
    std::lock_guard<std::mutex> guard(db.lock);
    for (size_t i = 0; i < db.languages.size(); ++i)
        if (db.languages[i].code == db.current)
            return static_cast<int>(i);
    return -1;
}

std::string CurrentLanguage()
{
    Database& db = TheDatabase();
    std::lock_guard<std::mutex> guard(db.lock);
    return db.current;
}

bool FindTranslation(const std::string& english, std::string& text)
{
    Database& db = TheDatabase();
    std::lock_guard<std::mutex> guard(db.lock);
    auto key = db.keys.find(english);
    if (key == db.keys.end()) {
        // Emptied before the insert, so the iterator taken from emplace stays valid for the
        // look-up below.
        if (db.keys.size() >= kMostKeys)
            db.keys.clear();
        key = db.keys.emplace(english, TextKey(english)).first;
    }
    auto it = db.texts.find(key->second);
    // While "en" is current, an entry without the override mark is treated as absent.
    if (it == db.texts.end() || (!it->second.override && db.current == "en"))
        return false;
    text = it->second.text;
    return true;
}

bool FindText(const std::string& key, std::string& text, bool* isOverride)
{
    Database& db = TheDatabase();
    std::lock_guard<std::mutex> guard(db.lock);
    auto it = db.texts.find(key);
    if (it == db.texts.end())
        return false;
    text = it->second.text;
    if (isOverride)
        *isOverride = it->second.override;
    return true;
}

std::string AllTexts()
{
    Database& db = TheDatabase();
    std::lock_guard<std::mutex> guard(db.lock);
    std::string all;
    for (const auto& [key, entry] : db.texts)
        all += entry.text;
    return all;
}

std::vector<LanguageListEntry> LanguageList()
{
    std::vector<LanguageListEntry> list;
    // No lock is held here, since each call below takes it.
    const int count = GetLanguageCount();
    for (int i = 0; i < count; ++i) {
        std::string code = GetLanguageCode(i);
        // Only the first character changes: "EN" looks for "la_eN".
        code[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(code[0])));
        const std::string key = "la_" + code;
        std::string caption;
        if (!FindText(key, caption))
            caption = key;
        list.push_back({caption, i});
    }
    return list;
}

void SetLanguageLoadedHandler(std::function<void()> handler)
{
    Database& db = TheDatabase();
    std::lock_guard<std::mutex> guard(db.lock);
    db.onLoaded = std::move(handler);
}

// The handler and the key cache stay, and the handler is not run.
void Reset()
{
    Database& db = TheDatabase();
    std::lock_guard<std::mutex> guard(db.lock);
    db.languages.clear();
    db.texts.clear();
    db.current = "en";
}

} // namespace LanguageDatabase

std::string TextKey(const std::string& english)
{
    return Md5Hex(english).substr(0, 8);
}

std::string TranslateText(const std::string& english, const char* fallback)
{
    std::string text;
    if (LanguageDatabase::FindTranslation(english, text))
        return text;
    // Only a null fallback gives the English text; an empty one is returned as it is.
    return fallback ? std::string(fallback) : english;
}

std::string ConvertCaptionText(int fontKind, const std::string& text)
{
    // The display face draws the plain letters; the table is where its alternates go.
    static constexpr char kLetterTable[24] = {'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm',
                                              'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y'};
    if ((fontKind != 4 && fontKind != 5 && fontKind != 9) || LanguageDatabase::CurrentLanguage() != "en")
        return text;
    std::string out = text;
    // The range test keeps the index within 0 ('b') to 23 ('y'); 'a', 'z', capitals and UTF-8
    // bytes pass unchanged.
    for (char& c : out)
        if (c >= 'b' && c <= 'y')
            c = kLetterTable[c - 'b'];
    return out;
}
