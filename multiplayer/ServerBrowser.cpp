/*
 * Runs the window in which a player picks a server and joins it. The chosen listener reports
 * server records to the grid window, which owns one row object per record and lends plain pointers
 * to the grid; the grid filters and shows them. Selecting a row updates the level preview and
 * replaces the host window over the globe, and activating it starts a session behind a connecting
 * window. The parts find one another by name under the open browser, so a step whose window is
 * absent simply ends. Rows must leave the grid before they are destroyed, and SetSource has to run
 * before server events can arrive.
 */
#include "multiplayer/ServerBrowser.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "gui/Animators.h"
#include "gui/CheckBox.h"
#include "gui/EarthPlanetScene.h"
#include "gui/FlimbsCheckBox.h"
#include "gui/FlimbsTabControl.h"
#include "gui/Label.h"
#include "gui/MessageBox.h"
#include "gui/SkinImage.h"
#include "gui/Throbber.h"
#include "gui/WindowList.h"
#include "media/Draw2D.h"
#include "media/SoundManager.h"
#include "modes/GameMode.h"
#include "multiplayer/MultiplayerServices.h"
#include "multiplayer/MultiplayerSessions.h"
#include "multiplayer/ServerBrowserPanels.h"
#include "multiplayer/ServerListenerProcesses.h"
#include "session/GameSessions.h"

#include <algorithm>

// Outlives the browser window: the toggles write it and the next browser's constructor reads it,
// so LAN stays chosen after Exit and a new visit.
bool browseInternet = true;

namespace {

constexpr const char* kConnectingName = "ConnectingWindow";
constexpr const char* kPlanetFolder = "Graphics\\Menu\\Planet\\";
// The browser is laid out as 1000 by 1000 units, and these positions and margins use the same
// units.
constexpr float kTopBarHeight = 70.0f;
constexpr float kFilterTop = 130.0f;
constexpr float kHostTop = 175.0f;
constexpr float kHostRightMargin = 50.0f;
constexpr uint32_t kFilterSlideMs = 300;

// A picture stretched over the primitive's rectangle; an opaque one replaces what lies
// under it (no blending).
class StretchedPicture : public Primitive {
public:
    StretchedPicture(const char* folder, const char* file, bool opaque) : image_(folder, file), opaque_(opaque) {}
    void Draw() override
    {
        if (opaque_) {
            // The scope object holds its drawing state until the block ends, so the draw has to
            // stay inside these braces.
            Draw2D::OpaqueScope replace;
            image_.DrawStretched(rect.left, rect.top, rect.right, rect.bottom);
        } else {
            image_.DrawStretched(rect.left, rect.top, rect.right, rect.bottom);
        }
    }

private:
    SkinImage image_;
    bool opaque_;
};

class GameModeColumn : public DataGridViewColumn {
public:
    using DataGridViewColumn::DataGridViewColumn;
    std::string CellText(const DataRowBase& row) const override
    {
        const int mode = int(row.FieldNumber(fieldIndex));
        // The mode number comes from the server's record, so it is checked before it indexes the
        // mode table; a negative or too large one leaves the cell empty.
        if (mode < 0 || mode >= kModeCount)
            return {};
        return GameMode::Info(mode).keyName ? GameMode::Info(mode).keyName : "";
    }
};

class ServerStateColumn : public DataGridViewColumn {
public:
    using DataGridViewColumn::DataGridViewColumn;
    std::string CellText(const DataRowBase& row) const override
    {
        return ServerStateText(int(row.FieldNumber(fieldIndex)));
    }
};

// Joins fields 3 and 4 whatever field the column was created on: 3 players of 8 at most reads
// "3/8".
class PlayersColumn : public DataGridViewColumn {
public:
    using DataGridViewColumn::DataGridViewColumn;
    std::string CellText(const DataRowBase& row) const override
    {
        return std::to_string(int(row.FieldNumber(3))) + "/" + std::to_string(int(row.FieldNumber(4)));
    }
};

// "ConnectingWindow": the status text and Cancel, which closes it and the session.
class ConnectingWindow : public PrimContainer {
public:
    ConnectingWindow()
    {
        SetName(kConnectingName);
        throbber_ = new Throbber;
        throbber_->SetName("THROBBER");
        throbber_->SetPosition(10.0f, 10.0f);
        AddChild(throbber_);
        label_ = new SimpleLabel(0, 0xFFFFFFFF, 0, TranslateText("Connecting"));
        label_->SetName("CONNECTING_LABEL");
        label_->SetPosition(50.0f, 10.0f);
        label_->SetSize(260.0f, 30.0f);
        AddChild(label_);
        auto* cancel = new FlimbsTabButton(TranslateText("Cancel"));
        cancel->SetName("Cancel");
        cancel->SetPosition(110.0f, 52.0f);
        // The button belongs to the window being closed, so the handler captures nothing and does
        // not touch the button after that call.
        cancel->onClick = [](Primitive*, Button* button) {
            button->CloseOwningWindow();
            CloseSessionWindow();
        };
        AddChild(cancel);
        SetSize(320.0f, 100.0f);
    }
    // Serves a failed join: the text replaces "Connecting" and the throbber stops, while the
    // window stays up until Cancel is pressed.
    void ShowMessage(const std::string& text)
    {
        label_->SetText(text);
        throbber_->Stop();
    }
    Throbber* Spinner() const { return throbber_; }

private:
    Throbber* throbber_ = nullptr;
    SimpleLabel* label_ = nullptr;
};

// Null when no browser is open, which callers have to check; a session callback may arrive after
// the browser has gone.
ServerBrowserInterface* OpenBrowser()
{
    return dynamic_cast<ServerBrowserInterface*>(FindOpenWindow(ServerBrowserInterface::kName));
}

} // namespace

