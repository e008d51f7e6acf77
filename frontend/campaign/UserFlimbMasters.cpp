/*
 * Switches the planet screen between the official and the user-made FlimbMasters, and deletes a
 * user-made one together with its level files. The window is built once as a child of the screen
 * and found again by name, so its fields carry the mode, home positions and slides from one toggle
 * to the next. Switching on loads the records and fills the grid, and choosing a row selects its
 * record; switching off empties the grid before the records are removed. Deletion runs from the
 * confirmation to the files and then toggles twice to get a fresh list. Rows and windows must let
 * go of the user-made records before the global list drops them.
 */
#include "frontend/campaign/UserFlimbMasters.h"

#include "app/FileManager.h"
#include "app/HostPath.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "frontend/campaign/CampaignEntryPoints.h"
#include "frontend/planet/AvatarWindow.h"
#include "frontend/planet/FlimbMasterRibbon.h"
#include "frontend/planet/FlimbMasterWindow.h"
#include "frontend/planet/FlimbsPlanetScene.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/Animators.h"
#include "gui/FlimbsDataGrid.h"
#include "gui/MessageBox.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"

#include <libxml/tree.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Ends in a separator because it serves as a prefix test and its length is cut off to leave the
// bare file name.
constexpr const char* kUserBossFolder = "Level\\UGC\\";

// Passes over a ribbon that is no longer active, and answers null when no active one is left.
FlimbMasterRibbon* FindRibbon(PrimContainer& screen)
{
    for (Primitive* child : screen.Children())
        if (auto* ribbon = dynamic_cast<FlimbMasterRibbon*>(child); ribbon && child->active)
            return ribbon;
    return nullptr;
}

FlimbsPlanetScene* FindScene(PrimContainer& screen)
{
    return dynamic_cast<FlimbsPlanetScene*>(screen.FindChild("PLANET_SCENE"));
}

void CloseOpenFlimbMasterWindow()
{
    if (Primitive* window = FindOpenWindow("FlimbMasterWindow"))
        window->Deactivate();
}

void ReportDeletionFailure(const char* message, const std::string& path)
{
    // The path goes to the log alone; the player's box shows just the message.
    WriteLog("%s (%s)\n", message, path.c_str());
    ShowMessageBox("Error", message);
}

// Removes one file of the user folder; false when it is missing or cannot go.
bool RemoveUserFile(const std::string& gamePath)
{
    const std::string host = ResolveHostPathNoCase(GetUserRoot(), gamePath);
    if (host.empty())
        return false;
    // With an error_code, remove reports a failure instead of throwing, so one file in use does
    // not break off the deletion of the others.
    std::error_code error;
    return std::filesystem::remove(host, error) && !error;
}

// Every "level_filename" element's text in document order.
void CollectLevelNames(xmlNode* node, std::vector<std::string>& names)
{
    // The loop walks the siblings and the recursion goes down into the children, so names are
    // found at any depth. Repeated names are kept.
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (std::strcmp(reinterpret_cast<const char*>(node->name), "level_filename") == 0)
            names.push_back(XmlNodeText(node));
        CollectLevelNames(node->children, names);
    }
}

} // namespace

UserFlimbMasterWindow::UserFlimbMasterWindow()
{
    SetName(kWindowName);
    hAlign = kAlignHCentre;
    vAlign = kAlignVCentre;
    SetSize(DesignUnitsX(800.0f), kHeight);
    // Starts at the hidden place, so that the first switch-on slides the window in from below.
    SetPosition(500.0f, kHiddenCentreY);
    grid_ = new FlimbsDataGrid;
    grid_->SetName(kGridName);
    grid_->AddColumn("user", 0, DesignUnitsX(100.0f));
    grid_->AddColumn("title", 1, DesignUnitsX(300.0f));
    grid_->AddColumn("description", 2, DesignUnitsX(500.0f));
    const FloatRect client = GetClientRect();
    grid_->SetPosition(client.left, client.top);
    grid_->SetSize(client.right - client.left, client.bottom - client.top);
    AddChild(grid_);
    home = GetPositionVirtual();
    slide_ = new AnimatePosition(this);
    AddChild(slide_);
}

UserFlimbMasterWindow::~UserFlimbMasterWindow()
{
    // The grid points at the rows: it forgets them before they go.
    if (grid_)
        grid_->ClearRows();
}

