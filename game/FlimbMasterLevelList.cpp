/*
 * Scans level folders for files whose enabled FlimbMaster trap describes a boss, and answers
 * lookups on the resulting list. Load picks the folder, LoadFolder turns each accepted file into
 * one entry, and the whole list is then sorted by minPoints. The Find methods first fill an empty
 * list from the built-in folder, whereas NewlyUnlocked is const and works on what is already
 * there. The list owns its entries, so the pointers it hands out last until Clear or
 * RemoveUserLevels frees them. Parsed documents stay in memory because FindBossOfLevel walks their
 * traps again.
 */
#include "game/FlimbMasterLevelList.h"

#include "app/FileManager.h"
#include "app/GameException.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "game/GameServices.h"
#include "game/LevelFile.h"
#include "game/LevelNames.h"
#include "game/LevelSections.h"
#include "traps_flow/FlimbMasterTrap.h"
#include "gui/MessageBox.h"
#include "media/DXManager.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>

namespace {

// Takes the text by value, so the caller's string stays as it is. With " ." as the characters,
// "Dr. Boom" becomes "DrBoom".
std::string WithoutCharacters(std::string text, const char* characters)
{
    text.erase(std::remove_if(text.begin(), text.end(),
                              [characters](char c) { return std::strchr(characters, c) != nullptr; }),
               text.end());
    return text;
}

// The level name without a trailing ".flevel", in lower case, for comparing.
std::string ComparableLevelName(const std::string& name)
{
    std::string lower = ToLowerAscii(name);
    // The text is already lower case here, so "F_Boss.FLEVEL" ends as "f_boss"; a name without the
    // extension keeps its full length.
    if (EndsWithNoCase(lower, kLevelExtension))
        lower.erase(lower.size() - std::strlen(kLevelExtension));
    return lower;
}

void ReportInvalidFile(const std::string& path)
{
    WriteLog("Invalid FlimbMaster File: %s\n", path.c_str());
    if (DXManager::GetDevice())
        ShowMessageBox("Error", "Invalid FlimbMaster File");
}

bool IsLevelTrap(xmlNode* trap, xmlNode* defaults)
{
    return XmlGetTagText(trap, "type", defaults) == "Level";
}

} // namespace

FlimbMasterLevelList& FlimbMasterLevelList::Global()
{
    static FlimbMasterLevelList list;
    return list;
}

void FlimbMasterLevelList::Load(bool userLevels)
{
    if (userLevels) {
        // The flag is raised before the scan, so a repeated Load(true) adds nothing until Clear or
        // RemoveUserLevels lowers it. The built-in branch has no such flag: calling Load(false) on
        // a filled list appends its levels once more.
        if (userLevelsAdded)
            return;
        userLevelsAdded = true;
        LoadFolder("Level\\UGC\\", true);
    } else {
        LoadFolder("Level\\", false);
    }
    // Runs over old and new entries together, so a boss's position can change with a load while
    // pointers to the entries stay valid. Being stable, it leaves bosses with equal minPoints in
    // the order they were added.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const auto& a, const auto& b) { return a->minPoints < b->minPoints; });
}