std::string ServerStateText(int state)
{
    static const char* const kTexts[] = {"Unknown", "Waiting", "Run", "Checksum", "Paused", "Destroyed"};
    return state >= 0 && state <= 5 ? kTexts[state] : kTexts[0];
}

// ---- Rows -----------------------------------------------------------------------------------

ServerInfoDataRow::ServerInfoDataRow(const ServerRecord& r)
    : level_guid(r.level_guid), server_name(r.server_name), level_title(r.level_title), gameMode(r.gameMode),
      players(r.players), max_players(r.max_players), server_state(r.server_state), game_version(r.game_version),
      latitude(float(r.latitude)), longitude(float(r.longitude)), serverID(r.serverID), ss_client_id(r.ss_client_id),
      address(r.address), server_port(r.server_port)
{
}

// The type tells a reader how to interpret the pointer from ColumnField: text is a std::string, a
// number an int32_t. A new field needs a change here, in ColumnField and in ColumnCount, and the
// filters and columns refer to fields by these same numbers.
int ServerInfoDataRow::ColumnType(int index) const
{
    if (index == 0 || index == 1)
        return kFieldText;
    return index >= 2 && index <= 6 ? kFieldInt : kFieldNone;
}

// The pointer leads into the row itself, so it shows later updates of the field and is valid just
// as long as the row lives.
const void* ServerInfoDataRow::ColumnField(int index) const
{
    switch (index) {
    case 0: return &server_name;
    case 1: return &level_title;
    case 2: return &gameMode;
    case 3: return &players;
    case 4: return &max_players;
    case 5: return &server_state;
    case 6: return &game_version;
    default: return nullptr;
    }
}

// ---- The grid window --------------------------------------------------------------------------

