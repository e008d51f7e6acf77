/*
 * Builds the screen that lists, replays and deletes the recordings of one chosen level. A change
 * in the chooser runs Refresh, which asks LevelManager for the file names, sorts them by date text
 * and keeps each game path in its row's secondText; deleting and replaying read the path back from
 * there. The constructor lays out the chooser first, because the recordings list takes its place
 * and height from it. ShowPlaybackMenu creates the menu, selects the level stored by the last
 * replay and hands the menu to the backdrop.
 */
#include "frontend/playback/PlaybackMenu.h"

#include "app/GameException.h"
#include "app/HostPath.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "editor/LevelChooser.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "frontend/menus/MainMenu.h"
#include "frontend/menus/ScreenLayout.h"
#include "game/LevelManager.h"
#include "game/LevelNames.h"
#include "gui/Animators.h"
#include "gui/FlimbsListBox.h"
#include "gui/FlimbsTabControl.h"
#include "gui/FlimbsToolTip.h"
#include "gui/FlimbsWindow.h"
#include "gui/Label.h"
#include "gui/MessageBox.h"
#include "gui/WindowList.h"
#include "session/GameSessions.h"
#include "session/SessionServices.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kPageTitle = "Flimbs Playback Tool";
// PlaySelected stores the level under this key and ShowPlaybackMenu reads it back, so both depend
// on the same spelling.
constexpr const char* kLastLevelSetting = "last_playback_level";
constexpr float kScreenTop = 330.0f;
constexpr float kContentLeft = 12.0f; // design pixels
constexpr float kContentTop = 3.0f;
constexpr float kListGap = 5.0f;
constexpr float kRecordingsWidth = 180.0f;
// Goes into the chooser's config unscaled, whereas the recordings' width is passed through DesignX
// here.
constexpr float kChooserListWidth = 400.0f;
constexpr int kChooserRows = 13;

LevelChooserConfig ChooserConfig()
{
    LevelChooserConfig config;
    config.gameType = -1;
    config.gameMode = -1;
    config.groups = -1;
    config.source = kLevelSourceAll;
    config.rows = kChooserRows;
    config.width = int(kChooserListWidth);
    config.showGameType = true;
    config.showSearch = true;
    config.showSort = true;
    return config;
}

// Climbs the parent chain, so a button's click handler can find its menu without holding a pointer
// to it. Null when no PlaybackMenu stands above the control.
PlaybackMenu* MenuOf(Primitive* from)
{
    for (Primitive* node = from; node; node = node->parent)
        if (auto* menu = dynamic_cast<PlaybackMenu*>(node))
            return menu;
    return nullptr;
}

// Gives 0 when there is no host path or stat fails. Such a file still gets a row, dated at the
// start of the epoch, and so sorts below newer ones.
std::time_t FileTimeOf(const std::string& gamePath)
{
    const std::string host = HostPathForWrite(gamePath);
    struct stat info {};
    return !host.empty() && ::stat(host.c_str(), &info) == 0 ? info.st_mtime : 0;
}

// A plain file name of the playback folder (no folder part, no way out of it).
bool IsRecordingName(const std::string& name)
{
    // Two dots in a row are refused anywhere in the name, so "a..b.flimbs" fails while
    // "a.b.FLIMBS" passes; the extension's case does not matter.
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos &&
           EndsWithNoCase(name, ".flimbs");
}

} // namespace

// The fields run from year to second with fixed widths, so for four-digit years the order of the
// texts is the order of the local times. Refresh sorts by this text and depends on that layout.
std::string RecordingRowText(std::time_t fileTime)
{
    std::tm local{};
    // A time that cannot be converted falls back to a zeroed tm, which prints as "1900-01-00
    // 00:00:00".
    if (!localtime_r(&fileTime, &local))
        local = std::tm{};
    return StringPrintf("%4d-%02d-%02d %02d:%02d:%02d    ", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour, local.tm_min, local.tm_sec);
}

// Tests the game path before a host path is made from it: it must start with the playback folder,
// ignoring case, and what follows must pass IsRecordingName.
bool DeleteRecording(const std::string& gamePath)
{
    const std::string folder = PlaybackFolder();
    const bool inFolder = gamePath.size() > folder.size() && StartsWithNoCase(gamePath, folder) &&
                          IsRecordingName(gamePath.substr(folder.size()));
    if (!inFolder) {
        WriteLog("Refused to delete [%s]: not a recording of %s\n", gamePath.c_str(), folder.c_str());
        return false;
    }
    const std::string host = HostPathForWrite(gamePath);
    std::error_code error;
    // fs::remove would also take an empty directory, so the regular-file test comes first. The
    // error_code overloads turn file-system failures into a false result instead of an exception.
    return !host.empty() && fs::is_regular_file(host, error) && fs::remove(host, error) && !error;
}

// ---- PlaybackMenu ---------------------------------------------------------------------------

