/*
 * Builds a statistics window in one pass inside its constructor: a vertical cursor y starts at the
 * top and moves down past each block, so the order of the blocks is the layout. The totals come
 * from the current profile, the records and items from global lists, and the row classes query the
 * profile again for their own record or item. The free functions hold the rules without any
 * drawing (time and percentage texts, which records are listed, level counts), and the rows turn
 * the results into images and labels. The figures are also kept in public fields, so they can be
 * read without searching the child widgets. Nothing here refreshes a built window; new figures
 * need a new one.
 */
#include "frontend/campaign/RecapStats.h"

#include "app/GameException.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "game/FlimbMasterLevelList.h"
#include "game/GameServices.h"
#include "game/LevelFile.h"
#include "game/LevelSections.h"
#include "gui/FlimbsScrollBar.h"
#include "gui/Label.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "modes/BonusItems.h"

#include <algorithm>

namespace {

constexpr const char* kRecapFolder = "Graphics\\Menu\\RecapStats";
// Counts not yet complete: a plain grey that still reads on the window's dark fill (a dark
// grey there could not be told from the fill).
constexpr uint32_t kDimColour = 0xffa8a8a8;
constexpr uint32_t kTextColour = 0xff000000;   // the bonus rows
constexpr uint32_t kCaptionColour = 0xffffffff; // the summary and the column headers
// The row height doubles as the width of the portrait column, in the rows and in the table header
// alike. Changing it therefore moves the cells and their captions together.
constexpr float kRowHeight = 44.0f;   // design pixels
constexpr float kBonusRowHeight = 24.0f;
constexpr float kRecapWidth = 692.0f;
constexpr float kRecapHeight = 600.0f;

// Both thresholds must be met, and equality is enough: with minPoints 50 and minFragments 3,
// totals of 50 and 3 open the record, while 90 and 2 do not.
bool OpenByTotals(const FlimbMasterEntry& record, const SingleplayerTotals& totals)
{
    return totals.pointsTotal >= record.minPoints && totals.medallionTotal >= record.minFragments;
}

// Hands the image back so that callers can stretch it or read its size to place what follows.
ScreenImage* AddRecapImage(PrimContainer& parent, const std::string& file, float x, float y)
{
    auto* image = new ScreenImage(kRecapFolder, file);
    image->SetPosition(x, y);
    parent.AddChild(image);
    return image;
}

Label* AddText(PrimContainer& parent, const std::string& text, float x, float y, uint32_t colour,
               uint32_t alignment = kLabelLeft)
{
    auto* label = new Label(4, colour, alignment, text);
    label->SetPosition(x, y);
    // Sized before it is returned, because the summary loop reads the label's height to find the
    // next line's y.
    label->FitToText();
    parent.AddChild(label);
    return label;
}

// A strip of three pieces: left, stretched middle, right.
void AddStrip(PrimContainer& parent, const char* left, const char* middle, const char* right, float y, float width)
{
    // The end pieces come first because their widths decide where the middle starts and how wide
    // it is. With a width of 692 and ends of 20 and 30, the middle starts at 20 and is 642 wide.
    // Ends wider than the strip leave a middle of width 0 rather than a negative one.
    ScreenImage* l = AddRecapImage(parent, left, 0.0f, y);
    ScreenImage* r = AddRecapImage(parent, right, 0.0f, y);
    const float lw = l->GetSizeVirtual().x, rw = r->GetSizeVirtual().x;
    r->SetPosition(width - rw, y);
    ScreenImage* m = AddRecapImage(parent, middle, lw, y);
    m->SetSize(std::max(0.0f, width - lw - rw), m->GetSizeVirtual().y);
}

// Splits what is left after firstCell into equal cells and puts each caption on its cell's centre.
// With a width of 344, a firstCell of 44 and three captions, the cells are 100 wide and the
// centres lie at 94, 194 and 294.
PrimContainer* BuildHeader(const std::vector<std::string>& captions, float width, float firstCell)
{
    auto* header = new PrimContainer;
    const float cell = (width - firstCell) / float(captions.size());
    for (size_t i = 0; i < captions.size(); ++i)
        AddText(*header, TranslateText(captions[i]), firstCell + cell * (float(i) + 0.5f), 0.0f, kCaptionColour,
                kLabelCentre)
            ->hAlign = kAlignHCentre;
    header->SetSize(width, DesignUnitsY(26.0f));
    return header;
}

// An empty result stands for an unreadable summary, a blank title or a GameException, which is
// logged and goes no further. Callers must test for it before building a text from the title.
std::string LevelTitle(const std::string& levelFile)
{
    LevelChooserEntry entry;
    try {
        if (ReadLevelSummary("Level\\" + levelFile, entry) && !entry.title.empty())
            return entry.title;
    } catch (const GameException& e) {
        WriteLog("WARNING: level %s has no readable title: %s\n", levelFile.c_str(), e.what());
    }
    return {};
}

} // namespace