ServerGridWindow::ServerGridWindow()
{
    SetName(kName);
    grid_ = new DataGridView;
    grid_->SetName("DATA_GRID");
    grid_->AddColumn(TranslateText("Name"), 0, 150.0f);
    grid_->AddColumn(TranslateText("Level"), 1, 150.0f);
    grid_->AddColumn(std::make_unique<GameModeColumn>(TranslateText("Mode"), 2, 150.0f));
    // Field 4 gets no column of its own because this one shows it beside field 3; the next column
    // therefore continues with field 5.
    grid_->AddColumn(std::make_unique<PlayersColumn>(TranslateText("Players"), 3, 75.0f));
    grid_->AddColumn(std::make_unique<ServerStateColumn>(TranslateText("State"), 5, 75.0f));
    grid_->AddColumn(TranslateText("Version"), 6, 75.0f);
    grid_->SetPosition(0.0f, 0.0f);
    grid_->SetSize(675.0f, 400.0f);
    grid_->SetActivateHandler([](DataGridView*, void*) { OnPlaySelected(); }, nullptr);
    grid_->SetRowHandler([this](DataGridView*, void*) { OnSelectionChanged(); }, nullptr);
    AddChild(grid_);

    auto lan = std::make_unique<LanServerListenerProcess>();
    // Without a listener the process is dropped by the unique_ptr and lanProcess_ stays null,
    // which SetSource checks for. With one, release hands it over to the child list.
    if (lan->listener) {
        lanProcess_ = lan.release();
        AddChild(lanProcess_);
    }
    internetProcess_ = new InternetServerListenerProcess;
    AddChild(internetProcess_);
    // The window clips its children: it is as large as the grid.
    SetSize(675.0f, 400.0f);
}

ServerGridWindow::~ServerGridWindow()
{
    // The grid keeps pointers to the rows: it forgets them before they go.
    if (grid_)
        grid_->ClearRows();
}

ServerInfoDataRow* ServerGridWindow::SelectedRow() const
{
    return static_cast<ServerInfoDataRow*>(grid_->SelectedRow());
}

void ServerGridWindow::SetSource(bool internet)
{
    // The grid lets go of its row pointers before the rows are destroyed on the next line.
    grid_->ClearRows();
    rows_.clear();
    if (!internet) {
        // The source being left is disconnected before the other is connected, so servers from
        // both cannot mix in rows_.
        internetProcess_->callback = nullptr;
        internetProcess_->callbackContext = nullptr;
        // With no LAN listener the grid is simply left empty.
        if (lanProcess_) {
            lanProcess_->listener->callback = &ServerGridWindow::OnServerEvent;
            lanProcess_->listener->callbackContext = this;
            for (const auto& record : lanProcess_->listener->Servers())
                AddRow(*record);
        }
    } else {
        if (lanProcess_) {
            lanProcess_->listener->callback = nullptr;
            lanProcess_->listener->callbackContext = nullptr;
        }
        // No rows are added here: the answers to the listing request reach rows_ through
        // OnServerEvent, so the callback is in place before the request goes out.
        internetProcess_->callback = &ServerGridWindow::OnServerEvent;
        internetProcess_->callbackContext = this;
        internetProcess_->RequestListing(true);
    }
    Refresh();
}

// The flag last closes a batch: rows change on each event, but the grid is handed the new set
// once. If three servers arrive and the third carries the flag, there is one Refresh, not three.
void ServerGridWindow::OnServerEvent(const ServerRecord& record, int event, void* context, bool last)
{
    auto* window = static_cast<ServerGridWindow*>(context);
    if (event == kServerAdded) {
        window->AddRow(record);
    } else {
        auto& rows = window->rows_;
        // Rows are matched by serverID, since names and levels can change or be shared by several
        // servers.
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&record](const auto& row) { return row->serverID == record.serverID; });
        if (found == rows.end()) {
            // A change of an unknown server adds it; a removal of one has nothing to remove.
            if (event == kServerChanged)
                window->AddRow(record);
        } else if (event == kServerRemoved) {
            // Erasing destroys the row, so the grid forgets its pointers first. ClearRows works on
            // the grid and leaves rows_ alone, so the iterator found is still good for the erase.
            window->grid_->ClearRows();
            rows.erase(found);
            last = true; // the grid must not keep the removed row
        } else {
            ServerInfoDataRow& row = **found;
            // The row is updated in place and keeps its address, so the pointer the grid holds
            // stays usable even when no Refresh follows yet.
            row.level_guid = record.level_guid;
            row.server_name = record.server_name;
            row.level_title = record.level_title;
            row.gameMode = record.gameMode;
            row.players = record.players;
            row.max_players = record.max_players;
            row.server_state = record.server_state;
        }
    }
    if (last)
        window->Refresh();
}