void UserFlimbMasterWindow::FillRows()
{
    // The grid holds bare pointers to the rows, so it must forget them before rows_ destroys them.
    grid_->ClearRows();
    rows_.clear();
    for (const auto& entry : FlimbMasterLevelList::Global().Entries()) {
        if (!entry->fromUserLevels)
            continue;
        auto row = std::make_unique<UGCDataRow>();
        row->fileName = entry->levelFileName;
        // The columns are fed from the record's win and lose texts: textLoseSmall gives the user,
        // textWinSmall the title and textWinLarge the description.
        row->user = entry->textLoseSmall;
        row->title = entry->textWinSmall;
        row->description = entry->textWinLarge;
        rows_.push_back(std::move(row));
    }
    std::vector<DataRowBase*> rows;
    for (const auto& row : rows_)
        rows.push_back(row.get());
    grid_->SetRows(rows);
}

void UserFlimbMasterWindow::ClearRows()
{
    grid_->ClearRows();
    rows_.clear();
}

UserFlimbMasterWindow* FindUserFlimbMasterWindow(PrimContainer& screen)
{
    return dynamic_cast<UserFlimbMasterWindow*>(screen.FindChild(UserFlimbMasterWindow::kWindowName));
}

UserFlimbMasterWindow* BuildUserLevelGrid(PrimContainer& screen)
{
    if (UserFlimbMasterWindow* built = FindUserFlimbMasterWindow(screen))
        return built;
    auto* window = new UserFlimbMasterWindow;
    screen.AddChild(window);
    // Read again now that the window has its parent, because both slides use home.x as their
    // horizontal target.
    window->home = window->GetPositionVirtual();
    window->Grid()->SetRowHandler(OnUserLevelRowChosen, &screen);
    return window;
}

void ToggleUserLevels(PrimContainer& screen)
{
    UserFlimbMasterWindow* window = BuildUserLevelGrid(screen);
    // Flipped first; everything below reads the new mode.
    window->userMode = !window->userMode;
    FlimbMasterRibbon* ribbon = FindRibbon(screen);
    // The ribbon's place is stored once, before any slide has moved it. Reading it again on a
    // later toggle could catch the ribbon off screen or on its way and make that its home.
    if (ribbon && !window->ribbonHomeKnown) {
        window->ribbonHome = ribbon->GetPositionVirtual();
        window->ribbonHomeKnown = true;
        window->ribbonSlide = new AnimatePosition(ribbon);
        screen.AddChild(window->ribbonSlide);
    }
    FlimbMasterLevelList& list = FlimbMasterLevelList::Global();
    if (window->userMode) {
        CloseOpenFlimbMasterWindow();
        // Switching off clears the rows, so the next switch-on comes through here and loads again.
        // DeleteUserFlimbMaster relies on this to lose the deleted entry.
        if (window->Rows().empty()) {
            list.Load(true);
            window->FillRows();
        } else {
            window->Grid()->ApplyFilters();
        }
    }
    // Comes after the load, so that the markers are refreshed with the user-made records already
    // in the list.
    if (FlimbsPlanetScene* scene = FindScene(screen)) {
        scene->levelSet = window->userMode ? 1 : 0;
        scene->RefreshMarkers();
    }
    if (window->userMode) {
        window->Slide()->Start(window->home.x, UserFlimbMasterWindow::kShownY, UserFlimbMasterWindow::kSlideMs);
        if (ribbon && window->ribbonSlide)
            window->ribbonSlide->Start(window->ribbonHome.x, UserFlimbMasterWindow::kHiddenY,
                                       UserFlimbMasterWindow::kSlideMs);
        return;
    }
    // Leaving: the ribbon's first FlimbMaster, when it has one, is chosen as by a marker click.
    if (ribbon && !ribbon->Buttons().empty())
        SelectFlimbMaster(-1, ribbon->Buttons().front()->Level());
    window->Slide()->Start(window->home.x, UserFlimbMasterWindow::kHiddenCentreY, UserFlimbMasterWindow::kSlideMs);
    if (ribbon && window->ribbonSlide)
        window->ribbonSlide->Start(window->ribbonHome.x, window->ribbonHome.y, UserFlimbMasterWindow::kSlideMs);
    window->ClearRows();
    // The user-made records go: a window still showing one must not outlive it.
    if (auto* shown = dynamic_cast<FlimbMasterWindow*>(FindOpenWindow("FlimbMasterWindow"));
        shown && shown->Level() && shown->Level()->fromUserLevels)
        shown->Deactivate();
    // Last of the three steps, after the grid rows and the window have let go of the records.
    list.RemoveUserLevels();
    // The earlier refresh ran while the user-made records were still listed; this one follows
    // their removal.
    if (FlimbsPlanetScene* scene = FindScene(screen))
        scene->RefreshMarkers();
}

