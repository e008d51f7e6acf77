#pragma once
// The multiplayer menu "multiplayer_menu" (instant match, find, host, direct connect) and
// the Direct Connect menu "DirectConnectMenu".
#include "gui/PrimContainer.h"

#include <string>

class Button;
class SimpleLabel;
class ToolTip;

class DirectConnectMenu : public PrimContainer {
public:
    static constexpr const char* kName = "DirectConnectMenu";

    DirectConnectMenu();
    // Connect: a session to "ip" and "port" (a port outside 1..65535 is refused with
    // "Connect Error" and the reason as the status tooltip). Idle: the session goes, the
    // status reads "Idle", Connect is enabled and the left button reads "Back".
    void SetConnecting(bool connect);
    // "connectIP" and "connectPORT" from the fields (a port with no number stores 0).
    void StoreFields();
    void ShowError(const std::string& message);

    std::string StatusText() const;
    std::string StatusTip() const;
    Button* ConnectButton() const { return connect_; }
    Button* LeftButton() const { return left_; }

private:
    SimpleLabel* status_ = nullptr;
    ToolTip* tip_ = nullptr;
    Button* connect_ = nullptr;
    Button* left_ = nullptr;
};

DirectConnectMenu* ShowDirectConnectMenu();
// The direct join's failure handler.
void OnDirectConnectError(const std::string& message);
