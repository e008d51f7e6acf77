#pragma once
// The server menu "server_menu": the hosted match's name, port, connection limit, level,
// load quality and listing, and "Start level", which hosts the chosen level.
#include "gui/PrimContainer.h"

#include <string>

class Button;
class LevelChooser;

class ServerMenu : public PrimContainer {
public:
    static constexpr const char* kName = "server_menu";

    ServerMenu();
    LevelChooser* Chooser() const { return chooser_; }
    Button* StartButton() const { return start_; }

private:
    LevelChooser* chooser_ = nullptr;
    Button* start_ = nullptr;
};

// Plays "intro", opens the backdrop when none is open (closing every window first) and
// shows a new server menu in it.
ServerMenu* ShowServerMenu();
// The fields' change actions.
void OnServerNameOrPortChanged(PrimContainer* menu);
void OnMaxConnectionsChanged(PrimContainer* menu);
void OnPublicServerChanged(bool checked);
// Hosts the level chosen in the menu's "LevelChooser" on "serverPORT" (a port outside
// 0..65535 is refused, 0 binds a free one); nothing when no level is chosen.
void StartHostedLevel(PrimContainer* menu);
// The hosting's failure handler: the server menu again and a "Trouble Starting Server" box.
void OnHostStartError(const std::string& message);
// The lobby's "statsmatch" check box; false when the switch was refused (no valid account).
bool OnStatsMatchChanged(bool checked);