void ServerGridWindow::AddRow(const ServerRecord& record)
{
    rows_.push_back(std::make_unique<ServerInfoDataRow>(record));
}

void ServerGridWindow::Refresh()
{
    // Ownership stays in rows_. Since the deque holds unique_ptrs, adding rows does not move the
    // row objects, and pointers given to the grid earlier survive an AddRow.
    std::vector<DataRowBase*> shown;
    shown.reserve(rows_.size());
    for (const auto& row : rows_)
        shown.push_back(row.get());
    grid_->SetRows(shown);
}

void ServerGridWindow::OnSelectionChanged()
{
    ServerBrowserInterface* browser = OpenBrowser();
    // The preview sits inside the filter panel, and its absence means there is no complete browser
    // to update yet.
    auto* preview = browser ? dynamic_cast<ServerPreviewArea*>(browser->FindChild(ServerPreviewArea::kName)) : nullptr;
    if (!preview)
        return;
    // The window of the earlier selection goes first, so at most one host window exists and
    // lookups by its name find the current one.
    if (Primitive* host = browser->FindChild(ServerHostWindow::kName))
        delete host;
    const ServerInfoDataRow* row = SelectedRow();
    if (!row) {
        // An empty level id hides the picture and Play, as nothing is selected.
        preview->ShowLevel({});
        return;
    }
    preview->ShowLevel(row->level_guid);
    // Every selected server gets its window with Play; one without a place on the globe (a
    // LAN server) leaves the globe as it is and draws no marker.
    auto* host = new ServerHostWindow(row->level_guid, row->server_name, row->latitude, row->longitude);
    float width = 0.0f, height = 0.0f;
    host->GetSize(&width, &height);
    // Aligns the right edge 50 units from the browser's: a window 300 wide starts at 1000 - 50 -
    // 300 = 650.
    host->SetPosition(1000.0f - kHostRightMargin - width, kHostTop);
    Primitive* connecting = browser->FindChild(kConnectingName);
    // FindChild also finds nested windows, so the connecting window is used as the neighbour only
    // when it is a direct child of the browser.
    if (connecting && connecting->parent == browser)
        browser->AddChildNear(host, connecting, false);
    else
        browser->AddChild(host);
    // This follows the insertion because TurnGlobe finds the globe by climbing through the
    // window's parents.
    if (host->Placed())
        host->TurnGlobe();
}

// The old filters are removed first, so repeated calls do not pile up conditions. An empty text or
// a negative mode adds no condition, and a row has to meet those that are added.
void ApplyServerFilters(DataGridView& grid, const ServerFilterSettings& filters)
{
    grid.ClearFilters();
    if (!filters.name.empty())
        grid.AddTextFilter(0, filters.name);
    if (!filters.level.empty())
        grid.AddTextFilter(1, filters.level);
    if (filters.mode >= 0)
        grid.AddNumberFilter(2, filters.mode);
    // Compares players with max players: 7 of 8 stays in the list, 8 of 8 is hidden.
    if (filters.notFull)
        grid.AddFilter([](const DataRowBase& row) { return row.FieldNumber(3) < row.FieldNumber(4); });
    grid.ApplyFilters();
}

// ---- The browser ------------------------------------------------------------------------------

