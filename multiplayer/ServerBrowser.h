#pragma once
// The server browser "ServerBrowserInterface": the grid of known servers, fed by the LAN
// listener or the internet listing (one at a time), and the join of the chosen server
// behind a "ConnectingWindow".
#include "gui/DataGridView.h"
#include "net/ServerRecord.h"

#include <deque>
#include <memory>
#include <string>

class CheckBox;
class EarthPlanetScene;
class ServerFilters;
class LanServerListenerProcess;
class InternetServerListenerProcess;

// The source the browser shows; internet at first, then the last one chosen in this run.
extern bool browseInternet;

// One grid row. Fields by index: 0 name, 1 level title (text), 2 mode, 3 players,
// 4 max players, 5 state, 6 game version (numbers).
class ServerInfoDataRow : public DataRowBase {
public:
    explicit ServerInfoDataRow(const ServerRecord& record);
    int ColumnType(int index) const override;
    int ColumnCount() const override { return 7; }
    const void* ColumnField(int index) const override;

    std::string level_guid, server_name, level_title;
    int32_t gameMode = 0, players = 0, max_players = 0, server_state = 0;
    int32_t reserved = 0;
    int32_t game_version = 0;
    float latitude = 0.0f, longitude = 0.0f;
    UuidBytes serverID{};
    int32_t ss_client_id = -1;
    std::string address;
    int32_t server_port = 0;
};

// "Unknown", "Waiting", "Run", "Checksum", "Paused", "Destroyed" (0 to 5); else "Unknown".
std::string ServerStateText(int state);

// "SERVER_GRID_WINDOW": the grid "DATA_GRID" and both listener processes.
class ServerGridWindow : public PrimContainer {
public:
    static constexpr const char* kName = "SERVER_GRID_WINDOW";

    ServerGridWindow();
    ~ServerGridWindow() override;

    // Empties the grid and connects the chosen source (the internet one is asked for its
    // whole listing; the LAN one's servers heard so far are listed at once).
    void SetSource(bool internet);
    // The server-list callback; the context is the grid window.
    static void OnServerEvent(const ServerRecord& record, int event, void* context, bool last);
    void AddRow(const ServerRecord& record);
    // Hands the rows to the grid (filters and sort apply).
    void Refresh();
    // The grid's selection action: the preview shows the selected server's level, and a
    // server with a place on the globe gets a host window there.
    void OnSelectionChanged();

    DataGridView* Grid() const { return grid_; }
    ServerInfoDataRow* SelectedRow() const;
    LanServerListenerProcess* LanProcess() const { return lanProcess_; }
    InternetServerListenerProcess* InternetProcess() const { return internetProcess_; }
    size_t RowCount() const { return rows_.size(); }

private:
    std::deque<std::unique_ptr<ServerInfoDataRow>> rows_;
    DataGridView* grid_ = nullptr;
    LanServerListenerProcess* lanProcess_ = nullptr;
    InternetServerListenerProcess* internetProcess_ = nullptr;
};

// What the filter panel holds: texts matched anywhere without regard to case, a mode index
// (negative: any) and whether full servers are hidden.
struct ServerFilterSettings {
    std::string name;
    std::string level;
    int mode = -1;
    bool notFull = false;
};
void ApplyServerFilters(DataGridView& grid, const ServerFilterSettings& filters);

class ServerBrowserInterface : public PrimContainer {
public:
    static constexpr const char* kName = "ServerBrowserInterface";

    ServerBrowserInterface();
    ~ServerBrowserInterface() override;

    // Checks the toggle of the source asked for; the grid changes source only when that
    // toggle was checked as the call began (a click on the shown source's toggle keeps it).
    void SetSource(bool internet);
    // Joins the selected server: directly by address and port when it has no listing id,
    // else through the world server.
    void ConnectToSelected();

    // Slides the filter panel in or out.
    void ShowFilters(bool shown);

    ServerGridWindow* GridWindow() const { return gridWindow_; }
    CheckBox* InternetToggle() const { return internetToggle_; }
    CheckBox* LanToggle() const { return lanToggle_; }
    EarthPlanetScene* Globe() const { return globe_; }
    ServerFilters* Filters() const { return filters_; }

private:
    ServerGridWindow* gridWindow_ = nullptr;
    EarthPlanetScene* globe_ = nullptr;
    ServerFilters* filters_ = nullptr;
    CheckBox* filtersToggle_ = nullptr;
    CheckBox* internetToggle_ = nullptr;
    CheckBox* lanToggle_ = nullptr;
};

// Closes every open window, plays "intro" and opens a new browser.
ServerBrowserInterface* ShowServerBrowser();
// The joins' failure handler: the message in the connecting window, or the browser again
// with an "Error" box when that window is gone.
void OnBrowserConnectError(const std::string& message);
// The grid's activation and the Play buttons.
void OnPlaySelected();