std::string FormatRecapPlayTime(int32_t seconds)
{
    // Whole minutes are kept and leftover seconds dropped, and hours do not wrap into days: 3725
    // seconds give 1 hour and 62 % 60 = 2 minutes, so "1:02".
    const uint32_t s = uint32_t(seconds);
    return StringPrintf("%u:%02u", s / 3600u, s / 60u % 60u);
}

std::string FormatRecapCompletion(int32_t pointsTotal, int32_t qdotsTotal, int32_t levelCount)
{
    // Guards the divisions below, which would otherwise run with zero levels.
    if (levelCount <= 0)
        return "0.0%";
    const double levels = double(levelCount);
    // Ten points stand for one solved puzzle. With 200 points, 20 qdots and 40 levels, puzzles is
    // 20, so 0.75 x 0.5 + 0.25 x 0.5 = 0.5 and the text is "50.0%". The result is not capped at
    // 100.
    const double puzzles = double(pointsTotal) / 10.0;
    return StringPrintf("%.1f%%", 100.0 * (0.75 * puzzles / levels + 0.25 * double(qdotsTotal) / levels));
}

std::vector<const FlimbMasterEntry*> RecapFlimbMasters(const std::vector<const FlimbMasterEntry*>& records,
                                                       const SingleplayerTotals& totals)
{
    std::vector<const FlimbMasterEntry*> shown;
    for (const FlimbMasterEntry* record : records) {
        // The cap is tested against the records kept, not those looked at, so null and still
        // closed hidden records use up no place. The result holds the caller's pointers, so the
        // records must outlive it.
        if (shown.size() >= size_t(RecapStats::kMaxRows))
            break;
        if (record && (!record->hidden || OpenByTotals(*record, totals)))
            shown.push_back(record);
    }
    return shown;
}

void CountFlimbMasterLevels(const FlimbMasterEntry& record, int32_t& passed, int32_t& allQdots, int32_t& total)
{
    // Zeroed before the document is looked at, so a record without a root element answers 0, 0 and
    // 0 instead of leaving the caller's old values.
    passed = allQdots = total = 0;
    xmlNode* root = XmlRoot(record.document.get());
    if (!root)
        return;
    xmlNode* defaults = LevelDefaultsElement("traps", "trap");
    PlayerProfile& profile = CurrentProfile();
    for (xmlNode* trap : LevelSectionElements(XmlGetChild(XmlChildren(root), "traps"), "trap")) {
        // The try sits inside the loop so that a trap with unreadable fields costs that trap alone
        // and the count goes on with the next.
        try {
            if (XmlGetTagText(trap, "type", defaults) != "Level")
                continue;
            // Counted before the profile is asked, so a level without stats still adds to the
            // total. Traps are counted, not distinct levels: two traps naming the same level add
            // two.
            ++total;
            const std::string level = XmlGetTagText(trap, "level_filename", defaults);
            if (std::unique_ptr<LevelStats> stats = profile.GetLevelStatsNode(level, false)) {
                passed += stats->nPasses > 0 ? 1 : 0;
                allQdots += stats->qdotsObtained ? 1 : 0;
            }
        } catch (const GameException& e) {
            WriteLog("WARNING: a Level trap of %s skipped: %s\n", record.levelFileName.c_str(), e.what());
        }
    }
}