PlaybackMenu::PlaybackMenu()
{
    SetName(kName);
    containerFlags |= kContainerWindow;
    auto* tabs = new FlimbsTabControl;
    AddChild(tabs);
    auto* page = new FlimbsWindow;
    page->SetName("PlaybackPage");
    tabs->AddPage(TranslateText(kPageTitle), page);
    toolTip_ = new FlimbsToolTip(250.0f);
    toolTip_->excludeFromBounds = 1;

    // The chooser and the recordings side by side, in a plain container inside the page.
    auto* content = new PrimContainer;
    content->containerFlags |= kContainerTransparent;
    content->SetPosition(DesignX(kContentLeft), DesignY(kContentTop));
    // A provisional size, replaced by the measured one once the children have been added.
    content->SetSize(1000.0f, 1000.0f);
    page->AddChild(content);
    chooser_ = new LevelChooser(ChooserConfig());
    content->AddChild(chooser_);
    // Refresh uses recordings_, which is still null at this point, so the chooser's selection must
    // not change before the list below exists.
    chooser_->onSelectionChanged = [this](LevelChooser&) { Refresh(); };

    // Both rectangles are in screen coordinates; subtracting the origin turns the list's edges
    // into positions inside content.
    const FloatRect origin = content->GetScreenRect();
    const FloatRect levels = chooser_->List()->GetScreenRect();
    recordings_ = new FlimbsListBox;
    recordings_->SetName(kListName);
    // Beside the whole chooser: its preview and level details stand right of its list.
    float chooserWidth = 0.0f, chooserHeight = 0.0f;
    chooser_->GetSize(&chooserWidth, &chooserHeight);
    // Takes whichever reaches further right: a list ending at 410 in a chooser 620 wide puts the
    // recordings at 620 plus the gap.
    const float besideChooser = std::max(levels.right - origin.left, chooserWidth);
    recordings_->SetPosition(besideChooser + DesignX(kListGap), levels.top - origin.top);
    recordings_->SetSize(DesignX(kRecordingsWidth), levels.bottom - levels.top);
    // Wide enough for a whole date and time in the list's font.
    const std::string widest = "2088-08-28 28:08:08";
    // Widens the list in steps of 10 design pixels until the sample text comes back uncut. The
    // limit of 400 ends the loop even with a font in which the text never fits.
    for (float width = DesignX(kRecordingsWidth); recordings_->FitText(widest) != widest && width < DesignX(400.0f);) {
        width += DesignX(10.0f);
        recordings_->SetSize(width, levels.bottom - levels.top);
    }
    content->AddChild(recordings_);
    auto* caption = new Label(0, 0xFFFFFFFF, kLabelLeft, TranslateText("Recordings"));
    caption->FitToText();
    caption->vAlign = kAlignBottom;
    caption->SetPosition(recordings_->GetPositionVirtual().x, recordings_->GetPositionVirtual().y);
    content->AddChild(caption);
    float width = 0.0f, height = 0.0f;
    // The provisional size is cleared first, so that GetSize does not simply report the 1000 by
    // 1000 set above.
    content->SetSize(0.0f, 0.0f);
    content->GetSize(&width, &height);
    content->SetSize(width, height);

    page->GetSize(&width, &height);
    tabs->SetSize(width + DesignX(kContentLeft), height + DesignY(34.0f));
    tabs->SetPosition(0.0f, 0.0f);

    // The buttons in a row under the page.
    struct Row {
        const char* caption;
        const char* tip;
        void (*action)(PlaybackMenu&);
    };
    const Row rows[] = {
        {"Delete", "Delete a saved game", [](PlaybackMenu& menu) { menu.DeleteSelected(); }},
        {"Playback", "Playback a saved game", [](PlaybackMenu& menu) { menu.PlaySelected(); }},
        {"Back", nullptr, [](PlaybackMenu& menu) { menu.Close(); }},
    };
    float x = DesignX(kContentLeft);
    // Read after the tabs have their final size and position, since the button row hangs from
    // their bottom edge.
    const float y = tabs->GetRelativeRectVirtual().bottom + DesignY(6.0f);
    for (const Row& row : rows) {
        auto* button = new FlimbsTabButton(TranslateText(row.caption));
        // The name is the untranslated caption, so it stays the same in every language.
        button->SetName(row.caption);
        // The function pointer is copied into the closure because the rows table is a local and is
        // gone by the time a button is clicked.
        void (*action)(PlaybackMenu&) = row.action;
        button->onClick = [action](Primitive*, Button* pressed) {
            if (PlaybackMenu* menu = MenuOf(pressed))
                action(*menu);
        };
        float w = 0.0f, h = 0.0f;
        button->GetSize(&w, &h);
        button->SetSize(w, h);
        button->SetPosition(x, y);
        AddChild(button);
        if (row.tip)
            toolTip_->SetTip(button, TranslateText(row.tip));
        // At a scale of 1, a first button at 12 with a width of 80 puts the next one at 12 + 80 +
        // 8 = 100.
        x += w + DesignX(8.0f);
    }
    AddChild(toolTip_);
    FitToChildren(this);
    Refresh();
}