ServerBrowserInterface::ServerBrowserInterface()
{
    SetName(kName);
    containerFlags |= kContainerWindow;
    SetPosition(0.0f, 0.0f);
    SetSize(1000.0f, 1000.0f);
    // Leaving the browser means going back to the menus. They are opened after CloseAllWindows,
    // which would otherwise close them too.
    closeHandler = [](PrimContainer*) {
        soundManager.StopMusic();
        CloseAllWindows();
        FlimbsMenuTemplate::Show();
        OpenMultiplayerMenu(0, 0);
        return false;
    };
    // Children added later lie over earlier ones, so the order here is stars, globe, bar and then
    // the controls.
    auto* stars = new StretchedPicture(kPlanetFolder, "planet-stars.jpg", true);
    stars->SetName("STARS");
    stars->SetPosition(0.0f, 0.0f);
    stars->SetSize(1000.0f, 1000.0f);
    AddChild(stars);
    globe_ = new BrowserGlobe;
    globe_->SetPosition(0.0f, 0.0f);
    globe_->SetSize(1000.0f, 1000.0f);
    // A static function is used because the host window comes and goes with the selection; it
    // looks up the current one on each camera move.
    globe_->onCameraMoved = &ServerHostWindow::OnCameraMoved;
    AddChild(globe_);
    auto* bar = new StretchedPicture(kPlanetFolder, "planet-top-bar.png", false);
    bar->SetName("TOP_BAR");
    bar->SetPosition(0.0f, 0.0f);
    bar->SetSize(1000.0f, kTopBarHeight);
    AddChild(bar);
    auto* title = new SimpleLabel(0, 0xFFFFFFFF, 0, TranslateText("Current League Matches"));
    title->SetName("TITLE");
    title->SetPosition(380.0f, 20.0f);
    title->SetSize(240.0f, 30.0f);
    AddChild(title);
    auto* exit = new FlimbsTabButton(TranslateText("Exit"));
    exit->SetName("EARTH_EXIT");
    float exitWidth = 0.0f, exitHeight = 0.0f;
    exit->GetSize(&exitWidth, &exitHeight);
    exit->SetSize(exitWidth, exitHeight);
    // Puts the right edge at 990, whatever the length of the translated caption: a button 90 wide
    // starts at 900.
    exit->SetPosition(990.0f - exitWidth, 15.0f);
    exit->onClick = [](Primitive*, Button* button) { button->CloseOwningWindow(); };
    AddChild(exit);

    const auto makeToggle = [this](const char* caption, float x, bool internet) {
        auto* toggle = new FlimbsCheckBox(TranslateText(caption));
        toggle->SetName(caption);
        toggle->SetPosition(x, kTopBarHeight + 10.0f);
        // The chosen source is stored by value in each toggle's handler. SetSource then brings
        // both toggles into line, so they act as a pair of which one is ticked.
        toggle->onChange = [this, internet](Primitive*, Primitive*) {
            browseInternet = internet;
            SetSource(internet);
        };
        AddChild(toggle);
        return toggle;
    };
    internetToggle_ = makeToggle("Internet", 250.0f, true);
    lanToggle_ = makeToggle("LAN", 500.0f, false);

    filters_ = new ServerFilters;
    // The panel waits just past the right edge, from where ShowFilters slides it in.
    filters_->SetPosition(1000.0f, kFilterTop);
    filters_->visible = 0;
    AddChild(filters_);
    // ShowFilters finds this animator among the browser's children by its target.
    AddChild(new AnimatePosition(filters_));
    auto* filtersToggle = new FlimbsCheckBox(TranslateText("Filters"));
    filtersToggle->SetName("FILTERS_TOGGLE");
    filtersToggle->SetPosition(880.0f, kTopBarHeight + 10.0f);
    filtersToggle->onChange = [this, filtersToggle](Primitive*, Primitive*) { ShowFilters(filtersToggle->checked != 0); };
    AddChild(filtersToggle);
    filtersToggle_ = filtersToggle;

    gridWindow_ = new ServerGridWindow;
    gridWindow_->SetPosition(20.0f, 590.0f);
    AddChild(gridWindow_);

    (browseInternet ? internetToggle_ : lanToggle_)->SetChecked(true, false, false);
    // The line above ticks the toggle first because SetSource passes the request on only when the
    // toggle asked for is already checked. The grid window must exist by now.
    SetSource(browseInternet);
}

ServerBrowserInterface::~ServerBrowserInterface() = default;