// ---- FmStatRow

FmStatRow::FmStatRow(const FlimbMasterEntry& record, float width, bool showsDivider)
{
    const SingleplayerTotals totals = CurrentProfile().LoadSingleplayerTotals();
    // A record that is listed but not yet open by the totals shows its silhouette.
    portrait = OpenByTotals(record, totals) ? record.image : record.silhouette;
    const float height = DesignUnitsY(kRowHeight);
    auto* picture = new ScreenImage(portrait);
    picture->SetSize(DesignUnitsX(kRowHeight - 4.0f), height - DesignUnitsY(4.0f));
    picture->SetPosition(0.0f, 0.0f);
    AddChild(picture);

    // Without a final level, or without stats for it, beaten keeps its default of false.
    if (!record.finalLevel.empty())
        if (std::unique_ptr<LevelStats> stats = CurrentProfile().GetLevelStatsNode(record.finalLevel, false))
            beaten = stats->nPasses > 0;
    CountFlimbMasterLevels(record, passed, allQdots, total);

    // The same split as in the table header: a portrait column, then three equal cells. Offsets
    // are in cells, so with first at 44 and cells of 100 the beaten mark sits at 79, the second
    // cell's icon and count at 154 and 194, and the third's at 254 and 294.
    const float first = DesignUnitsX(kRowHeight);
    const float cell = (width - first) / 3.0f;
    const float middle = height * 0.25f;
    AddRecapImage(*this, beaten ? "recap_beaten_on.png" : "recap_beaten_off.png", first + cell * 0.35f, middle);
    const bool complete = passed == total;
    AddRecapImage(*this, complete ? "recap_completed_on.png" : "recap_completed_off.png", first + cell * 1.1f,
                  middle);
    AddText(*this, StringPrintf("%d/%d", passed, total), first + cell * 1.5f, middle,
            complete ? 0xff7fff7f : kDimColour);
    const bool qdots = allQdots == total;
    AddRecapImage(*this, qdots ? "recap_qdot_on.png" : "recap_qdot_off.png", first + cell * 2.1f, middle);
    AddText(*this, StringPrintf("%d/%d", allQdots, total), first + cell * 2.5f, middle,
            qdots ? 0xffffca01 : kDimColour);
    // The divider is made for each row and merely hidden where it is not wanted, so rows have the
    // same height either way and the table can place them by that height.
    ScreenImage* divider = AddRecapImage(*this, "recap_divider.png", 0.0f, height);
    divider->SetSize(width, divider->GetSizeVirtual().y);
    divider->SetVisible(showsDivider ? 1 : 0);
    SetSize(width, height + DesignUnitsY(2.0f));
}

// ---- BonusItemRow