std::string PlaybackMenu::TipOf(const Primitive* control) const
{
    return toolTip_ && control ? toolTip_->TipFor(control) : std::string();
}

// The visible row text is only a date, so the path comes from secondText. DeleteSelected and
// PlaySelected take the empty result as nothing to do.
std::string PlaybackMenu::SelectedRecording() const
{
    const ListItem* item = recordings_->GetItem(recordings_->GetIntValue());
    return item ? item->secondText : std::string();
}

void PlaybackMenu::Refresh()
{
    // Cleared before the level is tested, so a chooser without a level shows an empty list and not
    // the previous level's rows.
    recordings_->Clear();
    const std::string level = chooser_->GetSelectedLevelFile();
    if (level.empty())
        return;
    struct Recording {
        std::string text;
        std::string path;
    };
    std::vector<Recording> found;
    for (const std::string& name : LevelManager::ListPlaybacks(level)) {
        const std::string path = PlaybackFolder() + name;
        found.push_back({RecordingRowText(FileTimeOf(path)), path});
    }
    // Newest first: by the date text, greater first.
    std::stable_sort(found.begin(), found.end(), [](const Recording& a, const Recording& b) {
        // "2024-05-02 ..." goes before "2024-04-30 ...". Files of the same second compare equal,
        // and the stable sort leaves them in the order ListPlaybacks gave.
        return ToLowerAscii(a.text) > ToLowerAscii(b.text);
    });
    for (const Recording& recording : found) {
        const int row = recordings_->AddItem(recording.text);
        if (ListItem* item = recordings_->GetItem(row))
            item->secondText = recording.path;
    }
    recordings_->UpdateAbsolutePosition();
    if (recordings_->GetCount() > 0)
        recordings_->SetSelection(0, false);
}

void PlaybackMenu::DeleteSelected()
{
    const std::string path = SelectedRecording();
    if (path.empty())
        return;
    // Without a backslash find_last_of returns npos, and npos + 1 wraps to 0, so the whole path
    // would be shown.
    const std::string shown = path.substr(path.find_last_of('\\') + 1);
    // The path is captured by value: the file deleted is the one named in the question, even if
    // the selection has moved since. The callback also holds this, so the menu has to outlive the
    // box.
    const ButtonCallback confirm = [this, path](Primitive*, Button*) {
        if (!DeleteRecording(path))
            ShowMessageBox("Error", "Cannot delete file! File in use?");
        // Runs after a failed deletion too, so the list is read afresh from the folder either way.
        Refresh();
    };
    ShowClosableMessageBox("Yikes", TranslateText("Are you sure you want to DELETE ") + "'" + shown + "'?",
                           {{TranslateText("Yes"), confirm}});
}

void PlaybackMenu::PlaySelected()
{
    const std::string path = SelectedRecording();
    if (path.empty())
        return;
    // The return callback is set before the session is constructed and taken back if the
    // constructor throws, so a failed start leaves no callback behind.
    SetPlaybackReturnCallback([] { ShowPlaybackMenu(); });
    FlimbsPlayer* session = nullptr;
    try {
        session = new FlimbsPlayer(path);
    } catch (const GameException& failure) {
        SetPlaybackReturnCallback(nullptr);
        WriteLog("%s\n", failure.what());
        ShowMessageBox("Error", TranslateText("Error in playback") + "\n" + failure.what());
        return;
    }
    // Reached only when the session was constructed, so the stored level is the last one whose
    // recording could be opened.
    OpenWindow(session, true);
    CurrentProfile().SetSetting(kLastLevelSetting, chooser_->GetSelectedLevelFile());
    if (Primitive* backdrop = FindOpenWindow(FlimbsMenuTemplate::kName))
        backdrop->Deactivate();
}

bool ShowPlaybackMenu()
{
    auto* menu = new PlaybackMenu;
    menu->closeHandler = [](PrimContainer*) {
        ShowExtrasMenu();
        return false;
    };
    const std::string last = CurrentProfile().Setting(kLastLevelSetting);
    if (!last.empty())
        menu->Chooser()->SelectLevel(last, true);
    else
        menu->Chooser()->SelectLevel(std::string(), false);
    // The backdrop first: the place reads its version line (back from a playback it was put
    // away).
    PrimContainer* backdrop = FlimbsMenuTemplate::Show();
    PlaceScreen(menu, kScreenTop);
    // When the backdrop does not take the menu, it still belongs to this function and is deleted
    // here.
    if (!FlimbsMenuTemplate::AddScreen(backdrop, menu)) {
        WriteLog("Cannot open the playback menu: no menu backdrop\n");
        delete menu;
        return false;
    }
    FlyInChildren(menu);
    LogScreen(menu->name);
    return true;
}