void FlimbMasterLevelList::LoadFolder(const std::string& folder, bool userLevels)
{
    if (!fileManager)
        return;
    xmlNode* defaults = LevelDefaultsElement("traps", "trap");
    std::vector<std::string> names;
    fileManager->ListFiles(folder + LevelKindLetter(kLevelFlimbMaster) + "_*" + kLevelExtension, names, 3);
    // Fixes the order of the file names, which in turn decides the order of bosses that need the
    // same points.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + name;
        try {
            auto entry = std::make_unique<FlimbMasterEntry>();
            ReadLevelSummary(path, entry->summary);
            entry->document = XmlLoadFile(path);
            xmlNode* root = XmlRoot(entry->document.get());
            if (!root) {
                ReportInvalidFile(path);
                continue;
            }
            // The search yields the node that holds the type, so the trap element with the
            // settings is its parent.
            xmlNode* typeNode = XmlFindNodeWithAttr(root, "type", "FlimbMaster");
            xmlNode* trap = typeNode ? typeNode->parent : nullptr;
            // A level without a boss trap, or with that trap disabled, is left out without a log
            // line.
            if (!trap || !XmlGetTagBool(trap, "enabled", defaults))
                continue;
            auto text = [&](const char* key) { return XmlGetTagText(trap, key, defaults); };
            auto number = [&](const char* key, const char* second = nullptr) {
                return XmlGetTagInt(trap, key, defaults, 0, second);
            };
            FlimbMasterEntry& e = *entry;
            e.bossName = text("flimbmaster_name");
            e.hidden = XmlGetTagBool(trap, "fm_hidden", defaults);
            e.longitude = number("longitude");
            e.latitude = ReadLatitude(trap, defaults);
            e.elevation = number("elevation");
            e.planetId = number("planet_id");
            e.image = text("image_filename");
            e.hudShield = text("hud_shield_image");
            e.imageWinLarge = text("image_win_large");
            e.imageWinSmall = text("image_win_small");
            e.imageLoseLarge = text("image_lose_large");
            e.imageLoseSmall = text("image_lose_small");
            e.textWinLarge = text("text_win_large");
            e.textWinSmall = text("text_win_small");
            e.textLoseLarge = text("text_lose_large");
            e.textLoseSmall = text("text_lose_small");
            e.welcome = text("welcome_message");
            e.minPoints = number("minpoints");
            e.minFragments = number("minfragments");
            e.silhouette = ReplaceAll(e.image, ".png", "_silhouette.png");
            e.videoBaseName = WithoutCharacters(e.bossName, " .");
            // A file "f_x y.flevel" gets the key "f_xy.flevel", which may not exist on disk;
            // scannedPath keeps the spaces and is the one to open.
            e.levelFileName = WithoutCharacters(name, " ");
            e.scannedPath = path;
            e.introVideo = "Graphics\\Videos\\" + e.videoBaseName + "-intro.ogv";
            e.outroVideo = "Graphics\\Videos\\" + e.videoBaseName + "-outro.ogv";
            xmlNode* traps = XmlGetChild(XmlChildren(root), "traps");
            for (xmlNode* levelTrap : LevelSectionElements(traps, "trap")) {
                if (!IsLevelTrap(levelTrap, defaults))
                    continue;
                ++e.levelTrapCount;
                // The first Level trap that is marked final and gives a non-empty name wins; later
                // ones still add to levelTrapCount.
                if (e.finalLevel.empty() && XmlGetTagBool(levelTrap, "final_level", defaults))
                    e.finalLevel = XmlGetTagText(levelTrap, "level_filename", defaults);
            }
            e.fromUserLevels = userLevels;
            // Added only after the fields are read, so an exception on the way leaves no
            // half-filled entry in the list.
            entries_.push_back(std::move(entry));
        } catch (const std::exception& e) {
            WriteLog("WARNING: FlimbMaster level %s skipped: %s\n", path.c_str(), e.what());
        }
    }
}

void FlimbMasterLevelList::Clear()
{
    entries_.clear();
    userLevelsAdded = false;
}

void FlimbMasterLevelList::RemoveUserLevels()
{
    // Frees the entries, so pointers to user bosses must not be kept across this call; the
    // remaining ones keep their sorted order.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->fromUserLevels; }),
                   entries_.end());
    userLevelsAdded = false;
}

void FlimbMasterLevelList::LoadWhenEmpty()
{
    if (entries_.empty())
        Load(false);
}

const FlimbMasterEntry* FlimbMasterLevelList::FindByBossName(const std::string& name)
{
    LoadWhenEmpty();
    for (const auto& entry : entries_)
        if (entry->bossName == name)
            return entry.get();
    return nullptr;
}

const FlimbMasterEntry* FlimbMasterLevelList::FindByLevelFileName(const std::string& fileName)
{
    LoadWhenEmpty();
    // The key was stored without spaces but with its extension, so the caller's name must have the
    // same form, and case counts.
    for (const auto& entry : entries_)
        if (entry->levelFileName == fileName)
            return entry.get();
    return nullptr;
}

