/*
 * Builds a sorted list of bonus item definitions from an XML file and matches a player's gains
 * against it. Load fills one shared list, and the searches walk it from the front, so the sort
 * order decides which of several matching items wins. Which items are unlocked is not kept here:
 * the functions that need it ask the current profile, and UnlockAll writes to it. Items whose only
 * condition is a beaten level get their sort key from the installed boss lookup, so
 * SetBossLevelLookup has to run before Load for them to sort by boss position.
 */
#include "world/BonusItemList.h"

#include "app/ConsoleParam.h"
#include "app/FileManager.h"
#include "app/GameException.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kItemFile = "Data\\bonus_items.xml";
constexpr const char* kTypeWords[] = {"Decoration", "Stamp", "Level"};

std::vector<BonusItemInfo>& List()
{
    static std::vector<BonusItemInfo> items;
    return items;
}

std::function<int(const std::string&)>& BossLookup()
{
    static std::function<int(const std::string&)> lookup;
    return lookup;
}

std::string Attribute(const xmlNode* node, const char* name)
{
    const char* value = XmlGetAttrValue(node, name);
    return value ? value : "";
}

// A threshold: -1 when absent, else its leading decimal number (atoi).
int32_t Threshold(const xmlNode* node, const char* name)
{
    // Text that does not start with a number gives 0, which counts as a condition that is present;
    // only -1 stands for absent.
    const char* value = XmlGetAttrValue(node, name);
    return value ? int32_t(std::atoi(value)) : -1;
}

// Puts the different conditions on one scale: ten points weigh as much as one qdot, and one
// fragment as much as ten qdots. The first condition present decides and the others are ignored,
// so min_points 500 gives 50 and min_fragments 4 gives 40.
int32_t OrderOf(const BonusItemInfo& item)
{
    if (item.minQdots != -1)
        return item.minQdots;
    if (item.minPoints != -1)
        return item.minPoints / 10;
    if (item.minFragments != -1)
        return item.minFragments * 10;
    // Calling an empty std::function throws, so without an installed lookup the item falls through
    // to key 0.
    if (!item.levelBeaten.empty() && BossLookup()) {
        const int position = BossLookup()(item.levelBeaten);
        // The extra 5 puts the item between two tens: position 3 gives 35, after a key of 30 and
        // before one of 40.
        return position >= 0 ? position * 10 + 5 : 0;
    }
    return 0;
}

// The file name of a level path or name.
std::string LevelFileName(const std::string& level)
{
    const size_t slash = level.find_last_of("\\/");
    return slash == std::string::npos ? level : level.substr(slash + 1);
}

int32_t Total(const SingleplayerTotals& totals, BonusStat stat)
{
    switch (stat) {
    case BonusStat::kPoints: return totals.pointsTotal;
    case BonusStat::kQdots: return totals.qdotsTotal;
    case BonusStat::kMedallions: return totals.medallionTotal;
    default: return 0;
    }
}

int32_t ThresholdFor(const BonusItemInfo& item, BonusStat stat)
{
    switch (stat) {
    case BonusStat::kPoints: return item.minPoints;
    case BonusStat::kQdots: return item.minQdots;
    case BonusStat::kMedallions: return item.minFragments;
    default: return -1;
    }
}

void GiveAll(ConsoleParam&)
{
    BonusItemList::UnlockAll();
    CurrentProfile().Save();
    WriteLog("All bonus items unlocked\n");
}

ConsoleParam g_giveAll("giveall", ConsoleParamType::Command, "", "unlock all bonus items", GiveAll);

} // namespace

int32_t BonusItemInfo::TypeFromName(const std::string& name)
{
    for (int32_t type = 0; type < 3; ++type)
        if (name == kTypeWords[type])
            return type;
    return -1;
}

const char* BonusItemInfo::TypeName(int32_t type)
{
    return type >= 0 && type < 3 ? kTypeWords[type] : "";
}