void OnUserLevelRowChosen(DataGridView* grid, void*)
{
    if (!grid || grid->SelectedIndex() < 0)
        return;
    const auto* row = dynamic_cast<const UGCDataRow*>(grid->SelectedRow());
    if (!row)
        return;
    // The record is looked up by file name at the moment of the choice, so a row whose record has
    // gone selects nothing.
    if (const FlimbMasterEntry* record = FlimbMasterLevelList::Global().FindByLevelFileName(row->fileName))
        SelectFlimbMaster(0, record);
}

void ConfirmUserFlimbMasterDeletion(const FlimbMasterEntry* record)
{
    if (!record || !record->fromUserLevels)
        return;
    // Yes passes no record on: DeleteUserFlimbMaster takes the one shown in the FlimbMaster window
    // at that moment, so the window must still be open.
    ShowClosableMessageBox("Confirm", "Are you sure you want to delete `" + record->bossName + "` and all its levels?",
                           {{TranslateText("Yes"), [](Primitive*, Button*) { DeleteUserFlimbMaster(); }},
                            {TranslateText("No"), nullptr}});
}

bool IsPlainLevelFileName(const std::string& name)
{
    // The ending alone is 7 characters, so at least one more is required: "a.flevel" passes and
    // ".flevel" does not.
    if (name.empty() || !EndsWithNoCase(name, ".flevel") || name.size() <= 7)
        return false;
    // The names come from inside a user-made file and are appended to a folder path for deletion.
    // A separator, a drive colon or ".." could lead out of that folder.
    if (name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos)
        return false;
    // A null character would end the path early once it is handled as a C string, so the file
    // touched would not be the one whose ending was tested.
    return name.find('\0') == std::string::npos;
}

UserFlimbMasterDeletion DeleteUserFlimbMasterFiles(const FlimbMasterEntry& record)
{
    UserFlimbMasterDeletion result;
    const std::string& bossPath = record.scannedPath;
    // For "Level\UGC\abc.flevel" this is "abc.flevel". A path no longer than the folder gives an
    // empty name, and one in a subfolder keeps its separator; the check below refuses both.
    const std::string bossName = bossPath.size() > std::strlen(kUserBossFolder)
                                     ? bossPath.substr(std::strlen(kUserBossFolder))
                                     : std::string();
    if (!record.fromUserLevels || !StartsWithNoCase(bossPath, kUserBossFolder) || !IsPlainLevelFileName(bossName)) {
        WriteLog("WARNING: %s is not a user-made FlimbMaster file; nothing deleted\n", bossPath.c_str());
        return result;
    }
    const std::string bossHost = ResolveHostPathNoCase(GetUserRoot(), bossPath);
    // An empty host path or an unreadable file gives no document. The level names are then
    // unknown, and just the FlimbMaster file is tried.
    if (XmlDocument document = bossHost.empty() ? nullptr : XmlLoadHostFile(bossHost)) {
        std::vector<std::string> names;
        CollectLevelNames(xmlDocGetRootElement(document.get()), names);
        for (const std::string& name : names) {
            if (!IsPlainLevelFileName(name)) {
                WriteLog("WARNING: level file name [%s] of %s refused: not a plain level name\n", name.c_str(),
                         bossPath.c_str());
                result.refused.push_back(name);
            } else if (RemoveUserFile("Level\\" + name)) {
                result.deleted.push_back(name);
            } else {
                ReportDeletionFailure("Cannot delete level file! File in use?", "Level\\" + name);
                result.failed.push_back(name);
            }
        }
    } else {
        WriteLog("WARNING: %s could not be read; its levels are left\n", bossPath.c_str());
    }
    // Tried even when some levels failed or were refused, so those files can stay behind without
    // the file that named them.
    result.bossFileDeleted = RemoveUserFile(bossPath);
    if (!result.bossFileDeleted)
        ReportDeletionFailure("Cannot delete package file! File in use?", bossPath);
    if (fileManager)
        fileManager->IndexNames(nullptr, 0, nullptr);
    return result;
}

void DeleteUserFlimbMaster()
{
    auto* window = dynamic_cast<FlimbMasterWindow*>(FindOpenWindow("FlimbMasterWindow"));
    if (!window || !window->Level())
        return;
    // Must run before the window is closed, since the record is reached through it.
    DeleteUserFlimbMasterFiles(*window->Level());
    window->Deactivate();
    if (auto* screen = dynamic_cast<PrimContainer*>(FindOpenWindow("PlanetInterface"))) {
        // From user-made mode, the first toggle drops the rows and records and the second loads
        // them again without the deleted files. A single toggle would leave the screen in the
        // other mode.
        ToggleUserLevels(*screen);
        ToggleUserLevels(*screen);
    }
}