const FlimbMasterEntry* FlimbMasterLevelList::FindBossOfLevel(const std::string& levelName)
{
    LoadWhenEmpty();
    const std::string wanted = ComparableLevelName(GetFileTitle(levelName, false));
    xmlNode* defaults = LevelDefaultsElement("traps", "trap");
    for (const auto& entry : entries_) {
        xmlNode* traps = XmlGetChild(XmlChildren(XmlRoot(entry->document.get())), "traps");
        for (xmlNode* trap : LevelSectionElements(traps, "trap")) {
            // Each trap has its own try, so one that cannot be read does not end the search of the
            // remaining traps and bosses.
            try {
                if (!IsLevelTrap(trap, defaults))
                    continue;
                if (!XmlGetChild(XmlChildren(trap), "level_filename") &&
                    !XmlGetChild(XmlChildren(defaults), "level_filename")) {
                    WriteLog("WARNING: a Level trap of %s names no level_filename; skipped\n",
                             entry->levelFileName.c_str());
                    continue;
                }
                if (ComparableLevelName(XmlGetTagText(trap, "level_filename", defaults)) == wanted)
                    return entry.get();
            } catch (const GameException& e) {
                WriteLog("WARNING: a trap of %s skipped: %s\n", entry->levelFileName.c_str(), e.what());
            }
        }
    }
    return nullptr;
}

const FlimbMasterEntry* FlimbMasterLevelList::FindBossOfFinalLevel(const std::string& levelName)
{
    LoadWhenEmpty();
    const std::string wanted = ComparableLevelName(GetFileTitle(levelName, false));
    // Without the empty test, a blank level name could match a boss that has no final level.
    for (const auto& entry : entries_)
        if (!entry->finalLevel.empty() && ComparableLevelName(GetFileTitle(entry->finalLevel, false)) == wanted)
            return entry.get();
    return nullptr;
}

int FlimbMasterLevelList::BossPosition(const std::string& levelName)
{
    const FlimbMasterEntry* boss = FindBossOfLevel(levelName);
    // A null boss ends the loop at once and gives -1. The position holds only until the next load
    // or removal.
    for (size_t i = 0; boss && i < entries_.size(); ++i)
        if (entries_[i].get() == boss)
            return int(i);
    return -1;
}

std::vector<const FlimbMasterEntry*> FlimbMasterLevelList::NewlyUnlocked(int32_t pointsGained, int32_t fragmentsGained,
                                                                         int32_t currentPoints,
                                                                         int32_t currentFragments) const
{
    std::vector<const FlimbMasterEntry*> unlocked;
    // The 64-bit sums keep total plus gain from overflowing. For a boss with minPoints 100 and
    // minFragments 2, totals of 90 and 1 are locked; gains of 15 and 1 make them 105 and 2, so the
    // boss is returned.
    const int64_t points = currentPoints, fragments = currentFragments;
    // Locked before and open after: a level that brings both the points and the fragment a
    // boss waits for opens it too.
    for (const auto& entry : entries_) {
        const bool before = entry->minPoints <= points && entry->minFragments <= fragments;
        const bool after = entry->minPoints <= points + pointsGained && entry->minFragments <= fragments + fragmentsGained;
        if (!before && after)
            unlocked.push_back(entry.get());
    }
    return unlocked;
}

std::vector<const FlimbMasterEntry*> FlimbMasterLevelList::NewlyUnlocked(int32_t pointsGained,
                                                                         int32_t fragmentsGained) const
{
    // The stored totals count as the state before the gain, so call this before the gain is saved
    // to the profile; otherwise it is counted twice.
    const SingleplayerTotals totals = CurrentProfile().LoadSingleplayerTotals();
    return NewlyUnlocked(pointsGained, fragmentsGained, totals.pointsTotal, totals.medallionTotal);
}

int32_t FlimbMasterLevelList::ReadLatitude(xmlNode* trap, xmlNode* defaults)
{
    return ReadFlimbMasterLatitude(trap, defaults);
}

bool FlimbMasterLevelList::IntroVideoPresent(const FlimbMasterEntry& entry)
{
    return fileManager && fileManager->Exists(entry.introVideo, -1);
}

bool FlimbMasterLevelList::OutroVideoPresent(const FlimbMasterEntry& entry)
{
    return fileManager && fileManager->Exists(entry.outroVideo, -1);
}