BonusItemRow::BonusItemRow(const BonusItemInfo& item, float width)
{
    const SingleplayerTotals totals = CurrentProfile().LoadSingleplayerTotals();
    // An item the player lacks hides its description alone; its type and requirement stay
    // readable.
    itemText = CurrentProfile().HasBonusItem(item.id) ? item.description : "????";
    typeText = BonusItemInfo::TypeName(item.type);
    const float cell = width / 3.0f;
    std::string portrait;
    // A threshold of -1 means that the item has no such requirement. The first one set wins and
    // the rest are not shown: an item with minQdots 5 and minPoints 100 reads "x 5" beside the
    // qdot icon.
    if (item.minQdots != -1) {
        requirementIcon = "recap_qdot_small.png";
        requirementText = StringPrintf("x %d", item.minQdots);
    } else if (item.minPoints != -1) {
        requirementIcon = "planet_small.png";
        // Points are shown as puzzles, ten points each, so minPoints 150 reads "x 15".
        requirementText = StringPrintf("x %d", item.minPoints / 10);
    } else if (item.minFragments != -1) {
        requirementIcon = "recap_medallion_small.png";
        requirementText = StringPrintf("x %d", item.minFragments);
    } else if (!item.levelBeaten.empty()) {
        const FlimbMasterEntry* boss = FlimbMasterLevelList::Global().FindBossOfLevel(item.levelBeaten);
        const std::string title = LevelTitle(item.levelBeaten);
        // Both the boss and a title are needed; if either is missing, the requirement column stays
        // blank.
        if (boss && !title.empty()) {
            requirementText = "All Qdots in " + title;
            portrait = OpenByTotals(*boss, totals) ? boss->image : boss->silhouette;
        }
    } else {
        WriteLog("This should never happen\n");
    }
    AddText(*this, itemText, 0.0f, 0.0f, kTextColour);
    AddText(*this, typeText, cell, 0.0f, kTextColour);
    // x moves past the icon or portrait when there is one, so the text follows it; otherwise the
    // text starts at the column's edge.
    float x = cell * 2.0f;
    if (!requirementIcon.empty()) {
        x += AddRecapImage(*this, requirementIcon, x, 0.0f)->GetSizeVirtual().x + DesignUnitsX(4.0f);
    } else if (!portrait.empty()) {
        auto* picture = new ScreenImage(portrait);
        picture->SetSize(DesignUnitsX(20.0f), DesignUnitsY(20.0f));
        picture->SetPosition(x, 0.0f);
        AddChild(picture);
        x += DesignUnitsX(24.0f);
    }
    AddText(*this, requirementText, x, 0.0f, kTextColour);
    ScreenImage* divider = AddRecapImage(*this, "recap_divider.png", 0.0f, DesignUnitsY(kBonusRowHeight - 2.0f));
    divider->SetSize(width, divider->GetSizeVirtual().y);
    SetSize(width, DesignUnitsY(kBonusRowHeight));
}

// ---- BonusItemGrid

BonusItemGrid::BonusItemGrid(float width, float height)
{
    SetName("BonusItemGrid");
    float y = 0.0f;
    for (const BonusItemInfo& listed : BonusItemList::Items()) {
        const BonusItemInfo copy = listed;
        // Rows are 20 design units narrower than the grid, which leaves a strip free along its
        // right edge.
        auto* row = new BonusItemRow(copy, width - DesignUnitsX(20.0f));
        row->SetPosition(0.0f, y);
        AddChild(row);
        rows.push_back(row);
        y += row->GetSizeVirtual().y;
    }
    // The size is the visible part, while the content height is the sum of all rows, converted to
    // pixels: ten rows of 24 make 240 design units, however low the grid itself is.
    SetSize(width, height);
    SetContentHeight(ToPixelsY(y));
}

std::unique_ptr<Primitive> BonusItemGrid::CreateScrollBar() { return std::make_unique<FlimbsScrollBar>(); }

PrimContainer* BuildRecapTableHeader(float width)
{
    // The first cell must match the portrait column of FmStatRow, or the captions drift away from
    // the marks below them.
    return BuildHeader({"Beaten", "Complete", "All Qdots"}, width, DesignUnitsX(kRowHeight));
}

PrimContainer* BuildBonusTableHeader(float width)
{
    return BuildHeader({"Unlockable Item", "Type", "Requirement"}, width, 0.0f);
}

// ---- RecapStats