namespace BonusItemList {

void Load()
{
    // The open, the read and the parse each name themselves when they fail.
    FileHandle file = FileHandle::FromString(kItemFile);
    // Each step runs only when the one before it succeeded, so any failure ends in a null root,
    // and the block below works out which step it was.
    const uint64_t size = file.IsOpen() ? file.Size() : 0;
    const uint8_t* bytes = size ? file.ReadAll() : nullptr;
    std::string problem;
    XmlDocument doc = bytes ? XmlParseBuffer(bytes, static_cast<size_t>(size), kItemFile, &problem) : nullptr;
    xmlNode* root = doc ? XmlRoot(doc.get()) : nullptr;
    if (!root) {
        if (!file.IsOpen())
            WriteLog("ERROR: [%s] unusable: the open failed (no game folder gives the name)\n", kItemFile);
        else if (!bytes)
            WriteLog("ERROR: [%s] unusable: the read failed (%s)\n", kItemFile, size ? "no bytes came" : "it is empty");
        else
            WriteLog("ERROR: [%s] unusable: the parse failed (%s)\n", kItemFile,
                     doc ? "it has no root element" : problem.c_str());
        throw GameException("Invalid bonus item file");
    }
    std::vector<BonusItemInfo> items;
    for (xmlNode* node = XmlGetChild(XmlChildren(root), "item"); node; node = XmlGetChild(XmlNext(node), "item")) {
        BonusItemInfo item;
        item.type = BonusItemInfo::TypeFromName(Attribute(node, "type"));
        // Tested before the child tags are read, so an item of unknown type is skipped even when
        // it lacks a tag whose absence would throw.
        if (item.type < 0) {
            WriteLog("WARNING: bonus item [%s] of unknown type [%s] skipped\n", Attribute(node, "id").c_str(),
                     Attribute(node, "type").c_str());
            continue;
        }
        item.id = Attribute(node, "id");
        item.minQdots = Threshold(node, "min_qdots");
        item.minPoints = Threshold(node, "min_points");
        item.minFragments = Threshold(node, "min_fragments");
        item.levelBeaten = Attribute(node, "level_beaten");
        item.description = XmlGetTagText(node, "description");
        item.awardMessage = XmlGetTagText(node, "award_msg");
        item.filePath = XmlGetTagText(node, "filepath");
        item.order = OrderOf(item);
        // Comes after the tag reads, so an item without a condition must still carry its three
        // tags.
        if (item.minQdots == -1 && item.minPoints == -1 && item.minFragments == -1 && item.levelBeaten.empty())
            continue;
        items.push_back(std::move(item));
    }
    // Stable, so items with equal keys keep their file order, and that order settles ties in
    // FindNewlyEarned.
    std::stable_sort(items.begin(), items.end(), BonusItemInfo::OrderLess);
    // The shared list is replaced only here, after the last read that can throw.
    List() = std::move(items);
}

const std::vector<BonusItemInfo>& Items()
{
    return List();
}

void Clear()
{
    List().clear();
}

// Stops at the first match, so a gain that crosses several thresholds reports one item. Once the
// profile holds that item, the same call with unchanged totals gives the next one.
bool FindNewlyEarned(int32_t gain, const std::string& levelName, BonusStat stat, BonusItemInfo& out)
{
    PlayerProfile& profile = CurrentProfile();
    const int32_t old = stat == BonusStat::kLevelBeaten ? 0 : Total(profile.LoadSingleplayerTotals(), stat);
    const std::string level = LevelFileName(levelName);
    for (const BonusItemInfo& item : List()) {
        if (stat == BonusStat::kLevelBeaten) {
            // Only the file names are compared, so the two sides may carry different folders.
            if (item.levelBeaten.empty() || !EqualsNoCase(LevelFileName(item.levelBeaten), level))
                continue;
        } else {
            const int32_t threshold = ThresholdFor(item, stat);
            // A threshold of 100 is crossed from 90 by a gain of 10, but not from 100, which had
            // reached it already. An absent threshold of -1 fails the first test for any total of
            // 0 or more. The sum is made in 64 bits so that a large gain cannot overflow.
            if (old >= threshold || int64_t(old) + gain < threshold)
                continue;
        }
        if (profile.HasBonusItem(item.id))
            continue;
        out = item;
        return true;
    }
    return false;
}

bool FindForBeatenLevel(const std::string& levelName, BonusItemInfo& out)
{
    return FindNewlyEarned(0, levelName, BonusStat::kLevelBeaten, out);
}

// Compares the whole path, unlike FindNewlyEarned, which drops the folders.
bool IsLevelUnlocked(const std::string& levelPath)
{
    for (const BonusItemInfo& item : List())
        if (item.type == BonusItemInfo::kLevel && EqualsNoCase(item.filePath, levelPath))
            return CurrentProfile().HasBonusItem(item.id);
    return false;
}

BonusItemInfo FindById(const std::string& id)
{
    for (const BonusItemInfo& item : List())
        if (item.id == id)
            return item;
    // The empty id marks a miss. The other fields do not: type 0 is also a decoration, and the
    // thresholds are 0, not -1.
    return BonusItemInfo{};
}

void CollectDecorations(std::vector<BonusItemInfo>& out)
{
    for (const BonusItemInfo& item : List())
        if (item.type == BonusItemInfo::kDecoration)
            out.push_back(item);
}

void UnlockAll()
{
    PlayerProfile& profile = CurrentProfile();
    // Unlocked ids that the list does not define are lost here, since only listed items are added
    // back.
    profile.ClearBonusItems();
    for (const BonusItemInfo& item : List())
        profile.AddBonusItem(UnlockedBonusItem{BonusItemInfo::TypeName(item.type), item.id});
}

void SetBossLevelLookup(std::function<int(const std::string& levelFile)> lookup)
{
    // Keys that Load has already worked out stay as they are; a new lookup counts from the next
    // Load.
    BossLookup() = std::move(lookup);
}

} // namespace BonusItemList