void ServerBrowserInterface::ShowFilters(bool shown)
{
    float width = 0.0f, height = 0.0f;
    filters_->GetSize(&width, &height);
    // The panel is made visible for the way out as well, so that the slide can be seen; it ends
    // beyond the right edge.
    filters_->visible = 1;
    // A panel 250 wide comes to rest at 1000 - 250 - 10 = 740, leaving a gap of 10 units.
    const float x = shown ? 1000.0f - width - 10.0f : 1000.0f;
    for (Primitive* child : Children())
        if (auto* slide = dynamic_cast<AnimatePosition*>(child); slide && slide->Target() == filters_) {
            slide->Retarget(x, kFilterTop, kFilterSlideMs);
            return;
        }
    // Reached when no animator for the panel was found: it jumps to its place instead.
    filters_->SetPosition(x, kFilterTop);
}

void ServerBrowserInterface::SetSource(bool internet)
{
    CheckBox* asked = internet ? internetToggle_ : lanToggle_;
    // Read before both toggles are overwritten below. A click on the unticked LAN box has ticked
    // it by now, so the grid switches; a click on the ticked one has cleared it, so the tick is
    // put back and the list is left alone.
    const bool wasChecked = asked->checked != 0;
    internetToggle_->SetChecked(internet, false, false);
    lanToggle_->SetChecked(!internet, false, false);
    if (wasChecked)
        gridWindow_->SetSource(internet);
}

void ServerBrowserInterface::ConnectToSelected()
{
    const ServerInfoDataRow* row = gridWindow_->SelectedRow();
    if (!row)
        return;
    // One join at a time: a join under way gives way to the new one.
    CloseSessionWindow();
    if (Primitive* old = FindChild(kConnectingName))
        delete old;
    auto* connecting = new ConnectingWindow;
    // Centres the window of 320 by 100 units by subtracting half its size, giving 340 and 450.
    connecting->SetPosition(500.0f - 160.0f, 500.0f - 50.0f);
    AddChild(connecting);
    SetConnectTarget(row->address, row->server_port);
    MultiplayerSessionFactory& factory = SessionFactory();
    // A negative id, as in the row's default of -1, means the server is not listed and is reached
    // by its address and port.
    FlimbsGameClientBase* session = row->ss_client_id < 0 ? factory.joinDirect(row->address, row->server_port)
                                                          : factory.joinListed(row->ss_client_id);
    OpenJoinSession(
        session,
        [] {
            // The browser goes without its close action: that closes every window, the
            // session that has just started among them, and brings the menus back.
            if (ServerBrowserInterface* browser = OpenBrowser()) {
                browser->closeHandler = nullptr;
                browser->Close();
            }
        },
        OnBrowserConnectError);
}

ServerBrowserInterface* ShowServerBrowser()
{
    // Also closes a browser that is still open, so the lookup by name finds the new one.
    CloseAllWindows();
    soundManager.PlayMusic("intro", true, false, 1.0f);
    auto* browser = new ServerBrowserInterface;
    browser->visible = 1;
    OpenWindow(browser, true);
    return browser;
}

// The session is closed in either case. A visible connecting window then shows the message and
// leaves the selection and list as they were; otherwise the browser is built anew.
void OnBrowserConnectError(const std::string& message)
{
    CloseSessionWindow();
    ServerBrowserInterface* browser = OpenBrowser();
    auto* connecting = browser ? dynamic_cast<ConnectingWindow*>(browser->FindChild(kConnectingName)) : nullptr;
    if (connecting && connecting->visible) {
        connecting->ShowMessage(message);
        return;
    }
    ShowServerBrowser();
    // The box comes after ShowServerBrowser, which closes all open windows and would take the box
    // with them. An empty message brings back the browser without a box.
    if (!message.empty())
        ShowMessageBox(TranslateText("Error"), message, {}, true);
}

void OnPlaySelected()
{
    if (ServerBrowserInterface* browser = OpenBrowser())
        browser->ConnectToSelected();
}