RecapStats::RecapStats()
{
    SetName(kWindowName);
    PlayerProfile& profile = CurrentProfile();
    SetTitle((profile.Name() + " " + TranslateText("Pilgrimage Statistics")).c_str());
    Title()->name = "flimbs_title";
    PrimContainer& client = *Client();
    const float width = DesignUnitsX(kRecapWidth);
    float y = 0.0f;
    ScreenImage* bar = AddRecapImage(client, "top-green-bar.png", 0.0f, y);
    bar->SetSize(width, bar->GetSizeVirtual().y);
    y += bar->GetSizeVirtual().y;
    y += AddRecapImage(client, "top-divider.png", 0.0f, y)->GetSizeVirtual().y;
    AddStrip(client, "topleft.png", "top.png", "topright.png", y, width);
    y += DesignUnitsY(8.0f);

    const SingleplayerTotals totals = profile.LoadSingleplayerTotals();
    // The level count takes in the whole global list, including hidden records and those beyond
    // the table's cap, so completion is not measured against the listed rows alone.
    std::vector<const FlimbMasterEntry*> records;
    int32_t levelCount = 0;
    for (const auto& entry : FlimbMasterLevelList::Global().Entries()) {
        records.push_back(entry.get());
        levelCount += entry->levelTrapCount;
    }
    summary = {FormatRecapPlayTime(totals.playtimeTotal),
               FormatRecapCompletion(totals.pointsTotal, totals.qdotsTotal, levelCount),
               StringPrintf("%d", totals.medallionTotal), StringPrintf("%d", totals.pointsTotal / 10),
               StringPrintf("%d", totals.qdotsTotal)};
    // Paired with summary by index, and the loop runs to the summary's size: a value added there
    // needs its caption at the same place here.
    const char* captions[] = {"Play Time", "Completion", "Fragments", "Puzzles Solved", "Qdots"};
    for (size_t i = 0; i < summary.size(); ++i) {
        Label* label = AddText(client, TranslateText(captions[i]) + ": " + summary[i], DesignUnitsX(12.0f), y,
                               kCaptionColour);
        y += label->GetSizeVirtual().y + DesignUnitsY(2.0f);
    }
    y += DesignUnitsY(6.0f);
    y += AddRecapImage(client, "mid-divider.png", 0.0f, y)->GetSizeVirtual().y;
    AddStrip(client, "topleft2.png", "top2.png", "topright2.png", y, width);
    y += DesignUnitsY(6.0f);

    const float half = width * 0.5f;
    for (int side = 0; side < 2; ++side) {
        PrimContainer* header = BuildRecapTableHeader(half - DesignUnitsX(8.0f));
        header->SetPosition(half * float(side), y);
        client.AddChild(header);
    }
    y += DesignUnitsY(26.0f);
    const std::vector<const FlimbMasterEntry*> shown = RecapFlimbMasters(records, totals);
    const int count = int(shown.size());
    // Starts at the top of the rows so that an empty table still gives the bonus header a valid
    // place below.
    float rowsBottom = y;
    for (int i = 0; i < count; ++i) {
        auto* row = new FmStatRow(*shown[size_t(i)], half - DesignUnitsX(8.0f), RecapRowShowsDivider(i, count));
        // Rows fill from left to right, two to a line: index 3 goes to the right half of the
        // second line. Five rows take three lines, which is why the bottom is reckoned from i / 2
        // + 1.
        row->SetPosition(half * float(i % 2), y + row->GetSizeVirtual().y * float(i / 2));
        client.AddChild(row);
        rows.push_back(row);
        rowsBottom = std::max(rowsBottom, y + row->GetSizeVirtual().y * float(i / 2 + 1));
    }
    y = rowsBottom + DesignUnitsY(6.0f);

    PrimContainer* bonusHeader = BuildBonusTableHeader(width);
    bonusHeader->SetPosition(0.0f, y);
    client.AddChild(bonusHeader);
    y += DesignUnitsY(26.0f);
    const float bottom = DesignUnitsY(kRecapHeight);
    // The grid takes what is left of the design height but at least 60 units: if y has reached
    // 560, it gets 60 and not the remaining 40.
    bonusGrid = new BonusItemGrid(width, std::max(DesignUnitsY(60.0f), bottom - y));
    bonusGrid->SetPosition(0.0f, y);
    client.AddChild(bonusGrid);
    AdjustSize(3, 0.0f, 0.0f);
}
